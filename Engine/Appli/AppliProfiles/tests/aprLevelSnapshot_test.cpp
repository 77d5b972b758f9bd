// Level snapshots: a level written into memory (only the save element types) and loaded back as a new
// level of its session, unknown levels, the names of level-state objects, storing and restoring level
// states with their error cases, and their removal from a database.
#include "Engine/Appli/AppliProfiles/aprSaveManager.h"

#include "Common/UtilityThreading/uthAsyncResult.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Engine/World/WorldGame/wgaLevelState.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PBinaryObject.h"
#include "SceneCore/Core/PBinaryParser.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace aprLevelSnapshot_test
{
    using namespace Korrin;
    using DAZE::PDatabase;
    using DAZE::PLinkResolver;

    // A manager without a device: the level services do not use one.
    class aprBareSaveManager final : public aprSaveManager
    {
    public:
        aprBareSaveManager() : aprSaveManager(nullptr) {}
        uthAsyncResult* saveProfileSettings(aprPlayerProfile*) override { return nullptr; }
        uthAsyncResult* loadProfileSettings(aprPlayerProfile*) override { return nullptr; }
    };

    // An object type that a snapshot does not keep.
    class SnapshotSkipped final : public DAZE::PObject
    {
    public:
        static DAZE::PElement s_element;
        SnapshotSkipped(PDatabase* database, const char* name) : DAZE::PObject(database, name) {}
        static DAZE::PObject* s_create(DAZE::PFreeList* pool, DAZE::PElement*, PDatabase* database, const char* name)
        {
            return new (pool) SnapshotSkipped(database, name);
        }
        DAZE::PElement* getElement() const override { return &s_element; }
        bool isTypeOf(const DAZE::PElement* element) const override { return s_element.isTypeOf(element); }
    };
    inline DAZE::PElement SnapshotSkipped::s_element("SNAPSHOTSKIPPED", &SnapshotSkipped::s_create, &DAZE::PObject::s_element, nullptr, 0,
                                                     0);

    uint32_t bigEndianAt(const uint8_t* bytes)
    {
        return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    }

    // The element names of a binary scene file's schema, read from its header bytes.
    std::vector<std::string> schemaNames(const std::string& bytes)
    {
        std::vector<std::string> names;
        if (bytes.size() < DAZE::PBinaryParser::kFixedHeaderSize || bytes.compare(0, 4, "DAZE") != 0)
            return names;
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
        const uint32_t elements = bigEndianAt(b + 12);
        std::size_t at = DAZE::PBinaryParser::kFixedHeaderSize;
        for (uint32_t e = 0; e < elements && at + 12 <= bytes.size(); ++e)
        {
            const uint32_t length = bigEndianAt(b + at + 4);
            names.push_back(bytes.substr(at + 8, length));
            at += 8 + length;
            const uint32_t attributes = bigEndianAt(b + at);
            at += 4;
            for (uint32_t a = 0; a < attributes && at + 8 <= bytes.size(); ++a)
                at += 8 + bigEndianAt(b + at + 4);
        }
        return names;
    }

    // The element types of the records of a binary scene file, in file order.
    std::vector<std::string> recordTypes(const std::string& bytes)
    {
        std::vector<std::string> types;
        DAZE::PMemoryStream in(const_cast<char*>(bytes.data()), bytes.size(), false, true);
        DAZE::PBinaryParser reader(&in, nullptr, nullptr);
        EXPECT_EQ(reader.readHeader(), DAZE::PE_NO_ERROR);
        for (DAZE::PElement* element = reader.nextElement(false); element != nullptr; element = reader.nextElement(false))
            types.emplace_back(element->getName());
        EXPECT_EQ(reader.getLastResult(), DAZE::PE_NO_ERROR);
        return types;
    }

    uint32_t countLevelStates(PDatabase* database)
    {
        uint32_t count = 0;
        database->forEachObjectOfType(
            &wgaLevelState::s_element,
            [](DAZE::PObject*, void* context)
            {
                ++*static_cast<uint32_t*>(context);
                return true;
            },
            &count);
        return count;
    }

    class aprLevelSnapshotTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(DAZE::initializeCore(), 0u);
            wgaLevelManager::s_create();
        }
        void TearDown() override
        {
            for (uint32_t id : m_databases)
                PLinkResolver::unload(id);
            wgaLevelManager::s_destroy();
            DAZE::terminateCore();
        }

        // A level of session 5 whose database holds one binary object "marker".
        uint32_t makeLevel(const char* name)
        {
            uint32_t levelId = wgaLevelManager::s_instance->createLevel(name, 0, 5);
            uint32_t databaseId = PLinkResolver::createDatabase(name, nullptr, nullptr);
            m_databases.push_back(databaseId);
            PDatabase* database = PLinkResolver::writeLock(databaseId, false);
            database->addObject(database->createObject(&DAZE::PBinaryObject::s_element, "marker", nullptr));
            database->setFullyLoaded();
            PLinkResolver::releaseWriteLock(database);
            wgaLevelManager::s_instance->getLevel(levelId)->setDatabaseId(databaseId);
            return levelId;
        }

        aprBareSaveManager m_manager;
        std::vector<uint32_t> m_databases;
    };

    TEST_F(aprLevelSnapshotTest, LevelIsDuplicatedThroughItsSnapshot)
    {
        uint32_t levelId = makeLevel("levels/town.daze");
        DAZE::PMemoryStream* snapshot = m_manager.snapshotLevel(levelId, true);
        ASSERT_NE(snapshot, nullptr);
        EXPECT_GT(snapshot->size(), 0u);
        delete snapshot;

        uint32_t copyId = 0;
        ASSERT_TRUE(m_manager.duplicateLevel(levelId, &copyId));
        wgaLevel* copy = wgaLevelManager::s_instance->getLevel(copyId);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copyId, levelId);
        EXPECT_EQ(copy->getSessionId(), 5u);
        m_databases.push_back(copy->getDatabaseId());
        PDatabase* database = PLinkResolver::findDatabase(copy->getDatabaseId());
        ASSERT_NE(database, nullptr);
        EXPECT_NE(database->link("marker"), nullptr);

        // A level without a database gives an empty snapshot.
        uint32_t bare = wgaLevelManager::s_instance->createLevel("bare", 0, 5);
        snapshot = m_manager.snapshotLevel(bare, false);
        ASSERT_NE(snapshot, nullptr);
        EXPECT_EQ(snapshot->size(), 0u);
        delete snapshot;
    }

    TEST_F(aprLevelSnapshotTest, UnknownLevelsGiveNothing)
    {
        EXPECT_EQ(m_manager.snapshotLevel(4242, true), nullptr);
        uint32_t out = 77;
        EXPECT_FALSE(m_manager.duplicateLevel(4242, &out));
        EXPECT_EQ(out, 77u);
    }

    TEST_F(aprLevelSnapshotTest, ThreadUnloadRemovesOnlyInactiveLevels)
    {
        uint32_t levelId = makeLevel("levels/unload.daze");
        uint32_t databaseId = wgaLevelManager::s_instance->getLevel(levelId)->getDatabaseId();
        uthAsyncResult* result = m_manager.unloadLevel(levelId);
        ASSERT_NE(result, nullptr);
        result->wait();
        EXPECT_EQ(result->getResult(), levelId);
        result->release();
        EXPECT_EQ(wgaLevelManager::s_instance->getLevel(levelId), nullptr);
        EXPECT_EQ(PLinkResolver::findDatabase(databaseId), nullptr);

        result = m_manager.unloadLevel(levelId); // gone already
        result->wait();
        EXPECT_EQ(result->getResult(), 0u);
        result->release();
    }

    TEST(aprLevelSnapshot, LevelStateNamesDropOnlyTheExtension)
    {
        const struct
        {
            const char* database;
            uint32_t flag;
            const char* name;
        } cases[] = {
            {"levels/town.daze", 1, "levels/town"},
            {"levels/town.daze", 0, "levels/town_pre_resources"},
            {"levels.v2/town", 1, "levels.v2/town"},
            {"town.a.b", 1, "town.a"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(aprSaveManager::s_makeLevelStateName(c.database, c.flag), c.name) << c.database << " " << c.flag;
    }

    TEST_F(aprLevelSnapshotTest, SnapshotWritesOnlyTheSaveElementTypes)
    {
        uint32_t levelId = makeLevel("levels/filter.daze");
        uint32_t databaseId = wgaLevelManager::s_instance->getLevel(levelId)->getDatabaseId();
        PDatabase* database = PLinkResolver::writeLock(databaseId, false);
        database->addObject(database->createObject(&SnapshotSkipped::s_element, "skipped_object", nullptr));
        database->addObject(database->createObject(&wgaLevelState::s_element, "kept_state", nullptr));
        PLinkResolver::releaseWriteLock(database);

        DAZE::PMemoryStream* snapshot = m_manager.snapshotLevel(levelId, false);
        ASSERT_NE(snapshot, nullptr);
        const std::string bytes(reinterpret_cast<const char*>(snapshot->getBuffer()), static_cast<std::size_t>(snapshot->size()));
        delete snapshot;
        ASSERT_EQ(bytes.compare(0, 4, "DAZE"), 0);

        // Every record is of a listed type, and the skipped object left no record, name or schema entry.
        const std::set<std::string> listed(aprSaveManager::kSnapshotElements,
                                           aprSaveManager::kSnapshotElements + aprSaveManager::kSnapshotElementCount);
        const std::vector<std::string> records = recordTypes(bytes);
        for (const std::string& type : records)
            EXPECT_EQ(listed.count(type), 1u) << type;
        EXPECT_EQ(std::count(records.begin(), records.end(), "BINARYOBJECT"), 1);
        EXPECT_EQ(std::count(records.begin(), records.end(), "LEVELSTATE"), 1);
        EXPECT_EQ(std::count(records.begin(), records.end(), "DAZEDATABASE"), 1);
        EXPECT_EQ(bytes.find("skipped_object"), std::string::npos);
        EXPECT_NE(bytes.find("kept_state"), std::string::npos);
        const std::vector<std::string> schema = schemaNames(bytes);
        EXPECT_EQ(std::count(schema.begin(), schema.end(), "SNAPSHOTSKIPPED"), 0);
        EXPECT_EQ(std::count(schema.begin(), schema.end(), "LEVELSTATE"), 1);

        // The duplicate holds what the snapshot kept.
        uint32_t copyId = 0;
        ASSERT_TRUE(m_manager.duplicateLevel(levelId, &copyId));
        wgaLevel* copy = wgaLevelManager::s_instance->getLevel(copyId);
        ASSERT_NE(copy, nullptr);
        m_databases.push_back(copy->getDatabaseId());
        PDatabase* copied = PLinkResolver::findDatabase(copy->getDatabaseId());
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(copied->link("marker"), nullptr);
        ASSERT_NE(copied->link("kept_state"), nullptr);
        EXPECT_TRUE(copied->link("kept_state")->isTypeOf(&wgaLevelState::s_element));
        EXPECT_EQ(copied->link("skipped_object"), nullptr);
    }

    class aprLevelStateTest : public aprLevelSnapshotTest
    {
    protected:
        void SetUp() override
        {
            aprLevelSnapshotTest::SetUp();
            m_sourceId = PLinkResolver::createDatabase("levels/town.daze", nullptr, nullptr);
            m_containerId = PLinkResolver::createDatabase("saves/states.daze", nullptr, nullptr);
            m_databases.push_back(m_sourceId);
            m_databases.push_back(m_containerId);
            m_source = PLinkResolver::findDatabase(m_sourceId);
            m_container = PLinkResolver::findDatabase(m_containerId);
            ASSERT_NE(m_source, nullptr);
            ASSERT_NE(m_container, nullptr);
        }

        uint32_t m_sourceId = 0;
        uint32_t m_containerId = 0;
        PDatabase* m_source = nullptr;
        PDatabase* m_container = nullptr;
    };

    TEST_F(aprLevelStateTest, StoreNamesReusesAndRestores)
    {
        ASSERT_STREQ(m_source->getName(), "levels/town.daze");
        const struct
        {
            uint32_t flag;
            const char* name;
        } cases[] = {{1, "levels/town"}, {0, "levels/town_pre_resources"}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            ASSERT_EQ(m_manager.storeLevelState(m_source, m_container, c.flag), 0u);
            auto* state = static_cast<wgaLevelState*>(m_container->link(c.name));
            ASSERT_NE(state, nullptr);
            ASSERT_TRUE(state->isTypeOf(&wgaLevelState::s_element));
            // Stored compressed.
            ASSERT_GE(state->getSize(), 2u);
            EXPECT_EQ(static_cast<const uint8_t*>(state->getData())[0], 0x1F);
            EXPECT_EQ(static_cast<const uint8_t*>(state->getData())[1], 0x8B);

            // Storing again reuses the object.
            ASSERT_EQ(m_manager.storeLevelState(m_source, m_container, c.flag), 0u);
            EXPECT_EQ(m_container->link(c.name), state);
            EXPECT_EQ(m_manager.restoreLevelState(m_source, m_container, c.flag), 0u);
        }
        EXPECT_EQ(countLevelStates(m_container), 2u);
    }

    TEST_F(aprLevelStateTest, RestoreAndStoreErrors)
    {
        // Nothing stored: 2, and the container stays empty.
        EXPECT_EQ(m_manager.restoreLevelState(m_source, m_container, 1), 2u);
        EXPECT_EQ(m_container->link("levels/town"), nullptr);
        EXPECT_EQ(countLevelStates(m_container), 0u);

        // Null databases.
        EXPECT_EQ(m_manager.storeLevelState(nullptr, m_container, 1), 2u);
        EXPECT_EQ(m_manager.storeLevelState(m_source, nullptr, 1), 2u);
        EXPECT_EQ(m_manager.restoreLevelState(nullptr, m_container, 1), 2u);
        EXPECT_EQ(m_manager.restoreLevelState(m_source, nullptr, 1), 2u);

        // An object of another type holds the name: restoring gives 2; storing cannot add a level
        // state under a taken name and gives 2, leaving the other object alone.
        DAZE::PObject* other = m_container->createObject(&DAZE::PBinaryObject::s_element, "levels/town", nullptr);
        ASSERT_EQ(m_container->addObject(other), DAZE::PE_NO_ERROR);
        EXPECT_EQ(m_manager.restoreLevelState(m_source, m_container, 1), 2u);
        EXPECT_EQ(m_manager.storeLevelState(m_source, m_container, 1), 2u);
        EXPECT_EQ(m_container->link("levels/town"), other);
        EXPECT_EQ(countLevelStates(m_container), 0u);

        // A state that does not read back: 3.
        ASSERT_EQ(m_manager.storeLevelState(m_source, m_container, 0), 0u);
        auto* state = static_cast<wgaLevelState*>(m_container->link("levels/town_pre_resources"));
        ASSERT_NE(state, nullptr);
        ASSERT_EQ(state->setData(4, nullptr, true), DAZE::PE_NO_ERROR);
        std::memcpy(state->getData(), "junk", 4);
        EXPECT_EQ(m_manager.restoreLevelState(m_source, m_container, 0), 3u);
    }

    TEST_F(aprLevelStateTest, RemoveDestroysOnlyLevelStates)
    {
        ASSERT_EQ(m_manager.storeLevelState(m_source, m_container, 1), 0u);
        ASSERT_EQ(m_manager.storeLevelState(m_source, m_container, 0), 0u);
        ASSERT_EQ(m_container->addObject(m_container->createObject(&DAZE::PBinaryObject::s_element, "keep", nullptr)), DAZE::PE_NO_ERROR);
        ASSERT_EQ(countLevelStates(m_container), 2u);
        EXPECT_EQ(m_manager.removeLevelStates(m_container), 0u);
        EXPECT_EQ(countLevelStates(m_container), 0u);
        EXPECT_EQ(m_container->link("levels/town"), nullptr);
        EXPECT_NE(m_container->link("keep"), nullptr);
        EXPECT_EQ(m_manager.removeLevelStates(nullptr), 0u);
    }
}
