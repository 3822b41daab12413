// libFuzzer harness for opening a profile file: any bytes either open or fail with a message, and
// the quick names-and-values reading (used to list large profiles) fails exactly when the full
// one does and shows the same names.
#include "FuzzSupport.h"

#include "profile/ProfileLoader.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace qrv;

void RequireSameNames(const Risk& full, const Risk& quick)
{
    if (full.Name != quick.Name || full.SubriskCount() != quick.SubriskCount())
        fuzz::Fail("quick reading shows other names", full.FullName());
    for (int i = 0; i < full.SubriskCount(); ++i)
        RequireSameNames(*full.SubriskAt(i), *quick.SubriskAt(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const int fd = memfd_create("profile", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        fuzz::Fail("memfd");
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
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
