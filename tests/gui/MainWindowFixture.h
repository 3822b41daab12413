#pragma once

#include "ScriptedPrompts.h"
#include "state/AppContext.h"
#include "state/RiskTreeModel.h"
#include "ui/main/frmMain.h"
#include "util/WindowPlacement.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

// A main window over a small profile, shown offscreen, with scripted prompts, a fixed clock
// (1 June 1999) and a log file in a temporary folder.
struct MainWindowFixture {
    ScriptedPrompts prompts;
    qrv::FixedClock clock{QDate(1999, 6, 1), QTime(9, 30, 0)};
    QTemporaryDir folder;
    std::unique_ptr<qrv::AppContext> app;
    std::unique_ptr<qrv::frmMain> window;

    // Top risk "Entity Risks" with subrisks A (weight 1), B (weight 2) and C (weight 1); A has
    // the subrisks A1 (present) and A2 (eliminated).
    void Build(bool withSample = true)
    {
        qrv::ApplyDesignFont();
        app = std::make_unique<qrv::AppContext>(prompts, clock);
        app->settings.ConfirmOnDeleteRisk = true;
        app->log.OpenLog(folder.filePath(QStringLiteral("quorvane.log")));
        if (withSample) {
            qrv::Profile& profile = app->profile;
            qrv::Risk& root = profile.RootRisk();
            qrv::Risk& a = profile.CreateRisk(QStringLiteral("A"), root);
            qrv::Risk& b = profile.CreateRisk(QStringLiteral("B"), root);
            b.SetWeight(2);
            profile.CreateRisk(QStringLiteral("C"), root);
            profile.CreateRisk(QStringLiteral("A1"), a);
            profile.CreateRisk(QStringLiteral("A2"), a).SetIs100PerCentRisk(false);
        }
        window = std::make_unique<qrv::frmMain>(*app);
        window->Initialise();
        window->resize(1000, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->ShowNewProfile();
    }

    qrv::Risk* Find(const QString& name) const
    {
        qrv::Risk* found = nullptr;
        qrv::ForEachPreOrderMutable(app->profile.RootRisk(), [&](qrv::Risk& risk) {
            if (!found && risk.Name() == name)
                found = &risk;
        });
        return found;
    }

    QTreeView* Tree() const { return window->Tree(); }
    QModelIndex IndexOf(const QString& name) const { return window->Model().IndexOf(Find(name)); }

    // A left click on the node, as the user makes it.
    void Click(const QString& name, Qt::MouseButton button = Qt::LeftButton)
    {
        const QModelIndex index = IndexOf(name);
        Tree()->scrollTo(index);
        QTest::mouseClick(Tree()->viewport(), button, {}, Tree()->visualRect(index).center());
    }

    QAction* Action(const char* name) const { return window->Action(name); }
    template <typename T>
    T* Child(const QString& name) const
    {
        return window->findChild<T*>(name);
    }

    QString LogText() const
    {
        QFile file(folder.filePath(QStringLiteral("quorvane.log")));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }
};
