/*
 * Exercises the shared window helpers under the Qt test runner: the value prompt, list selection,
 * window placement, check boxes, dialog title-bar buttons and the desktop file dialog. A modal
 * window blocks inside its own event loop, so each prompt test queues its actions on a zero-delay
 * timer before starting the window, and the timer finds the open window once that loop runs.
 * Prompt tests pass a scripted message sink: a test lists each message it expects before the click
 * that should raise it, then compares what was actually shown.
 */
#include "ScriptedPrompts.h"
#include "ui/dialogs/frmEditText.h"
#include "util/DesktopPrompts.h"
#include "util/InputStringForm.h"
#include "util/ControlBuilders.h"
#include "util/WindowPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

using namespace qrv;

class TestWindowRoutines : public QObject {
    Q_OBJECT
private slots:
    void inputStringRefusesEmptyOk();
    void inputStringCancelReturnsEmptyText();
    void inputStringReturnsTextAsTyped();
    void selectListItemIgnoresCaseOrClears();
    void positionFormModes();
    void checkBoxes();
    void dialogsHaveNoMinimiseOrMaximise();
    void fileDialogShowsItsColumnsWholeAndKeepsItsSize();
};

namespace {

// Answers the modal prompt window once it is shown.
void WhenShown(const std::function<void(InputStringForm&)>& act)
{
    // A zero-delay timer fires on the next pass of an event loop, and callers queue it just before
    // Run, so it runs while the prompt is open.
    QTimer::singleShot(0, [act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* form = qobject_cast<InputStringForm*>(widget); form && form->isVisible()) {
                act(*form);
                return;
            }
        }
        // QFAIL records the failure and returns from this lambda only, not from the test function.
        QFAIL("the prompt window did not open");
    });
}

} // namespace

void TestWindowRoutines::inputStringRefusesEmptyOk()
{
    ScriptedPrompts prompts;
    InputStringForm form(QStringLiteral("Please enter the new weight"), QStringLiteral("3"), prompts);
    WhenShown([&prompts](InputStringForm& shown) {
        auto* text = shown.findChild<QLineEdit*>(QStringLiteral("txtValue"));
        QVERIFY(text->hasSelectedText()); // typing replaces the suggestion
        text->clear();
        prompts.ExpectedMessages.push_back(QStringLiteral("Please enter a value or press 'Cancel'"));
        // With the box empty, OK must show the message and leave the form open, which the next two
        // lines check.
        shown.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        QVERIFY(shown.isVisible());
        QCOMPARE(prompts.Messages, QStringList{QStringLiteral("Please enter a value or press 'Cancel'")});
        // Typing into the cleared box gives the second OK a value to accept, which closes the form
        // and becomes Run's result.
        QTest::keyClicks(text, QStringLiteral("7"));
        shown.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    // Run returns only after the queued actions have closed the form.
    QCOMPARE(form.Run(), QStringLiteral("7"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Enter Value"));
}

void TestWindowRoutines::inputStringCancelReturnsEmptyText()
{
    ScriptedPrompts prompts;
    InputStringForm form(QStringLiteral("Prompt"), QStringLiteral("old"), prompts);
    WhenShown([](InputStringForm& shown) {
        QTest::keyClicks(shown.findChild<QLineEdit*>(QStringLiteral("txtValue")), QStringLiteral("typed"));
        // Escape cancels, so Run gives an empty string rather than the typed text or the suggested
        // "old".
        QTest::keyClick(&shown, Qt::Key_Escape);
    });
    QVERIFY(form.Run().isEmpty());
}

void TestWindowRoutines::inputStringReturnsTextAsTyped()
{
    ScriptedPrompts prompts;
    InputStringForm form(QStringLiteral("Prompt"), QString(), prompts);
    WhenShown([](InputStringForm& shown) {
        QTest::keyClicks(shown.findChild<QLineEdit*>(QStringLiteral("txtValue")), QStringLiteral("  spaced  "));
        // Return in the line edit accepts like OK, and the expected value keeps its outer spaces,
        // so no trimming may happen.
        QTest::keyClick(shown.findChild<QLineEdit*>(QStringLiteral("txtValue")), Qt::Key_Return);
    });
    QCOMPARE(form.Run(), QStringLiteral("  spaced  "));
}

void TestWindowRoutines::selectListItemIgnoresCaseOrClears()
{
    QComboBox combo;
    combo.addItems({QStringLiteral("(not set)"), QStringLiteral("Jane Doe"), QStringLiteral("John Smith")});
    // Matching ignores case, and GetListSelection returns the item's own spelling rather than the
    // text searched for.
    SelectListItem(&combo, QStringLiteral("JANE DOE"));
    QCOMPARE(GetListSelection(&combo), QStringLiteral("Jane Doe"));
    // An unknown text clears the selection to index -1 instead of keeping the previous item, and
    // an unselected list reads as empty.
    SelectListItem(&combo, QStringLiteral("Nobody"));
    QCOMPARE(combo.currentIndex(), -1);
    QVERIFY(GetListSelection(&combo).isEmpty());

    QListWidget list;
    list.addItems({QStringLiteral("One"), QStringLiteral("Two")});
    // The same rules hold for a QListWidget.
    SelectListItem(&list, QStringLiteral("two"));
    QCOMPARE(GetListSelection(&list), QStringLiteral("Two"));
    SelectListItem(&list, QStringLiteral("Three"));
    QVERIFY(GetListSelection(&list).isEmpty());
}

void TestWindowRoutines::positionFormModes()
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    // Frame geometry is only reliable once the window is actually shown, so the checks wait for it
    // to be exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->availableGeometry();
    // Mode 1 puts the frame's top-left corner at the top-left of the available screen area.
    PositionForm(&window, 1);
    QCOMPARE(window.frameGeometry().topLeft(), screen.topLeft());
    PositionForm(&window, 5);
    const QPoint centred = window.frameGeometry().topLeft();
    // Mode 5 centres the frame; only x is checked, with one pixel of tolerance for rounding when
    // the free width is odd.
    QVERIFY(qAbs(centred.x() - (screen.left() + (screen.width() - window.frameGeometry().width()) / 2)) <= 1);
    PositionForm(&window, 7); // any other mode leaves the window where it is
    QCOMPARE(window.frameGeometry().topLeft(), centred);
    // Mode 6 makes the whole frame match the available area exactly.
    PositionForm(&window, 6);
    QCOMPARE(window.frameGeometry(), screen); // the title bar too stays on the screen
}

void TestWindowRoutines::checkBoxes()
{
    QCheckBox box;
    SetChecked(&box, true);
    QVERIFY(IsChecked(&box));
    box.setTristate(true);
    box.setCheckState(Qt::PartiallyChecked); // a greyed box counts as not ticked
    QVERIFY(!IsChecked(&box));
}

void TestWindowRoutines::dialogsHaveNoMinimiseOrMaximise()
{
    ScriptedPrompts prompts;
    QPlainTextEdit edited;
    InputStringForm prompt(QStringLiteral("Please enter the new weight"), QStringLiteral("3"), prompts);
    frmEditText editor(&edited, QStringLiteral("Definition"));
    // Both dialogs are only constructed, never shown, so the flags checked are the ones set when
    // they are built.
    for (QWidget* dialog : {static_cast<QWidget*>(&prompt), static_cast<QWidget*>(&editor)}) {
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint)); // only the buttons asked for
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    }
}

void TestWindowRoutines::fileDialogShowsItsColumnsWholeAndKeepsItsSize()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The long name gives the name column wide content that the width checks below must fit.
    QFile file(folder.filePath(QStringLiteral("plan for the millennium weekend.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(11800, 'x')) == 11800); // "11.5 KiB", a "plain text document"
    file.close();
    DesktopPrompts prompts;
    // Runs `act` in the real file dialog once it lists the file, then closes it.
    auto inDialog = [&](const std::function<void(QFileDialog*, QTreeView*)>& act) {
        bool listed = false;
        // This runs inside the file dialog's modal loop. If no modal file dialog is active,
        // `listed` stays false and the check after the call fails.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            // qWaitFor keeps processing events until the third column of the first row has text
            // and the name column is at least as wide as its content, so the measurements below
            // are taken only after the folder has been listed and the columns have been sized.
            listed = view && QTest::qWaitFor([view] {
                         const QModelIndex index = view->model()->index(0, 2, view->rootIndex());
                         return !index.data().toString().isEmpty() &&
                                view->header()->sectionSize(0) >=
                                    static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(0);
                     });
            if (listed)
                act(dialog, view);
            // Rejecting closes the dialog, so ShowOpenFileDialog returns the empty string the
            // comparison below expects.
            dialog->reject();
        });
        QCOMPARE(prompts.ShowOpenFileDialog(QStringLiteral("Select the Reference File"), folder.path() + u'/',
                                            QStringLiteral("All Files (*.*)|*.*"), 1),
                 QString());
        QVERIFY(listed);
    };

    QSize chosen;
    inDialog([&](QFileDialog* dialog, QTreeView* view) {
        QHeaderView* header = view->header();
        const QAbstractItemView* rows = view;
        for (int column = 0; column < 4; ++column) {
            // Each of the four columns must be at least as wide as both its content and its header
            // need. The failure message is the first row's cell in that column, which names the
            // column that failed.
            QVERIFY2(header->sectionSize(column) >= std::max(rows->sizeHintForColumn(column), header->sectionSizeHint(column)),
                     qPrintable(view->model()->index(0, column, view->rootIndex()).data().toString()));
        }
        // All columns together must fit the viewport, so no horizontal scrolling is needed.
        QVERIFY(header->length() <= view->viewport()->width());
        QDir().mkpath(QStringLiteral(QRV_SCREENSHOT_DIR));
        // Saves an image of the dialog so its layout can be inspected by eye.
        dialog->grab().save(QStringLiteral(QRV_SCREENSHOT_DIR "/file-dialog.png"));
        // The user makes it smaller: the next one opens at that size.
        dialog->resize(dialog->width() - 40, dialog->height() - 30);
        // The reduced size is captured before the dialog is rejected, for the second dialog to
        // compare against.
        chosen = dialog->size();
    });
    // A second dialog from the same prompts object must open at the size the user left it.
    inDialog([&](QFileDialog* dialog, QTreeView*) { QCOMPARE(dialog->size(), chosen); });
}

QTEST_MAIN(TestWindowRoutines)
#include "TestWindowRoutines.moc"
