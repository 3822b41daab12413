/*
 * Splits a profile's bytes into lines and hands out those that are neither blank nor comments, in
 * blocks of up to 4096 lines. Inputs under 4 MiB are scanned on the caller's thread as Next asks.
 * Larger inputs are scanned by a producer thread started in the constructor, which queues at most
 * four ready blocks. The queue is guarded by one mutex and one condition variable that both sides
 * wait on and notify. The destructor sets stop_ and joins that thread, so the bytes must outlive
 * the scanner.
 */
#include "LineScanner.h"

#include <cstring>

namespace qrv {

namespace {

constexpr size_t kBlockLines = 4096;
constexpr size_t kMaximumReadyBlocks = 4;
// Below this a second thread costs more than it saves.
constexpr qsizetype kBackgroundThreshold = qsizetype(4) << 20;

} // namespace

// The whole input is searched once here, so one CR LF anywhere switches every line to CR LF
// splitting.
LineSplitter::LineSplitter(QByteArrayView bytes)
    : next_(bytes.data()), end_(bytes.data() + bytes.size()), crlf_(bytes.indexOf(QByteArrayView("\r\n")) >= 0)
{
}

bool LineSplitter::Next(QByteArrayView& line)
{
    if (next_ >= end_)
        return false;
    const char* start = next_;
    if (crlf_) {
        const char* p = start;
        while (true) {
            p = static_cast<const char*>(std::memchr(p, '\r', size_t(end_ - p)));
            if (!p) {
                line = QByteArrayView(start, end_ - start);
                next_ = end_;
                return true;
            }
            // For "a\rb\r\n" the CR after "a" is skipped, and the line is "a\rb".
            if (p + 1 < end_ && p[1] == '\n') {
                line = QByteArrayView(start, p - start);
                next_ = p + 2;
                return true;
            }
            ++p; // a lone CR belongs to the line
        }
    }
    const char* p = start;
    while (p < end_ && *p != '\r' && *p != '\n')
        ++p;
    line = QByteArrayView(start, p - start);
    // Only one terminator is consumed: "a\n\nb" gives "a", "", "b", and a final LF yields no
    // trailing empty line.
    next_ = p < end_ ? p + 1 : p;
    return true;
}

LineScanner::LineScanner(QByteArrayView bytes) : splitter_(bytes)
{
    if (bytes.size() >= kBackgroundThreshold) {
        background_ = true;
        producer_ = std::thread([this] { Produce(); });
    }
}

LineScanner::~LineScanner()
{
    if (background_) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        producer_.join();
    }
}

bool LineScanner::ScanBlock(Block& block)
{
    QByteArrayView line;
    while (block.size() < kBlockLines) {
        if (!splitter_.Next(line))
            return false;
        // Counts ignorable lines too, so Number is the line's place in the file.
        ++scanned_;
        qsizetype start = 0;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
            ++start;
        // Only a '#' in the very first column marks a comment.
        if (start == line.size() || line[0] == '#')
            continue; // ignorable
        const void* equals = std::memchr(line.data() + start, '=', size_t(line.size() - start));
        block.push_back({line, start, equals ? static_cast<const char*>(equals) - line.data() : -1, scanned_});
    }
    // A full block returns true even at the end of the input; the next call then finds nothing and
    // returns false.
    return true;
}

void LineScanner::Produce()
{
    bool more = true;
    while (more) {
        Block block;
        block.reserve(kBlockLines);
        // Scanning happens outside the lock, so the reader keeps consuming meanwhile.
        more = ScanBlock(block);
        std::unique_lock lock(mutex_);
        // With four blocks waiting the producer sleeps, which bounds memory.
        changed_.wait(lock, [this] { return stop_ || ready_.size() < kMaximumReadyBlocks; });
        if (stop_)
            return;
        // The last block can be empty when the file ends exactly at a block boundary; it is still
        // queued so finished_ is published.
        ready_.push_back(std::move(block));
        if (!more) {
            finished_ = true;
            totalLines_ = scanned_;
        }
        lock.unlock();
        changed_.notify_all();
    }
}

bool LineScanner::Next(ScannedLine& line)
{
    while (position_ >= current_.size()) {
        current_.clear();
        position_ = 0;
        if (!background_) {
            current_.reserve(kBlockLines);
            const bool more = ScanBlock(current_);
            // A partly filled last block is handed out first; false comes only once no line is
            // left.
            if (current_.empty() && !more) {
                seen_ = scanned_;
                return false;
            }
            continue;
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !ready_.empty() || finished_; });
        // Queue empty and producer finished: every line has been passed on.
        if (ready_.empty()) {
            seen_ = totalLines_;
            return false;
        }
        current_ = std::move(ready_.front());
        ready_.pop_front();
        lock.unlock();
        // Frees a producer waiting for room in the queue.
        changed_.notify_all();
    }
    line = current_[position_++];
    seen_ = line.Number;
    return true;
}

} // namespace qrv
