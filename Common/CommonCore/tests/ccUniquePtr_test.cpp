#include "Common/CommonCore/ccUniquePtr.h"
#include "Common/CommonCore/ccVector.h"
#include "Common/CommonCore/tests/ccCountedElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccUniquePtr_test
{
using namespace CommonCore;
using ccTestElements::allocationsFrom;
using ccTestElements::freesFrom;

namespace
{
    const std::string kFile = "Common/CommonCore/ccUniquePtr";

    // Records the destructor calls of the owned objects.
    std::vector<std::string> s_destroyed;

    struct SBase
    {
        virtual ~SBase() { s_destroyed.push_back("base"); }
        int m_base = 1;
    };

    struct SOther
    {
        virtual ~SOther() { s_destroyed.push_back("other"); }
        int m_other = 2;
    };

    // The SOther part does not start at the object's start.
    struct SDerived : SBase, SOther
    {
        explicit SDerived(int value) : m_value(value) {}
        ~SDerived() override { s_destroyed.push_back("derived"); }
        int m_value;
    };

    struct SPlain
    {
        ~SPlain() { s_destroyed.push_back("plain"); }
        int m_value = 4;
    };

    class ccUniquePtrTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            s_destroyed.clear();
            m_liveAtStart = ccTestHost::liveBlocks();
        }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked"; }
        int64_t m_liveAtStart = 0;
    };
}

// ccTestHost records the file of each free but not its line: the lines (25 from the destructor, 39 from
// reset and move assignment) are checked through the constants the frees pass.

TEST_F(ccUniquePtrTest, IsOnePointer)
{
    static_assert(sizeof(ccUniquePtr<SBase>) == sizeof(void*));
    static_assert(!std::is_copy_constructible_v<ccUniquePtr<SBase>>);
    static_assert(std::is_nothrow_move_constructible_v<ccUniquePtr<SBase>>);
    static_assert(ccUniquePtr<SBase>::kDestructorLine == 25);
    static_assert(ccUniquePtr<SBase>::kResetLine == 39);
}

TEST_F(ccUniquePtrTest, DestructionRunsTheDestructorAndFreesTheBlock)
{
    void* block = nullptr;
    {
        ccUniquePtr<SPlain> owner = ccMakeUnique<SPlain>();
        ASSERT_TRUE(owner);
        EXPECT_EQ(owner->m_value, 4);
        block = owner.get();
        auto allocations = allocationsFrom(kFile);
        ASSERT_EQ(allocations.size(), 1u);
        EXPECT_EQ(allocations[0].size, sizeof(SPlain));
        EXPECT_EQ(allocations[0].block, block);
    }
    EXPECT_EQ(s_destroyed, (std::vector<std::string>{"plain"}));
    auto frees = freesFrom(kFile);
    ASSERT_EQ(frees.size(), 1u);
    EXPECT_EQ(frees[0].block, block);
}

TEST_F(ccUniquePtrTest, AnEmptyPointerDoesNothing)
{
    {
        ccUniquePtr<SPlain> empty;
        ccUniquePtr<SPlain> alsoEmpty(nullptr);
        empty.reset();
        empty = std::move(alsoEmpty);
    }
    EXPECT_TRUE(ccTestHost::frees().empty());
    EXPECT_TRUE(s_destroyed.empty());
}

TEST_F(ccUniquePtrTest, APolymorphicObjectRunsItsVirtualDestructorAndFreesItsWholeBlock)
{
    ccUniquePtr<SDerived> made = ccMakeUnique<SDerived>(7);
    void* block = made.get();
    ccUniquePtr<SOther> owner(std::move(made));
    EXPECT_EQ(made.get(), nullptr);
    EXPECT_NE(static_cast<void*>(owner.get()), block);
    owner.reset();
    EXPECT_EQ(owner.get(), nullptr);
    EXPECT_EQ(s_destroyed, (std::vector<std::string>{"derived", "other", "base"}));
    auto frees = freesFrom(kFile);
    ASSERT_EQ(frees.size(), 1u);
    EXPECT_EQ(frees[0].block, block);
}

TEST_F(ccUniquePtrTest, MoveAssignmentFreesTheOldObjectThenTakesTheSource)
{
    ccUniquePtr<SPlain> target = ccMakeUnique<SPlain>();
    ccUniquePtr<SPlain> source = ccMakeUnique<SPlain>();
    void* oldBlock = target.get();
    SPlain* incoming = source.get();
    target = std::move(source);
    EXPECT_EQ(target.get(), incoming);
    EXPECT_EQ(source.get(), nullptr);
    EXPECT_EQ(s_destroyed.size(), 1u);
    auto frees = freesFrom(kFile);
    ASSERT_EQ(frees.size(), 1u);
    EXPECT_EQ(frees[0].block, oldBlock);
}

TEST_F(ccUniquePtrTest, AFailedAllocationGivesAnEmptyPointer)
{
    ccTestHost::failNextAllocations(1);
    ccUniquePtr<SPlain> owner = ccMakeUnique<SPlain>();
    EXPECT_FALSE(owner);
}

TEST_F(ccUniquePtrTest, DetachGivesUpOwnership)
{
    ccUniquePtr<SPlain> owner = ccMakeUnique<SPlain>();
    SPlain* object = owner.detach();
    EXPECT_FALSE(owner);
    ccUniquePtr<SPlain> again(object);
    EXPECT_TRUE(freesFrom(kFile).empty());
}

TEST_F(ccUniquePtrTest, VectorsOfUniquePointersMoveThemAsBytesAndRemoveByMoveAssignment)
{
    static_assert(ccTriviallyMovable_v<ccUniquePtr<SPlain>>);
    ccVector<ccUniquePtr<SPlain>> owners;
    std::vector<SPlain*> objects;
    for (int i = 0; i < 10; ++i)
    {
        owners.push_back(ccMakeUnique<SPlain>());
        owners.back()->m_value = i;
        objects.push_back(owners.back().get());
    }
    // Two growths moved the pointers; no object was destroyed or freed.
    EXPECT_TRUE(s_destroyed.empty());
    EXPECT_TRUE(freesFrom(kFile).empty());
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(owners[i].get(), objects[i]);

    owners.removeAt(3);
    EXPECT_EQ(s_destroyed.size(), 1u);
    auto frees = freesFrom(kFile);
    ASSERT_EQ(frees.size(), 1u);
    EXPECT_EQ(frees[0].block, objects[3]);
    EXPECT_EQ(owners[3]->m_value, 4);

    owners.insert(0, ccMakeUnique<SPlain>());
    EXPECT_EQ(owners[1]->m_value, 0);
    owners.clearAndFree();
    EXPECT_EQ(s_destroyed.size(), 11u);
}
} // namespace ccUniquePtr_test
