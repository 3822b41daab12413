#pragma once

#include <QString>

#include <functional>

namespace qrv {

class ActivityLog;
class Profile;
class Risk;
struct Employee;

// The five texts of the Edit Employee dialog, exactly as typed.
struct EmployeeFields {
    QString Name;
    QString Title;
    QString Telephone;
    QString Department;
    QString Notes;
};

// Outcome of a staff-register action: an empty message means it was applied.
struct StaffResult {
    QString Message;
    bool FocusName = false;     // put the focus into the name box
    bool SelectName = false;    // and select its whole text
    Employee* Changed = nullptr; // the employee added or changed
    bool Cancelled = false;     // the user declined the deletion
};

// For the risk and every risk below it, a manager named `oldName` (any capitals) becomes `newName`.
void ReplaceManagerName(Risk& risk, const QString& oldName, const QString& newName);

StaffResult AddEmployeeFromFields(Profile& profile, const EmployeeFields& fields, ActivityLog* log);
StaffResult UpdateEmployeeFromFields(Profile& profile, Employee* selected, const EmployeeFields& fields,
                                     ActivityLog* log);
// `askYesNo` is consulted only when `confirm` is set.
StaffResult DeleteEmployee(Profile& profile, Employee* selected, bool confirm,
                           const std::function<bool(const QString&)>& askYesNo, ActivityLog* log);

} // namespace qrv
