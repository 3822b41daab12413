#include "GeneratedProfile.h"
#include "SketchedProfile.h"
#include "analysis/ProfileHealth.h"
#include "analysis/WhereToAct.h"
#include "model/RiskEvaluation.h"
#include "util/NumberText.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace qrv;

namespace {

const QDate kToday(1999, 6, 1);

template <typename... Text>
QStringList Texts(const Text&... texts)
{
    return QStringList{QString::fromUtf8(texts)...};
}

// "Name points" per ranked row, with "/per1000" where something is left to spend.
QStringList RankedRows(const Profile& profile, bool branches, const QString& within = QString())
{
    const RiskEvaluation evaluation(profile.RootRisk());
    ActionOptions options;
    options.branches = branches;
    options.today = kToday;
    if (!within.isEmpty()) {
        ForEachPreOrder(profile.RootRisk(), [&](const Risk& risk, int) {
            if (risk.Name() == within && !options.within)
                options.within = &risk;
        });
    }
    QStringList rows;
    int rank = 0;
    for (const ActionRow& row : RankActions(evaluation, options)) {
        QString text = row.risk->Name() + u' ' + NumberToText(row.pointsRemoved);
        if (row.pointsPer1000Left)
            text += u'/' + NumberToText(*row.pointsPer1000Left);
        rows << text;
        if (row.rank != ++rank || row.isLeaf == row.risk->HasSubrisks() || row.value != row.risk->CalculateRisk())
            rows << QStringLiteral("(bad row)");
    }
    return rows;
}

// The top risk's value with one risk counting 0, by re-evaluating the whole tree: the risk
// becomes an eliminated leaf for the moment.
double TopValueWithout(Profile& profile, Risk& risk)
{
    SubriskList subrisks = risk.TakeAllSubrisks();
    const bool present = risk.Is100PerCentRisk();
    risk.SetIs100PerCentRisk(false);
    const double value = profile.RootRisk().CalculateRisk();
    risk.SetIs100PerCentRisk(present);
    for (auto& subrisk : subrisks)
        risk.AddSubrisk(std::move(subrisk));
    return value;
}

} // namespace

class TestAnalysis : public QObject {
    Q_OBJECT
private slots:
    void ranking_data();
    void ranking();
    void pointsRemovedMatchReevaluation();
    void health_data();
    void health();
    void healthOrderAndSharedFiles();
    void largeProfile();
};

void TestAnalysis::ranking_data()
{
    QTest::addColumn<QString>("sketch");
    QTest::addColumn<bool>("branches");
    QTest::addColumn<QString>("within");
    QTest::addColumn<QStringList>("expected");

    // B = floor(200/3) = 66; Top = floor((100*29 + 66*71) / 100) = floor(75.86) = 75.
    // Without A: floor(4686/100) = 46, so 29 points: A's weight counts in full here, although its
    // weight percentage (29/100 in double precision) shows 28.
    // Without B1 (or B2): B = 33, Top = floor((2900 + 2343)/100) = 52, so 23 points.
    // Without B: Top = 29, so 46 points. B3 is eliminated (value 0): not ranked.
    // Per 1,000 left: A has 500 - 100 = 400 left, 29 / 400 x 1000 = 72.5; B1 has 0 left.
    const QString floors = QStringLiteral("Top\n A 29 1 budget=500 actual=100\n B 71 1\n  B1 1 1\n  B2 1 1 "
                                          "budget=1000\n  B3 1 0 budget=50");
    QTest::newRow("floors, leaves") << floors << false << QString()
                                    << Texts("A 29/72.5", "B1 23", "B2 23/23");
    QTest::newRow("floors, branches") << floors << true << QString()
                                      << Texts("B 46/43.8095238095238", "A 29/72.5", "B1 23", "B2 23/23");
    QTest::newRow("within a branch") << floors << true << QStringLiteral("B")
                                     << Texts("B 46/43.8095238095238", "B1 23", "B2 23/23");

    // P = floor(300/100) = 3, Top = floor(3/2) = 1.
    // Without L: P = 2, Top = floor(2/2) = 1: the floors swallow it, 0 points (still ranked).
    // Without M: P = 1, Top = 0: 1 point. Without P: Top = 0: 1 point, and P comes before M.
    const QString swallowed = QStringLiteral("Top\n P 1 1\n  L 1 1\n  M 2 1\n  N 97 0\n Q 1 0");
    QTest::newRow("swallowed by a floor") << swallowed << false << QString() << Texts("M 1", "L 0");
    QTest::newRow("swallowed, branches") << swallowed << true << QString() << Texts("P 1", "M 1", "L 0");

    // Top = floor((-100 + 200) / 1) = 100. Without A: 200 / 1 is limited to 100, 0 points;
    // without B: -100 is limited to 0, 100 points. Z weighs nothing.
    QTest::newRow("negative and zero weights") << QStringLiteral("Top\n A -1 1\n Z 0 1\n B 2 1") << false << QString()
                                               << Texts("B 100", "A 0", "Z 0");
    // Top = 100; without either risk 50, so 50 points each. A has spent more than its budget:
    // nothing is left, so no figure per 1,000 left; B has 50 left.
    QTest::newRow("overspent") << QStringLiteral("Top\n A 1 1 budget=100 actual=150\n B 1 1 budget=100 actual=50")
                               << false << QString() << Texts("A 50", "B 50/1000");
    // The top risk itself is ranked only as a lone leaf.
    QTest::newRow("lone top risk") << QStringLiteral("Top") << true << QString() << Texts("Top 100");
    QTest::newRow("eliminated top risk") << QStringLiteral("Top 1 0") << true << QString() << Texts();
    // An eliminated mark on a branch changes nothing: its present subrisk still counts.
    QTest::newRow("eliminated branch") << QStringLiteral("Top\n E 1 0\n  E1 1 1\n F 3 0") << true << QString()
                                       << Texts("E 25", "E1 25");
}

void TestAnalysis::ranking()
{
    QFETCH(QString, sketch);
    QFETCH(bool, branches);
    QFETCH(QString, within);
    QFETCH(QStringList, expected);
    Profile profile;
    SketchProfile(profile, sketch);
    QCOMPARE(RankedRows(profile, branches, within), expected);
}

void TestAnalysis::pointsRemovedMatchReevaluation()
{
    // Random trees with small and negative weights, where floors and limits bite often.
    QRandomGenerator random(1999);
    for (int round = 0; round < 40; ++round) {
        Profile profile;
        std::vector<Risk*> risks{&profile.RootRisk()};
        const int count = 2 + int(random.bounded(40));
        for (int i = 1; i < count; ++i) {
            Risk& parent = *risks[size_t(random.bounded(int(risks.size())))];
            Risk& risk = profile.CreateRisk(QStringLiteral("R%1").arg(i), parent);
            risk.SetWeight(std::int16_t(int(random.bounded(12)) - 2));
            risk.SetIs100PerCentRisk(random.bounded(3) != 0);
            risks.push_back(&risk);
        }
        const RiskEvaluation evaluation(profile.RootRisk());
        const std::vector<double> points = PointsRemovedByRow(evaluation);
        const double top = profile.RootRisk().CalculateRisk();
        for (size_t i = 0; i < evaluation.Rows().size(); ++i) {
            Risk& risk = const_cast<Risk&>(*evaluation.Rows()[i].risk);
            const double expected = evaluation.Rows()[i].value > 0 ? top - TopValueWithout(profile, risk) : 0.0;
            if (points[i] != expected) {
                qWarning() << "round" << round << "risk" << risk.Name() << points[i] << expected;
                QFAIL("points removed differ from a re-evaluation");
            }
        }
    }
}

void TestAnalysis::health_data()
{
    QTest::addColumn<QString>("sketch");
    QTest::addColumn<QStringList>("expected"); // level kind full-name: text

    const QString staff = QStringLiteral("staff: Ann, Bob\n");
    QTest::newRow("healthy") << staff + QStringLiteral("Top 1 1 m1=ann tol=100\n A 1 1 tol=20 m1=Ann due=01/07/1999")
                             << Texts();
    QTest::newRow("no-manager") << staff + QStringLiteral("Top\n A 1 1 tol=99 due=01/07/1999")
                                << Texts("warning no-manager Top \\ A: The risk is above its tolerable level "
                                               "and has no primary manager.");
    // Due yesterday and above tolerance; due today is not overdue; below tolerance never.
    QTest::newRow("overdue") << staff + QStringLiteral("Top\n A 1 1 tol=50 m1=Ann due=31/05/1999\n B 1 1 tol=50 m1=Ann "
                                                       "due=01/06/1999\n C 1 0 tol=0 due=01/01/1999")
                             << Texts("problem overdue Top \\ A: The risk is above its tolerable level and its "
                                            "due date 31/05/1999 has passed.");
    QTest::newRow("no-due-date") << staff + QStringLiteral("Top\n A 1 1 tol=20 m1=Bob")
                                 << Texts("warning no-due-date Top \\ A: The risk is above its tolerable level "
                                                "and has no due date.");
    QTest::newRow("unknown-manager")
        << staff + QStringLiteral("Top\n A 1 1 m1=Anne m2=BOB\n B 1 1 m2=Carl")
        << Texts("problem unknown-manager Top \\ A: The primary manager 'Anne' is not in the staff file, so "
                       "it is shown as (not set).",
                       "problem unknown-manager Top \\ B: The secondary manager 'Carl' is not in the staff file, so "
                       "it is shown as (not set).");
    // Weights 2 and -2 sum to 0; 0 and 0 too; 1 and -1 and 1 do not.
    QTest::newRow("zero-weights")
        << staff + QStringLiteral("Top\n A 1 1\n  A1 2 1\n  A2 -2 1\n B 1 1\n  B1 0 1\n C 1 1\n  C1 1 1\n  C2 -1 1\n"
                                  "  C3 1 1")
        << Texts("problem zero-weights Top \\ A: The weights of its subrisks sum to 0, so the risk counts 0 "
                       "whatever they hold.",
                       "problem zero-weights Top \\ B: The weights of its subrisks sum to 0, so the risk counts 0 "
                       "whatever they hold.");
    // Weights -2 and 1 sum to -1: A = (100 x -2 + 0 x 1) / -1 = 200, kept at 100.
    QTest::newRow("weights below 0")
        << staff + QStringLiteral("Top\n A 1 1\n  A1 -2 1\n  A2 1 0")
        << Texts("problem zero-weights Top \\ A: The weights of its subrisks sum to -1, so its value is their "
                       "weighted sum divided by -1, kept between 0 and 100%.");
    // A leaf marked eliminated is fine.
    QTest::newRow("eliminated-branch")
        << staff + QStringLiteral("Top\n A 1 0\n  A1 1 1\n B 1 0")
        << Texts("warning eliminated-branch Top \\ A: The risk is marked eliminated, which changes nothing in "
                       "its value because it has subrisks.");
    // A1 spends more than its budget and is named; A, over budget because of A1, is not. B is over
    // budget only as a whole, so it is named. C1 spends exactly its budget. A branch's own amounts
    // do not count.
    QTest::newRow("overspent")
        << staff + QStringLiteral("Top\n A 1 1\n  A1 1 1 budget=100 actual=150\n  A2 1 1 budget=20\n"
                                  " B 1 1 budget=1000\n  B1 1 1 budget=10 actual=5\n  B2 1 1 actual=6\n"
                                  " C 1 1 actual=1000\n  C1 1 1 budget=7 actual=7")
        << Texts("warning overspent Top \\ A \\ A1: Actual spending of 150 is above the budget of 100.",
                       "warning overspent Top \\ B \\ B2: Actual spending of 6 is above the budget of 0.");
    // Names compare ignoring capitals; the first of a name is fine, each later one is named.
    QTest::newRow("duplicate-name")
        << staff + QStringLiteral("Top\n Power 1 1\n  X 1 1\n power 1 1\n  X 1 1\n POWER 1 1\n Other 1 1")
        << Texts("problem duplicate-name Top \\ power: An earlier subrisk of 'Top' has the same name, so a "
                       "path to this risk finds that one.",
                       "problem duplicate-name Top \\ POWER: An earlier subrisk of 'Top' has the same name, so a "
                       "path to this risk finds that one.");
    QTest::newRow("missing-file")
        << staff + QStringLiteral("Top\n A 1 1 file=%1 url=http://no.such.host/x file=%2")
                       .arg(QStringLiteral(QRV_TEST_DATA "/cli/Corporate.qrv"), QStringLiteral("/no/such/file.doc"))
        << Texts("warning missing-file Top \\ A: The referenced file '/no/such/file.doc' does not exist.");
}

void TestAnalysis::health()
{
    QFETCH(QString, sketch);
    QFETCH(QStringList, expected);
    Profile profile;
    SketchProfile(profile, sketch);
    const RiskEvaluation evaluation(profile.RootRisk());
    QStringList found;
    for (const Finding& finding : CheckProfileHealth(profile, evaluation, kToday)) {
        found << LevelName(finding.Level()) + u' ' + KindName(finding.kind) + u' ' + finding.risk->FullName() +
                     QStringLiteral(": ") + finding.text;
        QCOMPARE(evaluation.Rows()[size_t(finding.row)].risk, finding.risk);
    }
    QCOMPARE(found, expected);
}

void TestAnalysis::healthOrderAndSharedFiles()
{
    // Findings come in display order of their risks and, for one risk, in the order of the kinds.
    Profile profile;
    SketchProfile(profile, QStringLiteral("staff: Ann\nTop 1 1 tol=0 due=01/01/1999 m2=Nobody\n A 1 0 tol=10 due=01/01/1999 m2=Zed actual=5 file=/gone\n"
                                          "  A1 1 1 tol=10 m1=Ann file=/gone\n  A1 -1 1 m1=Ann\n B 1 1 tol=0"));
    const RiskEvaluation evaluation(profile.RootRisk());
    QStringList found;
    for (const Finding& finding : CheckProfileHealth(profile, evaluation, kToday))
        found << finding.risk->Name() + u' ' + KindName(finding.kind);
    // Top = floor((0 + 100) / 2) = 50, above 0 and overdue. A's subrisks weigh 1 + (-1) = 0, so A
    // counts 0, is within its tolerance and not overdue; its own actual amount does not count.
    // The first A1 counts 100 against 10 and has no due date; B counts 100 against 0.
    QCOMPARE(found, (Texts("Top no-manager", "Top overdue", "Top unknown-manager", "A unknown-manager", "A zero-weights",
                                 "A eliminated-branch", "A missing-file", "A1 no-due-date", "A1 missing-file",
                                 "A1 duplicate-name", "B no-manager", "B no-due-date")));
}

void TestAnalysis::largeProfile()
{
    // The generated profile: every risk has a value, so a ranking and a check cover it whole.
    Profile profile;
    FillGeneratedProfile(profile, 5000);
    const RiskEvaluation evaluation(profile.RootRisk());
    ActionOptions options;
    options.branches = true;
    options.today = kToday;
    const auto ranked = RankActions(evaluation, options);
    QVERIFY(!ranked.empty());
    for (size_t i = 1; i < ranked.size(); ++i) {
        QVERIFY(ranked[i - 1].pointsRemoved > ranked[i].pointsRemoved ||
                (ranked[i - 1].pointsRemoved == ranked[i].pointsRemoved && ranked[i - 1].row < ranked[i].row));
    }
    CheckProfileHealth(profile, evaluation, kToday);
}

QTEST_GUILESS_MAIN(TestAnalysis)
#include "TestAnalysis.moc"
