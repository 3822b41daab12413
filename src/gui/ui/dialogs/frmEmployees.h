#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qrv {

class AppContext;
struct Employee;

// The Staff File window: every employee of the profile, with add, edit and delete.
class frmEmployees : public QDialog {
    Q_OBJECT
public:
    // `refreshManagerLists` refills the main window's manager lists after a change of the staff.
    frmEmployees(AppContext& app, std::function<void()> refreshManagerLists, QWidget* parent = nullptr);

    void Initialise();
    void PopulateEmployeesListView();
    void FireEmployeeSelected();
    void ShowEditEmployee(bool bCreatingNew);
    void DeleteSelectedEmployee();
    Employee* SelectedEmployee() const { return selectedEmployee_; }

    // Used by the Edit Employee dialog after its OK.
    QTreeWidgetItem* FindEntry(const QString& key) const;
    void ShowEntry(QTreeWidgetItem* item, const Employee& employee) const;
    void SelectEntry(QTreeWidgetItem* item);
    void RefreshManagerLists() const;

private:
    void SizeColumns();

    AppContext& app_;
    std::function<void()> refreshManagerLists_;
    Employee* selectedEmployee_ = nullptr;
    QTreeWidget* lvEmployees_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* cmdEdit_ = nullptr;
};

// The Edit Employee dialog: the five details of one employee, new or selected in the Staff File.
class frmEditEmployee : public QDialog {
    Q_OBJECT
public:
    frmEditEmployee(AppContext& app, frmEmployees& staffFile, QWidget* parent = nullptr);

    void Initialise(bool bCreatingNew);
    void AddEmployeeFromDialog();
    void UpdateEmployeeFromDialog();

private:
    AppContext& app_;
    frmEmployees& staffFile_;
    bool creatingNew_ = false;
    QLineEdit* txtName_ = nullptr;
    QLineEdit* txtTitle_ = nullptr;
    QLineEdit* txtTelephone_ = nullptr;
    QLineEdit* txtDepartment_ = nullptr;
    QPlainTextEdit* txtNotes_ = nullptr;
};

// Opens the Staff File window.
void ShowStaffFile(AppContext& app, std::function<void()> refreshManagerLists, QWidget* parent);

// The text of the Staff File window's Help button.
QString StaffFileHelpText();

} // namespace qrv
