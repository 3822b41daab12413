// Three-way merges of random profiles under random edit scripts, seeded and repeatable. Every risk
// carries a hidden tag kept beside the tree (keyed by the risk in memory), so the checks follow
// identity while the pairing sees only what a user sees. To look into a failing seed:
// QRV_FIRST_SEED=N QRV_CASES=1 QRV_SHOW_CASE=1 test_merge_properties (prints the trees and scripts).
#include "analysis/ProfileDiff.h"
#include "analysis/ProfileMerge.h"
#include "model/Employee.h"
#include "model/Profile.h"
#include "model/Risk.h"
#include "profile/ProfileReader.h"
#include "profile/ProfileWriter.h"
#include "report/PropertyFlags.h"
#include "util/TextCodec.h"

#include <QtTest>

#include <map>
#include <random>
#include <set>

using namespace qrv;

namespace {

// Number of seeds run when QRV_CASES is not set to a positive value; each seed gives one base tree
// and two edit scripts.
constexpr int kCases = 2000;
// Deepest level a generated or added risk may take, counting the top risk as level 1; moves may go
// two levels past it.
constexpr int kMaxDepth = 8;

// A profile with its tag maps, kept as inverses of each other by Tag and Untag; a risk with no
// entry, such as one the merge created, reads as tag -1.
struct Tagged {
    Profile profile;
    // Keys are addresses, so an entry has to go before its risk is destroyed, or a later risk at
    // the same address would inherit the tag.
    std::unordered_map<const Risk*, int> tagOf;
    std::unordered_map<int, Risk*> riskOf;

    // Called for every risk generated, added or copied, so each can be found by tag on every side.
    void Tag(Risk& risk, int tag)
    {
        tagOf[&risk] = tag;
        riskOf[tag] = &risk;
    }
    // Removes the tags of a whole subtree, top included, walking it pre-order; Apply calls it
    // before the subtree is taken out and destroyed, while the pointers still lead to live risks.
    void Untag(const Risk& top)
    {
        ForEachPreOrder(top, [this](const Risk& risk, int) {
            const auto it = tagOf.find(&risk);
            if (it != tagOf.end()) {
                riskOf.erase(it->second);
                tagOf.erase(it);
            }
        });
    }
    // -1 marks a risk with no tag: a copy the merge made, which Picture prints as such and the tag
    // checks skip.
    int TagOf(const Risk* risk) const
    {
        const auto it = tagOf.find(risk);
        return it == tagOf.end() ? -1 : it->second;
    }
};

// "Same" appears twice, so one pick in three gives it and sibling risks often share a name, which
// the pairing has to cope with; the other names repeat too, since there are only five distinct
// ones.
const QStringList kNames = {QStringLiteral("Same"), QStringLiteral("Same"), QStringLiteral("Power"),
                            QStringLiteral("Billing"), QStringLiteral("Steel"), QStringLiteral("Payroll")};
// Employees a generated profile may have; StaffAdd appends "x" to one of these, so an added name
// never matches an original one.
const QStringList kStaff = {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy"), QStringLiteral("Di")};

// Uniform integer from 0 to below - 1; below must be at least 1, which is why callers check for
// empty staff or too few subrisks first.
int Pick(std::mt19937& rng, int below)
{
    return int(std::uniform_int_distribution<int>(0, below - 1)(rng));
}

// Names in the order of the profile's employee list; the pool for managers and for staff edits.
QStringList StaffNames(const Profile& profile)
{
    QStringList names;
    for (const auto& employee : profile.EmployeeList())
        names << employee->Name;
    return names;
}

// Weight 1 to 5, present four times in five, tolerable level 0 to 100 in steps of 10; then a
// nature (four in five), a budget 0 to 4900 in hundreds (one in three), a primary manager (one in
// three, only with staff) and one reference, file or URL at even odds (one in five).
void RandomProperties(std::mt19937& rng, Risk& risk, const QStringList& staff)
{
    risk.SetWeight(std::int16_t(1 + Pick(rng, 5)));
    risk.SetIs100PerCentRisk(Pick(rng, 5) != 0);
    risk.SetTolerableRisk(10 * Pick(rng, 11));
    if (Pick(rng, 5) != 0)
        risk.Nature() = QStringLiteral("definition %1").arg(Pick(rng, 100000));
    if (Pick(rng, 3) == 0)
        risk.BudgetValue = 100 * Pick(rng, 50);
    if (!staff.isEmpty() && Pick(rng, 3) == 0)
        risk.SetManager(1, staff[Pick(rng, int(staff.size()))]);
    if (Pick(rng, 5) == 0)
        risk.References().append(Reference{QStringLiteral("/docs/%1").arg(Pick(rng, 100000)), Pick(rng, 2) == 0});
}

// The same seed gives the same profile: base, ours and theirs start alike.
void Generate(unsigned seed, Tagged& out)
{
    // Seeded with the seed itself; randomMerges draws the scripts from a separate generator, so
    // the three trees of a case stay identical.
    std::mt19937 rng(seed);
    // The fifth power skews sizes small: u = 0.5 gives 5 + int(295 x 0.03125) = 5 + 9 = 14 tags,
    // and u just below 1 gives at most 299.
    const int count = 5 + int(295 * std::pow(std::uniform_real_distribution<double>(0, 1)(rng), 5));
    // Reset lets a Tagged be regenerated in place; the top risk takes tag 0.
    out.profile.Reset();
    out.profile.RootRisk().Name() = QStringLiteral("Top");
    out.Tag(out.profile.RootRisk(), 0);
    for (const QString& name : kStaff) {
        // Each employee of kStaff is added at even odds, so a profile may have no staff at all.
        if (Pick(rng, 2) == 0)
            out.profile.CreateEmployee(name).Title = QStringLiteral("title %1").arg(Pick(rng, 9));
    }
    const QStringList staff = StaffNames(out.profile);
    // Candidate parents with their levels, the top at level 1.
    std::vector<std::pair<Risk*, int>> risks{{&out.profile.RootRisk(), 1}};
    for (int tag = 1; tag < count; ++tag) {
        auto [parent, depth] = risks[size_t(Pick(rng, int(risks.size())))];
        // A parent already at the deepest level wastes this tag, so tags can have gaps and the
        // tree can hold fewer than count risks.
        if (depth >= kMaxDepth)
            continue;
        Risk& risk = out.profile.CreateRisk(kNames[Pick(rng, int(kNames.size()))], *parent);
        RandomProperties(rng, risk, staff);
        out.Tag(risk, tag);
        risks.emplace_back(&risk, depth + 1);
    }
}

// The order matters: MakeScript draws a kind as a number below 13 and treats every kind before
// StaffAdd as a risk edit.
enum class EditKind { Weight, Nature, Present, Manager, Reference, Rename, Add, Delete, Move, Reorder, StaffAdd, StaffChange, StaffRemove };

struct Edit {
    EditKind kind = EditKind::Weight;
    int tag = 0;    // the risk edited (the parent for an add or a reorder)
    int target = 0; // a move's new parent
    int index = 0;  // where an add or a move goes; a reorder's first position
    int value = 0;  // a number set; a reorder's second position
    QString text;   // a text set; a name
    int newTag = 0; // the tag of an added risk
};

// touched holds the keys of everything an edit could collide on with the other side's edits;
// subject counts, per tag, the edits that changed that risk itself.
struct Script {
    std::vector<Edit> edits;
    std::set<QString> touched; // "r<tag>" and "s<employee>"
    std::map<int, int> subject; // edits that change a risk itself, by tag
};

// Replays an edit on any side that holds its tags: once on the side the script is drawn for, and
// again onto a copy of ours when the scripts are disjoint.
void Apply(Tagged& side, const Edit& e)
{
    // Staff edits carry the tag of whatever risk was drawn, which may be absent on the side
    // replayed; they never use this pointer.
    Risk* risk = side.riskOf.count(e.tag) ? side.riskOf.at(e.tag) : nullptr;
    switch (e.kind) {
    case EditKind::Weight: risk->SetWeight(std::int16_t(e.value)); break;
    case EditKind::Nature: risk->Nature() = e.text; break;
    case EditKind::Present: risk->SetIs100PerCentRisk(e.value != 0); break;
    case EditKind::Manager: risk->SetManager(1, e.text); break;
    case EditKind::Reference: risk->References().append(Reference{e.text, false}); break;
    case EditKind::Rename: risk->Name() = e.text; break;
    case EditKind::Add: {
        // Added risks get a nature naming their tag, so two adds with the same name and weight
        // still differ in what the pairing sees.
        auto added = std::make_unique<Risk>(side.profile.MakeNewKey(), e.text);
        added->SetWeight(std::int16_t(e.value));
        added->Nature() = QStringLiteral("added %1").arg(e.newTag);
        // InsertSubrisk returns the inserted risk, which takes the new tag; the index was drawn
        // between 0 and the parent's subrisk count.
        side.Tag(risk->InsertSubrisk(e.index, std::move(added)), e.newTag);
        break;
    }
    case EditKind::Delete:
        // Untag comes first: the risk taken out is dropped at the end of the next statement, and
        // with it every risk of its subtree.
        side.Untag(*risk);
        risk->Parent()->TakeSubrisk(SiblingPosition(*risk));
        break;
    case EditKind::Move: {
        std::unique_ptr<Risk> taken = risk->Parent()->TakeSubrisk(SiblingPosition(*risk));
        Risk* target = side.riskOf.at(e.target);
        // The index was drawn against the side the script was made on; replayed onto a copy of
        // ours, the target can have fewer subrisks, so the index is limited to the count.
        target->InsertSubrisk(std::min(e.index, target->SubriskCount()), std::move(taken));
        break;
    }
    // index and value are the two positions, both below the subrisk count when drawn.
    case EditKind::Reorder: risk->MoveSubrisk(e.index, e.value); break;
    case EditKind::StaffAdd: side.profile.CreateEmployee(e.text).Title = QStringLiteral("new"); break;
    case EditKind::StaffChange: side.profile.FindEmployeeByName(e.text)->Telephone = QString::number(e.value); break;
    // MakeScript removes only employees no risk names as manager.
    case EditKind::StaffRemove: side.profile.RemoveEmployee(side.profile.FindEmployeeByName(e.text)->Key); break;
    }
}

// Whether any risk names the employee as primary or secondary manager, ignoring capitals.
bool UsedAsManager(const Profile& profile, const QString& name)
{
    bool used = false;
    ForEachPreOrder(profile.RootRisk(), [&](const Risk& risk, int) {
        used = used || risk.Manager(1).compare(name, Qt::CaseInsensitive) == 0 ||
               risk.Manager(2).compare(name, Qt::CaseInsensitive) == 0;
    });
    return used;
}

// Picks `count` edits one by one on the side as it stands, applying each.
Script MakeScript(std::mt19937& rng, Tagged& side, int count, int firstNewTag)
{
    Script script;
    int newTag = firstNewTag;
    auto touchRisk = [&script](int tag) { script.touched.insert(QStringLiteral("r%1").arg(tag)); };
    // At most 50 draws, counting those skipped by continue, so a script can end with fewer than
    // count edits, even none.
    for (int made = 0, tries = 0; made < count && tries < 50; ++tries) {
        std::vector<std::pair<Risk*, int>> risks; // with depth
        // Rebuilt on each draw because the previous edit may have added, moved or removed risks.
        WalkPreOrder(side.profile.RootRisk(), [&risks](Risk& risk, int depth) { risks.emplace_back(&risk, depth + 1); });
        auto [risk, depth] = risks[size_t(Pick(rng, int(risks.size())))];
        const int tag = side.tagOf.at(risk);
        const bool top = risk->Parent() == nullptr;
        const QStringList staff = StaffNames(side.profile);
        Edit e;
        // 13 is the number of kinds, so each kind is drawn with even odds.
        e.kind = EditKind(Pick(rng, 13));
        e.tag = tag;
        // Tags of risks this edit touches; the drawn risk itself unless the case changes it.
        std::vector<int> touched{tag};
        switch (e.kind) {
        // Cycles through 1 to 5, so a weight in that range always changes: 3 becomes 4 and 5
        // becomes 1.
        case EditKind::Weight: e.value = risk->Weight() % 5 + 1; break;
        case EditKind::Nature: e.text = QStringLiteral("edited %1").arg(Pick(rng, 100000)); break;
        // Toggles the mark so the edit is a change.
        case EditKind::Present: e.value = risk->Is100PerCentRisk() ? 0 : 1; break;
        case EditKind::Manager:
            if (staff.isEmpty())
                continue;
            e.text = staff[Pick(rng, int(staff.size()))];
            // Setting the same manager would change nothing, so the draw is skipped.
            if (e.text == risk->Manager(1))
                continue;
            // The employee is touched too, so the other side changing or removing them makes the
            // scripts overlap.
            script.touched.insert(u's' + e.text);
            break;
        case EditKind::Reference: e.text = QStringLiteral("/added/%1").arg(Pick(rng, 100000)); break;
        case EditKind::Rename:
            e.text = kNames[Pick(rng, int(kNames.size()))];
            // The top risk keeps its name, and a rename to the same name would change nothing.
            if (top || e.text == risk->Name())
                continue;
            break;
        case EditKind::Add:
            // The new risk would lie one level below the deepest allowed.
            if (depth >= kMaxDepth)
                continue;
            e.text = kNames[Pick(rng, int(kNames.size()))];
            // Any position from before the first subrisk to after the last.
            e.index = Pick(rng, risk->SubriskCount() + 1);
            e.value = 1 + Pick(rng, 5);
            // Added tags count up from firstNewTag, 100000 for ours and 200000 for theirs, so a
            // tag also tells which side added a risk.
            e.newTag = newTag++;
            break;
        case EditKind::Delete:
            if (top)
                continue;
            // A delete touches the whole subtree and the parent that loses a subrisk.
            ForEachPreOrder(*risk, [&](const Risk& r, int) { touched.push_back(side.tagOf.at(&r)); });
            touched.push_back(side.tagOf.at(risk->Parent()));
            break;
        case EditKind::Move: {
            if (top)
                continue;
            std::set<const Risk*> inside;
            ForEachPreOrder(*risk, [&inside](const Risk& r, int) { inside.insert(&r); });
            const auto [target, targetDepth] = risks[size_t(Pick(rng, int(risks.size())))];
            // A target inside the moved subtree would make a cycle, the current parent would make
            // it a reorder, and the total may not pass kMaxDepth + 2: a target at level 9 with a
            // subtree of 2 levels gives 11, over 10, so that draw is skipped.
            if (inside.count(target) || target == risk->Parent() || targetDepth + risk->SubtreeLevels() > kMaxDepth + 2)
                continue;
            e.target = side.tagOf.at(target);
            e.index = Pick(rng, target->SubriskCount() + 1);
            // The old parent loses a subrisk, and every risk from the target up to the top gains
            // one below it.
            touched.push_back(side.tagOf.at(risk->Parent()));
            for (const Risk* up = target; up; up = up->Parent())
                touched.push_back(side.tagOf.at(up));
            break;
        }
        case EditKind::Reorder:
            if (risk->SubriskCount() < 2)
                continue;
            // Both positions are drawn from the current subrisks; equal positions would be no
            // change.
            e.index = Pick(rng, risk->SubriskCount());
            e.value = Pick(rng, risk->SubriskCount());
            if (e.index == e.value)
                continue;
            break;
        case EditKind::StaffAdd:
            e.text = kStaff[Pick(rng, int(kStaff.size()))] + QStringLiteral("x");
            if (staff.contains(e.text))
                continue;
            // A staff edit touches no risk, only the employee; the drawn risk plays no part.
            touched.clear();
            script.touched.insert(u's' + e.text);
            break;
        case EditKind::StaffChange:
        case EditKind::StaffRemove:
            if (staff.isEmpty())
                continue;
            e.text = staff[Pick(rng, int(staff.size()))];
            // A telephone number from 100 to 999; a removal ignores it.
            e.value = 100 + Pick(rng, 900);
            // Removing a named manager would leave a risk naming someone not on the staff, so
            // those draws are skipped.
            if (e.kind == EditKind::StaffRemove && UsedAsManager(side.profile, e.text))
                continue;
            if (e.kind == EditKind::StaffChange &&
                side.profile.FindEmployeeByName(e.text)->Telephone == QString::number(e.value))
                continue;
            touched.clear();
            script.touched.insert(u's' + e.text);
            break;
        }
        for (int t : touched)
            touchRisk(t);
        // Adds and reorders change what lies below the drawn risk and staff edits change no risk,
        // so only the other kinds count toward the risk's own subject.
        if (e.kind != EditKind::Add && e.kind != EditKind::Reorder && e.kind < EditKind::StaffAdd)
            ++script.subject[tag];
        // Applied at once, so the next draw sees the side as it now stands.
        Apply(side, e);
        script.edits.push_back(e);
        ++made;
    }
    return script;
}

// Makes to a separate copy of from with the same tags, its own risks and its own employees.
void Copy(const Tagged& from, Tagged& to)
{
    to.profile.Reset();
    to.tagOf.clear();
    to.riskOf.clear();
    const Risk& top = from.profile.RootRisk();
    Risk& root = to.profile.RootRisk();
    root.Name() = top.Name();
    top.CopyBasicPropertiesTo(root);
    for (const auto& child : top.Subrisks())
        root.AddSubrisk(child->Clone(to.profile.Keys()));
    // Clones keep the order of subrisks, so walking both trees position by position pairs each
    // copy with its original, whose tag the copy takes.
    std::vector<std::pair<const Risk*, Risk*>> walk{{&top, &root}};
    while (!walk.empty()) {
        const auto [a, b] = walk.back();
        walk.pop_back();
        to.Tag(*b, from.tagOf.at(a));
        for (int i = 0; i < a->SubriskCount(); ++i)
            walk.emplace_back(a->SubriskAt(i), b->SubriskAt(i));
    }
    // Employees are copied field by field through the generic field accessors, one per name in
    // EmployeeFieldNames.
    for (const auto& employee : from.profile.EmployeeList()) {
        Employee& copy = to.profile.CreateEmployee(employee->Name);
        for (int f = 0; f < int(EmployeeFieldNames().size()); ++f)
            SetEmployeeField(copy, f, EmployeeField(*employee, f));
    }
}

// The tree as lines: depth, tag (-1: a copy the merge made), name and every compared property.
QStringList Picture(const Tagged& side, bool tags = true)
{
    QStringList lines;
    ForEachPreOrder(side.profile.RootRisk(), [&](const Risk& risk, int depth) {
        // Without tags the column is left empty, so trees holding different merge copies can still
        // compare.
        QString line = QString::number(depth) + u' ' + (tags ? QString::number(side.TagOf(&risk)) : QString()) + u' ' +
                       risk.Name();
        for (const RiskProperty& property : RiskProperties())
            line += u'|' + property.shown(risk);
        line += u'|' + risk.Nature();
        // Each reference ends in u for a URL or f for a file, so a changed kind shows.
        for (const Reference& reference : risk.References())
            line += u'|' + reference.Name + (reference.IsURL ? u'u' : u'f');
        lines << line;
    });
    return lines;
}

// The same as comparing the two pictures, without making them (they are made only to show a failure).
bool SameTrees(const Tagged& a, const Tagged& b, bool tags)
{
    // An explicit stack of risk pairs; subrisk counts are compared before descending, so SubriskAt
    // is asked only for positions both risks have.
    std::vector<std::pair<const Risk*, const Risk*>> walk{{&a.profile.RootRisk(), &b.profile.RootRisk()}};
    while (!walk.empty()) {
        const auto [x, y] = walk.back();
        walk.pop_back();
        // The tag check is left out where one tree holds merge copies tagged -1.
        if (x->Name() != y->Name() || x->SubriskCount() != y->SubriskCount() || x->References() != y->References() ||
            (tags && a.TagOf(x) != b.TagOf(y)))
            return false;
        for (const RiskProperty& property : RiskProperties()) {
            if (!property.same(*x, *y))
                return false;
        }
        for (int i = 0; i < x->SubriskCount(); ++i)
            walk.emplace_back(x->SubriskAt(i), y->SubriskAt(i));
    }
    return true;
}

// Sorted, so staff compare regardless of the order employees were added in.
QStringList StaffPicture(const Profile& profile)
{
    QStringList lines;
    for (const auto& employee : profile.EmployeeList()) {
        QString line = employee->Name;
        for (int f = 0; f < int(EmployeeFieldNames().size()); ++f)
            line += u'|' + EmployeeField(*employee, f);
        lines << line;
    }
    lines.sort();
    return lines;
}

// Kinds print as their number in EditKind, in the order of the enum.
QString Describe(const Script& script)
{
    QString text;
    for (const Edit& e : script.edits)
        text += QStringLiteral(" [kind %1 tag %2 target %3 index %4 value %5 text %6 new %7]")
                    .arg(int(e.kind)).arg(e.tag).arg(e.target).arg(e.index).arg(e.value).arg(e.text).arg(e.newTag);
    return text;
}

// Disjoint when no risk or employee key is in both touched sets; the merge of such scripts is then
// checked for no conflict.
bool Disjoint(const Script& a, const Script& b)
{
    for (const QString& key : a.touched) {
        if (b.touched.count(key))
            return false;
    }
    return true;
}

} // namespace

class TestMergeProperties : public QObject {
    Q_OBJECT
private slots:
    void randomMerges();
};

// Stops at the first case that fails and names its seed.
#define CASE_VERIFY(condition, what)                                                                              \
    do {                                                                                                          \
        if (!(condition)) {                                                                                       \
            if (qEnvironmentVariableIsSet("QRV_SHOW_CASE"))                                                       \
                qWarning().noquote() << Picture(base).join(u'\n') << "\nOURS" << Describe(oursScript)           \
                                     << "\nTHEIRS" << Describe(theirsScript) << "\nRESULT\n"                  \
                                     << Picture(result).join(u'\n');                                            \
            QFAIL(qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(what)));                                 \
        }                                                                                                         \
    } while (false)

void TestMergeProperties::randomMerges()
{
    int disjoint = 0;
    // Only positive values of the variables count; otherwise the run starts at seed 1 with kCases
    // seeds.
    const unsigned first = qEnvironmentVariableIntValue("QRV_FIRST_SEED") > 0 ? unsigned(qEnvironmentVariableIntValue("QRV_FIRST_SEED")) : 1u;
    const int cases = qEnvironmentVariableIntValue("QRV_CASES") > 0 ? qEnvironmentVariableIntValue("QRV_CASES") : kCases;
    for (unsigned seed = first; seed < first + unsigned(cases); ++seed) {
        // Multiplying by 7919 seeds the script generator differently from the tree generator of
        // the same case.
        std::mt19937 rng(seed * 7919u);
        Tagged base;
        Tagged ours;
        Tagged theirs;
        Tagged result;
        // Three generations from one seed give three identical trees with the same tags.
        Generate(seed, base);
        Generate(seed, ours);
        Generate(seed, theirs);
        // One to five edits each; added tags start at 100000 for ours and 200000 for theirs.
        const Script oursScript = MakeScript(rng, ours, 1 + Pick(rng, 5), 100000);
        const Script theirsScript = MakeScript(rng, theirs, 1 + Pick(rng, 5), 200000);

        // Identity: diff never pairs two different risks; a risk no edit changed is found again.
        const RiskPairing pairing = PairRisks(base.profile.RootRisk(), ours.profile.RootRisk());
        // Every pair must keep the tag, except where ours added a risk (tag at least 100000) and
        // the base risk it took the place of is gone from ours.
        for (const auto& [b, o] : pairing.oldToNew) {
            // A risk removed and another added in its place, alike enough, reads as an edit.
            const bool replaced = ours.tagOf.at(o) >= 100000 && !ours.riskOf.count(base.tagOf.at(b));
            CASE_VERIFY(base.tagOf.at(b) == ours.tagOf.at(o) || replaced,
                        QStringLiteral("risk %1 paired with %2").arg(base.tagOf.at(b)).arg(ours.tagOf.at(o)));
        }
        for (const auto& [tag, risk] : ours.riskOf) {
            // Each original risk still in ours must be paired with its base risk if no edit
            // changed it; with a single edit, the edited risk too.
            if (tag < 100000 && (oursScript.edits.size() == 1 || !oursScript.subject.count(tag)))
                CASE_VERIFY(pairing.NewOf(base.riskOf.at(tag)) == risk, QStringLiteral("risk %1 not paired").arg(tag));
        }
        // A single edit is a single change of the edited risk.
        const ProfileDiff diff = CompareProfiles(base.profile, ours.profile);
        if (oursScript.edits.size() == 1) {
            CASE_VERIFY(diff.changes.size() == 1, QStringLiteral("%1 changes for one edit").arg(diff.changes.size()));
            const ProfileChange& change = diff.changes.front();
            const Edit& edit = oursScript.edits.front();
            // A reorder's change is not checked for its risk; any other change naming a risk in
            // ours must name the edited one, or the added one for an add.
            if (change.newRisk && edit.kind != EditKind::Reorder) {
                const int tag = edit.kind == EditKind::Add ? edit.newTag : edit.tag;
                CASE_VERIFY(ours.TagOf(change.newRisk) == tag, QStringLiteral("the change names another risk"));
            }
        }

        // One side changed: the merge is that side.
        auto merged = [&](const Tagged& o, const Tagged& t, Tagged& out) {
            // The merge writes into out, a fresh copy of o, and returns the conflicts it found;
            // base is the same for every call.
            Copy(o, out);
            return MergeProfiles(base.profile, out.profile, t.profile);
        };
        // Shows only the first conflict, or an empty text when there is none.
        auto none = [](const std::vector<MergeConflict>& found) {
            return found.empty() ? QString()
                                 : found.front().risk + u' ' + found.front().what + u' ' + found.front().ours + u'|' +
                                       found.front().theirs;
        };
        // Each case checks two of the four one-sided merges, in turn.
        if (seed % 2 == 0) {
            {
                const QString found = none(merged(base, base, result));
                CASE_VERIFY(found.isEmpty(), QStringLiteral("merge(B,B,B) conflicts: ") + found);
            }
            // Tags can be compared: out is a copy of base and gains nothing from theirs.
            CASE_VERIFY(SameTrees(result, base, true), QStringLiteral("merge(B,B,B) is not B"));
                {
                const QString found = none(merged(ours, base, result));
                CASE_VERIFY(found.isEmpty(), QStringLiteral("merge(B,O,B) conflicts: ") + found);
            }
            CASE_VERIFY(SameTrees(result, ours, true), QStringLiteral("merge(B,O,B) is not O"));
            CASE_VERIFY(StaffPicture(result.profile) == StaffPicture(ours.profile), QStringLiteral("merge(B,O,B) staff"));
        } else {
            {
                const QString found = none(merged(base, theirs, result));
                CASE_VERIFY(found.isEmpty(), QStringLiteral("merge(B,B,T) conflicts: ") + found);
            }
            // Compared without tags: out starts as a copy of base, so risks theirs added arrive as
            // untagged copies.
            CASE_VERIFY(SameTrees(result, theirs, false), QStringLiteral("merge(B,B,T) is not T"));
            CASE_VERIFY(StaffPicture(result.profile) == StaffPicture(theirs.profile), QStringLiteral("merge(B,B,T) staff"));
                {
                const QString found = none(merged(ours, ours, result));
                CASE_VERIFY(found.isEmpty(), QStringLiteral("merge(B,O,O) conflicts: ") + found);
            }
            CASE_VERIFY(SameTrees(result, ours, true), QStringLiteral("merge(B,O,O) is not O"));
        }
        // The real three-way merge, into result.
        const std::vector<MergeConflict> conflicts = merged(ours, theirs, result);
        if (Disjoint(oursScript, theirsScript)) {
            ++disjoint;
            // The message reads conflicts.front() only when the condition fails, that is when
            // there is a conflict.
            CASE_VERIFY(conflicts.empty(), QStringLiteral("disjoint edits conflict: %1 %2").arg(conflicts.front().risk, conflicts.front().what));
            Tagged expected;
            // Expected replays theirs' edits onto ours; disjoint scripts leave every risk and
            // employee theirs edited untouched by ours.
            Copy(ours, expected);
            for (const Edit& edit : theirsScript.edits)
                Apply(expected, edit);
            // Risks theirs added are copies in the merge: compared without tags.
            CASE_VERIFY(SameTrees(result, expected, false), QStringLiteral("disjoint edits: not both scripts"));
            // SameTrees passed, so both trees have the same shape and can be walked in step.
            std::vector<std::pair<const Risk*, const Risk*>> walk{{&result.profile.RootRisk(), &expected.profile.RootRisk()}};
            while (!walk.empty()) {
                const auto [m, e] = walk.back();
                walk.pop_back();
                const int tag = result.TagOf(m);
                // Where expected holds a risk theirs added in place of one theirs deleted, the
                // merge may keep the old risk's tag, so that pair is not checked.
                const bool replaced = expected.TagOf(e) >= 200000 && !theirs.riskOf.count(tag);
                // Untagged merge copies are skipped.
                if (tag != -1 && !replaced)
                    CASE_VERIFY(tag == expected.TagOf(e), QStringLiteral("disjoint edits: risk %1 where %2 belongs").arg(tag).arg(expected.TagOf(e)));
                for (int i = 0; i < m->SubriskCount(); ++i)
                    walk.emplace_back(m->SubriskAt(i), e->SubriskAt(i));
            }
            CASE_VERIFY(StaffPicture(result.profile) == StaffPicture(expected.profile), QStringLiteral("disjoint edits: staff"));
            continue;
        }
        // Otherwise: every risk neither side deleted is there once, with ours' values where the
        // sides disagree; the result reads back.
        std::map<int, int> seen;
        // Counts each tagged risk in the result; copies the merge made carry -1 and are left out.
        ForEachPreOrder(result.profile.RootRisk(), [&](const Risk& risk, int) {
            if (const int tag = result.TagOf(&risk); tag >= 0)
                ++seen[tag];
        });
        for (const auto& [tag, risk] : base.riskOf) {
            // Kept means neither side deleted the risk; a risk one side deleted may be gone or
            // still there once.
            const bool kept = ours.riskOf.count(tag) && theirs.riskOf.count(tag);
            if (kept)
                CASE_VERIFY(seen[tag] == 1, QStringLiteral("risk %1 is there %2 times").arg(tag).arg(seen[tag]));
            else
                CASE_VERIFY(seen[tag] <= 1, QStringLiteral("risk %1 is there %2 times").arg(tag).arg(seen[tag]));
            if (!kept || !result.riskOf.count(tag))
                continue;
            const Risk& b = *risk;
            const Risk& o = *ours.riskOf.at(tag);
            const Risk& t = *theirs.riskOf.at(tag);
            const Risk& m = *result.riskOf.at(tag);
            for (const RiskProperty& property : RiskProperties()) {
                // Where ours left a property as in base, the result may hold theirs' value or
                // ours'; where ours changed it, ours' value must win. Base weight 2, ours 2,
                // theirs 5: 2 or 5 pass; base 2, ours 3, theirs 5: only 3.
                const bool fine = property.same(b, o) ? property.same(m, t) || property.same(m, o) : property.same(m, o);
                CASE_VERIFY(fine, QStringLiteral("risk %1: %2 is not ours' or theirs'").arg(tag).arg(ChangeKindName(property.kind)));
            }
        }
        // Written with all properties and a fixed date, so the text depends only on the tree.
        const QString text = MakeProfileText(result.profile, result.profile.RootRisk(), true, AllPropertyFlags(true),
                                              QDateTime(QDate(1999, 1, 1), QTime(0, 0)));
        Profile again;
        const QByteArray bytes = EncodeText(text);
        ReaderContext context;
        // The encoding is detected from the bytes, as when reading a file, before parsing into a
        // fresh profile.
        context.Encoding = DetectEncoding(bytes).encoding;
        const ParseResult parsed = ParseProfile(bytes, again, context);
        CASE_VERIFY(parsed.Error.isEmpty(), QStringLiteral("the merge does not read back: ") + parsed.Error);
    }
    // The cases are worth something only if many edit risks apart.
    QVERIFY2(disjoint > cases / 4, qPrintable(QStringLiteral("%1 disjoint cases").arg(disjoint)));
}

QTEST_GUILESS_MAIN(TestMergeProperties)
#include "TestMergeProperties.moc"
