// The resource link resolver: records and their owner requests, priorities and dependencies, unique
// names, the job lists and the loader statistics, and whole loads of saved databases by file name
// through loader tasks, decompression, parsing and the three link stages, with the databases they
// name loaded on demand and failures releasing the databases that wait for them.
#include "Common/UtilityResourceManager/urmLinkResolver.h"

#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccString.h"
#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityFileIO/uioAllocator.h"
#include "Common/UtilityFileIO/uioFileReader.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "Common/UtilityPathResolver/uprDirectory.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "Common/UtilityResourceManager/tests/urmTestCore.h"
#include "Common/UtilityResourceManager/urmFileLoader.h"
#include "Common/UtilityResourceManager/urmLinkStages.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PLinkHandler.h"
#include "SceneCore/Core/PLinkProxy.h"
#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PObject.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace urmLinkResolver_test
{
    using namespace Korrin;
    using namespace DAZE;

    // A plain scene object with a factory, so that saved files load back.
    class urmTestObject : public PObject
    {
    public:
        static PElement s_element;
        urmTestObject(PDatabase* database, const char* name) : PObject(database, name) {}
        PElement* getElement() const override { return &s_element; }
        bool isTypeOf(const PElement* element) const override { return s_element.isTypeOf(element); }
        static PObject* s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
        {
            return new (pool) urmTestObject(database, name);
        }
    };
    PElement urmTestObject::s_element("URMTESTOBJECT", &urmTestObject::s_create, &PObject::s_element, nullptr, 0, 0);

    namespace
    {
        urmDatabaseRecord* makeRecord(uint32_t id, uint32_t priority = 0)
        {
            auto* record = new (PMalloc(sizeof(urmDatabaseRecord))) urmDatabaseRecord();
            record->id = id;
            record->priority = priority;
            return record;
        }

        // The two references of a fresh record: its pipeline's and its first owner's (none here).
        void freeRecord(urmDatabaseRecord* record)
        {
            urmLinkResolver::releaseOwner(record, nullptr);
            urmLinkResolver::releaseOwner(record, nullptr);
        }

        uint32_t entryPriority(urmDatabaseRecord* record, void* owner)
        {
            for (urmOwnerRequest* entry = record->ownerRequests; entry != nullptr; entry = entry->next)
                if (entry->owner == owner)
                    return entry->priority;
            return UINT32_MAX;
        }

        std::string gzip(const std::string& data)
        {
            z_stream stream;
            std::memset(&stream, 0, sizeof(stream));
            EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
            std::string out(deflateBound(&stream, data.size()), '\0');
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
            stream.avail_in = static_cast<uInt>(data.size());
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
            out.resize(stream.total_out);
            deflateEnd(&stream);
            return out;
        }

        // The scene core as the service needs it: element tables, pools, the scene link resolver.
        class SceneCoreTest : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                ASSERT_NO_FATAL_FAILURE(urmTestCore::startScenePieces());
                PDatabase::s_setCurrentVersion("0.01.7596", 5, "36");
                PLinkResolver::setPathSeparator('/');
            }
            void TearDown() override
            {
                urmTestCore::stopScenePieces();
                PLinkResolver::setPathSeparator('\\');
                PDatabase::s_setAfterLinkHook(nullptr);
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

            PObject* make(PDatabase* database, const char* name)
            {
                PResult result = PE_FUNCTION_FAILED;
                PObject* object = database->createObject(&urmTestObject::s_element, name, &result);
                EXPECT_NE(object, nullptr) << name;
                if (object != nullptr)
                {
                    EXPECT_EQ(database->addObject(object), PE_NO_ERROR) << name;
                }
                return object;
            }
        };

        // The service started without a task manager: nothing runs jobs unless a test does.
        class urmRecordTest : public SceneCoreTest
        {
        protected:
            void SetUp() override
            {
                SceneCoreTest::SetUp();
                ASSERT_EQ(urmLinkResolver::s_initialize(), PE_NO_ERROR);
                urmLinkResolver::setMaxLoaderTasks(0);
            }
        };
    }

    // ---- Owner requests, priorities and dependencies ----

    TEST_F(urmRecordTest, OwnerRequestsCountPerOwnerAndRaiseThePriorityWhichFallsBackWhenOwnersGo)
    {
        urmDatabaseRecord* record = makeRecord(1);
        int ownerA = 0;
        int ownerB = 0;
        urmLinkResolver::addOwnerRequest(record, &ownerA, 1);
        urmLinkResolver::addOwnerRequest(record, &ownerA, 0);
        urmLinkResolver::addOwnerRequest(record, &ownerB, 3);
        EXPECT_EQ(record->referenceCount, 5u);
        EXPECT_EQ(record->priority, 3u);
        EXPECT_EQ(record->ownerRequests->owner, &ownerB);
        EXPECT_EQ(record->ownerRequests->next->count, 2u);

        int stranger = 0;
        urmLinkResolver::releaseOwner(record, &stranger);
        EXPECT_EQ(record->referenceCount, 5u);
        urmLinkResolver::releaseOwner(record, &ownerB);
        EXPECT_EQ(record->priority, 1u);
        EXPECT_EQ(record->referenceCount, 4u);
        urmLinkResolver::releaseOwner(record, &ownerA);
        urmLinkResolver::releaseOwner(record, &ownerA);
        EXPECT_EQ(record->priority, 0u);
        EXPECT_EQ(record->ownerRequests, nullptr);
        EXPECT_EQ(record->referenceCount, 2u);
        freeRecord(record);
    }

    TEST_F(urmRecordTest, PriorityReachesEveryDatabaseARecordWaitsForAndReturns)
    {
        urmDatabaseRecord* a = makeRecord(1);
        urmDatabaseRecord* b = makeRecord(2);
        urmDatabaseRecord* c = makeRecord(3);
        urmLinkResolver::addDependency(a, b, true);
        urmLinkResolver::addDependency(b, c, true);
        // Listed already: no second request, no second reference.
        urmLinkResolver::addDependency(a, b, true);
        EXPECT_EQ(b->referenceCount, 3u);
        EXPECT_TRUE(urmLinkResolver::hasDependency(a, b));
        EXPECT_FALSE(urmLinkResolver::hasDependency(b, a));

        int owner = 0;
        urmLinkResolver::addOwnerRequest(a, &owner, 3);
        EXPECT_EQ(a->priority, 3u);
        EXPECT_EQ(b->priority, 3u);
        EXPECT_EQ(c->priority, 3u);
        EXPECT_EQ(entryPriority(b, a), 3u);
        EXPECT_EQ(entryPriority(c, b), 3u);

        urmLinkResolver::releaseOwner(a, &owner);
        EXPECT_EQ(a->priority, 0u);
        EXPECT_EQ(b->priority, 0u);
        EXPECT_EQ(c->priority, 0u);

        // Removing the dependencies gives back the references the requests held.
        urmLinkResolver::removeAllDependencies(a);
        urmLinkResolver::removeAllDependencies(b);
        EXPECT_EQ(a->dependencies, nullptr);
        EXPECT_EQ(b->referenceCount, 2u);
        EXPECT_EQ(c->referenceCount, 2u);
        freeRecord(a);
        freeRecord(b);
        freeRecord(c);
    }

    TEST_F(urmRecordTest, DependenciesAreKeptInAddressOrderAndAPlainDependencyPassesOnlyAnExistingRequest)
    {
        urmDatabaseRecord* records[3] = {makeRecord(1, 2), makeRecord(2), makeRecord(3)};
        urmDatabaseRecord* dependent = records[0];
        urmLinkResolver::addDependency(dependent, records[2], false);
        urmLinkResolver::addDependency(dependent, records[1], false);
        ASSERT_NE(dependent->dependencies, nullptr);
        ASSERT_NE(dependent->dependencies->next, nullptr);
        EXPECT_LT(dependent->dependencies->record, dependent->dependencies->next->record);
        // Without a request of the dependent on them their priority stays.
        EXPECT_EQ(records[1]->priority, 0u);
        EXPECT_EQ(records[2]->priority, 0u);
        // A request made while loading, then the dependency: the priority passes on.
        urmDatabaseRecord* requested = makeRecord(4);
        urmLinkResolver::addOwnerRequest(requested, dependent, 0);
        urmLinkResolver::addDependency(dependent, requested, false);
        EXPECT_EQ(requested->priority, 2u);
        EXPECT_EQ(urmLinkResolver::removeDependency(dependent, requested), 0u);
        EXPECT_EQ(requested->referenceCount, 2u);
        urmLinkResolver::removeAllDependencies(dependent);
        for (urmDatabaseRecord* record : records)
            freeRecord(record);
        freeRecord(requested);
    }

    TEST_F(urmRecordTest, WaitingLinksOrderByRequesterLargerFirstAndAFailedRecordTakesNone)
    {
        PDatabase* requesters[3] = {create("w1.daze"), create("w2.daze"), create("w3.daze")};
        std::vector<PObject*> slots(4, nullptr);
        std::vector<PLinkRequestBase*> requests;
        const int order[] = {0, 2, 1, 2};
        for (std::size_t i = 0; i < 4; ++i)
        {
            PObject* object = make(requesters[order[i]], ("o" + std::to_string(i)).c_str());
            PLinkProxy<PObject> proxy(&slots[i]);
            requests.push_back(proxy.makeLinkRequest(object, "target.daze#x"));
        }
        urmDatabaseRecord* record = makeRecord(99);
        for (PLinkRequestBase* request : requests)
            EXPECT_TRUE(urmLinkResolver::addWaitingLink(record, request));
        std::vector<uint32_t> ids;
        for (PLinkRequestBase* request = record->waitingLinks; request != nullptr; request = request->m_next)
            ids.push_back(request->m_databaseId);
        const uint32_t one = requesters[0]->getId();
        const uint32_t two = requesters[1]->getId();
        const uint32_t three = requesters[2]->getId();
        EXPECT_EQ(ids, (std::vector<uint32_t>{three, three, two, one}));
        EXPECT_EQ(urmLinkResolver::countWaitingLinks(record, three), 2u);
        urmLinkResolver::dropWaitingLinks(record, three);
        EXPECT_EQ(urmLinkResolver::countWaitingLinks(record, three), 0u);
        PLinkRequestBase* taken = urmLinkResolver::takeWaitingLink(record);
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->m_databaseId, two);

        record->failed.store(1);
        EXPECT_FALSE(urmLinkResolver::addWaitingLink(record, taken));
        delete taken;
        urmLinkResolver::dropWaitingLinks(record, one);
        EXPECT_EQ(record->waitingLinks, nullptr);
        urmLinkResolver::cancelRecord(record);
        EXPECT_EQ(record->cancelled.load(), 1);
        freeRecord(record);
    }

    TEST_F(urmRecordTest, AFailedRecordReleasesTheLinksOfItsDependentsAndLeavesTheRegistry)
    {
        PDatabase* dependentDatabase = create("dependent.daze");
        PDatabase* failingDatabase = create("failing.daze");
        const uint32_t failingId = failingDatabase->getId();
        urmDatabaseRecord* dependent = makeRecord(dependentDatabase->getId());
        urmDatabaseRecord* failing = makeRecord(failingId);
        {
            PCriticalSectionSemaphoreLock lock(urmLinkResolver::getLock(urmELock_Loading));
            urmLinkResolver::insertRecord(urmERecordTree_Loading, dependent);
            urmLinkResolver::insertRecord(urmERecordTree_Loading, failing);
        }
        // Two links of the dependent wait on the failing database; one more hold of its own.
        PObject* holder = make(dependentDatabase, "holder");
        PObject* slots[2] = {};
        for (PObject*& slot : slots)
        {
            PLinkProxy<PObject> proxy(&slot);
            ASSERT_TRUE(urmLinkResolver::addWaitingLink(failing, proxy.makeLinkRequest(holder, "failing.daze#x")));
            dependentDatabase->addRef();
        }
        dependentDatabase->addRef();
        urmLinkResolver::addDependency(dependent, failing, true);
        EXPECT_EQ(failing->referenceCount, 3u);

        urmLinkResolver::failRecord(failing);
        EXPECT_EQ(dependentDatabase->getPendingLinkCount(), 1u);
        EXPECT_EQ(dependent->dependencies, nullptr);
        EXPECT_EQ(PLinkResolver::findDatabase(failingId), nullptr);
        EXPECT_EQ(PLinkResolver::findDatabaseByName("failing.daze"), 0u);
        EXPECT_EQ(failing->failed.load(), 1);
        EXPECT_EQ(failing->done.load(), 1);
        EXPECT_EQ(failing->waitingLinks, nullptr);
        {
            PCriticalSectionSemaphoreLock lock(urmLinkResolver::getLock(urmELock_Loading));
            EXPECT_EQ(urmLinkResolver::findRecord(urmERecordTree_Loading, failingId), nullptr);
            urmLinkResolver::removeRecord(urmERecordTree_Loading, dependent);
        }
        // Only the first owner's reference is left on the failed record.
        EXPECT_EQ(failing->referenceCount, 1u);
        urmLinkResolver::releaseOwner(failing, nullptr);
        freeRecord(dependent);
    }

    // ---- Names and loads that find a database ----

    TEST_F(urmRecordTest, UniqueNamesSkipRegisteredCandidatesAndAFreshNameNeverTriesThePlainOne)
    {
        create("u.daze");
        create("u.daze$1");
        struct Case
        {
            const char* base;
            uint32_t firstSuffix;
            const char* expected;
        };
        const Case cases[] = {{"u.daze", 0, "u.daze$2"}, {"v.daze", 0, "v.daze"}, {"v.daze", 1, "v.daze$1"}, {"u.daze", 3, "u.daze$3"}};
        for (const Case& c : cases)
        {
            CommonCore::ccString name;
            EXPECT_NE(urmLinkResolver::makeUniqueDatabaseName(c.base, name, c.firstSuffix), 0u) << c.base;
            EXPECT_STREQ(name.c_str(), c.expected);
        }
    }

    TEST_F(urmRecordTest, ARegisteredDatabaseWithoutRecordGivesNameExistsAndStillGainsAHold)
    {
        PDatabase* outside = create("outside.daze");
        const uint32_t before = outside->getIncomingLinkCount();
        urmDatabaseRecord* record = reinterpret_cast<urmDatabaseRecord*>(uintptr_t(1));
        uint32_t id = 77;
        urmLoadRequest request;
        request.outRecord = &record;
        request.outId = &id;
        request.name = "outside.daze";
        EXPECT_EQ(urmLinkResolver::loadDatabase(request), PE_NAME_EXISTS);
        EXPECT_EQ(record, nullptr);
        EXPECT_EQ(id, outside->getId());
        EXPECT_EQ(outside->getIncomingLinkCount(), before + 1);
        outside->releaseHold();

        urmLoadRequest unnamed;
        EXPECT_EQ(urmLinkResolver::loadDatabase(unnamed), PE_NULL_POINTER);
    }

    TEST_F(urmRecordTest, WithoutAnActiveWorkerAFullyLinkedDatabaseQueuesNoJob)
    {
        PDatabase* database = create("linked.daze");
        urmLinkResolver::onDatabaseFullyLinked(database);
        EXPECT_EQ(urmLinkResolver::popJob(), nullptr);
        EXPECT_EQ(urmLinkResolver::kBindTaskPriorities[3], 4u);
        EXPECT_EQ(urmLinkResolver::kBindTaskPriorities[1], 2u);
    }

    // ---- Job lists ----

    TEST_F(urmRecordTest, JobsAreTakenLeadingUnloadsFirstThenByPriorityKindAndLastQueuedFirst)
    {
        ASSERT_EQ(uioAllocator::s_create(), 0u);
        auto deserialization = [](uint32_t priority)
        {
            auto* job = new urmDeserializationJob;
            urmLinkResolver::queueJob(job, urmLinkResolver::getJobList(priority, urmLinkResolver::EJobList_Deserialization));
            return static_cast<urmJob*>(job);
        };
        urmJob* first = deserialization(1);
        urmJob* second = deserialization(1);
        auto* linked = new urmFullyLinkedJob;
        linked->priority = 3;
        urmLinkResolver::queueJob(linked, urmLinkResolver::getJobList(3, urmLinkResolver::EJobList_FullyLinked));
        auto* unload = new urmUnloadJob;
        urmLinkResolver::queueJob(unload, urmLinkResolver::getLeadingUnloadList());
        auto* groupUnload = new urmUnloadJob;
        urmLinkResolver::queueJob(groupUnload, urmLinkResolver::getJobList(1, urmLinkResolver::EJobList_Unload));
        // The allocator's second pool cannot take the inflated image while most of it is in use.
        void* held = uioAllocator::s_instance->allocateFromPool1(uioAllocator::kPool1Budget - 1024);
        ASSERT_NE(held, nullptr);
        auto* decompression = new urmDecompressionJob;
        decompression->inflatedSize = 1u << 20;
        urmLinkResolver::queueJob(decompression, urmLinkResolver::getJobList(1, urmLinkResolver::EJobList_Decompression));

        EXPECT_EQ(urmLinkResolver::getRunningLoaderTasks(), 0u);
        std::vector<urmJob*> taken;
        for (int i = 0; i < 3; ++i)
            taken.push_back(urmLinkResolver::popJob());
        EXPECT_EQ(taken, (std::vector<urmJob*>{unload, linked, second}));
        uioAllocator::s_instance->free(held);
        EXPECT_EQ(urmLinkResolver::popJob(), decompression);
        EXPECT_NE(decompression->outputBuffer, nullptr);
        EXPECT_EQ(urmLinkResolver::popJob(), first);
        EXPECT_EQ(urmLinkResolver::popJob(), groupUnload);
        EXPECT_EQ(urmLinkResolver::popJob(), nullptr);
        EXPECT_EQ(urmLinkResolver::getRunningLoaderTasks(), 0u);
        uioAllocator::s_instance->free(decompression->outputBuffer);
        for (urmJob* job : std::vector<urmJob*>{first, second, linked, unload, groupUnload, decompression})
            delete job;
        EXPECT_EQ(uioAllocator::s_instance->getAllocationCount(), 0u);
        uioAllocator::s_destroy();
    }

    TEST_F(urmRecordTest, JobsAreTypedByTheirClassNamesAndTheLoaderTaskRunsInItsLane)
    {
        const struct
        {
            PElement* element;
            const char* name;
        } kinds[] = {{&urmJob::s_element, "urmJob"},
                     {&urmDecompressionJob::s_element, "urmDecompressionJob"},
                     {&urmDeserializationJob::s_element, "urmDeserializationJob"},
                     {&urmFullyLinkedJob::s_element, "urmFullyLinkedJob"},
                     {&urmUnloadJob::s_element, "urmUnloadJob"}};
        for (const auto& kind : kinds)
            EXPECT_STREQ(kind.element->getName(), kind.name);
        // The loader task's identity, and its lane by the loading mode.
        for (bool loadingMode : {false, true})
        {
            urmLinkResolver::setLoadingMode(loadingMode);
            urmFileLoaderTask task;
            EXPECT_STREQ(task.getName(), "urmFileLoaderTask");
            EXPECT_STREQ(task.getDescription(), "File Loader Task");
            EXPECT_EQ(task.getColour(), 0xFFFFFFFFu);
            EXPECT_EQ(task.getPriority(), 2);
            EXPECT_EQ(task.getLane(), loadingMode ? 2 : 6);
        }
        urmLinkResolver::setLoadingMode(false);
        urmFullyLinkedJob job;
        EXPECT_TRUE(job.isTypeOf(&urmJob::s_element));
        EXPECT_FALSE(job.isTypeOf(&urmUnloadJob::s_element));
        EXPECT_EQ(job.getElement(), &urmFullyLinkedJob::s_element);
    }

    // ---- Link texts ----

    TEST_F(urmRecordTest, ADatabaseNameTooLongForItsBufferLeavesTheLinkUnresolved)
    {
        for (std::size_t length : {std::size_t(256), std::size_t(300), std::size_t(4000)})
        {
            SCOPED_TRACE(length);
            PDatabase* database = create(("owner" + std::to_string(length) + ".daze").c_str());
            PObject* holder = make(database, "holder");
            urmDatabaseRecord* record = makeRecord(database->getId());
            PObject* slot = nullptr;
            PLinkProxy<PObject> proxy(&slot);
            const std::string name(length, 'n');
            urmLoadListener listener(record);
            ASSERT_EQ(listener.onLink(holder, (name + "#target").c_str(), &proxy), PE_NO_ERROR);
            EXPECT_EQ(database->getPendingLinkCount(), 1u);
            ASSERT_NE(record->outgoingLinks, nullptr);

            EXPECT_EQ(urmLinkResolver::resolveOutgoingLinks(record), PE_NO_ERROR);
            EXPECT_EQ(record->outgoingLinks, nullptr);
            EXPECT_EQ(record->unresolvedLinks, nullptr);
            EXPECT_EQ(database->getPendingLinkCount(), 0u);
            EXPECT_EQ(slot, nullptr);
            EXPECT_EQ(PLinkResolver::findDatabaseByName(name.c_str()), 0u);
            freeRecord(record);
        }
    }

    TEST_F(urmRecordTest, TheListenerFilesOutgoingLinksInByteOrderAndInternalOnesThatWait)
    {
        PDatabase* database = create("listener.daze");
        PObject* holder = make(database, "holder");
        PObject* present = make(database, "present");
        urmDatabaseRecord* record = makeRecord(database->getId());
        urmLoadListener listener(record);
        std::vector<PObject*> slots(8, nullptr);
        struct Case
        {
            const char* text;
            PResult result;
        };
        const Case cases[] = {{"zeta.daze#a", PE_NO_ERROR}, {"alpha.daze#b", PE_NO_ERROR}, {"alpha.daze", PE_NO_ERROR},
                              {"#present", PE_NO_ERROR},    {"#later", PE_NO_ERROR},       {"", PE_NO_ERROR}};
        for (std::size_t i = 0; i < std::size(cases); ++i)
        {
            PLinkProxy<PObject> proxy(&slots[i]);
            EXPECT_EQ(listener.onLink(holder, cases[i].text, &proxy), cases[i].result) << cases[i].text;
        }
        PLinkProxy<PObject> proxy(&slots[7]);
        EXPECT_EQ(listener.onLink(nullptr, "#x", &proxy), PE_NULL_POINTER);
        EXPECT_EQ(listener.onLink(holder, nullptr, &proxy), PE_NULL_POINTER);

        std::vector<std::string> outgoing;
        for (PLinkRequestBase* request = record->outgoingLinks; request != nullptr; request = request->m_next)
            outgoing.push_back(request->m_name);
        EXPECT_EQ(outgoing, (std::vector<std::string>{"alpha.daze", "alpha.daze#b", "zeta.daze#a"}));
        EXPECT_EQ(slots[3], present);
        ASSERT_NE(record->internalLinks, nullptr);
        EXPECT_STREQ(record->internalLinks->m_name, "#later");
        EXPECT_EQ(database->getPendingLinkCount(), 4u);

        // The object turns up later: the internal stage resolves it; then nothing is left.
        PObject* later = make(database, "later");
        EXPECT_EQ(urmLinkResolver::resolveInternalLinks(record), PE_NO_ERROR);
        EXPECT_EQ(slots[4], later);
        EXPECT_EQ(database->getPendingLinkCount(), 3u);
        PLinkRequestBase* outgoingList = record->outgoingLinks;
        record->outgoingLinks = nullptr;
        while (outgoingList != nullptr)
        {
            PLinkRequestBase* next = outgoingList->m_next;
            delete outgoingList;
            database->release();
            outgoingList = next;
        }
        freeRecord(record);
    }

    TEST_F(urmRecordTest, TheIncomingStageServesWaitingLinksThenMovesTheRecordToTheLinkedTree)
    {
        PDatabase* target = create("served.daze");
        PObject* x = make(target, "x");
        PDatabase* requester = create("asking.daze");
        PObject* holder = make(requester, "holder");
        urmDatabaseRecord* record = makeRecord(target->getId());
        {
            PCriticalSectionSemaphoreLock lock(urmLinkResolver::getLock(urmELock_Loading));
            urmLinkResolver::insertRecord(urmERecordTree_Loading, record);
        }
        PObject* slots[2] = {};
        const char* texts[2] = {"served.daze#x", "served.daze#missing"};
        for (int i = 0; i < 2; ++i)
        {
            PLinkProxy<PObject> proxy(&slots[i]);
            ASSERT_TRUE(urmLinkResolver::addWaitingLink(record, proxy.makeLinkRequest(holder, texts[i])));
            requester->addRef();
        }
        requester->addRef();
        target->addRef();
        target->addRef();

        ASSERT_EQ(PLinkResolver::writeLock(target->getId(), false), target);
        EXPECT_EQ(urmLinkResolver::resolveIncomingLinks(record, target), PE_NO_ERROR);
        PLinkResolver::releaseWriteLock(target);
        EXPECT_EQ(slots[0], x);
        EXPECT_EQ(slots[1], nullptr);
        EXPECT_EQ(requester->getPendingLinkCount(), 1u);
        EXPECT_EQ(target->getPendingLinkCount(), 1u);
        EXPECT_EQ(record->waitingLinks, nullptr);
        EXPECT_EQ(record->unresolvedLinks, nullptr);
        {
            PCriticalSectionSemaphoreLock loading(urmLinkResolver::getLock(urmELock_Loading));
            PCriticalSectionSemaphoreLock linked(urmLinkResolver::getLock(urmELock_Linked));
            EXPECT_EQ(urmLinkResolver::findRecord(urmERecordTree_Loading, record->id), nullptr);
            EXPECT_EQ(urmLinkResolver::findRecord(urmERecordTree_Linked, record->id), record);
            urmLinkResolver::removeRecord(urmERecordTree_Linked, record);
        }
        freeRecord(record);
    }

    TEST_F(urmRecordTest, ACancelledRecordStopsAtItsNextStageAndMovesToTheFailedTree)
    {
        PDatabase* database = create("cancelled.daze");
        PObject* holder = make(database, "holder");
        urmDatabaseRecord* record = makeRecord(database->getId());
        {
            PCriticalSectionSemaphoreLock lock(urmLinkResolver::getLock(urmELock_Loading));
            urmLinkResolver::insertRecord(urmERecordTree_Loading, record);
        }
        PObject* slot = nullptr;
        PLinkProxy<PObject> proxy(&slot);
        urmLoadListener listener(record);
        ASSERT_EQ(listener.onLink(holder, "elsewhere.daze#x", &proxy), PE_NO_ERROR);
        urmLinkResolver::cancelRecord(record);
        EXPECT_EQ(urmLinkResolver::resolveOutgoingLinks(record), urmLinkResolver::kStageCancelled);
        EXPECT_EQ(record->outgoingLinks, nullptr);
        EXPECT_EQ(PLinkResolver::findDatabaseByName("elsewhere.daze"), 0u);
        EXPECT_EQ(urmLinkResolver::resolveIncomingLinks(record, database), urmLinkResolver::kStageCancelled);
        urmLinkResolver::moveToFailed(record);
        {
            PCriticalSectionSemaphoreLock loading(urmLinkResolver::getLock(urmELock_Loading));
            PCriticalSectionSemaphoreLock failed(urmLinkResolver::getLock(urmELock_Failed));
            EXPECT_EQ(urmLinkResolver::findRecord(urmERecordTree_Loading, record->id), nullptr);
            EXPECT_EQ(urmLinkResolver::findRecord(urmERecordTree_Failed, record->id), record);
            urmLinkResolver::removeRecord(urmERecordTree_Failed, record);
        }
        freeRecord(record);
    }

    // ---- Whole loads on worker threads ----

    namespace
    {
        // The file layer over a folder indexed by a directory source (reads served on the calling
        // thread), the allocator, a task manager with workers and the service with two loader tasks.
        class urmLoadThreadTest : public SceneCoreTest
        {
        protected:
            void SetUp() override
            {
                SceneCoreTest::SetUp();
                ASSERT_EQ(uioUtilityFileIO::s_initialize(), 0u);
                ASSERT_EQ(uprPathResolver::s_initialize(), PE_NO_ERROR);
                ASSERT_EQ(uioAllocator::s_create(), 0u);
                m_folder.makeFolder("data");
                auto* source = new uprDirectory(100, &m_fileSystem, "<data folders>");
                ASSERT_EQ(source->addDirectory("data"), PE_NO_ERROR);
                uprPathResolver::registerSource(source);
                startTasks(3);
                ASSERT_EQ(urmLinkResolver::s_initialize(), PE_NO_ERROR);
                urmLinkResolver::setMaxLoaderTasks(2);
            }
            void TearDown() override
            {
                waitIdle();
                urmLinkResolver::s_terminate();
                uthTaskManager::s_destroy();
                SceneCoreTest::TearDown();
                uprPathResolver::s_terminate();
                EXPECT_EQ(uioAllocator::s_instance->getAllocationCount(), 0u);
                uioAllocator::s_destroy();
                uioUtilityFileIO::s_terminate();
            }

            void startTasks(uint32_t workerCount)
            {
                uthTaskManager* manager = uthTaskManager::s_create();
                m_contexts = std::vector<uthSThreadContext>(workerCount);
                std::vector<uthSWorkerThreadDesc> workers;
                for (uint32_t i = 0; i < workerCount; ++i)
                    workers.push_back({&m_contexts[i], 0});
                uthSExternalThreadDesc external{DAZEOS::getCurrentThreadID(), "main thread", nullptr, nullptr, nullptr};
                uthSTaskManagerConfig config{workerCount, workers.data(), 1, &external, 16};
                ASSERT_EQ(manager->initialize(config), PE_NO_ERROR);
            }

            // Loader tasks end when their lists are empty; give up after five seconds.
            void waitIdle()
            {
                for (int i = 0; i < 5000 && urmLinkResolver::getRunningLoaderTasks() != 0; ++i)
                    DAZEOS::sleep(1);
                EXPECT_EQ(urmLinkResolver::getRunningLoaderTasks(), 0u);
            }

            std::string bytesOf(PDatabase* database)
            {
                PMemoryStream stream(uint64_t(256), false);
                EXPECT_EQ(database->save(&stream, true), PE_NO_ERROR);
                return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.size());
            }

            // Writes a data file and lets the directory source index it.
            void write(const std::string& name, const std::string& bytes)
            {
                m_folder.write("data/" + name, bytes);
                EXPECT_EQ(uprPathResolver::refresh(), PE_NO_ERROR);
            }

            // Saves the databases, then takes them out of the registry (the first one first).
            void saveAndUnload(std::vector<PDatabase*> databases, bool compressed = false)
            {
                for (PDatabase* database : databases)
                {
                    const std::string bytes = bytesOf(database);
                    write(database->getName(), compressed ? gzip(bytes) : bytes);
                }
                for (PDatabase* database : databases)
                    database->releaseAllLinks();
                for (PDatabase* database : databases)
                {
                    EXPECT_EQ(PLinkResolver::unload(database->getId()), PE_NO_ERROR) << database->getName();
                }
            }

            PResult loadAndWait(const char* name, uint32_t* id)
            {
                const CommonCore::ccFileName file(name);
                urmLoadDescription description;
                description.baseName = name;
                description.fileName = &file;
                return urmLinkResolver::loadUniqueAndWait(id, description, true);
            }

            PObject* userData(PDatabase* database, const char* object)
            {
                PObject* found = database != nullptr ? database->link(object) : nullptr;
                return found != nullptr && found->getUserDataList() != nullptr ? found->getUserDataList()->target : nullptr;
            }

            uioTestFolder m_folder;
            uioTestFileSystem m_fileSystem{m_folder.root().c_str()};
            std::vector<uthSThreadContext> m_contexts;
        };
    }

    TEST_F(urmLoadThreadTest, ADatabaseLoadsByFileNameWithItsLinksAndTheDatabaseItNamesLoadedOnDemand)
    {
        PDatabase* b = create("b.daze");
        PObject* target = make(b, "target");
        PDatabase* a = create("a.daze");
        PObject* first = make(a, "first");
        PObject* second = make(a, "second");
        PObject* far = make(a, "far");
        ASSERT_EQ(first->addUserData(second, &PLinkHandlerLinkResolver::s_singleton), PE_NO_ERROR);
        ASSERT_EQ(far->addUserData(target, &PLinkHandlerLinkResolver::s_singleton), PE_NO_ERROR);
        saveAndUnload({a, b});
        urmLinkResolver::resetStatistics();

        uint32_t id = 0;
        ASSERT_EQ(loadAndWait("a.daze", &id), PE_NO_ERROR);
        PDatabase* loaded = PLinkResolver::findDatabase(id);
        ASSERT_NE(loaded, nullptr);
        EXPECT_STREQ(loaded->getName(), "a.daze");
        EXPECT_TRUE(loaded->isLinked());
        EXPECT_EQ(loaded->getPendingLinkCount(), 0u);
        EXPECT_FALSE(loaded->isHeldByRequest());
        EXPECT_EQ(loaded->getIncomingLinkCount(), 1u);
        EXPECT_EQ(userData(loaded, "first"), loaded->link("second"));
        PObject* linked = userData(loaded, "far");
        ASSERT_NE(linked, nullptr);
        EXPECT_STREQ(linked->getName(), "target");
        ASSERT_NE(linked->getDatabase(), nullptr);
        EXPECT_STREQ(linked->getDatabase()->getName(), "b.daze");
        EXPECT_TRUE(linked->getDatabase()->isLinked());
        waitIdle();
        const urmLoadingStatistics statistics = urmLinkResolver::getStatistics();
        EXPECT_GT(statistics.parseSeconds, 0.0);
        EXPECT_GT(statistics.deserializationSeconds, 0.0);
        EXPECT_GT(statistics.fullyLinkedSeconds, 0.0);
        EXPECT_EQ(statistics.compressedBytes, 0u);
        EXPECT_EQ(statistics.reserved, 0.0);
        loaded->releaseHold();
    }

    namespace
    {
        // What the application hook and the event recorder were given.
        struct SSeen
        {
            std::mutex mutex;
            std::vector<std::string> linked;
            std::vector<uint32_t> kinds;
            bool writeLocked = true;
        };
        SSeen* s_seen = nullptr;

        void linkedCallback(PDatabase* database)
        {
            std::lock_guard<std::mutex> lock(s_seen->mutex);
            s_seen->linked.push_back(database->getName());
            // The callback gets the database write-locked by the calling thread: a try-lock re-enters.
            s_seen->writeLocked = s_seen->writeLocked && database->getLock().tryWriteLock();
            database->getLock().releaseWriteLock();
        }

        void recordEvent(const urmLoadingEvent& event, void* context)
        {
            auto* seen = static_cast<SSeen*>(context);
            std::lock_guard<std::mutex> lock(seen->mutex);
            if (event.end >= event.start)
                seen->kinds.push_back(event.kind);
        }
    }

    TEST_F(urmLoadThreadTest, TheLinkedCallbackAndTheLoadingEventsFollowEveryJob)
    {
        SSeen seen;
        s_seen = &seen;
        urmLinkResolver::setLinkedCallback(&linkedCallback);
        urmLoadingEvents::s_setRecorder(&recordEvent, &seen);
        PDatabase* b = create("events-b.daze");
        PObject* target = make(b, "target");
        PDatabase* a = create("events-a.daze");
        ASSERT_EQ(make(a, "holder")->addUserData(target, &PLinkHandlerLinkResolver::s_singleton), PE_NO_ERROR);
        const std::string packed = gzip(bytesOf(a));
        saveAndUnload({a, b});
        write("events-a.daze", packed);

        uint32_t id = 0;
        ASSERT_EQ(loadAndWait("events-a.daze", &id), PE_NO_ERROR);
        waitIdle();
        urmLoadingEvents::s_setRecorder(nullptr, nullptr);
        urmLinkResolver::setLinkedCallback(nullptr);
        s_seen = nullptr;
        std::sort(seen.linked.begin(), seen.linked.end());
        EXPECT_EQ(seen.linked, (std::vector<std::string>{"events-a.daze", "events-b.daze"}));
        EXPECT_TRUE(seen.writeLocked);
        // One decompression, two deserializations and two fully-linked jobs.
        std::sort(seen.kinds.begin(), seen.kinds.end());
        EXPECT_EQ(seen.kinds, (std::vector<uint32_t>{7, 8, 8, 9, 9}));
        PLinkResolver::findDatabase(id)->releaseHold();
    }

    TEST_F(urmLoadThreadTest, ACompressedFileIsInflatedOnADecompressionJobBeforeItIsParsed)
    {
        PDatabase* a = create("packed.daze");
        make(a, "only");
        const std::string raw = bytesOf(a);
        const std::string packed = gzip(raw);
        saveAndUnload({a}, true);
        urmLinkResolver::resetStatistics();

        uint32_t id = 0;
        ASSERT_EQ(loadAndWait("packed.daze", &id), PE_NO_ERROR);
        PDatabase* loaded = PLinkResolver::findDatabase(id);
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded->link("only"), nullptr);
        waitIdle();
        const urmLoadingStatistics statistics = urmLinkResolver::getStatistics();
        EXPECT_EQ(statistics.compressedBytes, packed.size());
        EXPECT_EQ(statistics.inflatedBytes, raw.size());
        EXPECT_GT(statistics.decompressionSeconds, 0.0);
        urmLinkResolver::resetStatistics();
        const urmLoadingStatistics zero = urmLinkResolver::getStatistics();
        EXPECT_EQ(zero.compressedBytes, 0u);
        EXPECT_EQ(zero.inflatedBytes, 0u);
        EXPECT_EQ(zero.parseSeconds, 0.0);
        EXPECT_EQ(zero.fullyLinkedSeconds, 0.0);
        loaded->releaseHold();
    }

    TEST_F(urmLoadThreadTest, AMissingInternalObjectOrACorruptFileFailsTheLoadAndRemovesTheDatabase)
    {
        PDatabase* a = create("broken.daze");
        PObject* holder = make(a, "holder");
        PObject* target = make(a, "targetobj");
        ASSERT_EQ(holder->addUserData(target, &PLinkHandlerLinkResolver::s_singleton), PE_NO_ERROR);
        std::string bytes = bytesOf(a);
        const std::size_t at = bytes.find("#targetobj");
        ASSERT_NE(at, std::string::npos);
        bytes[at + 9] = 'x';
        saveAndUnload({a});
        write("broken.daze", bytes);
        // A gzip stream whose trailer is intact but whose data is damaged: it never inflates.
        std::string text;
        for (int i = 0; i < 200; ++i)
            text += "scene line " + std::to_string(i) + ";";
        std::string corrupt = gzip(text);
        for (std::size_t i = 12; i + 8 < corrupt.size(); i += 7)
            corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
        write("corrupt.daze", corrupt);

        for (const char* name : {"broken.daze", "corrupt.daze", "absent.daze"})
        {
            SCOPED_TRACE(name);
            uint32_t id = 0;
            EXPECT_EQ(loadAndWait(name, &id), PE_FUNCTION_FAILED);
            EXPECT_EQ(PLinkResolver::findDatabaseByName(name), 0u);
        }
    }

    TEST_F(urmLoadThreadTest, ALinkToADatabaseThatFailsIsDroppedAndTheRequesterStillCompletes)
    {
        PDatabase* gone = create("gone.daze");
        PObject* x = make(gone, "x");
        PDatabase* a = create("survivor.daze");
        PObject* holder = make(a, "holder");
        PObject* local = make(a, "local");
        ASSERT_EQ(holder->addUserData(x, &PLinkHandlerLinkResolver::s_singleton), PE_NO_ERROR);
        ASSERT_EQ(local->addUserData(holder, &PLinkHandlerLinkResolver::s_singleton), PE_NO_ERROR);
        // Only the requester is written: the named database has no file.
        const std::string bytes = bytesOf(a);
        a->releaseAllLinks();
        ASSERT_EQ(PLinkResolver::unload(a->getId()), PE_NO_ERROR);
        ASSERT_EQ(PLinkResolver::unload(gone->getId()), PE_NO_ERROR);
        write("survivor.daze", bytes);

        uint32_t id = 0;
        ASSERT_EQ(loadAndWait("survivor.daze", &id), PE_NO_ERROR);
        PDatabase* loaded = PLinkResolver::findDatabase(id);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->getPendingLinkCount(), 0u);
        EXPECT_TRUE(loaded->isLinked());
        EXPECT_EQ(userData(loaded, "holder"), nullptr);
        EXPECT_EQ(userData(loaded, "local"), loaded->link("holder"));
        waitIdle();
        EXPECT_EQ(PLinkResolver::findDatabaseByName("gone.daze"), 0u);
        loaded->releaseHold();
    }

    TEST_F(urmLoadThreadTest, TwoDatabasesThatNameEachOtherBothBecomeLinked)
    {
        PDatabase* a = create("left.daze");
        PDatabase* b = create("right.daze");
        PObject* leftObject = make(a, "l");
        PObject* rightObject = make(b, "r");
        ASSERT_EQ(leftObject->addUserData(rightObject, &PLinkHandlerLinkResolver::s_singleton), PE_NO_ERROR);
        ASSERT_EQ(rightObject->addUserData(leftObject, &PLinkHandlerLinkResolver::s_singleton), PE_NO_ERROR);
        saveAndUnload({a, b});

        uint32_t id = 0;
        ASSERT_EQ(loadAndWait("left.daze", &id), PE_NO_ERROR);
        PDatabase* left = PLinkResolver::findDatabase(id);
        ASSERT_NE(left, nullptr);
        PObject* right = userData(left, "l");
        ASSERT_NE(right, nullptr);
        EXPECT_STREQ(right->getDatabase()->getName(), "right.daze");
        EXPECT_EQ(userData(right->getDatabase(), "r"), left->link("l"));
        EXPECT_TRUE(left->isLinked());
        EXPECT_TRUE(right->getDatabase()->isLinked());
        left->releaseHold();
    }

    TEST_F(urmLoadThreadTest, ConcurrentLoadsShareTheDatabaseTheyAllNameAndRaiseItsPriority)
    {
        PDatabase* common = create("common.daze");
        PObject* shared = make(common, "shared");
        std::vector<PDatabase*> databases;
        for (int i = 0; i < 4; ++i)
        {
            PDatabase* database = create(("user" + std::to_string(i) + ".daze").c_str());
            PObject* holder = make(database, "holder");
            EXPECT_EQ(holder->addUserData(shared, &PLinkHandlerLinkResolver::s_singleton), PE_NO_ERROR);
            databases.push_back(database);
        }
        databases.push_back(common);
        saveAndUnload(databases);

        std::vector<uint32_t> ids(4, 0);
        std::vector<PResult> results(4, PE_FUNCTION_FAILED);
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back(
                [&, i]
                {
                    const std::string name = "user" + std::to_string(i) + ".daze";
                    results[i] = loadAndWait(name.c_str(), &ids[i]);
                });
        for (std::thread& thread : threads)
            thread.join();
        PObject* first = nullptr;
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_EQ(results[i], PE_NO_ERROR) << i;
            PDatabase* database = PLinkResolver::findDatabase(ids[i]);
            ASSERT_NE(database, nullptr);
            PObject* target = userData(database, "holder");
            ASSERT_NE(target, nullptr) << i;
            EXPECT_STREQ(target->getName(), "shared");
            if (first == nullptr)
                first = target;
            EXPECT_EQ(target, first) << "one common database for every loader";
            database->releaseHold();
        }
    }

    TEST_F(urmLoadThreadTest, LoadingANameThatIsLoadingReturnsTheSameRecordAndRaisesItsPriority)
    {
        PDatabase* a = create("twice.daze");
        make(a, "only");
        saveAndUnload({a});
        // No loader task starts while the maximum is 0: the record stays in the pipeline.
        urmLinkResolver::setMaxLoaderTasks(0);
        int ownerA = 0;
        int ownerB = 0;
        urmDatabaseRecord* first = nullptr;
        urmDatabaseRecord* second = nullptr;
        uint32_t firstId = 0;
        uint32_t secondId = 0;
        urmLoadRequest request;
        request.outRecord = &first;
        request.outId = &firstId;
        request.name = "twice.daze";
        request.owner = &ownerA;
        request.priority = 1;
        request.bindObjects = 0;
        ASSERT_EQ(urmLinkResolver::loadDatabase(request), PE_NO_ERROR);
        request.outRecord = &second;
        request.outId = &secondId;
        request.owner = &ownerB;
        request.priority = 3;
        ASSERT_EQ(urmLinkResolver::loadDatabase(request), PE_NO_ERROR);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, second);
        EXPECT_EQ(firstId, secondId);
        EXPECT_EQ(first->priority, 3u);
        EXPECT_EQ(first->referenceCount, 3u);
        PDatabase* database = PLinkResolver::findDatabase(firstId);
        ASSERT_NE(database, nullptr);
        EXPECT_EQ(database->getIncomingLinkCount(), 2u);

        // A job of an unknown database starts a loader, which runs every queued job.
        urmLinkResolver::setMaxLoaderTasks(1);
        auto* kick = new urmFullyLinkedJob;
        urmLinkResolver::queueJob(kick, urmLinkResolver::getJobList(0, urmLinkResolver::EJobList_FullyLinked));
        for (int i = 0; i < 5000 && first->done.load() == 0; ++i)
            DAZEOS::sleep(1);
        EXPECT_EQ(first->done.load(), 1);
        EXPECT_EQ(first->failed.load(), 0);
        urmLinkResolver::releaseOwner(first, &ownerA);
        urmLinkResolver::releaseOwner(first, &ownerB);
        database->releaseHold();
        database->releaseHold();
    }

    TEST_F(urmLoadThreadTest, StatisticsRowsCoverEveryThreadOfTheTaskSystem)
    {
        urmLinkResolver::s_terminate();
        uthTaskManager::s_destroy();
        // More threads than the table's default rows: the main thread and sixteen workers.
        startTasks(16);
        ASSERT_EQ(urmLinkResolver::s_initialize(), PE_NO_ERROR);
        EXPECT_EQ(urmLinkResolver::getStatisticsRowCount(), 17u);
        urmLinkResolver::setMaxLoaderTasks(0);
        auto* job = new urmFullyLinkedJob;
        urmLinkResolver::queueJob(job, urmLinkResolver::getJobList(2, urmLinkResolver::EJobList_FullyLinked));
        // The last worker's record runs the job: its row is the last one of the table.
        uthWorkerThread* last = uthTaskManager::s_getInstance()->getRecord(16);
        ASSERT_NE(last, nullptr);
        ASSERT_EQ(last->getIndex(), 16u);
        urmFileLoaderTask task;
        task.doWork(last);
        EXPECT_GT(urmLinkResolver::getStatistics().fullyLinkedSeconds, 0.0);
        EXPECT_EQ(urmLinkResolver::popJob(), nullptr);
    }

    TEST(urmStatisticsTest, WithoutATaskSystemTheTableHasSixteenRows)
    {
        ASSERT_EQ(uthTaskManager::s_getInstance(), nullptr);
        ASSERT_EQ(urmLinkResolver::s_initialize(), PE_NO_ERROR);
        EXPECT_EQ(urmLinkResolver::getStatisticsRowCount(), 16u);
        EXPECT_EQ(sizeof(urmLoadingStatistics), 64u);
        urmLinkResolver::s_terminate();
    }
}
