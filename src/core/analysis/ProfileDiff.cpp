/*
 * Compares two profiles and reports their differences. These are risks added, removed, renamed or
 * moved, each risk's property and reference changes, employee changes, and risk values that
 * differ. CompareProfiles pairs the two risk trees with PairRisks and walks the new tree in
 * display order, sending each risk's changes to a DiffReceiver. The employee changes follow, then
 * the top value and the changed risk values from a RiskEvaluation of each tree. The second
 * CompareProfiles collects all this into a ProfileDiff, filling each change's risk path through
 * NameChange. RiskProperties is the one table of comparable risk fields, each with a test, a shown
 * form and a copy; the hash and subtree helpers compare whole branches by those fields.
 */
#include "ProfileDiff.h"

#include "model/Employee.h"
#include "model/Profile.h"
#include "model/Risk.h"
#include "model/RiskEvaluation.h"
#include "util/NumberText.h"

#include <QHash>

#include <algorithm>

namespace qrv {

namespace {

std::size_t Mix(std::size_t hash, std::size_t value)
{
    // The running hash is shifted into the mix, so order matters: mixing a then b generally
    // differs from b then a.
    return hash ^ (value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2));
}

QString Shown(const QString& text, const QString& whenEmpty)
{
    return text.isEmpty() ? whenEmpty : text;
}

template <QString& (Risk::*Text)(), const QString& (Risk::*ConstText)() const>
RiskProperty TextProperty(ChangeKind kind)
{
    // One RiskProperty for a text field from its two accessors. `same` compares the const reads,
    // `shown` excerpts the old or new text, and the copy assigns through the mutable reference.
    return {kind, [](const Risk& a, const Risk& b) { return (a.*ConstText)() == (b.*ConstText)(); },
            [](const Risk& risk) { return TextExcerpt((risk.*ConstText)()); },
            [](const Risk& from, Risk& to) { (to.*Text)() = (from.*ConstText)(); }};
}

bool SameProperties(const Risk& a, const Risk& b)
{
    // True only when every table entry matches and the reference lists are equal, order included.
    for (const RiskProperty& property : RiskProperties()) {
        if (!property.same(a, b))
            return false;
    }
    return a.References() == b.References();
}

// References added and removed (by kind and name), then, when the ones both lists hold stand in
// another order, that order.
void CompareReferences(const Risk& oldRisk, const Risk& newRisk, std::vector<ProfileChange>& out)
{
    // Equal lists return at once with nothing added.
    const QList<Reference>& olds = oldRisk.References();
    const QList<Reference>& news = newRisk.References();
    if (olds == news)
        return;
    // The key is "u" or "f" plus the name, so a URL and a file of the same name count as different
    // references.
    QHash<QString, int> count; // by kind and name
    auto keyOf = [](const Reference& r) { return (r.IsURL ? QStringLiteral("u") : QStringLiteral("f")) + r.Name; };
    for (const Reference& r : olds)
        ++count[keyOf(r)];
    QStringList keptNew; // the references both hold, in the new order
    for (const Reference& r : news) {
        // Each new reference uses up one old copy of its key. With old [A,B] and new [B,C], B is
        // kept and C is added.
        int& n = count[keyOf(r)];
        if (n > 0) {
            --n;
            keptNew << keyOf(r);
        } else {
            out.push_back({ChangeKind::ReferenceAdded, &oldRisk, &newRisk, QString(), QString(), r.Name});
        }
    }
    QStringList keptOld;
    // Left holds the old copies no new one took. The earliest of them are reported removed: old
    // [A,A] and new [A] removes the first A and keeps the second.
    QHash<QString, int> left = count; // what is left of each old one once the new ones took theirs
    for (const Reference& r : olds) {
        auto it = left.find(keyOf(r));
        if (it != left.end() && *it > 0) {
            --*it;
            out.push_back({ChangeKind::ReferenceRemoved, &oldRisk, &newRisk, QString(), r.Name, QString()});
        } else {
            keptOld << keyOf(r);
        }
    }
    // Order is compared over the kept references only, so additions and removals alone never count
    // as a reordering. Old [A,B,C] and new [C,A,B] give one ReferenceOrder.
    if (keptOld != keptNew) {
        // mid(1) drops the kind letter, so the shown list holds bare names.
        auto shown = [](const QStringList& keys) {
            QStringList names;
            for (const QString& key : keys)
                names << key.mid(1);
            return TextExcerpt(names.join(QStringLiteral(", ")), 60);
        };
        out.push_back({ChangeKind::ReferenceOrder, &oldRisk, &newRisk, QString(), shown(keptOld), shown(keptNew)});
    }
}

void CompareStaff(const Profile& oldProfile, const Profile& newProfile, std::vector<ProfileChange>& out)
{
    // Employees pair by name: the nth new one of a name with the nth old one. The name goes in the
    // change's risk text.
    QHash<QString, std::vector<const Employee*>> olds;
    for (const auto& employee : oldProfile.EmployeeList())
        olds[employee->Name].push_back(employee.get());
    QHash<QString, size_t> used;
    const QStringList fields = EmployeeFieldNames();
    for (const auto& employee : newProfile.EmployeeList()) {
        size_t& occurrence = used[employee->Name];
        const auto it = olds.constFind(employee->Name);
        // Once the old employees of a name are used up, each further new one of that name is
        // added.
        if (it == olds.constEnd() || occurrence >= it->size()) {
            out.push_back({ChangeKind::EmployeeAdded, nullptr, nullptr, employee->Name, QString(), QString()});
            ++occurrence;
            continue;
        }
        // Paired employees give one EmployeeChanged per differing field, labelled like "Name
        // (Department)".
        const Employee& old = *(*it)[occurrence++];
        for (int field = 0; field < fields.size(); ++field) {
            if (EmployeeField(old, field) != EmployeeField(*employee, field)) {
                out.push_back({ChangeKind::EmployeeChanged, nullptr, nullptr,
                               employee->Name + QStringLiteral(" (") + fields[field] + u')',
                               TextExcerpt(EmployeeField(old, field)), TextExcerpt(EmployeeField(*employee, field))});
            }
        }
    }
    // Old employees of a name beyond the count the new profile used are removed.
    for (auto it = olds.cbegin(); it != olds.cend(); ++it) {
        for (size_t i = used.value(it.key(), 0); i < it->size(); ++i)
            out.push_back({ChangeKind::EmployeeRemoved, nullptr, nullptr, it.key(), QString(), QString()});
    }
    // Removed employees in the old file's order, whatever the hash's order.
    auto firstRemoved = std::find_if(out.begin(), out.end(),
                                     [](const ProfileChange& c) { return c.kind == ChangeKind::EmployeeRemoved; });
    // A repeated name keeps the index of its last old occurrence, since insert replaces.
    QHash<QString, int> oldOrder;
    for (int i = 0; i < int(oldProfile.EmployeeList().size()); ++i)
        oldOrder.insert(oldProfile.EmployeeList()[size_t(i)]->Name, i);
    // Removals were appended last, so only the tail from the first of them is reordered.
    std::stable_sort(firstRemoved, out.end(), [&oldOrder](const ProfileChange& a, const ProfileChange& b) {
        return oldOrder.value(a.risk) < oldOrder.value(b.risk);
    });
}

} // namespace

std::size_t PropertiesHash(const Risk& risk)
{
    // Built from the same fields SameProperties compares, references in order, but not the name or
    // the subrisks.
    std::size_t hash = std::size_t(risk.Weight());
    hash = Mix(hash, std::size_t(risk.Is100PerCentRisk()));
    hash = Mix(hash, std::size_t(risk.TolerableRisk()));
    hash = Mix(hash, qHash(risk.GetDueDate()));
    hash = Mix(hash, qHash(risk.Manager(1)));
    hash = Mix(hash, qHash(risk.Manager(2)));
    hash = Mix(hash, qHash(risk.Nature()));
    hash = Mix(hash, qHash(risk.RiskManagementNotes()));
    hash = Mix(hash, qHash(risk.BudgetText()));
    hash = Mix(hash, qHash(risk.ActualText()));
    hash = Mix(hash, qHash(risk.BudgetValue));
    hash = Mix(hash, qHash(risk.ActualValue));
    for (const Reference& reference : risk.References())
        hash = Mix(Mix(hash, qHash(reference.Name)), std::size_t(reference.IsURL));
    return hash;
}

QString RiskPathUnder(const Risk& risk, const QString& topName)
{
    std::vector<const Risk*> chain;
    // The chain runs from the risk up to the top.
    for (const Risk* r = &risk; r; r = r->Parent())
        chain.push_back(r);
    QString path = topName;
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
        path += QStringLiteral(" \\ ") + (*it)->Name();
    return path;
}

// A 0-based index among the parent's subrisks. The top, or a risk not found among them, gives 0.
int SiblingPosition(const Risk& risk)
{
    const Risk* parent = risk.Parent();
    if (!parent)
        return 0;
    const SubriskList& siblings = parent->Subrisks();
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == &risk)
            return int(i);
    }
    return 0;
}

std::size_t SubtreeHash(const Risk& top, bool withName)
{
    struct Frame {
        const Risk* risk;
        size_t next;
        std::size_t hash;
    };
    std::vector<Frame> stack{{&top, 0, PropertiesHash(top)}};
    std::size_t result = 0;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.risk->Subrisks().size()) {
            const Risk* child = frame.risk->Subrisks()[frame.next++].get();
            stack.push_back({child, 0, PropertiesHash(*child)});
            continue;
        }
        const std::size_t hash = Mix(frame.hash, frame.risk->Subrisks().size());
        const Risk* risk = frame.risk;
        stack.pop_back();
        if (stack.empty()) {
            result = hash;
            break;
        }
        stack.back().hash = Mix(stack.back().hash, Mix(qHash(risk->Name()), hash));
    }
    return withName ? Mix(qHash(top.Name()), result) : result;
}

bool SameSubtree(const Risk& a, const Risk& b, bool withName)
{
    // The top's name matters only with withName; each child's name is always compared, by
    // position.
    if (withName && a.Name() != b.Name())
        return false;
    std::vector<std::pair<const Risk*, const Risk*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        // Checks properties and subrisk count first, so SubriskAt below never passes the shorter
        // list.
        if (!SameProperties(*x, *y) || x->SubriskCount() != y->SubriskCount())
            return false;
        for (int i = 0; i < x->SubriskCount(); ++i) {
            const Risk* cx = x->SubriskAt(i);
            const Risk* cy = y->SubriskAt(i);
            if (cx->Name() != cy->Name())
                return false;
            pending.emplace_back(cx, cy);
        }
    }
    return true;
}

QString ChangeKindName(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::Added: return QStringLiteral("added");
    case ChangeKind::Removed: return QStringLiteral("removed");
    case ChangeKind::Renamed: return QStringLiteral("renamed");
    case ChangeKind::Moved: return QStringLiteral("moved");
    case ChangeKind::Weight: return QStringLiteral("weight");
    case ChangeKind::Tolerable: return QStringLiteral("tolerable");
    case ChangeKind::Present: return QStringLiteral("present");
    case ChangeKind::DueDate: return QStringLiteral("due-date");
    case ChangeKind::Manager1: return QStringLiteral("manager1");
    case ChangeKind::Manager2: return QStringLiteral("manager2");
    case ChangeKind::Nature: return QStringLiteral("nature");
    case ChangeKind::Notes: return QStringLiteral("notes");
    case ChangeKind::BudgetNotes: return QStringLiteral("budget-notes");
    case ChangeKind::Budget: return QStringLiteral("budget");
    case ChangeKind::ActualNotes: return QStringLiteral("actual-notes");
    case ChangeKind::Actual: return QStringLiteral("actual");
    case ChangeKind::ReferenceAdded: return QStringLiteral("reference-added");
    case ChangeKind::ReferenceRemoved: return QStringLiteral("reference-removed");
    case ChangeKind::ReferenceOrder: return QStringLiteral("reference-order");
    case ChangeKind::EmployeeAdded: return QStringLiteral("employee-added");
    case ChangeKind::EmployeeRemoved: return QStringLiteral("employee-removed");
    case ChangeKind::EmployeeChanged: return QStringLiteral("employee-changed");
    }
    // A value outside the switch gives the empty text.
    return QString();
}

QString TextExcerpt(const QString& text, int length)
{
    // Empty text shows as "(empty)". Otherwise simplified() turns line breaks and runs of blanks
    // into single spaces, and 70 characters with length 60 give the first 60 plus "...".
    if (text.isEmpty())
        return QStringLiteral("(empty)");
    QString line = text.simplified();
    if (line.size() > length)
        line = line.left(length) + QStringLiteral("...");
    return line;
}

namespace {

// Line breaks as one visible mark, so an empty last line shows.
QString VisibleBreaks(QString text)
{
    // CR LF is replaced first, so that pair gives one mark rather than two.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\u21b5")).replace(u'\r', u'\u21b5').replace(u'\n', u'\u21b5');
}

} // namespace

std::pair<QString, QString> DifferenceExcerpts(const QString& a, const QString& b, int length)
{
    const QString x = VisibleBreaks(a);
    const QString y = VisibleBreaks(b);
    qsizetype first = 0;
    while (first < x.size() && first < y.size() && x[first] == y[first])
        ++first;
    const qsizetype start = std::max<qsizetype>(0, first - length / 2);
    auto cut = [start, length](const QString& text) {
        QString piece = text.mid(start, length);
        // A text with nothing at the window, such as an empty one, shows as "(end)".
        if (piece.isEmpty())
            piece = QStringLiteral("(end)");
        if (start > 0)
            piece.prepend(QStringLiteral("..."));
        if (start + length < text.size())
            piece += QStringLiteral("...");
        return piece;
    };
    return {cut(x), cut(y)};
}

std::pair<QString, QString> ShownValues(const RiskProperty& property, const Risk& a, const Risk& b)
{
    // When the two excerpts read the same though the values differ, the four free-text fields
    // switch to excerpts around their first difference. Other fields keep the equal excerpts.
    QString before = property.shown(a);
    QString after = property.shown(b);
    // Two texts that differ only where the excerpt does not reach, or in blanks and line breaks:
    // the excerpt shows where they part.
    if (before == after && !property.same(a, b)) {
        switch (property.kind) {
        case ChangeKind::Nature: return DifferenceExcerpts(a.Nature(), b.Nature());
        case ChangeKind::Notes: return DifferenceExcerpts(a.RiskManagementNotes(), b.RiskManagementNotes());
        case ChangeKind::BudgetNotes: return DifferenceExcerpts(a.BudgetText(), b.BudgetText());
        case ChangeKind::ActualNotes: return DifferenceExcerpts(a.ActualText(), b.ActualText());
        default: break;
        }
    }
    return {before, after};
}

const std::vector<RiskProperty>& RiskProperties()
{
    // Built once; its order is the order of one risk's property changes in a diff.
    static const std::vector<RiskProperty> properties = {
        {ChangeKind::Weight, [](const Risk& a, const Risk& b) { return a.Weight() == b.Weight(); },
         [](const Risk& r) { return QString::number(r.Weight()); },
         [](const Risk& from, Risk& to) { to.SetWeight(from.Weight()); }},
        {ChangeKind::Tolerable, [](const Risk& a, const Risk& b) { return a.TolerableRisk() == b.TolerableRisk(); },
         [](const Risk& r) { return QString::number(r.TolerableRisk()) + u'%'; },
         [](const Risk& from, Risk& to) { to.SetTolerableRisk(from.TolerableRisk()); }},
        {ChangeKind::Present, [](const Risk& a, const Risk& b) { return a.Is100PerCentRisk() == b.Is100PerCentRisk(); },
         [](const Risk& r) { return r.Is100PerCentRisk() ? QStringLiteral("present") : QStringLiteral("eliminated"); },
         [](const Risk& from, Risk& to) { to.SetIs100PerCentRisk(from.Is100PerCentRisk()); }},
        {ChangeKind::DueDate, [](const Risk& a, const Risk& b) { return a.GetDueDate() == b.GetDueDate(); },
         [](const Risk& r) { return Shown(r.GetDueDate(), QStringLiteral("(none)")); },
         [](const Risk& from, Risk& to) { to.SetDueDate(from.GetDueDate()); }},
        {ChangeKind::Manager1, [](const Risk& a, const Risk& b) { return a.Manager(1) == b.Manager(1); },
         [](const Risk& r) { return Shown(r.Manager(1), QStringLiteral("(not set)")); },
         [](const Risk& from, Risk& to) { to.SetManager(1, from.Manager(1)); }},
        {ChangeKind::Manager2, [](const Risk& a, const Risk& b) { return a.Manager(2) == b.Manager(2); },
         [](const Risk& r) { return Shown(r.Manager(2), QStringLiteral("(not set)")); },
         [](const Risk& from, Risk& to) { to.SetManager(2, from.Manager(2)); }},
        TextProperty<&Risk::Nature, &Risk::Nature>(ChangeKind::Nature),
        TextProperty<&Risk::RiskManagementNotes, &Risk::RiskManagementNotes>(ChangeKind::Notes),
        TextProperty<&Risk::BudgetText, &Risk::BudgetText>(ChangeKind::BudgetNotes),
        {ChangeKind::Budget, [](const Risk& a, const Risk& b) { return a.BudgetValue == b.BudgetValue; },
         [](const Risk& r) { return NumberToText(r.BudgetValue); },
         [](const Risk& from, Risk& to) { to.BudgetValue = from.BudgetValue; }},
        TextProperty<&Risk::ActualText, &Risk::ActualText>(ChangeKind::ActualNotes),
        {ChangeKind::Actual, [](const Risk& a, const Risk& b) { return a.ActualValue == b.ActualValue; },
         [](const Risk& r) { return NumberToText(r.ActualValue); },
         [](const Risk& from, Risk& to) { to.ActualValue = from.ActualValue; }},
    };
    return properties;
}

QStringList EmployeeFieldNames()
{
    // The order here is the index EmployeeField and SetEmployeeField take.
    return {QStringLiteral("Title"), QStringLiteral("Telephone"), QStringLiteral("Department"),
            QStringLiteral("Notes")};
}

QString EmployeeField(const Employee& employee, int field)
{
    // Any index above 2 reads Notes.
    switch (field) {
    case 0: return employee.Title;
    case 1: return employee.Telephone;
    case 2: return employee.Department;
    default: return employee.Notes;
    }
}

void SetEmployeeField(Employee& employee, int field, const QString& value)
{
    // Same indexes as EmployeeField; any index above 2 writes Notes.
    switch (field) {
    case 0: employee.Title = value; break;
    case 1: employee.Telephone = value; break;
    case 2: employee.Department = value; break;
    default: employee.Notes = value; break;
    }
}

void CompareProfiles(const Profile& oldProfile, const Profile& newProfile, DiffReceiver& receiver)
{
    const Risk& oldTop = oldProfile.RootRisk();
    const Risk& newTop = newProfile.RootRisk();
    // PairRisks gives each new risk its old partner, if any, and the sets of renamed and moved
    // risks.
    const RiskPairing pairing = PairRisks(oldTop, newTop);
    std::vector<ProfileChange> out; // the changes of one risk at a time

    // Display order of the new tree; a removed risk follows the changes of its parent.
    std::vector<const Risk*> pending{&newTop};
    // Children are pushed in reverse, so the first child is popped next and risks come in
    // pre-order, as displayed.
    while (!pending.empty()) {
        const Risk* risk = pending.back();
        pending.pop_back();
        const Risk* old = pairing.OldOf(risk);
        // An added risk is one change carrying the size of its subtree. Its subrisks are not
        // visited, so none gets its own line.
        if (!old) {
            receiver.Change({ChangeKind::Added, nullptr, risk, QString(), QString(), QString(),
                             qsizetype(risk->CountSubriskTree())});
            continue;
        }
        out.clear();
        if (pairing.renamed.count(risk))
            out.push_back({ChangeKind::Renamed, old, risk, QString(), old->Name(), risk->Name()});
        // A move to another parent leaves both places empty for NameChange. A move within the
        // parent shows 1-based positions, e.g. index 2 as "position 3".
        if (pairing.movedParent.count(risk)) {
            out.push_back({ChangeKind::Moved, old, risk, QString(), QString(), QString()}); // places named when written
        } else if (const auto moved = pairing.movedPosition.find(risk); moved != pairing.movedPosition.end()) {
            out.push_back({ChangeKind::Moved, old, risk, QString(),
                           QStringLiteral("position %1").arg(moved->second.first + 1),
                           QStringLiteral("position %1").arg(moved->second.second + 1)});
        }
        for (const RiskProperty& property : RiskProperties()) {
            if (!property.same(*old, *risk)) {
                const auto [before, after] = ShownValues(property, *old, *risk);
                out.push_back({property.kind, old, risk, QString(), before, after});
            }
        }
        CompareReferences(*old, *risk, out);
        // Old children with no new partner follow the parent's own changes. `under` keeps the new
        // parent so their path can be made.
        for (const auto& child : old->Subrisks()) {
            if (!pairing.NewOf(child.get())) {
                ProfileChange removed{ChangeKind::Removed, child.get(), nullptr, QString(), QString(), QString(),
                                      qsizetype(child->CountSubriskTree())};
                removed.under = risk;
                out.push_back(removed);
            }
        }
        for (const ProfileChange& change : out)
            receiver.Change(change);
        const auto& children = risk->Subrisks();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(it->get());
    }
    out.clear();
    CompareStaff(oldProfile, newProfile, out);
    for (const ProfileChange& change : out)
        receiver.Change(change);

    const RiskEvaluation oldValues(oldTop);
    const RiskEvaluation newValues(newTop);
    // The first row is the top at depth 0, sent through TopValue; the loop below skips it.
    receiver.TopValue(int(oldValues.Rows().front().value), int(newValues.Rows().front().value));
    for (const RiskEvaluation::Row& row : newValues.Rows()) {
        if (row.depth == 0)
            continue; // shown apart
        const Risk* old = pairing.OldOf(row.risk);
        // Added risks have no old value, so they get no value line.
        if (!old)
            continue;
        const int before = int(oldValues.RiskValue(*old));
        const int after = int(row.value);
        if (before != after)
            receiver.Value(*old, *row.risk, before, after);
    }
}

void NameChange(ProfileChange& change, const QString& topName)
{
    // Changes that already hold a path or an employee's name are left as they are.
    if (!change.risk.isEmpty())
        return;
    if (change.newRisk)
        change.risk = RiskPathUnder(*change.newRisk, topName);
    else if (change.under && change.oldRisk)
        change.risk = RiskPathUnder(*change.under, topName) + QStringLiteral(" \\ ") + change.oldRisk->Name();
    // An empty oldValue marks a move between parents; it gets the old and the new path.
    if (change.kind == ChangeKind::Moved && change.oldValue.isEmpty() && change.oldRisk) {
        change.oldValue = RiskPathUnder(*change.oldRisk, topName);
        change.newValue = change.risk;
    }
}

ProfileDiff CompareProfiles(const Profile& oldProfile, const Profile& newProfile)
{
    class Collector : public DiffReceiver {
    public:
        // Each collected change is named as it arrives, against the new top's name.
        Collector(ProfileDiff& diff, const QString& topName) : diff_(diff), topName_(topName) {}
        void Change(const ProfileChange& change) override
        {
            diff_.changes.push_back(change);
            NameChange(diff_.changes.back(), topName_);
        }
        void TopValue(int oldValue, int newValue) override
        {
            diff_.oldTopValue = oldValue;
            diff_.newTopValue = newValue;
        }
        void Value(const Risk& oldRisk, const Risk& newRisk, int oldValue, int newValue) override
        {
            diff_.values.push_back({&oldRisk, &newRisk, RiskPathUnder(newRisk, topName_), oldValue, newValue});
        }

    private:
        ProfileDiff& diff_;
        const QString& topName_;
    };
    ProfileDiff diff;
    // The new top's name heads every path, old ones included, so a renamed top does not change
    // them.
    Collector collector(diff, newProfile.RootRisk().Name());
    CompareProfiles(oldProfile, newProfile, collector);
    return diff;
}

} // namespace qrv
