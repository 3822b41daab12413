/*
 * Opens the risk map window from the main window's menu over the fixture's profile, then checks
 * its view through cells looked up by risk name. The tests cover clicks, keys and double-clicks
 * that move the current cell or the top risk, redraws after edits made in the main window, the
 * list given to screen readers, and saving pictures. Each test builds its own fixture, finds the
 * map as a child of the main window and closes it at the end. The helpers turn a risk name into a
 * cell index or a centre point, so a test can click where that risk is drawn.
 */
#include "MainWindowFixture.h"
#include "ui/dialogs/RiskMapView.h"
#include "ui/dialogs/frmRiskMap.h"
#include "ui/main/ProfileCommands.h"

#include <QAccessible>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace qrv;

namespace {

// The cell of the named risk, or -1.
qsizetype CellOf(const RiskMapView& view, const QString& name)
{
    // Linear scan that returns the first cell with this name. A risk with no area, such as an
    // eliminated one, gives -1.
    const auto& cells = view.Cells();
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].name == name)
            return qsizetype(i);
    }
    return -1;
}

QPoint CentreOf(const RiskMapView& view, const QString& name)
{
    const qsizetype cell = CellOf(view, name);
    // A missing risk gives (-1, -1), a point outside the view.
    return cell < 0 ? QPoint(-1, -1) : view.Cells()[size_t(cell)].cell.rect.center().toPoint();
}

QString CurrentName(const RiskMapView& view)
{
    // The view must have a current cell, since at() checks the index.
    return view.Cells().at(size_t(view.CurrentCell())).name;
}

} // namespace

class TestRiskMapWindow : public QObject {
    Q_OBJECT
private slots:
    void clickZoomAndKeys();
    void followsEdits();
    void screenReaderList();
    void savePicture();
};

// The fixture: Entity Risks with A (weight 1: A1 present, A2 eliminated), B (2) and C (1).
// Values: A 50, B 100, C 100; contributions 50 : 200 : 100; the top (50 + 200 + 100) / 4 = 87.
void TestRiskMapWindow::clickZoomAndKeys()
{
    MainWindowFixture fixture;
    fixture.Build();
    frmMain& window = *fixture.window;
    window.SelectRiskNode(&fixture.app->profile.RootRisk(), true);
    window.Action("mnuRiskMap")->trigger();
    // The map window is found as a child of the main window by its object name.
    auto* map = window.findChild<frmRiskMap*>(QStringLiteral("frmRiskMap"));
    QVERIFY(map);
    QVERIFY(QTest::qWaitForWindowExposed(map));
    RiskMapView& view = *map->View();
    QCOMPARE(view.TopRisk(), &fixture.app->profile.RootRisk());
    QVERIFY(CellOf(view, QStringLiteral("A2")) < 0); // eliminated: no area
    // Cell 0 is the top risk, so any subrisk has an index above 0.
    QVERIFY(CellOf(view, QStringLiteral("A1")) > 0);

    // A click selects the risk in the main window.
    QTest::mouseClick(&view, Qt::LeftButton, {}, CentreOf(view, QStringLiteral("C")));
    QCOMPARE(fixture.app->SelectedRisk, fixture.Find(QStringLiteral("C")));
    QCOMPARE(CurrentName(view), QStringLiteral("C"));

    // Arrows move among the rectangles; Enter selects.
    const QRectF c = view.Cells()[size_t(view.CurrentCell())].cell.rect;
    view.setFocus();
    // An arrow key may do nothing at an edge. When it does move, the new rectangle must lie in
    // that key's direction, and a click on C restores the start.
    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        const qsizetype before = view.CurrentCell();
        QTest::keyClick(&view, Qt::Key(key));
        if (view.CurrentCell() != before) {
            const QPointF moved = view.Cells()[size_t(view.CurrentCell())].cell.rect.center() - c.center();
            QVERIFY2(key == Qt::Key_Left ? moved.x() < 0 : key == Qt::Key_Right ? moved.x() > 0
                     : key == Qt::Key_Up ? moved.y() < 0 : moved.y() > 0, qPrintable(CurrentName(view)));
            QTest::mouseClick(&view, Qt::LeftButton, {}, CentreOf(view, QStringLiteral("C")));
        }
    }
    // Left from C must reach another cell, and Enter then selects that risk in the main window.
    QTest::keyClick(&view, Qt::Key_Left);
    QVERIFY(CurrentName(view) != QStringLiteral("C"));
    const QString moved = CurrentName(view);
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(fixture.app->SelectedRisk, fixture.Find(moved));

    // Double-click opens a branch; a leaf opens the branch that holds it; Backspace goes back.
    QTest::mouseDClick(&view, Qt::LeftButton, {}, CentreOf(view, QStringLiteral("A1")));
    QCOMPARE(view.TopRisk(), fixture.Find(QStringLiteral("A")));
    QVERIFY(CellOf(view, QStringLiteral("B")) < 0);
    // Two cells, because A2 is eliminated and gets no area.
    QCOMPARE(view.Cells().size(), size_t(2)); // A and A1
    QTest::keyClick(&view, Qt::Key_Backspace);
    QCOMPARE(view.TopRisk(), &fixture.app->profile.RootRisk());
    QVERIFY(CellOf(view, QStringLiteral("B")) > 0);
    // Backspace at the root changes nothing.
    QTest::keyClick(&view, Qt::Key_Backspace); // at the top: nothing further out
    QCOMPARE(view.TopRisk(), &fixture.app->profile.RootRisk());
    // From the keyboard: Page Down into the top's largest subrisk, Alt+Down opens A.
    QTest::keyClick(&view, Qt::Key_Home);
    // B has the largest share, 200 of 350, so Page Down lands on it.
    QTest::keyClick(&view, Qt::Key_PageDown);
    QCOMPARE(CurrentName(view), QStringLiteral("B"));
    view.SetCurrentCell(CellOf(view, QStringLiteral("A")));
    QTest::keyClick(&view, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(view.TopRisk(), fixture.Find(QStringLiteral("A")));
    QTest::keyClick(&view, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(view.TopRisk(), &fixture.app->profile.RootRisk());

    // Opened on a branch, the map starts there and backs out above it.
    window.SelectRiskNode(fixture.Find(QStringLiteral("A")), true);
    window.Action("mnuRiskMap")->trigger();
    QCOMPARE(window.findChildren<frmRiskMap*>().size(), qsizetype(1));
    QCOMPARE(view.TopRisk(), fixture.Find(QStringLiteral("A")));
    // Back is enabled because A has a parent to back out to.
    QVERIFY(map->findChild<QPushButton*>(QStringLiteral("cmdBack"))->isEnabled());
    QTest::mouseClick(map->findChild<QPushButton*>(QStringLiteral("cmdBack")), Qt::LeftButton);
    QCOMPARE(view.TopRisk(), &fixture.app->profile.RootRisk());
    map->close();
}

void TestRiskMapWindow::followsEdits()
{
    MainWindowFixture fixture;
    fixture.Build();
    frmMain& window = *fixture.window;
    window.SelectRiskNode(&fixture.app->profile.RootRisk(), true);
    window.Action("mnuRiskMap")->trigger();
    auto* map = window.findChild<frmRiskMap*>(QStringLiteral("frmRiskMap"));
    QVERIFY(map);
    RiskMapView& view = *map->View();
    // Area of a named cell. The name must be present, since at() checks the index.
    const auto areaOf = [&view](const char* name) {
        const QRectF rect = view.Cells().at(size_t(CellOf(view, QString::fromLatin1(name)))).cell.rect;
        return rect.width() * rect.height();
    };
    // B's share is 2 × 100 = 200 and C's is 1 × 100 = 100, so B's area is twice C's.
    QVERIFY(qAbs(areaOf("B") / areaOf("C") - 2) < 1e-6);

    // A weight typed in the details panel redraws the map: C now weighs as much as B.
    window.SelectRiskNode(fixture.Find(QStringLiteral("C")), true);
    auto* weight = window.findChild<QLineEdit*>(QStringLiteral("txtWeight"));
    QVERIFY(weight);
    weight->setFocus();
    weight->selectAll();
    // With weight 2, C's share becomes 2 × 100 = 200, the same as B's.
    QTest::keyClicks(weight, QStringLiteral("2"));
    QTest::keyClick(weight, Qt::Key_Enter);
    // Pending events are run so the map redraws before its cells are read.
    QApplication::processEvents();
    QCOMPARE(fixture.Find(QStringLiteral("C"))->Weight(), std::int16_t(2));
    QVERIFY(qAbs(areaOf("B") / areaOf("C") - 1) < 1e-6);

    // A deleted risk leaves the map; a new profile shows its own top risk.
    window.SelectRiskNode(fixture.Find(QStringLiteral("B")), true);
    // Answers yes to the delete question.
    fixture.prompts.YesNoAnswers.push_back(true);
    window.Action("mnuRiskDelete")->trigger();
    QApplication::processEvents();
    QVERIFY(CellOf(view, QStringLiteral("B")) < 0);
    QVERIFY(CellOf(view, QStringLiteral("C")) > 0);
    window.Profiles().StartFreshProfile();
    QApplication::processEvents();
    QCOMPARE(view.TopRisk(), &fixture.app->profile.RootRisk());
    // A fresh profile has only its top risk, so the map holds one cell.
    QCOMPARE(view.Cells().size(), size_t(1));
    map->close();
}

void TestRiskMapWindow::screenReaderList()
{
    MainWindowFixture fixture;
    fixture.Build();
    frmMain& window = *fixture.window;
    window.SelectRiskNode(&fixture.app->profile.RootRisk(), true);
    window.Action("mnuRiskMap")->trigger();
    auto* map = window.findChild<frmRiskMap*>(QStringLiteral("frmRiskMap"));
    QVERIFY(map);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(map->View());
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Risk Map"));
    QStringList items;
    // Each child must be a list item, and its index must map back to itself.
    for (int i = 0; i < list->childCount(); ++i) {
        QCOMPARE(list->child(i)->role(), QAccessible::ListItem);
        QCOMPARE(list->indexOfChild(list->child(i)), i);
        items << list->child(i)->text(QAccessible::Name);
    }
    // Largest first: B 200/350, C 100/350, A 50/350 (A1 within A, the same share).
    QCOMPARE(items, (QStringList{QStringLiteral("Entity Risks, risk 87%, above tolerable"),
                                 QStringLiteral("B, 57.1% of Entity Risks, risk 100%, above tolerable"),
                                 QStringLiteral("C, 28.6% of Entity Risks, risk 100%, above tolerable"),
                                 QStringLiteral("A, 14.3% of Entity Risks, risk 50%, above tolerable"),
                                 QStringLiteral("A1, 14.3% of Entity Risks, risk 100%, above tolerable")}));
    map->close();
}

void TestRiskMapWindow::savePicture()
{
    MainWindowFixture fixture;
    fixture.Build();
    frmMain& window = *fixture.window;
    // The name holds markup characters, so the escaping in the SVG title can be checked.
    fixture.Find(QStringLiteral("B"))->Name() = QStringLiteral("<b>&");
    window.SelectRiskNode(&fixture.app->profile.RootRisk(), true);
    window.Action("mnuRiskMap")->trigger();
    auto* map = window.findChild<frmRiskMap*>(QStringLiteral("frmRiskMap"));
    QVERIFY(map);
    const QString svg = fixture.folder.filePath(QStringLiteral("map.svg"));
    const QString png = fixture.folder.filePath(QStringLiteral("map.png"));
    // Two saves take these two answers in turn. The extension of each answer gives the picture's
    // format.
    fixture.prompts.FileAnswers = {svg, png};
    map->SavePicture();
    map->SavePicture();
    QFile svgFile(svg);
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    const QByteArray text = svgFile.readAll();
    QVERIFY(text.contains("<title>Entity Risks \\ &lt;b&gt;&amp;, Risk 100%"));
    QVERIFY(!text.contains("<b>"));
    QImage picture(png);
    QVERIFY(!picture.isNull());
    // The PNG is the view's size in device pixels.
    QCOMPARE(picture.size(), map->View()->size() * map->View()->devicePixelRatioF());
    // A folder that does not exist: the message, nothing written.
    fixture.prompts.FileAnswers = {fixture.folder.filePath(QStringLiteral("missing/map.png"))};
    // The pattern only requires the file name to appear in the error message.
    fixture.prompts.ExpectedMessages.push_back(QRegularExpression(QStringLiteral("map\\.png")));
    map->SavePicture();
    QVERIFY(!QFile::exists(fixture.folder.filePath(QStringLiteral("missing/map.png"))));
    map->close();
}

QTEST_MAIN(TestRiskMapWindow)
#include "TestRiskMapWindow.moc"
