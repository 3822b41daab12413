/*
 * Tests the Staff File window and its Edit Employee dialog by opening them from the main window's
 * Tools menu, as a user would. Each test function and data row gets a new main window fixture in
 * init, which cleanup destroys. InStaffFile registers a WhenModal handler before triggering the
 * menu action, because the modal window blocks the trigger until it closes. The handler then
 * closes the window. InEditEmployee nests the same pattern for the edit dialog. The fixture's
 * prompts hold the messages expected and the yes/no answers given, and record the questions asked.
 * The checks read the dialogs, the main window's manager lists, the profile and the log.
 */
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "ui/dialogs/frmEmployees.h"
#include "ui/main/RiskDetailsPanel.h"
#include "util/ControlBuilders.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace qrv;

namespace {

// Items in list order, including any first entry such as "(not set)".
QStringList Entries(const QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->itemText(i));
    return texts;
}

// Gives one string per top-level row, with its columns joined by '|'. A row holding only a name in
// five columns reads "Name||||", so one comparison checks every column.
QStringList Rows(QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList columns;
        for (int c = 0; c < list->columnCount(); ++c)
            columns.append(list->topLevelItem(i)->text(c));
        rows.append(columns.join(u'|'));
    }
    return rows;
}

// The named button must exist, because findChild returns null otherwise.
bool Enabled(QWidget* window, const char* name)
{
    return window->findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled();
}

} // namespace

class TestStaffDialogs : public QObject {
    Q_OBJECT
private slots:
    // A new window and profile for each test and data row, so no employee or setting carries over.
    void init()
    {
        fixture_ = std::make_unique<MainWindowFixture>();
        fixture_->Build();
    }
    void cleanup() { fixture_.reset(); }

    void openingSelectsTheFirstEmployee_data();
    void openingSelectsTheFirstEmployee();
    void addingSelectsTheNewEmployeeAndFillsTheManagerLists();
    void refusedEntries_data();
    void refusedEntries();
    void renamingFollowsEveryBranch();
    void deletingAManagerClearsItEverywhere_data();
    void deletingAManagerClearsItEverywhere();
    void cancelChangesNothing();
    void helpShowsTheStaffFileText();

private:
    // Creates the employee in the profile directly, without the dialogs, with optional notes.
    Employee& Add(const QString& name, const QString& notes = {})
    {
        Employee& employee = fixture_->app->profile.CreateEmployee(name);
        employee.Notes = notes;
        return employee;
    }
    // Opens the Staff File from the Tools menu and runs `act` in it; the window is closed after.
    void InStaffFile(const std::function<void(frmEmployees*)>& act)
    {
        // The handler sets this flag, proving the Staff File opened and the checks ran. Without
        // it, a menu action that opened nothing would pass.
        bool acted = false;
        // Registered before the trigger, since the modal window runs its own loop and the trigger
        // returns only after it closes.
        WhenModal<frmEmployees>([&](frmEmployees* window) {
            act(window);
            acted = true;
            window->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
        });
        fixture_->Action("mnuToolsStaff")->trigger();
        QVERIFY(acted);
        // Nothing modal may remain once the Staff File has closed.
        QVERIFY(!QApplication::activeModalWidget());
    }
    // Presses `button` of the Staff File and runs `act` in the Edit Employee dialog it opens.
    static void InEditEmployee(frmEmployees* window, const char* button, const std::function<void(frmEditEmployee*)>& act)
    {
        bool acted = false;
        WhenModal<frmEditEmployee>([&](frmEditEmployee* dialog) {
            act(dialog);
            acted = true;
            // A dialog still open, after a refused entry or a check that returned early, is
            // rejected so its modal loop ends and the button click returns.
            if (dialog->isVisible())
                dialog->reject();
        });
        window->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        QVERIFY(acted);
    }
    static void Fill(frmEditEmployee* dialog, const char* box, const QString& text)
    {
        // Single-line boxes are tried first, and txtNotes is the multi-line box. One of the two
        // must exist under the name given.
        if (auto* line = dialog->findChild<QLineEdit*>(QString::fromLatin1(box)))
            line->setText(text);
        else
            dialog->findChild<QPlainTextEdit*>(QString::fromLatin1(box))->setPlainText(text);
    }
    // The main window's manager list number i, which shows the managers of the risk selected in
    // the tree.
    QComboBox* MainManagerList(int i) const
    {
        return fixture_->Child<QComboBox>(ControlArrayName("cboManager", i));
    }

    std::unique_ptr<MainWindowFixture> fixture_;
};

void TestStaffDialogs::openingSelectsTheFirstEmployee_data()
{
    QTest::addColumn<bool>("withStaff");
    // Both rows run the same checks. Without staff, Edit and Delete are off and nothing is
    // selected.
    QTest::newRow("empty staff file") << false;
    QTest::newRow("two employees") << true;
}

void TestStaffDialogs::openingSelectsTheFirstEmployee()
{
    QFETCH(bool, withStaff);
    if (withStaff) {
        Add(QStringLiteral("Smith"), QStringLiteral("Line one\r\nline two"));
        Add(QStringLiteral("Adams"));
    }
    InStaffFile([&](frmEmployees* window) {
        QCOMPARE(window->windowTitle(), QStringLiteral("Staff File"));
        auto* list = window->findChild<QTreeWidget*>(QStringLiteral("lvEmployees"));
        // The fifth column is Notes, the last part of each string Rows builds.
        QCOMPARE(list->headerItem()->text(4), QStringLiteral("Notes"));
        QCOMPARE(Enabled(window, "cmdEdit"), withStaff);
        QCOMPARE(Enabled(window, "cmdDelete"), withStaff);
        QCOMPARE(window->SelectedEmployee() != nullptr, withStaff);
        if (withStaff) {
            // In the staff file's order; notes on one line.
            QCOMPARE(Rows(list), (QStringList{QStringLiteral("Smith||||Line one line two"), QStringLiteral("Adams||||")}));
            // The first row is selected on opening.
            QCOMPARE(window->SelectedEmployee()->Name, QStringLiteral("Smith"));
            // The selection follows the keyboard.
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(window->SelectedEmployee()->Name, QStringLiteral("Adams"));
        }
    });
}

void TestStaffDialogs::addingSelectsTheNewEmployeeAndFillsTheManagerLists()
{
    Add(QStringLiteral("Smith"));
    // Branch B is selected, so the main window's manager lists are on show and can be checked
    // after the add.
    fixture_->Click(QStringLiteral("B"));
    InStaffFile([&](frmEmployees* window) {
        InEditEmployee(window, "cmdAdd", [&](frmEditEmployee* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Employee"));
            // A new entry starts with this default name.
            QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->text(), QStringLiteral("New Employee"));
            Fill(dialog, "txtName", QStringLiteral("Baker"));
            Fill(dialog, "txtTitle", QStringLiteral("Head of IT"));
            Fill(dialog, "txtTelephone", QStringLiteral("x123"));
            Fill(dialog, "txtDepartment", QStringLiteral("IT"));
            Fill(dialog, "txtNotes", QStringLiteral("Two\nlines"));
            dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            // An accepted entry closes the dialog.
            QVERIFY(!dialog->isVisible());
        });
        QCOMPARE(window->SelectedEmployee()->Name, QStringLiteral("Baker"));
        QVERIFY(Enabled(window, "cmdEdit"));
        // The main window can name the new employee at once.
        QCOMPARE(Entries(MainManagerList(1)),
                 (QStringList{QStringLiteral("(not set)"), QStringLiteral("Baker"), QStringLiteral("Smith")}));
        // B has no manager, so its list stays on "(not set)". The check above shows that the names
        // after that entry are sorted, not kept in staff-file order, where the new employee came
        // second.
        QCOMPARE(MainManagerList(1)->currentText(), QStringLiteral("(not set)"));
    });
    const Employee* baker = fixture_->app->profile.FindEmployeeByName(QStringLiteral("Baker"));
    QVERIFY(baker);
    // A plain line break typed in the notes is stored as a carriage return plus a line feed.
    QCOMPARE(baker->Notes, QStringLiteral("Two\r\nlines"));
    QCOMPARE(baker->Telephone, QStringLiteral("x123"));
    QVERIFY(fixture_->app->profile.ProfileModified);
    QVERIFY(fixture_->LogText().contains(QStringLiteral("Employee 'Baker' created")));
}

void TestStaffDialogs::refusedEntries_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("selected");
    // Each row gives the button pressed (Add or Edit), the name typed, the one message that must
    // appear, and the text left selected in the name box.
    const QString exists = QStringLiteral("An employee with this name already exists");
    QTest::newRow("add with no name") << true << QString() << QStringLiteral("Please enter a name") << QString();
    // Names clash without regard to capitals, so the lower-case form of an existing name is
    // refused.
    QTest::newRow("add smith when Smith exists") << true << QStringLiteral("smith") << exists << QStringLiteral("smith");
    // Editing the second employee to the first's name in capitals is refused as well.
    QTest::newRow("rename to another's name") << false << QStringLiteral("SMITH") << exists << QStringLiteral("SMITH");
}

void TestStaffDialogs::refusedEntries()
{
    QFETCH(bool, adding);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, selected);
    Add(QStringLiteral("Smith"));
    Add(QStringLiteral("Jones"));
    fixture_->prompts.ExpectedMessages = {message};
    InStaffFile([&](frmEmployees* window) {
        // For an edit, the second row is made current first, so the dialog edits the second
        // employee.
        if (!adding)
            window->findChild<QTreeWidget*>(QStringLiteral("lvEmployees"))->setCurrentItem(
                window->findChild<QTreeWidget*>(QStringLiteral("lvEmployees"))->topLevelItem(1));
        InEditEmployee(window, adding ? "cmdAdd" : "cmdEdit", [&](frmEditEmployee* dialog) {
            Fill(dialog, "txtName", name);
            dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            // A refused entry leaves the dialog open, with the name box focused and its whole text
            // selected, which is empty when no name was typed.
            QVERIFY(dialog->isVisible());
            auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("txtName"));
            QCOMPARE(dialog->focusWidget(), box);
            QCOMPARE(box->selectedText(), selected);
        });
    });
    // Neither refusal added an employee or marked the profile changed.
    QCOMPARE(int(fixture_->app->profile.EmployeeList().size()), 2);
    QVERIFY(!fixture_->app->profile.ProfileModified);
}

void TestStaffDialogs::renamingFollowsEveryBranch()
{
    Add(QStringLiteral("Smith"));
    // One branch stores the manager in lower case and one with the stored capitals, and both must
    // follow the rename.
    fixture_->Find(QStringLiteral("A2"))->SetManager(1, QStringLiteral("smith"));
    fixture_->Find(QStringLiteral("C"))->SetManager(2, QStringLiteral("Smith"));
    fixture_->Click(QStringLiteral("C"));
    InStaffFile([&](frmEmployees* window) {
        InEditEmployee(window, "cmdEdit", [&](frmEditEmployee* dialog) {
            Fill(dialog, "txtName", QStringLiteral("SMITH")); // only the capitals of its own name
            Fill(dialog, "txtTitle", QStringLiteral("Boss"));
            dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            QVERIFY(!dialog->isVisible());
        });
        QCOMPARE(Rows(window->findChild<QTreeWidget*>(QStringLiteral("lvEmployees"))),
                 QStringList{QStringLiteral("SMITH|Boss|||")});
        // C is the selected branch, so its second manager list shows the new spelling at once.
        QCOMPARE(MainManagerList(2)->currentText(), QStringLiteral("SMITH"));
    });
    QCOMPARE(fixture_->Find(QStringLiteral("A2"))->Manager(1), QStringLiteral("SMITH"));
    QCOMPARE(fixture_->Find(QStringLiteral("C"))->Manager(2), QStringLiteral("SMITH"));
    // The log gives the old name, then the new name and the other fields as saved.
    QVERIFY(fixture_->LogText().contains(
        QStringLiteral("Employee 'Smith' changed to 'SMITH', 'Boss', '', '', ''")));
}

void TestStaffDialogs::deletingAManagerClearsItEverywhere_data()
{
    // The deletion happens either way. With confirmation off, no question may be asked.
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("no confirmation asked") << false;
}

void TestStaffDialogs::deletingAManagerClearsItEverywhere()
{
    QFETCH(bool, confirm);
    fixture_->app->settings.ConfirmOnDeleteEmployee = confirm;
    Add(QStringLiteral("Smith"));
    Add(QStringLiteral("Jones"));
    fixture_->Find(QStringLiteral("B"))->SetManager(1, QStringLiteral("Smith"));
    fixture_->Find(QStringLiteral("B"))->SetManager(2, QStringLiteral("Jones"));
    // Stored in capitals, this still names the employee being deleted, so it is cleared too.
    fixture_->Find(QStringLiteral("A2"))->SetManager(2, QStringLiteral("SMITH"));
    // The employees were added after the window was built, so the lists are refilled before B is
    // shown.
    fixture_->window->Panel().PopulateEmployeesDropdown();
    fixture_->Click(QStringLiteral("B"));
    QCOMPARE(MainManagerList(1)->currentText(), QStringLiteral("Smith"));
    // Gives the single yes answer that the confirmation question takes.
    if (confirm)
        fixture_->prompts.YesNoAnswers = {true};
    InStaffFile([&](frmEmployees* window) {
        window->findChild<QPushButton*>(QStringLiteral("cmdDelete"))->click();
        // After a deletion nothing is selected, so Edit and Delete are off.
        QCOMPARE(window->SelectedEmployee(), nullptr);
        QVERIFY(!Enabled(window, "cmdDelete"));
        QVERIFY(!Enabled(window, "cmdEdit"));
        QCOMPARE(Rows(window->findChild<QTreeWidget*>(QStringLiteral("lvEmployees"))),
                 QStringList{QStringLiteral("Jones||||")});
        QCOMPARE(Entries(MainManagerList(1)), (QStringList{QStringLiteral("(not set)"), QStringLiteral("Jones")}));
        QCOMPARE(MainManagerList(1)->currentText(), QStringLiteral("(not set)"));
        // Only the deleted employee's places are cleared, and B's other manager stays.
        QCOMPARE(MainManagerList(2)->currentText(), QStringLiteral("Jones"));
    });
    QCOMPARE(fixture_->prompts.Questions,
             confirm ? QStringList{QStringLiteral("Are you sure that you want to delete 'Smith'?")} : QStringList());
    QCOMPARE(fixture_->Find(QStringLiteral("B"))->Manager(1), QString());
    QCOMPARE(fixture_->Find(QStringLiteral("B"))->Manager(2), QStringLiteral("Jones"));
    QCOMPARE(fixture_->Find(QStringLiteral("A2"))->Manager(2), QString());
    QVERIFY(fixture_->LogText().contains(QStringLiteral("Employee 'Smith' deleted")));
    QVERIFY(fixture_->app->profile.ProfileModified);
}

void TestStaffDialogs::cancelChangesNothing()
{
    // A reference kept across the dialog, to check the stored fields afterwards.
    Employee& smith = Add(QStringLiteral("Smith"));
    InStaffFile([&](frmEmployees* window) {
        InEditEmployee(window, "cmdEdit", [&](frmEditEmployee* dialog) {
            Fill(dialog, "txtName", QStringLiteral("Other"));
            Fill(dialog, "txtNotes", QStringLiteral("notes"));
            dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        });
    });
    QCOMPARE(smith.Name, QStringLiteral("Smith"));
    QCOMPARE(smith.Notes, QString());
    QVERIFY(!fixture_->app->profile.ProfileModified);
    // No log line about an employee was written.
    QVERIFY(!fixture_->LogText().contains(QStringLiteral("Employee")));
}

void TestStaffDialogs::helpShowsTheStaffFileText()
{
    // Clicking Help must show exactly this message. The prompts compare it character for
    // character, separators included.
    fixture_->prompts.ExpectedMessages = {
        QStringLiteral("Staff can be allocated primary ('managerial') and secondary responsibility for each risk.  "
                       "Reports can be produced analysing risks by staff member.\r\rThis dialog box is used to set "
                       "up 'add', 'delete' or 'edit' staff details including contact address and extension numbers.")};
    InStaffFile([](frmEmployees* window) { window->findChild<QPushButton*>(QStringLiteral("cmdHelp"))->click(); });
}

QTEST_MAIN(TestStaffDialogs)
#include "TestStaffDialogs.moc"
