#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonCore/ccStringPool.h"
#include "Common/CommonCore/tests/ccCountedElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccStringPool_test
{
using namespace CommonCore;
using ccTestElements::allocationsFrom;
using ccTestElements::freesFrom;

namespace
{
    const std::string kFile = "Common/CommonCore/ccStringPool";

    class ccStringPoolTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            m_liveAtStart = ccTestHost::liveBlocks();
        }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked"; }
        int64_t m_liveAtStart = 0;
    };

    std::string nthText(int i) { return "text" + std::to_string(i); }

    // A pool whose texts come from its own arena, as a derived allocator supplies them.
    class RecordingPool : public ccStringPool
    {
    public:
        ~RecordingPool() override { clear(); }
        void* allocate(uint32_t size) override
        {
            m_sizes.push_back(size);
            m_arena.push_back(std::make_unique<char[]>(size));
            return m_arena.back().get();
        }
        void free(void* text) override { m_freed.push_back(static_cast<char*>(text)); }

        std::vector<std::unique_ptr<char[]>> m_arena;
        std::vector<uint32_t> m_sizes;
        std::vector<char*> m_freed;
    };
}

TEST_F(ccStringPoolTest, InterningTheSameTextTwiceGivesTheSamePointerAndIndex)
{
    ccStringPool pool;
    char first[] = "abc";
    char second[] = "abc";
    uint32_t firstIndex = 99;
    uint32_t secondIndex = 99;
    const char* stored = pool.intern(first, &firstIndex);
    const char* again = pool.intern(second, &secondIndex);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored, again);
    EXPECT_NE(stored, first) << "the pool keeps its own copy";
    EXPECT_STREQ(stored, "abc");
    EXPECT_EQ(firstIndex, 0u);
    EXPECT_EQ(secondIndex, 0u);
    EXPECT_EQ(pool.getCount(), 1u);
    pool.clear();
}

TEST_F(ccStringPoolTest, TextsComeFromTheStringAllocatorAndEntriesOneBlockPerHundred)
{
    ccStringPool pool;
    pool.intern("hello");
    pool.intern("hello");
    std::vector<ccTestHost::Allocation> allocations = allocationsFrom(kFile);
    ASSERT_EQ(allocations.size(), 2u);
    EXPECT_EQ(allocations[0].heap, ccTestHost::Heap::String);
    EXPECT_EQ(allocations[0].size, 6u);
    EXPECT_EQ(allocations[0].tag, "String");
    EXPECT_EQ(allocations[1].heap, ccTestHost::Heap::General);
    EXPECT_EQ(allocations[1].tag, "") << "entry blocks carry no tag";
    const uint64_t entryBlockSize = allocations[1].size;
    EXPECT_EQ(entryBlockSize % 100, 0u);

    for (int i = 1; i < 100; ++i)
        pool.intern(nthText(i).c_str());
    EXPECT_EQ(allocationsFrom(kFile).size(), 2u + 99u) << "99 more texts, no new entry block";
    pool.intern("the 101st");
    allocations = allocationsFrom(kFile);
    ASSERT_EQ(allocations.size(), 2u + 99u + 2u);
    EXPECT_EQ(allocations.back().size, entryBlockSize);
    EXPECT_EQ(allocations.back().heap, ccTestHost::Heap::General);
    pool.clear();
}

TEST_F(ccStringPoolTest, TheHundredAndFirstTextOpensTheSecondBlock)
{
    ccStringPool pool;
    std::vector<std::string> texts;
    for (int i = 0; i < 101; ++i)
        texts.push_back(nthText(i));
    std::vector<const char*> stored;
    for (int i = 0; i < 101; ++i)
    {
        uint32_t index = 0;
        stored.push_back(pool.intern(texts[i].c_str(), &index));
        EXPECT_EQ(index, uint32_t(i)) << "indices are dense in creation order";
    }
    EXPECT_EQ(pool.getCount(), 101u);
    EXPECT_EQ(pool.getByIndex(100), stored[100]);
    EXPECT_STREQ(pool.getByIndex(100), "text100");
    EXPECT_EQ(pool.getByIndex(0), stored[0]);
    EXPECT_EQ(pool.getByIndex(99), stored[99]);
    EXPECT_EQ(pool.getByIndex(101), nullptr) << "second block has one entry";
    EXPECT_EQ(pool.getByIndex(200), nullptr) << "no third block";
    EXPECT_EQ(pool.indexOf("text100"), 100);
    EXPECT_EQ(pool.indexOf("text57"), 57);
    // Interning every text again finds the existing entries.
    for (int i = 0; i < 101; ++i)
        EXPECT_EQ(pool.intern(texts[i].c_str()), stored[i]);
    EXPECT_EQ(pool.getCount(), 101u);
    pool.clear();
}

TEST_F(ccStringPoolTest, TextsThatHashAlikeAreStillDistinctEntries)
{
    static_assert(ccHashedString::s_computeHash("Name") == ccHashedString::s_computeHash("name"));
    static_assert(ccHashedString::s_computeHash("0") == ccHashedString::s_computeHash("p"));
    ccStringPool pool;
    const char* upper = pool.intern("Name");
    const char* lower = pool.intern("name");
    const char* zero = pool.intern("0");
    const char* p = pool.intern("p");
    const char* capitalP = pool.intern("P");
    EXPECT_NE(upper, lower);
    EXPECT_STREQ(upper, "Name");
    EXPECT_STREQ(lower, "name");
    EXPECT_EQ(pool.getCount(), 5u);
    EXPECT_EQ(pool.indexOf("Name"), 0);
    EXPECT_EQ(pool.indexOf("name"), 1);
    EXPECT_EQ(pool.indexOf("NAME"), -1) << "same hash, text not interned";
    EXPECT_EQ(pool.intern("name"), lower);
    EXPECT_EQ(pool.intern("0"), zero);
    EXPECT_EQ(pool.intern("p"), p);
    EXPECT_EQ(pool.intern("P"), capitalP);
    EXPECT_EQ(pool.getCount(), 5u);
    pool.clear();
}

TEST_F(ccStringPoolTest, UnknownAndNullTextsAreNotFound)
{
    ccStringPool pool;
    EXPECT_EQ(pool.indexOf("never"), -1);
    EXPECT_EQ(pool.indexOf(nullptr), -1);
    EXPECT_EQ(pool.getByIndex(0), nullptr);
    EXPECT_EQ(pool.getCount(), 0u);
    uint32_t index = 77;
    EXPECT_EQ(pool.intern(nullptr, &index), nullptr);
    EXPECT_EQ(index, 77u) << "a null text leaves the index alone";
    EXPECT_EQ(pool.getCount(), 0u);
    EXPECT_TRUE(ccTestHost::allocations().empty());

    pool.intern("a");
    pool.intern("b");
    pool.intern("a");
    EXPECT_EQ(pool.getCount(), 2u) << "distinct texts only";
    EXPECT_EQ(pool.indexOf("c"), -1);
    EXPECT_EQ(pool.indexOf("b"), 1);
    pool.clear();
}

TEST_F(ccStringPoolTest, TheEmptyTextIsATextLikeAnyOther)
{
    ccStringPool pool;
    uint32_t index = 9;
    const char* empty = pool.intern("", &index);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(pool.intern(""), empty);
    EXPECT_EQ(pool.indexOf(""), 0);
    pool.clear();
}

TEST_F(ccStringPoolTest, IndicesSplitIntoBlockAndPosition)
{
    struct Case
    {
        uint32_t block, position, index;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0, 99, 99}, Case{1, 0, 100}, Case{2, 37, 237}, Case{40, 1, 4001}})
    {
        EXPECT_EQ(ccStringPool::s_makeIndex(c.block, c.position), c.index);
        uint32_t block = 0;
        uint32_t position = 0;
        ccStringPool::s_splitIndex(c.index, block, position);
        EXPECT_EQ(block, c.block);
        EXPECT_EQ(position, c.position);
    }
}

TEST_F(ccStringPoolTest, ClearHandsEveryTextToFreeAndEmptiesThePool)
{
    RecordingPool pool;
    const char* a = pool.intern("alpha");
    const char* b = pool.intern("beta");
    ASSERT_EQ(pool.m_sizes, (std::vector<uint32_t>{6, 5}));
    EXPECT_STREQ(a, "alpha") << "the copy carries its terminator";
    EXPECT_STREQ(b, "beta");
    pool.clear();
    ASSERT_EQ(pool.m_freed.size(), 2u);
    EXPECT_EQ(std::set<char*>(pool.m_freed.begin(), pool.m_freed.end()), (std::set<char*>{const_cast<char*>(a), const_cast<char*>(b)}));
    EXPECT_EQ(pool.getCount(), 0u);
    EXPECT_EQ(pool.indexOf("alpha"), -1);
    EXPECT_EQ(pool.getByIndex(0), nullptr);
    EXPECT_EQ(freesFrom(kFile).size(), 1u) << "the one entry block";

    // The pool starts over: indices from 0 again.
    uint32_t index = 5;
    const char* again = pool.intern("beta", &index);
    EXPECT_STREQ(again, "beta");
    EXPECT_EQ(index, 0u);
}

TEST_F(ccStringPoolTest, DestroyingAPoolWithTextsReleasesThem)
{
    {
        ccStringPool pool;
        for (int i = 0; i < 150; ++i)
            pool.intern(nthText(i).c_str());
    }
    // The fixture checks that nothing is left live.
    EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart);
}

TEST_F(ccStringPoolTest, ARefusedTextInternsNothing)
{
    ccStringPool pool;
    ccTestHost::failNextAllocations(1);
    uint32_t index = 7;
    EXPECT_EQ(pool.intern("lost", &index), nullptr);
    EXPECT_EQ(index, 7u);
    EXPECT_EQ(pool.getCount(), 0u);
    EXPECT_EQ(pool.indexOf("lost"), -1);
    EXPECT_STREQ(pool.intern("lost"), "lost") << "a later attempt succeeds";
    EXPECT_EQ(pool.getCount(), 1u);
    pool.clear();
}

TEST_F(ccStringPoolTest, ARefusedEntryBlockGivesTheTextBack)
{
    RecordingPool pool; // its texts do not come from the host, so the next host allocation is the entry block
    ccTestHost::failNextAllocations(1);
    EXPECT_EQ(pool.intern("entryless"), nullptr);
    ASSERT_EQ(pool.m_freed.size(), 1u) << "the text copy is handed back";
    EXPECT_EQ(pool.getCount(), 0u);
    EXPECT_EQ(pool.indexOf("entryless"), -1);
    uint32_t index = 9;
    EXPECT_STREQ(pool.intern("entryless", &index), "entryless");
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(pool.getCount(), 1u);
}

TEST_F(ccStringPoolTest, ManyTextsStayOrderedAndFindable)
{
    ccStringPool pool;
    std::vector<std::string> texts;
    for (int i = 0; i < 1000; ++i)
        texts.push_back((i % 2 ? "Item_" : "item_") + std::to_string(i * 7919 % 1000));
    std::vector<const char*> stored;
    for (const std::string& text : texts)
        stored.push_back(pool.intern(text.c_str()));
    EXPECT_EQ(pool.getCount(), 1000u);
    for (size_t i = 0; i < texts.size(); ++i)
    {
        EXPECT_EQ(pool.indexOf(texts[i].c_str()), int32_t(i));
        EXPECT_EQ(pool.getByIndex(uint32_t(i)), stored[i]);
    }
    pool.clear();
}
} // namespace ccStringPool_test
