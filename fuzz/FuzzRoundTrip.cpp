// libFuzzer harness: a profile that loads saves, and what was saved loads again to the same
// profile, property by property. The quick names-and-values reading fails exactly when the full
// reading does and gives the same names and values.
#include "FuzzSupport.h"

#include "profile/ProfileWriter.h"
#include "report/PropertyFlags.h"

#include <QDateTime>

namespace {

using namespace qrv;

// Only what the quick reading keeps is compared here: name, weight, the 100 per cent flag,
// tolerable level, both numeric values and the subrisk count. The count is checked before
// recursing pairwise by index, so both trees must have the same shape at every level.
void RequireSameNamesAndValues(const Risk& full, const Risk& quick)
{
    if (full.Name() != quick.Name() || full.Weight() != quick.Weight() ||
        full.Is100PerCentRisk() != quick.Is100PerCentRisk() || full.TolerableRisk() != quick.TolerableRisk() ||
        !fuzz::SameNumber(full.BudgetValue, quick.BudgetValue) ||
        !fuzz::SameNumber(full.ActualValue, quick.ActualValue) || full.SubriskCount() != quick.SubriskCount())
        fuzz::Fail("quick reading differs", full.FullName());
    for (int i = 0; i < full.SubriskCount(); ++i)
        RequireSameNamesAndValues(*full.SubriskAt(i), *quick.SubriskAt(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QByteArrayView bytes = fuzz::Bytes(data, size);
    Profile first;
    const ParseResult parsed = fuzz::Parse(bytes, first);
    Profile quickProfile;
    // The third argument asks for the names-and-values reading of the same bytes, so the two
    // parses can be held against each other.
    const ParseResult quick = fuzz::Parse(bytes, quickProfile, true);
    // Both the emptiness of the error text and the presence of a parsed risk must agree; one
    // reading failing alone is a finding.
    if (parsed.Error.isEmpty() != quick.Error.isEmpty() || bool(parsed.ParsedRisk) != bool(quick.ParsedRisk))
        fuzz::Fail("quick and full readings disagree", parsed.Error + QStringLiteral(" | ") + quick.Error);
    if (!parsed.Error.isEmpty() || !parsed.ParsedRisk)
        return 0;
    RequireSameNamesAndValues(*parsed.ParsedRisk, *quick.ParsedRisk);

    // Written with every property flag on and a fixed date and time, so the saved text depends
    // only on the profile and the check is repeatable.
    const QString text = MakeProfileText(first, *parsed.ParsedRisk, true, AllPropertyFlags(true),
                                         QDateTime(QDate(1999, 1, 1), QTime(0, 0)));
    Profile second;
    const ParseResult again = fuzz::Parse(EncodeText(text), second);
    if (!again.Error.isEmpty() || !again.ParsedRisk)
        fuzz::Fail("what was written does not load", again.Error);
    // Values and multi-line texts are compared as the file can hold them, so one rounding of a
    // number or the loss of trailing line breaks is not a difference.
    fuzz::RequireSameTree(*parsed.ParsedRisk, *again.ParsedRisk);
    fuzz::RequireSameStaff(first, second);
    return 0;
}
