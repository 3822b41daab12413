/*
 * Times reading a profile's version history out of a git repository. MakeHistory builds the
 * repository once, outside the timing, through libgit2 alone. It rewrites a single file once per
 * version and commits it, each commit changing one risk's weight and following the previous commit
 * on HEAD. BM_FileHistory then reads that history through ReadFileHistory in each round. It stops
 * with an error if the number of versions read differs from the number of commits made. Any
 * failing libgit2 call ends the whole run through Check.
 */
#include "GeneratedProfile.h"
#include "history/FileHistory.h"
#include "model/Risk.h"
#include "profile/ProfileWriter.h"
#include "util/Clock.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <git2.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace qrv;

// libgit2 calls return 0 on success, so any other value aborts. A benchmark never runs on a
// half-built repository.
void Check(int result)
{
    if (result != 0)
        std::abort();
}

// A repository in `folder` whose "profile.qrv" has `versions` commits of a `riskCount`-risk
// profile, each changing one risk's weight, made through libgit2 (no git command needed).
QString MakeHistory(const QTemporaryDir& folder, int riskCount, int versions)
{
    const QString path = folder.filePath(QStringLiteral("profile.qrv"));
    Profile profile;
    FillGeneratedProfile(profile, riskCount);
    std::vector<Risk*> risks;
    // Pre-order, so index 0 is the root and every later index is a subrisk.
    ForEachPreOrderMutable(profile.RootRisk(), [&risks](Risk& risk) { risks.push_back(&risk); });
    const FixedClock clock(QDate(1999, 6, 1), QTime(9, 30, 0));

    // This init is paired with the shutdown below, and every libgit2 call in this function lies
    // between them.
    git_libgit2_init();
    git_repository* repository = nullptr;
    // A last argument of 0 makes a repository with a working folder. The profile file is written
    // into that folder.
    Check(git_repository_init(&repository, QFile::encodeName(folder.path()).constData(), 0));
    git_oid parent;
    bool hasParent = false;
    for (int v = 0; v < versions; ++v) {
        // Index 0, the root, is skipped, and the changed risk cycles through the rest. With 2000
        // risks, v=0 picks risks[1], v=1998 picks risks[1999], and v=1999 picks risks[1] again.
        Risk& changed = *risks[size_t(1 + v % (risks.size() - 1))];
        // For example, weight 4 becomes 5 and weight 9 becomes 1.
        changed.SetWeight(std::int16_t(1 + changed.Weight() % 9)); // never the weight it had
        if (!WriteProfileFile(path, profile, profile.RootRisk(), true, AllPropertyFlags(true), clock, nullptr).isEmpty())
            std::abort();
        QFile file(path);
        // The bytes just written are read back, so each commit holds exactly what the writer
        // produced.
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        const QByteArray bytes = file.readAll();
        git_oid blob;
        Check(git_blob_create_from_buffer(&blob, repository, bytes.constData(), size_t(bytes.size())));
        git_treebuilder* builder = nullptr;
        Check(git_treebuilder_new(&builder, repository, nullptr));
        // The tree has a single entry, the profile file, so each commit's whole content is one
        // version of it.
        Check(git_treebuilder_insert(nullptr, builder, "profile.qrv", &blob, GIT_FILEMODE_BLOB));
        git_oid treeId;
        Check(git_treebuilder_write(&treeId, builder));
        git_treebuilder_free(builder);
        git_tree* tree = nullptr;
        Check(git_tree_lookup(&tree, repository, &treeId));
        git_signature* signature = nullptr;
        Check(git_signature_new(&signature, "Ann Author", "ann@example.com", git_time_t(915148800) + v * 86400, 0));
        git_commit* parentCommit = nullptr;
        if (hasParent)
            Check(git_commit_lookup(&parentCommit, repository, &parent));
        // On the first round the array holds a null pointer. The parent count passed is 0, so it
        // is not read.
        const git_commit* parents[] = {parentCommit};
        // The new commit's id is written into `parent`, which the next round looks up as its
        // parent. Naming "HEAD" moves the branch on to each new commit.
        Check(git_commit_create(&parent, repository, "HEAD", signature, signature, nullptr, "Weights reviewed", tree,
                                hasParent ? 1 : 0, parents));
        hasParent = true;
        git_commit_free(parentCommit);
        git_signature_free(signature);
        git_tree_free(tree);
    }
    git_repository_free(repository);
    git_libgit2_shutdown();
    return path;
}

// `history` of a profile: every version read from git, compared with the one after it and the
// top risk followed through all of them.
void BM_FileHistory(benchmark::State& state)
{
    QTemporaryDir folder;
    const int versions = int(state.range(1));
    // The repository is built once, before timing starts, and lives until `folder` is removed at
    // the end of this function.
    const QString path = MakeHistory(folder, int(state.range(0)), versions);
    for (auto _ : state) {
        // A fresh history each round, so versions from earlier rounds never add to the count
        // checked below.
        FileHistory history;
        const QString error = ReadFileHistory(path, QString(), history);
        if (!error.isEmpty() || history.versions.size() != size_t(versions)) {
            state.SkipWithError(qPrintable(QStringLiteral("wrong history: %1 versions; %2 %3")
                                               .arg(history.versions.size())
                                               .arg(error, history.warning)));
            // The run has been marked as failed, so the loop is left at once instead of timing
            // further rounds.
            break;
        }
        benchmark::DoNotOptimize(history.Value(0, 0));
    }
    // Counting versions as items makes the reported rate the number of versions read per second.
    state.SetItemsProcessed(state.iterations() * versions);
}

} // namespace

// Real time (the reading runs on threads of its own) and the processor time of all threads.
BENCHMARK(BM_FileHistory)->Args({2000, 500})->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

BENCHMARK_MAIN();
