/*
 * Unit tests for the risk tree model. Each slot builds a fresh Profile, shapes a tree of Risk
 * objects with CreateRisk, InsertSubrisk, TakeSubrisk and RemoveSubrisk, and checks computed
 * values, key lookups and the employee helpers against expected results. Helpers in the anonymous
 * namespace add leaves, collect keys in pre-order, read back activity-log lines from a temporary
 * folder, and compare a one-pass RiskEvaluation with each risk's own on-demand calculation.
 * Data-driven slots pair a _data function, which adds columns and rows, with a body that reads
 * them by QFETCH, so each row runs as its own case. The last two slots build a 100,000-level chain
 * and 200,000 siblings to check that traversal, copying, removal and lookups cope with very deep
 * and very wide trees.
 */
#include "app/ActivityLog.h"
#include "GeneratedProfile.h"
#include "model/Profile.h"
#include "model/RiskEvaluation.h"
#include "model/StaffRegister.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace qrv;

namespace {

// An activity log in a temporary folder whose lines the test can read back.
class CapturedLog {
public:
    // The constructor body runs after every member exists, so the temporary folder is already
    // there when the log is opened inside it.
    CapturedLog() {
        path_ = dir_.filePath(QStringLiteral("activity.log"));
        log.OpenLog(path_);
    }
    // The lines written since the session started.
    QStringList Lines() const {
        // Reads the whole file again on every call, so the result includes lines written since the
        // last call. If the file can't be opened, an empty list comes back, which tests expecting
        // no lines accept.
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Splits on CR LF and skips empty pieces, so a trailing line ending adds no empty entry;
        // "A\r\nB\r\n" gives {"A", "B"}.
        QStringList lines =
            QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Drops every session header line, so a test compares only the lines its own actions
        // produced.
        lines.removeAll(QStringLiteral("Session started"));
        return lines;
    }
    // Public so tests can pass its address wherever a log pointer is taken.
    ActivityLog log;

private:
    // Owns the folder that holds the log file; the folder and its contents go when the CapturedLog
    // is destroyed.
    QTemporaryDir dir_;
    QString path_;
};

// Only the name is set and every other field keeps its default, for tests where the name alone
// matters.
EmployeeFields Named(const QString& name) {
    EmployeeFields fields;
    fields.Name = name;
    return fields;
}

// Creates the risk through the profile, so it gets a fresh key from the shared counter and a place
// in the key lookup. The weight is narrowed to int16_t, so callers pass values from -32768 to
// 32767. Returns the new risk so tests can keep a reference to it.
Risk& AddLeaf(Profile& profile, Risk& parent, const QString& name, int weight, bool present) {
    Risk& risk = profile.CreateRisk(name, parent);
    risk.SetWeight(std::int16_t(weight));
    risk.SetIs100PerCentRisk(present);
    return risk;
}

// Visits top first and then each subtree in sibling order; used to check the order in which Clone
// hands out keys.
QStringList KeysInPreOrder(const Risk& top) {
    QStringList keys;
    ForEachPreOrder(top, [&keys](const Risk& risk, int) { keys << risk.Key(); });
    return keys;
}

// Every value the one-pass evaluation gives must equal the risk's own member exactly.
void VerifyEvaluationMatches(const Risk& top) {
    // The evaluation is built once. The same tree is then walked in pre-order, and row i must
    // belong to the i-th risk visited, at the same depth, so the rows themselves are in pre-order.
    // CountSubriskTree returns a double, hence the cast before comparing counts.
    const RiskEvaluation evaluation(top);
    const auto& rows = evaluation.Rows();
    QCOMPARE(qsizetype(rows.size()), qsizetype(top.CountSubriskTree()));
    // Three days a few years apart, so overdue answers are compared on more than one day.
    const QDate days[] = {QDate(1998, 6, 1), QDate(1999, 6, 15), QDate(2001, 1, 1)};
    qsizetype i = 0;
    // QCOMPARE and QVERIFY fail by returning from the enclosing function, which inside the lambda
    // would only leave the lambda. Instead, the first mismatch is recorded here, later risks are
    // skipped, and the single QVERIFY after the walk reports it.
    bool ok = true;
    ForEachPreOrder(top, [&](const Risk& risk, int depth) {
        if (!ok)
            return;
        const auto& row = rows[size_t(i)];
        const QString where = risk.Name();
        // Compares addresses, not just values, so a row pointing at a copy of the risk fails.
        ok = row.risk == &risk && row.depth == depth;
        // Each quantity is checked both by row index and by risk, since the evaluation offers both
        // ways in.
        ok = ok && row.value == risk.CalculateRisk() && evaluation.RiskValue(risk) == risk.CalculateRisk();
        ok = ok && evaluation.ContributoryRiskAt(i) == risk.CalculateContributoryRisk() &&
             evaluation.ContributoryRisk(risk) == risk.CalculateContributoryRisk();
        ok = ok && evaluation.WeightPercentageAt(i) == risk.WeightPercentage() &&
             evaluation.WeightPercentage(risk) == risk.WeightPercentage();
        ok = ok && evaluation.Budget(risk) == risk.CalculateBudget() &&
             evaluation.Actual(risk) == risk.CalculateActual() &&
             evaluation.AmountLeft(risk) == risk.CalculateAmountLeft();
        // Overdue answers depend on the day, so each of the three days is checked through both
        // access paths.
        for (const QDate& today : days)
            ok = ok && evaluation.IsOverdueAt(i, today) == risk.IsOverdue(today) &&
                 evaluation.IsOverdue(risk, today) == risk.IsOverdue(today);
        // Names the first risk that differs, because the final QVERIFY only reports false.
        if (!ok)
            qWarning() << "evaluation differs at" << where;
        ++i;
    });
    QVERIFY(ok);
}

} // namespace

// QtTest runs the private slots in declaration order, and a slot ending in _data supplies the rows
// for the slot of the same name.
class TestRiskModel : public QObject {
    Q_OBJECT
private slots:
    void newRiskDefaults();
    void tolerableRiskRange_data();
    void tolerableRiskRange();
    void managerIndex_data();
    void managerIndex();
    void dueDate_data();
    void dueDate();

    void addInsertAndTake();
    void removeSubriskLogsDeepestFirst();
    void findSubriskAndFindRiskByKey();
    void namesAndPaths();
    void cloneAndCopyProperties();

    void keysAreNeverReused();
    void lookupsFollowEveryChange();
    void lookupsMatchSearchAfterRandomEdits();
    void renameRootRisk_data();
    void renameRootRisk();

    void evaluation_data();
    void evaluation();
    void costsAndLeaves();
    void overdue_data();
    void overdue();
    void dueOnOrBefore_data();
    void dueOnOrBefore();
    void onePassEvaluationMatchesOnDemand();

    void addEmployee();
    void updateEmployee();
    void deleteEmployee();

    void deepTreeDoesNotExhaustTheStack();
    void manySiblingsStayFast();
};

// A fresh profile's root is named "Entity Risks", has weight 1, is present, and has no due date or
// parent key. It is worth 100 while its 100% flag is set and 0 once the flag is cleared.
void TestRiskModel::newRiskDefaults() {
    Profile profile;
    const Risk& root = profile.RootRisk();
    QCOMPARE(root.Name(), QStringLiteral("Entity Risks"));
    QCOMPARE(root.Weight(), std::int16_t(1));
    QVERIFY(root.Is100PerCentRisk());
    QCOMPARE(root.TolerableRisk(), std::int16_t(0));
    QVERIFY(!root.Report);
    QVERIFY(root.GetDueDate().isEmpty());
    QVERIFY(root.ParentKey().isEmpty());
    QCOMPARE(root.CalculateRisk(), 100.0);
    // The node name joins the name and the current value as a percentage.
    QCOMPARE(root.MakeNodeName(), QStringLiteral("Entity Risks, Risk 100%"));
    // The change goes through the non-const accessor. It is then read back through the const
    // reference root, which refers to the same object.
    profile.RootRisk().SetIs100PerCentRisk(false);
    QCOMPARE(root.CalculateRisk(), 0.0);
}

// Every case first sets 40. An out-of-range value must leave 40 in place rather than be clamped.
// The last row expects 40, not the 50 that cutting 65586 to 16 bits would give, so the range is
// checked on the full int.
void TestRiskModel::tolerableRiskRange_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("lowest") << 0 << 0;
    QTest::newRow("highest") << 100 << 100;
    QTest::newRow("middle") << 35 << 35;
    QTest::newRow("101 ignored") << 101 << 40;
    QTest::newRow("-1 ignored") << -1 << 40;
    QTest::newRow("beyond 16 bits ignored") << 65536 + 50 << 40;
}

void TestRiskModel::tolerableRiskRange() {
    QFETCH(int, value);
    QFETCH(int, expected);
    Risk risk;
    risk.SetTolerableRisk(40);
    risk.SetTolerableRisk(value);
    QCOMPARE(int(risk.TolerableRisk()), expected);
}

// Index 1 addresses the first manager. The rows show that every other index, including 0, 3 and
// -1, reads and writes the second.
void TestRiskModel::managerIndex_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("primary");
    QTest::newRow("1") << 1 << true;
    QTest::newRow("2") << 2 << false;
    QTest::newRow("0") << 0 << false;
    QTest::newRow("3") << 3 << false;
    QTest::newRow("-1") << -1 << false;
}

void TestRiskModel::managerIndex() {
    QFETCH(int, index);
    QFETCH(bool, primary);
    Risk risk;
    risk.SetManager(1, QStringLiteral("First"));
    risk.SetManager(2, QStringLiteral("Second"));
    QCOMPARE(risk.Manager(index), primary ? QStringLiteral("First") : QStringLiteral("Second"));
    // Writing through the same index must change only the slot that reading selected, leaving the
    // other as it was.
    risk.SetManager(index, QStringLiteral("Changed"));
    QCOMPARE(risk.Manager(1), primary ? QStringLiteral("Changed") : QStringLiteral("First"));
    QCOMPARE(risk.Manager(2), primary ? QStringLiteral("Second") : QStringLiteral("Changed"));
}

// Accepted text is day/month/year with one- or two-digit day and month and a four-digit year, or
// eight digits without separators. It is stored as dd/MM/yyyy. Rejected text returns false and
// keeps the previous date, while empty text clears it and returns true.
void TestRiskModel::dueDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("stored");
    // The stored form of the date each case sets first, rewritten with a leading zero.
    const QString old = QStringLiteral("15/06/1999");
    QTest::newRow("short form rewritten")
        << QStringLiteral("1/2/2000") << true << QStringLiteral("01/02/2000");
    QTest::newRow("eight digits") << QStringLiteral("31122000") << true << QStringLiteral("31/12/2000");
    QTest::newRow("stored form") << QStringLiteral("29/02/2000") << true << QStringLiteral("29/02/2000");
    QTest::newRow("empty clears") << QString() << true << QString();
    QTest::newRow("two-digit year keeps old") << QStringLiteral("1/1/99") << false << old;
    // 2000 has 29 February but 1999 does not, so the same day is accepted for one year and
    // rejected for the other.
    QTest::newRow("no such day keeps old") << QStringLiteral("29/02/1999") << false << old;
    // A single blank is not treated as empty: it is rejected instead of clearing the date.
    QTest::newRow("blank keeps old") << QStringLiteral(" ") << false << old;
}

void TestRiskModel::dueDate() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, stored);
    Risk risk;
    // Every case starts from a stored date, so a rejection can be seen to keep it.
    QVERIFY(risk.SetDueDate(QStringLiteral("15/6/1999")));
    QCOMPARE(risk.SetDueDate(text), accepted);
    QCOMPARE(risk.GetDueDate(), stored);
}

void TestRiskModel::addInsertAndTake() {
    Profile profile;
    Risk& root = profile.RootRisk();
    Risk& b = profile.CreateRisk(QStringLiteral("B"), root);
    // InsertSubrisk keeps the position within range. With B already present: inserting A at 0
    // gives A; B. Inserting D at 99 appends, giving A; B; D. Inserting C at 2 gives A; B; C; D.
    // Inserting Start at -5 puts it first.
    root.InsertSubrisk(0, std::make_unique<Risk>(profile.MakeNewKey(), QStringLiteral("A")));
    root.InsertSubrisk(99, std::make_unique<Risk>(profile.MakeNewKey(), QStringLiteral("D")));
    root.InsertSubrisk(2, std::make_unique<Risk>(profile.MakeNewKey(), QStringLiteral("C")));
    root.InsertSubrisk(-5, std::make_unique<Risk>(profile.MakeNewKey(), QStringLiteral("Start")));
    QCOMPARE(root.MakeSubrisksList(), QStringLiteral("Start; A; B; C; D"));
    QCOMPARE(b.ParentKey(), root.Key());
    QCOMPARE(b.Parent(), &root);

    // GetSubrisk counts from 1 and returns null outside 1..count, so 1 is Start, 5 is D, and 0 and
    // 6 give null. SubriskAt and TakeSubrisk count from 0.
    QCOMPARE(root.GetSubrisk(1)->Name(), QStringLiteral("Start"));
    QCOMPARE(root.GetSubrisk(5)->Name(), QStringLiteral("D"));
    QVERIFY(!root.GetSubrisk(0));
    QVERIFY(!root.GetSubrisk(6));
    QVERIFY(!b.GetSubrisk(1));

    int siblings = 0;
    // GetIndex returns the 1-based position (B is third) and writes the number of siblings,
    // including itself, through the out parameter. For a risk without a parent it returns -1 and
    // leaves the argument as it was, so 42 stays.
    QCOMPARE(b.GetIndex(siblings), 3);
    QCOMPARE(siblings, 5);
    siblings = 42;
    QCOMPARE(root.GetIndex(siblings), -1);
    QCOMPARE(siblings, 42);

    const QString bKey = b.Key();
    // Index 2 from 0 is B. Ownership passes to the caller, the parent link and parent key are
    // cleared, and the profile no longer finds B by key.
    std::unique_ptr<Risk> taken = root.TakeSubrisk(2);
    QCOMPARE(taken.get(), &b);
    QVERIFY(!taken->Parent());
    QVERIFY(taken->ParentKey().isEmpty());
    QVERIFY(!profile.GetRiskByKey(bKey));
    QCOMPARE(taken->GetIndex(siblings), -1);
    QCOMPARE(root.MakeSubrisksList(), QStringLiteral("Start; A; C; D"));

    // All four remaining subrisks are handed over at once, leaving the root as the profile's only
    // risk.
    SubriskList all = root.TakeAllSubrisks();
    QCOMPARE(all.size(), size_t(4));
    QVERIFY(!root.HasSubrisks());
    QCOMPARE(profile.RiskCount(), qsizetype(1));
    for (const auto& risk : all)
        QVERIFY(!risk->Parent() && !profile.GetRiskByKey(risk->Key()));
}

void TestRiskModel::removeSubriskLogsDeepestFirst() {
    CapturedLog captured;
    Profile profile;
    Risk& root = profile.RootRisk();
    // Tree: root has Branch and Keep; Branch has Middle and Side; Middle has Deep 1 and Deep 2.
    // That makes seven risks, root included.
    Risk& branch = profile.CreateRisk(QStringLiteral("Branch"), root);
    Risk& middle = profile.CreateRisk(QStringLiteral("Middle"), branch);
    profile.CreateRisk(QStringLiteral("Deep 1"), middle);
    profile.CreateRisk(QStringLiteral("Deep 2"), middle);
    profile.CreateRisk(QStringLiteral("Side"), branch);
    Risk& keep = profile.CreateRisk(QStringLiteral("Keep"), root);
    const QString middleKey = middle.Key();
    QCOMPARE(profile.RiskCount(), qsizetype(7));

    QVERIFY(profile.GetRiskByKey(middleKey));               // the index is current from here on
    QVERIFY(!root.RemoveSubrisk(middleKey, &captured.log)); // not a direct subrisk
    QVERIFY(!root.RemoveSubrisk(QStringLiteral("Key999"), &captured.log));
    QVERIFY(captured.Lines().isEmpty());

    // Removing Branch writes one log line per risk, children before their parent and siblings in
    // order: Deep 1, Deep 2, Middle, Side, and Branch last. The count then drops from 7 to 2.
    QVERIFY(root.RemoveSubrisk(branch.Key(), &captured.log));
    QCOMPARE(captured.Lines(),
             QStringList({QStringLiteral("Deleted risk 'Deep 1'"), QStringLiteral("Deleted risk 'Deep 2'"),
                          QStringLiteral("Deleted risk 'Middle'"), QStringLiteral("Deleted risk 'Side'"),
                          QStringLiteral("Deleted risk 'Branch'")}));
    QCOMPARE(root.MakeSubrisksList(), QStringLiteral("Keep"));
    QCOMPARE(profile.RiskCount(), qsizetype(2));
    QVERIFY(!profile.GetRiskByKey(middleKey));
    QCOMPARE(profile.GetRiskByKey(keep.Key()), &keep);

    // Without a log the removal still happens.
    QVERIFY(root.RemoveSubrisk(keep.Key(), nullptr));
    // Removing with a null log pointer still detaches the subrisk.
    QVERIFY(!root.HasSubrisks());
}

// FindSubrisk compares whole names without regard to case. It looks only at direct subrisks and
// returns the first match in sibling order. FindRiskByKey compares keys exactly and searches the
// start risk and everything below it.
void TestRiskModel::findSubriskAndFindRiskByKey() {
    Profile profile;
    Risk& root = profile.RootRisk();
    Risk& power = profile.CreateRisk(QStringLiteral("Power"), root);
    profile.CreateRisk(QStringLiteral("POWER"), root);
    Risk& grandchild = profile.CreateRisk(QStringLiteral("Grid"), power);
    QCOMPARE(root.FindSubrisk(QStringLiteral("power")), &power); // the first in order
    QCOMPARE(root.FindSubrisk(QStringLiteral("POWER")), &power);
    QVERIFY(!root.FindSubrisk(QStringLiteral("Grid"))); // direct subrisks only
    QVERIFY(!root.FindSubrisk(QStringLiteral("Pow")));

    // The root of a fresh profile takes the first key the counter hands out.
    QCOMPARE(root.Key(), QStringLiteral("Key1"));
    QCOMPARE(FindRiskByKey(QStringLiteral("Key1"), root), &root);
    QVERIFY(!FindRiskByKey(QStringLiteral("key1"), root));
    QCOMPARE(FindRiskByKey(grandchild.Key(), root), &grandchild);
    QVERIFY(!FindRiskByKey(root.Key(), power)); // searches below the start only
    QVERIFY(!profile.GetRiskByKey(QStringLiteral("key1")));
}

void TestRiskModel::namesAndPaths() {
    Profile profile;
    Risk& root = profile.RootRisk();
    Risk& suppliers = AddLeaf(profile, root, QStringLiteral("Suppliers"), 1, true);
    Risk& power = AddLeaf(profile, suppliers, QStringLiteral("Power"), 1, true);
    AddLeaf(profile, suppliers, QStringLiteral("Water"), 1, false);
    // Power is present and Water is not, at equal weights, so Suppliers is worth 50%.
    QCOMPARE(suppliers.MakeNodeName(), QStringLiteral("Suppliers, Risk 50%"));

    QCOMPARE(root.FullName(), QStringLiteral("Entity Risks"));
    // FullName joins names from the root down, separated by a backslash with a blank on each side.
    QCOMPARE(power.FullName(), QStringLiteral("Entity Risks \\ Suppliers \\ Power"));
    // Path starts at the ancestor with the given key, inclusive. Its own key gives just the risk's
    // name, and a key that isn't an ancestor falls back to the full name.
    QCOMPARE(power.Path(suppliers.Key()), QStringLiteral("Suppliers \\ Power"));
    QCOMPARE(power.Path(power.Key()), QStringLiteral("Power"));
    QCOMPARE(power.Path(QStringLiteral("Key999")), power.FullName()); // not an ancestor: the full path

    QCOMPARE(suppliers.MakeSubrisksList(), QStringLiteral("Power; Water"));
    QCOMPARE(power.MakeSubrisksList(), QString());
    Risk& unnamed = profile.CreateRisk(QString(), power);
    profile.CreateRisk(QStringLiteral("B"), power);
    QCOMPARE(power.MakeSubrisksList(), QStringLiteral("; B")); // an empty name keeps its place
    QCOMPARE(unnamed.FullName(), QStringLiteral("Entity Risks \\ Suppliers \\ Power \\ "));

    // Counts the risk itself and every risk below it, as a double: root, Suppliers, Power, Water,
    // the unnamed risk and B make 6.
    QCOMPARE(root.CountSubriskTree(), 6.0);
    QCOMPARE(power.CountSubriskTree(), 3.0);
    QCOMPARE(unnamed.CountSubriskTree(), 1.0);
}

void TestRiskModel::cloneAndCopyProperties() {
    Profile profile;
    Risk& root = profile.RootRisk();
    Risk& top = profile.CreateRisk(QStringLiteral("Top"), root);
    // Sets every basic property, and the Report flag, to non-default values so the copy can be
    // compared field by field.
    top.Nature() = QStringLiteral("Definition");
    top.SetWeight(7);
    top.SetIs100PerCentRisk(false);
    top.SetTolerableRisk(25);
    top.RiskManagementNotes() = QStringLiteral("Notes\r\nmore");
    top.BudgetValue = 100.5;
    top.BudgetText() = QStringLiteral("Budget");
    top.ActualValue = 20.25;
    top.ActualText() = QStringLiteral("Actual");
    top.SetDueDate(QStringLiteral("1/2/2000"));
    top.SetManager(1, QStringLiteral("Smith"));
    top.SetManager(2, QStringLiteral("Jones"));
    top.References() = {Reference{QStringLiteral("https://example.com"), true},
                      Reference{QStringLiteral("/srv/a.doc"), false}};
    top.Report = true;
    Risk& first = profile.CreateRisk(QStringLiteral("First"), top);
    profile.CreateRisk(QStringLiteral("Deeper"), first);
    profile.CreateRisk(QStringLiteral("Second"), top);
    first.Report = true;

    // Clone draws keys from the same counter, one per risk in the copied subtree. Top, First,
    // Deeper and Second take four, so the last number rises by 4.
    const std::int64_t before = profile.Keys().LastNumber();
    std::unique_ptr<Risk> copy = top.Clone(profile.Keys());
    QCOMPARE(profile.Keys().LastNumber(), before + 4);
    // Keys follow the pre-order of the copy, all fresh.
    QCOMPARE(KeysInPreOrder(*copy),
             QStringList({QStringLiteral("Key%1").arg(before + 1), QStringLiteral("Key%1").arg(before + 2),
                          QStringLiteral("Key%1").arg(before + 3), QStringLiteral("Key%1").arg(before + 4)}));
    // The copy is detached: no parent, no parent key, no Index, and not found by the profile's
    // lookup. Only its own subrisks point back at it.
    QVERIFY(!copy->Parent());
    QVERIFY(copy->ParentKey().isEmpty());
    QVERIFY(!copy->Index());
    QVERIFY(!profile.GetRiskByKey(copy->Key()));
    QCOMPARE(copy->SubriskAt(0)->ParentKey(), copy->Key());
    QCOMPARE(copy->MakeSubrisksList(), QStringLiteral("First; Second"));
    QCOMPARE(copy->SubriskAt(0)->MakeSubrisksList(), QStringLiteral("Deeper"));
    // Top and First both had Report set, yet no risk in the copy does.
    bool anyReport = false;
    ForEachPreOrder(*copy, [&anyReport](const Risk& risk, int) { anyReport = anyReport || risk.Report; });
    QVERIFY(!anyReport);

    QCOMPARE(copy->Name(), top.Name());
    QCOMPARE(copy->Nature(), top.Nature());
    QCOMPARE(copy->Weight(), top.Weight());
    QCOMPARE(copy->Is100PerCentRisk(), top.Is100PerCentRisk());
    QCOMPARE(copy->TolerableRisk(), top.TolerableRisk());
    QCOMPARE(copy->RiskManagementNotes(), top.RiskManagementNotes());
    QCOMPARE(copy->BudgetValue, top.BudgetValue);
    QCOMPARE(copy->BudgetText(), top.BudgetText());
    QCOMPARE(copy->ActualValue, top.ActualValue);
    QCOMPARE(copy->ActualText(), top.ActualText());
    // The due date compares in its stored form, with a leading zero.
    QCOMPARE(copy->GetDueDate(), QStringLiteral("01/02/2000"));
    QCOMPARE(copy->Manager(1), QStringLiteral("Smith"));
    QCOMPARE(copy->Manager(2), QStringLiteral("Jones"));
    QCOMPARE(copy->References(), top.References());

    // CopyBasicPropertiesTo leaves identity, structure and the report flag alone.
    Risk target(QStringLiteral("KeyT"), QStringLiteral("Target"));
    // The target gets its own due date and reference first, so the copy can be seen to overwrite
    // them.
    target.SetDueDate(QStringLiteral("1/1/2001"));
    target.References() = {Reference{QStringLiteral("old"), true}};
    top.CopyBasicPropertiesTo(target);
    QCOMPARE(target.Key(), QStringLiteral("KeyT"));
    QCOMPARE(target.Name(), QStringLiteral("Target"));
    QVERIFY(!target.Report);
    QVERIFY(!target.HasSubrisks());
    QCOMPARE(target.GetDueDate(), QStringLiteral("01/02/2000"));
    QCOMPARE(target.References(), top.References());
    QCOMPARE(target.Weight(), std::int16_t(7));
    // Changing the source's reference afterwards leaves the target's as it was, so the target does
    // not share the source's list.
    top.References()[0].Name = QStringLiteral("changed later");
    QCOMPARE(target.References()[0].Name, QStringLiteral("https://example.com"));

    // An empty due date is copied as well, as is every empty text of a risk that never had one.
    Risk undated;
    // A default Risk has weight 1, a budget of 0 and empty texts, so copying from it puts those
    // defaults into the target.
    undated.CopyBasicPropertiesTo(target);
    QVERIFY(target.GetDueDate().isEmpty());
    QVERIFY(target.References().isEmpty());
    // Reading through a const reference checks the const accessors; the non-const ones used above
    // return references that can be assigned.
    const Risk& copied = target;
    QVERIFY(copied.Nature().isEmpty() && copied.RiskManagementNotes().isEmpty() && copied.BudgetText().isEmpty() &&
            copied.ActualText().isEmpty() && copied.Manager(1).isEmpty() && copied.Manager(2).isEmpty());
    QCOMPARE(copied.Weight(), std::int16_t(1));
    QCOMPARE(copied.BudgetValue, 0.0);
}

void TestRiskModel::keysAreNeverReused() {
    Profile profile;
    // Risks and employees draw from one counter, so the employee created after the first subrisk
    // gets Key3.
    QCOMPARE(profile.RootRisk().Key(), QStringLiteral("Key1"));
    QCOMPARE(profile.CreateRisk(QStringLiteral("A"), profile.RootRisk()).Key(), QStringLiteral("Key2"));
    QCOMPARE(profile.CreateEmployee(QStringLiteral("Smith")).Key,
             QStringLiteral("Key3")); // one counter for both
    // Reset clears employees and the tree but keeps counting, so the new root gets Key4, and the
    // old Key2 is no longer found.
    profile.Reset();
    QCOMPARE(profile.RootRisk().Key(), QStringLiteral("Key4"));
    QVERIFY(profile.EmployeeList().empty());
    QCOMPARE(profile.RiskCount(), qsizetype(1));
    QVERIFY(!profile.GetRiskByKey(QStringLiteral("Key2")));
    QCOMPARE(profile.GetRiskByKey(QStringLiteral("Key4")), &profile.RootRisk());
    QCOMPARE(profile.MakeNewKey(), QStringLiteral("Key5"));

    KeyCounter keys;
    // 12344 calls come before the checked one, so keys are "Key" followed by a count starting at
    // 1.
    for (int i = 1; i < 12345; ++i)
        keys.MakeNewKey();
    QCOMPARE(keys.MakeNewKey(), QStringLiteral("Key12345"));
}

void TestRiskModel::lookupsFollowEveryChange() {
    Profile profile;
    Risk& root = profile.RootRisk();
    Risk& a = profile.CreateRisk(QStringLiteral("A"), root);
    // This first lookup brings the index up to date. Every later check shows that changes keep it
    // up to date.
    QCOMPARE(profile.GetRiskByKey(a.Key()), &a);

    // Added after a lookup: found at once.
    Risk& b = profile.CreateRisk(QStringLiteral("B"), a);
    QCOMPARE(profile.GetRiskByKey(b.Key()), &b);

    // A detached subtree attached in one go: all of it is found.
    auto branch = std::make_unique<Risk>(profile.MakeNewKey(), QStringLiteral("Branch"));
    Risk& inner = branch->AddSubrisk(std::make_unique<Risk>(profile.MakeNewKey(), QStringLiteral("Inner")));
    QVERIFY(!profile.GetRiskByKey(inner.Key()));
    Risk& attached = root.InsertSubrisk(0, std::move(branch));
    QCOMPARE(profile.GetRiskByKey(inner.Key()), &inner);
    QCOMPARE(profile.GetRiskByKey(attached.Key()), &attached);
    // Root, A, B, Branch and Inner make five.
    QCOMPARE(profile.RiskCount(), qsizetype(5));

    // Moved to another parent and among siblings: still found, same object.
    std::unique_ptr<Risk> moved = a.TakeSubrisk(0);
    QVERIFY(!profile.GetRiskByKey(b.Key()));
    attached.AddSubrisk(std::move(moved));
    QCOMPARE(profile.GetRiskByKey(b.Key()), &b);
    QCOMPARE(b.Parent(), &attached);
    // After AddSubrisk the order is Inner; B, and moving index 1 to 0 gives B; Inner.
    attached.MoveSubrisk(1, 0);
    QCOMPARE(attached.MakeSubrisksList(), QStringLiteral("B; Inner"));
    QCOMPARE(profile.GetRiskByKey(b.Key()), &b);
    const QString bKey = b.Key();
    QVERIFY(attached.RemoveSubrisk(bKey, nullptr));
    QVERIFY(!profile.GetRiskByKey(bKey));

    // A new key replaces the old one in the index.
    const QString oldKey = inner.Key();
    // A new key on an attached risk replaces its old key in the lookup.
    inner.SetKey(QStringLiteral("KeyRenamed"));
    QVERIFY(!profile.GetRiskByKey(oldKey));
    QCOMPARE(profile.GetRiskByKey(QStringLiteral("KeyRenamed")), &inner);
    QVERIFY(attached.RemoveSubrisk(QStringLiteral("KeyRenamed"), nullptr));
    QVERIFY(!profile.GetRiskByKey(QStringLiteral("KeyRenamed")));
    // Root, A and Branch remain after B and Inner were removed.
    QCOMPARE(profile.RiskCount(), qsizetype(3));

    // A risk of a detached tree changes key, then joins the profile.
    auto loose = std::make_unique<Risk>(profile.MakeNewKey(), QStringLiteral("Loose"));
    // The key is changed before the risk joins, so only the new key is indexed when it is
    // attached.
    loose->SetKey(QStringLiteral("KeyLoose"));
    a.AddSubrisk(std::move(loose));
    QVERIFY(profile.GetRiskByKey(QStringLiteral("KeyLoose")));

    // A branch larger than the whole tree (as a file opened into a fresh profile) joins a current
    // index: every risk of it is found, and so is every other.
    auto large = std::make_unique<Risk>(profile.MakeNewKey(), QStringLiteral("Large"));
    // Large plus its 20 subrisks: 21 risks, all of which must be found after one AddSubrisk.
    QList<const Risk*> parts{large.get()};
    for (int i = 0; i < 20; ++i)
        parts << &large->AddSubrisk(std::make_unique<Risk>(profile.MakeNewKey(), QStringLiteral("Part")));
    QCOMPARE(profile.GetRiskByKey(a.Key()), &a); // current
    attached.AddSubrisk(std::move(large));
    for (const Risk* part : parts)
        QCOMPARE(profile.GetRiskByKey(part->Key()), part);
    QCOMPARE(profile.GetRiskByKey(a.Key()), &a);
    QCOMPARE(profile.GetRiskByKey(root.Key()), &root);
    // Root, A, Branch and Loose, plus the 21 risks of the large branch.
    QCOMPARE(profile.RiskCount(), qsizetype(4 + 21));
}

void TestRiskModel::lookupsMatchSearchAfterRandomEdits() {
    // Whatever the order of edits and lookups, the index answers as a search of the tree would.
    Profile profile;
    // A fixed seed makes the sequence of edits the same on every run, so a failure repeats.
    QRandomGenerator random(4711);
    // Subtrees taken out are kept here, outside the profile. Their keys stay in everKey, and the
    // lookup must answer null for them, just as the tree search does.
    std::vector<std::unique_ptr<Risk>> detached;
    // Every key ever handed out, including keys later removed or renamed away, so lookups are also
    // checked for keys no longer in the tree.
    QStringList everKey;
    auto allRisks = [&profile] {
        std::vector<Risk*> risks;
        ForEachPreOrderMutable(profile.RootRisk(), [&risks](Risk& risk) { risks.push_back(&risk); });
        return risks;
    };
    for (int step = 0; step < 600; ++step) {
        // Collected again each step because edits change the tree. The root is always there, so
        // the list is never empty and bounded gets a positive limit.
        const std::vector<Risk*> risks = allRisks();
        Risk& somewhere = *risks[random.bounded(int(risks.size()))];
        // Values 0 to 5 are drawn evenly; two of the six create a risk, so the tree tends to grow.
        switch (random.bounded(6)) {
        case 0:
        case 1:
            everKey << profile.CreateRisk(QStringLiteral("R%1").arg(step), somewhere).Key();
            break;
        case 2:
            if (somewhere.HasSubrisks())
                somewhere.RemoveSubrisk(somewhere.SubriskAt(random.bounded(somewhere.SubriskCount()))->Key(),
                                        nullptr);
            break;
        case 3:
            if (somewhere.HasSubrisks())
                detached.push_back(somewhere.TakeSubrisk(random.bounded(somewhere.SubriskCount())));
            break;
        case 4:
            if (!detached.empty()) {
                // The limit of count + 1 also allows appending after the last subrisk.
                somewhere.InsertSubrisk(random.bounded(somewhere.SubriskCount() + 1),
                                        std::move(detached.back()));
                detached.pop_back();
            }
            break;
        case 5:
            // The step number keeps each new key distinct. somewhere may be the root, so the
            // root's key changes too.
            everKey << QStringLiteral("Renamed%1").arg(step);
            somewhere.SetKey(everKey.back());
            break;
        }
        // Every third step, every key ever used must give the same answer from the lookup as from
        // a full search, and the count must match a full walk.
        if (step % 3 == 0) {
            for (const QString& key : everKey) {
                const Risk* expected = FindRiskByKey(key, profile.RootRisk());
                QCOMPARE(profile.GetRiskByKey(key), expected);
            }
            QCOMPARE(profile.RiskCount(), qsizetype(allRisks().size()));
        }
    }
}

// One trailing ".qrv" ending, in either case, is cut from the file name. A name that is only the
// ending, or has no dot, is kept whole, so the root never gets an empty name.
void TestRiskModel::renameRootRisk_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("capital ending") << QStringLiteral("Corporate.QRV") << QStringLiteral("Corporate");
    QTest::newRow("small ending") << QStringLiteral("Plant.qrv") << QStringLiteral("Plant");
    QTest::newRow("short ending stays") << QStringLiteral("a.qr") << QStringLiteral("a.qr");
    QTest::newRow("only one ending cut") << QStringLiteral("a.qrv.qrv") << QStringLiteral("a.qrv");
    QTest::newRow("ending alone") << QStringLiteral(".qrv") << QStringLiteral(".qrv"); // never an empty name
    QTest::newRow("without dot") << QStringLiteral("qrv") << QStringLiteral("qrv");
    QTest::newRow("untitled") << QStringLiteral("Entity Risks") << QStringLiteral("Entity Risks");
}

void TestRiskModel::renameRootRisk() {
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    Profile profile;
    profile.RenameRootRisk(fileName);
    QCOMPARE(profile.RootRisk().Name(), expected);
}

// The rows fit these rules: the parent is worth the present subrisks' share of total weight times
// 100, rounded down and kept within 0..100. Each percentage is weight over total weight times 100,
// rounded down, and 0 when the total is 0. Each contribution is weight over the present subrisks'
// total weight times 100, and 0 when that total is 0. For example, 29 of 100 gives 28.999…, which
// rounds down to 28. For the largest weights, -32768 over 32766 gives -100.006…, so -101, while
// the present total of -1 gives contributions of -3276700 and 3276800.
void TestRiskModel::evaluation_data() {
    QTest::addColumn<QList<int>>("weights");
    QTest::addColumn<QList<bool>>("present");
    QTest::addColumn<double>("parentValue");
    QTest::addColumn<QList<double>>("contributions");
    QTest::addColumn<QList<int>>("percentages");
    QTest::newRow("one of two eliminated") << QList<int>{1, 1} << QList<bool>{true, false} << 50.0
                                           << QList<double>{100, 0} << QList<int>{50, 50};
    QTest::newRow("one of three present") << QList<int>{1, 1, 1} << QList<bool>{true, false, false} << 33.0
                                          << QList<double>{100, 0, 0} << QList<int>{33, 33, 33};
    QTest::newRow("weights 1 and 2") << QList<int>{1, 2} << QList<bool>{true, false} << 33.0
                                     << QList<double>{100, 0} << QList<int>{33, 66};
    QTest::newRow("weights 1 and 2 present") << QList<int>{1, 2} << QList<bool>{true, true} << 100.0
                                             << QList<double>{33, 66} << QList<int>{33, 66};
    QTest::newRow("all weight 0") << QList<int>{0, 0} << QList<bool>{true, true} << 0.0 << QList<double>{0, 0}
                                  << QList<int>{0, 0};
    QTest::newRow("one weight 0") << QList<int>{0, 3} << QList<bool>{true, false} << 0.0
                                  << QList<double>{0, 0} << QList<int>{0, 100};
    QTest::newRow("all eliminated") << QList<int>{1, 1} << QList<bool>{false, false} << 0.0
                                    << QList<double>{0, 0} << QList<int>{50, 50};
    QTest::newRow("29 of 100") << QList<int>{29, 71} << QList<bool>{true, true} << 100.0
                               << QList<double>{28, 71} << QList<int>{28, 71};
    QTest::newRow("57 of 100") << QList<int>{57, 43} << QList<bool>{true, true} << 100.0
                               << QList<double>{56, 43} << QList<int>{56, 43};
    QTest::newRow("negative weight") << QList<int>{-1, 2} << QList<bool>{true, true} << 100.0
                                     << QList<double>{-100, 200} << QList<int>{-100, 200};
    QTest::newRow("negative value cut to 0") << QList<int>{-1, 2} << QList<bool>{true, false} << 0.0
                                             << QList<double>{100, 0} << QList<int>{-100, 200};
    QTest::newRow("value above 100 cut") << QList<int>{3, -1} << QList<bool>{true, false} << 100.0
                                         << QList<double>{100, 0} << QList<int>{150, -50};
    QTest::newRow("weights sum to 0")
        << QList<int>{-1, 1} << QList<bool>{true, false} << 0.0 << QList<double>{100, 0} << QList<int>{0, 0};
    QTest::newRow("largest weights") << QList<int>{32767, 32767, -32768} << QList<bool>{true, false, true}
                                     << 0.0 << QList<double>{-3276700, 0, 3276800}
                                     << QList<int>{100, 100, -101};
}

void TestRiskModel::evaluation() {
    QFETCH(QList<int>, weights);
    QFETCH(QList<bool>, present);
    QFETCH(double, parentValue);
    QFETCH(QList<double>, contributions);
    QFETCH(QList<int>, percentages);
    Profile profile;
    // Parent is the root's only subrisk at weight 1, so the root's value equals the parent's, and
    // both have a weight percentage of 100.
    Risk& parent = profile.CreateRisk(QStringLiteral("Parent"), profile.RootRisk());
    parent.SetIs100PerCentRisk(false); // the own flag of a risk with subrisks does not count
    for (int i = 0; i < weights.size(); ++i)
        AddLeaf(profile, parent, QStringLiteral("Sub %1").arg(i), weights[i], present[i]);
    QCOMPARE(parent.CalculateRisk(), parentValue);
    QCOMPARE(profile.RootRisk().CalculateRisk(), parentValue);
    // The root has no parent, so its contribution is 0.
    QCOMPARE(profile.RootRisk().CalculateContributoryRisk(), 0.0);
    QCOMPARE(profile.RootRisk().WeightPercentage(), 100);
    QCOMPARE(parent.WeightPercentage(), 100);
    for (int i = 0; i < weights.size(); ++i) {
        const Risk& sub = *parent.SubriskAt(i);
        QCOMPARE(sub.CalculateContributoryRisk(), contributions[i]);
        QCOMPARE(sub.WeightPercentage(), percentages[i]);
    }
    VerifyEvaluationMatches(profile.RootRisk());
}

void TestRiskModel::costsAndLeaves() {
    Profile profile;
    Risk& root = profile.RootRisk();
    // A leaf's budget and actual are its own values. A risk with subrisks adds up its subrisks'
    // values instead.
    root.BudgetValue = 1e6; // never counted once the risk has subrisks
    root.ActualValue = 1e6;
    QCOMPARE(root.CalculateBudget(), 1e6);
    Risk& a = profile.CreateRisk(QStringLiteral("A"), root);
    a.BudgetValue = 100;
    a.ActualValue = 150;
    Risk& b = profile.CreateRisk(QStringLiteral("B"), root);
    b.BudgetValue = 1250.5;
    Risk& c = profile.CreateRisk(QStringLiteral("C"), b);
    c.BudgetValue = 40;
    c.ActualValue = 10.25;
    // Leaf A: 100 - 150 = -50.
    QCOMPARE(a.CalculateAmountLeft(), -50.0);
    // B's own 1250.5 is ignored because its only subrisk, C, supplies 40.
    QCOMPARE(b.CalculateBudget(), 40.0);
    // Root budget: A's 100 + B's 40 = 140. Actual: 150 + 10.25 = 160.25. Left: 140 - 160.25 =
    // -20.25.
    QCOMPARE(root.CalculateBudget(), 140.0);
    QCOMPARE(root.CalculateActual(), 160.25);
    QCOMPARE(root.CalculateAmountLeft(), -20.25);

    // A top risk with weight 0 is 0%, whatever its parent.
    root.SetWeight(0);
    // Weight 0 over a total of 0 gives 0, even for the root.
    QCOMPARE(root.WeightPercentage(), 0);
    VerifyEvaluationMatches(root);
}

// All cases are judged on 15/06/1999. Only a due date strictly before that day can be overdue, and
// then only while the risk is present and its tolerable level is below 100. At 100, or once
// eliminated, a past date is not overdue.
void TestRiskModel::overdue_data() {
    QTest::addColumn<QString>("due");
    QTest::addColumn<int>("tolerable");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("overdue");
    QTest::newRow("no due date") << QString() << 0 << true << false;
    QTest::newRow("due today") << QStringLiteral("15/06/1999") << 0 << true << false;
    QTest::newRow("due tomorrow") << QStringLiteral("16/06/1999") << 0 << true << false;
    QTest::newRow("yesterday above tolerance") << QStringLiteral("14/06/1999") << 99 << true << true;
    QTest::newRow("yesterday at tolerance") << QStringLiteral("14/06/1999") << 100 << true << false;
    QTest::newRow("yesterday eliminated") << QStringLiteral("14/06/1999") << 0 << false << false;
    // A four-digit year as far back as 1000 is accepted as a past date.
    QTest::newRow("long ago") << QStringLiteral("1/1/1000") << 0 << true << true;
}

void TestRiskModel::overdue() {
    QFETCH(QString, due);
    QFETCH(int, tolerable);
    QFETCH(bool, present);
    QFETCH(bool, overdue);
    Risk risk;
    // Every row's due text is one SetDueDate accepts, including the empty text, which clears the
    // date.
    QVERIFY(risk.SetDueDate(due));
    risk.SetTolerableRisk(tolerable);
    risk.SetIs100PerCentRisk(present);
    QCOMPARE(risk.IsOverdue(QDate(1999, 6, 15)), overdue);
}

// The comparison text is read with the same rules as a due date. An unreadable or empty
// comparison, or a risk without a due date, gives false.
void TestRiskModel::dueOnOrBefore_data() {
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("comparison");
    QTest::addColumn<bool>("expected");
    QTest::newRow("same day") << QStringLiteral("1/2/2000") << QStringLiteral("01/02/2000") << true;
    QTest::newRow("before") << QStringLiteral("1/2/2000") << QStringLiteral("2/2/2000") << true;
    QTest::newRow("after") << QStringLiteral("1/2/2000") << QStringLiteral("31/1/2000") << false;
    QTest::newRow("years later") << QStringLiteral("1/2/2000") << QStringLiteral("01022999") << true;
    QTest::newRow("invalid comparison") << QStringLiteral("1/2/2000") << QStringLiteral("1/2/99") << false;
    QTest::newRow("empty comparison") << QStringLiteral("1/2/2000") << QString() << false;
    QTest::newRow("no due date") << QString() << QStringLiteral("1/1/3000") << false;
}

void TestRiskModel::dueOnOrBefore() {
    QFETCH(QString, due);
    QFETCH(QString, comparison);
    QFETCH(bool, expected);
    Risk risk;
    QVERIFY(risk.SetDueDate(due));
    QCOMPARE(risk.DueOnOrBefore(comparison), expected);
}

void TestRiskModel::onePassEvaluationMatchesOnDemand() {
    Profile profile;
    // Fills the profile with a generated tree to compare the two ways of evaluating on a larger,
    // varied shape.
    FillGeneratedProfile(profile, 3000);
    VerifyEvaluationMatches(profile.RootRisk());

    // Weights of 0 and below, and siblings that cancel out.
    int n = 0;
    // n counts risks in pre-order. The checks run in order, so n = 35 gets weight 0 rather than a
    // sign flip. Odd multiples of 11 get 32767 and even ones -32768.
    ForEachPreOrderMutable(profile.RootRisk(), [&n](Risk& risk) {
        ++n;
        if (n % 5 == 0)
            risk.SetWeight(0);
        else if (n % 7 == 0)
            risk.SetWeight(std::int16_t(-risk.Weight()));
        else if (n % 11 == 0)
            risk.SetWeight(std::int16_t(n % 2 ? 32767 : -32768));
    });
    // Weights 4 and -4 sum to 0, the case where every percentage becomes 0.
    Risk& cancel = profile.CreateRisk(QStringLiteral("Cancel"), profile.RootRisk());
    AddLeaf(profile, cancel, QStringLiteral("Plus"), 4, true);
    AddLeaf(profile, cancel, QStringLiteral("Minus"), -4, false);
    VerifyEvaluationMatches(profile.RootRisk());

    // A branch evaluated on its own, and a risk outside the evaluated branch.
    const Risk& branch = *profile.RootRisk().SubriskAt(3);
    // Evaluated from the branch, depths count from 0 at the branch itself.
    VerifyEvaluationMatches(branch);
    const RiskEvaluation evaluation(branch);
    // A risk outside the evaluated branch still gets the same values as asking the risk itself.
    const Risk& outside = *profile.RootRisk().SubriskAt(4)->SubriskAt(0);
    QCOMPARE(evaluation.RiskValue(outside), outside.CalculateRisk());
    QCOMPARE(evaluation.WeightPercentage(outside), outside.WeightPercentage());
    QCOMPARE(evaluation.ContributoryRisk(outside), outside.CalculateContributoryRisk());
}

void TestRiskModel::addEmployee() {
    CapturedLog captured;
    Profile profile;
    // Empty fields: the name field should get focus, but its text should not be selected.
    StaffResult result = AddEmployeeFromFields(profile, {}, &captured.log);
    QCOMPARE(result.Message, QStringLiteral("Please enter a name"));
    QVERIFY(result.FocusName && !result.SelectName);
    QVERIFY(profile.EmployeeList().empty());

    // Fields in order: name, title, telephone, department, notes, as the checks below read them
    // back.
    const EmployeeFields smith{QStringLiteral("Smith"), QStringLiteral("Director"), QStringLiteral("201"),
                               QStringLiteral("IT"), QStringLiteral("Line 1\r\nLine 2")};
    result = AddEmployeeFromFields(profile, smith, &captured.log);
    QVERIFY(result.Message.isEmpty());
    QVERIFY(result.Changed);
    QCOMPARE(result.Changed->Name, QStringLiteral("Smith"));
    QCOMPARE(result.Changed->Title, QStringLiteral("Director"));
    QCOMPARE(result.Changed->Telephone, QStringLiteral("201"));
    QCOMPARE(result.Changed->Department, QStringLiteral("IT"));
    QCOMPARE(result.Changed->Notes, QStringLiteral("Line 1\r\nLine 2"));
    QCOMPARE(profile.GetEmployeeByKey(result.Changed->Key), result.Changed);
    QVERIFY(profile.ProfileModified);

    // Clearing the flag first shows that the rejected duplicate leaves it unset.
    profile.ClearModified();
    // A name differing only in case counts as a duplicate; the name field gets focus and its text
    // is selected.
    result = AddEmployeeFromFields(profile, Named(QStringLiteral("smith")), &captured.log);
    QCOMPARE(result.Message, QStringLiteral("An employee with this name already exists"));
    QVERIFY(result.FocusName && result.SelectName);
    QCOMPARE(profile.EmployeeList().size(), size_t(1));
    QVERIFY(!profile.ProfileModified);

    // Names are taken as typed, blanks included.
    QVERIFY(
        AddEmployeeFromFields(profile, Named(QStringLiteral(" Smith ")), &captured.log).Message.isEmpty());
    // Only the two successful additions were logged; the rejections wrote nothing.
    QCOMPARE(captured.Lines(), QStringList({QStringLiteral("Employee 'Smith' created"),
                                            QStringLiteral("Employee ' Smith ' created")}));
}

void TestRiskModel::updateEmployee() {
    CapturedLog captured;
    Profile profile;
    Employee& smith = profile.CreateEmployee(QStringLiteral("Smith"));
    profile.CreateEmployee(QStringLiteral("Jones"));
    Risk& root = profile.RootRisk();
    // Manager slots hold the employee's name in mixed case across several branches, plus a longer
    // name that starts with it.
    root.SetManager(1, QStringLiteral("smith"));
    Risk& left = profile.CreateRisk(QStringLiteral("Left"), root);
    Risk& deep =
        profile.CreateRisk(QStringLiteral("Deep"), profile.CreateRisk(QStringLiteral("Right"), root));
    left.SetManager(2, QStringLiteral("SMITH"));
    left.SetManager(1, QStringLiteral("Jones"));
    deep.SetManager(1, QStringLiteral("Smith"));
    deep.SetManager(2, QStringLiteral("Smithers"));

    StaffResult result =
        UpdateEmployeeFromFields(profile, nullptr, Named(QStringLiteral("X")), &captured.log);
    QCOMPARE(result.Message, QStringLiteral("No employee is selected"));
    result = UpdateEmployeeFromFields(profile, &smith, {}, &captured.log);
    QCOMPARE(result.Message, QStringLiteral("Please enter a name"));
    QVERIFY(result.FocusName);
    result = UpdateEmployeeFromFields(profile, &smith, Named(QStringLiteral("JONES")), &captured.log);
    QCOMPARE(result.Message, QStringLiteral("An employee with this name already exists"));
    QVERIFY(result.FocusName && result.SelectName);
    QCOMPARE(smith.Name, QStringLiteral("Smith"));
    QVERIFY(captured.Lines().isEmpty());
    QVERIFY(!profile.ProfileModified);

    // Changing only the capitals of one's own name is allowed, and every branch follows.
    result =
        UpdateEmployeeFromFields(profile, &smith,
                                 {QStringLiteral("SMITH"), QStringLiteral("Head"), QStringLiteral("2 01"),
                                  QStringLiteral("Ops"), QStringLiteral("a\r\nb")},
                                 &captured.log);
    // Renaming to a new case of one's own name is allowed. Every manager slot equal to the old
    // name in any case takes the new name, while the longer name and the other manager stay as
    // they were.
    QVERIFY(result.Message.isEmpty());
    QCOMPARE(result.Changed, &smith);
    QCOMPARE(smith.Name, QStringLiteral("SMITH"));
    QCOMPARE(smith.Title, QStringLiteral("Head"));
    QCOMPARE(smith.Notes, QStringLiteral("a\r\nb"));
    QVERIFY(profile.ProfileModified);
    QCOMPARE(root.Manager(1), QStringLiteral("SMITH"));
    QCOMPARE(left.Manager(2), QStringLiteral("SMITH"));
    QCOMPARE(left.Manager(1), QStringLiteral("Jones"));
    QCOMPARE(deep.Manager(1), QStringLiteral("SMITH"));
    QCOMPARE(deep.Manager(2), QStringLiteral("Smithers"));
    // The notes' line break is a blank in the log line: one action, one line.
    QCOMPARE(captured.Lines().join(QStringLiteral("\r\n")),
             QStringLiteral("Employee 'Smith' changed to 'SMITH', 'Head', '2 01', 'Ops', 'a  b'"));
}

// The employee manages A in the first slot and B in the second; B's first slot names someone else.
void TestRiskModel::deleteEmployee() {
    CapturedLog captured;
    Profile profile;
    Employee& smith = profile.CreateEmployee(QStringLiteral("Smith"));
    Risk& root = profile.RootRisk();
    Risk& a = profile.CreateRisk(QStringLiteral("A"), root);
    Risk& b = profile.CreateRisk(QStringLiteral("B"), a);
    a.SetManager(1, QStringLiteral("sMITH"));
    b.SetManager(2, QStringLiteral("Smith"));
    b.SetManager(1, QStringLiteral("Jones"));

    QStringList questions;
    // answer builds a confirmation callback that records each question and returns a fixed reply.
    auto answer = [&questions](bool yes) {
        return [&questions, yes](const QString& question) {
            questions << question;
            return yes;
        };
    };
    // With no employee selected, the call returns before asking anything.
    StaffResult result = DeleteEmployee(profile, nullptr, true, answer(true), &captured.log);
    QCOMPARE(result.Message, QStringLiteral("No employee is selected"));
    QVERIFY(questions.isEmpty());

    // A declined question sets Cancelled and leaves the employee, the manager slots and the
    // modified flag unchanged.
    result = DeleteEmployee(profile, &smith, true, answer(false), &captured.log);
    QVERIFY(result.Cancelled);
    QCOMPARE(questions, QStringList({QStringLiteral("Are you sure that you want to delete 'Smith'?")}));
    QCOMPARE(profile.EmployeeList().size(), size_t(1));
    QCOMPARE(a.Manager(1), QStringLiteral("sMITH"));
    QVERIFY(!profile.ProfileModified);

    // Without confirmation nobody is asked.
    questions.clear();
    // With confirmation off, the callback is never called. Every slot matching the name in any
    // case is cleared, other slots are kept, and one line is logged.
    result = DeleteEmployee(profile, &smith, false, answer(false), &captured.log);
    QVERIFY(result.Message.isEmpty() && !result.Cancelled);
    QVERIFY(questions.isEmpty());
    QVERIFY(profile.EmployeeList().empty());
    QVERIFY(profile.ProfileModified);
    QVERIFY(a.Manager(1).isEmpty());
    QVERIFY(b.Manager(2).isEmpty());
    QCOMPARE(b.Manager(1), QStringLiteral("Jones"));
    QCOMPARE(captured.Lines(), QStringList({QStringLiteral("Employee 'Smith' deleted")}));

    // Confirmed deletion of another employee.
    Employee& jones = profile.CreateEmployee(QStringLiteral("Jones"));
    // A confirmed deletion clears the matching slot as well.
    result = DeleteEmployee(profile, &jones, true, answer(true), &captured.log);
    QVERIFY(result.Message.isEmpty() && !result.Cancelled);
    QVERIFY(b.Manager(1).isEmpty());
    QVERIFY(profile.EmployeeList().empty());
}

void TestRiskModel::deepTreeDoesNotExhaustTheStack() {
    // One chain of 100,000 levels below the root. Each call below walks it end to end and must
    // finish without running out of stack.
    constexpr int depth = 100000;
    Profile profile;
    Risk* bottom = &profile.RootRisk();
    for (int i = 1; i <= depth; ++i)
        bottom = &profile.CreateRisk(QStringLiteral("L%1").arg(i), *bottom);
    // The bottom leaf is eliminated, and each ancestor has only that one chain below it, so every
    // value up to the root is 0.
    bottom->SetIs100PerCentRisk(false);
    // Set in different capitals from the name given to ReplaceManagerName below, so the
    // replacement matches without regard to case.
    bottom->SetManager(1, QStringLiteral("Smith"));
    Risk& root = profile.RootRisk();
    QCOMPARE(root.CountSubriskTree(), double(depth + 1));
    QCOMPARE(root.CalculateRisk(), 0.0);
    QCOMPARE(root.SubriskAt(0)->CalculateContributoryRisk(), 0.0);
    QCOMPARE(root.CalculateBudget(), 0.0);
    QCOMPARE(profile.GetRiskByKey(bottom->Key()), bottom);
    QCOMPARE(FindRiskByKey(bottom->Key(), root), bottom);
    QVERIFY(bottom->FullName().endsWith(QStringLiteral("L99999 \\ L100000")));

    const RiskEvaluation evaluation(root);
    QCOMPARE(qsizetype(evaluation.Rows().size()), qsizetype(depth + 1));
    // Rows run in pre-order, so the last row is the bottom risk at depth 100,000, with the root at
    // 0.
    QCOMPARE(evaluation.Rows().back().depth, depth);
    QCOMPARE(evaluation.RiskValue(root), 0.0);

    int visited = 0;
    ForEachPostOrder(root, [&visited](const Risk&) { ++visited; });
    QCOMPARE(visited, depth + 1);
    ReplaceManagerName(root, QStringLiteral("SMITH"), QStringLiteral("Jones"));
    QCOMPARE(bottom->Manager(1), QStringLiteral("Jones"));

    {
        // The copy draws 100,001 fresh keys, and destroying it at the end of the block also has to
        // walk the whole chain.
        std::unique_ptr<Risk> copy = root.Clone(profile.Keys());
        QCOMPARE(copy->CountSubriskTree(), double(depth + 1));
        QCOMPARE(copy->CalculateRisk(), 0.0);
    } // the copy is destroyed here

    CapturedLog captured;
    // Removes L2 and everything below it: L2 to L100000 make 99,999 lines, with the deepest
    // written first.
    QVERIFY(root.SubriskAt(0)->RemoveSubrisk(root.SubriskAt(0)->SubriskAt(0)->Key(), &captured.log));
    const QStringList lines = captured.Lines();
    QCOMPARE(lines.size(), depth - 1);
    QCOMPARE(lines.first(), QStringLiteral("Deleted risk 'L100000'"));
    QCOMPARE(lines.last(), QStringLiteral("Deleted risk 'L2'"));

    // bottom still points at a removed risk, so the first pass attaches to the root instead. The
    // loop then builds a second chain of 100,000 unnamed risks for Reset to drop.
    for (int i = 1; i <= depth; ++i)
        bottom = &profile.CreateRisk(QString(), i == 1 ? root : *bottom);
    profile.Reset(); // drops the whole deep tree
    QCOMPARE(profile.RiskCount(), qsizetype(1));
}

void TestRiskModel::manySiblingsStayFast() {
    constexpr int count = 200000;
    Profile profile;
    Risk& root = profile.RootRisk();
    for (int i = 0; i < count; ++i) {
        Risk& risk = profile.CreateRisk(QStringLiteral("S%1").arg(i), root);
        // Even-numbered siblings are present, so half of the 200,000 equal weights count and the
        // root is worth 50.
        risk.SetIs100PerCentRisk(i % 2 == 0);
        if (i % 20000 == 0) // lookups between additions stay right
            QCOMPARE(profile.GetRiskByKey(risk.Key()), &risk);
    }
    QCOMPARE(root.SubriskCount(), count);
    QCOMPARE(root.CalculateRisk(), 50.0);
    // One weight in 200,000 is 0.0005%, which rounds down to 0.
    QCOMPARE(root.SubriskAt(count - 1)->WeightPercentage(), 0);
    QCOMPARE(profile.GetRiskByKey(root.SubriskAt(count - 1)->Key()), root.SubriskAt(count - 1));
    int siblings = 0;
    // GetIndex counts from 1, so the last sibling reports 200,000.
    QCOMPARE(root.SubriskAt(count - 1)->GetIndex(siblings), count);
    const RiskEvaluation evaluation(root);
    // Row 0 is the root and row 1 is S0. S0 is present, but as 1 of 100,000 present weights its
    // contribution rounds down to 0. Row 200,000 is the last sibling.
    QCOMPARE(evaluation.ContributoryRiskAt(1), 0.0);
    QCOMPARE(evaluation.WeightPercentageAt(count), 0);
    // Removes S100000 from the middle; the siblings before it keep their order.
    QVERIFY(root.RemoveSubrisk(root.SubriskAt(count / 2)->Key(), nullptr));
    QVERIFY(root.MakeSubrisksList().startsWith(QStringLiteral("S0; S1; S2")));
    // Quadratic work over 200,000 risks would take minutes, even in an optimised build.
}

// Generates a main that runs the test slots without a GUI application. Because the class with
// Q_OBJECT is declared in this source file, its meta-object code is included at the end.
QTEST_GUILESS_MAIN(TestRiskModel)
#include "TestRiskModel.moc"
