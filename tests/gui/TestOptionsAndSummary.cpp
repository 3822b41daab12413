/*
 * Drives the options dialog and the risk summary window of the main window built by
 * MainWindowFixture, and checks what each changes in memory, in the settings file and on screen.
 * initTestCase points XDG_CONFIG_HOME at one temporary folder for the whole run. init gives each
 * test a fresh fixture and no settings file. InOptions and InSummary queue a callback for the next
 * modal window, open that window through its menu action, and fail if the callback never ran.
 * Prompts a test expects are listed on fixture_->prompts before the action that raises them.
 */
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "app/AppSettings.h"
#include "ui/dialogs/frmOptions.h"
#include "ui/dialogs/frmProperties.h"
#include "FaultyTargets.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace qrv;

namespace {

// Reads the whole settings file as UTF-8, or returns an empty string when it cannot be opened, for
// example before anything was saved.
QString SettingsText()
{
    QFile file(SettingsFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Summary boxes are either single-line or multi-line editors, so the name is looked up as a
// QLineEdit first and then as a QPlainTextEdit.
QString BoxText(QWidget* window, const char* name)
{
    if (auto* line = window->findChild<QLineEdit*>(QString::fromLatin1(name)))
        return line->text();
    return window->findChild<QPlainTextEdit*>(QString::fromLatin1(name))->toPlainText();
}

} // namespace

// Each test runs against the same temporary config folder but a new MainWindowFixture, so settings
// changed by one test never reach the next.
class TestOptionsAndSummary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(config_.isValid());
        // SettingsFilePath resolves below this variable, as the failing-write test shows by
        // redirecting it, so every settings file read or removed here lies in the temporary
        // folder.
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    }
    void init()
    {
        // Removing the file before the fixture is built lets tests such as cancelKeepsEverything
        // check that nothing was written.
        QFile::remove(SettingsFilePath());
        fixture_ = std::make_unique<MainWindowFixture>();
        fixture_->Build();
    }
    void cleanup() { fixture_.reset(); }

    void okStoresAndAppliesEverySetting();
    void browserPathIsCheckedAndDefaulted_data();
    void browserPathIsCheckedAndDefaulted();
    void autosaveSpinnerAndLabel();
    void autosaveSpinnerWorksFromTheKeyboard();
    void tabRunsTopToBottom();
    void confirmationsAloneKeepTheLayout();
    void cancelKeepsEverything();
    void helpBoxShowsTheTopic();
    void summaryShowsTheSelectedRisk_data();
    void summaryShowsTheSelectedRisk();
    void printWritesThePageAndCloses();
    void summaryWithoutSelectionSaysSo();
    void failedSettingsWriteIsReportedOnce_data();
    void failedSettingsWriteIsReportedOnce();

private:
    // The callback runs while the dialog is modal. Any dialog it leaves open is rejected so that
    // the menu action, and with it the test, can go on.
    void InOptions(const std::function<void(frmOptions*)>& act)
    {
        bool acted = false;
        WhenModal<frmOptions>([&](frmOptions* dialog) {
            act(dialog);
            acted = true;
            if (dialog->isVisible())
                dialog->reject();
        });
        // The callback only runs once the action opens the dialog, so acted stays false when the
        // menu item opens nothing.
        fixture_->Action("mnuToolsOptions")->trigger();
        QVERIFY(acted);
    }
    // The risk is clicked first because the summary shows whichever risk is selected in the tree.
    void InSummary(const QString& risk, const std::function<void(frmProperties*)>& act)
    {
        fixture_->Click(risk);
        bool acted = false;
        WhenModal<frmProperties>([&](frmProperties* window) {
            act(window);
            acted = true;
            if (window->isVisible())
                window->reject();
        });
        fixture_->Action("mnuRiskSummary")->trigger();
        QVERIFY(acted);
    }

    // Must outlive every fixture, because initTestCase points XDG_CONFIG_HOME at it for the whole
    // run.
    QTemporaryDir config_;
    std::unique_ptr<MainWindowFixture> fixture_;
};

// Changes one control of each kind at once and checks the three effects of OK: the values in
// AppSettings, the lines written to the settings file, and the refreshed main window.
void TestOptionsAndSummary::okStoresAndAppliesEverySetting()
{
    fixture_->Click(QStringLiteral("C"));
    // Set straight on the risk, not through the UI, so the later check shows that the budget box
    // is redrawn when the options are applied.
    fixture_->Find(QStringLiteral("C"))->BudgetValue = 1200;
    auto* tabs = fixture_->Child<QTabWidget>(QStringLiteral("tabSubrisks"));
    QVERIFY(tabs->isVisible());
    InOptions([&](frmOptions* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Options"));
        // Index 6 is the Euro entry. The file stores it one-based, which is why CurrencyIndex=7 is
        // expected below.
        dialog->findChild<QComboBox*>(QStringLiteral("cboCurrency"))->setCurrentIndex(6);
        dialog->findChild<QCheckBox*>(QStringLiteral("chkAutosave"))->setChecked(false);
        dialog->findChild<QCheckBox*>(QStringLiteral("chkViewAnalysisSubriskTabs"))->setChecked(false);
        dialog->findChild<QCheckBox*>(QStringLiteral("chkAutoselect"))->setChecked(true);
        dialog->findChild<QCheckBox*>(QStringLiteral("chkConfirmOnDeleteEmployee"))->setChecked(false);
        // The test program's own path is used because it is a file that surely exists, so the
        // browser check raises no prompt.
        dialog->findChild<QLineEdit*>(QStringLiteral("txtWebBrowser"))->setText(QCoreApplication::applicationFilePath());
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        QVERIFY(!dialog->isVisible());
    });
    const AppSettings& settings = fixture_->app->settings;
    QCOMPARE(settings.CurrencySymbol, QStringLiteral("Euro"));
    QCOMPARE(settings.AutosaveMinutes, 0);
    QVERIFY(!settings.ViewSubrisks);
    QVERIFY(settings.AutoSelect);
    QVERIFY(!settings.ConfirmOnDeleteEmployee);
    // In the settings file at once, and read back as stored.
    const QString stored = SettingsText();
    // Substring checks only, so the order of lines and any other keys in the file do not matter.
    for (const QString& line : {QStringLiteral("CurrencyIndex=7"), QStringLiteral("Autosave=0"),
                                QStringLiteral("ViewSubrisks=False"), QStringLiteral("WebBrowser=") +
                                                                         QCoreApplication::applicationFilePath()})
        QVERIFY2(stored.contains(line), qPrintable(line));
    // Loading into a fresh AppSettings proves that the stored index maps back to the same symbol.
    AppSettings reread;
    LoadSettingsFile(reread, SettingsFilePath());
    QCOMPARE(reread.CurrencySymbol, QStringLiteral("Euro"));
    // In effect at once: money texts and the layout.
    QVERIFY(fixture_->Child<QLineEdit>(QStringLiteral("txtBudgetValue"))->text().contains(QStringLiteral("1200")));
    // The left-to-spend label now leads with the new symbol, so money texts follow the currency
    // without a restart.
    QVERIFY(fixture_->Child<QLabel>(QStringLiteral("lblLeftToSpend"))->text().startsWith(QStringLiteral("Euro")));
    QVERIFY(!tabs->isVisible());
    // The next opening shows the spinner back at 5.
    InOptions([](frmOptions* dialog) {
        QVERIFY(!dialog->findChild<QCheckBox*>(QStringLiteral("chkAutosave"))->isChecked());
        // Unchecking autosave stores 0 minutes, yet the hidden spinner shows 5 on reopening rather
        // than 0.
        QCOMPARE(dialog->findChild<QSpinBox*>(QStringLiteral("updownAutosave"))->value(), 5);
        QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("cboCurrency"))->currentText(), QStringLiteral("Euro"));
    });
}

void TestOptionsAndSummary::browserPathIsCheckedAndDefaulted_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // A missing path is kept as typed: the warning is shown, but the value is not replaced.
    const QString missing = QStringLiteral("/no/such/folder/browser");
    QTest::newRow("a path that does not exist") << missing << missing;
    // Clearing the box falls back to the default path of a freshly constructed AppSettings.
    QTest::newRow("an emptied path") << QString() << AppSettings().WebBrowserPath;
    // The embedded newline is turned into a single space before the path is stored.
    QTest::newRow("a pasted line break") << QStringLiteral("/no/such\nbrowser") << QStringLiteral("/no/such browser");
}

void TestOptionsAndSummary::browserPathIsCheckedAndDefaulted()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // The warning is only scripted when the stored path is not an existing file. An emptied box
    // whose default path exists therefore expects no prompt.
    if (!QFileInfo(stored).isFile())
        fixture_->prompts.ExpectedMessages = {QStringLiteral("The Web Browser application could not be found")};
    InOptions([&](frmOptions* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("txtWebBrowser"))->setText(typed);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    QCOMPARE(fixture_->app->settings.WebBrowserPath, stored);
    // Accepts either line ending after the value, so the check ties the whole stored value to the
    // end of its line.
    QVERIFY(SettingsText().contains(QStringLiteral("WebBrowser=") + stored + u'\n') ||
            SettingsText().contains(QStringLiteral("WebBrowser=") + stored + u'\r'));
}

// Starts with autosave off to check that the spinner and label stay hidden until the box is
// ticked.
void TestOptionsAndSummary::autosaveSpinnerAndLabel()
{
    fixture_->app->settings.AutosaveMinutes = 0;
    InOptions([](frmOptions* dialog) {
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("chkAutosave"));
        auto* spinner = dialog->findChild<QSpinBox*>(QStringLiteral("updownAutosave"));
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("lblAutosave"));
        QVERIFY(!box->isChecked());
        QVERIFY(!spinner->isVisibleTo(dialog));
        QVERIFY(!label->isVisibleTo(dialog));
        // The spinner holds 5 even while autosave is off, so ticking the box starts from 5
        // minutes.
        QCOMPARE(spinner->value(), 5);
        box->click();
        QVERIFY(spinner->isVisibleTo(dialog));
        QCOMPARE(label->text(), QStringLiteral("Every 5 minutes"));
        // Stepping 10 down from 5 clamps at the minimum of 1, and the label switches to the
        // singular "Every minute".
        spinner->stepBy(-10);
        QCOMPARE(label->text(), QStringLiteral("Every minute"));
        // Stepping 100 up clamps at 60, so 60 is what OK stores.
        spinner->stepBy(100);
        QCOMPARE(label->text(), QStringLiteral("Every 60 minutes"));
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    QCOMPARE(fixture_->app->settings.AutosaveMinutes, 60);
}

// Same spinner driven only by keys. The fixture starts with autosave on, so the spinner is visible
// and its default is 5.
void TestOptionsAndSummary::autosaveSpinnerWorksFromTheKeyboard()
{
    InOptions([](frmOptions* dialog) {
        // Keyboard focus only moves inside the active window, so the dialog is activated before
        // focus is set or tabbed.
        QApplication::setActiveWindow(dialog);
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("chkAutosave"));
        auto* spinner = dialog->findChild<QSpinBox*>(QStringLiteral("updownAutosave"));
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("lblAutosave"));
        QVERIFY(box->isChecked());
        box->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_Tab); // the spinner is next
        QCOMPARE(QApplication::focusWidget(), spinner);
        // Up from 5 gives 6, then two Downs give 4. Each step updates the label at once.
        QTest::keyClick(spinner, Qt::Key_Up);
        QCOMPARE(label->text(), QStringLiteral("Every 6 minutes"));
        QTest::keyClick(spinner, Qt::Key_Down);
        QTest::keyClick(spinner, Qt::Key_Down);
        QCOMPARE(label->text(), QStringLiteral("Every 4 minutes"));
        // The next lines trace how typed digits are taken: 25 stays, a letter is ignored but ends
        // the number, and 79 exceeds 60 so only the 9 is kept.
        QTest::keyClicks(spinner, QStringLiteral("25"));
        QCOMPARE(label->text(), QStringLiteral("Every 25 minutes"));
        QTest::keyClicks(spinner, QStringLiteral("x7")); // a letter ends the number: 7 starts anew
        QCOMPARE(label->text(), QStringLiteral("Every 7 minutes"));
        QTest::keyClicks(spinner, QStringLiteral("9")); // 79 is past 60: 9 starts anew
        QCOMPARE(label->text(), QStringLiteral("Every 9 minutes"));
        // Backspace clears the 9, and the typed "01" is read as 1 and shown in the singular.
        QTest::keyClick(spinner, Qt::Key_Backspace);
        QTest::keyClicks(spinner, QStringLiteral("01"));
        QCOMPARE(label->text(), QStringLiteral("Every minute"));
        // Return closes the dialog through its default button, so the typed value is stored
        // without clicking OK.
        QTest::keyClick(spinner, Qt::Key_Return); // OK is the default button
        QVERIFY(!dialog->isVisible());
    });
    QCOMPARE(fixture_->app->settings.AutosaveMinutes, 1);
}

// Walks the tab chain from chkAutoselect, recording each stop's name and any stop that lies above
// or to the left of the one before.
void TestOptionsAndSummary::tabRunsTopToBottom()
{
    QStringList order;
    QStringList outOfOrder;
    InOptions([&](frmOptions* dialog) {
        QApplication::setActiveWindow(dialog);
        // chkAutoselect is the first stop of the expected order, so returning to it marks one full
        // cycle.
        QWidget* first = dialog->findChild<QWidget*>(QStringLiteral("chkAutoselect"));
        first->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), first);
        // Starts as a null rect, so the first stop is never compared.
        QRect previous;
        // The limit of 30 stops ends the walk if tabbing never returns to the first widget,
        // against an expected 13 stops.
        for (QWidget* focus = first; order.size() < 30; focus = QApplication::focusWidget()) {
            order << focus->objectName();
            // Each stop lies below the one before, or on the same row to its right.
            const QRect place(focus->mapTo(dialog, QPoint(0, 0)), focus->size());
            // Position is taken in dialog coordinates so widgets inside group boxes compare with
            // those outside.
            const bool below = place.top() >= previous.bottom();
            // A stop that overlaps the previous row vertically counts as the same row, provided it
            // starts at or right of the previous widget's right edge.
            const bool sameRowRight = place.top() <= previous.bottom() && place.left() >= previous.right();
            if (!previous.isNull() && !below && !sameRowRight)
                outOfOrder << focus->objectName();
            previous = place;
            QTest::keyClick(focus, Qt::Key_Tab);
            // The loop ends after the stop before first, so first appears in order only once.
            if (QApplication::focusWidget() == first)
                break;
        }
    });
    // The fixture's settings have autosave on, so its spinner is a stop.
    QCOMPARE(order, QStringLiteral("chkAutoselect chkAutosave updownAutosave chkViewAnalysisSubriskTabs cboCurrency "
                                   "txtWebBrowser cmdBrowse txtUndoLevels chkConfirmOnExit chkConfirmOnDeleteRisk "
                                   "chkConfirmOnDeleteEmployee cmdOK cmdCancel")
                        .split(u' '));
    QCOMPARE(outOfOrder, QStringList());
}

// Changing only a confirmation option must not rebuild the main layout: the subrisk tabs keep
// their place and size.
void TestOptionsAndSummary::confirmationsAloneKeepTheLayout()
{
    auto* tabs = fixture_->Child<QTabWidget>(QStringLiteral("tabSubrisks"));
    const QRect before = tabs->geometry();
    InOptions([&](frmOptions* dialog) {
        dialog->findChild<QCheckBox*>(QStringLiteral("chkConfirmOnExit"))->setChecked(false);
        // An existing file path avoids the browser warning, so the only change that matters is the
        // confirmation box.
        dialog->findChild<QLineEdit*>(QStringLiteral("txtWebBrowser"))->setText(QCoreApplication::applicationFilePath());
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    QVERIFY(!fixture_->app->settings.ConfirmOnExit);
    QVERIFY(tabs->isVisible());
    QCOMPARE(tabs->geometry(), before);
}

// Changes made before Cancel must reach neither memory nor disk.
void TestOptionsAndSummary::cancelKeepsEverything()
{
    InOptions([](frmOptions* dialog) {
        dialog->findChild<QComboBox*>(QStringLiteral("cboCurrency"))->setCurrentIndex(2);
        dialog->findChild<QCheckBox*>(QStringLiteral("chkConfirmOnExit"))->setChecked(false);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    // The fixture's currency symbol stays in place although index 2 was selected.
    QCOMPARE(fixture_->app->settings.CurrencySymbol, QStringLiteral("£"));
    QVERIFY(fixture_->app->settings.ConfirmOnExit);
    // init removed the file and Cancel writes nothing, so it still does not exist.
    QVERIFY(!QFileInfo::exists(SettingsFilePath()));
}

// The info box follows both direct SetInfo calls and the mouse entering an option.
void TestOptionsAndSummary::helpBoxShowsTheTopic()
{
    InOptions([](frmOptions* dialog) {
        auto* info = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"));
        dialog->SetInfo(QStringLiteral("Autosave"));
        QCOMPARE(info->toPlainText(), QStringLiteral("This option sets the number of minutes between automatic saves "
                                                     "of the current risk profile.\n\nUncheck the box to turn "
                                                     "Autosaving off"));
        // A synthetic Enter event stands in for the pointer moving over the checkbox, which is
        // what changes the help text.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(dialog->findChild<QWidget*>(QStringLiteral("chkViewAnalysisSubriskTabs")), &enter);
        QVERIFY(info->toPlainText().startsWith(QStringLiteral("Use this option to show or hide")));
        // An unknown topic clears the box rather than leaving the previous text.
        dialog->SetInfo(QStringLiteral("Nothing"));
        QCOMPARE(info->toPlainText(), QString());
    });
}

// Each expected entry names a box and its text, split at the first '='.
void TestOptionsAndSummary::summaryShowsTheSelectedRisk_data()
{
    QTest::addColumn<QString>("risk");
    QTest::addColumn<QStringList>("expected"); // box=text
    // The top risk has no parent, so its contributory risk shows N/A, and empty managers and notes
    // show (None).
    QTest::newRow("top risk") << QStringLiteral("Entity Risks")
                              << QStringList{QStringLiteral("txtName=Entity Risks"), QStringLiteral("txtRisk=87%"),
                                             QStringLiteral("txtContributoryRisk=N/A"),
                                             QStringLiteral("txtTolerableRisk=0%"), QStringLiteral("txtManager1=(None)"),
                                             QStringLiteral("txtManager2=(None)"), QStringLiteral("txtNotes=(None)")};
    // A1 is set up in the test body. Notes and nature hold CR LF, which the summary shows as one
    // space. ToSpend is 10 minus 60.5, so -50.5 written with the system's negative sign.
    QTest::newRow("a leaf with one manager and notes")
        << QStringLiteral("A1")
        << QStringList{QStringLiteral("txtName=Entity Risks \\ A \\ A1"), QStringLiteral("txtTolerableRisk=N/A"),
                       QStringLiteral("txtManager1=Smith"),
                       QStringLiteral("txtManager2=(None)"), QStringLiteral("txtNotes=One two"),
                       QStringLiteral("txtNature=Def one"), QStringLiteral("txtBudget=£10"),
                       QStringLiteral("txtActual=£60.5"), QString::fromUtf8("txtToSpend=£") + QLocale::system().negativeSign() +
                                                             QStringLiteral("50.5")};
}

void TestOptionsAndSummary::summaryShowsTheSelectedRisk()
{
    QFETCH(QString, risk);
    QFETCH(QStringList, expected);
    // The setup always changes A1, even in the top-risk row, so that row also shows that a leaf's
    // data does not leak into its ancestor's summary.
    Risk* a1 = fixture_->Find(QStringLiteral("A1"));
    a1->SetManager(1, QStringLiteral("Smith"));
    a1->RiskManagementNotes() = QStringLiteral("One\r\ntwo");
    a1->Nature() = QStringLiteral("Def\r\none");
    a1->BudgetValue = 10;
    a1->ActualValue = 60.5;
    InSummary(risk, [&](frmProperties* window) {
        QCOMPARE(window->windowTitle(), QStringLiteral("Properties"));
        for (const QString& entry : expected) {
            // section(u'=', 1) returns everything after the first '=', so expected texts may
            // themselves contain '='.
            const QString box = entry.section(u'=', 0, 0);
            QCOMPARE(BoxText(window, box.toLatin1().constData()), entry.section(u'=', 1));
        }
        window->findChild<QPushButton*>(QStringLiteral("cmdClose"))->click();
        QVERIFY(!window->isVisible());
    });
}

// Prints the summary into a PDF through the scripted print prompt, then checks both the window's
// state and the text on the page.
void TestOptionsAndSummary::printWritesThePageAndCloses()
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("summary.pdf"));
    // The scripted prompt answers the print dialog with this file path instead of a real printer.
    fixture_->prompts.PrintFile = pdf;
    fixture_->Find(QStringLiteral("B"))->Name() = QStringLiteral("Supplier Failure");
    InSummary(QStringLiteral("Supplier Failure"), [&](frmProperties* window) {
        // Printing also closes the window, so the checks that follow see the state it was printed
        // in.
        window->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->click();
        QVERIFY(!window->isVisible());
        // What went to the page: no buttons, black on white.
        QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("cmdPrint"))->isVisibleTo(window));
        QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("cmdClose"))->isVisibleTo(window));
        const QPalette palette = window->findChild<QLineEdit*>(QStringLiteral("txtRisk"))->palette();
        QCOMPARE(palette.color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(palette.color(QPalette::Text), QColor(Qt::black));
    });
    // One page exactly: the summary fits on a single sheet.
    QCOMPARE(fixture_->prompts.PrintedPages, 1);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A PDF file starts with these five bytes, which proves a real PDF was written before its text
    // is extracted.
    QVERIFY(file.read(5) == "%PDF-");
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The test command installs it: without it the page's text would go unchecked.
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) is not installed");
    QProcess extract;
    // The "-" argument makes pdftotext write the text to standard output instead of a file.
    extract.start(pdftotext, {pdf, QStringLiteral("-")});
    QVERIFY(extract.waitForFinished());
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("Entity Risks \\ Supplier Failure")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Risk Value:")));
    // No button caption reaches the page, which confirms that the hidden buttons were left out of
    // the printout.
    QVERIFY(!text.contains(QStringLiteral("Print")));
}

// With no risk selected, the summary action shows a message instead of a window.
void TestOptionsAndSummary::summaryWithoutSelectionSaysSo()
{
    fixture_->app->SelectedRisk = nullptr;
    fixture_->prompts.ExpectedMessages = {QStringLiteral("No risk is selected")};
    fixture_->Action("mnuRiskSummary")->trigger();
    // No modal window is left open after the action returns.
    QVERIFY(!QApplication::activeModalWidget());
}

// Four ways to make saving the settings file fail. In each, the error appears once, nothing is
// left half written, and the in-memory settings still change.
void TestOptionsAndSummary::failedSettingsWriteIsReportedOnce_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("settings folder is a plain file") << QStringLiteral("folder");
    QTest::newRow("settings file is a folder") << QStringLiteral("file is a folder");
    QTest::newRow("settings file is a full device") << QStringLiteral("device");
    // Here a valid file is written first, then writes are capped at 16 bytes while OK saves again.
    QTest::newRow("disk full after 16 bytes") << QStringLiteral("limit");
}

// Each fault redirects XDG_CONFIG_HOME into a private temporary folder and restores the shared one
// right after the dialog closes.
void TestOptionsAndSummary::failedSettingsWriteIsReportedOnce()
{
    QFETCH(QString, fault);
    QTemporaryDir folder;
    // The plain file stands where the settings folder would be created, so the folder cannot be
    // made.
    if (fault == u"folder") {
        // Nothing can be written below a plain file.
        const QString blocker = folder.filePath(QStringLiteral("not-a-folder"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("XDG_CONFIG_HOME", blocker.toLocal8Bit());
    } else {
        qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
        // A directory at the settings file's own path makes opening it as a file fail.
        if (fault == u"file is a folder")
            QVERIFY(QDir().mkpath(SettingsFilePath()));
        else if (fault == u"device" && !MakeFullDevice(SettingsFilePath()))
            QSKIP("this user may not make device nodes");
        else if (fault == u"limit")
            QVERIFY(SaveSettingsFile(fixture_->app->settings, SettingsFilePath()));
    }
    // Taken while the variable still points at the faulty folder, because it is reset before the
    // checks below.
    const QString path = SettingsFilePath();
    // Only the limit case has an earlier file, whose bytes must survive the failed save unchanged.
    const QByteArray before = fault == u"limit" ? ReadBytes(path) : QByteArray();
    fixture_->prompts.ExpectedMessages = {QStringLiteral("Error: The settings could not be saved to the settings file '") +
                                          path + u'\''};
    // Held in an optional so the limit is active only around the dialog, and only for the limit
    // case.
    std::optional<FileSizeLimit> sizeLimit;
    if (fault == u"limit")
        sizeLimit.emplace(16);
    // Index 1 is the "$" entry, checked in memory after the failed write.
    InOptions([](frmOptions* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("txtWebBrowser"))->setText(QCoreApplication::applicationFilePath());
        dialog->findChild<QComboBox*>(QStringLiteral("cboCurrency"))->setCurrentIndex(1);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        QVERIFY(!dialog->isVisible());
    });
    // The limit is released before the file is read back or the run goes on.
    sizeLimit.reset();
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    // The settings hold for the rest of the run all the same.
    QCOMPARE(fixture_->app->settings.CurrencySymbol, QStringLiteral("$"));
    // Exactly one message: the failure is reported once, not once per attempt or per setting.
    QCOMPARE(fixture_->prompts.Messages.size(), 1);
    // In the limit case the old file must still be complete. In every other case no settings file
    // exists at the path.
    if (fault == u"limit")
        QCOMPARE(ReadBytes(path), before);
    else
        QVERIFY(!QFileInfo(path).isFile());
    // Only what was there: no temporary file beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

// Builds the QApplication that the widget tests need and runs every private slot in declaration
// order, with init and cleanup around each test.
QTEST_MAIN(TestOptionsAndSummary)
#include "TestOptionsAndSummary.moc"
