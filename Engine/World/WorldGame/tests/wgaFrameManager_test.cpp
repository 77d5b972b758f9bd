// The per-session frame manager: the physics barrier that gates the simulation tasks, the slots, the
// frame completion and the destruction that leaves no held task behind.
#include "Engine/World/WorldGame/wgaFrameManager.h"

#include "Common/UtilityThreading/uthTaskManager.h"
#include "Common/UtilityThreading/uthThread.h"
#include "SceneCore/Core/DAZEOS.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wgaFrameManager_test
{
    using Korrin::uthTask;
    using Korrin::uthTaskManager;
    using Korrin::wgaFrameManager;

    // A task that writes its name into a log when it runs.
    class Probe final : public uthTask
    {
    public:
        Probe(const char* name, std::vector<std::string>& log) : uthTask(name, 0xFFFFFFFFu), m_log(log) {}
        void doWork(Korrin::uthWorkerThread*) override { m_log.push_back(getName()); }

    private:
        std::vector<std::string>& m_log;
    };

    // A task manager whose only record is the calling thread, so that every task runs here, when the test
    // lets the thread help.
    class FrameManager : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            DAZE::DAZEOS::initializeTimer();
            m_manager = uthTaskManager::s_create();
            m_external = {DAZE::DAZEOS::getCurrentThreadID(), "main thread", &m_context, nullptr, nullptr};
            Korrin::uthSTaskManagerConfig config{0, nullptr, 1, &m_external, 16};
            ASSERT_EQ(m_manager->initialize(config), DAZE::PE_NO_ERROR);
        }
        void TearDown() override { uthTaskManager::s_destroy(); }

        void help() { m_manager->helpFor(1.0f, false, 0); }

        uthTaskManager* m_manager = nullptr;
        Korrin::uthSThreadContext m_context;
        Korrin::uthSExternalThreadDesc m_external{};
        std::vector<std::string> m_log;
    };

    // The barrier waits for the spawn task; the simulation waits for the barrier, which runs only once
    // its hold is released and the spawn task is done.
    TEST_F(FrameManager, ThePhysicsBarrierGatesTheSimulationUntilReleasedAndSpawned)
    {
        wgaFrameManager frames(7);
        frames.createPhysicsBarrier();
        ASSERT_NE(frames.getPhysicsBarrier(), nullptr);
        EXPECT_STREQ(frames.getPhysicsBarrier()->getName(), "barrierBlockingPhysicSimulate");
        auto* spawn = new Probe("spawn", m_log);
        auto* simulate = new Probe("simulate", m_log);
        frames.addTaskBeforePhysicsBarrier(spawn);
        frames.addTaskAfterPhysicsBarrier(simulate);
        spawn->submit();
        help();
        EXPECT_EQ(m_log, (std::vector<std::string>{"spawn"})) << "the held barrier keeps the simulation back";
        frames.releasePhysicsBarrier();
        EXPECT_EQ(frames.getPhysicsBarrier(), nullptr);
        help();
        EXPECT_EQ(m_log, (std::vector<std::string>{"spawn", "simulate"}));
    }

    // Without a barrier (after its release) a simulation task is not gated; a new barrier releases the
    // one it replaces.
    TEST_F(FrameManager, WithoutABarrierNothingIsGatedAndANewBarrierReleasesTheOld)
    {
        wgaFrameManager frames(7);
        frames.createPhysicsBarrier();
        frames.releasePhysicsBarrier();
        auto* free = new Probe("free", m_log);
        frames.addTaskAfterPhysicsBarrier(free);
        free->submit();
        help();
        EXPECT_EQ(m_log, (std::vector<std::string>{"free"}));

        frames.createPhysicsBarrier();
        auto* gated = new Probe("gated", m_log);
        frames.addTaskAfterPhysicsBarrier(gated);
        frames.createPhysicsBarrier();
        help();
        EXPECT_EQ(m_log, (std::vector<std::string>{"free", "gated"})) << "the replaced barrier was released";
        frames.releasePhysicsBarrier();
        help();
    }

    // The frame completion waits for the animate, trigger, camera and end waits, settles the physics
    // barrier with everything it gates, and empties those slots; a second call finds nothing to do.
    TEST_F(FrameManager, FrameCompletionSettlesEveryHeldHandle)
    {
        wgaFrameManager frames(7);
        auto* animate = new Korrin::uthEmptyWaitableTask("waitTaskAfterAnimate");
        auto* beforeAnimate = new Probe("animate", m_log);
        beforeAnimate->addDependent(animate);
        frames.setSlot(Korrin::wgaEFrameSlot_AfterAnimateWait, animate);
        frames.setSlot(Korrin::wgaEFrameSlot_AfterTriggersWait, new Korrin::uthMainThreadEmptyWaitableTask("waitTaskAfterTriggers"));
        frames.setSlot(Korrin::wgaEFrameSlot_CameraWait, new Korrin::uthMainThreadEmptyWaitableTask("waitTaskCamera"));
        frames.setEndTask(new Korrin::uthEmptyWaitableTask("end"));
        frames.createPhysicsBarrier();
        auto* simulate = new Probe("simulate", m_log);
        frames.addTaskAfterPhysicsBarrier(simulate);
        beforeAnimate->submit();

        frames.waitFrameCompletion();
        EXPECT_EQ(m_log, (std::vector<std::string>{"animate", "simulate"}));
        for (Korrin::wgaEFrameSlot slot :
             {Korrin::wgaEFrameSlot_AfterAnimateWait, Korrin::wgaEFrameSlot_AfterTriggersWait, Korrin::wgaEFrameSlot_CameraWait})
            EXPECT_EQ(frames.getSlot(slot), nullptr);
        EXPECT_EQ(frames.getEndTask(), nullptr);
        EXPECT_EQ(frames.getPhysicsBarrier(), nullptr);
        frames.waitFrameCompletion();
        EXPECT_EQ(m_log.size(), 2u);
    }

    // A frame manager that goes away releases what no later frame will: a cloth barrier left in its slot
    // lets the task that waits on it run.
    TEST_F(FrameManager, DestructionLeavesNoHeldTaskBehind)
    {
        auto* cloth = new Korrin::uthBarrierTask("barrierStartingAfterClothComputeTasks");
        auto* after = new Probe("after cloth", m_log);
        cloth->addDependent(after);
        {
            wgaFrameManager frames(7);
            frames.setSlot(Korrin::wgaEFrameSlot_ClothComputeBarrier, cloth);
            frames.setSlot(Korrin::wgaEFrameSlot_FrameSafeguard, new Korrin::uthMainThreadEmptyWaitableTask("SafeGuardFrameCompletion"));
        }
        help();
        EXPECT_EQ(m_log, (std::vector<std::string>{"after cloth"}));
    }

    TEST_F(FrameManager, LookupsOfNothingAreNull)
    {
        EXPECT_EQ(wgaFrameManager::s_getInstanceFromSession(0), nullptr);
        EXPECT_EQ(wgaFrameManager::s_getInstanceFromLevel(0u), nullptr);
        EXPECT_EQ(wgaFrameManager::s_getInstance(), nullptr);
    }
}
