// libFuzzer harness: any bytes must either load as a profile or fail with a message, in both
// the full and the names-and-values reading, and a loaded profile must save and load again.
#include "model/Profile.h"
#include "profile/ProfileReader.h"
#include "profile/ProfileWriter.h"
#include "util/TextCodec.h"

#include <QDateTime>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qrv::DetectedEncoding detected = qrv::DetectEncoding(bytes);
    for (const bool quick : {false, true}) {
        qrv::Profile profile;
        qrv::ReaderContext context;
        context.Encoding = detected.encoding;
        context.NamesAndValuesOnly = quick;
        context.AppPath = QStringLiteral("/opt/quorvane");
        qrv::ParseResult parsed = qrv::ParseProfile(bytes.sliced(detected.bomLength), profile, context);
        if (!parsed.Error.isEmpty() || !parsed.ParsedRisk || quick)
            continue;
        // Deep trees would write one tab per level on every line: keep the round trip small.
        if (parsed.ParsedRisk->CountSubriskTree() > 2000)
            continue;
        const QString text = qrv::MakeProfileText(profile, *parsed.ParsedRisk, true, qrv::AllPropertyFlags(true),
                                                  QDateTime(QDate(1999, 1, 1), QTime(0, 0)));
        qrv::Profile again;
        const QByteArray encoded = qrv::EncodeText(text);
        const qrv::DetectedEncoding written = qrv::DetectEncoding(encoded);
        qrv::ReaderContext reread;
        reread.Encoding = written.encoding;
        const qrv::ParseResult second =
            qrv::ParseProfile(QByteArrayView(encoded).sliced(written.bomLength), again, reread);
        if (!second.Error.isEmpty())
            __builtin_trap(); // what we wrote we must be able to read
    }
    return 0;
}
