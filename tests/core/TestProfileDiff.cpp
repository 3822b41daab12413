/*
 * Tests the profile comparison and three-way merge by building profiles from short indented text
 * sketches and checking the reported changes, values and conflicts against expected text. Helpers
 * in the anonymous namespace turn each ProfileChange and MergeConflict into one string, so each
 * data row can state its expectation as newline-separated text. Each data function feeds rows to
 * the test slot of the same name. changes diffs two sketches, values checks computed risk values,
 * merge merges base, ours and theirs and checks the result left in ours, and mergeDepthLimit
 * checks the nesting limit during a merge.
 */
#include "SketchedProfileTexts.h"
#include "analysis/ProfileDiff.h"
#include "analysis/ProfileMerge.h"

#include <QtTest>

using namespace qrv;

namespace {

// Turns each change into one line, "kind risk", optionally followed by ":old>new" and " (n)", in
// the diff's own order, so a test can compare the whole diff as a string list.
QStringList ChangeLines(const ProfileDiff& diff)
{
    QStringList lines;
    for (const ProfileChange& change : diff.changes) {
        QString line = ChangeKindName(change.kind) + u' ' + change.risk;
        // The ":old>new" part is added only when at least one side has text, so a plain "added" or
        // "removed" line carries no colon.
        if (!change.oldValue.isEmpty() || !change.newValue.isEmpty())
            line += u':' + change.oldValue + QStringLiteral(">") + change.newValue;
        if (change.risks != 1)
            line += QStringLiteral(" (%1)").arg(change.risks);
        lines << line;
    }
    return lines;
}

QStringList ConflictLines(const std::vector<MergeConflict>& conflicts)
{
    QStringList lines;
    for (const MergeConflict& conflict : conflicts)
        lines << conflict.risk + u' ' + conflict.what + u':' + conflict.ours + u'|' + conflict.theirs;
    return lines;
}

QStringList Lines(const char* text)
{
    // SkipEmptyParts makes an empty expectation "" give an empty list, which is what a row with no
    // changes or no conflicts needs.
    return QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// Each private slot is a QtTest case, and each slot ending in _data supplies the rows for the slot
// of the same base name.
class TestProfileDiff : public QObject {
    Q_OBJECT
private slots:
    void changes_data();
    void changes();
    void values();
    void merge_data();
    void merge();
    void mergeDepthLimit_data();
    void mergeDepthLimit();
};

// Each row holds an old and a new sketch. One space of indentation is one level down, and each
// risk line holds a name, a weight and a present flag, where 0 reads back as "eliminated", plus
// optional key=value properties.
void TestProfileDiff::changes_data()
{
    QTest::addColumn<QString>("oldSketch");
    QTest::addColumn<QString>("newSketch");
    QTest::addColumn<QStringList>("expected");
    // The expected lines are written joined by newlines and split by Lines, so a row with several
    // changes stays on one string.
    auto row = [](const char* name, const char* oldSketch, const char* newSketch, const char* expected) {
        QTest::newRow(name) << QString::fromUtf8(oldSketch) << QString::fromUtf8(newSketch) << Lines(expected);
    };
    row("equal", "Top\n A 1 1\n B 2 1", "Top\n A 1 1\n B 2 1", "");
    // The top risk's own name follows the file's name: never a change.
    row("top name ignored", "Old\n A 1 1", "New\n A 1 1", "");
    // A1 is added alone under the existing A and comes first, and B is reported once for itself
    // and its two subrisks, hence "(3)".
    row("added with its subtree, after its parent's changes", "Top\n A 1 1", "Top\n A 1 1\n  A1 1 1\n B 1 1\n  B1 1 1\n  B2 1 1",
        "added Top \\ A \\ A1\nadded Top \\ B (3)");
    row("removed", "Top\n A 1 1\n  A1 1 1\n  A2 1 1\n B 1 1", "Top\n B 1 1", "removed Top \\ A (3)");
    row("renamed: same place, subrisks and properties", "Top\n A 3 1\n  A1 1 1\n B 1 1",
        "Top\n Z 3 1\n  A1 1 1\n B 1 1", "renamed Top \\ Z:A>Z");
    // Its place is most of what a plain risk is: renamed and reweighted, it is still the risk.
    row("renamed and changed", "Top\n A 3 1\n B 1 1", "Top\n Z 4 1\n B 1 1",
        "renamed Top \\ Z:A>Z\nweight Top \\ Z:3>4");
    row("moved to another parent", "Top\n A 1 1\n  X 2 1\n   X1 1 1\n B 1 1", "Top\n A 1 1\n B 1 1\n  X 2 1\n   X1 1 1",
        "moved Top \\ B \\ X:Top \\ A \\ X>Top \\ B \\ X");
    // D moves from the fourth place to the second, and only D is reported, although B and C also
    // shift down by one.
    row("moved to another position", "Top\n A 1 1\n B 1 1\n C 1 1\n D 1 1", "Top\n A 1 1\n D 1 1\n B 1 1\n C 1 1",
        "moved Top \\ D:position 4>position 2");
    // A risk added or removed moves none of its siblings.
    row("insertion moves nobody", "Top\n A 1 1\n B 1 1\n C 1 1", "Top\n N 2 1\n A 1 1\n C 1 1",
        "removed Top \\ B\nadded Top \\ N");
    // Siblings of one name pair by their order among that name.
    row("same names by order", "Top\n S 1 1\n S 2 1\n S 3 1", "Top\n S 1 1\n S 5 1",
        "removed Top \\ S\nweight Top \\ S:2>5");
    row("weight", "Top\n A 1 1", "Top\n A 7 1", "weight Top \\ A:1>7");
    row("tolerable", "Top\n A 1 1 tol=20", "Top\n A 1 1 tol=30", "tolerable Top \\ A:20%>30%");
    row("present", "Top\n A 1 1", "Top\n A 1 0", "present Top \\ A:present>eliminated");
    row("due date", "Top\n A 1 1", "Top\n A 1 1 due=01/02/2000", "due-date Top \\ A:(none)>01/02/2000");
    row("manager1", "Top\n A 1 1 m1=Ann", "Top\n A 1 1 m1=Bob", "manager1 Top \\ A:Ann>Bob");
    row("manager2", "Top\n A 1 1 m2=Ann", "Top\n A 1 1", "manager2 Top \\ A:Ann>(not set)");
    row("nature", "Top\n A 1 1 nature=Fire", "Top\n A 1 1 nature=Fire_and_flood", "nature Top \\ A:Fire>Fire and flood");
    // The new notes are cut after a fixed number of characters and ended with "...", so long texts
    // stay short in the line.
    row("notes, a long text cut", "Top\n A 1 1",
        "Top\n A 1 1 notes=Letters_sent_to_every_supplier_of_the_group_in_May_and_June",
        "notes Top \\ A:(empty)>Letters sent to every supplier of the gr...");
    row("budget notes", "Top\n A 1 1 btext=x", "Top\n A 1 1 btext=y", "budget-notes Top \\ A:x>y");
    row("budget", "Top\n A 1 1 budget=500", "Top\n A 1 1 budget=750.5", "budget Top \\ A:500>750.5");
    row("actual notes", "Top\n A 1 1 atext=x", "Top\n A 1 1", "actual-notes Top \\ A:x>(empty)");
    row("actual", "Top\n A 1 1", "Top\n A 1 1 actual=20", "actual Top \\ A:0>20");
    row("references", "Top\n A 1 1 url=http://a file=/b", "Top\n A 1 1 file=/b url=http://c",
        "reference-added Top \\ A:>http://c\nreference-removed Top \\ A:http://a>");
    row("reference of another kind", "Top\n A 1 1 file=x", "Top\n A 1 1 url=x",
        "reference-added Top \\ A:>x\nreference-removed Top \\ A:x>");
    row("references in another order", "Top\n A 1 1 file=/a url=http://b", "Top\n A 1 1 url=http://b file=/a",
        "reference-order Top \\ A:/a, http://b>http://b, /a");
    // Only an empty last line differs: the excerpt shows where.
    row("texts alike but for a last line", "Top\n A 1 1 nature=x", "Top\n A 1 1 nature=x\r\n",
        "nature Top \\ A:x>x\u21b5");
    row("renamed, moved and changed", "Top\n A 1 1\n  X 2 1 nature=Fire\n B 1 1", "Top\n A 1 1\n B 1 1\n  Y 3 1 nature=Fire",
        "renamed Top \\ B \\ Y:X>Y\nmoved Top \\ B \\ Y:Top \\ A \\ X>Top \\ B \\ Y\nweight Top \\ B \\ Y:2>3");
    row("top risk's property", "Top 1 1 tol=10\n A 1 1", "Top 1 1 tol=20\n A 1 1", "tolerable Top:10%>20%");
    row("staff", "staff: Ann, Bob\nTop\nemployee: Ann title=Clerk", "staff: Ann, Cy\nTop\nemployee: Ann title=Head",
        "employee-changed Ann (Title):Clerk>Head\nemployee-added Cy\nemployee-removed Bob");
}

// Both sketches are parsed into fresh profiles and diffed from old to new.
void TestProfileDiff::changes()
{
    QFETCH(QString, oldSketch);
    QFETCH(QString, newSketch);
    QFETCH(QStringList, expected);
    Profile oldProfile;
    Profile newProfile;
    Sketch(oldProfile, oldSketch);
    Sketch(newProfile, newSketch);
    const ProfileDiff diff = CompareProfiles(oldProfile, newProfile);
    QCOMPARE(ChangeLines(diff), expected);
    // Equal() must agree with the list, so it is true exactly when the row expects no change
    // lines.
    QCOMPARE(diff.Equal(), expected.isEmpty());
}

// Only A, A1 and A2 change value here, while B stays eliminated and C keeps its value at a higher
// weight.
void TestProfileDiff::values()
{
    // A: 100 -> 0 by eliminating A1 and A2; the top risk from 100 x 1 + 0 x 1 / 2 = 50 to 0.
    // B's value stays; C (weight only) stays 100: neither is listed.
    Profile oldProfile;
    Profile newProfile;
    Sketch(oldProfile, QString::fromUtf8("Top\n A 1 1\n  A1 1 1\n  A2 1 1\n B 1 0\n C 1 1"));
    Sketch(newProfile, QString::fromUtf8("Top\n A 1 1\n  A1 1 0\n  A2 1 0\n B 1 0\n C 2 1"));
    const ProfileDiff diff = CompareProfiles(oldProfile, newProfile);
    // The asserted top values agree with a weight-averaged mean of the subrisk values, truncated
    // to an integer: old (100 + 0 + 100) / 3 gives 66, and new (0 + 0 + 2 × 100) / 4 gives 50.
    QCOMPARE(diff.oldTopValue, 66);
    QCOMPARE(diff.newTopValue, 50);
    QStringList values;
    // Although the top risk's value changes, it is not in diff.values, which the expected list
    // below relies on. The top value is only reported through oldTopValue and newTopValue.
    for (const ValueChange& value : diff.values)
        values << QStringLiteral("%1 %2>%3").arg(value.risk).arg(value.oldValue).arg(value.newValue);
    QCOMPARE(values, QStringList({QStringLiteral("Top \\ A 100>0"), QStringLiteral("Top \\ A \\ A1 100>0"),
                                  QStringLiteral("Top \\ A \\ A2 100>0")}));
}

// Each row gives base, ours and theirs sketches, the sketch the merged profile must equal, and the
// expected conflict lines. Where the sides conflict, the expected sketch keeps the value from
// ours.
void TestProfileDiff::merge_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("conflicts");
    auto row = [](const char* name, const char* base, const char* ours, const char* theirs, const char* expected,
                  const char* conflicts) {
        QTest::newRow(name) << QString::fromUtf8(base) << QString::fromUtf8(ours) << QString::fromUtf8(theirs)
                            << QString::fromUtf8(expected) << Lines(conflicts);
    };
    // Most rows vary this shared base, which has a staff line, a manager and a tolerance on A, and
    // a subrisk under each of A and B.
    const char* base = "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n B 2 1\n  B1 1 1\n C 3 1";
    row("nothing changed", base, base, base, base, "");
    row("theirs only: a weight", base, base, "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n B 5 1\n  B1 1 1\n C 3 1",
        "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n B 5 1\n  B1 1 1\n C 3 1", "");
    row("one side each: a weight and a new subrisk",
        base, "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n B 5 1\n  B1 1 1\n C 3 1",
        "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n  A2 4 1\n B 2 1\n  B1 1 1\n C 3 1",
        "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n  A2 4 1\n B 5 1\n  B1 1 1\n C 3 1", "");
    row("both the same change, taken once",
        base, "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n  N 1 1\n B 2 1\n  B1 1 1\n C 9 1",
        "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n  N 1 1\n B 2 1\n  B1 1 1\n C 9 1",
        "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n  N 1 1\n B 2 1\n  B1 1 1\n C 9 1", "");
    // Both sides changed B's weight from 2, so the merged profile keeps ours (4) and the conflict
    // lists 4|5.
    row("conflict: weight", base, "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n B 4 1\n  B1 1 1\n C 3 1",
        "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n B 5 1\n  B1 1 1\n C 3 1",
        "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n B 4 1\n  B1 1 1\n C 3 1", "Top \\ B weight:4|5");
    // The tolerance conflicts and keeps ours' 20%. The manager was changed only by theirs, so Bob
    // is taken with no conflict.
    row("conflict: tolerable, and a manager taken from theirs",
        base, "staff: Ann, Bob\nTop\n A 1 1 tol=20 m1=Ann\n  A1 1 1\n B 2 1\n  B1 1 1\n C 3 1",
        "staff: Ann, Bob\nTop\n A 1 1 tol=30 m1=Bob\n  A1 1 1\n B 2 1\n  B1 1 1\n C 3 1",
        "staff: Ann, Bob\nTop\n A 1 1 tol=20 m1=Bob\n  A1 1 1\n B 2 1\n  B1 1 1\n C 3 1", "Top \\ A tolerable:20%|30%");
    row("conflict: nature", "Top\n A 1 1", "Top\n A 1 1 nature=ours", "Top\n A 1 1 nature=theirs",
        "Top\n A 1 1 nature=ours", "Top \\ A nature:ours|theirs");
    // The two sides changed different properties of A, so both are merged with no conflict.
    row("conflict: eliminated against a due date: both taken", "Top\n A 1 1", "Top\n A 1 0",
        "Top\n A 1 1 due=01/01/2001", "Top\n A 1 0 due=01/01/2001", "");
    row("conflict: name", "Top\n A 1 1\n  A1 1 1", "Top\n X 1 1\n  A1 1 1", "Top\n Y 1 1\n  A1 1 1",
        "Top\n X 1 1\n  A1 1 1", "Top \\ A name:X|Y");
    row("rename on theirs, weight below on ours", "Top\n A 1 1\n  A1 1 1", "Top\n A 1 1\n  A1 5 1",
        "Top\n Z 1 1\n  A1 1 1", "Top\n Z 1 1\n  A1 5 1", "");
    row("removed by theirs, untouched by ours", base, base, "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n C 3 1",
        "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n C 3 1", "");
    row("several removed by theirs under one parent", "Top\n A 1 1\n B 2 1\n C 3 1\n D 4 1\n E 5 1",
        "Top\n A 1 1\n B 2 1\n C 3 1\n D 4 1\n E 5 1", "Top\n A 1 1\n C 3 1\n E 5 1", "Top\n A 1 1\n C 3 1\n E 5 1", "");
    row("removed by theirs against changed by ours", base,
        "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n B 2 1\n  B1 7 1\n C 3 1",
        "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n C 3 1",
        "staff: Ann, Bob\nTop\n A 1 1 tol=10 m1=Ann\n  A1 1 1\n B 2 1\n  B1 7 1\n C 3 1", "Top \\ B removed:changed|removed");
    row("removed by ours against changed by theirs", "Top\n A 1 1\n B 1 1", "Top\n A 1 1", "Top\n A 1 1\n B 1 0",
        "Top\n A 1 1", "Top \\ B removed:removed|changed");
    // Both sides added an N, each with a different weight, so they count as one addition that
    // differs. Ours' N is kept.
    row("added differently under one name", "Top\n A 1 1", "Top\n A 1 1\n N 1 1", "Top\n A 1 1\n N 2 1",
        "Top\n A 1 1\n N 1 1", "Top \\ N added:added|added differently");
    row("added by theirs after its sibling", "Top\n A 1 1\n B 1 1", "Top\n A 1 1\n O 1 1\n B 1 1",
        "Top\n A 1 1\n B 1 1\n T 1 1\n  T1 1 1", "Top\n A 1 1\n O 1 1\n B 1 1\n T 1 1\n  T1 1 1", "");
    row("several added by theirs under one parent", "Top\n A 1 1\n B 1 1", "Top\n A 1 1\n B 1 1\n O 1 1",
        "Top\n X 1 1\n A 1 1\n Y 2 1\n Z 3 1\n B 1 1\n W 4 1",
        "Top\n X 1 1\n A 1 1\n Y 2 1\n Z 3 1\n B 1 1\n W 4 1\n O 1 1", "");
    row("moved by theirs", "Top\n A 1 1\n  X 1 1\n B 1 1", "Top\n A 3 1\n  X 1 1\n B 1 1",
        "Top\n A 1 1\n B 1 1\n  X 1 1", "Top\n A 3 1\n B 1 1\n  X 1 1", "");
    row("reordered by theirs", "Top\n A 1 1\n B 1 1\n C 1 1", "Top\n A 1 1\n B 1 1\n N 1 1\n C 1 1",
        "Top\n C 1 1\n A 1 1\n B 1 1", "Top\n C 1 1\n A 1 1\n N 1 1\n B 1 1", "");
    // Different orders of the same siblings give a single conflict on the parent, and ours' order
    // is kept.
    row("conflict: reordered on both sides", "Top\n A 1 1\n B 1 1\n C 1 1", "Top\n B 1 1\n A 1 1\n C 1 1",
        "Top\n C 1 1\n A 1 1\n B 1 1", "Top\n B 1 1\n A 1 1\n C 1 1", "Top order:ours|theirs");
    // Namesakes are told apart by what they are, not by their order among the namesakes.
    row("namesakes moved by both sides", "Top\n P 1 1\n  Same 1 1 nature=i0\n  Same 1 1 nature=i1\n  Same 1 1 nature=i2\n Q 1 1",
        "Top\n P 1 1\n  Same 1 1 nature=i0\n  Same 1 1 nature=i2\n Q 1 1\n  Same 1 1 nature=i1",
        "Top\n P 1 1\n  Same 1 1 nature=i1\n  Same 1 1 nature=i2\n Q 1 1\n  Same 1 1 nature=i0",
        "Top\n P 1 1\n  Same 1 1 nature=i2\n Q 1 1\n  Same 1 1 nature=i0\n  Same 1 1 nature=i1", "");
    row("namesake removed against changed", "Top\n Payroll 1 1 nature=first\n Payroll 1 1 nature=second",
        "Top\n Payroll 1 1 nature=second", "Top\n Payroll 5 1 nature=first\n Payroll 1 1 nature=second",
        "Top\n Payroll 1 1 nature=second", "Top \\ Payroll removed:removed|changed");
    // A rename together with other changes is still the same risk.
    row("renamed and reweighted against an added namesake", "Top\n Suppliers 1 1\n  Steel 1 1 budget=9000",
        "Top\n Suppliers 1 1\n  Steel 1 1 budget=9000\n  Strip 1 1", "Top\n Suppliers 1 1\n  Strip 2 1 budget=9000",
        "Top\n Suppliers 1 1\n  Strip 2 1 budget=9000\n  Strip 1 1", "");
    row("budget against rename and weight", "Top\n Billing 1 1 nature=Invoices\n Other 1 1",
        "Top\n Billing 1 1 nature=Invoices budget=50\n Other 1 1", "Top\n Invoicing 3 1 nature=Invoices\n Other 1 1",
        "Top\n Invoicing 3 1 nature=Invoices budget=50\n Other 1 1", "");
    row("renamed and reweighted differently", "Top\n A 1 1 nature=x", "Top\n B 2 1 nature=x", "Top\n C 3 1 nature=x",
        "Top\n B 2 1 nature=x", "Top \\ A name:B|C\nTop \\ A weight:2|3");
    row("removed against renamed and changed", "Top\n A 1 1 nature=x\n K 1 1", "Top\n K 1 1",
        "Top\n Z 2 1 nature=x\n K 1 1", "Top\n K 1 1", "Top \\ A removed:removed|changed");
    row("weight against rename and a new namesake", "Top\n Power 1 1 nature=Mains", "Top\n Power 4 1 nature=Mains",
        "Top\n Networks 1 1 nature=Mains\n Power 1 1", "Top\n Networks 4 1 nature=Mains\n Power 1 1", "");
    row("removed against moved", "Top\n A 1 1\n  X 1 1 nature=x\n B 1 1", "Top\n A 1 1\n B 1 1",
        "Top\n A 1 1\n B 1 1\n  X 1 1 nature=x", "Top\n A 1 1\n B 1 1", "Top \\ A \\ X removed:removed|moved");
    row("moved against removed", "Top\n A 1 1\n  X 1 1 nature=x\n B 1 1", "Top\n A 1 1\n B 1 1\n  X 1 1 nature=x",
        "Top\n A 1 1\n B 1 1", "Top\n A 1 1\n B 1 1\n  X 1 1 nature=x", "Top \\ A \\ X removed:moved|removed");
    row("the same namesakes added on both sides", "Top\n A 1 1", "Top\n A 1 1\n  N 1 1\n  N 2 1",
        "Top\n A 1 1\n  N 1 1\n  N 2 1", "Top\n A 1 1\n  N 1 1\n  N 2 1", "");
    row("both reordered alike", "Top\n A 1 1\n B 1 1\n C 1 1", "Top\n C 1 1\n A 1 1\n B 1 1",
        "Top\n C 1 1\n A 1 1\n B 1 1", "Top\n C 1 1\n A 1 1\n B 1 1", "");
    row("references reordered by theirs", "Top\n A 1 1 file=/a file=/b", "Top\n A 1 1 file=/a file=/b",
        "Top\n A 1 1 file=/b file=/a", "Top\n A 1 1 file=/b file=/a", "");
    // An employee one side removed and the other made a manager stays.
    row("manager against a removed employee", "staff: Ann, Bob\nTop\n A 1 1", "staff: Ann, Bob\nTop\n A 1 1 m1=Bob",
        "staff: Ann\nTop\n A 1 1", "staff: Ann, Bob\nTop\n A 1 1 m1=Bob", "Bob employee removed:manager of a risk|removed");
    row("removed employee against a manager", "staff: Ann, Bob\nTop\n A 1 1", "staff: Ann\nTop\n A 1 1",
        "staff: Ann, Bob\nTop\n A 1 1 m1=Bob", "staff: Ann, Bob\nTop\n A 1 1 m1=Bob", "Bob employee removed:removed|manager of a risk");
    row("staff by name", "staff: Ann, Bob\nTop\nemployee: Ann title=Clerk",
        "staff: Ann, Bob, Di\nTop\nemployee: Ann title=Clerk phone=12",
        "staff: Ann, Cy\nTop\nemployee: Ann title=Head",
        "staff: Ann, Di, Cy\nTop\nemployee: Ann title=Head phone=12", "");
    row("conflict: staff", "staff: Ann\nTop\nemployee: Ann title=Clerk", "staff: Ann\nTop\nemployee: Ann title=Head",
        "staff: Ann\nTop\nemployee: Ann title=Boss", "staff: Ann\nTop\nemployee: Ann title=Head",
        "Ann employee Title:Head|Boss");
}

// MergeProfiles writes its result into oursProfile, which is why the checks below read oursProfile
// and leave base and theirs alone.
void TestProfileDiff::merge()
{
    QFETCH(QString, base);
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(QString, expected);
    QFETCH(QStringList, conflicts);
    Profile baseProfile;
    Profile oursProfile;
    Profile theirsProfile;
    Profile expectedProfile;
    Sketch(baseProfile, base);
    Sketch(oursProfile, ours);
    Sketch(theirsProfile, theirs);
    Sketch(expectedProfile, expected);
    const QStringList found = ConflictLines(MergeProfiles(baseProfile, oursProfile, theirsProfile));
    // The found conflicts are printed before the comparison, so a failing row shows its full list
    // in the test log.
    if (found != conflicts)
        qWarning() << found;
    QCOMPARE(found, conflicts);
    // Nothing differs, not even the order of the subrisks or the staff.
    QCOMPARE(ChangeLines(CompareProfiles(expectedProfile, oursProfile)), QStringList());
    // The staff order is compared separately as names, because the expected staff order, such as
    // "Ann, Di, Cy", must match exactly.
    QStringList staff;
    for (const auto& employee : oursProfile.EmployeeList())
        staff << employee->Name;
    QStringList expectedStaff;
    for (const auto& employee : expectedProfile.EmployeeList())
        expectedStaff << employee->Name;
    QCOMPARE(staff, expectedStaff);
    // The index of the merged tree knows every risk (parents and keys hold).
    qsizetype count = 0;
    // A pre-order walk over the merged tree checks that looking up each risk's key returns that
    // very object.
    ForEachPreOrder(oursProfile.RootRisk(), [&](const Risk& risk, int) {
        ++count;
        QCOMPARE(oursProfile.GetRiskByKey(risk.Key()), &risk);
    });
    // The profile's risk count must equal the number of risks reached from the root, so the merged
    // tree and the count agree.
    QCOMPARE(oursProfile.RiskCount(), count);
}

// Each row tries a depth either at the nesting limit or one level past it, reached either by
// adding a new risk or by moving one.
void TestProfileDiff::mergeDepthLimit_data()
{
    QTest::addColumn<bool>("move"); // else an add
    QTest::addColumn<int>("reached");
    QTest::newRow("add to level 1,000") << false << MaximumNestingLevels;
    QTest::newRow("add to level 1,001") << false << MaximumNestingLevels + 1;
    QTest::newRow("move to level 1,000") << true << MaximumNestingLevels;
    QTest::newRow("move to level 1,001") << true << MaximumNestingLevels + 1;
}

// Only theirs deepens the tree, so the merge either takes that change without conflict or refuses
// it with one conflict.
void TestProfileDiff::mergeDepthLimit()
{
    QFETCH(bool, move);
    QFETCH(int, reached);
    // A chain down to level `reached` - 1, and a leaf under the top risk.
    auto chain = [reached](Profile& profile) {
        profile.Reset();
        Risk* risk = &profile.RootRisk();
        for (int level = 2; level < reached; ++level)
            risk = &profile.CreateRisk(QStringLiteral("L%1").arg(level), *risk);
        // The leaf sits directly under the top risk, so a move can take it from there to the
        // bottom of the chain.
        profile.CreateRisk(QStringLiteral("Leaf"), profile.RootRisk()).Nature() = QStringLiteral("leaf");
        return risk;
    };
    Profile base;
    Profile ours;
    Profile theirs;
    chain(base);
    chain(ours);
    // Only theirs' bottom is needed, because theirs is the only side changed.
    Risk* bottom = chain(theirs);
    if (move) {
        Risk& top = theirs.RootRisk();
        // The leaf is the top risk's last subrisk, and it is moved under the bottom of the chain.
        // For example, with reached = 5 the chain ends at L4 on level 4, so the leaf lands on
        // level 5.
        bottom->AddSubrisk(top.TakeSubrisk(top.SubriskCount() - 1));
    } else {
        theirs.CreateRisk(QStringLiteral("New"), *bottom);
    }
    const std::vector<MergeConflict> conflicts = MergeProfiles(base, ours, theirs);
    // A depth equal to MaximumNestingLevels is still allowed, and only one level more is refused.
    const bool fits = reached <= MaximumNestingLevels;
    QCOMPARE(conflicts.size(), size_t(fits ? 0 : 1));
    // When it fits, the tree grows to reached levels. When it is refused, the tree stays at the
    // chain's reached - 1 levels, so the change from theirs is left out of ours.
    QCOMPARE(ours.RootRisk().SubtreeLevels(), fits ? reached : reached - 1);
    if (!fits)
        QCOMPARE(conflicts.front().theirs, QStringLiteral("nested too deep"));
}

// This runs the tests without creating a GUI application. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestProfileDiff)
#include "TestProfileDiff.moc"
