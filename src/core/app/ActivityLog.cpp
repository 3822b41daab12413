#include "ActivityLog.h"

namespace qrv {

QString ActivityLog::OpenLog(const QString& path)
{
    Close();
    path_ = path;
    file_.setFileName(path);
    // A log that cannot take even its first line (a full disk, a device that refuses writes) is
    // as good as one that could not be opened: say so once, and work on without it.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append) || !WriteLine(QStringLiteral("Session started"))) {
        Close();
        return QStringLiteral("Warning: The logfile '") + path +
               QStringLiteral("' could not be opened. Operations in this session will not be logged");
    }
    return {};
}

void ActivityLog::LogActivity(const QString& text)
{
    // A line that fails later (the disk filled up) costs that line only; the work goes on.
    WriteLine(text);
}

bool ActivityLog::WriteLine(const QString& text)
{
    if (!file_.isOpen())
        return false;
    // Written and flushed line by line, so a crash never loses what was already done.
    const QByteArray line = text.toUtf8() + "\r\n";
    const bool written = file_.write(line) == line.size();
    return file_.flush() && written;
}

void ActivityLog::Close()
{
    if (file_.isOpen())
        file_.close();
}

} // namespace qrv
