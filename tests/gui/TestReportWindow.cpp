/*
 * Drives the report options dialog through its widgets, looked up by object name, against a main
 * window fixture that holds a small risk profile, scripted prompts and a fixed clock. Each test
 * gets a fresh fixture and dialog from init, and cleanup drops them again. Tests type text, click
 * options and pick list entries, then press the generate button. They then check the prompts the
 * dialog raised, which box holds the focus, and the bytes written to disk or left untouched there.
 * Answers to the questions the dialog will ask are queued on the fixture's prompts before the
 * generate button is pressed.
 */
#include "ModalDriver.h"
#include "MainWindowFixture.h"
#include "FileSizeLimit.h"
#include "MidnightClock.h"
#include "TestFiles.h"
#include "report/HtmlReport.h"
#include "report/ReportFiles.h"
#include "ui/dialogs/frmReport.h"
#include "util/DesktopPrompts.h"
#include "util/TextCodec.h"
#include "util/UpDownSpinner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <optional>

using namespace qrv;

namespace {

} // namespace

class TestReportWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> fixture_;
    // The dialog under test is built on the fixture's application and main window, so cleanup
    // destroys it before the fixture.
    std::unique_ptr<frmReport> report_;

    // Finds a child of the dialog by object name and type. A misspelt name or a wrong type gives
    // null after a warning that names the control, so the failure that follows can be traced to
    // it.
    template <typename T> T* Find(const QString& name) const
    {
        T* found = report_->findChild<T*>(name);
        if (!found)
            qWarning("no control %s", qPrintable(name));
        return found;
    }
    QLineEdit* Box(const QString& name) const { return Find<QLineEdit>(name); }
    QRadioButton* Option(const QString& name) const { return Find<QRadioButton>(name); }
    QComboBox* List(const QString& name) const { return Find<QComboBox>(name); }
    QString FolderPath(const QString& name) const { return fixture_->folder.filePath(name); }
    // The button named cmdPrint is the one that starts generation, with its checks and its
    // questions.
    void Generate() { QTest::mouseClick(Find<QPushButton>(QStringLiteral("cmdPrint")), Qt::LeftButton); }
    // Chooses a list entry as the user does, so its handler runs.
    void Choose(QComboBox* list, int index)
    {
        list->setCurrentIndex(index);
        // setCurrentIndex only raises currentIndexChanged, so the activated signal that a user's
        // pick would send is raised here by hand.
        emit list->activated(index);
    }

private slots:
    void init()
    {
        // The C locale keeps number and date text the same on every machine that runs these tests.
        QLocale::setDefault(QLocale::c());
        fixture_ = std::make_unique<MainWindowFixture>();
        fixture_->Build();
        // Both paths point into the fixture's temporary folder, so the default Reports folder and
        // any report land there.
        fixture_->app->paths.AppPath = fixture_->folder.path();
        fixture_->app->paths.DataPath = fixture_->folder.path();
        // htmlReportTwiceAndViewed expects this path, followed by a space and the report path, as
        // the started program.
        fixture_->app->settings.WebBrowserPath = QStringLiteral("/usr/bin/browser");
        Profile& profile = fixture_->app->profile;
        // zoe is created before Adam, so the manager list checked in opensWithEverythingChosen
        // cannot simply be in creation order.
        profile.CreateEmployee(QStringLiteral("zoe Smith"));
        profile.CreateEmployee(QStringLiteral("Adam Jones"));
        // Gives risk A1 a manager in slot 1, which the criteria controls can then filter on.
        fixture_->Find(QStringLiteral("A1"))->SetManager(1, QStringLiteral("Adam Jones"));
        // With the root selected, the dialog opens on 'Entity Risks', as its title shows.
        fixture_->window->SelectRiskNode(&profile.RootRisk(), true);
        report_ = std::make_unique<frmReport>(*fixture_->app, fixture_->window.get());
        report_->Initialise();
        report_->show();
        // The window must be exposed before the focus checks in the tests can see which widget has
        // the focus.
        QVERIFY(QTest::qWaitForWindowExposed(report_.get()));
    }
    void cleanup()
    {
        report_.reset();
        fixture_.reset();
    }

    void opensWithEverythingChosen()
    {
        QCOMPARE(report_->windowTitle(), QStringLiteral("Report for 'Entity Risks'"));
        QCOMPARE(report_->size(), QSize(695, 361));
        // There are 13 property boxes, chkProperty(0) to chkProperty(12), and all of them start
        // ticked.
        for (int k = 0; k < 13; ++k)
            QVERIFY(Find<QCheckBox>(QStringLiteral("chkProperty(%1)").arg(k))->isChecked());
        QVERIFY(Option(QStringLiteral("optInclude(0)"))->isChecked());
        QVERIFY(Option(QStringLiteral("optCriteria(0)"))->isChecked());
        // With optCriteria(0) chosen, the manager and comparison controls stay disabled.
        for (const char* name : {"cboManager(1)", "cboManager(2)", "cboComparison", "txtPercent"})
            QVERIFY2(!Find<QWidget>(QString::fromLatin1(name))->isEnabled(), name);
        QVERIFY(Box(QStringLiteral("txtPercent"))->isHidden());
        QVERIFY(Find<QLabel>(QStringLiteral("lblPercent"))->isHidden());
        QVERIFY(Box(QStringLiteral("txtDate"))->isHidden());
        // The date is in day/month/year order: 01/06/1999 matches the default name 19990601 and
        // the date in 'Generated at' found in htmlReportTwiceAndViewed.
        QCOMPARE(Box(QStringLiteral("txtDate"))->text(), QStringLiteral("01/06/1999"));
        QCOMPARE(Box(QStringLiteral("txtPercent"))->text(), QStringLiteral("50"));
        // The default name is the Reports folder under the data path plus the date written as
        // year, month and day, e.g. 19990601.html.
        QCOMPARE(Box(QStringLiteral("txtFilename"))->text(), FolderPath(QStringLiteral("Reports/19990601.html")));
        QCOMPARE(List(QStringLiteral("cboType"))->currentText(), QStringLiteral("HTML (*.html)"));
        QCOMPARE(List(QStringLiteral("cboComparison"))->currentIndex(), 0);
        QCOMPARE(Box(QStringLiteral("txtLevels"))->text(), QStringLiteral("2"));
        QCOMPARE(Find<QLabel>(QStringLiteral("lblLevels"))->text(), QStringLiteral("levels"));
        QComboBox* managers = List(QStringLiteral("cboManager(1)"));
        // The list has entries, yet no manager is chosen at the start.
        QCOMPARE(managers->currentIndex(), -1);
        QStringList entries;
        for (int i = 0; i < managers->count(); ++i)
            entries << managers->itemText(i);
        // "(not set)" comes first, then the employee names in sorted order.
        QCOMPARE(entries, (QStringList{QStringLiteral("(not set)"), QStringLiteral("Adam Jones"),
                                       QStringLiteral("zoe Smith")}));
        QVERIFY(Find<QWidget>(QStringLiteral("txtInfo")));
    }

    void includeAndCriteriaShowTheirControls()
    {
        // Choosing the second criteria option enables the primary manager list and moves the focus
        // to it.
        QTest::mouseClick(Option(QStringLiteral("optCriteria(1)")), Qt::LeftButton);
        QVERIFY(List(QStringLiteral("cboManager(1)"))->isEnabled());
        QCOMPARE(QApplication::focusWidget(), List(QStringLiteral("cboManager(1)")));
        // Comparison 4 needs a date, so only txtDate shows. Comparison 7 needs a percentage, so
        // txtDate hides and txtPercent shows with its label.
        Choose(List(QStringLiteral("cboComparison")), 4);
        QVERIFY(!Box(QStringLiteral("txtDate"))->isHidden());
        QVERIFY(Box(QStringLiteral("txtPercent"))->isHidden());
        Choose(List(QStringLiteral("cboComparison")), 7);
        QVERIFY(Box(QStringLiteral("txtDate"))->isHidden());
        QVERIFY(!Box(QStringLiteral("txtPercent"))->isHidden());
        QVERIFY(!Find<QLabel>(QStringLiteral("lblPercent"))->isHidden());
        // "This risk only" hides the selection and goes back to all risks.
        QTest::mouseClick(Option(QStringLiteral("optInclude(2)")), Qt::LeftButton);
        // Leaving the selection view also resets the criteria back to all risks.
        QVERIFY(Option(QStringLiteral("optCriteria(0)"))->isChecked());
        for (const char* name : {"optCriteria(0)", "optCriteria(1)", "cboManager(1)", "cboComparison", "txtPercent"})
            QVERIFY2(Find<QWidget>(QString::fromLatin1(name))->isHidden(), name);
        // optInclude(3) brings the criteria options back, but optCriteria(0) is chosen again, so
        // txtPercent stays hidden.
        QTest::mouseClick(Option(QStringLiteral("optInclude(3)")), Qt::LeftButton);
        QVERIFY(!Option(QStringLiteral("optCriteria(1)"))->isHidden());
        QVERIFY(Box(QStringLiteral("txtPercent"))->isHidden());
    }

    void spinnerCountsLevels()
    {
        auto* spinner = Find<UpDownSpinner>(QStringLiteral("updownLevels"));
        // One step down from the starting 2 gives 1, and the label changes to the singular
        // "level".
        spinner->stepBy(-1);
        QCOMPARE(Box(QStringLiteral("txtLevels"))->text(), QStringLiteral("1"));
        QCOMPARE(Find<QLabel>(QStringLiteral("lblLevels"))->text(), QStringLiteral("level"));
        // Changing the number of levels does not by itself choose the "down to levels" option.
        QVERIFY(!Option(QStringLiteral("optInclude(3)"))->isChecked());
        // 1 is the lowest value: a further step down leaves the text at 1.
        spinner->stepBy(-1);
        QCOMPARE(Box(QStringLiteral("txtLevels"))->text(), QStringLiteral("1"));
        // Three steps up from 1 reach 4, and the label goes back to the plural.
        spinner->stepBy(3);
        QCOMPARE(Find<QLabel>(QStringLiteral("lblLevels"))->text(), QStringLiteral("levels"));
    }

    void typeSwitchesTheExtension_data()
    {
        // Each row has a typed name, the name expected after switching to CSV, and the name
        // expected after switching back to HTML.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("html");
        QTest::newRow("html") << QStringLiteral("C:\\R\\19990331.html") << QStringLiteral("C:\\R\\19990331.csv")
                              << QStringLiteral("C:\\R\\19990331.html");
        // The match on the old extension ignores case, and the new extension is written in lower
        // case.
        QTest::newRow("capitals") << QStringLiteral("/r/A.HTML") << QStringLiteral("/r/A.csv")
                                  << QStringLiteral("/r/A.html");
        // A name without the extension of the current type keeps its own extension and has the new
        // one appended.
        QTest::newRow("other extension") << QStringLiteral("/r/a.txt") << QStringLiteral("/r/a.txt.csv")
                                         << QStringLiteral("/r/a.txt.html");
        // "a.c" is shorter than either extension, so neither switch changes it.
        QTest::newRow("shorter than the extension") << QStringLiteral("a.c") << QStringLiteral("a.c")
                                                    << QStringLiteral("a.c");
    }
    void typeSwitchesTheExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, csv);
        QFETCH(QString, html);
        Box(QStringLiteral("txtFilename"))->setText(name);
        // Index 1 is CSV and index 0 is HTML, the order cboType lists them in.
        Choose(List(QStringLiteral("cboType")), 1);
        QCOMPARE(Box(QStringLiteral("txtFilename"))->text(), csv);
        Choose(List(QStringLiteral("cboType")), 0);
        QCOMPARE(Box(QStringLiteral("txtFilename"))->text(), html);
    }

    void browseOffersTheTypesAndNeverAddsQrv()
    {
        // The scripted prompt returns this path as the user's pick in the file dialog.
        fixture_->prompts.FileAnswers.push_back(FolderPath(QStringLiteral("chosen.csv")));
        // CSV is chosen first, so browsing starts from the CSV type.
        Choose(List(QStringLiteral("cboType")), 1);
        QTest::mouseClick(Find<QPushButton>(QStringLiteral("cmdBrowse")), Qt::LeftButton);
        QCOMPARE(fixture_->prompts.Questions.last(), QStringLiteral("Select the Report Filename"));
        QCOMPARE(Box(QStringLiteral("txtFilename"))->text(), FolderPath(QStringLiteral("chosen.csv")));
        QCOMPARE(QApplication::focusWidget(), Box(QStringLiteral("txtFilename")));
        // The chosen name ends up focused and fully selected, ready to be typed over.
        QCOMPARE(Box(QStringLiteral("txtFilename"))->selectedText(), FolderPath(QStringLiteral("chosen.csv")));
        // The real dialog's extension follows the chosen type.
        const QStringList filters =
            FileDialogFilters(QStringLiteral("HTML Files (*.html)|*.html|CSV Files (*.csv)|*.csv|All Files (*.*)|*.*"));
        // A filter's default suffix is the extension of its pattern. "All Files (*.*)" gives none,
        // so the dialog does not add one.
        QCOMPARE(DefaultSuffixOfFilter(filters[0]), QStringLiteral("html"));
        QCOMPARE(DefaultSuffixOfFilter(filters[1]), QStringLiteral("csv"));
        QCOMPARE(DefaultSuffixOfFilter(filters[2]), QString());
        QCOMPARE(DefaultSuffixOfFilter(QStringLiteral("Risk Profiles (*.qrv)")), QStringLiteral("qrv"));
    }

    // The real save dialog adds the extension of the chosen type, and none for "All Files".
    void saveDialogFollowsTheChosenType()
    {
        // This uses the real desktop prompts, not the fixture's scripted ones, so a real
        // QFileDialog opens.
        DesktopPrompts prompts;
        QStringList suffixes;
        const QString plain = FolderPath(QStringLiteral("plain"));
        // ShowSaveFileDialog blocks in the dialog's own event loop, and this zero timer runs
        // inside that loop once the dialog is the active modal widget. The captured list stays
        // valid because the call does not return before the dialog is accepted.
        QTimer::singleShot(0, [&suffixes, plain] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QFAIL("no file dialog");
                return;
            }
            // The last argument, 2, chooses the second filter, so the starting suffix is "csv":
            // the filter index counts from 1.
            suffixes << dialog->defaultSuffix();
            const QStringList filters = dialog->nameFilters();
            dialog->selectNameFilter(filters[0]);
            // filterSelected is raised by hand so that the prompt's handler sees each change as a
            // pick made by the user.
            emit dialog->filterSelected(filters[0]);
            suffixes << dialog->defaultSuffix();
            dialog->selectNameFilter(filters[2]);
            emit dialog->filterSelected(filters[2]);
            suffixes << dialog->defaultSuffix();
            // The name has no extension. Under "All Files" the suffix is empty, so the path
            // returned is exactly this one.
            dialog->selectFile(plain);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const QString path = prompts.ShowSaveFileDialog(
            QStringLiteral("Select the Report Filename"), FolderPath(QStringLiteral("r.csv")),
            QStringLiteral("HTML Files (*.html)|*.html|CSV Files (*.csv)|*.csv|All Files (*.*)|*.*"), 2);
        QCOMPARE(suffixes, (QStringList{QStringLiteral("csv"), QStringLiteral("html"), QString()}));
        QCOMPARE(path, plain);
    }

    // Every refusal: its message, the box that gets the focus, and nothing written.
    void refusals_data()
    {
        // comparison -1 leaves the criteria at all risks. selected tells whether the focused box
        // must have its whole text selected.
        QTest::addColumn<QString>("filename");
        QTest::addColumn<int>("comparison");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("selected");
        // An empty filename is refused first, before any criteria are checked.
        QTest::newRow("no filename") << QString() << -1 << QString() << QString()
                                     << QStringLiteral("Please enter a filename") << QStringLiteral("txtFilename")
                                     << false;
        QTest::newRow("no date") << QStringLiteral("r.html") << 4 << QString() << QString()
                                 << QStringLiteral("Please enter a comparison date") << QStringLiteral("txtDate")
                                 << false;
        // 31 February is not a real day, so the text is refused even though it has the right
        // shape.
        QTest::newRow("not a date") << QStringLiteral("r.html") << 4 << QStringLiteral("31/02/1999") << QString()
                                    << QStringLiteral("The comparison date is invalid") << QStringLiteral("txtDate")
                                    << true;
        // A two-digit year is refused rather than expanded to a full year.
        QTest::newRow("two-digit year") << QStringLiteral("r.html") << 4 << QStringLiteral("1/3/99") << QString()
                                        << QStringLiteral("The comparison date is invalid")
                                        << QStringLiteral("txtDate") << true;
        QTest::newRow("not a number") << QStringLiteral("r.html") << 5 << QString() << QStringLiteral("fifty")
                                      << QStringLiteral("Please enter a number for the risk comparison")
                                      << QStringLiteral("txtPercent") << false;
        // An empty percentage is refused the same way as text that is not a number.
        QTest::newRow("no number") << QStringLiteral("r.csv") << 8 << QString() << QString()
                                   << QStringLiteral("Please enter a number for the risk comparison")
                                   << QStringLiteral("txtPercent") << false;
    }
    void refusals()
    {
        QFETCH(QString, filename);
        QFETCH(int, comparison);
        QFETCH(QString, date);
        QFETCH(QString, percent);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(bool, selected);
        // An empty name stays empty rather than becoming the folder path, which names an existing
        // directory.
        const QString path = filename.isEmpty() ? QString() : FolderPath(filename);
        Box(QStringLiteral("txtFilename"))->setText(path);
        if (comparison >= 0) {
            QTest::mouseClick(Option(QStringLiteral("optCriteria(1)")), Qt::LeftButton);
            Choose(List(QStringLiteral("cboComparison")), comparison);
            Box(QStringLiteral("txtDate"))->setText(date);
            Box(QStringLiteral("txtPercent"))->setText(percent);
        }
        // The focus starts on the filename box, so a focus found on the date or percent box
        // afterwards must have been moved there by the dialog.
        Box(QStringLiteral("txtFilename"))->setFocus();
        // The message the dialog is expected to show when it refuses.
        fixture_->prompts.ExpectedMessages.push_back(message);
        Generate();
        QCOMPARE(QApplication::focusWidget(), Box(focus));
        if (selected)
            QCOMPARE(Box(focus)->selectedText(), Box(focus)->text());
        // Nothing is written, and the dialog stays open for a correction.
        QVERIFY(path.isEmpty() || !QFile::exists(path));
        QVERIFY(report_->isVisible());
    }

    void neverWritesOverTheOpenProfile()
    {
        const QString profile = FolderPath(QStringLiteral("Own.qrv"));
        QVERIFY(WriteBytes(profile, "profile"));
        fixture_->app->profile.CurrentProfileFile = profile;
        // The "/./" spelling differs from the stored profile path, so only a comparison of the
        // resolved paths catches it.
        Box(QStringLiteral("txtFilename"))->setText(fixture_->folder.path() + QStringLiteral("/./Own.qrv"));
        // The message quotes the path as it was typed.
        fixture_->prompts.ExpectedMessages.push_back(OpenProfileFileMessage(fixture_->folder.path() +
                                                                            QStringLiteral("/./Own.qrv")));
        Generate();
        QCOMPARE(QApplication::focusWidget(), Box(QStringLiteral("txtFilename")));
        QCOMPARE(ReadBytes(profile), QByteArray("profile"));
    }

    void cancelledTitleWritesNothing()
    {
        const QString path = FolderPath(QStringLiteral("r.html"));
        Box(QStringLiteral("txtFilename"))->setText(path);
        // An empty answer to the title question cancels the report.
        fixture_->prompts.InputAnswers.push_back(QString());
        Generate();
        // The title question offers "Risk '" plus the selected risk's name as its default.
        QCOMPARE(fixture_->prompts.LastInputDefault, QStringLiteral("Risk 'Entity Risks'"));
        QVERIFY(!QFile::exists(path));
    }

    // The time and the date of "Generated at" come from one reading of the clock.
    void generatedAtIsOneReadingOfTheClock()
    {
        // This test uses its own context with its own prompts and clock, apart from the fixture's.
        ScriptedPrompts prompts;
        const MidnightClock clock;
        AppContext app(prompts, clock);
        app.SelectedRisk = &app.profile.RootRisk();
        // The dialog is built without a parent window and never shown, yet its button still runs
        // generation.
        frmReport report(app, nullptr);
        report.Initialise();
        const QString path = FolderPath(QStringLiteral("midnight.html"));
        report.findChild<QLineEdit*>(QStringLiteral("txtFilename"))->setText(path);
        prompts.InputAnswers.push_back(QStringLiteral("Midnight"));
        prompts.YesNoAnswers.push_back(false); // not viewed
        QTest::mouseClick(report.findChild<QPushButton*>(QStringLiteral("cmdPrint")), Qt::LeftButton);
        // Lines of the page end in CR LF, so the check includes the line break.
        QVERIFY(DecodeText(ReadBytes(path)).contains(QStringLiteral("Generated at 23:59:59 on 31/12/1999\r\n")));
    }

    // The default file goes into the Reports folder, made on first use; the second report of
    // that name asks first; the page opens in the browser when the user wants it.
    void htmlReportTwiceAndViewed()
    {
        // No filename is typed, so the default path is used, inside a Reports folder that does not
        // exist yet.
        const QString path = FolderPath(QStringLiteral("Reports/19990601.html"));
        // The title holds markup, which the check on TITLE below expects to be escaped.
        fixture_->prompts.InputAnswers.push_back(QStringLiteral("Board <b>"));
        fixture_->prompts.YesNoAnswers.push_back(true);
        Generate();
        QCOMPARE(fixture_->prompts.Questions.last(),
                 QStringLiteral("The report has been generated. Would you like to view it now?"));
        // The browser is started with the settings path, a space, then the report path.
        QCOMPARE(fixture_->prompts.StartedPrograms,
                 QStringList{QStringLiteral("/usr/bin/browser ") + path});
        const QString page = DecodeText(ReadBytes(path));
        QVERIFY(page.contains(QStringLiteral("<TITLE>Board &lt;b&gt;</TITLE>\r\n")));
        QVERIFY(page.contains(QStringLiteral("Generated at 09:30:00 on 01/06/1999\r\n")));
        // Writing a report does not mark the profile as modified.
        QVERIFY(!fixture_->app->profile.ProfileModified);

        // Replacing the page with known bytes lets the next run show whether the file was
        // overwritten.
        QVERIFY(WriteBytes(path, "older"));
        fixture_->prompts.InputAnswers.push_back(QStringLiteral("Again"));
        fixture_->prompts.YesNoAnswers.push_back(false); // do not overwrite
        Generate();
        // The second run finds the file and asks before writing.
        QCOMPARE(fixture_->prompts.Questions.last(), QStringLiteral("This file exists. Do you want to overwrite it?"));
        QCOMPARE(ReadBytes(path), QByteArray("older"));
        QCOMPARE(QApplication::focusWidget(), Box(QStringLiteral("txtFilename")));
        // After "No", the filename is focused and selected, and the old bytes remain.
        QCOMPARE(Box(QStringLiteral("txtFilename"))->selectedText(), path);
        QVERIFY(report_->isVisible());

        // A report aimed at a link that points nowhere would create the file it names: asked.
        const QString victim = FolderPath(QStringLiteral("victim.html"));
        // The file is swapped for a link to a target that does not exist, so writing through the
        // link would create that target.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(victim, path));
        fixture_->prompts.InputAnswers.push_back(QStringLiteral("Third"));
        fixture_->prompts.YesNoAnswers.push_back(false);
        Generate();
        // The question names both the link and its target, with a blank line (two CRs) between its
        // parts.
        QCOMPARE(fixture_->prompts.Questions.last(), QStringLiteral("The file '") + path +
                                                         QStringLiteral("' is a link to '") + victim +
                                                         QStringLiteral("'.\r\rDo you want to overwrite '") + victim +
                                                         QStringLiteral("'?"));
        QVERIFY(!QFile::exists(victim));
    }

    // "Risks down to" 2 levels with a primary manager and a comparison; only the ticked properties.
    void csvReportWithCriteria()
    {
        const QString path = FolderPath(QStringLiteral("r.csv"));
        // The type is chosen before the name is typed, so no extension swap touches r.csv.
        Choose(List(QStringLiteral("cboType")), 1);
        Box(QStringLiteral("txtFilename"))->setText(path);
        // optInclude(3) limits the report to txtLevels, which starts at 2: the root and its
        // children, so A1 is not listed.
        QTest::mouseClick(Option(QStringLiteral("optInclude(3)")), Qt::LeftButton);
        QTest::mouseClick(Option(QStringLiteral("optCriteria(1)")), Qt::LeftButton);
        // setCurrentIndex without activated: the entry is chosen, but no handler runs for it.
        List(QStringLiteral("cboManager(1)"))->setCurrentIndex(0); // "(not set)"
        // Comparison 6 takes the percentage typed next, 49.9.
        Choose(List(QStringLiteral("cboComparison")), 6);
        Box(QStringLiteral("txtPercent"))->setText(QStringLiteral("49.9"));
        // Only property 1 stays ticked. The columns after Name follow from that choice.
        for (int k = 0; k < 13; ++k)
            Find<QCheckBox>(QStringLiteral("chkProperty(%1)").arg(k))->setChecked(k == 1);
        fixture_->prompts.InputAnswers.push_back(QStringLiteral("t"));
        // A CSV report ends with this message, and no question about viewing it.
        fixture_->prompts.ExpectedMessages.push_back(QStringLiteral("The text report has been generated"));
        Generate();
        // Values: Entity Risks 87, A 50 (A1 100 with a primary manager, A2 0), B 100, C 100.
        const QStringList expected{QStringLiteral("Name,Risk Value,Weight"),
                                   QStringLiteral("\"Entity Risks\",87,1"),
                                   QStringLiteral("\"Entity Risks \\ A\",50,1"),
                                   QStringLiteral("\"Entity Risks \\ B\",100,2"),
                                   QStringLiteral("\"Entity Risks \\ C\",100,1")};
        QCOMPARE(QString::fromLatin1(ReadBytes(path)), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }

    // The message, no question whether to view it, the window stays, an older report is kept.
    void failedWriteShowsTheError_data()
    {
        // Each row gives where the report is written, a size limit on files, and a pattern the
        // single error message must match.
        QTest::addColumn<QString>("target"); // in the fixture's folder, which holds "old.html"
        QTest::addColumn<int>("limit");      // no file may grow beyond that many bytes; -1: no limit
        QTest::addColumn<QString>("message"); // a pattern
        // The file's folder does not exist.
        QTest::newRow("missing folder") << QStringLiteral("missing/r.html") << -1 << QStringLiteral("^Error 76:\\r.+$");
        QTest::newRow("target is a folder") << QStringLiteral("folder") << -1
                                            << QStringLiteral("^Error 75:\\rIs a directory$");
        // Files may not grow beyond 100 bytes, which the report passes while it is written.
        QTest::newRow("disk full after 100 bytes") << QStringLiteral("old.html") << 100
                                                   << QStringLiteral("^Error 57:\\rFile too large$");
        QTest::newRow("no byte fits") << QStringLiteral("old.html") << 0 << QStringLiteral("^Error 57:\\rFile too large$");
    }
    void failedWriteShowsTheError()
    {
        QFETCH(QString, target);
        QFETCH(int, limit);
        QFETCH(QString, message);
        // An older report and a plain folder exist before every row runs.
        QVERIFY(WriteBytes(FolderPath(QStringLiteral("old.html")), "old report"));
        QVERIFY(QDir(fixture_->folder.path()).mkdir(QStringLiteral("folder")));
        // Hidden entries are listed too, so a leftover file of any kind would change this listing.
        const QStringList before = QDir(fixture_->folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QString path = FolderPath(target);
        Box(QStringLiteral("txtFilename"))->setText(path);
        // Every target except the missing folder already exists, so the overwrite question is
        // answered yes. Assigning replaces any queued answers.
        if (!target.startsWith(u"missing"))
            fixture_->prompts.YesNoAnswers = {true}; // replace what is there
        fixture_->prompts.InputAnswers.push_back(QStringLiteral("t"));
        fixture_->prompts.ExpectedMessages.push_back(QRegularExpression(message));
        {
            // The size limit exists only inside this block, around generation, and is gone before
            // the files are read and listed.
            std::optional<FileSizeLimit> sizeLimit;
            if (limit >= 0) {
                // A limit of 0 means no byte can be written at all.
                sizeLimit.emplace(rlim_t(limit));
                QVERIFY(sizeLimit->Active());
            }
            Generate();
        }
        // Exactly one message is shown: the error, with no question about viewing.
        QCOMPARE(fixture_->prompts.Messages.size(), 1);
        // Even when writing over old.html fails partway, the old report keeps its bytes.
        QCOMPARE(ReadBytes(FolderPath(QStringLiteral("old.html"))), QByteArray("old report"));
        QCOMPARE(QDir(fixture_->folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        QVERIFY(QFileInfo(FolderPath(QStringLiteral("folder"))).isDir());
        QVERIFY(report_->isVisible());
    }

    // The menu entry opens the window modally on the selected risk, and says so when none is.
    void menuEntry()
    {
        // The dialog made by init is dropped, so only the one opened from the menu exists.
        report_.reset();
        fixture_->window->SelectRiskNode(fixture_->Find(QStringLiteral("B")), true);
        QString caption;
        // Runs when the modal dialog appears: it records the caption, then rejects the dialog so
        // the menu call returns.
        WhenShown<frmReport>([&caption](frmReport& window) {
            caption = window.windowTitle();
            window.reject();
        });
        // The trigger returns only after the callback has rejected the modal dialog.
        fixture_->Action("mnuRiskReport")->trigger();
        QCOMPARE(caption, QStringLiteral("Report for 'B'"));
        QVERIFY(fixture_->Action("mnuRiskReport")->isEnabled());
        // With no risk selected, the same menu entry only shows a message.
        fixture_->app->SelectedRisk = nullptr;
        fixture_->prompts.ExpectedMessages.push_back(QStringLiteral("No risk is selected"));
        fixture_->Action("mnuRiskReport")->trigger();
    }
};

// QTEST_MAIN supplies main, which builds the QApplication the widgets need and runs every private
// slot as a test.
QTEST_MAIN(TestReportWindow)
#include "TestReportWindow.moc"
