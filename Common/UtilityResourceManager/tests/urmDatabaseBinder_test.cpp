// Binding and unloading of databases: the bind rule for one object (creation, upload, release of
// the CPU-side data), textures after their companions, the binder's pass over a database in kind
// order, the unbinder, and unloads that refuse, join, cascade to dependencies and wait for a
// database that still loads.
#include "Common/UtilityResourceManager/urmDatabaseBinder.h"

#include "Common/UtilityResourceManager/tests/urmTestCore.h"
#include "Common/UtilityResourceManager/urmBindManager.h"
#include "Common/UtilityResourceManager/urmFileLoader.h"
#include "Common/UtilityResourceManager/urmLinkResolver.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "Common/UtilityThreading/uthThread.h"
#include "Platform/RenderDevice/pltRenderDevice.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PAnimationBase.h"
#include "SceneCore/Core/PDataBlock.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PRenderDeviceBound.h"
#include "SceneCore/Core/PRenderIndexSource.h"
#include "SceneCore/Core/PShaderGroupPass.h"
#include "SceneCore/Core/PShaderInstance.h"
#include "SceneCore/Core/PTexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace urmDatabaseBinder_test
{
    using namespace Korrin;
    using namespace DAZE;
    using Platform::pltRenderDeviceCall;
    using Platform::pltRenderDeviceCallKind;

    namespace
    {
        // A data block that records the release of its CPU-side data.
        class RecordingBlock : public PDataBlock
        {
        public:
            RecordingBlock(PDatabase* database, const char* name) : PDataBlock(database, name) {}
            void releaseData(uint32_t parts, uint16_t flags) override
            {
                ++releases;
                releasedParts = parts;
                releasedFlags = flags;
            }
            int releases = 0;
            uint32_t releasedParts = 0;
            uint16_t releasedFlags = 0;
        };

        const void* s_failingObject = nullptr;
        bool failOneObject(uint32_t, const void* object, uint32_t, int32_t) { return object != s_failingObject; }

        std::vector<std::string> s_unloadedNames;
        void recordUnloading(PDatabase* database) { s_unloadedNames.push_back(database->getName()); }

        DAZE::PHandle refuseThread(uint32_t, DAZE::PThreadEntry, void*, uint32_t, const char*) { return nullptr; }

        std::vector<pltRenderDeviceCall> callsOf(pltRenderDeviceCallKind kind)
        {
            std::vector<pltRenderDeviceCall> calls;
            for (const pltRenderDeviceCall& call : Platform::renderDeviceCalls())
                if (call.kind == kind)
                    calls.push_back(call);
            return calls;
        }

        std::vector<const void*> objectsOf(pltRenderDeviceCallKind kind)
        {
            std::vector<const void*> objects;
            for (const pltRenderDeviceCall& call : callsOf(kind))
                objects.push_back(call.object);
            return objects;
        }

        // The scene core, the resource link resolver, the bind manager and a task manager whose records
        // have no threads: the test thread runs the main thread's and the worker's tasks itself.
        class BindingTest : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                ASSERT_NO_FATAL_FAILURE(urmTestCore::startScenePieces());
                ASSERT_EQ(urmLinkResolver::s_initialize(), PE_NO_ERROR);
                Platform::renderDeviceReset(4);
                m_manager = uthTaskManager::s_create();
                uthThreadCreator previous = uthSetThreadCreator(&refuseThread);
                uthSWorkerThreadDesc worker{nullptr, 0};
                m_external = {DAZEOS::getCurrentThreadID(), "main thread", nullptr, nullptr, nullptr};
                uthSTaskManagerConfig config{1, &worker, 1, &m_external, 16};
                EXPECT_EQ(m_manager->initialize(config), PE_FUNCTION_FAILED); // the worker's thread is refused on purpose
                uthSetThreadCreator(previous);
                urmBindManager::s_create();
                s_unloadedNames.clear();
                urmLinkResolver::setUnloadingCallback(&recordUnloading);
            }
            void TearDown() override
            {
                runAll();
                urmLinkResolver::setUnloadingCallback(nullptr);
                Platform::setRenderDeviceUploadResponder(nullptr);
                urmBindManager::s_destroy();
                uthTaskManager::s_destroy();
                urmTestCore::stopScenePieces();
            }

            PDatabase* create(const char* name)
            {
                PResult result = PE_FUNCTION_FAILED;
                const uint32_t id = PLinkResolver::createDatabase(name, nullptr, &result);
                EXPECT_EQ(result, PE_NO_ERROR) << name;
                PDatabase* database = PLinkResolver::findDatabase(id);
                if (database != nullptr)
                {
                    database->setFullyLoaded();
                    database->setHeldByRequest(false);
                }
                return database;
            }

            template <typename T>
            T* add(PDatabase* database, const char* name)
            {
                PResult result = PE_FUNCTION_FAILED;
                PObject* object = database->createObject(&T::s_element, name, &result);
                EXPECT_EQ(result, PE_NO_ERROR) << name;
                if (object != nullptr)
                {
                    EXPECT_EQ(database->addObject(object), PE_NO_ERROR) << name;
                }
                return static_cast<T*>(object);
            }

            // Runs one queued task, main-thread lane first; false when none is queued.
            bool runOne()
            {
                for (uint32_t index = 0; index < 2; ++index)
                {
                    uthTask* task = nullptr;
                    {
                        uthTaskManager::ScopedLock lock(m_manager);
                        task = m_manager->popTask(m_manager->getRecord(index), lock, 0);
                    }
                    if (task != nullptr)
                    {
                        m_manager->executeTask(m_manager->getRecord(index), task);
                        return true;
                    }
                }
                return false;
            }

            void runAll()
            {
                while (runOne())
                {
                }
            }

            uthTaskManager* m_manager = nullptr;
            uthSExternalThreadDesc m_external{};
        };

        struct RuleCase
        {
            const char* label;
            uint16_t flags;
            uint8_t applicationType;
            bool keepSourceData;
            bool releasableInTools; // a data block or index source
            bool uploadFails;
            // After a preparing step (1) and a recording step (2):
            uint32_t creations;
            uint32_t uploads;
            uint8_t uploadMask;
            int releases;
            uint16_t flagsAfter;
        };
    }

    TEST_F(BindingTest, BindRuleCreatesUploadsAndReleasesTheCpuDataAsTheFlagsSay)
    {
        const uint8_t applicationType = getApplicationType();
        const std::vector<RuleCase> cases = {
            {"release after upload, in the game", 7, 1, false, true, false, 1, 2, 0, 1, 6},
            {"release after upload, in the tools: the flag is cleared first", 7, 0, false, true, false, 1, 2, 0, 0, 3},
            {"a shader instance in the tools still releases", 7, 0, false, false, false, 1, 2, 0, 1, 6},
            {"keep-in-editor flag with source data kept", 15, 1, true, true, false, 1, 2, 0, 0, 15},
            {"keep-in-editor flag without source data kept", 15, 1, false, true, false, 1, 2, 0, 1, 14},
            {"no release flag", 3, 1, false, true, false, 1, 2, 0, 0, 3},
            {"no CPU data present", 6, 1, false, true, false, 1, 2, 0, 0, 6},
            {"not device-bound", 5, 1, false, true, false, 0, 0, 0, 0, 5},
            {"every upload fails", 7, 1, false, true, true, 1, 2, 3, 0, 7},
        };
        PDatabase* database = create("rules.daze");
        for (const RuleCase& c : cases)
        {
            SCOPED_TRACE(c.label);
            Platform::renderDeviceReset(0);
            setApplicationType(c.applicationType);
            PRenderDeviceBound::s_setKeepSourceData(c.keepSourceData);
            auto* block = new RecordingBlock(database, "block");
            ASSERT_EQ(database->addObject(block), PE_NO_ERROR);
            block->setFlags(c.flags);
            s_failingObject = c.uploadFails ? block : nullptr;
            Platform::setRenderDeviceUploadResponder(&failOneObject);
            Platform::pltRenderContext* context = Platform::renderDeviceThreadContext();
            for (uint32_t mode : {1u, 2u})
            {
                PUploadRequest request{mode, -1};
                urmDatabaseBinder::bindObject(context, block, request, c.releasableInTools);
            }
            EXPECT_EQ(callsOf(pltRenderDeviceCallKind::CreateResource).size(), c.creations);
            EXPECT_EQ(callsOf(pltRenderDeviceCallKind::Upload).size(), c.uploads);
            EXPECT_EQ(block->getUploadMask(), c.uploadMask);
            EXPECT_EQ(block->releases, c.releases);
            EXPECT_EQ(block->getFlags(), c.flagsAfter);
            if (c.releases != 0)
            {
                EXPECT_EQ(block->releasedParts, uint32_t(c.flags) >> 3);
                EXPECT_EQ(block->releasedFlags, c.flags);
            }
            if (c.creations != 0)
            {
                EXPECT_EQ(block->getChangeCount(), c.uploadFails ? 1u : 3u);
            }
            delete block;
            Platform::setRenderDeviceUploadResponder(nullptr);
        }
        setApplicationType(applicationType);
        PRenderDeviceBound::s_setKeepSourceData(false);
    }

    TEST_F(BindingTest, ATextureWhoseCompanionFailsWaitsForALaterStepOfTheSameBinding)
    {
        PDatabase* database = create("textures.daze");
        PTexture* companion = add<PTexture>(database, "companion");
        PTexture* texture = add<PTexture>(database, "texture");
        texture->setCompanionTexture(companion);
        s_failingObject = companion;
        Platform::setRenderDeviceUploadResponder(&failOneObject);
        Platform::renderDeviceReset(0);
        Platform::setRenderDeviceUploadResponder(&failOneObject);
        Platform::pltRenderContext* context = Platform::renderDeviceThreadContext();

        PUploadRequest prepare{1, -1};
        urmDatabaseBinder::bindTexture(context, texture, prepare);
        EXPECT_EQ(texture->getPlatformResource(), nullptr);
        EXPECT_NE(companion->getPlatformResource(), nullptr);
        EXPECT_EQ(companion->getUploadMask(), 3u);

        s_failingObject = nullptr;
        PUploadRequest record{2, -1};
        urmDatabaseBinder::bindTexture(context, texture, record);
        EXPECT_NE(texture->getPlatformResource(), nullptr);
        EXPECT_EQ(objectsOf(pltRenderDeviceCallKind::CreateResource), (std::vector<const void*>{companion, texture}));
        // The companion's first part still waits; the texture's second part is up to date and, with
        // "discardLocalAfterBind" set by the texture constructor, its CPU data is gone.
        EXPECT_EQ(companion->getUploadMask(), 1u);
        EXPECT_EQ(texture->getUploadMask(), 1u);
        EXPECT_EQ(texture->getFlags() & PRenderDeviceBound::FLAG_LOCAL_DATA, 0);
        Platform::setRenderDeviceUploadResponder(nullptr);
    }

    TEST_F(BindingTest, TheBinderVisitsTheKindsInOrderAndSkipsConsolePasses)
    {
        PDatabase* database = create("level.daze");
        PShaderInstance* instance = add<PShaderInstance>(database, "instance");
        PRenderIndexSource* indices = add<PRenderIndexSource>(database, "indices");
        PDataBlock* block = add<PDataBlock>(database, "block");
        PCubeMapTexture* cube = add<PCubeMapTexture>(database, "cube");
        PShaderGroup* group = add<PShaderGroup>(database, "opaque");
        PShaderGroup* console = add<PShaderGroup>(database, "opaquePS5");
        PShaderGroup* otherConsole = add<PShaderGroup>(database, "opaqueXBS");
        PShaderGroupPass* pass = add<PShaderGroupPass>(database, "pass");
        PShaderGroupPass* consolePass = add<PShaderGroupPass>(database, "passPS5");
        PShaderGroupPass* otherConsolePass = add<PShaderGroupPass>(database, "passXBS");
        pass->setOwner(group);
        consolePass->setOwner(console);
        otherConsolePass->setOwner(otherConsole);
        instance->setDeviceMemorySize(10);
        indices->setDeviceMemorySize(20);
        block->setDeviceMemorySize(30);
        cube->setDeviceMemorySize(40);
        pass->setDeviceMemorySize(50);
        consolePass->setDeviceMemorySize(60);
        otherConsolePass->setDeviceMemorySize(70);

        auto* binder = new urmDatabaseBinder(database->getId());
        binder->addPending();
        EXPECT_EQ(binder->needsGraphicsCommandList(), 1u);
        EXPECT_STREQ(binder->getName(), "level.daze");
        Platform::renderDeviceReset(0);
        PUploadRequest both{3, -1};
        binder->bind(Platform::renderDeviceThreadContext(), both);
        EXPECT_EQ(objectsOf(pltRenderDeviceCallKind::CreateResource), (std::vector<const void*>{pass, cube, block, indices, instance}));
        EXPECT_EQ(database->getOwnReadLockMask(), 0u);
        EXPECT_EQ(database->getLock().getReaderBits(), 0u);

        CommonCore::ccVector<uint32_t> sizes;
        binder->collectDeviceSizes(sizes);
        std::vector<uint32_t> listed(sizes.data(), sizes.data() + sizes.size());
        // Sizes are listed for every pass, console passes included.
        ASSERT_EQ(listed.size(), 7u);
        EXPECT_EQ(std::vector<uint32_t>(listed.begin() + 3, listed.end()), (std::vector<uint32_t>{40, 30, 20, 10}));
        EXPECT_EQ(urmBindManager::s_getInstance()->estimateDeviceMemory(binder), 7u * 65536u);
        binder->releasePending(); // deletes the binder
    }

    TEST_F(BindingTest, TheBinderOfAMissingDatabaseBindsNothing)
    {
        auto* binder = new urmDatabaseBinder(0x7FFFFFF0u);
        binder->addPending();
        EXPECT_STREQ(binder->getName(), "<unknown database>");
        Platform::renderDeviceReset(0);
        PUploadRequest both{3, -1};
        binder->bind(Platform::renderDeviceThreadContext(), both);
        CommonCore::ccVector<uint32_t> sizes;
        binder->collectDeviceSizes(sizes);
        EXPECT_EQ(sizes.size(), 0u);
        EXPECT_TRUE(Platform::renderDeviceCalls().empty());
        EXPECT_EQ(PDatabaseReadLock::s_readLockAllocator.getMask(), 0u);
        binder->releasePending();
    }

    TEST_F(BindingTest, AFullyLinkedDatabaseIsBoundThroughTheBindManagersChain)
    {
        PDatabase* database = create("bound.daze");
        PDataBlock* block = add<PDataBlock>(database, "block");
        urmLinkResolver::bindDatabaseObjects(database->getId(), 3);
        runAll();
        EXPECT_NE(block->getPlatformResource(), nullptr);
        EXPECT_EQ(block->getUploadMask(), 0u);
        // The preparing step uploads the first part directly; the recording step uploads the second
        // into the command list that the main thread executes.
        std::vector<pltRenderDeviceCall> uploads = callsOf(pltRenderDeviceCallKind::Upload);
        ASSERT_EQ(uploads.size(), 2u);
        EXPECT_EQ(uploads[0].parts, 1u);
        EXPECT_EQ(uploads[0].commandList, 0u);
        EXPECT_EQ(uploads[1].parts, 2u);
        EXPECT_EQ(uploads[1].commandList, 1u);
        EXPECT_EQ(callsOf(pltRenderDeviceCallKind::ExecuteCommandLists).size(), 1u);
        EXPECT_EQ(urmBindManager::s_getLiveBindingTasks(), 0);
    }

    TEST_F(BindingTest, UnloadingReleasesDeviceDataKindByKindThenDestroysTheDatabase)
    {
        PDatabase* database = create("unload.daze");
        const uint32_t id = database->getId();
        PShaderInstance* instance = add<PShaderInstance>(database, "instance");
        PDataBlock* block = add<PDataBlock>(database, "block");
        // The companion lives in another database: only the texture's release can release it here.
        PTexture* companion = add<PTexture>(create("companions.daze"), "companion");
        PTexture* texture = add<PTexture>(database, "texture");
        texture->setCompanionTexture(companion);
        PShaderGroupPass* pass = add<PShaderGroupPass>(database, "pass");
        Platform::renderDeviceReset(0);
        PAnimationBase* animation = new PAnimationBase(database, "animation");
        ASSERT_EQ(database->addObject(animation), PE_NO_ERROR);
        animation->setDeviceData(Platform::renderDeviceCreateResource(Platform::kPltResourceAnimation, animation));
        for (PRenderDeviceBound* object : std::initializer_list<PRenderDeviceBound*>{instance, block, companion, texture, pass})
            object->setPlatformResource(Platform::renderDeviceCreateResource(object->getResourceKind(), object));
        urmLinkResolver::holdDatabase(database);
        EXPECT_EQ(Platform::renderDeviceLiveResourceCount(), 6u);

        urmUnloadRecord* record = nullptr;
        EXPECT_EQ(urmLinkResolver::unloadDatabase(&record, id, nullptr), PE_NO_ERROR);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(PLinkResolver::findDatabase(id), nullptr);
        EXPECT_EQ(record->referenceCount, 2u);
        EXPECT_EQ(record->pending, 1u);
        EXPECT_EQ(urmBindManager::s_getLiveUnbindingTasks(), 1);

        ASSERT_TRUE(runOne()); // the unbinding task
        // Passes, textures (each after its companion), data blocks, index sources, shader instances,
        // then animations.
        EXPECT_EQ(objectsOf(pltRenderDeviceCallKind::ReleaseResource),
                  (std::vector<const void*>{pass, companion, texture, block, instance, animation}));
        EXPECT_EQ(companion->getUploadMask(), 3u);
        EXPECT_EQ(block->getUploadMask(), 3u);
        EXPECT_EQ(animation->getDeviceData(), nullptr);
        EXPECT_EQ(urmBindManager::s_getLiveUnbindingTasks(), 0);
        EXPECT_TRUE(s_unloadedNames.empty());
        EXPECT_EQ(record->done.load(), 0u);

        runAll(); // the loader task and its unload job
        EXPECT_EQ(s_unloadedNames, (std::vector<std::string>{"unload.daze"}));
        EXPECT_EQ(record->done.load(), 1u);
        EXPECT_EQ(record->database, nullptr);
        EXPECT_EQ(record->referenceCount, 1u);
        {
            PCriticalSectionSemaphore* lock = urmLinkResolver::getLock(urmELock_Unloading);
            lock->lock();
            EXPECT_EQ(urmLinkResolver::findUnloadRecord(id), record);
            lock->unlock();
        }
        urmLinkResolver::releaseUnloadRecord(record); // the last reference frees it
        PCriticalSectionSemaphore* lock = urmLinkResolver::getLock(urmELock_Unloading);
        lock->lock();
        EXPECT_EQ(urmLinkResolver::findUnloadRecord(id), nullptr);
        lock->unlock();
        EXPECT_EQ(Platform::renderDeviceLiveResourceCount(), 0u);
    }

    TEST_F(BindingTest, RefusedUnloadsChangeNothingButTheReleasedHold)
    {
        struct Case
        {
            const char* label;
            bool heldByRequest;
            uint32_t holds;
            uint32_t holdsAfter;
        };
        for (const Case& c : {Case{"held by a request", true, 1, 0}, Case{"a hold left", false, 2, 1}})
        {
            SCOPED_TRACE(c.label);
            PDatabase* database = create("refused.daze");
            const uint32_t id = database->getId();
            for (uint32_t i = 0; i < c.holds; ++i)
                database->addHold();
            database->setHeldByRequest(c.heldByRequest);
            urmUnloadRecord* record = reinterpret_cast<urmUnloadRecord*>(uintptr_t(1));
            EXPECT_EQ(urmLinkResolver::unloadDatabase(&record, id, nullptr), PE_NO_ERROR);
            EXPECT_EQ(record, nullptr);
            EXPECT_EQ(PLinkResolver::findDatabase(id), database);
            EXPECT_EQ(database->getIncomingLinkCount(), c.holdsAfter);
            EXPECT_EQ(urmBindManager::s_getLiveUnbindingTasks(), 0);
            database->setHeldByRequest(false);
            while (database->getIncomingLinkCount() != 0)
                database->releaseHold();
            ASSERT_EQ(PLinkResolver::unload(id), PE_NO_ERROR);
        }
    }

    TEST_F(BindingTest, ASecondUnloadJoinsTheFirstWithAWaiterAndGetsNothingWithout)
    {
        PDatabase* database = create("twice.daze");
        const uint32_t id = database->getId();
        urmUnloadRecord* first = nullptr;
        ASSERT_EQ(urmLinkResolver::unloadDatabase(&first, id, nullptr), PE_NO_ERROR);
        ASSERT_NE(first, nullptr);

        urmUnloadRecord* second = nullptr;
        EXPECT_EQ(urmLinkResolver::unloadDatabase(&second, id, nullptr), PE_NO_ERROR);
        EXPECT_EQ(second, nullptr);

        PDatabase* other = create("waiter.daze");
        urmUnloadRecord* waiter = nullptr;
        ASSERT_EQ(urmLinkResolver::unloadDatabase(&waiter, other->getId(), nullptr), PE_NO_ERROR);
        ASSERT_NE(waiter, nullptr);
        urmUnloadRecord* joined = nullptr;
        EXPECT_EQ(urmLinkResolver::unloadDatabase(&joined, id, waiter), PE_NO_ERROR);
        EXPECT_EQ(joined, first);
        EXPECT_EQ(first->referenceCount, 3u);
        EXPECT_EQ(waiter->pending, 2u);
        EXPECT_EQ(waiter->referenceCount, 3u);
        urmLinkResolver::releaseUnloadRecord(joined);

        runAll();
        EXPECT_EQ(first->done.load(), 1u);
        EXPECT_EQ(waiter->done.load(), 1u);
        EXPECT_EQ(waiter->referenceCount, 1u);
        // Once done, no waiter can join any more.
        urmUnloadRecord* late = nullptr;
        EXPECT_EQ(urmLinkResolver::unloadDatabase(&late, id, waiter), PE_NO_ERROR);
        EXPECT_EQ(late, nullptr);
        urmLinkResolver::releaseUnloadRecord(first);
        urmLinkResolver::releaseUnloadRecord(waiter);
    }

    TEST_F(BindingTest, UnloadingADatabaseUnloadsItsDependencyAndIsDoneOnlyAfterIt)
    {
        PDatabase* a = create("a.daze");
        PDatabase* b = create("b.daze");
        const uint32_t aId = a->getId();
        const uint32_t bId = b->getId();
        ASSERT_EQ(a->addDependency(bId), PE_NO_ERROR);

        urmUnloadRecord* record = nullptr;
        ASSERT_EQ(urmLinkResolver::unloadDatabase(&record, aId, nullptr), PE_NO_ERROR);
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(runOne()); // a's unbinding
        ASSERT_TRUE(runOne()); // the loader task: a's unload job, which unloads b with a's record waiting
        EXPECT_EQ(PLinkResolver::findDatabase(aId), nullptr);
        EXPECT_EQ(PLinkResolver::findDatabase(bId), nullptr);
        EXPECT_EQ(s_unloadedNames, (std::vector<std::string>{"a.daze"}));
        EXPECT_EQ(record->done.load(), 0u);
        EXPECT_EQ(record->pending, 1u);

        runAll(); // b's unbinding and unload job
        EXPECT_EQ(s_unloadedNames, (std::vector<std::string>{"a.daze", "b.daze"}));
        EXPECT_EQ(record->done.load(), 1u);
        EXPECT_EQ(record->referenceCount, 1u);
        urmLinkResolver::releaseUnloadRecord(record);
    }

    TEST_F(BindingTest, UnloadingADatabaseThatStillLoadsCancelsItAndCompletesOnceTheStageHasStopped)
    {
        PDatabase* database = create("loading.daze");
        const uint32_t id = database->getId();
        auto* loading = new (PMalloc(sizeof(urmDatabaseRecord))) urmDatabaseRecord();
        loading->id = id;
        loading->priority = 2;
        {
            PCriticalSectionSemaphore* lock = urmLinkResolver::getLock(urmELock_Loading);
            lock->lock();
            urmLinkResolver::insertRecord(urmERecordTree_Loading, loading);
            lock->unlock();
        }

        urmUnloadRecord* record = nullptr;
        ASSERT_EQ(urmLinkResolver::unloadDatabase(&record, id, nullptr), PE_NO_ERROR);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(loading->cancelled.load(), 1u);
        ASSERT_TRUE(runOne()); // unbinding
        ASSERT_TRUE(runOne()); // the loader task runs the job, which finds the record loading and requeues itself
        EXPECT_EQ(record->done.load(), 0u);
        EXPECT_EQ(record->database, database);

        // The cancelled stage stops and moves its record to the failed tree.
        urmLinkResolver::moveToFailed(loading);
        runAll();
        EXPECT_EQ(record->done.load(), 1u);
        EXPECT_EQ(record->database, nullptr);
        EXPECT_EQ(loading->referenceCount, 1u); // the pipeline's reference was dropped
        {
            PCriticalSectionSemaphore* lock = urmLinkResolver::getLock(urmELock_Failed);
            lock->lock();
            EXPECT_EQ(urmLinkResolver::findRecord(urmERecordTree_Failed, id), nullptr);
            lock->unlock();
        }
        urmLinkResolver::releaseOwner(loading, nullptr);
        urmLinkResolver::releaseUnloadRecord(record);
    }

    TEST_F(BindingTest, UnloadingALoadingDatabaseThatOthersWaitForIsRefused)
    {
        PDatabase* database = create("waitedfor.daze");
        const uint32_t id = database->getId();
        auto* loading = new (PMalloc(sizeof(urmDatabaseRecord))) urmDatabaseRecord();
        loading->id = id;
        PCriticalSectionSemaphore* lock = urmLinkResolver::getLock(urmELock_Loading);
        lock->lock();
        urmLinkResolver::insertRecord(urmERecordTree_Loading, loading);
        lock->unlock();
        database->addHold();
        database->addHold();

        urmUnloadRecord* record = nullptr;
        ASSERT_EQ(urmLinkResolver::unloadDatabase(&record, id, nullptr), PE_NO_ERROR);
        EXPECT_EQ(record, nullptr);
        EXPECT_EQ(loading->cancelled.load(), 0u);
        EXPECT_EQ(database->getIncomingLinkCount(), 1u);

        lock->lock();
        urmLinkResolver::removeRecord(urmERecordTree_Loading, loading);
        lock->unlock();
        urmLinkResolver::releaseOwner(loading, nullptr);
        urmLinkResolver::releaseOwner(loading, nullptr);
        database->releaseHold();
        ASSERT_EQ(PLinkResolver::unload(id), PE_NO_ERROR);
    }
} // namespace urmDatabaseBinder_test
