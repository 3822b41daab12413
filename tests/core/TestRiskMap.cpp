#include "GeneratedProfile.h"
#include "SketchedProfile.h"
#include "analysis/RiskMapLayout.h"
#include "analysis/RiskMapSvg.h"

#include <QtTest>

using namespace qrv;

namespace {

const QDate kToday(1999, 6, 1);

RiskMapOptions Options(int levels = 4)
{
    RiskMapOptions options;
    options.area = QRectF(0, 0, 1200, 800);
    options.levels = levels;
    options.today = kToday;
    return options;
}

template <typename... Text>
QStringList Names(const Text&... texts)
{
    return QStringList{QString::fromUtf8(texts)...};
}

double Area(const QRectF& rect)
{
    return rect.width() * rect.height();
}

// "Name" per cell in drawing order, with the share of its parent's inside in whole percent.
QStringList CellNames(const std::vector<RiskMapCell>& cells)
{
    QStringList names;
    for (const RiskMapCell& cell : cells)
        names << cell.risk->Name();
    return names;
}

} // namespace

class TestRiskMap : public QObject {
    Q_OBJECT
private slots:
    void areasFollowContributoryRisk_data();
    void areasFollowContributoryRisk();
    void statusColours_data();
    void statusColours();
    void levelsAndTinyRectangles();
    void largeProfile();
};

void TestRiskMap::areasFollowContributoryRisk_data()
{
    QTest::addColumn<QString>("sketch");
    QTest::addColumn<QStringList>("drawn"); // risks with an area, in drawing order

    // Weights 3, 1 and 0: D weighs nothing and E is eliminated, so neither gets any area.
    QTest::newRow("weights 0 and eliminated")
        << QStringLiteral("Top\n A 3 1\n B 1 1\n D 0 1\n E 2 0") << Names("Top", "A", "B");
    // A lone subrisk fills its parent's inside; its own subrisks share it 1 : 2 : 1.
    QTest::newRow("one subrisk") << QStringLiteral("Top\n A 5 1\n  A1 1 1\n  A2 2 1\n  A3 1 1")
                                 << Names("Top", "A", "A2", "A1", "A3");
    // A branch at 100% next to one at 50%: areas 2 : 1 by value x weight, not by weight alone.
    QTest::newRow("a 100% risk") << QStringLiteral("Top\n F 1 1\n H 1 1\n  H1 1 1\n  H2 1 0")
                                 << Names("Top", "F", "H", "H1");
    // Equal siblings keep their display order.
    QTest::newRow("many equal siblings")
        << QStringLiteral("Top\n S1 1 1\n S2 1 1\n S3 1 1\n S4 1 1\n S5 1 1\n S6 1 1\n S7 1 1")
        << Names("Top", "S1", "S2", "S3", "S4", "S5", "S6", "S7");
    // Negative weights (only from a file) take no area and do not count among the shares.
    QTest::newRow("negative weight") << QStringLiteral("Top\n N -1 1\n P 2 1") << Names("Top", "P");
    QTest::newRow("eliminated top") << QStringLiteral("Top 1 0") << Names("Top");
}

void TestRiskMap::areasFollowContributoryRisk()
{
    QFETCH(QString, sketch);
    QFETCH(QStringList, drawn);
    Profile profile;
    SketchProfile(profile, sketch);
    const RiskMapOptions options = Options();
    const std::vector<RiskMapCell> cells = LayOutRiskMap(profile.RootRisk(), options);
    QCOMPARE(CellNames(cells), drawn);
    QCOMPARE(cells.front().rect, options.area);

    for (size_t i = 0; i < cells.size(); ++i) {
        const RiskMapCell& cell = cells[i];
        if (!cell.branchShown)
            continue;
        // The subrisks fill the branch's inside (below its header, within its frame) exactly,
        // each in proportion to its contribution.
        const QRectF inside = cell.rect.adjusted(options.frame, options.headerHeight, -options.frame, -options.frame);
        double sum = 0;
        double positive = 0;
        for (const auto& child : cell.risk->Subrisks())
            positive += std::max(0.0, child->CalculateRisk() * child->Weight());
        for (const RiskMapCell& child : cells) {
            if (child.parent != qsizetype(i))
                continue;
            sum += Area(child.rect);
            QVERIFY(inside.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(child.rect));
            const double share = Area(child.rect) / Area(inside);
            const double exact = child.risk->CalculateRisk() * child.risk->Weight() / positive;
            QVERIFY2(qAbs(share - exact) < 1e-9, qPrintable(child.risk->Name()));
            QCOMPARE(child.fraction, exact);
            QCOMPARE(child.share, cell.share * exact);
            // Where no weight is negative, this is the contributory risk before its rounding down.
            if (!sketch.contains(u'-'))
                QCOMPARE(std::floor(exact * 100 + 1e-9), child.risk->CalculateContributoryRisk());
        }
        QVERIFY2(qAbs(sum - Area(inside)) < 1e-6, qPrintable(cell.risk->Name()));
    }
    // Siblings never overlap.
    for (size_t i = 0; i < cells.size(); ++i) {
        for (size_t j = i + 1; j < cells.size(); ++j) {
            if (cells[i].parent == cells[j].parent && cells[i].parent >= 0)
                QVERIFY(Area(cells[i].rect.intersected(cells[j].rect)) < 1e-6);
        }
    }
}

void TestRiskMap::statusColours_data()
{
    QTest::addColumn<QString>("sketch");
    QTest::addColumn<int>("status");
    // Value 100 above 20 and due before 01/06/1999: overdue; due today is not overdue.
    QTest::newRow("overdue") << QStringLiteral("Top\n A 1 1 tol=20 due=31/05/1999") << int(MapStatus::AboveTolerableOverdue);
    QTest::newRow("due today") << QStringLiteral("Top\n A 1 1 tol=20 due=01/06/1999") << int(MapStatus::AboveTolerable);
    QTest::newRow("within") << QStringLiteral("Top\n A 1 1 tol=100 due=01/01/1999") << int(MapStatus::WithinTolerable);
    QTest::newRow("at its tolerable") << QStringLiteral("Top\n A 1 1 tol=50\n  A1 1 1\n  A2 1 0") << int(MapStatus::WithinTolerable);
}

void TestRiskMap::statusColours()
{
    QFETCH(QString, sketch);
    QFETCH(int, status);
    Profile profile;
    SketchProfile(profile, sketch);
    const std::vector<RiskMapCell> cells = LayOutRiskMap(profile.RootRisk(), Options());
    QCOMPARE(cells.at(1).risk->Name(), QStringLiteral("A"));
    QCOMPARE(int(cells.at(1).status), status);

    Profile eliminated;
    SketchProfile(eliminated, QStringLiteral("Top 1 0"));
    QCOMPARE(int(LayOutRiskMap(eliminated.RootRisk(), Options()).front().status), int(MapStatus::Eliminated));
}

void TestRiskMap::levelsAndTinyRectangles()
{
    // A chain six levels deep: four levels below the top are drawn, the rest stays inside.
    Profile profile;
    SketchProfile(profile, QStringLiteral("Top\n L1 1 1\n  L2 1 1\n   L3 1 1\n    L4 1 1\n     L5 1 1\n      L6 1 1"));
    auto cells = LayOutRiskMap(profile.RootRisk(), Options(4));
    QCOMPARE(CellNames(cells), Names("Top", "L1", "L2", "L3", "L4"));
    QVERIFY(!cells.back().branchShown && cells.back().hasSubrisks);
    QCOMPARE(LayOutRiskMap(profile.RootRisk(), Options(6)).size(), size_t(7));
    // The map of a branch starts at that branch.
    cells = LayOutRiskMap(*profile.RootRisk().SubriskAt(0)->SubriskAt(0), Options(2));
    QCOMPARE(CellNames(cells), Names("L2", "L3", "L4"));
    QCOMPARE(cells.front().depth, 0);

    // A risk whose rectangle would be smaller than a pixel is left out.
    // (Tiny's share of the 96 x 42 pixels inside: 4032 / 32768 of a pixel.)
    SketchProfile(profile, QStringLiteral("Top\n Big 32767 1\n Tiny 1 1"));
    RiskMapOptions small = Options();
    small.area = QRectF(0, 0, 100, 60);
    cells = LayOutRiskMap(profile.RootRisk(), small);
    QCOMPARE(CellNames(cells), Names("Top", "Big"));
    QCOMPARE(RiskMapCellAt(cells, QPointF(50, 40)), qsizetype(1));
    QCOMPARE(RiskMapCellAt(cells, QPointF(50, 5)), qsizetype(0)); // the header strip
    small.area = QRectF(0, 0, 1000, 600);
    QCOMPARE(CellNames(LayOutRiskMap(profile.RootRisk(), small)), Names("Top", "Big", "Tiny"));
    QCOMPARE(RiskMapCellAt(cells, QPointF(-5, 5)), qsizetype(-1));
}

void TestRiskMap::largeProfile()
{
    Profile profile;
    FillGeneratedProfile(profile, 20000);
    const std::vector<RiskMapCell> cells = LayOutRiskMap(profile.RootRisk(), Options());
    QVERIFY(cells.size() > 100);
    for (const RiskMapCell& cell : cells) {
        QVERIFY(cell.depth <= 4);
        QVERIFY(Area(cell.rect) >= 1);
        if (cell.parent >= 0)
            QVERIFY(cells[size_t(cell.parent)].rect.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(cell.rect));
    }
    // The picture holds one group per drawn risk.
    const QByteArray svg = RiskMapSvg(profile.RootRisk(), {1200, 4, kToday});
    QCOMPARE(svg.count("<g class=\"risk\""), qsizetype(cells.size()));
}

QTEST_GUILESS_MAIN(TestRiskMap)
#include "TestRiskMap.moc"
