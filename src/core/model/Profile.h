#pragma once

#include "Employee.h"
#include "KeyCounter.h"
#include "Risk.h"

#include <memory>
#include <vector>

namespace qrv {

inline const QString UntitledRootName = QStringLiteral("Entity Risks");

// The open risk profile: the tree below the top risk, the staff file, the key counter and the
// profile's file name. The key counter survives Reset, so a key is never handed out twice in a
// run. Risks of the tree find each other by key through the profile's index.
class Profile {
public:
    Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // A fresh untitled profile: a new top risk "Entity Risks", an empty staff file.
    void Reset();

    KeyCounter& Keys() { return keys_; }
    QString MakeNewKey() { return keys_.MakeNewKey(); }

    Risk& RootRisk() const { return *root_; }
    Risk* GetRiskByKey(const QString& key) const { return index_.Find(key); }
    // A new risk with a new key, attached as the last subrisk of `parent`.
    Risk& CreateRisk(const QString& name, Risk& parent);
    // Names the top risk after a profile file, without a ".qrv" ending.
    void RenameRootRisk(const QString& fileName);
    qsizetype RiskCount() const { return index_.Count(); }
    // Whoever keeps values computed from the tree (the main window's tree model) is told of every
    // change that can make them stale, whoever makes it: `valueChanged` with the risk whose own
    // value may differ (its ancestors follow), `detached` for each risk leaving the tree.
    void SetRiskObserver(std::function<void(const Risk&)> valueChanged, std::function<void(const Risk&)> detached);

    const std::vector<std::unique_ptr<Employee>>& EmployeeList() const { return employees_; }
    Employee& CreateEmployee(const QString& name);
    Employee* GetEmployeeByKey(const QString& key) const;
    Employee* FindEmployeeByName(const QString& name) const;
    bool RemoveEmployee(const QString& key);
    // The staff file as values, and its replacement by such values (keys and order kept): what
    // an undo of a staff change needs.
    std::vector<Employee> StaffSnapshot() const;
    void RestoreStaff(const std::vector<Employee>& staff);

    bool ProfileModified = false;
    void SetModified() { ProfileModified = true; }
    void ClearModified() { ProfileModified = false; }
    // Full path of the profile's file; empty while untitled.
    QString CurrentProfileFile;

private:
    KeyCounter keys_;
    std::unique_ptr<Risk> root_;
    const Risk* rootPointer_ = nullptr;
    RiskIndex index_{rootPointer_};
    std::vector<std::unique_ptr<Employee>> employees_;
};

} // namespace qrv
