// End to end: a level of four scene databases stored in one pack, mounted as an archive source of the
// path resolver, loaded through a resource context with the databases it names by link loaded on
// demand, every link checked, then unloaded with nothing left behind: no database, no record of the
// resource link resolver, no proxy and no block of the scene allocator.
#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityPathResolver/tests/uprTestData.h"
#include "Common/UtilityPathResolver/uprArchive.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "Common/UtilityResourceManager/tests/urmTestCore.h"
#include "Common/UtilityResourceManager/urmBindManager.h"
#include "Common/UtilityResourceManager/urmDatabaseProxy.h"
#include "Common/UtilityResourceManager/urmLinkResolver.h"
#include "Common/UtilityResourceManager/urmResolverLock.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PBinaryObject.h"
#include "SceneCore/Core/PLinkHandler.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace urmPackLoading_test
{
    using namespace Korrin;
    using namespace urmTestCore;

    namespace
    {
        // One link of the level: the holder object's user data names the target object, in the same
        // database ("#name" once saved) or in another one ("other.daze#name").
        struct SLink
        {
            const char* holderDatabase;
            const char* holder;
            const char* targetDatabase;
            const char* target;
        };

        // The level: it names props and sky, which both name shared (a diamond, so that shared is asked
        // for twice while loading and dropped only when its last linker goes); each of level, props and
        // shared also has a link inside itself.
        const char* const kDatabases[] = {"level.daze", "props.daze", "sky.daze", "shared.daze"};
        const std::map<std::string, std::vector<const char*>> kObjects = {
            {"level.daze", {"root", "floor"}},
            {"props.daze", {"crate", "lid"}},
            {"sky.daze", {"dome"}},
            {"shared.daze", {"base", "trim"}},
        };
        const SLink kLinks[] = {
            {"level.daze", "root", "level.daze", "floor"},  {"level.daze", "root", "props.daze", "crate"},
            {"level.daze", "floor", "sky.daze", "dome"},    {"props.daze", "crate", "props.daze", "lid"},
            {"props.daze", "crate", "shared.daze", "base"}, {"sky.daze", "dome", "shared.daze", "trim"},
            {"shared.daze", "trim", "shared.daze", "base"},
        };

        // What the scene allocator holds.
        struct SMemory
        {
            uint64_t liveBlocks;
            uint64_t grossBytes;
            bool operator==(const SMemory&) const = default;
        };
        void PrintTo(const SMemory& memory, std::ostream* out)
        {
            *out << memory.liveBlocks << " blocks, " << memory.grossBytes << " bytes";
        }
        SMemory memory()
        {
            DAZE::PMemoryManager* manager = DAZE::PMemoryManager::s_get();
            return {manager->getLiveBlockCount(), manager->getGrossBytes()};
        }

        // The started core with a task manager (the test thread is its main thread) and the bind manager;
        // the level is saved, taken out of the registry again and stored in packs/level.spk with its
        // table packs/level.stc.
        //
        // A thread that parses keeps its parser for the next file, and pools keep their first chunks:
        // the allocator's figures come back exactly only once every parsing thread holds its parser.
        // So one worker thread runs the loader tasks and the test thread never helps while a load runs
        // (it waits from a thread the task manager does not know); a first round warms everything up.
        class PackLoadingThread : public CoreTest
        {
        protected:
            void SetUp() override
            {
                CoreTest::SetUp();
                DAZE::PDatabase::s_setCurrentVersion("0.01.7596", 5, "36");
                uthTaskManager* tasks = uthTaskManager::s_getInstance();
                ASSERT_NE(tasks, nullptr);
                m_contexts = std::vector<uthSThreadContext>(1);
                uthSWorkerThreadDesc worker{&m_contexts[0], 0};
                uthSExternalThreadDesc external{DAZE::DAZEOS::getCurrentThreadID(), "main thread", nullptr, nullptr, nullptr};
                uthSTaskManagerConfig config{1, &worker, 1, &external, 16};
                ASSERT_EQ(tasks->initialize(config), DAZE::PE_NO_ERROR);
                urmLinkResolver::setMaxLoaderTasks(2);
                urmBindManager::s_create();
            }
            void TearDown() override
            {
                waitIdle();
                urmBindManager::s_destroy();
                CoreTest::TearDown();
            }

            // Loader tasks end when their lists are empty and binding chains end on the main thread:
            // help until both are over (five seconds at most).
            static void waitIdle()
            {
                for (int i = 0;
                     i < 5000 && (urmLinkResolver::getRunningLoaderTasks() != 0 || urmBindManager::s_getLiveBindingTasks() != 0 ||
                                  urmBindManager::s_getLiveUnbindingTasks() != 0);
                     ++i)
                    uthTaskManager::s_helpForMilliseconds(1.0f);
                EXPECT_EQ(urmLinkResolver::getRunningLoaderTasks(), 0u);
                EXPECT_EQ(urmBindManager::s_getLiveBindingTasks(), 0);
                EXPECT_EQ(urmBindManager::s_getLiveUnbindingTasks(), 0);
            }

            // The result of a load operation, waited for without running tasks on the test thread.
            static uint32_t finishLoad(uthAsyncResult* operation)
            {
                std::thread waiter([operation] { operation->wait(); });
                waiter.join();
                return finish(operation);
            }

            static DAZE::PDatabase* create(const char* name)
            {
                DAZE::PDatabase* database = DAZE::PLinkResolver::findDatabase(registerOutside(name));
                EXPECT_NE(database, nullptr) << name;
                if (database != nullptr)
                    database->setHeldByRequest(false);
                return database;
            }

            // The level in its binary form, one stored file per database, in the order of kDatabases.
            static std::vector<uprTestData::StoredFile> saveLevel()
            {
                std::map<std::string, DAZE::PDatabase*> databases;
                for (const char* name : kDatabases)
                {
                    DAZE::PDatabase* database = create(name);
                    if (database == nullptr)
                        return {};
                    databases[name] = database;
                    for (const char* objectName : kObjects.at(name))
                    {
                        DAZE::PResult result = DAZE::PE_FUNCTION_FAILED;
                        DAZE::PObject* object = database->createObject(&DAZE::PBinaryObject::s_element, objectName, &result);
                        EXPECT_NE(object, nullptr) << objectName;
                        if (object != nullptr)
                        {
                            EXPECT_EQ(database->addObject(object), DAZE::PE_NO_ERROR) << objectName;
                        }
                    }
                }
                for (const SLink& link : kLinks)
                {
                    DAZE::PObject* holder = databases[link.holderDatabase]->link(link.holder);
                    DAZE::PObject* target = databases[link.targetDatabase]->link(link.target);
                    EXPECT_NE(holder, nullptr);
                    EXPECT_NE(target, nullptr);
                    if (holder != nullptr && target != nullptr)
                    {
                        EXPECT_EQ(holder->addUserData(target, &DAZE::PLinkHandlerLinkResolver::s_singleton), DAZE::PE_NO_ERROR);
                    }
                }
                std::vector<uprTestData::StoredFile> files;
                for (const char* name : kDatabases)
                {
                    DAZE::PMemoryStream stream(uint64_t(256), false);
                    EXPECT_EQ(databases[name]->save(&stream, true), DAZE::PE_NO_ERROR) << name;
                    files.push_back({name, std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.size()), 0});
                }
                for (const char* name : kDatabases)
                    databases[name]->releaseAllLinks();
                for (const char* name : kDatabases)
                {
                    EXPECT_EQ(DAZE::PLinkResolver::unload(databases[name]->getId()), DAZE::PE_NO_ERROR) << name;
                }
                return files;
            }

            // Writes the pack and mounts it; the resolver owns the source from then on.
            void mountPack(const std::vector<uprTestData::StoredFile>& files, uint64_t alignment, bool unbuffered)
            {
                const uprTestData::Pack pack = uprTestData::pack(files, alignment);
                m_folder.makeFolder("packs");
                m_folder.write("packs/level.spk", pack.pack);
                m_folder.write("packs/level.stc", pack.table);
                auto* archive = new uprFileArchive(100, &m_fileSystem, "<level>");
                const DAZE::PResult opened = archive->openPack("level.spk", "packs", unbuffered);
                if (opened != DAZE::PE_NO_ERROR)
                {
                    delete archive;
                    FAIL() << "the pack does not open";
                }
                uprPathResolver::registerSource(archive);
                m_archive = archive;
                EXPECT_EQ(uprPathResolver::refresh(), DAZE::PE_NO_ERROR);
            }

            // The names of the registered databases.
            static std::set<std::string> registered()
            {
                std::set<std::string> names;
                for (uint32_t id = DAZE::PLinkResolver::getNextDatabaseID(0); id != 0; id = DAZE::PLinkResolver::getNextDatabaseID(id))
                {
                    if (DAZE::PDatabase* database = DAZE::PLinkResolver::findDatabase(id))
                        names.insert(database->getName());
                }
                return names;
            }

            // The targets of an object's user data, as "database#object", in list order.
            static std::vector<std::string> targetsOf(const char* databaseName, const char* objectName)
            {
                std::vector<std::string> targets;
                DAZE::PDatabase* database = DAZE::PLinkResolver::findDatabase(DAZE::PLinkResolver::findDatabaseByName(databaseName));
                DAZE::PObject* object = database != nullptr ? database->link(objectName) : nullptr;
                if (object == nullptr)
                    return {"<no object " + std::string(databaseName) + "#" + objectName + ">"};
                for (DAZE::PUserDataListElement* element = object->getUserDataList(); element != nullptr; element = element->next)
                {
                    DAZE::PObject* target = element->target;
                    if (target == nullptr)
                        targets.push_back("<unresolved>");
                    else
                        targets.push_back(std::string(target->getDatabase() != nullptr ? target->getDatabase()->getName() : "<none>") +
                                          "#" + target->getName());
                }
                return targets;
            }

            // Every tree of the resource link resolver is empty and no unload record of the ids is left.
            static void expectNoRecords(const std::vector<uint32_t>& ids)
            {
                const urmERecordTree trees[] = {urmERecordTree_Loading, urmERecordTree_Linked, urmERecordTree_Failed};
                const urmELock locks[] = {urmELock_Loading, urmELock_Linked, urmELock_Failed};
                for (int i = 0; i < 3; ++i)
                {
                    urmResolverLock lock(locks[i]);
                    EXPECT_EQ(urmLinkResolver::firstRecord(trees[i]), nullptr) << "record tree " << i;
                }
                urmResolverLock unloading(urmELock_Unloading);
                for (uint32_t id : ids)
                    EXPECT_EQ(urmLinkResolver::findUnloadRecord(id), nullptr) << id;
            }

            uioTestFolder m_folder;
            uioTestFileSystem m_fileSystem{m_folder.root().c_str()};
            std::vector<uthSThreadContext> m_contexts;
            uprSource* m_archive = nullptr; // the pack mounted last
        };
    }

    TEST_F(PackLoadingThread, ALevelInAPackLoadsWithItsLinkedDatabasesAndUnloadsWithoutATrace)
    {
        struct Case
        {
            const char* label;
            std::vector<const char*> contextFiles;
            uint64_t alignment;
            bool unbuffered;
        };
        // The level alone (the others come through its links), once to warm up and once measured; the
        // level and a file it also reaches through a link; and the pack read unbuffered, its stored
        // files on 4096-byte boundaries.
        const Case cases[] = {
            {"warm-up", {"level.daze"}, 1, false},
            {"level only", {"level.daze"}, 1, false},
            {"level and sky", {"level.daze", "sky.daze"}, 1, false},
            {"unbuffered pack", {"level.daze"}, 4096, true},
        };
        const std::vector<uprTestData::StoredFile> files = saveLevel();
        ASSERT_EQ(files.size(), 4u);
        // The saved form names objects of other databases by file name and its own ones by "#name".
        ASSERT_EQ(files[0].name, "level.daze");
        EXPECT_NE(files[0].data.find("props.daze#crate"), std::string::npos);
        EXPECT_NE(files[0].data.find("#floor"), std::string::npos);

        for (std::size_t index = 0; index < std::size(cases); ++index)
        {
            const Case& test = cases[index];
            SCOPED_TRACE(test.label);
            // Each case mounts its own pack; the one before goes first.
            uprPathResolver::unregisterSource(m_archive);
            m_archive = nullptr;
            mountPack(files, test.alignment, test.unbuffered);
            ASSERT_TRUE(uprPathResolver::fileExists("level.daze"));

            const std::set<std::string> before = registered();
            for (const char* name : kDatabases)
                ASSERT_EQ(before.count(name), 0u) << name;
            const SMemory memoryBefore = memory();

            const uint32_t id = manager().createContext(test.label);
            urmResourceContext* context = manager().lockContext(id);
            ASSERT_NE(context, nullptr);
            for (const char* name : test.contextFiles)
                context->addResource(name);
            manager().unlockContext(context);
            EXPECT_EQ(finishLoad(manager().loadContext(id, uioEPriority(1), true, false)), 0u);
            EXPECT_EQ(contextState(id), uint32_t(urmResourceContext::STATE_LOADED));
            waitIdle();

            // Loaded: the four databases, each linked, with every link on the right object.
            std::set<std::string> expected = before;
            expected.insert(std::begin(kDatabases), std::end(kDatabases));
            EXPECT_EQ(registered(), expected);
            std::vector<uint32_t> ids;
            for (const char* name : kDatabases)
            {
                const uint32_t databaseId = DAZE::PLinkResolver::findDatabaseByName(name);
                ASSERT_NE(databaseId, 0u) << name;
                ids.push_back(databaseId);
                DAZE::PDatabase* database = DAZE::PLinkResolver::findDatabase(databaseId);
                ASSERT_NE(database, nullptr) << name;
                EXPECT_TRUE(database->isLinked()) << name;
                EXPECT_EQ(database->getPendingLinkCount(), 0u) << name;
            }
            std::map<std::string, std::vector<std::string>> wanted;
            for (const SLink& link : kLinks)
                wanted[std::string(link.holderDatabase) + "#" + link.holder].push_back(std::string(link.targetDatabase) + "#" +
                                                                                       link.target);
            for (const auto& [holder, targets] : wanted)
            {
                const std::size_t hash = holder.find('#');
                std::vector<std::string> found = targetsOf(holder.substr(0, hash).c_str(), holder.c_str() + hash + 1);
                std::vector<std::string> sortedTargets = targets;
                std::sort(found.begin(), found.end());
                std::sort(sortedTargets.begin(), sortedTargets.end());
                EXPECT_EQ(found, sortedTargets) << holder;
            }
            // One proxy per file the context names, each holding its database.
            EXPECT_EQ(urmDatabaseProxy::s_countProxies(), test.contextFiles.size());
            for (const char* name : test.contextFiles)
            {
                uint32_t databaseId = 0;
                EXPECT_EQ(manager().getDatabase(&databaseId, name), DAZE::PE_NO_ERROR) << name;
                EXPECT_EQ(databaseId, DAZE::PLinkResolver::findDatabaseByName(name)) << name;
            }

            // Unloaded and destroyed: nothing of the level is left anywhere.
            EXPECT_EQ(finish(manager().unloadContext(id, false)), 0u);
            EXPECT_EQ(contextState(id), uint32_t(urmResourceContext::STATE_UNLOADED));
            waitIdle();
            EXPECT_EQ(manager().destroyContext(id), DAZE::PE_NO_ERROR);
            EXPECT_EQ(registered(), before);
            for (uint32_t databaseId : ids)
                EXPECT_EQ(DAZE::PLinkResolver::findDatabase(databaseId), nullptr) << databaseId;
            expectNoRecords(ids);
            EXPECT_EQ(urmDatabaseProxy::s_countProxies(), 0u);
            EXPECT_EQ(manager().getContextCount(), 0u);
            if (index != 0)
            {
                EXPECT_EQ(memory(), memoryBefore);
            }
        }
    }
}
