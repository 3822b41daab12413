// libFuzzer harness: importing any file as a branch either fails with a message and leaves the
// profile exactly as it was, or replaces the subrisks of the chosen risk and nothing else; every
// risk of the result has its own key and is found by it, and the tree evaluates.
#include "FuzzSupport.h"

#include "profile/ProfileLoader.h"

#include <QFile>

namespace {

using namespace qrv;

// Target, the root's second subrisk, holds one subrisk, Old, which a successful import replaces.
// Kept refers to the one employee definition, so staff changes would show up.
const char kBase[] = "EmployeeDefinitions=\n{\n\tEmployee=Ann\n\t{\n\t\tTitle=Clerk\n\t}\n}\n"
                     "Risk=Base\n{\n\tWeight=1\n"
                     "\tRisk=Kept\n\t{\n\t\tWeight=3\n\t\tTolerableRisk=20\n\t\tManager1=Ann\n\t}\n"
                     "\tRisk=Target\n\t{\n\t\tWeight=2\n"
                     "\t\tRisk=Old\n\t\t{\n\t\t\tWeight=1\n\t\t\tIs100PerCentRisk=False\n\t\t}\n\t}\n}\n";

void LoadBase(Profile& profile)
{
    // The size excludes the array's terminating null.
    ParseResult parsed = fuzz::Parse(QByteArrayView(kBase, qsizetype(sizeof kBase - 1)), profile);
    if (!parsed.Error.isEmpty() || !parsed.ParsedRisk)
        fuzz::Fail("base profile", parsed.Error);
    Risk& root = profile.RootRisk();
    // The parsed top risk's properties and subrisks are moved onto the profile's own root, so the
    // tree hangs from RootRisk.
    parsed.ParsedRisk->CopyBasicPropertiesTo(root);
    for (auto& subrisk : parsed.ParsedRisk->TakeAllSubrisks())
        root.AddSubrisk(std::move(subrisk));
    // The flag is cleared so that ProfileModified afterwards reflects only the import.
    profile.ClearModified();
}

// A depth-first walk that fails on a key seen twice, or on a key whose lookup returns a different
// risk.
void CheckKeys(const Profile& profile, const Risk& risk, QSet<QString>& seen)
{
    if (seen.contains(risk.Key()))
        fuzz::Fail("two risks share a key", risk.Key());
    seen.insert(risk.Key());
    if (profile.GetRiskByKey(risk.Key()) != &risk)
        fuzz::Fail("risk not found by its key", risk.Key());
    for (const auto& subrisk : risk.Subrisks())
        CheckKeys(profile, *subrisk, seen);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QString path = fuzz::AsFile(data, size);

    Profile profile;
    LoadBase(profile);
    // A second copy is loaded the same way, as the reference that the imported profile is compared
    // against.
    Profile untouched;
    LoadBase(untouched);
    Risk& target = *profile.RootRisk().SubriskAt(1);

    LoadEnvironment env;
    env.AppPath = QStringLiteral("/opt/quorvane");
    // The target is passed as the risk to import under, rather than opening the file as a whole
    // profile.
    const QString error = LoadProfileFile(profile, path, &target, env);
    if (!error.isEmpty()) {
        if (profile.ProfileModified)
            fuzz::Fail("failed import marked the profile modified");
        fuzz::RequireSameTree(untouched.RootRisk(), profile.RootRisk());
    } else {
        if (!profile.ProfileModified)
            fuzz::Fail("import left the profile unmodified");
        // Everything but the target's subrisks is as before.
        fuzz::RequireSameTree(*untouched.RootRisk().SubriskAt(0), *profile.RootRisk().SubriskAt(0));
        if (target.Name() != QStringLiteral("Target") || target.Weight() != 2)
            fuzz::Fail("import changed the target itself");
        if (profile.RootRisk().SubtreeLevels() > MaximumNestingLevels)
            fuzz::Fail("import nested the profile too deep");
        Profile branch;
        // The input is parsed on its own. When it yields a risk, the target must now hold as many
        // subrisks as that risk.
        const ParseResult expected = fuzz::Parse(fuzz::Bytes(data, size), branch);
        if (expected.ParsedRisk && expected.ParsedRisk->SubriskCount() != target.SubriskCount())
            fuzz::Fail("imported subrisk count");
    }
    // Staff must be unchanged whether the import failed or succeeded.
    fuzz::RequireSameStaff(untouched, profile);
    QSet<QString> keys;
    CheckKeys(profile, profile.RootRisk(), keys);
    (void)profile.RootRisk().CalculateRisk();
    (void)profile.RootRisk().CalculateBudget();
    for (const auto& subrisk : target.Subrisks())
        (void)subrisk->WeightPercentage();
    return 0;
}
