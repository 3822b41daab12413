// libFuzzer harness: any text either reads as a date that writes and reads back to itself, or
// is refused leaving the date untouched; a due date is stored only in the written form.
#include "FuzzSupport.h"

#include "util/Dates.h"

namespace {

using namespace qrv;

void Check(const QString& text)
{
    const QDate untouched(1234, 5, 6);
    QDate date = untouched;
    if (!ParseDate(text, date)) {
        if (date != untouched)
            fuzz::Fail("refused date changed the result", text);
    } else {
        if (!date.isValid() || date.year() < 1000 || date.year() > 3000)
            fuzz::Fail("date out of range", text);
        const QString written = FormatDate(date);
        if (!IsFormattedDate(written))
            fuzz::Fail("written date not in the written form", written);
        QDate again;
        if (!ParseDate(written, again) || again != date)
            fuzz::Fail("written date reads differently", written);
    }
    if (IsFormattedDate(text)) {
        QDate read;
        if (!ParseDate(text, read) || FormatDate(read) != text)
            fuzz::Fail("formatted date does not read back", text);
    }
    Risk risk(QStringLiteral("k1"), QStringLiteral("r"));
    if (risk.SetDueDate(text)) {
        const QString stored = risk.GetDueDate();
        if (!stored.isEmpty() && !IsFormattedDate(stored))
            fuzz::Fail("due date stored in another form", stored);
    } else if (!risk.GetDueDate().isEmpty()) {
        fuzz::Fail("refused due date stored", text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size > 256)
        return 0; // dates are short; longer inputs only slow the search
    const char* bytes = reinterpret_cast<const char*>(data);
    Check(QString::fromUtf8(bytes, qsizetype(size)));
    Check(QString::fromLatin1(bytes, qsizetype(size)));
    return 0;
}
