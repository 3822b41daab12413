/*
 * Manages the open profile's lifetime and its staff file. Reset tells the observer of each risk
 * that leaves, clears the index, and builds a fresh top risk with a new key, attached to the
 * index. Risks and employees draw keys from the same counter, and Reset leaves that counter as it
 * is. Employees are owned through unique_ptr in list order and are found by linear search.
 */
#include "Profile.h"

namespace qrv {

Profile::Profile()
{
    Reset();
}

void Profile::Reset()
{
    // The observer hears of every risk while the tree still exists, so it can drop what it keeps.
    // The index is then cleared in one step rather than risk by risk.
    if (root_ && index_.RiskDetached)
        ForEachPreOrder(*root_, [this](const Risk& risk, int) { index_.RiskDetached(risk); });
    root_.reset();
    index_.Clear();
    employees_.clear();
    root_ = std::make_unique<Risk>(keys_.MakeNewKey(), UntitledRootName);
    // rootPointer_ follows the new root before AttachIndex walks the new tree into the index.
    rootPointer_ = root_.get();
    root_->AttachIndex(&index_);
    CurrentProfileFile.clear();
    ClearModified();
}

void Profile::SetRiskObserver(std::function<void(const Risk&)> valueChanged,
                              std::function<void(const Risk&)> detached)
{
    index_.ValueChanged = std::move(valueChanged);
    index_.RiskDetached = std::move(detached);
}

Risk& Profile::CreateRisk(const QString& name, Risk& parent)
{
    return parent.AddSubrisk(std::make_unique<Risk>(keys_.MakeNewKey(), name));
}

void Profile::RenameRootRisk(const QString& fileName)
{
    // A name is one line, and never empty: a risk written as "Risk=" would not load back.
    QString name = fileName;
    name.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString whole = name;
    // Example: "Plan.QRV" becomes "Plan". ".qrv" would chop to empty and is kept whole. An empty
    // file name gives UntitledRootName.
    if (name.size() >= 4 && name.right(4).compare(u".qrv", Qt::CaseInsensitive) == 0)
        name.chop(4);
    if (name.isEmpty())
        name = whole.isEmpty() ? UntitledRootName : whole;
    root_->Name() = name;
}

Employee& Profile::CreateEmployee(const QString& name)
{
    auto employee = std::make_unique<Employee>();
    employee->Key = keys_.MakeNewKey();
    employee->Name = name;
    employees_.push_back(std::move(employee));
    return *employees_.back();
}

Employee* Profile::GetEmployeeByKey(const QString& key) const
{
    for (const auto& employee : employees_) {
        if (employee->Key == key)
            return employee.get();
    }
    return nullptr;
}

Employee* Profile::FindEmployeeByName(const QString& name) const
{
    for (const auto& employee : employees_) {
        // Names are compared without case, so the first employee in list order wins among names
        // that differ only in case.
        if (employee->Name.compare(name, Qt::CaseInsensitive) == 0)
            return employee.get();
    }
    return nullptr;
}

std::vector<Employee> Profile::StaffSnapshot() const
{
    std::vector<Employee> staff;
    staff.reserve(employees_.size());
    for (const auto& employee : employees_)
        staff.push_back(*employee);
    return staff;
}

void Profile::RestoreStaff(const std::vector<Employee>& staff)
{
    // The old objects are destroyed and the values are copied into fresh ones, so an Employee
    // pointer taken before a restore must not be used after it.
    employees_.clear();
    for (const Employee& employee : staff)
        employees_.push_back(std::make_unique<Employee>(employee));
}

bool Profile::RemoveEmployee(const QString& key)
{
    // Removes only the first employee with the key; false when no employee has it.
    for (auto it = employees_.begin(); it != employees_.end(); ++it) {
        if ((*it)->Key == key) {
            employees_.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace qrv
