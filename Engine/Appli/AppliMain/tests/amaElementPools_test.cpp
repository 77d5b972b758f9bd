// The pool table of the engine's element types and its set-up: the table's rows, pools only for
// registered types with a class size, and objects taken from and returned to their pool blocks.
#include "Engine/Appli/AppliMain/amaElementPools.h"

#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PFreeList.h"
#include "SceneCore/Core/PObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace amaElementPools_test
{
    using DAZE::PDatabase;
    using DAZE::PElement;
    using DAZE::PFreeList;
    using DAZE::PObject;

    // A class registered under a pooled element name of the table (20 objects per block), with its size.
    class TestCrowdAgent : public PObject
    {
    public:
        static PElement s_element;
        TestCrowdAgent(PDatabase* database, const char* name) : PObject(database, name) {}
        static PObject* s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
        {
            return new (pool) TestCrowdAgent(database, name);
        }
        PElement* getElement() const override { return &s_element; }
        bool isTypeOf(const PElement* element) const override { return s_element.isTypeOf(element); }
        uint64_t payload[6] = {};
    };

    // A table type of 300 objects per block, registered with its size.
    class TestSplitNetwork : public PObject
    {
    public:
        static PElement s_element;
        TestSplitNetwork(PDatabase* database, const char* name) : PObject(database, name) {}
        static PObject* s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
        {
            return new (pool) TestSplitNetwork(database, name);
        }
        PElement* getElement() const override { return &s_element; }
        bool isTypeOf(const PElement* element) const override { return s_element.isTypeOf(element); }
    };

    // A table type registered without its class size: it gets no pool.
    class TestPathNode : public PObject
    {
    public:
        static PElement s_element;
        TestPathNode(PDatabase* database, const char* name) : PObject(database, name) {}
        static PObject* s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
        {
            return new (pool) TestPathNode(database, name);
        }
        PElement* getElement() const override { return &s_element; }
        bool isTypeOf(const PElement* element) const override { return s_element.isTypeOf(element); }
    };

    PElement TestCrowdAgent::s_element("CROWDAGENT", &TestCrowdAgent::s_create, &PObject::s_element, nullptr, 0, 0, sizeof(TestCrowdAgent));
    PElement TestSplitNetwork::s_element("SPLITANIMATIONNETWORK", &TestSplitNetwork::s_create, &PObject::s_element, nullptr, 0, 0,
                                         sizeof(TestSplitNetwork));
    PElement TestPathNode::s_element("PATHNODE", &TestPathNode::s_create, &PObject::s_element, nullptr, 0, 0);

    TEST(ElementPoolTable, HoldsTheHundredAndOneTypesInOrderWithTheirBlockCounts)
    {
        const Korrin::amaSElementPoolRow* table = Korrin::getElementPoolTable();
        ASSERT_EQ(Korrin::kElementPoolRowCount, 101u);
        EXPECT_STREQ(table[0].elementName, "MEMORYSTATS");
        EXPECT_STREQ(table[3].elementName, "GlobalParameters");
        EXPECT_STREQ(table[41].elementName, "Light");
        EXPECT_STREQ(table[82].elementName, "wgaWind");
        EXPECT_STREQ(table[99].elementName, "CROWDAGENT");
        EXPECT_STREQ(table[100].elementName, "PATHNODE");
        const std::map<std::string, uint32_t> larger = {{"LIPSYNC_PHONEM_TIMER", 150},         {"LIPSYNC_PHONEM_CONTROLLER", 150},
                                                        {"DAN_ANIMATION_CONTROLLER", 200},     {"DAN_BLENDSPACE_CONTROLLER", 200},
                                                        {"DAN_ANIMATION_BLENDER", 100},        {"SPLITANIMATIONNETWORK", 300},
                                                        {"ANIMATIONTRANSITIONCONTROLLER", 100}};
        std::map<std::string, int> seen;
        for (uint32_t i = 0; i < Korrin::kElementPoolRowCount; ++i)
        {
            auto it = larger.find(table[i].elementName);
            EXPECT_EQ(table[i].instancesPerBlock, it != larger.end() ? it->second : 20u) << table[i].elementName;
            EXPECT_EQ(++seen[table[i].elementName], 1) << "a type is listed once: " << table[i].elementName;
        }
        EXPECT_EQ(seen.size(), 101u);
    }

    class ElementPools : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(DAZE::initializeCore(), 0u);
            Korrin::setUpElementPools();
        }
        void TearDown() override { DAZE::terminateCore(); }
    };

    TEST_F(ElementPools, OnlyRegisteredTypesWithAClassSizeArePooled)
    {
        EXPECT_EQ(TestCrowdAgent::s_element.getInstanceSize(), sizeof(TestCrowdAgent));
        EXPECT_EQ(TestCrowdAgent::s_element.getInstancesPerBlock(), 20u);
        EXPECT_EQ(TestSplitNetwork::s_element.getInstanceSize(), sizeof(TestSplitNetwork));
        EXPECT_EQ(TestSplitNetwork::s_element.getInstancesPerBlock(), 300u);
        EXPECT_EQ(TestPathNode::s_element.getInstanceSize(), 0u) << "no class size, no pool";
        // Rows of types that are not registered leave the registry as it was.
        EXPECT_EQ(PElement::tokeniseElement("DEBUGMANAGER"), nullptr);
    }

    TEST_F(ElementPools, TheTwentyFirstLiveObjectComesFromASecondBlockAndObjectsReturnToTheirPool)
    {
        PDatabase database("elementpools");
        std::vector<PObject*> objects;
        for (int i = 0; i < 21; ++i)
        {
            DAZE::PResult result = DAZE::PE_FUNCTION_FAILED;
            objects.push_back(database.createObject(&TestCrowdAgent::s_element, ("agent" + std::to_string(i)).c_str(), &result));
            ASSERT_EQ(result, DAZE::PE_NO_ERROR);
            ASSERT_NE(objects.back(), nullptr);
        }
        PFreeList* pool = database.getOrCreateTypePool(&TestCrowdAgent::s_element);
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->getElementsPerBlock(), 20u);
        EXPECT_EQ(pool->getElementSize(), uint32_t(sizeof(TestCrowdAgent) + PObject::kHeaderSize));
        EXPECT_EQ(pool->getBlockCount(), 2u);
        EXPECT_EQ(pool->getBlockElementCount(0), 20u);
        EXPECT_EQ(pool->getBlockElementCount(1), 20u);
        EXPECT_EQ(pool->getInUseCount(), 21u);
        // The block is recorded in front of each object.
        for (PObject* object : objects)
        {
            PFreeList* owner = nullptr;
            std::memcpy(&owner, reinterpret_cast<char*>(object) - PObject::kHeaderSize, sizeof(owner));
            EXPECT_EQ(owner, pool);
        }

        // A destroyed object goes back to the pool and its place serves the next object.
        PObject* last = objects.back();
        objects.pop_back();
        delete last;
        EXPECT_EQ(pool->getInUseCount(), 20u);
        PObject* again = database.createObject(&TestCrowdAgent::s_element, "again", nullptr);
        EXPECT_EQ(again, last);
        EXPECT_EQ(pool->getBlockCount(), 2u);
        delete again;
        for (PObject* object : objects)
            delete object;
        EXPECT_EQ(pool->getInUseCount(), 0u);

        // A type without a pool is allocated one by one.
        PObject* plain = database.createObject(&TestPathNode::s_element, "node", nullptr);
        ASSERT_NE(plain, nullptr);
        PFreeList* owner = reinterpret_cast<PFreeList*>(1);
        std::memcpy(&owner, reinterpret_cast<char*>(plain) - PObject::kHeaderSize, sizeof(owner));
        EXPECT_EQ(owner, nullptr);
        delete plain;
    }
} // namespace amaElementPools_test
