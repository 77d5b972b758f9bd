// Database proxies with real loads: scene files read from a data folder by the resource link resolver
// on worker threads, contexts sharing a file through one proxy and one load record, unloads that
// leave pinned files loaded, files loaded outside the manager, failed loads, reloads registered for a
// file, and the load and unload operations as asynchronous results that run on threads of their own.
#include "Common/UtilityResourceManager/urmDatabaseProxy.h"

#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityPathResolver/uprDirectory.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "Common/UtilityResourceManager/tests/urmTestCore.h"
#include "Common/UtilityResourceManager/urmBindManager.h"
#include "Common/UtilityResourceManager/urmLinkResolver.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PBinaryObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace urmDatabaseProxy_test
{
    using namespace Korrin;
    using namespace urmTestCore;

    namespace
    {
        // The started core with a data folder indexed by a directory source, a task manager with
        // worker threads (the test thread is its main thread) and the bind manager.
        class ResourceLoadingThread : public CoreTest
        {
        protected:
            void SetUp() override
            {
                CoreTest::SetUp();
                DAZE::PDatabase::s_setCurrentVersion("0.01.7596", 5, "36");
                m_folder.makeFolder("data");
                auto* source = new uprDirectory(100, &m_fileSystem, "<data>");
                ASSERT_EQ(source->addDirectory("data"), DAZE::PE_NO_ERROR);
                uprPathResolver::registerSource(source);
                uthTaskManager* tasks = uthTaskManager::s_getInstance();
                ASSERT_NE(tasks, nullptr);
                m_contexts = std::vector<uthSThreadContext>(3);
                std::vector<uthSWorkerThreadDesc> workers;
                for (uthSThreadContext& context : m_contexts)
                    workers.push_back({&context, 0});
                uthSExternalThreadDesc external{DAZE::DAZEOS::getCurrentThreadID(), "main thread", nullptr, nullptr, nullptr};
                uthSTaskManagerConfig config{3, workers.data(), 1, &external, 16};
                ASSERT_EQ(tasks->initialize(config), DAZE::PE_NO_ERROR);
                urmLinkResolver::setMaxLoaderTasks(2);
                urmBindManager::s_create();
            }
            void TearDown() override
            {
                // Binding chains end on the main thread: run them out before the task manager goes.
                for (int i = 0;
                     i < 5000 && (urmLinkResolver::getRunningLoaderTasks() != 0 || urmBindManager::s_getLiveBindingTasks() != 0 ||
                                  urmBindManager::s_getLiveUnbindingTasks() != 0);
                     ++i)
                    uthTaskManager::s_helpForMilliseconds(1.0f);
                EXPECT_EQ(urmLinkResolver::getRunningLoaderTasks(), 0u);
                EXPECT_EQ(urmBindManager::s_getLiveBindingTasks(), 0);
                urmBindManager::s_destroy();
                CoreTest::TearDown();
            }

            // A scene file of the name holding one object, written to the data folder.
            void writeSceneFile(const char* name)
            {
                DAZE::PDatabase* database = DAZE::PLinkResolver::findDatabase(registerOutside(name));
                ASSERT_NE(database, nullptr);
                DAZE::PResult result = DAZE::PE_FUNCTION_FAILED;
                DAZE::PObject* object = database->createObject(&DAZE::PBinaryObject::s_element, "content", &result);
                ASSERT_NE(object, nullptr);
                ASSERT_EQ(database->addObject(object), DAZE::PE_NO_ERROR);
                DAZE::PMemoryStream stream(uint64_t(256), false);
                ASSERT_EQ(database->save(&stream, true), DAZE::PE_NO_ERROR);
                m_folder.write(std::string("data/") + name, std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.size()));
                ASSERT_EQ(DAZE::PLinkResolver::unload(database->getId()), DAZE::PE_NO_ERROR);
                uprPathResolver::refresh();
            }

            static bool isLoaded(const char* name) { return DAZE::PLinkResolver::findDatabaseByName(name) != 0; }

            uioTestFolder m_folder;
            uioTestFileSystem m_fileSystem{m_folder.root().c_str()};
            std::vector<uthSThreadContext> m_contexts;
        };
    }

    TEST_F(ResourceLoadingThread, ContextsShareFilesThroughProxiesAndUnloadThemOnce)
    {
        for (const char* name : {"a.daze", "shared.daze", "b.daze"})
            writeSceneFile(name);
        const uint32_t first = contextWith("first", {"a.daze", "shared.daze"});
        const uint32_t second = contextWith("second", {"shared.daze", "b.daze"});

        // Both loads start before either is waited for; they share the record of the shared file.
        DAZE::PCriticalSectionSemaphore* semaphore = urmResourceManager::s_getProxySemaphore();
        semaphore->lock();
        uthAsyncResult* loadFirst = manager().loadContext(first, uioEPriority(1), true, false);
        uthAsyncResult* loadSecond = manager().loadContext(second, uioEPriority(2), true, false);
        auto* firstOperation = static_cast<urmLoadOperation*>(loadFirst);
        auto* secondOperation = static_cast<urmLoadOperation*>(loadSecond);
        ASSERT_EQ(firstOperation->getRecordCount(), 2u);
        ASSERT_EQ(secondOperation->getRecordCount(), 2u);
        EXPECT_EQ(firstOperation->getRecord(1).record, secondOperation->getRecord(0).record);
        EXPECT_EQ(firstOperation->getRecord(1).proxy, secondOperation->getRecord(0).proxy);
        // Neither can end while the proxies' semaphore is held: the contexts are loading.
        EXPECT_FALSE(loadFirst->isDone());
        EXPECT_EQ(contextState(first), uint32_t(urmResourceContext::STATE_LOADING));
        EXPECT_NE(firstOperation->getThreadHandle(), nullptr);
        semaphore->unlock();
        EXPECT_EQ(finish(loadFirst), 0u);
        EXPECT_EQ(finish(loadSecond), 0u);
        EXPECT_EQ(contextState(first), uint32_t(urmResourceContext::STATE_LOADED));
        EXPECT_EQ(contextState(second), uint32_t(urmResourceContext::STATE_LOADED));

        urmDatabaseProxy* shared = proxyOf("shared.daze");
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->getDatabaseIdCount(), 1u);
        EXPECT_EQ(shared->getPinCount(), 2u);
        EXPECT_EQ(shared->getPendingLoad(), nullptr);
        uint32_t id = 0;
        EXPECT_EQ(manager().getDatabase(&id, "shared.daze"), DAZE::PE_NO_ERROR);
        EXPECT_EQ(id, DAZE::PLinkResolver::findDatabaseByName("shared.daze"));
        for (const char* name : {"a.daze", "shared.daze", "b.daze"})
            EXPECT_TRUE(isLoaded(name)) << name;

        // Unloading the first context leaves the shared file, pinned by the second, loaded.
        EXPECT_EQ(finish(manager().unloadContext(first, false)), 0u);
        EXPECT_FALSE(isLoaded("a.daze"));
        EXPECT_TRUE(isLoaded("shared.daze"));
        EXPECT_EQ(shared->getPinCount(), 1u);
        EXPECT_EQ(finish(manager().unloadContext(second, false)), 0u);
        EXPECT_FALSE(isLoaded("shared.daze"));
        EXPECT_FALSE(isLoaded("b.daze"));
        EXPECT_EQ(shared->getDatabaseIdCount(), 0u);
        EXPECT_EQ(contextState(second), uint32_t(urmResourceContext::STATE_UNLOADED));
    }

    TEST_F(ResourceLoadingThread, AnUnloadOperationEndsOnlyAfterItsRecordsAndSetsTheStateLast)
    {
        writeSceneFile("gated.daze");
        const uint32_t id = contextWith("gated", {"gated.daze"});
        EXPECT_EQ(finish(manager().loadContext(id, uioEPriority(1), true, false)), 0u);
        // Holding the context's lock keeps the operation from its last step.
        urmResourceContext* context = manager().lockContext(id);
        uthAsyncResult* unload = manager().unloadContext(id, false);
        EXPECT_EQ(context->getState(), uint32_t(urmResourceContext::STATE_UNLOADING));
        EXPECT_FALSE(unload->isDone());
        manager().unlockContext(context);
        EXPECT_EQ(finish(unload), 0u);
        EXPECT_EQ(contextState(id), uint32_t(urmResourceContext::STATE_UNLOADED));
        EXPECT_FALSE(isLoaded("gated.daze"));
    }

    TEST_F(ResourceLoadingThread, AFailedFileMakesTheResultOneAndTheContextStillLoaded)
    {
        writeSceneFile("good.daze");
        const uint32_t id = contextWith("failing", {"good.daze", "missing.daze"});
        EXPECT_EQ(finish(manager().loadContext(id, uioEPriority(1), true, false)), 1u);
        EXPECT_EQ(contextState(id), uint32_t(urmResourceContext::STATE_LOADED));
        EXPECT_TRUE(isLoaded("good.daze"));
        EXPECT_FALSE(isLoaded("missing.daze"));
        // The proxy took the failed record's id all the same.
        EXPECT_EQ(proxyOf("missing.daze")->getDatabaseIdCount(), 1u);
        EXPECT_EQ(finish(manager().unloadContext(id, false)), 0u);
        EXPECT_FALSE(isLoaded("good.daze"));
        EXPECT_EQ(proxyOf("missing.daze")->getDatabaseIdCount(), 0u);
    }

    TEST_F(ResourceLoadingThread, AFileLoadedOutsideIsTakenOverAndUnloadedWithTheContext)
    {
        const uint32_t outside = registerOutside("taken.daze");
        DAZE::PLinkResolver::findDatabase(outside)->setHeldByRequest(false);
        const uint32_t id = contextWith("takeover", {"taken.daze"});
        EXPECT_EQ(finish(manager().loadContext(id, uioEPriority(1), true, false)), 0u);
        uint32_t database = 0;
        EXPECT_EQ(manager().getDatabase(&database, "taken.daze"), DAZE::PE_NO_ERROR);
        EXPECT_EQ(database, outside);
        EXPECT_EQ(finish(manager().unloadContext(id, false)), 0u);
        EXPECT_EQ(DAZE::PLinkResolver::findDatabase(outside), nullptr);
    }

    TEST_F(ResourceLoadingThread, AReloadedDatabaseIsTheNewestAndAnUnloadTakesBoth)
    {
        writeSceneFile("reloaded.daze");
        const uint32_t id = contextWith("reload", {"reloaded.daze"});
        EXPECT_EQ(finish(manager().loadContext(id, uioEPriority(1), true, false)), 0u);
        const uint32_t original = DAZE::PLinkResolver::findDatabaseByName("reloaded.daze");
        ASSERT_NE(original, 0u);
        // The hot reload loads the changed file under a fresh name.
        const CommonCore::ccFileName file("reloaded.daze");
        urmLoadDescription description;
        description.baseName = "reloaded.daze";
        description.fileName = &file;
        description.freshName = 1;
        uint32_t reloaded = 0;
        ASSERT_EQ(urmLinkResolver::loadUniqueAndWait(&reloaded, description, true), DAZE::PE_NO_ERROR);
        ASSERT_NE(reloaded, original);
        manager().registerReloadedDatabase("reloaded.daze", reloaded);
        uint32_t newest = 0;
        EXPECT_EQ(manager().getDatabase(&newest, "reloaded.daze"), DAZE::PE_NO_ERROR);
        EXPECT_EQ(newest, reloaded);
        EXPECT_EQ(proxyOf("reloaded.daze")->getDatabaseIdCount(), 2u);
        EXPECT_EQ(finish(manager().unloadContext(id, false)), 0u);
        EXPECT_EQ(DAZE::PLinkResolver::findDatabase(original), nullptr);
        EXPECT_EQ(DAZE::PLinkResolver::findDatabase(reloaded), nullptr);
    }
}
