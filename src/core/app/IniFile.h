#pragma once

#include <QString>
#include <QStringList>

namespace qrv {

// An initialisation file in its usual text form: "[Section]" lines followed by key=value lines.
// Sections and keys match ignoring case; values are plain text. Lines the program does not
// touch (other sections, other keys, comments) are kept as they are.
// No settings file of this program comes near this; a larger one is damaged or not ours.
inline constexpr qint64 MaximumIniFileSize = qint64(1) << 20;

class IniFile {
public:
    // A missing or unreadable file gives an empty one. So does a file over
    // MaximumIniFileSize, which would take the program's memory and time for nothing: then
    // `tooLarge` (when given) says so.
    static IniFile Load(const QString& path, bool* tooLarge = nullptr);
    // Writes the whole file atomically, creating its folder; false on failure.
    bool Save(const QString& path) const;

    // The value (at most 1023 characters, blanks around it removed), or empty text.
    QString ReadString(const QString& section, const QString& key) const;
    // False, and nothing changed, when any of the three holds a line break.
    bool WriteString(const QString& section, const QString& key, const QString& value);

    QString ToText() const;
    static IniFile FromText(const QString& text);

private:
    QStringList lines_;
};

QString ReadIniString(const QString& path, const QString& section, const QString& key);
bool WriteIniString(const QString& path, const QString& section, const QString& key, const QString& value);

} // namespace qrv
