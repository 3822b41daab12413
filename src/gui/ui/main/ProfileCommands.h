#pragma once

#include "util/FileFilters.h"
#include "util/FileStamp.h"

#include <QObject>
#include <QString>

namespace qrv {

class AppContext;
class frmMain;

// New, Open, Save, Save As, saving before a change of profile, and autosave. Keeps the window
// title and the top risk's name in step with the profile's file.
class ProfileCommands : public QObject {
    Q_OBJECT
public:
    ProfileCommands(frmMain& window, AppContext& app);

    // An empty untitled profile in the main window.
    void StartFreshProfile();
    // The Select Risk Profile window. At start-up its close button reads "E&xit"; false when
    // the user chose it (the program then ends).
    bool ShowOpenProfileDialog(bool startup);
    // Opens `path`, or creates a new profile (asking for its file) when `path` is empty. False
    // when the user cancelled and nothing changed.
    bool OpenOrCreateProfile(const QString& path);
    // Saves to `path`, or asks for a file when `path` is empty (Save As). False only when that
    // question was cancelled.
    bool SaveProfile(const QString& path, const QString& status);
    // Saves a modified profile without a question (an untitled one through Save As). When that
    // fails or is cancelled, asks whether to discard the changes: false (keep everything as it
    // is) unless the user agrees.
    bool SaveIfModified();
    // One tick of the autosave timer (every minute).
    void AutosaveTick();

    // The profile's file: the window title and the top risk's name follow it; empty = untitled.
    void SetCurrentProfileFile(const QString& path);
    void SetModified();
    void ClearModified();

    QString DefaultProfilePath() const;
    QString DefaultExportPath() const;
    // The chosen full path, or the empty text when cancelled.
    QString ShowOpenFileDialog(const QString& title, const QString& initialFile, const QString& filter,
                               int filterIndex);
    QString ShowSaveFileDialog(const QString& title, const QString& initialFile, const QString& filter,
                               int filterIndex);

    // Adds a file at the top of the recent files and keeps the settings file up to date.
    void AddRecentFile(const QString& path);
    void SaveRecentFiles();

    // After a profile has been chosen in the Select Risk Profile window: the first one of a run
    // that started in training mode announces training mode.
    void AnnounceTrainingMode();

    int AutosaveMinuteCount() const { return autosaveMinuteCount_; }

private:
    void ShowProfileInWindow();
    // Writes the whole profile to its file; false when the write failed (the message is shown).
    bool WriteCurrentProfile(const QString& status);

    frmMain& window_;
    AppContext& app_;
    int autosaveMinuteCount_ = 0;
    bool saving_ = false; // also while a failed save's message waits for the user
    // The profile's file as this program last read or wrote it.
    FileStamp fileStamp_;
    // True when the profile's file was changed by another program since (not for a file the
    // user has just chosen).
    bool ChangedByAnotherProgram(const QString& path);
};

} // namespace qrv
