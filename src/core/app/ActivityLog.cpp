#include "ActivityLog.h"

#include "util/ControlCharacters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qrv {

namespace {

// The log is opened without following a link: a link planted under its name would have this
// program write (or create) whatever file it names. Created for the owner alone; only a regular
// file is taken (a pipe nobody reads would hold up the start). -1 when it cannot be had.
int OpenLogFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat status {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

QString ActivityLog::OpenLog(const QString& path)
{
    Close();
    path_ = path;
    const int fd = OpenLogFile(path);
    bool opened = fd >= 0 && file_.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle);
    if (fd >= 0 && !opened)
        ::close(fd);
    // A log that cannot take even its first line (a full disk, a device that refuses writes) is
    // as good as one that could not be opened: say so once, and work on without it.
    if (!opened || !WriteLine(QStringLiteral("Session started"))) {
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
    // One action, one line: a line break or another control character in a name (from a received
    // profile) is written as a blank, so it can neither forge a line nor act on a terminal; a
    // bidirectional control, which would turn the rest of the line around, too.
    QString blanked = text;
    for (QChar& c : blanked) {
        if (IsControlCharacter(c.unicode()) || IsBidiControl(c.unicode()))
            c = u' ';
    }
    QByteArray line = blanked.toUtf8();
    line += "\r\n";
    // Written and flushed line by line, so a crash never loses what was already done.
    const bool written = file_.write(line) == line.size();
    return file_.flush() && written;
}

void ActivityLog::Close()
{
    if (file_.isOpen())
        file_.close();
}

} // namespace qrv
