/*
 * Applies the add, update and delete actions of the Edit Employee dialog to a profile's staff.
 * Each action checks its input and returns a StaffResult: its message and focus flags tell the
 * dialog what to show. On success the action marks the profile modified and writes a line to the
 * activity log when one is given. Renaming or deleting an employee also rewrites the manager names
 * of the risks in the tree through ReplaceManagerName, so each risk holds the current name or no
 * name.
 */
#include "StaffRegister.h"

#include "Profile.h"
#include "app/ActivityLog.h"

namespace qrv {

void ReplaceManagerName(Risk& risk, const QString& oldName, const QString& newName)
{
    ForEachPreOrderMutable(risk, [&](Risk& each) {
        // Managers are numbered 1 and 2; a risk naming the old employee in both places gets both
        // replaced.
        for (int i = 1; i <= 2; ++i) {
            if (each.Manager(i).compare(oldName, Qt::CaseInsensitive) == 0)
                each.SetManager(i, newName);
        }
    });
}

namespace {

void Log(ActivityLog* log, const QString& text)
{
    if (log)
        log->LogActivity(text);
}

StaffResult Refuse(const QString& message, bool selectName)
{
    StaffResult result;
    result.Message = message;
    // Every refusal puts the focus in the name box; only a duplicate name also selects its text,
    // ready to be typed over.
    result.FocusName = true;
    result.SelectName = selectName;
    return result;
}

} // namespace

StaffResult AddEmployeeFromFields(Profile& profile, const EmployeeFields& fields, ActivityLog* log)
{
    if (fields.Name.isEmpty())
        return Refuse(QStringLiteral("Please enter a name"), false);
    // Checked before CreateEmployee, so a refused add leaves the profile untouched.
    if (profile.FindEmployeeByName(fields.Name))
        return Refuse(QStringLiteral("An employee with this name already exists"), true);
    Employee& employee = profile.CreateEmployee(fields.Name);
    employee.Title = fields.Title;
    employee.Department = fields.Department;
    employee.Telephone = fields.Telephone;
    employee.Notes = fields.Notes;
    profile.SetModified();
    Log(log, QStringLiteral("Employee '") + fields.Name + QStringLiteral("' created"));
    StaffResult result;
    result.Changed = &employee;
    return result;
}

StaffResult UpdateEmployeeFromFields(Profile& profile, Employee* selected, const EmployeeFields& fields,
                                     ActivityLog* log)
{
    if (!selected) {
        StaffResult result;
        result.Message = QStringLiteral("No employee is selected");
        return result;
    }
    // Taken before Name is overwritten, as ReplaceManagerName and the log line need the former
    // name.
    const QString oldName = selected->Name;
    if (fields.Name.isEmpty())
        return Refuse(QStringLiteral("Please enter a name"), false);
    // An update that keeps the name finds the selected employee itself; comparing keys lets that
    // case pass.
    if (const Employee* other = profile.FindEmployeeByName(fields.Name); other && other->Key != selected->Key)
        return Refuse(QStringLiteral("An employee with this name already exists"), true);
    selected->Name = fields.Name;
    selected->Title = fields.Title;
    selected->Telephone = fields.Telephone;
    selected->Department = fields.Department;
    selected->Notes = fields.Notes;
    profile.SetModified();
    // Runs after the record changes; when the name is unchanged, managers are simply rewritten
    // with the same text.
    ReplaceManagerName(profile.RootRisk(), oldName, fields.Name);
    const QString q = QStringLiteral("'");
    Log(log, QStringLiteral("Employee '") + oldName + QStringLiteral("' changed to ") + q + fields.Name +
                 QStringLiteral("', ") + q + fields.Title + QStringLiteral("', ") + q + fields.Telephone +
                 QStringLiteral("', ") + q + fields.Department + QStringLiteral("', ") + q + fields.Notes + q);
    StaffResult result;
    result.Changed = selected;
    return result;
}

StaffResult DeleteEmployee(Profile& profile, Employee* selected, bool confirm,
                           const std::function<bool(const QString&)>& askYesNo, ActivityLog* log)
{
    StaffResult result;
    if (!selected) {
        result.Message = QStringLiteral("No employee is selected");
        return result;
    }
    // Copied so that the log line and the removal by key do not read through `selected` after
    // RemoveEmployee.
    const QString key = selected->Key;
    const QString name = selected->Name;
    if (confirm &&
        !askYesNo(QStringLiteral("Are you sure that you want to delete '") + name + QStringLiteral("'?"))) {
        result.Cancelled = true;
        return result;
    }
    // Risks lose this manager, leaving the empty text, before the employee leaves the register.
    ReplaceManagerName(profile.RootRisk(), name, QString());
    profile.RemoveEmployee(key);
    profile.SetModified();
    Log(log, QStringLiteral("Employee '") + name + QStringLiteral("' deleted"));
    return result;
}

} // namespace qrv
