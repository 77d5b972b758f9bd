// A level's delete-request list: an object queued once however often it is asked for, the single
// destruction of a queued object, objects queued while the list is processed, the removal notice of
// objects that are not scene nodes, scene nodes that take their queued descendants with them, and the
// detection work that the processing waits for.
#include "Engine/World/WorldGame/wgaLevelManager.h"

#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/Appli/AppliInterface/kriEvent.h"
#include "Engine/World/WorldGame/wgaDetectionLevel.h"
#include "Engine/World/WorldGame/wgaEventListener.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wgaLevelDeleteRequests_test
{
    using DAZE::PDatabase;
    using DAZE::PLinkResolver;
    using DAZE::PObject;
    using Korrin::wgaLevel;

    std::vector<std::string>* s_log = nullptr;

    // A scene object that writes its name into the log when it is destroyed and may then queue another
    // object of its level, as entity and component code does.
    class Probe final : public PObject
    {
    public:
        Probe(PDatabase* database, const char* name, wgaLevel& level) : PObject(database, name), m_level(level)
        {
            database->addObject(this);
        }
        ~Probe() override
        {
            s_log->push_back(std::string("destroyed ") + getName());
            if (m_queueOnDestruction != nullptr)
                m_level.requestDeleteObject(m_queueOnDestruction);
        }
        Probe(const Probe&) = delete;
        Probe& operator=(const Probe&) = delete;

        PObject* m_queueOnDestruction = nullptr;

    private:
        wgaLevel& m_level;
    };

    // Records the removal notices (kind 3, code 5) it hears, with the name the notice carries.
    class RemovalListener final : public Korrin::wgaEventListener
    {
    public:
        void onEvent(const Korrin::kriEvent& event) override
        {
            if (event.kind != 3 || event.subKind != 5)
                return;
            const char* name = reinterpret_cast<const char*>(uintptr_t(event.data));
            const char* objectName = static_cast<PObject*>(event.object)->getName();
            s_log->push_back(std::string("removed ") + (name != nullptr ? name : "?") + (name == objectName ? "" : " (name differs)"));
        }
    };

    class DeleteRequests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(DAZE::initializeCore(), 0u);
            s_log = &m_log;
            m_databaseId = PLinkResolver::createDatabase("levels/deletions.daze", nullptr, nullptr);
            m_database = PLinkResolver::findDatabase(m_databaseId);
            ASSERT_NE(m_database, nullptr);
            m_level.setDatabaseId(m_databaseId);
        }
        void TearDown() override
        {
            m_level.setDatabaseId(0);
            PLinkResolver::unload(m_databaseId);
            s_log = nullptr;
            DAZE::terminateCore();
        }

        Probe* probe(const char* name) { return new Probe(m_database, name, m_level); }

        std::vector<std::string> m_log;
        uint32_t m_databaseId = 0;
        PDatabase* m_database = nullptr;
        wgaLevel m_level{7, "levels/deletions.daze", 0, 1000};
    };

    TEST_F(DeleteRequests, AnObjectAskedForTwiceIsQueuedAndDestroyedOnce)
    {
        Probe* crate = probe("crate");
        m_level.requestDeleteObject(crate);
        m_level.requestDeleteObject(crate);
        m_level.requestDeleteObject(nullptr);
        EXPECT_EQ(m_level.getDeleteRequestCount(), 1u);
        EXPECT_TRUE(m_level.isDeleteRequested(crate));
        EXPECT_EQ(m_level.processDeleteObjectRequests(false), 1u);
        EXPECT_EQ(m_log, (std::vector<std::string>{"destroyed crate"}));
        EXPECT_EQ(m_level.getDeleteRequestCount(), 0u);
        EXPECT_EQ(m_database->link("crate"), nullptr) << "the object left its database";
        EXPECT_EQ(m_level.processDeleteObjectRequests(false), 0u) << "nothing is left to destroy";
    }

    // Only a queued object is destroyed at once; one that was never queued stays alive and findable.
    TEST_F(DeleteRequests, ProcessingOneObjectDestroysItOnlyWhenQueued)
    {
        Probe* barrel = probe("barrel");
        Probe* lamp = probe("lamp");
        m_level.requestDeleteObject(lamp);
        EXPECT_FALSE(m_level.processDeleteObject(barrel, false));
        EXPECT_FALSE(m_level.processDeleteObject(nullptr, false));
        EXPECT_TRUE(m_log.empty());
        EXPECT_EQ(m_database->link("barrel"), barrel);
        EXPECT_EQ(m_level.getDeleteRequestCount(), 1u);

        EXPECT_TRUE(m_level.processDeleteObject(lamp, false));
        EXPECT_EQ(m_log, (std::vector<std::string>{"destroyed lamp"}));
        EXPECT_EQ(m_level.getDeleteRequestCount(), 0u);
        EXPECT_EQ(m_level.processDeleteObjectRequests(false), 0u);
        delete barrel;
    }

    // Objects queued while the list is processed are destroyed by the same call, in queue order, and
    // counted.
    TEST_F(DeleteRequests, ObjectsQueuedByADestructionGoInTheSameCall)
    {
        Probe* first = probe("first");
        Probe* second = probe("second");
        Probe* third = probe("third");
        first->m_queueOnDestruction = third;
        m_level.requestDeleteObject(first);
        m_level.requestDeleteObject(second);
        EXPECT_EQ(m_level.processDeleteObjectRequests(false), 3u);
        EXPECT_EQ(m_log, (std::vector<std::string>{"destroyed first", "destroyed second", "destroyed third"}));
        EXPECT_EQ(m_level.getDeleteRequestCount(), 0u);
    }

    TEST_F(DeleteRequests, AnEmptyListDestroysNothing) { EXPECT_EQ(m_level.processDeleteObjectRequests(true), 0u); }

    // With notify, an object that is not a scene node is announced (kind 3, code 5, with its name) before
    // it goes; a scene node is not; without notify nothing is announced.
    TEST_F(DeleteRequests, OnlyNotifiedObjectsThatAreNotNodesAreAnnounced)
    {
        RemovalListener listener;
        m_level.requestDeleteObject(probe("announced"));
        m_level.requestDeleteObject(new DAZE::PNode(m_database, "node"));
        EXPECT_EQ(m_level.processDeleteObjectRequests(true), 2u);
        m_level.requestDeleteObject(probe("silent"));
        EXPECT_EQ(m_level.processDeleteObjectRequests(false), 1u);
        EXPECT_EQ(m_log, (std::vector<std::string>{"removed announced", "destroyed announced", "destroyed silent"}));
    }

    // A scene node goes with its subtree: the queued nodes below it leave the list instead of being
    // destroyed a second time; a queued node outside the subtree stays queued.
    TEST_F(DeleteRequests, ANodeTakesItsQueuedDescendantsWithIt)
    {
        auto* root = new DAZE::PNode(m_database, "root");
        auto* child = new DAZE::PNode(m_database, "child");
        auto* grandChild = new DAZE::PNode(m_database, "grandChild");
        auto* other = new DAZE::PNode(m_database, "other");
        ASSERT_EQ(root->addChild(child), DAZE::PE_NO_ERROR);
        ASSERT_EQ(child->addChild(grandChild), DAZE::PE_NO_ERROR);
        m_level.requestDeleteObject(grandChild);
        m_level.requestDeleteObject(other);
        m_level.requestDeleteObject(child);
        EXPECT_TRUE(m_level.processDeleteObject(child, true));
        EXPECT_FALSE(m_level.isDeleteRequested(grandChild));
        EXPECT_TRUE(m_level.isDeleteRequested(other));
        EXPECT_EQ(root->getFirstChild(), nullptr);
        EXPECT_EQ(m_level.processDeleteObjectRequests(true), 1u);
        delete root;
    }

    // Requests still queued when the level goes are dropped with it; their objects stay with their
    // database.
    TEST_F(DeleteRequests, ALevelThatGoesLeavesItsQueuedObjectsToTheirDatabase)
    {
        Probe* kept = nullptr;
        {
            wgaLevel level(8, "levels/short.daze", 0, 1000);
            kept = new Probe(m_database, "kept", level);
            level.requestDeleteObject(kept);
        }
        EXPECT_TRUE(m_log.empty());
        EXPECT_EQ(m_database->link("kept"), kept);
        delete kept;
    }

    // The processing ends by waiting for the frame's detection work that has not ended yet.
    TEST_F(DeleteRequests, ProcessingWaitsForTheDetectionsPendingWork)
    {
        DAZE::DAZEOS::initializeTimer();
        Korrin::uthTaskManager* manager = Korrin::uthTaskManager::s_create();
        Korrin::uthSThreadContext context;
        Korrin::uthSExternalThreadDesc external{DAZE::DAZEOS::getCurrentThreadID(), "main thread", &context, nullptr, nullptr};
        Korrin::uthSTaskManagerConfig config{0, nullptr, 1, &external, 16};
        ASSERT_EQ(manager->initialize(config), DAZE::PE_NO_ERROR);
        {
            auto* detection = new Korrin::wgaDetectionLevel(m_level);
            m_level.setDetectionLevel(detection);
            Korrin::uthTask* after = new Korrin::uthEmptyWaitableTask("after");
            Korrin::uthTask* before = new Korrin::uthEmptyWaitableTask("before");
            detection->startTasks(after, *before);
            after->releaseHold();
            ASSERT_NE(detection->getEndTask(), nullptr);
            EXPECT_EQ(m_level.processDeleteObjectRequests(true), 0u);
            EXPECT_EQ(detection->getEndTask(), nullptr) << "the end task ran while the processing waited";
            manager->waitAndHelp(before);
            m_level.setDetectionLevel(nullptr);
        }
        Korrin::uthTaskManager::s_destroy();
    }
}
