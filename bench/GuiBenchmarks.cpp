// Responsiveness of the main window with a large profile: showing a selected risk, and one
// in-place edit with its refresh of the path to the top. Runs offscreen.
#include "GeneratedProfile.h"
#include "state/AppContext.h"
#include "ui/main/RiskDetailsPanel.h"
#include "ui/main/RiskTreeModel.h"
#include "ui/main/frmMain.h"
#include "util/UserPrompts.h"

#include <QApplication>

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

} // namespace

BENCHMARK(BM_SelectRisk)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditWeight)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeInDefinition)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
