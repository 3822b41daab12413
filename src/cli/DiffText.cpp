#include "DiffText.h"

#include "JsonText.h"
#include "TerminalText.h"

namespace qrv {

namespace {

QString Arrow(const QString& oldValue, const QString& newValue)
{
    return TerminalText(oldValue) + QStringLiteral(" \u2192 ") + TerminalText(newValue);
}

QString RiskCount(qsizetype risks)
{
    return QString::number(risks) + (risks == 1 ? QStringLiteral(" risk") : QStringLiteral(" risks"));
}

} // namespace

QString DiffText(const ProfileDiff& diff)
{
    QString text;
    for (const ProfileChange& change : diff.changes) {
        text += ChangeKindName(change.kind).leftJustified(18) + TerminalText(change.risk);
        switch (change.kind) {
        case ChangeKind::Added:
        case ChangeKind::Removed:
            text += QStringLiteral(" (") + RiskCount(change.risks) + u')';
            break;
        case ChangeKind::EmployeeAdded:
        case ChangeKind::EmployeeRemoved:
            break;
        case ChangeKind::ReferenceAdded:
            text += QStringLiteral(": ") + TerminalText(change.newValue);
            break;
        case ChangeKind::ReferenceRemoved:
            text += QStringLiteral(": ") + TerminalText(change.oldValue);
            break;
        default:
            text += QStringLiteral(": ") + Arrow(change.oldValue, change.newValue);
        }
        text += u'\n';
    }
    if (diff.Equal())
        return QStringLiteral("No changes\n");
    text += QStringLiteral("Top risk value: %1% \u2192 %2%\n").arg(diff.oldTopValue).arg(diff.newTopValue);
    for (const ValueChange& value : diff.values) {
        text += QStringLiteral("  ") + TerminalText(value.risk) +
                QStringLiteral(": %1% \u2192 %2%\n").arg(value.oldValue).arg(value.newValue);
    }
    const qsizetype count = qsizetype(diff.changes.size());
    text += QString::number(count) + (count == 1 ? QStringLiteral(" change\n") : QStringLiteral(" changes\n"));
    return text;
}

QString DiffJson(const ProfileDiff& diff)
{
    QString text = QStringLiteral("{\"Changes\":[");
    bool first = true;
    for (const ProfileChange& change : diff.changes) {
        text += first ? QStringLiteral("\n") : QStringLiteral(",\n");
        first = false;
        text += QStringLiteral("{\"Kind\":") + JsonString(ChangeKindName(change.kind));
        text += QStringLiteral(",\"Risk\":") + JsonString(change.risk);
        text += QStringLiteral(",\"Old\":") + JsonString(change.oldValue);
        text += QStringLiteral(",\"New\":") + JsonString(change.newValue);
        text += QStringLiteral(",\"Risks\":") + QString::number(change.risks) + u'}';
    }
    text += QStringLiteral("\n],\n\"TopValue\":{\"Old\":%1,\"New\":%2},\n\"Values\":[")
                .arg(diff.oldTopValue)
                .arg(diff.newTopValue);
    first = true;
    for (const ValueChange& value : diff.values) {
        text += first ? QStringLiteral("\n") : QStringLiteral(",\n");
        first = false;
        text += QStringLiteral("{\"Risk\":") + JsonString(value.risk) +
                QStringLiteral(",\"Old\":%1,\"New\":%2}").arg(value.oldValue).arg(value.newValue);
    }
    text += QStringLiteral("\n]}\n");
    return text;
}

QString ConflictText(const MergeConflict& conflict)
{
    return QStringLiteral("conflict: ") + TerminalText(conflict.risk) + QStringLiteral(": ") +
           TerminalText(conflict.what) + QStringLiteral(": ours ") + TerminalText(conflict.ours) +
           QStringLiteral(", theirs ") + TerminalText(conflict.theirs);
}

} // namespace qrv
