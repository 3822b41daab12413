// Edit > Find Risk: the find bar under the risk tree, driven by the keyboard as a user drives it.
#include "FontGuard.h"
#include "MainWindowFixture.h"
#include "ui/main/FindBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace qrv;

namespace {

// Splits a space-separated list of key names into one entry per key, dropping empty pieces, so
// Keys("") gives an empty list and no extra key is pressed, while Keys("F3 F3 Shift+F3") gives
// three entries.
QStringList Keys(const char* keys)
{
    return QString::fromLatin1(keys).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

// Each test gets a fresh MainWindowFixture from init and loses it in cleanup, so selections, find
// text and profile edits made by one test never reach the next.
class TestFind : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RequireDesignFont(); }
    void init();
    void cleanup() { fixture_.reset(); }
    void find_data();
    void find();
    void typingMovesOnOnlyWhenNeeded();
    void openAndClose();
    void nothingClippedAtAnyWidth_data();
    void nothingClippedAtAnyWidth();

private:
    // The helpers look widgets up by object name, so a renamed widget breaks every test that uses
    // them.
    QLineEdit* Text() const { return fixture_->Child<QLineEdit>(QStringLiteral("txtFind")); }
    FindBar* Bar() const { return fixture_->Child<FindBar>(QStringLiteral("barFind")); }
    // Gives an empty string when no risk is selected, so a comparison still fails cleanly rather
    // than dereferencing null.
    QString Selected() const { return fixture_->app->SelectedRisk ? fixture_->app->SelectedRisk->Name() : QString(); }
    QString Status() const { return fixture_->Child<QLabel>(QStringLiteral("sbMainText"))->text(); }
    // Sends Ctrl+F to whichever widget holds focus, so it works whether the tree or the find text
    // box has it; init leaves focus on the tree.
    void PressCtrlF() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier); }

    std::unique_ptr<MainWindowFixture> fixture_;
};

// Display order: Entity Risks, A, A1, A2, B, C, <b>Bold</b>. Only the top risk is open.
void TestFind::init()
{
    fixture_ = std::make_unique<MainWindowFixture>();
    fixture_->Build();
    Profile& profile = fixture_->app->profile;
    Risk* c = fixture_->Find(QStringLiteral("C"));
    // Adds a subrisk of C whose name looks like HTML; being last in display order, it is reached
    // only after every other candidate and checks that names are matched and shown as literal
    // text.
    profile.CreateRisk(QStringLiteral("<b>Bold</b>"), *c);
    // The word "years" appears only in B's definition, after a line break, so it is found only
    // when the texts option is ticked.
    fixture_->Find(QStringLiteral("B"))->Nature() = QStringLiteral("Two-digit\r\nYEARS");
    c->References() = {Reference{QStringLiteral("http://example.com/Alpha"), true}};
    fixture_->Find(QStringLiteral("A2"))->ActualText() = QStringLiteral("Invoice 7");
    // Shown only after the edits above, so the tree holds the added risk.
    fixture_->window->ShowNewProfile();
    fixture_->window->activateWindow();
    // The keyboard tests depend on focus, which a window that is not active does not give.
    QVERIFY(QTest::qWaitForWindowActive(fixture_->window.get()));
    // Starting with focus in the tree matches a user opening the find bar from the tree.
    fixture_->Tree()->setFocus();
}

// Each row types text, optionally ticks Match case and search texts, presses the listed keys, then
// states which risk must be selected and what the status bar must say; none means the status bar
// stays empty.
void TestFind::find_data()
{
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("texts");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("keys"); // F3, Shift+F3, Enter, Shift+Enter, pressed in the text box
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("status");
    const QString none;
    const QString fromTop = QStringLiteral("Reached the end of the tree, continued from the top");
    const QString fromEnd = QStringLiteral("Reached the top of the tree, continued from the end");
    QTest::newRow("typed name, any capitals") << false << false << "A1" << Keys("") << "A1" << none;
    QTest::newRow("typed name, small letters") << false << false << "a2" << Keys("") << "A2" << none;
    QTest::newRow("Enter: the next") << false << false << "a" << Keys("Enter") << "A1" << none;
    QTest::newRow("F3: the next") << false << false << "a" << Keys("F3 F3") << "A2" << none;
    QTest::newRow("Shift+F3: the one before") << false << false << "a" << Keys("F3 F3 Shift+F3") << "A1"
                                              << none;
    QTest::newRow("Shift+Enter: the one before") << false << false << "a" << Keys("Enter Shift+Enter") << "A"
                                                 << none;
    // Typing "a" selects A, F3 goes to A1, then A2, then nothing below matches, so the search
    // restarts at the top and lands on A again, with the wrap reported.
    QTest::newRow("wraps past the end") << false << false << "a" << Keys("F3 F3 F3") << "A" << fromTop;
    // From A, searching backwards finds nothing above it, so it continues from the end and reaches
    // A2.
    QTest::newRow("wraps past the top") << false << false << "a" << Keys("Shift+F3") << "A2" << fromEnd;
    // Typing "b" first selects B; "bo" no longer matches B, so the search moves on to
    // "<b>Bold</b>". F3 then wraps round to the same risk, the only match.
    QTest::newRow("the one match") << false << false << "bold" << Keys("F3") << "<b>Bold</b>" << fromTop;
    QTest::newRow("capitals ignored") << false << false << "b" << Keys("") << "B" << none;
    // With Match case, the capital in "B" does not match, so the first risk with a small "b" is
    // "<b>Bold</b>".
    QTest::newRow("match case") << true << false << "b" << Keys("") << "<b>Bold</b>" << none;
    // Nothing matches with case kept, so the selection stays on the top risk where it started.
    QTest::newRow("match case, no match") << true << false << "a1" << Keys("") << "Entity Risks"
                                          << "No risk matches 'a1'";
    // "y" matches the top risk, "Entity Risks"; once "ye" matches no name, that selection stays
    // and the status reports the full typed text.
    QTest::newRow("texts not searched unasked") << false << false << "years" << Keys("") << "Entity Risks"
                                                << "No risk matches 'years'";
    QTest::newRow("texts: the definition") << false << true << "years" << Keys("") << "B" << none;
    // The match is in C's reference address, not in its name.
    QTest::newRow("texts: a reference") << false << true << "alpha" << Keys("") << "C" << none;
    QTest::newRow("texts: the actual text") << false << true << "invoice" << Keys("") << "A2" << none;
    QTest::newRow("texts: the name still counts") << false << true << "a1" << Keys("") << "A1" << none;
    QTest::newRow("HTML-looking name") << false << false << "<b>" << Keys("") << "<b>Bold</b>" << none;
    // "<" found "<b>Bold</b>" on the way.
    QTest::newRow("no match, HTML-looking text") << false << true << "<i>x</i>" << Keys("F3") << "<b>Bold</b>"
                                                 << "No risk matches '<i>x</i>'";
}

void TestFind::find()
{
    QFETCH(bool, matchCase);
    QFETCH(bool, texts);
    QFETCH(QString, typed);
    QFETCH(QStringList, keys);
    QFETCH(QString, selected);
    QFETCH(QString, status);
    PressCtrlF();
    QLineEdit* text = Text();
    QVERIFY(text->isVisible());
    QCOMPARE(QApplication::focusWidget(), text);
    // The options by their access keys, as a keyboard user sets them.
    // (An access key clicks after a moment, as the button is seen going down.)
    if (matchCase)
        QTest::keyClick(text, Qt::Key_C, Qt::AltModifier);
    // Sent to whatever now has focus, since the previous access key may have moved it.
    if (texts)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
    // QTRY waits because the access key clicks only after a delay.
    QTRY_COMPARE(fixture_->Child<QCheckBox>(QStringLiteral("chkMatchCase"))->isChecked(), matchCase);
    QTRY_COMPARE(fixture_->Child<QCheckBox>(QStringLiteral("chkSearchTexts"))->isChecked(), texts);
    // Focus goes back to the text box so that typing reaches it whatever the access keys did with
    // focus.
    text->setFocus();
    // Typing searches on each keystroke, so the risk selected here already follows every prefix of
    // the typed text.
    QTest::keyClicks(text, typed);
    for (const QString& key : keys) {
        // A key name starting "Shift+" adds the Shift modifier; a name ending in F3 presses F3 and
        // any other name presses Return, so "Enter" and "Shift+Enter" both press Return.
        const Qt::KeyboardModifiers modifiers = key.startsWith(QStringLiteral("Shift+")) ? Qt::ShiftModifier
                                                                                          : Qt::NoModifier;
        QTest::keyClick(text, key.endsWith(QStringLiteral("F3")) ? Qt::Key_F3 : Qt::Key_Return, modifiers);
    }
    QCOMPARE(Selected(), selected);
    QCOMPARE(Status(), status);
    // Plain text keeps a typed "<i>x</i>" in the message from being rendered as markup.
    QCOMPARE(fixture_->Child<QLabel>(QStringLiteral("sbMainText"))->textFormat(), Qt::PlainText);
    // The tree shows the risk: its branch open, its row current and in view.
    const QModelIndex index = fixture_->IndexOf(selected);
    QCOMPARE(fixture_->Tree()->currentIndex(), index);
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        QVERIFY(fixture_->Tree()->isExpanded(parent));
    // The row's rectangle must lie wholly inside the viewport, not just be scrolled partly into
    // view.
    QVERIFY(fixture_->Tree()->viewport()->rect().contains(fixture_->Tree()->visualRect(index)));
    QCOMPARE(QApplication::focusWidget(), text); // the user types on
}

// Typing keeps the current risk while it still matches and moves on only when it stops matching; a
// text with no match leaves the selection where it was.
void TestFind::typingMovesOnOnlyWhenNeeded()
{
    PressCtrlF();
    QLineEdit* text = Text();
    QTest::keyClick(text, Qt::Key_A);
    QCOMPARE(Selected(), QStringLiteral("A"));
    QTest::keyClick(text, Qt::Key_2); // "a2": A no longer matches
    QCOMPARE(Selected(), QStringLiteral("A2"));
    QTest::keyClick(text, Qt::Key_Backspace); // "a": A2 still does
    QCOMPARE(Selected(), QStringLiteral("A2"));
    QTest::keyClick(text, Qt::Key_Q); // "aq": nothing does; the selection stays
    QCOMPARE(Selected(), QStringLiteral("A2"));
    QCOMPARE(Status(), QStringLiteral("No risk matches 'aq'"));
    QTest::keyClick(text, Qt::Key_Backspace);
    // Two backspaces empty the box, which clears the "No risk matches" message.
    QTest::keyClick(text, Qt::Key_Backspace); // empty: nothing to say
    QCOMPARE(Status(), QString());
    QCOMPARE(Selected(), QStringLiteral("A2"));
    // Searching texts as well, ticked afterwards, searches again at once.
    QTest::keyClicks(text, QStringLiteral("years")); // "y" found the top risk
    QCOMPARE(Selected(), QStringLiteral("Entity Risks"));
    QCOMPARE(Status(), QStringLiteral("No risk matches 'years'"));
    // Ticking the option reruns the search with the text already typed, now reaching B's
    // definition.
    fixture_->Child<QCheckBox>(QStringLiteral("chkSearchTexts"))->click();
    QCOMPARE(Selected(), QStringLiteral("B"));
}

// The bar takes space from the tree rather than covering it; Escape closes it and hands focus
// back; F3 repeats the last search even with the bar closed.
void TestFind::openAndClose()
{
    QTreeView* tree = fixture_->Tree();
    const int fullHeight = tree->height();
    QVERIFY(!Bar()->isVisible());
    // F3 with nothing to find opens the bar.
    QTest::keyClick(tree, Qt::Key_F3);
    QVERIFY(Bar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), Text());
    // The tree gives up height to the bar, so it must be shorter than before the bar opened.
    QVERIFY(tree->height() < fullHeight);
    QVERIFY(tree->geometry().bottom() < Bar()->geometry().top()); // the bar lies under the tree
    QTest::keyClicks(Text(), QStringLiteral("a1"));
    QCOMPARE(Selected(), QStringLiteral("A1"));
    QTest::keyClick(Text(), Qt::Key_Escape);
    QVERIFY(!Bar()->isVisible());
    QCOMPARE(tree->height(), fullHeight);
    QCOMPARE(QApplication::focusWidget(), tree);
    // F3 in the tree goes on with the text kept, the bar closed.
    QTest::keyClick(tree, Qt::Key_F3);
    QCOMPARE(Selected(), QStringLiteral("A1"));
    QCOMPARE(Status(), QStringLiteral("Reached the end of the tree, continued from the top"));
    QVERIFY(!Bar()->isVisible());
    // Ctrl+F opens it again with the text selected, to be typed over.
    QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), Text());
    // The old text comes back selected, so the first key typed replaces it: "a1" becomes "b".
    QCOMPARE(Text()->selectedText(), QStringLiteral("a1"));
    QTest::keyClick(Text(), Qt::Key_B);
    QCOMPARE(Text()->text(), QStringLiteral("b"));
    QCOMPARE(Selected(), QStringLiteral("B"));
    // Escape from a button of the bar closes it too; so does its close button.
    fixture_->Child<QPushButton>(QStringLiteral("cmdFindNext"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!Bar()->isVisible());
    QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
    QTest::mouseClick(fixture_->Child<QToolButton>(QStringLiteral("cmdCloseFind")), Qt::LeftButton);
    QVERIFY(!Bar()->isVisible());
    // The menu entry says what it does.
    QAction* find = fixture_->Action("mnuEditFind");
    QCOMPARE(find->text(), QStringLiteral("&Find Risk..."));
    QCOMPARE(find->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
}

void TestFind::nothingClippedAtAnyWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // QWidget::resize keeps at least the minimum size, so a width of 0 gives the narrowest the
    // window allows.
    QTest::newRow("narrowest window") << 0 << 700;
    QTest::newRow("as it starts") << 553 << 480;
    QTest::newRow("low window") << 553 << 260;
    QTest::newRow("wide") << 1400 << 700;
}

// For each window size, the bar must fit inside its parent's contents, and every visible direct
// child must fit inside the bar, reach its size-hint width (the text box excepted, as it may
// shrink), reach its minimum height and overlap no other visible child.
void TestFind::nothingClippedAtAnyWidth()
{
    QFETCH(int, width);
    QFETCH(int, height);
    fixture_->window->resize(width, height);
    PressCtrlF();
    // Lets the pending layout run so the geometries read below are final.
    QApplication::processEvents();
    FindBar* bar = Bar();
    const QRect frame = bar->parentWidget()->contentsRect();
    QVERIFY(frame.contains(bar->geometry()));
    for (QWidget* control : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisibleTo(bar))
            continue;
        const QString name = control->objectName();
        QVERIFY2(bar->rect().contains(control->geometry()), qPrintable(name));
        if (control != Text())
            QVERIFY2(control->width() >= control->sizeHint().width(), qPrintable(name));
        QVERIFY2(control->height() >= control->minimumSizeHint().height(), qPrintable(name));
        for (QWidget* other : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != control && other->isVisibleTo(bar))
                QVERIFY2(!control->geometry().intersects(other->geometry()), qPrintable(name + u' ' + other->objectName()));
        }
    }
    // However narrow the window, the text box must still hold about eight average characters.
    QVERIFY(Text()->width() >= Text()->fontMetrics().averageCharWidth() * 8);
    // At least three rows of the tree must remain visible above the bar.
    QVERIFY(fixture_->Tree()->height() >= 3 * fixture_->Tree()->sizeHintForRow(0)); // the tree still shows
    QVERIFY(fixture_->Tree()->geometry().bottom() < bar->geometry().top());
}

// Creates the application and runs the private slots in declaration order, calling init before and
// cleanup after each test and each data row.
QTEST_MAIN(TestFind)
#include "TestFind.moc"
