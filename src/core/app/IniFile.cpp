/*
 * Keeps an initialisation file as its list of text lines: Load or FromText split the text into
 * lines, ReadString and WriteString scan those lines section by section, and ToText and Save join
 * them back. Because of that, lines no call touches come back unchanged. Only the first '=' splits
 * a key from its value, and a line starting with ';' is never a key.
 */
#include "IniFile.h"

#include "profile/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qrv {

namespace {

// ReadString cuts a longer value to this length rather than refusing it; WriteString stores values
// of any length.
constexpr qsizetype kMaximumValueLength = 1023;

// Blanks may stand outside the brackets and inside them, so "  [ Settings ] " gives the name
// "Settings". "[]" counts as a section with an empty name.
bool IsSectionLine(const QString& line, QString* name = nullptr)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'[') || !trimmed.endsWith(u']'))
        return false;
    if (name)
        *name = trimmed.mid(1, trimmed.size() - 2).trimmed();
    return true;
}

bool SplitKeyLine(const QString& line, QString& key, QString& value)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u';'))
        return false;
    // The first '=' is found in the untrimmed line, so "a=b=c" gives key "a" and value "b=c". "=x"
    // is refused because its key is empty.
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return false;
    key = line.left(equals).trimmed();
    value = line.mid(equals + 1).trimmed();
    return !key.isEmpty();
}

} // namespace

IniFile IniFile::Load(const QString& path, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    // Only a plain file: a device or pipe in its place would be read without end.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    // Read one byte beyond the limit, so a file that grows meanwhile is caught too.
    const QByteArray bytes = file.size() > MaximumIniFileSize ? QByteArray() : file.read(MaximumIniFileSize + 1);
    if (file.size() > MaximumIniFileSize || bytes.size() > MaximumIniFileSize) {
        if (tooLarge)
            *tooLarge = true;
        return {};
    }
    return FromText(QString::fromUtf8(bytes));
}

IniFile IniFile::FromText(const QString& text)
{
    IniFile ini;
    QString normalised = text;
    // Many editors put a byte-order mark in front; the first section line must still be found.
    if (normalised.startsWith(QChar(0xFEFF)))
        normalised.remove(0, 1);
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ini.lines_ = normalised.split(u'\n');
    // Without this step, the text "x=1\n" would split into "x=1" and "". ToText would then give
    // "x=1\n\n", adding one more blank line at each save.
    while (!ini.lines_.isEmpty() && ini.lines_.last().isEmpty())
        ini.lines_.removeLast();
    return ini;
}

QString IniFile::ToText() const
{
    QString text;
    // Every line gets its own break, so the text always ends with one. No lines give empty text.
    for (const QString& line : lines_)
        text += line + u'\n';
    return text;
}

bool IniFile::Save(const QString& path) const
{
    const QString folder = QFileInfo(path).absolutePath();
    // The folder is made first. WriteFileAtomically reports failure as error text, so only empty
    // text counts as saved.
    if (!QDir().mkpath(folder))
        return false;
    // It holds password hashes: the owner's alone.
    return WriteFileAtomically(path, ToText().toUtf8(), QFileDevice::ReadOwner | QFileDevice::WriteOwner).isEmpty();
}

QString IniFile::ReadString(const QString& section, const QString& key) const
{
    bool inSection = false;
    for (const QString& line : lines_) {
        QString name;
        if (IsSectionLine(line, &name)) {
            // inSection is set anew at each header, so every section of that name is searched. Key
            // lines before the first header never match.
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString lineKey;
        QString value;
        // The first matching key wins. A missing key and an empty value both give empty text.
        if (inSection && SplitKeyLine(line, lineKey, value) && lineKey.compare(key, Qt::CaseInsensitive) == 0)
            return value.left(kMaximumValueLength);
    }
    return {};
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // A line break would plant lines of its own in the file (a forged key among them).
    auto holdsBreak = [](const QString& text) { return text.contains(u'\r') || text.contains(u'\n'); };
    if (holdsBreak(section) || holdsBreak(key) || holdsBreak(value))
        return false;
    // The key is written as the caller spells it, even when it replaces a line whose key differs
    // only in case.
    const QString newLine = key + u'=' + value;
    qsizetype sectionStart = -1;
    qsizetype sectionEnd = lines_.size();
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        QString name;
        if (IsSectionLine(lines_[i], &name)) {
            // Only the first section of that name is searched for the key; that section ends at
            // the next header.
            if (sectionStart >= 0) {
                sectionEnd = i;
                break;
            }
            if (name.compare(section, Qt::CaseInsensitive) == 0)
                sectionStart = i;
            continue;
        }
        QString lineKey;
        QString oldValue;
        if (sectionStart >= 0 && SplitKeyLine(lines_[i], lineKey, oldValue) &&
            lineKey.compare(key, Qt::CaseInsensitive) == 0) {
            lines_[i] = newLine;
            return true;
        }
    }
    // With no such section, the header and the key are added at the end of the file.
    if (sectionStart < 0) {
        lines_.append(u'[' + section + u']');
        lines_.append(newLine);
        return true;
    }
    // After the section's last non-empty line, so blank separators stay between sections.
    qsizetype insertAt = sectionEnd;
    // Example: lines "[A]", "x=1", "", "[B]" and section A give sectionEnd 3. The loop steps back
    // over the blank to 2, so the key goes right after "x=1". Comment lines are not blank, so they
    // are not stepped over.
    while (insertAt > sectionStart + 1 && lines_[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    lines_.insert(insertAt, newLine);
    return true;
}

QString ReadIniString(const QString& path, const QString& section, const QString& key)
{
    return IniFile::Load(path).ReadString(section, key);
}

// The whole file is loaded, one key is changed and the whole file is written back. The result is
// false when the write is refused or the save fails.
bool WriteIniString(const QString& path, const QString& section, const QString& key, const QString& value)
{
    IniFile ini = IniFile::Load(path);
    return ini.WriteString(section, key, value) && ini.Save(path);
}

} // namespace qrv
