// A level's trigger manager and detection on a task manager whose only record is the calling thread:
// the trigger tasks of an evaluation come before the dependent task, in the trigger lane and on the
// right database; the detection's end task comes before the task it is given, once the frame's
// computation call or the given after task lets it run.
#include "Engine/World/WorldGame/wgaTriggerManager.h"

#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/World/WorldGame/wgaDetectionLevel.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace wgaTriggerManager_test
{
    using DAZE::PDatabase;
    using Korrin::uthTask;
    using Korrin::uthTaskManager;
    using Korrin::wgaDetectionLevel;
    using Korrin::wgaLevel;
    using Korrin::wgaTriggerManager;

    std::vector<std::string>* s_log = nullptr;
    std::mutex s_logLock;

    // A task that writes its name, its lane and the database it was made for into the log.
    class Probe final : public uthTask
    {
    public:
        Probe(const char* name, PDatabase* database = nullptr) : uthTask(name, 0xFFFFFFFFu), m_database(database) {}
        void doWork(Korrin::uthWorkerThread*) override
        {
            std::string entry = getName();
            entry += " lane " + std::to_string(getLane());
            if (m_database != nullptr)
                entry += std::string(" on ") + m_database->getName();
            std::lock_guard<std::mutex> guard(s_logLock);
            s_log->push_back(entry);
        }

    private:
        PDatabase* m_database;
    };

    // Triggers are named by their text; "off" has nothing to evaluate.
    uthTask* makeTriggerTask(void* trigger, PDatabase* database)
    {
        const char* name = static_cast<const char*>(trigger);
        if (std::string(name) == "off")
            return nullptr;
        return new Probe(name, database);
    }

    // workers: the number of worker threads besides the calling thread (the trigger lane is the
    // workers').
    class LevelTasks : public ::testing::Test
    {
    protected:
        explicit LevelTasks(uint32_t workers = 0) : m_workers(workers) {}

        void SetUp() override
        {
            ASSERT_EQ(DAZE::initializeCore(), 0u);
            s_log = &m_log;
            DAZE::DAZEOS::initializeTimer();
            m_manager = uthTaskManager::s_create();
            m_external = {DAZE::DAZEOS::getCurrentThreadID(), "main thread", &m_context, nullptr, nullptr};
            m_workerDesc = {&m_workerContext, 0};
            Korrin::uthSTaskManagerConfig config{m_workers, m_workers != 0 ? &m_workerDesc : nullptr, 1, &m_external, 16};
            ASSERT_EQ(m_manager->initialize(config), DAZE::PE_NO_ERROR);
            m_databaseId = DAZE::PLinkResolver::createDatabase("levels/yard.daze", nullptr, nullptr);
            m_otherId = DAZE::PLinkResolver::createDatabase("levels/annex.daze", nullptr, nullptr);
            m_level.setDatabaseId(m_databaseId);
        }
        void TearDown() override
        {
            m_level.setDatabaseId(0);
            DAZE::PLinkResolver::unload(m_databaseId);
            DAZE::PLinkResolver::unload(m_otherId);
            uthTaskManager::s_destroy();
            s_log = nullptr;
            DAZE::terminateCore();
        }

        void help() { m_manager->helpFor(1.0f, false, 0); }

        std::vector<std::string> m_log;
        uthTaskManager* m_manager = nullptr;
        Korrin::uthSThreadContext m_context;
        Korrin::uthSExternalThreadDesc m_external{};
        Korrin::uthSThreadContext m_workerContext;
        Korrin::uthSWorkerThreadDesc m_workerDesc{};
        uint32_t m_workers;
        uint32_t m_databaseId = 0;
        uint32_t m_otherId = 0;
        wgaLevel m_level{3, "levels/yard.daze", 0, 1000};
    };

    char kGate[] = "gate";
    char kOff[] = "off";
    char kBell[] = "bell";

    // Filing is once per trigger; unfiling a trigger that is not filed fails; nulls are not filed.
    TEST_F(LevelTasks, TriggersAreFiledOnce)
    {
        wgaTriggerManager triggers(m_level);
        EXPECT_EQ(&triggers.getLevel(), &m_level);
        triggers.addTrigger(kGate, &makeTriggerTask);
        triggers.addTrigger(kGate, &makeTriggerTask);
        triggers.addTrigger(nullptr, &makeTriggerTask);
        triggers.addTrigger(kBell, nullptr);
        EXPECT_EQ(triggers.getTriggerCount(), 1u);
        EXPECT_FALSE(triggers.removeTrigger(kBell));
        EXPECT_TRUE(triggers.removeTrigger(kGate));
        EXPECT_EQ(triggers.getTriggerCount(), 0u);
    }

    // One worker thread runs the trigger lane.
    class TriggerTasks : public LevelTasks
    {
    protected:
        TriggerTasks() : LevelTasks(1) {}
    };

    std::vector<std::string> sorted(std::vector<std::string> entries)
    {
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    // The dependent runs only after every trigger task, each in lane 2, on the level's database unless
    // another one is given; a trigger with nothing to evaluate makes no task.
    TEST_F(TriggerTasks, TheDependentRunsAfterEveryTriggerTaskThread)
    {
        wgaTriggerManager triggers(m_level);
        triggers.addTrigger(kGate, &makeTriggerTask);
        triggers.addTrigger(kOff, &makeTriggerTask);
        triggers.addTrigger(kBell, &makeTriggerTask);

        for (uint32_t databaseId : {uint32_t(0), m_otherId})
        {
            Korrin::uthTask* wait = new Korrin::uthEmptyWaitableTask("wait");
            triggers.spawnTriggerTasks(*wait, databaseId != 0 ? DAZE::PLinkResolver::findDatabase(databaseId) : nullptr);
            m_manager->waitAndHelp(wait);
            std::lock_guard<std::mutex> guard(s_logLock);
            const std::string on = databaseId != 0 ? " on levels/annex.daze" : " on levels/yard.daze";
            EXPECT_EQ(sorted(m_log), (std::vector<std::string>{"bell lane 2" + on, "gate lane 2" + on}));
            m_log.clear();
        }
    }

    // Without filed triggers the dependent waits for nothing.
    TEST_F(LevelTasks, WithoutTriggersTheDependentIsNotHeldBack)
    {
        wgaTriggerManager triggers(m_level);
        auto* dependent = new Probe("dependent");
        triggers.spawnTriggerTasks(*dependent, nullptr);
        EXPECT_EQ(dependent->getPendingCount(), 0u);
        dependent->submit();
        help();
        EXPECT_EQ(m_log, (std::vector<std::string>{"dependent lane 3"}));
    }

    // Without an after task the end task waits for the start task, which the computation call of the
    // frame releases; only then does the given task run. The pointers are cleared as the tasks go.
    TEST_F(LevelTasks, TheDetectionsEndWaitsForTheFramesComputation)
    {
        auto* detection = new wgaDetectionLevel(m_level);
        m_level.setDetectionLevel(detection);
        Korrin::Detection::Compute(m_level);
        EXPECT_EQ(detection->getStartTask(), nullptr) << "without an end task the computation does nothing";

        auto* before = new Probe("before");
        detection->startTasks(nullptr, *before);
        ASSERT_NE(detection->getStartTask(), nullptr);
        ASSERT_NE(detection->getEndTask(), nullptr);
        EXPECT_STREQ(detection->getStartTask()->getName(), "wgaDetectionLevel::startTasks");
        EXPECT_STREQ(detection->getEndTask()->getName(), "wgaDetectionEnd");
        EXPECT_EQ(detection->getStartTask()->getPriority(), 5);
        EXPECT_TRUE(detection->getStartTask()->getRunInlineWhenWaited());
        help();
        EXPECT_TRUE(m_log.empty()) << "the start task is kept back";

        Korrin::Detection::Compute(m_level);
        EXPECT_EQ(detection->getStartTask(), nullptr);
        help();
        EXPECT_EQ(m_log, (std::vector<std::string>{"before lane 3"}));
        EXPECT_EQ(detection->getEndTask(), nullptr);
        EXPECT_FALSE(detection->cleanUp()) << "nothing to wait for";
        m_level.setDetectionLevel(nullptr);
    }

    // With an after task no start task is made: the end task follows the after task.
    TEST_F(LevelTasks, TheDetectionsEndFollowsTheGivenAfterTask)
    {
        auto* detection = new wgaDetectionLevel(m_level);
        m_level.setDetectionLevel(detection);
        auto* after = new Probe("after");
        auto* before = new Probe("before");
        detection->startTasks(after, *before);
        EXPECT_EQ(detection->getStartTask(), nullptr);
        after->submit();
        help();
        EXPECT_EQ(m_log, (std::vector<std::string>{"after lane 3", "before lane 3"}));
        EXPECT_EQ(detection->getEndTask(), nullptr);
        m_level.setDetectionLevel(nullptr);
    }

    // The level's managers are the level's: a new one replaces and destroys the old, and the level's
    // destruction takes the last ones with it.
    TEST_F(LevelTasks, TheLevelOwnsItsManagers)
    {
        wgaLevel level(4, "levels/owned.daze", 0, 1000);
        EXPECT_EQ(level.getTriggerManager(), nullptr);
        EXPECT_EQ(level.getDetectionLevel(), nullptr);
        EXPECT_EQ(level.getStreamingManager(), nullptr);
        level.setTriggerManager(new wgaTriggerManager(level));
        auto* replacement = new wgaTriggerManager(level);
        level.setTriggerManager(replacement);
        level.setTriggerManager(replacement);
        EXPECT_EQ(level.getTriggerManager(), replacement);
        level.setDetectionLevel(new wgaDetectionLevel(level));
        EXPECT_EQ(&level.getDetectionLevel()->getLevel(), &level);
    }
}
