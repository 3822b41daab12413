#include "ScriptedPrompts.h"
#include "ui/dialogs/frmEditText.h"
#include "util/InputStringForm.h"
#include "util/WindowRoutines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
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
};

namespace {

// Answers the modal prompt window once it is shown.
void WhenShown(const std::function<void(InputStringForm&)>& act)
{
    QTimer::singleShot(0, [act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* form = qobject_cast<InputStringForm*>(widget); form && form->isVisible()) {
                act(*form);
                return;
            }
        }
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
        shown.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        QVERIFY(shown.isVisible());
        QCOMPARE(prompts.Messages, QStringList{QStringLiteral("Please enter a value or press 'Cancel'")});
        QTest::keyClicks(text, QStringLiteral("7"));
        shown.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    QCOMPARE(form.Run(), QStringLiteral("7"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Enter Value"));
}

void TestWindowRoutines::inputStringCancelReturnsEmptyText()
{
    ScriptedPrompts prompts;
    InputStringForm form(QStringLiteral("Prompt"), QStringLiteral("old"), prompts);
    WhenShown([](InputStringForm& shown) {
        QTest::keyClicks(shown.findChild<QLineEdit*>(QStringLiteral("txtValue")), QStringLiteral("typed"));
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
        QTest::keyClick(shown.findChild<QLineEdit*>(QStringLiteral("txtValue")), Qt::Key_Return);
    });
    QCOMPARE(form.Run(), QStringLiteral("  spaced  "));
}

void TestWindowRoutines::selectListItemIgnoresCaseOrClears()
{
    QComboBox combo;
    combo.addItems({QStringLiteral("(not set)"), QStringLiteral("Jane Doe"), QStringLiteral("John Smith")});
    SelectListItem(&combo, QStringLiteral("JANE DOE"));
    QCOMPARE(GetListSelection(&combo), QStringLiteral("Jane Doe"));
    SelectListItem(&combo, QStringLiteral("Nobody"));
    QCOMPARE(combo.currentIndex(), -1);
    QVERIFY(GetListSelection(&combo).isEmpty());

    QListWidget list;
    list.addItems({QStringLiteral("One"), QStringLiteral("Two")});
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
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->availableGeometry();
    PositionForm(&window, 1);
    QCOMPARE(window.frameGeometry().topLeft(), screen.topLeft());
    PositionForm(&window, 5);
    const QPoint centred = window.frameGeometry().topLeft();
    QVERIFY(qAbs(centred.x() - (screen.left() + (screen.width() - window.frameGeometry().width()) / 2)) <= 1);
    PositionForm(&window, 7); // any other mode leaves the window where it is
    QCOMPARE(window.frameGeometry().topLeft(), centred);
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
    for (QWidget* dialog : {static_cast<QWidget*>(&prompt), static_cast<QWidget*>(&editor)}) {
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint)); // only the buttons asked for
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    }
}

QTEST_MAIN(TestWindowRoutines)
#include "TestWindowRoutines.moc"
