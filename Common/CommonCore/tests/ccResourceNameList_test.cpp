#include "Common/CommonCore/ccResourceNameList.h"
#include "Common/CommonCore/tests/ccCountedElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccResourceNameList_test
{
using namespace CommonCore;
using ccTestElements::allocationsFrom;

namespace
{
    class ccResourceNameListTest : public ::testing::Test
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

    // A list whose entries are the names themselves and whose steps answer from scripts.
    class ScriptedList : public ccResourceNameList
    {
    public:
        ~ScriptedList() override { destroyEntries(); }

        void setDirty(bool dirty) override
        {
            m_dirtyCalls.push_back(dirty);
            m_dirty = dirty ? 1 : 0;
        }
        void notify() override {}
        void* createEntry(ccFileNameRef fileName) override
        {
            m_log.push_back("create " + std::string(fileName.c_str()));
            return new std::string(fileName.c_str());
        }
        void destroyEntry(void* entry) override
        {
            std::string* name = static_cast<std::string*>(entry);
            m_log.push_back("destroy " + *name);
            delete name;
        }
        uint32_t loadStep(bool addReference) override
        {
            m_loadSteps.push_back(addReference);
            return next(m_loadScript);
        }
        uint32_t unloadStep(bool releaseReference) override
        {
            m_unloadSteps.push_back(releaseReference);
            return next(m_unloadScript);
        }

        std::string entryName(uint32_t index) const { return *static_cast<const std::string*>(getEntry(index)); }
        void setState(uint32_t state) { m_state = state; }
        uint32_t capacity() const { return m_entries.capacity(); }

        // Statuses answered in turn; finished once the script runs out.
        std::deque<uint32_t> m_loadScript;
        std::deque<uint32_t> m_unloadScript;
        std::vector<bool> m_loadSteps;
        std::vector<bool> m_unloadSteps;
        std::vector<bool> m_dirtyCalls;
        std::vector<std::string> m_log;

    private:
        static uint32_t next(std::deque<uint32_t>& script)
        {
            if (script.empty())
                return kStatusFinished;
            uint32_t status = script.front();
            script.pop_front();
            return status;
        }
    };

    // A list with nothing of its own, for the children.
    class PlainList : public ScriptedList
    {
    };
}

TEST_F(ccResourceNameListTest, StartsUnloadedEmptyAndDirty)
{
    ScriptedList list;
    EXPECT_EQ(list.getState(), ccResourceNameList::EState_Unloaded);
    EXPECT_EQ(list.getReferenceCount(), 0u);
    EXPECT_EQ(list.getEntryCount(), 0u);
    EXPECT_EQ(list.getChildCount(), 0u);
    EXPECT_TRUE(list.isDirty());
    EXPECT_EQ(list.getName().c_str(), nullptr);
}

TEST_F(ccResourceNameListTest, TwoLoadsNeedTwoUnloads)
{
    ScriptedList list;
    EXPECT_EQ(list.requestLoad(true), 2u);
    EXPECT_EQ(list.getState(), ccResourceNameList::EState_Loaded);
    EXPECT_EQ(list.requestLoad(true), 2u);
    EXPECT_EQ(list.getState(), ccResourceNameList::EState_Loaded);
    EXPECT_EQ(list.getReferenceCount(), 2u);
    EXPECT_EQ(list.m_loadSteps, (std::vector<bool>{true})) << "a loaded list takes no further step";

    EXPECT_EQ(list.requestUnload(true), 2u);
    EXPECT_EQ(list.getState(), ccResourceNameList::EState_Loaded) << "one reference is left";
    EXPECT_EQ(list.getReferenceCount(), 1u);
    EXPECT_TRUE(list.m_unloadSteps.empty());

    EXPECT_EQ(list.requestUnload(true), 2u);
    EXPECT_EQ(list.getState(), ccResourceNameList::EState_Unloaded);
    EXPECT_EQ(list.getReferenceCount(), 0u);
    EXPECT_EQ(list.m_unloadSteps, (std::vector<bool>{true}));
}

TEST_F(ccResourceNameListTest, UnfinishedStepsAreRepeatedByTheCaller)
{
    ScriptedList list;
    list.m_loadScript = {0, 1};
    EXPECT_EQ(list.requestLoad(true), 0u);
    EXPECT_EQ(list.getState(), ccResourceNameList::EState_Loading);
    EXPECT_EQ(list.requestLoad(false), 1u) << "any status other than 2 is handed back unchanged";
    EXPECT_EQ(list.getState(), ccResourceNameList::EState_Loading);
    EXPECT_EQ(list.requestLoad(false), 2u);
    EXPECT_EQ(list.getState(), ccResourceNameList::EState_Loaded);
    EXPECT_EQ(list.getReferenceCount(), 1u);
    EXPECT_EQ(list.m_loadSteps, (std::vector<bool>{true, false, false}));

    list.m_unloadScript = {7};
    EXPECT_EQ(list.requestUnload(true), 7u);
    EXPECT_EQ(list.getState(), ccResourceNameList::EState_Unloading);
    EXPECT_EQ(list.requestUnload(false), 2u);
    EXPECT_EQ(list.getState(), ccResourceNameList::EState_Unloaded);
    EXPECT_EQ(list.m_unloadSteps, (std::vector<bool>{true, false}));
}

TEST_F(ccResourceNameListTest, UnloadWithoutReleaseStartsUnloadingALoadedListWithoutReferences)
{
    ScriptedList list;
    ASSERT_EQ(list.requestLoad(false), 2u);
    EXPECT_EQ(list.getReferenceCount(), 0u);
    list.m_unloadScript = {0};
    EXPECT_EQ(list.requestUnload(false), 0u);
    EXPECT_EQ(list.getState(), ccResourceNameList::EState_Unloading);
    EXPECT_EQ(list.requestUnload(false), 2u);
    EXPECT_EQ(list.getState(), ccResourceNameList::EState_Unloaded);
}

TEST_F(ccResourceNameListTest, UnloadOfAnUnloadedListTakesNoStep)
{
    ScriptedList list;
    EXPECT_EQ(list.requestUnload(false), 2u);
    EXPECT_EQ(list.getState(), ccResourceNameList::EState_Unloaded);
    EXPECT_TRUE(list.m_unloadSteps.empty());
}

TEST_F(ccResourceNameListTest, ReleasingWithoutAReferenceDoesNotWrapTheCount)
{
    ScriptedList list;
    ASSERT_EQ(list.requestLoad(false), 2u);
    ASSERT_EQ(list.getReferenceCount(), 0u);
    EXPECT_EQ(list.requestUnload(true), 2u);
    EXPECT_EQ(list.getReferenceCount(), 0u) << "the count stays at 0";
    EXPECT_EQ(list.getState(), ccResourceNameList::EState_Unloaded) << "the list still unloads";

    // A list that was never loaded stays at 0 as well, and a later load and unload pair balances.
    EXPECT_EQ(list.requestUnload(true), 2u);
    EXPECT_EQ(list.getReferenceCount(), 0u);
    EXPECT_EQ(list.requestLoad(true), 2u);
    EXPECT_EQ(list.getReferenceCount(), 1u);
    EXPECT_EQ(list.requestUnload(true), 2u);
    EXPECT_EQ(list.getState(), ccResourceNameList::EState_Unloaded);
    EXPECT_EQ(list.m_unloadSteps.size(), 2u);
}

TEST_F(ccResourceNameListTest, ResetReturnsToUnloadedWithoutAStep)
{
    ScriptedList list;
    list.requestLoad(true);
    list.setDirty(false);
    EXPECT_EQ(list.reset(), 0u);
    EXPECT_EQ(list.getState(), ccResourceNameList::EState_Unloaded);
    EXPECT_TRUE(list.isDirty());
    EXPECT_EQ(list.getReferenceCount(), 1u) << "references are the callers' business";
    EXPECT_TRUE(list.m_unloadSteps.empty());
}

TEST_F(ccResourceNameListTest, NamesBecomeEntriesInOrder)
{
    ScriptedList list;
    list.addName("default_white.pgz");
    list.addName("");
    list.addName(static_cast<const char*>(nullptr));
    list.addName(ccFileName("default_normal.pgz"));
    list.addName(ccString("weatherblob.pgz"));
    ASSERT_EQ(list.getEntryCount(), 3u) << "empty and null names create no entry";
    EXPECT_EQ(list.entryName(0), "default_white.pgz");
    EXPECT_EQ(list.entryName(1), "default_normal.pgz");
    EXPECT_EQ(list.entryName(2), "weatherblob.pgz");
    EXPECT_EQ(list.capacity(), 8u) << "the entry vector grows to 8 first";
    EXPECT_EQ(list.m_log, (std::vector<std::string>{"create default_white.pgz", "create default_normal.pgz", "create weatherblob.pgz"}));
}

TEST_F(ccResourceNameListTest, ReplaceNameEndsTheOldEntry)
{
    ScriptedList list;
    list.addName("a.pgz");
    list.addName("b.pgz");
    list.m_log.clear();
    list.replaceName(1, "c.pgz");
    list.replaceName(0, "");
    list.replaceName(5, "d.pgz");
    EXPECT_EQ(list.m_log, (std::vector<std::string>{"destroy b.pgz", "create c.pgz"})) << "blank names and bad indices are ignored";
    EXPECT_EQ(list.entryName(0), "a.pgz");
    EXPECT_EQ(list.entryName(1), "c.pgz");
}

TEST_F(ccResourceNameListTest, RemoveLastShrinksTheVectorToExactlyTheEntriesLeft)
{
    ScriptedList list;
    for (const char* name : {"a", "b", "c"})
        list.addName(name);
    ccTestHost::reset();
    list.removeLast();
    EXPECT_EQ(list.m_log.back(), "destroy c");
    EXPECT_EQ(list.getEntryCount(), 2u);
    EXPECT_EQ(list.capacity(), 2u);
    std::vector<ccTestHost::Allocation> allocations = allocationsFrom("Common/CommonCore/ccVector");
    ASSERT_EQ(allocations.size(), 1u);
    EXPECT_EQ(allocations[0].size, 2 * sizeof(void*));
    list.removeLast();
    list.removeLast();
    EXPECT_EQ(list.getEntryCount(), 0u);
    EXPECT_EQ(list.capacity(), 0u) << "the buffer is freed at 0";
    list.removeLast(); // nothing left: nothing happens
    EXPECT_EQ(list.m_log, (std::vector<std::string>{"create a", "create b", "create c", "destroy c", "destroy b", "destroy a"}));
}

TEST_F(ccResourceNameListTest, DestroyEntriesKeepsTheCapacityAndClearAlsoForgetsChildren)
{
    ScriptedList list;
    PlainList child;
    list.addName("a");
    list.addName("b");
    list.addChild(&child);
    list.destroyEntries();
    EXPECT_EQ(list.getEntryCount(), 0u);
    EXPECT_EQ(list.capacity(), 8u);
    EXPECT_EQ(list.getChildCount(), 1u);
    EXPECT_TRUE(list.m_dirtyCalls.empty());

    list.addName("c");
    list.setDirty(false);
    list.m_dirtyCalls.clear();
    list.clear();
    EXPECT_EQ(list.getEntryCount(), 0u);
    EXPECT_EQ(list.getChildCount(), 0u);
    EXPECT_EQ(list.m_dirtyCalls, (std::vector<bool>{true}));
    EXPECT_TRUE(list.isDirty());
    EXPECT_EQ(list.m_log, (std::vector<std::string>{"create a", "create b", "destroy a", "destroy b", "create c", "destroy c"}));
}

TEST_F(ccResourceNameListTest, ChildrenAreAddedAndRemovedInOrder)
{
    ScriptedList list;
    PlainList a, b, c, d;
    list.addChild(&a);
    list.addChild(nullptr);
    list.addChild(&b);
    ScriptedList other;
    other.addChild(&c);
    other.addChild(&d);
    list.addChildren(other);
    ASSERT_EQ(list.getChildCount(), 4u);
    EXPECT_EQ(list.getChild(2), &c);
    EXPECT_EQ(other.getChildCount(), 2u) << "the other list keeps its children";

    list.removeChildAt(1);
    ASSERT_EQ(list.getChildCount(), 3u);
    EXPECT_EQ(list.getChild(0), &a);
    EXPECT_EQ(list.getChild(1), &c) << "later children move down";
    EXPECT_EQ(list.getChild(2), &d);
    list.removeChildAt(3); // out of range: ignored
    EXPECT_EQ(list.getChildCount(), 3u);

    list.addChildren(list);
    ASSERT_EQ(list.getChildCount(), 6u) << "adding a list's own children doubles them once";
    EXPECT_EQ(list.getChild(5), &d);
    list.removeChildren();
    EXPECT_EQ(list.getChildCount(), 0u);
}

TEST_F(ccResourceNameListTest, TheNameIsKept)
{
    ScriptedList list;
    list.setName("textures of the level");
    EXPECT_STREQ(list.getName().c_str(), "textures of the level");
}

TEST_F(ccResourceNameListTest, UniqueNamesAreAddedOnce)
{
    ccVector<ccString> names;
    addUniqueName(names, "default_white.pgz");
    addUniqueName(names, "default_normal.pgz");
    addUniqueName(names, "default_white.pgz");
    addUniqueName(names, "");
    addUniqueName(names, nullptr);
    addUniqueName(names, "Default_White.pgz");
    ASSERT_EQ(names.size(), 3u) << "only exact repeats and blank names are refused";
    EXPECT_EQ(names[0], "default_white.pgz");
    EXPECT_EQ(names[1], "default_normal.pgz");
    EXPECT_EQ(names[2], "Default_White.pgz");
    EXPECT_EQ(names.capacity(), 8u);

    ccVector<ccString> others;
    others.push_back(ccString("weatherblob.pgz"));
    others.push_back(ccString());
    others.push_back(ccString("default_normal.pgz"));
    others.push_back(ccString("sky.pgz"));
    others.push_back(ccString("weatherblob.pgz"));
    addUniqueNames(names, others);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[3], "weatherblob.pgz");
    EXPECT_EQ(names[4], "sky.pgz");

    addUniqueNames(names, names);
    EXPECT_EQ(names.size(), 5u) << "a vector adds nothing to itself";
}
} // namespace ccResourceNameList_test
