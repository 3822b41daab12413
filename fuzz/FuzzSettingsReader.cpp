// libFuzzer harness: any settings file text loads without a crash and saves again.
#include "app/AppSettings.h"
#include "app/IniFile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const qrv::IniFile ini = qrv::IniFile::FromText(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    qrv::AppSettings settings;
    qrv::LoadSettings(settings, ini);
    qrv::IniFile out = ini;
    qrv::SaveSettings(settings, out);
    return 0;
}
