// libFuzzer harness for opening a profile file: any bytes either open or fail with a message, and
// the quick names-and-values reading (used to list large profiles) fails exactly when the full
// one does and shows the same names.
#include "FuzzSupport.h"

#include "profile/ProfileLoader.h"

namespace {

using namespace qrv;

void RequireSameNames(const Risk& full, const Risk& quick)
{
    if (full.Name() != quick.Name() || full.SubriskCount() != quick.SubriskCount())
        fuzz::Fail("quick reading shows other names", full.FullName());
    for (int i = 0; i < full.SubriskCount(); ++i)
        RequireSameNames(*full.SubriskAt(i), *quick.SubriskAt(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QString path = fuzz::AsFile(data, size);
    LoadEnvironment env;
    env.AppPath = QStringLiteral("/opt/quorvane");
    Profile full;
    const QString fullError = LoadProfileFile(full, path, nullptr, env);
    env.NamesAndValuesOnly = true;
    Profile quick;
    const QString quickError = LoadProfileFile(quick, path, nullptr, env);
    if (fullError.isEmpty() != quickError.isEmpty())
        fuzz::Fail("quick and full readings disagree", fullError + QStringLiteral(" | ") + quickError);
    if (fullError.isEmpty()) {
        if (full.ProfileModified)
            fuzz::Fail("an opened profile is marked modified");
        RequireSameNames(full.RootRisk(), quick.RootRisk());
    }
    return 0;
}
