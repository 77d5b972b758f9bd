// The resource manager: the context list (ids, names, lookups, clones, locking), the resources of a
// context and their proxies, loads and unloads of files loaded outside the manager, deferred unloads
// (also of a context destroyed before the flush), pins that never go below zero, the database
// lookups and reload registration, the tools' synchronous loading, and the module's stop refusals.
#include "Common/UtilityResourceManager/urmResourceManager.h"

#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityPathResolver/uprDirectory.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "Common/UtilityResourceManager/tests/urmTestCore.h"
#include "Common/UtilityResourceManager/urmDatabaseProxy.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "SceneCore/Core/PBinaryObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace urmResourceManager_test
{
    using namespace Korrin;
    using namespace urmTestCore;

    namespace
    {
        class ResourceManager : public CoreTest
        {
        protected:
            static std::vector<std::string> resources(uint32_t id)
            {
                std::vector<std::string> names;
                if (urmResourceContext* context = manager().lockContext(id))
                {
                    for (uint32_t i = 0; i < context->getResourcesCount(); ++i)
                        names.push_back(context->getResourceByIndex(i));
                    manager().unlockContext(context);
                }
                return names;
            }
        };

        std::vector<std::string> s_prints;
        void recordPrint(const char* text) { s_prints.push_back(text); }
    }

    TEST(urmResourceManagerIds, TheFirstIdIsOneAndIdsFollowEachOther)
    {
        // A manager of its own: the process-wide one has handed out ids already.
        urmResourceManager local;
        EXPECT_EQ(local.createContext("a"), 1u);
        EXPECT_EQ(local.createContext("b"), 2u);
        EXPECT_EQ(local.destroyContext(1), DAZE::PE_NO_ERROR);
        EXPECT_EQ(local.destroyContext(2), DAZE::PE_NO_ERROR);
        EXPECT_EQ(local.createContext("c"), 3u);
        EXPECT_EQ(local.destroyContext(3), DAZE::PE_NO_ERROR);
    }

    TEST_F(ResourceManager, ModuleNameAndInternalDatabase)
    {
        EXPECT_EQ(DAZE::PCoreModule::s_find("urmResourceManager"), &manager());
        EXPECT_EQ(manager().getPriority(), 255u);
        ASSERT_NE(manager().getInternalDatabaseId(), 0u);
        EXPECT_EQ(DAZE::PLinkResolver::findDatabaseByName("urmResourceManager_internalDB"), manager().getInternalDatabaseId());
        EXPECT_NE(urmResourceManager::s_getProxySemaphore(), nullptr);
    }

    TEST_F(ResourceManager, FindReturnsTheNewestOfEqualNamesAndDestroyAndLockRefuseUnknownIds)
    {
        const uint32_t first = manager().createContext("level");
        const uint32_t second = manager().createContext("level");
        EXPECT_EQ(second, first + 1);
        uint32_t found = 0;
        ASSERT_TRUE(manager().findContext("level", &found));
        EXPECT_EQ(found, second);
        EXPECT_FALSE(manager().findContext("Level", &found));
        EXPECT_EQ(manager().lockContext(second + 100), nullptr);
        EXPECT_EQ(manager().destroyContext(second + 100), DAZE::PE_NOT_FOUND);
        EXPECT_EQ(manager().destroyContext(second), DAZE::PE_NO_ERROR);
        ASSERT_TRUE(manager().findContext("level", &found));
        EXPECT_EQ(found, first);
        EXPECT_EQ(manager().destroyContext(second), DAZE::PE_NOT_FOUND);
        // The context lock is given back: the reader bits are all free.
        EXPECT_EQ(manager().getReaderSlotMask(), 0u);
    }

    TEST_F(ResourceManager, IdListsStopAtTheGivenCountNewestFirst)
    {
        const uint32_t a = manager().createContext("world main");
        const uint32_t b = manager().createContext("gui");
        const uint32_t c = manager().createContext("world audio");
        struct Case
        {
            const char* text;
            uint32_t count;
            bool withArray;
            std::vector<uint32_t> expected;
            uint32_t expectedCount;
        };
        const Case cases[] = {
            {nullptr, 10, true, {c, b, a}, 3}, {nullptr, 2, true, {c, b}, 2}, {nullptr, 10, false, {}, 3},  {nullptr, 1, false, {}, 1},
            {"world", 10, true, {c, a}, 2},    {"audio", 10, true, {c}, 1},   {"nothing", 10, true, {}, 0},
        };
        for (const Case& test : cases)
        {
            std::vector<uint32_t> ids(10, 0);
            uint32_t count = test.count;
            if (test.text == nullptr)
                manager().getContextIds(test.withArray ? ids.data() : nullptr, &count);
            else
                manager().findContextIds(test.withArray ? ids.data() : nullptr, &count, test.text);
            EXPECT_EQ(count, test.expectedCount) << (test.text ? test.text : "<all>") << " " << test.count;
            ids.resize(test.withArray ? count : 0);
            EXPECT_EQ(ids, test.expected) << (test.text ? test.text : "<all>") << " " << test.count;
        }
    }

    TEST_F(ResourceManager, ResourcesOfAContext)
    {
        const uint32_t id = manager().createContext("resources");
        urmResourceContext* context = manager().lockContext(id);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->addResource(nullptr), DAZE::PE_NO_ERROR);
        EXPECT_EQ(context->addResource(""), DAZE::PE_NO_ERROR);
        EXPECT_EQ(context->getResourcesCount(), 0u);
        context->addResource("a.daze");
        context->addResource("a.daze");
        context->addResourceUnique("a.daze");
        context->addResourceUnique("b.daze");
        context->addResourceUniquePinned("b.daze");
        context->addResourceUniquePinned("c.daze");
        CommonCore::ccVector<CommonCore::ccFileName> names;
        names.push_back(CommonCore::ccFileName("d.daze"));
        names.push_back(CommonCore::ccFileName("a.daze"));
        context->addResources(names);
        manager().unlockContext(context);

        EXPECT_EQ(resources(id), (std::vector<std::string>{"a.daze", "a.daze", "b.daze", "c.daze", "d.daze", "a.daze"}));
        // One reference per entry of the list; only the newly appended pinned file is pinned.
        EXPECT_EQ(proxyOf("a.daze")->getReferenceCount(), 3u);
        EXPECT_EQ(proxyOf("b.daze")->getReferenceCount(), 1u);
        EXPECT_EQ(proxyOf("b.daze")->getPinCount(), 0u);
        EXPECT_EQ(proxyOf("c.daze")->getPinCount(), 1u);
        EXPECT_TRUE(proxyOf("c.daze")->isTransient());

        // Copying a context onto itself doubles its list.
        context = manager().lockContext(id);
        context->copyResources(context);
        EXPECT_EQ(context->getResourcesCount(), 12u);
        context->pinResources();
        context->unpinResources();
        manager().unlockContext(context);
        EXPECT_EQ(proxyOf("a.daze")->getReferenceCount(), 6u);
        EXPECT_EQ(proxyOf("c.daze")->getPinCount(), 1u);

        EXPECT_EQ(manager().destroyContext(id), DAZE::PE_NO_ERROR);
        // Nobody references the proxies any more: they are deleted.
        for (const char* name : {"a.daze", "b.daze", "c.daze", "d.daze"})
            EXPECT_EQ(proxyOf(name), nullptr) << name;
        EXPECT_EQ(urmDatabaseProxy::s_countProxies(), 0u);
    }

    TEST_F(ResourceManager, CloneCopiesTheResourcesAndAMissingSourceGivesAnEmptyClone)
    {
        const uint32_t source = contextWith("source", {"x.daze", "y.daze", "x.daze"});
        const uint32_t clone = manager().cloneContext(source);
        ASSERT_NE(clone, 0u);
        uint32_t found = 0;
        ASSERT_TRUE(manager().findContext("clone", &found));
        EXPECT_EQ(found, clone);
        EXPECT_EQ(resources(clone), (std::vector<std::string>{"x.daze", "y.daze", "x.daze"}));
        EXPECT_EQ(proxyOf("x.daze")->getReferenceCount(), 4u);
        const uint32_t empty = manager().cloneContext(source + 1000);
        ASSERT_NE(empty, 0u);
        EXPECT_TRUE(resources(empty).empty());
    }

    TEST_F(ResourceManager, AProxyNameTakenByAnotherTypeIsSkipped)
    {
        DAZE::PDatabase* internal = DAZE::PLinkResolver::findDatabase(manager().getInternalDatabaseId());
        ASSERT_NE(internal, nullptr);
        DAZE::PResult result = DAZE::PE_FUNCTION_FAILED;
        DAZE::PObject* other = internal->createObject(&DAZE::PBinaryObject::s_element, "taken.daze", &result);
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(internal->addObject(other), DAZE::PE_NO_ERROR);
        EXPECT_EQ(urmDatabaseProxy::s_getOrCreateProxy("taken.daze"), nullptr);
        const uint32_t id = contextWith("taken", {"taken.daze", "free.daze"});
        EXPECT_EQ(resources(id), (std::vector<std::string>{"free.daze"}));
        delete other;
    }

    TEST_F(ResourceManager, LoadingAnUnknownContextIsDoneAtOnceWithResultZero)
    {
        uthAsyncResult* operation = manager().loadContext(999999, uioEPriority(1), true, false);
        EXPECT_TRUE(operation->isDone());
        EXPECT_EQ(finish(operation), 0u);
        operation = manager().unloadContext(999999, false);
        EXPECT_TRUE(operation->isDone());
        EXPECT_EQ(finish(operation), 0u);
    }

    TEST_F(ResourceManager, FilesLoadedOutsideTheManagerAreTakenOverWithoutALoad)
    {
        const uint32_t a = registerOutside("outside_a.daze");
        const uint32_t b = registerOutside("outside_b.daze");
        const uint32_t id = contextWith("outside", {"outside_a.daze", "outside_b.daze"});
        EXPECT_EQ(contextState(id), uint32_t(urmResourceContext::STATE_UNLOADED));
        uthAsyncResult* operation = manager().loadContext(id, uioEPriority(2), true, false);
        EXPECT_TRUE(operation->isDone());
        EXPECT_EQ(finish(operation), 0u);
        EXPECT_EQ(contextState(id), uint32_t(urmResourceContext::STATE_LOADED));

        uint32_t database = 0;
        EXPECT_EQ(manager().getDatabase(&database, "outside_a.daze"), DAZE::PE_NO_ERROR);
        EXPECT_EQ(database, a);
        CommonCore::ccVector<uint32_t> ids;
        manager().getLoadedDatabaseIds(ids);
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_TRUE(ids.contains(a) && ids.contains(b));
        ids.clear();
        urmResourceContext* context = manager().lockContext(id);
        context->collectDatabaseIds(ids);
        manager().unlockContext(context);
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_EQ(ids[0], a);
        EXPECT_EQ(ids[1], b);
        EXPECT_EQ(proxyOf("outside_a.daze")->getPinCount(), 1u);

        // A second load of the loaded files requests nothing and completes at once.
        operation = manager().loadContext(id, uioEPriority(0), false, false);
        EXPECT_TRUE(operation->isDone());
        EXPECT_EQ(finish(operation), 0u);
        EXPECT_EQ(proxyOf("outside_a.daze")->getDatabaseIdCount(), 1u);

        // A name without a proxy goes to the scene link resolver.
        EXPECT_EQ(manager().getDatabase(&database, "no_such.daze"), DAZE::PE_NOT_FOUND);
        EXPECT_EQ(database, 0u);
        const uint32_t plain = registerOutside("plain.daze");
        EXPECT_EQ(manager().getDatabase(&database, "plain.daze"), DAZE::PE_NO_ERROR);
        EXPECT_EQ(database, plain);
    }

    TEST_F(ResourceManager, UnpinningBelowZeroIsClamped)
    {
        registerOutside("clamp.daze");
        const uint32_t id = contextWith("unpinned", {"clamp.daze"});
        EXPECT_EQ(finish(manager().loadContextUnpinned(id, uioEPriority(1))), 0u);
        EXPECT_EQ(proxyOf("clamp.daze")->getPinCount(), 0u);
        // Unloading removes a pin that was never added: the count stays at 0 instead of wrapping.
        EXPECT_EQ(finish(manager().unloadContext(id, false)), 0u);
        urmDatabaseProxy* proxy = proxyOf("clamp.daze");
        EXPECT_EQ(proxy->getPinCount(), 0u);
        proxy->unpin();
        EXPECT_EQ(proxy->getPinCount(), 0u);
        // A matching pin and unpin bring the count back to exactly 0.
        proxy->pin();
        proxy->unpin();
        EXPECT_EQ(proxy->getPinCount(), 0u);
        EXPECT_EQ(contextState(id), uint32_t(urmResourceContext::STATE_UNLOADED));
    }

    TEST_F(ResourceManager, ADeferredUnloadWaitsForTheFlush)
    {
        registerOutside("deferred.daze");
        const uint32_t id = contextWith("deferred", {"deferred.daze"});
        EXPECT_EQ(finish(manager().loadContext(id, uioEPriority(1), true, false)), 0u);
        uthAsyncResult* operation = manager().unloadContext(id, true);
        EXPECT_FALSE(operation->isDone());
        EXPECT_EQ(manager().getDeferredUnloadCount(), 1u);
        // Nothing has happened yet: still loaded and pinned.
        EXPECT_EQ(contextState(id), uint32_t(urmResourceContext::STATE_LOADED));
        EXPECT_EQ(proxyOf("deferred.daze")->getPinCount(), 1u);
        manager().flushDeferredUnloads();
        EXPECT_EQ(manager().getDeferredUnloadCount(), 0u);
        EXPECT_EQ(finish(operation), 0u);
        EXPECT_EQ(contextState(id), uint32_t(urmResourceContext::STATE_UNLOADED));
        EXPECT_EQ(proxyOf("deferred.daze")->getPinCount(), 0u);
    }

    TEST_F(ResourceManager, ADeferredUnloadReleasedByItsCallerStillRunsAtTheFlush)
    {
        registerOutside("released.daze");
        const uint32_t id = contextWith("released", {"released.daze"});
        EXPECT_EQ(finish(manager().loadContext(id, uioEPriority(1), true, false)), 0u);
        manager().unloadContext(id, true)->release();
        manager().flushDeferredUnloads();
        EXPECT_EQ(contextState(id), uint32_t(urmResourceContext::STATE_UNLOADED));
    }

    TEST_F(ResourceManager, DestroyingAContextWithADeferredUnloadCarriesItOutFirst)
    {
        registerOutside("gone.daze");
        const uint32_t id = contextWith("gone", {"gone.daze"});
        const uint32_t other = contextWith("other", {"gone.daze"});
        EXPECT_EQ(finish(manager().loadContext(id, uioEPriority(1), true, false)), 0u);
        uthAsyncResult* operation = manager().unloadContext(id, true);
        uthAsyncResult* otherOperation = manager().unloadContext(other, true);
        ASSERT_EQ(manager().getDeferredUnloadCount(), 2u);
        EXPECT_EQ(manager().destroyContext(id), DAZE::PE_NO_ERROR);
        // The context's own unload ran and ended before the context went; the other one still waits.
        EXPECT_TRUE(operation->isDone());
        EXPECT_EQ(finish(operation), 0u);
        EXPECT_EQ(manager().getDeferredUnloadCount(), 1u);
        EXPECT_FALSE(otherOperation->isDone());
        EXPECT_EQ(proxyOf("gone.daze")->getPinCount(), 0u);
        // The flush after the destruction touches only the remaining context.
        manager().flushDeferredUnloads();
        EXPECT_EQ(finish(otherOperation), 0u);
        EXPECT_EQ(contextState(other), uint32_t(urmResourceContext::STATE_UNLOADED));
    }

    TEST_F(ResourceManager, StopDeferringRunsTheListAndLaterUnloadsAtOnce)
    {
        registerOutside("stop.daze");
        const uint32_t id = contextWith("stop", {"stop.daze"});
        EXPECT_EQ(finish(manager().loadContext(id, uioEPriority(1), true, false)), 0u);
        uthAsyncResult* operation = manager().unloadContext(id, true);
        manager().stopDeferringUnloads();
        EXPECT_FALSE(manager().isDeferringUnloads());
        EXPECT_EQ(finish(operation), 0u);
        EXPECT_EQ(finish(manager().loadContext(id, uioEPriority(1), true, false)), 0u);
        operation = manager().unloadContext(id, true);
        EXPECT_TRUE(operation->isDone());
        EXPECT_EQ(finish(operation), 0u);
        EXPECT_EQ(manager().getDeferredUnloadCount(), 0u);
    }

    TEST_F(ResourceManager, UnloadKeepingPinsTheSharedFilesOfTheOtherContext)
    {
        registerOutside("shared.daze");
        registerOutside("own.daze");
        const uint32_t unload = contextWith("unload", {"shared.daze", "own.daze"});
        const uint32_t keep = contextWith("keep", {"shared.daze"});
        EXPECT_EQ(finish(manager().loadContext(unload, uioEPriority(1), true, false)), 0u);
        EXPECT_EQ(finish(manager().loadContextUnpinned(keep, uioEPriority(1))), 0u);
        EXPECT_EQ(proxyOf("shared.daze")->getPinCount(), 1u);
        EXPECT_EQ(finish(manager().unloadContextKeeping(unload, keep)), 0u);
        EXPECT_EQ(proxyOf("shared.daze")->getPinCount(), 1u);
        EXPECT_EQ(proxyOf("own.daze")->getPinCount(), 0u);
        // The pinned file kept its database; the other one was asked to unload.
        EXPECT_EQ(proxyOf("shared.daze")->getDatabaseIdCount(), 1u);
        EXPECT_EQ(proxyOf("own.daze")->getDatabaseIdCount(), 0u);
    }

    TEST_F(ResourceManager, ReloadsAddADatabaseIdOrArePrintedWhenTheFileHasNoProxy)
    {
        const uint32_t first = registerOutside("reload.daze");
        const uint32_t id = contextWith("reload", {"reload.daze"});
        EXPECT_EQ(finish(manager().loadContext(id, uioEPriority(1), true, false)), 0u);
        manager().registerReloadedDatabase("reload.daze", first + 77);
        EXPECT_EQ(proxyOf("reload.daze")->getDatabaseIdCount(), 2u);
        uint32_t database = 0;
        EXPECT_EQ(manager().getDatabase(&database, "reload.daze"), DAZE::PE_NO_ERROR);
        EXPECT_EQ(database, first + 77);

        s_prints.clear();
        registerOutside("direct.daze");
        manager().registerReloadedDatabase("direct.daze", 5);
        manager().registerReloadedDatabase("unknown.daze", 6);
        EXPECT_TRUE(s_prints.empty()); // no hook: nothing is printed
        urmResourceManager::s_setDebugPrintHook(&recordPrint);
        manager().registerReloadedDatabase("direct.daze", 5);
        manager().registerReloadedDatabase("unknown.daze", 6);
        urmResourceManager::s_setDebugPrintHook(nullptr);
        EXPECT_EQ(s_prints, (std::vector<std::string>{"Warning : could not reload database direct.daze because it was not loaded through "
                                                      "urmResourceManager but through PLinkResolver.\n"}));
    }

    TEST_F(ResourceManager, StopIsRefusedWhileContextsOrProxiesRemainAndKeepsTheProxySemaphore)
    {
        const uint32_t id = contextWith("left", {"left.daze"});
        DAZE::PCriticalSectionSemaphore* semaphore = urmResourceManager::s_getProxySemaphore();
        ASSERT_NE(semaphore, nullptr);
        EXPECT_EQ(manager().stop(), DAZE::PE_FUNCTION_FAILED);
        EXPECT_TRUE(manager().isStarted());
        EXPECT_EQ(urmResourceManager::s_getProxySemaphore(), semaphore);
        // The refused stop left everything working: a load still runs its proxy requests.
        registerOutside("left.daze");
        EXPECT_EQ(finish(manager().loadContext(id, uioEPriority(1), true, false)), 0u);
        EXPECT_EQ(proxyOf("left.daze")->getDatabaseIdCount(), 1u);
        EXPECT_EQ(finish(manager().unloadContext(id, false)), 0u);

        // A proxy held by someone other than a context refuses the stop as well.
        urmDatabaseProxy* held = urmDatabaseProxy::s_getOrCreateProxy("held.daze");
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(manager().destroyContext(id), DAZE::PE_NO_ERROR);
        EXPECT_EQ(manager().stop(), DAZE::PE_FUNCTION_FAILED);
        EXPECT_EQ(urmResourceManager::s_getProxySemaphore(), semaphore);
        held->releaseReference();
        urmDatabaseProxy::s_deleteUnusedProxies();

        EXPECT_EQ(manager().stop(), DAZE::PE_NO_ERROR);
        EXPECT_FALSE(manager().isStarted());
        EXPECT_EQ(urmResourceManager::s_getProxySemaphore(), nullptr);
        EXPECT_EQ(manager().stop(), DAZE::PE_NO_ERROR);
        EXPECT_EQ(manager().start(), DAZE::PE_NO_ERROR);
        EXPECT_TRUE(manager().isStarted());
        EXPECT_NE(urmResourceManager::s_getProxySemaphore(), nullptr);
    }

    // ---- Synchronous loading ----

    class SynchronousLoading : public ResourceManager
    {
    protected:
        void SetUp() override
        {
            ResourceManager::SetUp();
            m_folder.makeFolder("data");
            m_folder.write("data/known.daze", "x");
            m_folder.write("data/other.daze", "y");
            auto* source = new uprDirectory(1, &m_fileSystem, "<data>");
            EXPECT_EQ(source->addDirectory("data"), DAZE::PE_NO_ERROR);
            uprPathResolver::registerSource(source);
            uprPathResolver::refresh();
            amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Tool);
        }
        void TearDown() override
        {
            amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Game);
            ResourceManager::TearDown();
        }

        uioTestFolder m_folder;
        uioTestFileSystem m_fileSystem{m_folder.root().c_str()};
    };

    TEST_F(SynchronousLoading, RefusalsAndEmptyNames)
    {
        ASSERT_TRUE(uprPathResolver::fileExists("known.daze"));
        struct Case
        {
            CommonCore::ccEApplicationType type;
            const char* file;
            DAZE::PResult expected;
        };
        const Case cases[] = {
            {CommonCore::ccEApplicationType_Game, "known.daze", DAZE::PE_FUNCTION_FAILED},
            {CommonCore::ccEApplicationType_Tool, "", DAZE::PE_NO_ERROR},
            {CommonCore::ccEApplicationType_Tool, nullptr, DAZE::PE_NO_ERROR},
            {CommonCore::ccEApplicationType_Tool, "missing.daze", DAZE::PE_FUNCTION_FAILED},
        };
        for (const Case& test : cases)
        {
            amaEnvironmentBootConfig::setApplicationType(test.type);
            uint32_t context = 0;
            EXPECT_EQ(urmResourceManager::s_synchronousLoading(test.file, "sync", &context), test.expected)
                << (test.file ? test.file : "<null>");
            EXPECT_EQ(context, 0u);
            EXPECT_EQ(urmResourceManager::s_synchronousUnloading(test.file, "sync", &context), test.expected)
                << (test.file ? test.file : "<null>");
            EXPECT_EQ(context, 0u);
        }
        EXPECT_EQ(manager().getContextCount(), 0u);
    }

    TEST_F(SynchronousLoading, AFileAlreadyRegisteredJoinsThePinnedContext)
    {
        registerOutside("known.daze");
        registerOutside("other.daze");
        EXPECT_EQ(manager().synchronousLoading("known.daze"), DAZE::PE_NO_ERROR);
        const uint32_t context = manager().getSynchronousLoadingContext();
        ASSERT_NE(context, 0u);
        uint32_t found = 0;
        ASSERT_TRUE(manager().findContext("global synchronous loading", &found));
        EXPECT_EQ(found, context);
        EXPECT_EQ(manager().synchronousLoading("other.daze"), DAZE::PE_NO_ERROR);
        EXPECT_EQ(manager().synchronousLoading("other.daze"), DAZE::PE_NO_ERROR);
        EXPECT_EQ(manager().getSynchronousLoadingContext(), context);
        EXPECT_EQ(resources(context), (std::vector<std::string>{"known.daze", "other.daze"}));
        EXPECT_EQ(proxyOf("known.daze")->getPinCount(), 1u);

        // Unloading one file builds a new context with the others.
        EXPECT_EQ(manager().synchronousUnloading("known.daze"), DAZE::PE_NO_ERROR);
        const uint32_t next = manager().getSynchronousLoadingContext();
        EXPECT_NE(next, context);
        EXPECT_EQ(resources(next), (std::vector<std::string>{"other.daze"}));
        EXPECT_EQ(manager().lockContext(context), nullptr);
        ASSERT_TRUE(manager().findContext("global synchronous unloading", &found));
        EXPECT_EQ(found, next);

        manager().unloadSynchronousLoadingContext();
        EXPECT_EQ(manager().getSynchronousLoadingContext(), 0u);
        EXPECT_EQ(manager().lockContext(next), nullptr);
    }

    // ---- Threads ----

    TEST_F(ResourceManager, ConcurrentContextsOfSeveralThreadsShareProxies)
    {
        constexpr int kThreads = 4;
        constexpr int kRounds = 40;
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            threads.emplace_back(
                [t, &failures]
                {
                    for (int round = 0; round < kRounds; ++round)
                    {
                        const std::string name = "thread" + std::to_string(t);
                        const uint32_t id = manager().createContext(name.c_str());
                        urmResourceContext* context = manager().lockContext(id);
                        if (context == nullptr)
                        {
                            ++failures;
                            continue;
                        }
                        context->addResource("common.daze");
                        context->addResource((name + ".daze").c_str());
                        manager().unlockContext(context);
                        uint32_t found = 0;
                        if (!manager().findContext(name.c_str(), &found))
                            ++failures;
                        if (manager().destroyContext(id) != DAZE::PE_NO_ERROR)
                            ++failures;
                    }
                });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(failures.load(), 0);
        EXPECT_EQ(manager().getContextCount(), 0u);
        EXPECT_EQ(urmDatabaseProxy::s_countProxies(), 0u);
        EXPECT_EQ(manager().getReaderSlotMask(), 0u);
    }
}
