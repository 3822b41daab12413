/*
 * Formats the versions of a profile kept in its history, either as aligned text columns or as a
 * JSON array, and runs the history command over them. RunHistory reads the FileHistory and turns
 * the optional risk path into a risk index. It hands one of the two renderings to the caller's
 * write function, then prints any warning of the history on the error stream. Both renderings walk
 * history.versions in its stored order and ask the history, by version index, for that risk's
 * value and tolerable level.
 */
#include "HistoryCommand.h"

#include "JsonText.h"
#include "TerminalText.h"
#include "history/FileHistory.h"
#include "util/Dates.h"

#include <QStringList>

#include <algorithm>

namespace qrv {

namespace {

// A missing value prints as "-", so the column still holds a mark; 75 becomes "75%".
QString Percent(const std::optional<int>& value)
{
    return value ? QString::number(*value) + u'%' : QStringLiteral("-");
}

// Only a count of exactly one takes the singular: 0 gives "0 risks", 1 gives "1 risk", 2 gives "2
// risks".
QString Count(qsizetype count, const QString& one, const QString& many)
{
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

QString JsonNumber(const std::optional<qsizetype>& value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

// All lines are built before any is written, so the risks and changes columns can be padded to the
// widest entry of any version.
QString HistoryText(const FileHistory& history, int risk)
{
    struct Line {
        QString version, date, value, tolerable, risks, changes, subject;
    };
    std::vector<Line> lines;
    qsizetype risksWidth = 0;
    qsizetype changesWidth = 0;
    for (size_t v = 0; v < history.versions.size(); ++v) {
        const HistoryVersion& version = history.versions[v];
        Line line;
        line.version = version.IsWorkingCopy() ? QStringLiteral("working copy") : version.ShortCommit();
        line.date = FormatDate(version.when.date());
        line.value = Percent(history.Value(v, risk));
        line.tolerable = Percent(history.Tolerable(v, risk));
        line.risks = Count(version.risks, QStringLiteral("risk"), QStringLiteral("risks"));
        // A version without a change count keeps an empty changes text, which is still padded to
        // changesWidth below.
        if (version.changes)
            line.changes = Count(*version.changes, QStringLiteral("change"), QStringLiteral("changes"));
        line.subject = TerminalText(version.subject);
        risksWidth = std::max(risksWidth, line.risks.size());
        changesWidth = std::max(changesWidth, line.changes.size());
        lines.push_back(std::move(line));
    }
    QString text;
    for (const Line& line : lines) {
        // The version is padded to 12 and value and tolerable to 4; risks are right-justified, so
        // "3 risks" ends under "12 risks".
        QString row = line.version.leftJustified(12) + QStringLiteral("  ") + line.date + QStringLiteral("  value ") +
                      line.value.leftJustified(4) + QStringLiteral("  tolerable ") + line.tolerable.leftJustified(4) +
                      QStringLiteral("  ") + line.risks.rightJustified(risksWidth) + QStringLiteral("  ") +
                      line.changes.leftJustified(changesWidth) + QStringLiteral("  ") + line.subject;
        // Padding leaves trailing blanks when the subject, or the changes column at the end, is
        // empty; they are cut.
        while (row.endsWith(u' '))
            row.chop(1);
        text += row + u'\n';
    }
    return text;
}

QString HistoryJson(const FileHistory& history, int risk)
{
    // The comma goes before every object but the first, each object on its own line; with no
    // versions the text is "[\n]\n".
    QString text = QStringLiteral("[");
    for (size_t v = 0; v < history.versions.size(); ++v) {
        const HistoryVersion& version = history.versions[v];
        if (v > 0)
            text += u',';
        const auto value = history.Value(v, risk);
        const auto tolerable = history.Tolerable(v, risk);
        // The working copy has no commit, so its Commit is JSON null rather than a string.
        text += QStringLiteral("\n{\"Commit\":") +
                (version.IsWorkingCopy() ? QStringLiteral("null") : JsonString(version.commit));
        text += QStringLiteral(",\"Date\":") + JsonString(FormatDate(version.when.date()));
        text += QStringLiteral(",\"Author\":") + JsonString(version.author);
        text += QStringLiteral(",\"Subject\":") + JsonString(version.subject);
        text += QStringLiteral(",\"Value\":") + (value ? QString::number(*value) : QStringLiteral("null"));
        text += QStringLiteral(",\"Tolerable\":") + (tolerable ? QString::number(*tolerable) : QStringLiteral("null"));
        text += QStringLiteral(",\"Risks\":") + QString::number(version.risks);
        text += QStringLiteral(",\"Changes\":") + JsonNumber(version.changes) + u'}';
    }
    text += QStringLiteral("\n]\n");
    return text;
}

} // namespace

QString RunHistory(const QString& profilePath, const std::optional<QString>& riskPath, bool json,
                   const QString& appPath, const std::function<void(const QString&)>& write, std::FILE* err)
{
    FileHistory history;
    if (const QString error = ReadFileHistory(profilePath, appPath, history); !error.isEmpty())
        return error;
    // PATH names a risk of the newest version, as every other command names one of the file.
    int risk = 0;
    if (riskPath) {
        risk = history.RiskIndex(riskPath->split(QStringLiteral(" \\ ")));
        if (risk < 0)
            return QStringLiteral("No risk is selected");
    }
    write(json ? HistoryJson(history, risk) : HistoryText(history, risk));
    // The warning is written after the whole output and does not make the command fail: the empty
    // text is still returned.
    if (!history.warning.isEmpty()) {
        const QByteArray note = (QStringLiteral("quorvane-cli: ") + TerminalMessage(history.warning) + u'\n').toUtf8();
        std::fwrite(note.constData(), 1, size_t(note.size()), err);
    }
    return {};
}

} // namespace qrv
