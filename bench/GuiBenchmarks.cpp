// Responsiveness of the main window with a large profile: showing a selected risk, and one
// in-place edit with its refresh of the path to the top. Runs offscreen.
#include "GeneratedProfile.h"
#include "profile/ProfileWriter.h"
#include "state/AppContext.h"
#include "ui/main/HierarchyCommands.h"
#include "ui/main/ProfileCommands.h"
#include "history/ProfileHistory.h"
#include "history/UndoCommands.h"
#include "ui/main/RiskDetailsPanel.h"
#include "state/RiskTreeModel.h"
#include "ui/main/frmMain.h"
#include "ui/dialogs/RiskMapView.h"
#include "util/UserPrompts.h"

#include <QImage>
#include <QPainter>

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace qrv;

class SilentPrompts final : public UserPrompts {
public:
    void ShowMessage(const QString&) override {}
    bool AskYesNo(const QString&, bool) override { return true; }
    QString InputString(const QString&, const QString& defaultValue) override { return defaultValue; }
    QString ShowOpenFileDialog(const QString&, const QString&, const QString&, int) override { return {}; }
    QString ShowSaveFileDialog(const QString&, const QString&, const QString&, int) override { return {}; }
    bool OpenDocument(const QString&) override { return true; }
    bool StartProgram(const QString&, const QString&) override { return true; }
    QString PrintWindow(QWidget&) override { return {}; }
};

struct LargeWindow {
    SilentPrompts prompts;
    FixedClock clock{QDate(1999, 6, 1)};
    AppContext app{prompts, clock};
    std::unique_ptr<frmMain> window;
    Risk* deep = nullptr;
    Risk* other = nullptr;

    explicit LargeWindow(int risks)
    {
        FillGeneratedProfile(app.profile, risks);
        window = std::make_unique<frmMain>(app);
        window->Initialise();
        window->resize(1200, 800);
        window->show();
        window->ShowNewProfile();
        // Two leaves at the bottom of the tree, in different branches.
        deep = &app.profile.RootRisk();
        while (deep->HasSubrisks())
            deep = deep->Subrisks().back().get();
        other = &app.profile.RootRisk();
        while (other->HasSubrisks())
            other = other->Subrisks().front().get();
        QApplication::processEvents();
    }
};

LargeWindow& Window(int risks)
{
    static std::unique_ptr<LargeWindow> window;
    static int size = 0;
    if (!window || size != risks) {
        window.reset();
        window = std::make_unique<LargeWindow>(risks);
        size = risks;
    }
    return *window;
}

void BM_SelectRisk(benchmark::State& state)
{
    LargeWindow& large = Window(int(state.range(0)));
    bool flip = false;
    for (auto _ : state) {
        large.window->SelectRiskNode(flip ? large.deep : large.other, true);
        flip = !flip;
    }
}

void BM_EditWeight(benchmark::State& state)
{
    LargeWindow& large = Window(int(state.range(0)));
    large.window->SelectRiskNode(large.deep, true);
    int weight = 1;
    for (auto _ : state) {
        weight = weight % 9 + 1;
        large.window->Panel().UpdateRiskProperty(QStringLiteral("Weight"), QString::number(weight));
        // What the view repaints after the edit: the texts of the path to the top.
        for (const Risk* risk = large.deep; risk; risk = risk->Parent())
            benchmark::DoNotOptimize(large.window->Model().NodeText(*risk));
    }
}

void BM_TypeInDefinition(benchmark::State& state)
{
    LargeWindow& large = Window(int(state.range(0)));
    large.window->SelectRiskNode(large.deep, true);
    QString text;
    for (auto _ : state) {
        text += u'x';
        if (text.size() > 200)
            text.clear();
        large.window->Panel().UpdateRiskProperty(QStringLiteral("Nature"), text);
    }
}

// A branch of `risks` risks on the clipboard, and the leaf `other` selected to paste under.
void PrepareClipboard(LargeWindow& large, int risks)
{
    if (!large.app.ClipboardRisk || large.app.ClipboardRisk->CountSubriskTree() < risks - 1) {
        Profile source;
        FillGeneratedProfile(source, risks);
        large.app.ClipboardRisk = source.RootRisk().Clone(large.app.profile.Keys());
    }
    large.window->SelectRiskNode(large.other, true);
}

void Paste(LargeWindow& large)
{
    large.window->SelectRiskNode(large.other, true);
    large.window->Commands().PasteClipboardRisk(true, nullptr, false);
}

// Edit > Undo and Redo of a paste of a large branch; the paste itself for comparison.
void BM_PasteBranch(benchmark::State& state)
{
    LargeWindow& large = Window(100000);
    PrepareClipboard(large, int(state.range(0)));
    ProfileHistory& history = large.window->History();
    for (auto _ : state) {
        Paste(large);
        state.PauseTiming();
        history.Undo();
        state.ResumeTiming();
    }
    history.Clear();
}

void BM_UndoPaste(benchmark::State& state)
{
    LargeWindow& large = Window(100000);
    PrepareClipboard(large, int(state.range(0)));
    ProfileHistory& history = large.window->History();
    for (auto _ : state) {
        state.PauseTiming();
        Paste(large);
        state.ResumeTiming();
        history.Undo();
    }
    history.Clear();
}

void BM_RedoPaste(benchmark::State& state)
{
    LargeWindow& large = Window(100000);
    PrepareClipboard(large, int(state.range(0)));
    ProfileHistory& history = large.window->History();
    Paste(large);
    history.Undo();
    for (auto _ : state) {
        history.Redo();
        state.PauseTiming();
        history.Undo();
        state.ResumeTiming();
    }
    history.Clear();
}

// One undo at the top of a history of 10,000 steps (edits of weights all over the tree).
void BM_UndoWithLongHistory(benchmark::State& state)
{
    LargeWindow& large = Window(100000);
    ProfileHistory& history = large.window->History();
    const int steps = int(state.range(0));
    large.app.settings.UndoLevels = steps;
    history.Clear();
    // The steps are made straight on the risks: only the undo is measured.
    for (int i = 0; i < steps; ++i) {
        Risk& risk = i % 2 ? *large.deep : *large.other;
        const RiskFields before = RiskFields::Of(risk);
        risk.SetWeight(std::int16_t(i % 9 + 1));
        history.Push(new ChangeRiskCommand(history, risk, before, QStringLiteral("Weight"), QString()));
    }
    for (auto _ : state) {
        history.Undo();
        state.PauseTiming();
        history.Redo();
        state.ResumeTiming();
    }
    history.Clear();
}

// The Risk Map window's picture of the whole profile: laid out afresh (as after an edit) and
// drawn, at 1200 x 800.
void BM_RiskMap(benchmark::State& state)
{
    LargeWindow& large = Window(int(state.range(0)));
    RiskMapView view(large.app.profile);
    view.resize(1200, 800);
    view.SetToday(large.clock.Today());
    view.ShowRisk(&large.app.profile.RootRisk());
    QImage picture(view.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        view.Invalidate();
        QPainter painter(&picture);
        view.Draw(painter, view.size());
    }
    benchmark::DoNotOptimize(view.Cells().size());
}

// File > Open of a large profile, from the chosen file to the tree shown; the profile it
// replaces is the same size.
void BM_OpenProfile(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Large.qrv"));
    {
        Profile source;
        FillGeneratedProfile(source, int(state.range(0)));
        WriteProfileFile(path, source, source.RootRisk(), true, AllPropertyFlags(true), FixedClock(QDate(1999, 6, 1)),
                         nullptr);
    }
    SilentPrompts prompts;
    FixedClock clock{QDate(1999, 6, 1)};
    AppContext app{prompts, clock};
    frmMain window(app);
    window.Initialise();
    window.resize(1200, 800);
    window.show();
    window.ShowNewProfile();
    QApplication::processEvents();
    for (auto _ : state) {
        window.Profiles().OpenOrCreateProfile(path);
        QApplication::processEvents();
    }
    benchmark::DoNotOptimize(app.profile.RiskCount());
}

} // namespace

BENCHMARK(BM_OpenProfile)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RiskMap)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectRisk)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditWeight)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeInDefinition)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteBranch)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoPaste)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoPaste)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoWithLongHistory)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
