#pragma once

#include <QFile>
#include <QString>

namespace qrv {

// The activity log: one line per user action, appended to the same file by every run.
class ActivityLog {
public:
    ActivityLog() = default;
    ActivityLog(const ActivityLog&) = delete;
    ActivityLog& operator=(const ActivityLog&) = delete;

    // Opens the log for appending and writes "Session started". Returns the warning to show
    // when the file cannot be opened or takes not even that line (the log then stays closed),
    // else the empty text.
    QString OpenLog(const QString& path);
    // Appends the text as one line; does nothing while the log is closed.
    void LogActivity(const QString& text);
    bool IsOpen() const { return file_.isOpen(); }
    QString LogFilePath() const { return path_; }
    void Close();

private:
    bool WriteLine(const QString& text);

    QString path_;
    QFile file_;
};

} // namespace qrv
