#include "Files.h"

#include "TextRoutines.h"

#include <QFileInfo>

#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <algorithm>
#include <climits>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qrv {

bool FileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool PathIsTaken(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString OverwriteQuestion(const QString& path)
{
    const QString question = QStringLiteral("This file exists. Do you want to overwrite it?");
    QFileInfo info(path);
    if (!info.isSymLink())
        return question;
    // Followed as a save follows it, to the file that is written, also when it does not exist.
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops)
        info.setFile(info.symLinkTarget());
    const QString target = info.absoluteFilePath();
    return QStringLiteral("The file '") + path + QStringLiteral("' is a link to '") + target + QStringLiteral("'.") +
           LineBreak + LineBreak + QStringLiteral("Do you want to overwrite '") + target + QStringLiteral("'?");
}

QString FileNameOfPath(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return slash < 0 ? path : path.mid(slash + 1);
}

char* MapLargePages(size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Mapped with a large page to spare, then cut to the aligned part.
    void* mapped = mmap(nullptr, size + kLargePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const auto aligned = (start + kLargePageSize - 1) & ~std::uintptr_t(kLargePageSize - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (start + size + kLargePageSize > aligned + size)
        munmap(reinterpret_cast<void*>(aligned + size), start + size + kLargePageSize - (aligned + size));
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<char*>(aligned);
#else
    (void)size;
    return nullptr;
#endif
}

FileBuffer::FileBuffer(qsizetype size) : size_(size)
{
    if (size >= qsizetype(kLargePageSize)) {
        const size_t rounded = (size_t(size) + kLargePageSize - 1) & ~(kLargePageSize - 1);
        if (char* memory = MapLargePages(rounded)) {
            data_ = memory;
            mapped_ = rounded;
            return;
        }
    }
    data_ = static_cast<char*>(std::malloc(size_t(std::max<qsizetype>(size, 1))));
    if (!data_)
        throw std::bad_alloc();
}

FileBuffer::~FileBuffer()
{
#if defined(__linux__)
    if (mapped_) {
        munmap(data_, mapped_);
        return;
    }
#endif
    std::free(data_);
}

void ReleaseBufferPages(const char* begin, const char* end)
{
#if defined(__linux__) && defined(MADV_DONTNEED)
    static const auto kPage = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = (reinterpret_cast<std::uintptr_t>(begin) + kPage - 1) & ~(kPage - 1);
    const auto stop = reinterpret_cast<std::uintptr_t>(end) & ~(kPage - 1);
    if (stop > start)
        madvise(reinterpret_cast<void*>(start), stop - start, MADV_DONTNEED);
#else
    (void)begin;
    (void)end;
#endif
}

#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_HUGEPAGE)
namespace {
constexpr int kDefaultTopPad = 128 * 1024; // the C library's own
constexpr int kTunedMmapThreshold = int(4 * 1024 * 1024 * sizeof(long)); // its tuning's maximum
} // namespace

LargePageHeap::LargePageHeap(qint64 step)
{
    if (step < qint64(kLargePageSize) * 4)
        return;
    active_ = true;
    advisedEnd_ = static_cast<char*>(sbrk(0));
    mallopt(M_TOP_PAD, int(std::min<qint64>(step, INT_MAX / 2)));
}

LargePageHeap::~LargePageHeap()
{
    if (!active_)
        return;
    Poll();
    mallopt(M_TOP_PAD, kDefaultTopPad);
    // Any mallopt() switches off the C library's own tuning, which raises the size from which
    // blocks are mapped singly to the largest block freed so far (up to 32 MB) and keeps twice
    // that free at the top of the heap. Left at its start (128 KB), every large buffer of the
    // program (an evaluation's rows, a writer's output) would be mapped and unmapped on each use
    // and its pages faulted in afresh: set what that tuning arrives at after large buffers.
    mallopt(M_MMAP_THRESHOLD, kTunedMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, 2 * kTunedMmapThreshold);
}

void LargePageHeap::Poll()
{
    if (!active_)
        return;
    char* end = static_cast<char*>(sbrk(0));
    if (end <= advisedEnd_)
        return;
    const auto start = (reinterpret_cast<std::uintptr_t>(advisedEnd_) + kLargePageSize - 1) & ~(kLargePageSize - 1);
    const auto stop = reinterpret_cast<std::uintptr_t>(end) & ~(kLargePageSize - 1);
    if (stop > start)
        madvise(reinterpret_cast<void*>(start), stop - start, MADV_HUGEPAGE);
    advisedEnd_ = end;
}
#else
LargePageHeap::LargePageHeap(qint64) {}
LargePageHeap::~LargePageHeap() = default;
void LargePageHeap::Poll() {}
#endif

} // namespace qrv
