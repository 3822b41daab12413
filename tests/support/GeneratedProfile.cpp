/*
 * Builds a large test profile in which every field holds a value. It creates twenty staff first,
 * then creates risks breadth-first under the root with up to ten children per parent, and FillRisk
 * derives each risk's values from its number. A queue of parents gives the level order: the root
 * gets risks 1 to 10, risk 1 gets 11 to 20, and so on. The root counts as risk 0 and is included
 * in riskCount.
 */
#include "GeneratedProfile.h"

#include <QDate>

#include <deque>

namespace qrv {

namespace {

// Values vary with n but repeat exactly from run to run; for example, n = 12 gives weight 4, not
// 100 per cent, tolerable level 12 and due date 13/01/1999.
void FillRisk(Risk& risk, int n, const Profile& profile)
{
    risk.Nature() = QStringLiteral("Risk %1 definition.\r\nTwo-digit years.").arg(n);
    risk.SetWeight(std::int16_t(1 + n % 9));
    risk.SetIs100PerCentRisk(n % 3 != 0);
    risk.SetTolerableRisk(n % 50);
    risk.SetDueDate(QDate(1999, 1 + n % 12, 1 + n % 28).toString(QStringLiteral("dd/MM/yyyy")));
    risk.RiskManagementNotes() = QStringLiteral("Replace system %1.").arg(n);
    risk.BudgetText() = QStringLiteral("Order %1").arg(n);
    risk.BudgetValue = 1000.0 + n * 12.5;
    risk.ActualText() = QStringLiteral("Invoiced");
    risk.ActualValue = 250.25 + n;
    const auto& staff = profile.EmployeeList();
    // Managers are picked by index modulo the staff count, so the staff list must not be empty;
    // with twenty staff, n = 12 gives Employee 13 and Employee 20.
    risk.SetManager(1, staff[size_t(n) % staff.size()]->Name);
    risk.SetManager(2, staff[size_t(n + 7) % staff.size()]->Name);
    risk.References() = {Reference{QStringLiteral("https://example.com/r/%1").arg(n), true},
                       Reference{QStringLiteral("/srv/plans/%1.doc").arg(n), false}};
}

} // namespace

void FillGeneratedProfile(Profile& profile, int riskCount)
{
    // Starts from an empty profile, and the staff are created before any risk because FillRisk
    // reads them.
    profile.Reset();
    for (int i = 1; i <= 20; ++i) {
        Employee& employee = profile.CreateEmployee(QStringLiteral("Employee %1").arg(i));
        employee.Title = QStringLiteral("Manager");
        employee.Telephone = QStringLiteral("20%1").arg(i);
        employee.Department = QStringLiteral("IT");
        employee.Notes = QStringLiteral("First line\r\nSecond line");
    }
    FillRisk(profile.RootRisk(), 0, profile);
    std::deque<Risk*> parents{&profile.RootRisk()};
    int created = 1;
    // With riskCount of 1 or less, only the root is filled.
    while (created < riskCount) {
        Risk* parent = parents.front();
        parents.pop_front();
        for (int i = 0; i < 10 && created < riskCount; ++i, ++created) {
            Risk& risk = profile.CreateRisk(QStringLiteral("Risk %1").arg(created), *parent);
            FillRisk(risk, created, profile);
            parents.push_back(&risk);
        }
    }
}

} // namespace qrv
