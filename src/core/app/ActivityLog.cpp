#include "ActivityLog.h"

namespace qrv {

QString ActivityLog::OpenLog(const QString& path)
{
    Close();
    path_ = path;
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return QStringLiteral("Warning: The logfile '") + path +
               QStringLiteral("' could not be opened. Operations in this session will not be logged");
    }
    LogActivity(QStringLiteral("Session started"));
    return {};
}

void ActivityLog::LogActivity(const QString& text)
{
    if (!file_.isOpen())
        return;
    // Written and flushed line by line, so a crash never loses what was already done.
    file_.write(text.toUtf8() + "\r\n");
    file_.flush();
}

void ActivityLog::Close()
{
    if (file_.isOpen())
        file_.close();
}

} // namespace qrv
