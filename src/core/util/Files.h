#pragma once

#include <QString>

namespace qrv {

// True when a file or a folder exists at the path; never reports an error.
bool FileExists(const QString& path);
// True when anything is at the path, a symbolic link that points nowhere included: writing
// there would replace a file or create the one the link names.
bool PathIsTaken(const QString& path);
// The question before a file is written over: for a link, it names the file the link points to
// (the one that is written).
QString OverwriteQuestion(const QString& path);
// The part after the last "/" or "\"; the whole text when there is none.
QString FileNameOfPath(const QString& path);

// Anonymous memory of `size` bytes (a whole number of 2 MB pages), aligned to 2 MB and marked
// for large pages where the system has them; nullptr where it cannot be had this way (the caller
// then takes ordinary memory). Released with munmap(memory, size).
constexpr size_t kLargePageSize = size_t(2) << 20;
char* MapLargePages(size_t size);

// Room for a file read whole: a large one gets memory of its own, aligned to large pages and
// asking for them, so filling it takes a few page faults and freeing it hands it all back to the
// system; a small one comes from the heap.
class FileBuffer {
public:
    explicit FileBuffer(qsizetype size); // throws std::bad_alloc
    ~FileBuffer();
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;
    char* data() { return data_; }
    qsizetype size() const { return size_; }

private:
    char* data_ = nullptr;
    qsizetype size_ = 0;
    size_t mapped_ = 0; // 0: from the heap
};

// Hands the whole pages between `begin` and `end` of such a buffer back to the system; they read
// as zeros afterwards. For a buffer that will not be read there again.
void ReleaseBufferPages(const char* begin, const char* end);

// While one is alive, the program's heap grows in steps of `step` bytes, and Poll() asks for
// large pages for what it has grown by: the tree of a large profile is tens of thousands of
// small objects, and a page fault for each of its pages costs more than reading the file. Only a
// hint; does nothing where the C library or the system has no such thing.
class LargePageHeap {
public:
    explicit LargePageHeap(qint64 step);
    ~LargePageHeap();
    LargePageHeap(const LargePageHeap&) = delete;
    LargePageHeap& operator=(const LargePageHeap&) = delete;
    void Poll();

private:
    bool active_ = false;
    char* advisedEnd_ = nullptr;
};

} // namespace qrv
