#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace qrv {

class Profile;
class Risk;
class RiskEvaluation;

enum class FindingKind {
    NoManager,
    Overdue,
    NoDueDate,
    UnknownManager,
    ZeroWeights,
    EliminatedBranch,
    Overspent,
    DuplicateName,
    MissingFile,
};

enum class FindingLevel { Problem, Warning };

struct Finding {
    FindingKind kind = FindingKind::NoManager;
    const Risk* risk = nullptr;
    qsizetype row = 0; // the risk's row in the evaluation: its place in display order
    QString text;      // one sentence

    FindingLevel Level() const;
};

QString KindName(FindingKind kind);    // "no-manager", "overdue", ...
QString LevelName(FindingLevel level); // "problem" or "warning"
FindingLevel LevelOf(FindingKind kind);

// What is inconsistent or forgotten in the profile: findings in display order of their risks,
// and in the order of the kinds for one risk. `evaluation` is of the profile's top risk.
std::vector<Finding> CheckProfileHealth(const Profile& profile, const RiskEvaluation& evaluation, QDate today);
// The same, each finding handed over as it is made: a caller that writes them out holds none.
void CheckProfileHealth(const Profile& profile, const RiskEvaluation& evaluation, QDate today,
                        const std::function<void(const Finding&)>& found);

} // namespace qrv
