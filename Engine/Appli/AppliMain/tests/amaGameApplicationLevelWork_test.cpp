// The level work of the frame on a tool host that runs session 1000 with its default level: the
// level's trigger tasks between one frame and the next and on a synchronisation request, the deletion
// requests that the frame's delete-request pass carries out, the level's detection placed before that
// pass, and the streaming switch of the active level.
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/Appli/AppliMain/tests/amaTestToolHost.h"

#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/Appli/AppliInterface/appEngineProperties.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/World/WorldCore/wcoFrameTime.h"
#include "Engine/World/WorldGame/wgaDetectionLevel.h"
#include "Engine/World/WorldGame/wgaGameContext.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Engine/World/WorldGame/wgaStreamingManager.h"
#include "Engine/World/WorldGame/wgaTriggerManager.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace amaGameApplicationLevelWork_test
{
    using Korrin::amaGameApplication;
    using Korrin::wgaLevel;

    // What happened in the frames, in order, from every thread.
    std::mutex s_lock;
    std::vector<std::string>* s_log = nullptr;

    void note(const std::string& entry)
    {
        std::lock_guard<std::mutex> guard(s_lock);
        if (s_log != nullptr)
            s_log->push_back(entry);
    }

    void recordTask(void*, const char* name, uint32_t, bool begin)
    {
        if (begin)
            note(std::string("task ") + name);
    }

    // A trigger's evaluation that takes a few milliseconds, long enough for the next frame to overtake it
    // if nothing waited for it.
    class SlowTriggerTask final : public Korrin::uthTask
    {
    public:
        SlowTriggerTask() : uthTask("SlowTriggerTask", 0xFFFFFFFFu) {}
        void doWork(Korrin::uthWorkerThread*) override
        {
            note("trigger begin");
            DAZE::DAZEOS::sleep(5);
            note("trigger end");
        }
    };

    char s_trigger[] = "sweeper";
    Korrin::uthTask* makeSlowTriggerTask(void*, DAZE::PDatabase*) { return new SlowTriggerTask(); }

    // A game context that notes the game's frame and gameplay updates and, like the game module, runs the
    // level's detection computation during its gameplay.
    class NotingContext final : public Korrin::wgaGameContextBase
    {
    public:
        void update(uint32_t, const Korrin::wcoFrameTime&) override { note("update"); }
        void gameplay(Korrin::wgaLevel& level, const Korrin::wcoFrameTime&) override
        {
            note("gameplay");
            Korrin::Detection::Compute(level);
        }
    };

    // A scene object that notes its destruction and whether the level's detection had ended its frame work
    // by then.
    class Doomed final : public DAZE::PObject
    {
    public:
        Doomed(DAZE::PDatabase* database, const char* name, wgaLevel& level) : PObject(database, name), m_level(level)
        {
            database->addObject(this);
        }
        ~Doomed() override
        {
            Korrin::wgaDetectionLevel* detection = m_level.getDetectionLevel();
            note(std::string("destroyed ") + getName() +
                 (detection != nullptr && detection->getEndTask() == nullptr ? " after detection" : ""));
        }
        Doomed(const Doomed&) = delete;
        Doomed& operator=(const Doomed&) = delete;

    private:
        wgaLevel& m_level;
    };

    class LevelWork : public amaTestToolHost::ToolHostTest
    {
    protected:
        LevelWork() : ToolHostTest(false) {}

        void SetUp() override
        {
            ToolHostTest::SetUp();
            if (HasFatalFailure())
                return;
            Korrin::wgaGameContextBase::s_setGameContext(&m_game);
            Korrin::wgaLevelManager* levels = Korrin::wgaLevelManager::s_instance;
            ASSERT_NE(levels, nullptr);
            m_level = levels->getLevel(levels->getActiveLevel(Korrin::amaSessionManager::kMainSessionId));
            ASSERT_NE(m_level, nullptr) << "the tool host's session runs its default level";
            s_log = &m_log;
        }

        void TearDown() override
        {
            amaGameApplication::s_setAnimateTaskTrace(nullptr, nullptr);
            if (m_application != nullptr)
                m_application->WaitFrameCompletion();
            {
                std::lock_guard<std::mutex> guard(s_lock);
                s_log = nullptr;
            }
            if (m_databaseId != 0)
                DAZE::PLinkResolver::unload(m_databaseId);
            amaTestToolHost::destroyStartupServices(m_application);
            Korrin::wgaGameContextBase::s_setGameContext(nullptr);
            ToolHostTest::TearDown();
        }

        // A database of the test's own for the objects to delete.
        DAZE::PDatabase* database()
        {
            if (m_databaseId == 0)
                m_databaseId = DAZE::PLinkResolver::createDatabase("levels/doomed.daze", nullptr, nullptr);
            return DAZE::PLinkResolver::findDatabase(m_databaseId);
        }

        std::vector<std::string> seen()
        {
            std::lock_guard<std::mutex> guard(s_lock);
            return m_log;
        }

        NotingContext m_game;
        wgaLevel* m_level = nullptr;
        uint32_t m_databaseId = 0;
        std::vector<std::string> m_log;
    };

    int count(const std::vector<std::string>& log, const std::string& entry)
    {
        int found = 0;
        for (const std::string& e : log)
            found += e == entry ? 1 : 0;
        return found;
    }

    int indexOf(const std::vector<std::string>& log, const std::string& entry, int from = 0)
    {
        for (int i = from; i < int(log.size()); ++i)
            if (log[i] == entry)
                return i;
        return -1;
    }

    // Each frame's trigger tasks (spawned after the animate phase) end before the next frame's game update
    // starts: the next frame waits for them.
    TEST_F(LevelWork, TriggerTasksOfAFrameEndBeforeTheNextFramesGameUpdateThread)
    {
        m_level->setTriggerManager(new Korrin::wgaTriggerManager(*m_level));
        m_level->getTriggerManager()->addTrigger(s_trigger, &makeSlowTriggerTask);
        constexpr int kFrames = 3;
        for (int frame = 0; frame < kFrames; ++frame)
            ASSERT_TRUE(m_application->update());
        m_application->WaitFrameCompletion();
        const std::vector<std::string> log = seen();
        EXPECT_EQ(count(log, "trigger end"), kFrames) << "one evaluation a frame";
        EXPECT_EQ(count(log, "update"), kFrames);
        for (int i = 0; i < int(log.size()); ++i)
        {
            if (log[i] != "trigger begin")
                continue;
            const int end = indexOf(log, "trigger end", i);
            const int update = indexOf(log, "update", i);
            ASSERT_GE(end, 0);
            EXPECT_TRUE(update < 0 || end < update) << "a trigger task still ran when the next game update began";
        }
    }

    // A synchronisation request makes the frame's gameplay task evaluate the triggers and wait for them
    // before the gameplay; the request is consumed.
    TEST_F(LevelWork, ASyncRequestEvaluatesTheTriggersBeforeTheGameplayThread)
    {
        m_level->setTriggerManager(new Korrin::wgaTriggerManager(*m_level));
        m_level->getTriggerManager()->addTrigger(s_trigger, &makeSlowTriggerTask);
        m_application->requestTriggerSync();
        ASSERT_TRUE(m_application->update());
        m_application->WaitFrameCompletion();
        EXPECT_FALSE(m_application->isTriggerSyncRequested());
        const std::vector<std::string> log = seen();
        const int gameplay = indexOf(log, "gameplay");
        const int firstEnd = indexOf(log, "trigger end");
        ASSERT_GE(gameplay, 0);
        ASSERT_GE(firstEnd, 0);
        EXPECT_LT(firstEnd, gameplay);
        EXPECT_EQ(count(log, "trigger end"), 2) << "the synchronised evaluation and the frame's own";
    }

    // Without triggers a request is consumed and nothing waits.
    TEST_F(LevelWork, ASyncRequestWithoutTriggersIsConsumed)
    {
        ASSERT_EQ(m_level->getTriggerManager(), nullptr);
        m_application->requestTriggerSync();
        ASSERT_TRUE(m_application->update());
        EXPECT_FALSE(m_application->isTriggerSyncRequested());
        EXPECT_EQ(count(seen(), "gameplay"), 1);
    }

    // An object whose deletion was requested is destroyed by the frame's first delete-request pass: after
    // that pass began and before the GUI task that follows it, and after the level's detection ended its
    // frame work.
    TEST_F(LevelWork, TheFramesDeletePassDestroysARequestedObjectThread)
    {
        m_level->setDetectionLevel(new Korrin::wgaDetectionLevel(*m_level));
        amaGameApplication::s_setAnimateTaskTrace(&recordTask, nullptr);
        {
            Korrin::wgaLevelLock lock(*m_level);
            m_level->requestDeleteObject(new Doomed(database(), "crate", *m_level));
        }
        ASSERT_TRUE(m_application->update());
        m_application->WaitFrameCompletion();
        amaGameApplication::s_setAnimateTaskTrace(nullptr, nullptr);
        const std::vector<std::string> log = seen();
        const int pass = indexOf(log, "task awiDeleteObjectRequests");
        const int destroyed = indexOf(log, "destroyed crate after detection");
        const int gui = indexOf(log, "task awiTaskAnimateGUI");
        ASSERT_GE(pass, 0);
        ASSERT_GE(destroyed, 0) << "destroyed once the detection's end task had run";
        EXPECT_LT(pass, destroyed);
        EXPECT_LT(destroyed, gui);
        EXPECT_EQ(count(log, "destroyed crate after detection"), 1);
        EXPECT_EQ(m_level->getDeleteRequestCount(), 0u);
        EXPECT_EQ(database()->link("crate"), nullptr);
        Korrin::wgaDetectionLevel* detection = m_level->getDetectionLevel();
        EXPECT_EQ(detection->getStartTask(), nullptr);
        EXPECT_EQ(detection->getEndTask(), nullptr);
    }

    // "GAME\EnableStreaming" reads the active level's streaming switch and sets it; without an active level
    // (or without its streaming manager) it reads false and sets nothing.
    TEST_F(LevelWork, TheStreamingSwitchIsTheActiveLevels)
    {
        const char* const kName = "GAME\\EnableStreaming";
        bool value = true;
        auto* streaming = new Korrin::wgaStreamingManager(*m_level);
        {
            Korrin::amaThreadSessionContext session(Korrin::amaSessionManager::kMainSessionId);
            ASSERT_TRUE(Korrin::appEngineProperties::s_getBool(m_application, kName, value));
            EXPECT_FALSE(value) << "no streaming manager";
            m_application->setEnableStreaming(true);
            m_level->setStreamingManager(streaming);
            EXPECT_FALSE(m_application->getEnableStreaming()) << "off until switched on";
            ASSERT_TRUE(Korrin::appEngineProperties::s_setBool(m_application, kName, true));
            EXPECT_TRUE(streaming->isStreamingEnabled());
            EXPECT_TRUE(m_application->getEnableStreaming());
        }
        {
            Korrin::amaThreadSessionContext none(uint32_t(0));
            EXPECT_FALSE(m_application->getEnableStreaming()) << "no active level";
            m_application->setEnableStreaming(false);
            EXPECT_TRUE(streaming->isStreamingEnabled()) << "nothing set without an active level";
        }
        Korrin::amaThreadSessionContext session(Korrin::amaSessionManager::kMainSessionId);
        m_application->setEnableStreaming(false);
        EXPECT_FALSE(streaming->isStreamingEnabled());
        ASSERT_TRUE(Korrin::appEngineProperties::s_getBool(m_application, kName, value));
        EXPECT_FALSE(value);
    }
}
