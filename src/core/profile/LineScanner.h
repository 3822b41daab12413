#pragma once

#include <QByteArrayView>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qrv {

// One line of a profile file that is not ignorable (not a comment, not blank), with the place
// of its first non-blank character and of its first "=" (-1 when it has none).
struct ScannedLine {
    QByteArrayView Line;
    qsizetype Start = 0;
    qsizetype Equals = -1;
    qint64 Number = 0; // from 1
};

// Splits a profile file into lines. A file that uses CR LF anywhere is split at CR LF only, so
// a lone CR or LF inside a text survives; other files are split at LF or CR.
class LineSplitter {
public:
    explicit LineSplitter(QByteArrayView bytes);
    bool Next(QByteArrayView& line);

private:
    const char* next_;
    const char* end_;
    bool crlf_;
};

// Hands out the non-ignorable lines of a file in order. Large files are scanned on a second
// thread while the caller builds the tree from the lines already found.
class LineScanner {
public:
    explicit LineScanner(QByteArrayView bytes);
    ~LineScanner();
    LineScanner(const LineScanner&) = delete;
    LineScanner& operator=(const LineScanner&) = delete;

    bool Next(ScannedLine& line);
    // Number of lines of the file seen so far (all lines once Next has returned false).
    qint64 LinesSeen() const { return seen_; }

private:
    using Block = std::vector<ScannedLine>;
    void Produce();
    bool ScanBlock(Block& block);

    LineSplitter splitter_;
    qint64 scanned_ = 0; // lines split so far (scanning side)
    qint64 seen_ = 0;    // lines passed on so far (reading side)
    Block current_;
    size_t position_ = 0;

    bool background_ = false;
    std::thread producer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> ready_;
    bool finished_ = false; // the producer has scanned the whole file
    bool stop_ = false;     // the reader needs no more lines
    qint64 totalLines_ = 0;
};

} // namespace qrv
