/*
 * Runs the Staff File window, a five-column list of the profile's employees, and the Edit Employee
 * window that adds or changes one employee. Each entry keeps its employee's key under KeyRole, and
 * FireEmployeeSelected turns the selected entry back into an employee through the profile; that
 * employee enables Delete and Edit and is the one the editor loads. Delete, add and a real edit
 * all run the same way: take a staff snapshot first, plus the manager slots named after the
 * employee for delete and edit, then call the staff routine. Only when that routine returns no
 * message is one undo step pushed, the list updated and the callback called that refreshes manager
 * lists elsewhere. Initialise must follow construction, because the constructor makes no columns
 * or entries.
 */
#include "frmEmployees.h"

#include "model/StaffRegister.h"
#include "state/AppContext.h"
#include "history/ProfileHistory.h"
#include "history/UndoCommands.h"
#include "util/NotesText.h"
#include "util/TextRoutines.h"
#include "util/Twips.h"
#include "util/UserPrompts.h"
#include "util/ControlBuilders.h"
#include "util/KeyboardRoutines.h"
#include "util/WindowPlacement.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace qrv {

namespace {

// The staff change just made becomes one step of the undo history.
void RecordStaffChange(AppContext& app, std::vector<Employee> before, std::vector<StaffCommand::ManagerSlot> managers,
                       const QString& text)
{
    // Without a history the change still stands but cannot be undone, and the snapshot is dropped.
    if (app.History)
        app.History->Push(new StaffCommand(*app.History, std::move(before), std::move(managers), text));
}

// The managers a change of this employee's name renames or clears.
std::vector<StaffCommand::ManagerSlot> ManagersOf(AppContext& app, const Employee* employee)
{
    // The slots are looked up only when there is both an employee and a history to record them in.
    if (!employee || !app.History)
        return {};
    return StaffCommand::ManagersNamed(app.profile.RootRisk(), employee->Name);
}

// Column 0 holds the employee's key in this role, so FireEmployeeSelected and FindEntry find
// entries by key, not by their shown text.
constexpr int KeyRole = Qt::UserRole;

} // namespace

QString StaffFileHelpText()
{
    // Two line breaks leave a blank line between the two paragraphs that Help shows.
    return QStringLiteral("Staff can be allocated primary ('managerial') and secondary responsibility for each "
                          "risk.  Reports can be produced analysing risks by staff member.") +
           LineBreak + LineBreak +
           QStringLiteral("This dialog box is used to set up 'add', 'delete' or 'edit' staff details including "
                          "contact address and extension numbers.");
}

frmEmployees::frmEmployees(AppContext& app, std::function<void()> refreshManagerLists, QWidget* parent)
    : QDialog(parent), app_(app), refreshManagerLists_(std::move(refreshManagerLists))
{
    MakeFixedDialog(this, QStringLiteral("frmEmployees"), QStringLiteral("Staff File"), 8415, 4080);

    lvEmployees_ = new QTreeWidget(this);
    lvEmployees_->setObjectName(QStringLiteral("lvEmployees"));
    PlaceTwips(lvEmployees_, 120, 120, 6615, 3855);
    lvEmployees_->setRootIsDecorated(false);
    lvEmployees_->setUniformRowHeights(true);
    // Single selection: selectedItems holds at most one entry, which FireEmployeeSelected reads as
    // first().
    lvEmployees_->setSelectionMode(QAbstractItemView::SingleSelection);
    lvEmployees_->setAllColumnsShowFocus(true);
    // The selection follows the current entry, by keyboard as well as by click.
    connect(lvEmployees_, &QTreeWidget::itemSelectionChanged, this, &frmEmployees::FireEmployeeSelected);
    // A double-click opens the editor on the selected employee, as Edit does.
    connect(lvEmployees_, &QTreeWidget::itemDoubleClicked, this, [this] { ShowEditEmployee(false); });

    QPushButton* cmdClose = AddButton(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"), QRect(6960, 120, 1215, 375));
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    QPushButton* cmdAdd = AddButton(this, QStringLiteral("cmdAdd"), QStringLiteral("&Add"), QRect(6960, 600, 1215, 375));
    connect(cmdAdd, &QPushButton::clicked, this, [this] { ShowEditEmployee(true); });
    cmdDelete_ = AddButton(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), QRect(6960, 1080, 1215, 375));
    // Disabled until FireEmployeeSelected resolves a selected entry to an employee.
    cmdDelete_->setEnabled(false);
    connect(cmdDelete_, &QPushButton::clicked, this, &frmEmployees::DeleteSelectedEmployee);
    cmdEdit_ = AddButton(this, QStringLiteral("cmdEdit"), QStringLiteral("&Edit..."), QRect(6960, 1560, 1215, 375));
    cmdEdit_->setEnabled(false);
    connect(cmdEdit_, &QPushButton::clicked, this, [this] { ShowEditEmployee(false); });
    QPushButton* cmdHelp = AddButton(this, QStringLiteral("cmdHelp"), QStringLiteral("&Help"), QRect(6960, 2040, 1215, 375));
    connect(cmdHelp, &QPushButton::clicked, this, [this] { app_.prompts.ShowMessage(StaffFileHelpText()); });
}

void frmEmployees::Initialise()
{
    // The header order matches the columns ShowEntry fills, 0 to 4.
    lvEmployees_->setColumnCount(5);
    lvEmployees_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Title"), QStringLiteral("Telephone"),
                                   QStringLiteral("Department"), QStringLiteral("Notes")});
    PopulateEmployeesListView();
}

void frmEmployees::ShowEntry(QTreeWidgetItem* item, const Employee& employee) const
{
    item->setText(0, employee.Name);
    item->setText(1, employee.Title);
    item->setText(2, employee.Telephone);
    item->setText(3, employee.Department);
    item->setText(4, FlattenLines(employee.Notes));
    // The key is stored in column 0 only, which is the column every lookup reads.
    item->setData(0, KeyRole, employee.Key);
}

void frmEmployees::SizeColumns()
{
    // Each column is as wide as the design asks, wider where its texts need it.
    for (int column = 0; column < lvEmployees_->columnCount(); ++column) {
        lvEmployees_->resizeColumnToContents(column);
        // Px(1000) is a floor: a column whose contents measure less than it is widened to it, and
        // a wider one keeps its measured width.
        lvEmployees_->setColumnWidth(column, std::max(Px(1000), lvEmployees_->columnWidth(column)));
    }
}

void frmEmployees::PopulateEmployeesListView()
{
    // Signals are blocked while the list is cleared and refilled, so no selection handler runs on
    // a half-built list; FireEmployeeSelected is called once at the end instead.
    const QSignalBlocker blocker(lvEmployees_);
    lvEmployees_->clear();
    for (const auto& employee : app_.profile.EmployeeList())
        ShowEntry(new QTreeWidgetItem(lvEmployees_), *employee);
    SizeColumns();
    selectedEmployee_ = nullptr;
    // Making the first entry current also selects it in single selection, so Edit and Delete are
    // ready; an empty list leaves both disabled.
    if (lvEmployees_->topLevelItemCount() > 0)
        lvEmployees_->setCurrentItem(lvEmployees_->topLevelItem(0));
    FireEmployeeSelected();
}

void frmEmployees::FireEmployeeSelected()
{
    const QList<QTreeWidgetItem*> selected = lvEmployees_->selectedItems();
    // The key is resolved afresh in the profile; if no employee carries it, selectedEmployee_
    // becomes null and both buttons are disabled.
    selectedEmployee_ =
        selected.isEmpty() ? nullptr : app_.profile.GetEmployeeByKey(selected.first()->data(0, KeyRole).toString());
    cmdDelete_->setEnabled(selectedEmployee_ != nullptr);
    cmdEdit_->setEnabled(selectedEmployee_ != nullptr);
}

QTreeWidgetItem* frmEmployees::FindEntry(const QString& key) const
{
    // Linear search over the entries; null when no entry carries the key.
    for (int i = 0; i < lvEmployees_->topLevelItemCount(); ++i) {
        if (lvEmployees_->topLevelItem(i)->data(0, KeyRole).toString() == key)
            return lvEmployees_->topLevelItem(i);
    }
    return nullptr;
}

void frmEmployees::SelectEntry(QTreeWidgetItem* item)
{
    lvEmployees_->setCurrentItem(item);
    // Called explicitly, because no selection signal comes when the item was already selected.
    FireEmployeeSelected();
}

void frmEmployees::RefreshManagerLists() const
{
    // An empty callback is allowed and does nothing.
    if (refreshManagerLists_)
        refreshManagerLists_();
}

void frmEmployees::ShowEditEmployee(bool bCreatingNew)
{
    // The editor reads this window's selected employee and calls back into it, so Initialise must
    // run before exec.
    frmEditEmployee dialog(app_, *this, this);
    PositionForm(&dialog, 5);
    dialog.Initialise(bCreatingNew);
    dialog.exec();
}

void frmEmployees::DeleteSelectedEmployee()
{
    // Key and name are copied before the delete, so that finding the entry and naming the undo
    // step do not read selectedEmployee_ after the profile changed.
    const QString key = selectedEmployee_ ? selectedEmployee_->Key : QString();
    const QString name = selectedEmployee_ ? selectedEmployee_->Name : QString();
    std::vector<Employee> before = app_.profile.StaffSnapshot();
    std::vector<StaffCommand::ManagerSlot> managers = ManagersOf(app_, selectedEmployee_);
    const StaffResult result = DeleteEmployee(
        app_.profile, selectedEmployee_, app_.settings.ConfirmOnDeleteEmployee,
        [this](const QString& question) { return app_.prompts.AskYesNo(question); }, &app_.log);
    // A message means the delete did not happen: the message is shown, and nothing is recorded or
    // removed from the list.
    if (!result.Message.isEmpty()) {
        app_.prompts.ShowMessage(result.Message);
        return;
    }
    // The confirmation was declined: nothing changed.
    if (result.Cancelled)
        return;
    RecordStaffChange(app_, std::move(before), std::move(managers),
                      QStringLiteral("Delete Employee ") + ProfileHistory::QuotedName(name));
    {
        const QSignalBlocker blocker(lvEmployees_);
        // If no entry carries the key, FindEntry gives null and deleting it does nothing.
        delete FindEntry(key);
        lvEmployees_->clearSelection();
        lvEmployees_->setCurrentItem(nullptr);
    }
    // Runs after the blocker ends, which clears selectedEmployee_ and disables Edit and Delete,
    // since nothing is selected.
    FireEmployeeSelected();
    RefreshManagerLists();
}

void ShowStaffFile(AppContext& app, std::function<void()> refreshManagerLists, QWidget* parent)
{
    frmEmployees window(app, std::move(refreshManagerLists), parent);
    window.Initialise();
    PositionForm(&window, 5);
    window.exec();
}

// ---------------------------------------------------------------- Edit Employee

frmEditEmployee::frmEditEmployee(AppContext& app, frmEmployees& staffFile, QWidget* parent)
    : QDialog(parent), app_(app), staffFile_(staffFile)
{
    MakeFixedDialog(this, QStringLiteral("frmEditEmployee"), QStringLiteral("Edit Employee"), 5355, 4425);
    AddLabel(this, QStringLiteral("Label1"), QStringLiteral("Name"), QRect(240, 120, 3255, 255));
    txtName_ = AddTextBox(this, QStringLiteral("txtName"), QRect(240, 360, 3255, 285));
    AddLabel(this, QStringLiteral("Label2"), QStringLiteral("Title"), QRect(240, 720, 3255, 255));
    txtTitle_ = AddTextBox(this, QStringLiteral("txtTitle"), QRect(240, 960, 3255, 285));
    AddLabel(this, QStringLiteral("Label3"), QStringLiteral("Telephone Number or Extension"), QRect(240, 1320, 3255, 255));
    txtTelephone_ = AddTextBox(this, QStringLiteral("txtTelephone"), QRect(240, 1560, 3255, 285));
    AddLabel(this, QStringLiteral("Label4"), QStringLiteral("Department"), QRect(240, 1920, 3255, 255));
    txtDepartment_ = AddTextBox(this, QStringLiteral("txtDepartment"), QRect(240, 2160, 3255, 285));
    AddLabel(this, QStringLiteral("Label5"), QStringLiteral("Notes"), QRect(240, 2520, 4815, 255));
    txtNotes_ = AddMultiLineBox(this, QStringLiteral("txtNotes"), QRect(240, 2760, 4815, 1365));
    txtNotes_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    BlockQuoteKey(txtNotes_);

    QPushButton* cmdOK = AddButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"), QRect(3840, 360, 1215, 375));
    // The branch depends on creatingNew_, which only Initialise sets.
    connect(cmdOK, &QPushButton::clicked, this,
            [this] { creatingNew_ ? AddEmployeeFromDialog() : UpdateEmployeeFromDialog(); });
    QPushButton* cmdCancel =
        AddButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QRect(3840, 840, 1215, 375));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmEditEmployee::Initialise(bool bCreatingNew)
{
    creatingNew_ = bCreatingNew;
    if (bCreatingNew) {
        // A new employee starts with just a placeholder name; the other boxes stay empty.
        txtName_->setText(QStringLiteral("New Employee"));
        return;
    }
    // With no selected employee the boxes stay empty, and OK then passes a null employee to the
    // update routine.
    if (const Employee* employee = staffFile_.SelectedEmployee()) {
        txtName_->setText(employee->Name);
        txtTitle_->setText(employee->Title);
        txtTelephone_->setText(employee->Telephone);
        txtDepartment_->setText(employee->Department);
        txtNotes_->setPlainText(NotesForEditor(employee->Notes));
    }
}

namespace {

void ShowRefusal(UserPrompts& prompts, const StaffResult& result, QLineEdit* name)
{
    if (result.FocusName)
        name->setFocus();
    if (result.SelectName)
        name->selectAll();
    prompts.ShowMessage(result.Message);
}

} // namespace

void frmEditEmployee::AddEmployeeFromDialog()
{
    const EmployeeFields fields{OneLineText(txtName_->text()), OneLineText(txtTitle_->text()),
                                OneLineText(txtTelephone_->text()), OneLineText(txtDepartment_->text()),
                                NotesFromEditor(EditorText(txtNotes_))};
    std::vector<Employee> before = app_.profile.StaffSnapshot();
    const StaffResult result = AddEmployeeFromFields(app_.profile, fields, &app_.log);
    // A refusal keeps the window open, with the name box focused or selected as the result asks.
    if (!result.Message.isEmpty())
        return ShowRefusal(app_.prompts, result, txtName_);
    RecordStaffChange(app_, std::move(before), {}, QStringLiteral("Add Employee ") + ProfileHistory::QuotedName(fields.Name));
    // The list is rebuilt so that the new entry appears; the rebuild selects the first entry, so
    // the new one is then found by key and selected.
    staffFile_.PopulateEmployeesListView();
    staffFile_.RefreshManagerLists();
    const QString key = result.Changed->Key;
    QTreeWidgetItem* entry = staffFile_.FindEntry(key);
    // The employee has already been added and recorded; only selecting it failed, and the window
    // stays open.
    if (!entry) {
        app_.prompts.ShowMessage(QStringLiteral("Error: Could not identify the new employee record with key '") + key +
                                 u'\'');
        return;
    }
    staffFile_.SelectEntry(entry);
    accept();
}

void frmEditEmployee::UpdateEmployeeFromDialog()
{
    const EmployeeFields fields{OneLineText(txtName_->text()), OneLineText(txtTitle_->text()),
                                OneLineText(txtTelephone_->text()), OneLineText(txtDepartment_->text()),
                                NotesFromEditor(EditorText(txtNotes_))};
    const Employee* selected = staffFile_.SelectedEmployee();
    // OK with nothing changed is no change: no step, nothing modified, managers written in other
    // capitals left as they are.
    if (selected && fields.Name == selected->Name && fields.Title == selected->Title &&
        fields.Telephone == selected->Telephone && fields.Department == selected->Department &&
        fields.Notes == selected->Notes) {
        accept();
        return;
    }
    const QString oldName = selected ? selected->Name : QString();
    std::vector<Employee> before = app_.profile.StaffSnapshot();
    std::vector<StaffCommand::ManagerSlot> managers = ManagersOf(app_, selected);
    // Reads the same selected employee as above; the comparison did not change the selection.
    const StaffResult result = UpdateEmployeeFromFields(app_.profile, staffFile_.SelectedEmployee(), fields, &app_.log);
    if (!result.Message.isEmpty())
        return ShowRefusal(app_.prompts, result, txtName_);
    RecordStaffChange(app_, std::move(before), std::move(managers),
                      QStringLiteral("Edit Employee ") + ProfileHistory::QuotedName(oldName));
    // Only this entry is redrawn, without rebuilding, so the selection stays where it is; the
    // column widths are not recomputed.
    if (QTreeWidgetItem* entry = staffFile_.FindEntry(result.Changed->Key))
        staffFile_.ShowEntry(entry, *result.Changed);
    else
        app_.prompts.ShowMessage(QStringLiteral("Error: Could not find employee with key '") + result.Changed->Key +
                                 u'\'');
    staffFile_.RefreshManagerLists();
    accept();
}

} // namespace qrv
