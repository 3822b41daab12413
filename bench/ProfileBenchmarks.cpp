#include "GeneratedProfile.h"
#include "JsonText.h"
#include "analysis/ProfileDiff.h"
#include "analysis/ProfileMerge.h"
#include "analysis/ProfileHealth.h"
#include "analysis/RiskFinder.h"
#include "analysis/RiskMapSvg.h"
#include "analysis/WhereToAct.h"
#include "model/RiskEvaluation.h"
#include "profile/ProfileLoader.h"
#include "profile/ProfileWriter.h"
#include "report/CsvReport.h"
#include "report/HtmlReport.h"
#include "report/ReportSelection.h"
#include "util/Clock.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>

namespace {

using namespace qrv;

const FixedClock kClock(QDate(1999, 6, 1), QTime(9, 30, 0));

// The generated profile as the program holds it after opening its file: read by the real reader,
// so its risks lie in memory in file order, as after any load (building it in place would lay the
// tree out level by level, which no load does).
void OpenGeneratedProfile(Profile& profile, int riskCount)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("generated.qrv"));
    {
        Profile source;
        FillGeneratedProfile(source, riskCount);
        WriteProfileFile(path, source, source.RootRisk(), true, AllPropertyFlags(true), kClock, nullptr);
    }
    if (!LoadProfileFile(profile, path, nullptr, LoadEnvironment{}).isEmpty())
        std::abort();
}

void BM_LoadProfile(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("generated.qrv"));
    {
        Profile source;
        FillGeneratedProfile(source, int(state.range(0)));
        WriteProfileFile(path, source, source.RootRisk(), true, AllPropertyFlags(true), kClock, nullptr);
    }
    for (auto _ : state) {
        auto profile = std::make_unique<Profile>();
        const QString error = LoadProfileFile(*profile, path, nullptr, LoadEnvironment{});
        if (!error.isEmpty())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(profile->RiskCount());
        // Only the load is timed: releasing the tree is not part of it. The C library finishes a
        // release only at a later large request (merging the freed blocks), which would land in
        // the next timed load, and a small tree's memory would stay in the cache for it: each
        // load starts from a heap given back, as a freshly started program has it.
        state.PauseTiming();
        profile.reset();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SaveProfile(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("saved.qrv"));
    Profile profile;
    OpenGeneratedProfile(profile, int(state.range(0)));
    for (auto _ : state) {
        const QString error =
            WriteProfileFile(path, profile, profile.RootRisk(), true, AllPropertyFlags(true), kClock, nullptr);
        if (!error.isEmpty())
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One risk whose definition has state.range(0) lines: reading it must take time in proportion.
void BM_LoadLongText(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("long.qrv"));
    {
        QByteArray bytes("Risk=Top\r\n{\r\n\tRisk=Long\r\n\t{\r\n");
        for (int i = 0; i < state.range(0); ++i)
            bytes += "\t\tNature=Line " + QByteArray::number(i) + " of a long definition\r\n";
        bytes += "\t}\r\n}\r\n";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            state.SkipWithError("cannot write the profile");
    }
    for (auto _ : state) {
        Profile profile;
        const QString error = LoadProfileFile(profile, path, nullptr, LoadEnvironment{});
        if (!error.isEmpty())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(profile.RootRisk().SubriskAt(0)->Nature().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The document of `quorvane-cli show --json`, handed to a sink that only counts it.
void BM_ProfileJson(benchmark::State& state)
{
    Profile profile;
    OpenGeneratedProfile(profile, int(state.range(0)));
    for (auto _ : state) {
        qsizetype size = 0;
        WriteProfileJson(profile, QStringLiteral("/tmp/generated.qrv"), QDate(1999, 6, 1),
                         [&size](QByteArrayView piece) { size += piece.size(); });
        benchmark::DoNotOptimize(size);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EvaluateWholeTree(benchmark::State& state)
{
    Profile profile;
    OpenGeneratedProfile(profile, int(state.range(0)));
    for (auto _ : state) {
        const RiskEvaluation evaluation(profile.RootRisk());
        benchmark::DoNotOptimize(evaluation.RiskValue(profile.RootRisk()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TopRiskValueOnDemand(benchmark::State& state)
{
    Profile profile;
    OpenGeneratedProfile(profile, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(profile.RootRisk().CalculateRisk());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Where to act: evaluation, points removed of every risk, ranking of leaves and branches.
// quorvane-cli map: the layout and the SVG text of the whole profile, at the default depth.
void BM_RiskMapSvg(benchmark::State& state)
{
    Profile profile;
    OpenGeneratedProfile(profile, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(RiskMapSvg(profile.RootRisk(), {1200, 4, kClock.Today()}).size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RankActions(benchmark::State& state)
{
    Profile profile;
    OpenGeneratedProfile(profile, int(state.range(0)));
    ActionOptions options;
    options.branches = true;
    options.today = kClock.Today();
    for (auto _ : state) {
        const RiskEvaluation evaluation(profile.RootRisk());
        benchmark::DoNotOptimize(RankActions(evaluation, options).size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A report of every risk, selection included, written as the Report window writes it.
void BM_HtmlReport(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.html"));
    Profile profile;
    OpenGeneratedProfile(profile, int(state.range(0)));
    HtmlReportOptions options;
    options.Title = QStringLiteral("All risks");
    options.CurrencySymbol = QStringLiteral("£");
    options.GeneratedAt = QDateTime(kClock.Today(), kClock.Now());
    for (auto _ : state) {
        MarkRisksInScope(profile.RootRisk(), -1, 0);
        if (!WriteHtmlReport(path, profile.RootRisk(), options).isEmpty())
            state.SkipWithError("report failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Profile health: evaluation and every check, the file references' existence included.
void BM_CheckProfileHealth(benchmark::State& state)
{
    Profile profile;
    OpenGeneratedProfile(profile, int(state.range(0)));
    for (auto _ : state) {
        const RiskEvaluation evaluation(profile.RootRisk());
        benchmark::DoNotOptimize(CheckProfileHealth(profile, evaluation, kClock.Today()).size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Edit > Find Risk with "Search texts too" and capitals ignored, for a text no risk holds: the
// whole tree is walked and every text of every risk read, as each typed letter may make it.
void BM_FindRisk(benchmark::State& state)
{
    Profile profile;
    OpenGeneratedProfile(profile, int(state.range(0)));
    FindOptions options;
    options.searchTexts = true;
    const RiskFinder finder(QStringLiteral("two-digit yearz"), options);
    Risk& top = profile.RootRisk();
    for (auto _ : state) {
        const RiskFinder::Hit hit = finder.FindNext(top, &top, true);
        if (hit.risk)
            state.SkipWithError("found a risk");
        benchmark::DoNotOptimize(hit.risk);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CsvReport(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.csv"));
    Profile profile;
    OpenGeneratedProfile(profile, int(state.range(0)));
    for (auto _ : state) {
        MarkRisksByCriteria(profile.RootRisk(), -1, 0, QString(), QString(), 0, 0, QString(), kClock.Today());
        if (!WriteCsvReport(path, profile.RootRisk(), AllPropertyFlags(true)).isEmpty())
            state.SkipWithError("report failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Every risk of the tree in display order, so a test can change some of them.
std::vector<Risk*> AllRisks(Profile& profile)
{
    std::vector<Risk*> risks;
    ForEachPreOrderMutable(profile.RootRisk(), [&risks](Risk& risk) { risks.push_back(&risk); });
    return risks;
}

// The weight of 1,000 risks (of a quarter of a smaller tree) spread over it changed; `offset`
// picks which.
std::vector<Risk*> ChangeWeights(Profile& profile, size_t offset)
{
    std::vector<Risk*> risks = AllRisks(profile);
    std::vector<Risk*> changed;
    const size_t count = std::min<size_t>(1000, risks.size() / 4);
    const size_t step = risks.size() / count;
    for (size_t i = 1 + offset; i < risks.size() && changed.size() < count; i += step) {
        risks[i]->SetWeight(std::int16_t(risks[i]->Weight() + 7));
        changed.push_back(risks[i]);
    }
    return changed;
}

void BM_CompareProfiles(benchmark::State& state)
{
    Profile oldProfile;
    Profile newProfile;
    OpenGeneratedProfile(oldProfile, int(state.range(0)));
    OpenGeneratedProfile(newProfile, int(state.range(0)));
    ChangeWeights(newProfile, 0);
    for (auto _ : state) {
        const ProfileDiff diff = CompareProfiles(oldProfile, newProfile);
        if (diff.changes.size() != std::min<size_t>(1000, size_t(state.range(0)) / 4))
            state.SkipWithError("wrong number of changes");
        benchmark::DoNotOptimize(diff.values.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MergeProfiles(benchmark::State& state)
{
    Profile base;
    Profile ours;
    Profile theirs;
    OpenGeneratedProfile(base, int(state.range(0)));
    OpenGeneratedProfile(ours, int(state.range(0)));
    OpenGeneratedProfile(theirs, int(state.range(0)));
    ChangeWeights(ours, 0);
    const std::vector<Risk*> theirsChanged = ChangeWeights(theirs, 1);
    std::vector<Risk*> oursRisks = AllRisks(ours);
    std::vector<Risk*> theirsRisks = AllRisks(theirs);
    std::vector<size_t> taken; // positions in display order of what the merge takes from theirs
    for (size_t i = 0, j = 0; i < theirsRisks.size() && j < theirsChanged.size(); ++i) {
        if (theirsRisks[i] == theirsChanged[j]) {
            taken.push_back(i);
            ++j;
        }
    }
    for (auto _ : state) {
        const std::vector<MergeConflict> conflicts = MergeProfiles(base, ours, theirs);
        if (!conflicts.empty())
            state.SkipWithError("unexpected conflicts");
        // Ours back as it was for the next round.
        state.PauseTiming();
        for (size_t i : taken)
            oursRisks[i]->SetWeight(std::int16_t(oursRisks[i]->Weight() - 7));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_CompareProfiles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeProfiles)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RiskMapSvg)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankActions)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckProfileHealth)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProfile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProfile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLongText)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileJson)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlReport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvReport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindRisk)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateWholeTree)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TopRiskValueOnDemand)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
