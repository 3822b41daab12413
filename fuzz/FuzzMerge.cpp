// libFuzzer harness: three profiles carved from one input (split at lines "--"; a part missing
// is the base again) are merged. The merge reads back as a profile, and every risk of the base
// that both sides kept is in it exactly once.
#include "FuzzSupport.h"

#include "analysis/ProfileDiff.h"
#include "analysis/ProfileMerge.h"
#include "profile/ProfileWriter.h"
#include "report/PropertyFlags.h"
#include "util/TextCodec.h"

#include <QDateTime>

#include <unordered_map>

namespace {

using namespace qrv;

bool Load(QByteArrayView bytes, Profile& profile)
{
    const ParseResult parsed = fuzz::Parse(bytes, profile);
    if (!parsed.Error.isEmpty() || !parsed.ParsedRisk)
        return false;
    Risk& root = profile.RootRisk();
    root.Name() = parsed.ParsedRisk->Name();
    parsed.ParsedRisk->CopyBasicPropertiesTo(root);
    for (auto& subrisk : parsed.ParsedRisk->TakeAllSubrisks())
        root.AddSubrisk(std::move(subrisk));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QByteArrayView bytes = fuzz::Bytes(data, size);
    QList<QByteArrayView> parts;
    qsizetype start = 0;
    while (parts.size() < 2) {
        const qsizetype cut = bytes.indexOf(QByteArrayView("\n--\n"), start);
        if (cut < 0)
            break;
        parts.append(bytes.sliced(start, cut - start + 1));
        start = cut + 4;
    }
    parts.append(bytes.sliced(start));
    while (parts.size() < 3)
        parts.append(parts.front());
    Profile base;
    Profile ours;
    Profile theirs;
    if (!Load(parts[0], base) || !Load(parts[1], ours) || !Load(parts[2], theirs))
        return 0;

    // The risks of ours standing for base risks both sides kept.
    const RiskPairing toOurs = PairRisks(base.RootRisk(), ours.RootRisk());
    const RiskPairing toTheirs = PairRisks(base.RootRisk(), theirs.RootRisk());
    std::unordered_map<const Risk*, int> kept;
    for (const auto& [b, o] : toOurs.oldToNew) {
        if (toTheirs.NewOf(b))
            kept.emplace(o, 0);
    }
    MergeProfiles(base, ours, theirs);
    ForEachPreOrder(ours.RootRisk(), [&kept](const Risk& risk, int) {
        const auto it = kept.find(&risk);
        if (it != kept.end())
            ++it->second;
    });
    for (const auto& [risk, seen] : kept) {
        if (seen != 1)
            fuzz::Fail("a risk both sides kept is not there once", QString::number(seen));
    }
    const QString text = MakeProfileText(ours, ours.RootRisk(), true, AllPropertyFlags(true),
                                         QDateTime(QDate(1999, 1, 1), QTime(0, 0)));
    Profile again;
    const ParseResult parsed = fuzz::Parse(EncodeText(text), again);
    if (!parsed.Error.isEmpty() || !parsed.ParsedRisk)
        fuzz::Fail("the merge does not read back", parsed.Error);
    return 0;
}
