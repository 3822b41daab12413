/*
 * Formats a comparison of two profiles as terminal text or as one JSON document, passing each
 * piece to a caller-supplied write callback as soon as it is made. WriteDiff creates a DiffWriter,
 * lets CompareProfiles feed it Change, TopValue and Value calls, then calls Finish. The JSON
 * brackets opened in the constructor, switched over in TopValue and closed in Finish only nest
 * correctly when the calls come in that order. Each change's names are made full, relative to the
 * new profile's root risk name, before they are printed. ConflictText formats a single merge
 * conflict as one line.
 */
#include "DiffText.h"

#include "JsonText.h"
#include "TerminalText.h"
#include "model/Profile.h"

namespace qrv {

namespace {

QString Arrow(const QString& oldValue, const QString& newValue)
{
    return TerminalText(oldValue) + QStringLiteral(" \u2192 ") + TerminalText(newValue);
}

QString RiskCount(qsizetype risks)
{
    // Picks the singular only for exactly one, so 1 gives "1 risk" while 0 or 2 give "0 risks" or
    // "2 risks".
    return QString::number(risks) + (risks == 1 ? QStringLiteral(" risk") : QStringLiteral(" risks"));
}

} // namespace

namespace {

QString ChangeLine(const ProfileChange& change)
{
    // Pads the kind name to 18 columns so that risk names line up; a longer kind name is not cut
    // short.
    QString text = ChangeKindName(change.kind).leftJustified(18) + TerminalText(change.risk);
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
    // Every other kind shows its value change as "old → new".
    default:
        text += QStringLiteral(": ") + Arrow(change.oldValue, change.newValue);
    }
    return text + u'\n';
}

QString ChangeObject(const ProfileChange& change)
{
    return QStringLiteral("{\"Kind\":") + JsonString(ChangeKindName(change.kind)) + QStringLiteral(",\"Risk\":") +
           JsonString(change.risk) + QStringLiteral(",\"Old\":") + JsonString(change.oldValue) +
           QStringLiteral(",\"New\":") + JsonString(change.newValue) + QStringLiteral(",\"Risks\":") +
           QString::number(change.risks) + u'}';
}

// Each line is written as soon as it is made; a full name lives only as long as its line.
class DiffWriter : public DiffReceiver {
public:
    // Keeps references, not copies, of topName and write, so the caller's objects must outlive the
    // writer.
    DiffWriter(bool json, const QString& topName, const std::function<void(const QString&)>& write)
        : json_(json), topName_(topName), write_(write)
    {
        if (json_)
            write_(QStringLiteral("{\"Changes\":["));
    }
    void Change(const ProfileChange& change) override
    {
        // NameChange edits its argument, so it works on a copy of the const change.
        ProfileChange named = change;
        NameChange(named, topName_);
        if (json_)
            write_((changes_ == 0 ? QStringLiteral("\n") : QStringLiteral(",\n")) + ChangeObject(named));
        else
            write_(ChangeLine(named));
        ++changes_;
    }
    void TopValue(int oldValue, int newValue) override
    {
        if (json_)
            write_(QStringLiteral("\n],\n\"TopValue\":{\"Old\":%1,\"New\":%2},\n\"Values\":[").arg(oldValue).arg(newValue));
        else if (changes_ == 0)
            write_(QStringLiteral("No changes\n"));
        else
            write_(QStringLiteral("Top risk value: %1% \u2192 %2%\n").arg(oldValue).arg(newValue));
    }
    void Value(const Risk&, const Risk& newRisk, int oldValue, int newValue) override
    {
        const QString name = RiskPathUnder(newRisk, topName_);
        if (json_) {
            write_((values_ == 0 ? QStringLiteral("\n") : QStringLiteral(",\n")) + QStringLiteral("{\"Risk\":") +
                   JsonString(name) + QStringLiteral(",\"Old\":%1,\"New\":%2}").arg(oldValue).arg(newValue));
        } else if (changes_ > 0) {
            write_(QStringLiteral("  ") + TerminalText(name) +
                   QStringLiteral(": %1% \u2192 %2%\n").arg(oldValue).arg(newValue));
        }
        ++values_;
    }
    void Finish()
    {
        if (json_)
            write_(QStringLiteral("\n]}\n"));
        else if (changes_ > 0)
            write_(QString::number(changes_) + (changes_ == 1 ? QStringLiteral(" change\n") : QStringLiteral(" changes\n")));
    }
    bool Equal() const { return changes_ == 0; }

private:
    bool json_;
    const QString& topName_;
    const std::function<void(const QString&)>& write_;
    qsizetype changes_ = 0;
    qsizetype values_ = 0;
};

} // namespace

bool WriteDiff(const Profile& oldProfile, const Profile& newProfile, bool json,
               const std::function<void(const QString&)>& write)
{
    DiffWriter writer(json, newProfile.RootRisk().Name(), write);
    CompareProfiles(oldProfile, newProfile, writer);
    writer.Finish();
    // True only when no Change call was made; value differences alone do not count.
    return writer.Equal();
}

QString ConflictText(const MergeConflict& conflict)
{
    return QStringLiteral("conflict: ") + TerminalText(conflict.risk) + QStringLiteral(": ") +
           TerminalText(conflict.what) + QStringLiteral(": ours ") + TerminalText(conflict.ours) +
           QStringLiteral(", theirs ") + TerminalText(conflict.theirs);
}

} // namespace qrv
