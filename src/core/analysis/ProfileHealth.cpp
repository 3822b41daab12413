/*
 * Checks a profile for inconsistent or forgotten data and hands each finding to a callback. The
 * staff names, the overspending marks and the duplicate subrisks are first gathered in separate
 * passes. One pass over the evaluation's rows, in row order, then runs a fixed sequence of checks
 * on each risk, so findings come in display order and in kind order within a risk. Manager
 * lookups, referenced files and their folders are cached in hashes that last only for one call.
 * The vector form collects findings through the callback form.
 */
#include "ProfileHealth.h"

#include "model/Profile.h"
#include "model/RiskEvaluation.h"
#include "util/Dates.h"
#include "util/Files.h"
#include "util/NumberText.h"

#include <QHash>
#include <QSet>

#include <unordered_set>

namespace qrv {

// The names the output prints. A value outside the enum falls through to an empty string.
QString KindName(FindingKind kind)
{
    switch (kind) {
    case FindingKind::NoManager:
        return QStringLiteral("no-manager");
    case FindingKind::Overdue:
        return QStringLiteral("overdue");
    case FindingKind::NoDueDate:
        return QStringLiteral("no-due-date");
    case FindingKind::UnknownManager:
        return QStringLiteral("unknown-manager");
    case FindingKind::ZeroWeights:
        return QStringLiteral("zero-weights");
    case FindingKind::EliminatedBranch:
        return QStringLiteral("eliminated-branch");
    case FindingKind::Overspent:
        return QStringLiteral("overspent");
    case FindingKind::DuplicateName:
        return QStringLiteral("duplicate-name");
    case FindingKind::MissingFile:
        return QStringLiteral("missing-file");
    }
    return QString();
}

// Overdue, unknown manager, zero weights and duplicate names are problems. The other kinds, and
// any kind added later, fall to the default and are warnings.
FindingLevel LevelOf(FindingKind kind)
{
    switch (kind) {
    case FindingKind::Overdue:
    case FindingKind::UnknownManager:
    case FindingKind::ZeroWeights:
    case FindingKind::DuplicateName:
        return FindingLevel::Problem;
    default:
        return FindingLevel::Warning;
    }
}

FindingLevel Finding::Level() const
{
    return LevelOf(kind);
}

QString LevelName(FindingLevel level)
{
    return level == FindingLevel::Problem ? QStringLiteral("problem") : QStringLiteral("warning");
}

namespace {

// Single quotes are added around the text as is; quotes inside it are not escaped.
QString Quoted(const QString& text)
{
    return u'\'' + text + u'\'';
}

// Files of one missing folder (a share that is gone, another machine's paths) are common: the
// folder is looked at once, and its files only when it is there.
bool ReferencedFileExists(const QString& path, QHash<QString, bool>& folderExists)
{
    // Only '/' separates the folder. A path with no slash, or whose only slash is the leading one
    // (index 0), skips the folder check and is looked up directly.
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash > 0) {
        const QString folder = path.left(slash);
        auto known = folderExists.constFind(folder);
        if (known == folderExists.constEnd())
            known = folderExists.insert(folder, FileExists(folder));
        // For example, "/share/x/a.doc" and "/share/x/b.doc" share the folder "/share/x", which is
        // looked up once. If it is missing, both files count as missing without their own lookups.
        if (!*known)
            return false;
    }
    return FileExists(path);
}

} // namespace

std::vector<Finding> CheckProfileHealth(const Profile& profile, const RiskEvaluation& evaluation, QDate today)
{
    std::vector<Finding> findings;
    CheckProfileHealth(profile, evaluation, today, [&findings](const Finding& finding) { findings.push_back(finding); });
    return findings;
}

void CheckProfileHealth(const Profile& profile, const RiskEvaluation& evaluation, QDate today,
                        const std::function<void(const Finding&)>& found)
{
    // Names are case-folded, so a manager matches a staff entry regardless of capitals.
    QSet<QString> staff;
    for (const auto& employee : profile.EmployeeList())
        staff.insert(employee->Name.toCaseFolded());

    // Risks whose computed spending is above their computed budget; a risk with subrisks is
    // reported only when none of its subrisks is, so the overspending is named where it happens.
    const auto& rows = evaluation.Rows();
    std::vector<char> overspent(rows.size(), 0);
    std::vector<char> subriskOverspent(rows.size(), 0);
    // Each overspent row marks its direct parent. Only direct subrisks count: if a row is 120
    // against a budget of 100, its parent's mark is set, but its grandparent's mark is set only if
    // the parent is overspent too.
    for (size_t i = rows.size(); i-- > 0;) {
        overspent[i] = rows[i].actual > rows[i].budget;
        if (overspent[i] && rows[i].parent >= 0)
            subriskOverspent[size_t(rows[i].parent)] = 1;
    }

    // Names compare ignoring capitals; the first subrisk of a name is fine, every later one not.
    std::unordered_set<const Risk*> duplicates;
    for (const RiskEvaluation::Row& row : rows) {
        // A risk with fewer than two subrisks cannot hold a duplicate name.
        if (row.risk->SubriskCount() < 2)
            continue;
        QSet<QString> names;
        for (const auto& subrisk : row.risk->Subrisks()) {
            const QString name = subrisk->Name().toCaseFolded();
            if (names.contains(name))
                duplicates.insert(subrisk.get());
            else
                names.insert(name);
        }
    }

    QHash<QString, bool> knownManagers;
    QHash<QString, bool> fileExists; // references often repeat a path
    QHash<QString, bool> folderExists;
    for (size_t i = 0; i < rows.size(); ++i) {
        const RiskEvaluation::Row& row = rows[i];
        const Risk& risk = *row.risk;
        // Each finding carries the row index i, which is the risk's place in display order.
        auto add = [&](FindingKind kind, const QString& text) { found(Finding{kind, &risk, qsizetype(i), text}); };
        // The comparison is strict, so a value equal to the tolerable level is not above it.
        const bool aboveTolerance = row.value > risk.TolerableRisk();
        if (aboveTolerance && risk.Manager(1).isEmpty())
            add(FindingKind::NoManager,
                QStringLiteral("The risk is above its tolerable level and has no primary manager."));
        // Whether the risk is overdue is decided by the evaluation for this row and date, not
        // re-derived here.
        if (evaluation.IsOverdueAt(qsizetype(i), today)) {
            add(FindingKind::Overdue,
                QStringLiteral("The risk is above its tolerable level and its due date %1 has passed.")
                    .arg(risk.GetDueDate()));
        }
        if (aboveTolerance && risk.GetDueDate().isEmpty())
            add(FindingKind::NoDueDate, QStringLiteral("The risk is above its tolerable level and has no due date."));
        for (int manager : {1, 2}) {
            const QString& name = risk.Manager(manager);
            if (name.isEmpty())
                continue;
            // Managers repeat a few names many times: fold each name's capitals once.
            auto known = knownManagers.constFind(name);
            // The cache is keyed by the exact name. The staff lookup case-folds it, so "Ann" and
            // "ann" are separate entries with the same answer.
            if (known == knownManagers.constEnd())
                known = knownManagers.insert(name, staff.contains(name.toCaseFolded()));
            if (!*known) {
                add(FindingKind::UnknownManager,
                    QStringLiteral("The %1 manager %2 is not in the staff file, so it is shown as (not set).")
                        .arg(manager == 1 ? QStringLiteral("primary") : QStringLiteral("secondary"), Quoted(name)));
            }
        }
        // A sum of zero and a negative sum are both reported with the ZeroWeights kind, but with
        // different texts.
        if (risk.HasSubrisks() && row.weights == 0) {
            add(FindingKind::ZeroWeights,
                QStringLiteral("The weights of its subrisks sum to 0, so the risk counts 0 whatever they hold."));
        } else if (risk.HasSubrisks() && row.weights < 0) {
            // The weighted average then turns round: a subrisk of positive weight raises the
            // value as it is reduced.
            add(FindingKind::ZeroWeights,
                QStringLiteral("The weights of its subrisks sum to %1, so its value is their weighted sum divided "
                               "by %1, kept between 0 and 100%.")
                    .arg(NumberToText(row.weights)));
        }
        // This only applies to risks with subrisks; a leaf risk is never flagged here.
        if (risk.HasSubrisks() && !risk.Is100PerCentRisk()) {
            add(FindingKind::EliminatedBranch,
                QStringLiteral(
                    "The risk is marked eliminated, which changes nothing in its value because it has subrisks."));
        }
        // A risk is reported only when no direct subrisk is overspent, so the finding sits at the
        // lowest overspent level.
        if (overspent[i] && !subriskOverspent[i]) {
            add(FindingKind::Overspent, QStringLiteral("Actual spending of %1 is above the budget of %2.")
                                            .arg(NumberToText(row.actual), NumberToText(row.budget)));
        }
        if (duplicates.contains(&risk)) {
            add(FindingKind::DuplicateName,
                QStringLiteral("An earlier subrisk of %1 has the same name, so a path to this risk finds that one.")
                    .arg(Quoted(risk.Parent()->Name())));
        }
        for (const Reference& reference : risk.References()) {
            // URL references are not checked. Each distinct file path is looked up once per call,
            // through the shared folder cache.
            if (reference.IsURL)
                continue;
            auto known = fileExists.constFind(reference.Name);
            if (known == fileExists.constEnd())
                known = fileExists.insert(reference.Name, ReferencedFileExists(reference.Name, folderExists));
            if (!*known)
                add(FindingKind::MissingFile,
                    QStringLiteral("The referenced file %1 does not exist.").arg(Quoted(reference.Name)));
        }
    }
}

} // namespace qrv
