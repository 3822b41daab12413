#pragma once

#include "app/ActivityLog.h"
#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "model/Profile.h"
#include "util/Clock.h"
#include "util/Dates.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace qrv {

class ProfileHistory;
class UserPrompts;

// The state of one run of the desktop program, owned in one place and handed to the windows:
// the open profile, the settings, the log, the selection and the internal clipboard.
class AppContext {
public:
    AppContext(UserPrompts& prompts, const Clock& clock)
        : prompts(prompts), clock(clock), todayText_(FormatDate(clock.Today()))
    {
    }
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    UserPrompts& prompts;
    const Clock& clock;
    Profile profile;
    AppSettings settings;
    ActivityLog log;
    AppPaths paths;

    Risk* SelectedRisk = nullptr;
    // The risk the Edit Risk Properties dialog shows, set by its opener; none while adding.
    Risk* EditedRisk = nullptr;
    // The body of a help topic, for the dialogs' help boxes; set by the help module.
    std::function<QString(const QString& topic)> HelpTopicBody;
    // A detached copy of one branch ("QRV Clipboard"), or none.
    std::unique_ptr<Risk> ClipboardRisk;
    QStringList RecentImportList;
    // The undo history of the open profile, kept by the main window; none without one.
    ProfileHistory* History = nullptr;
    // Set by the Select Risk Profile window when a profile has been opened or created.
    bool ProfileOpened = false;

    // The date of the run's start as dd/mm/yyyy, for notes and report headings: a session that
    // runs past midnight keeps dating its notes by the day it began.
    QString TodayText() const { return todayText_; }
    bool IsSelectedRiskKey(const QString& key) const { return SelectedRisk && SelectedRisk->Key() == key; }
    void LogActivity(const QString& text) { log.LogActivity(text); }

private:
    QString todayText_;
};

} // namespace qrv
