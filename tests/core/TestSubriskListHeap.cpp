#include "model/Risk.h"

#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

using namespace qrv;

namespace {

constexpr size_t kChunk = size_t(1) << 20; // what the list heap asks the system for at a time
bool failChunks = false;

} // namespace

// This program's own aligned_alloc, so a test can make the list heap's next chunk fail as it
// would when memory runs out.
extern "C" void* aligned_alloc(size_t alignment, size_t size)
{
    if (failChunks && size == kChunk)
        return nullptr;
    void* memory = nullptr;
    return posix_memalign(&memory, alignment, size) == 0 ? memory : nullptr;
}

class TestSubriskListHeap : public QObject {
    Q_OBJECT
private slots:
    void heapStaysUsableAfterRunningOutOfMemory();
};

void TestSubriskListHeap::heapStaysUsableAfterRunningOutOfMemory()
{
    // 4,096-byte lists: more than a chunk holds, so a new chunk is needed within the next 256.
    std::vector<void*> lists;
    for (int i = 0; i < 300; ++i)
        lists.push_back(AllocateSubriskList(4096));
    failChunks = true;
    bool thrown = false;
    for (int i = 0; i < 300 && !thrown; ++i) {
        try {
            lists.push_back(AllocateSubriskList(4096));
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
    }
    failChunks = false;
    QVERIFY(thrown);

    // Memory is back: every list is real memory of its own, and trees build as before.
    for (int i = 0; i < 300; ++i) {
        void* list = AllocateSubriskList(4096);
        QVERIFY(list != nullptr);
        std::memset(list, i, 4096);
        lists.push_back(list);
    }
    Risk top;
    for (int i = 0; i < 600; ++i)
        top.AddSubrisk(std::make_unique<Risk>());
    QCOMPARE(top.SubriskCount(), 600);
    for (void* list : lists)
        FreeSubriskList(list, 4096);
}

QTEST_GUILESS_MAIN(TestSubriskListHeap)
#include "TestSubriskListHeap.moc"
