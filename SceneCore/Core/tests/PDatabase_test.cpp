// Scene databases: filing objects, type lists, unique names, reserved names, pending links,
// identifier sets, observers and destruction.
#include "SceneCore/Core/PDatabase.h"

#include "SceneCore/Core/PFreeList.h"
#include "SceneCore/Core/PStringHeap2.h"
#include "SceneCore/Core/tests/PSceneTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace PDatabase_test
{
    using namespace DAZE;
    using namespace SceneTest;

    class DatabaseTest : public SceneFixture
    {
    };

    namespace
    {

        std::vector<std::string> sorted(std::vector<std::string> names)
        {
            std::sort(names.begin(), names.end());
            return names;
        }
    }

    TEST_F(DatabaseTest, ConstructionCopiesNameVersionsAndTakesIncreasingIds)
    {
        PDatabase first("alpha", "base/path");
        PDatabase second("beta");
        EXPECT_STREQ(first.getName(), "alpha");
        EXPECT_EQ(first.getNameHash(), PElement::hashName("alpha"));
        EXPECT_STREQ(first.getBasePath(), "base/path");
        EXPECT_EQ(second.getBasePath(), nullptr);
        EXPECT_EQ(second.getId(), first.getId() + 1);
        EXPECT_STREQ(first.getVersion(), "0.01.7596");
        EXPECT_EQ(first.getMinorVersion(), 5);
        EXPECT_STREQ(first.getFileVersion(), "36");
        EXPECT_EQ(first.getLowestFileVersion(), -1);
        EXPECT_EQ(first.getNextLayerId(), 1u);
        EXPECT_EQ(first.getNextTemporaryLayerId(), 10001u);
        EXPECT_STREQ(first.getUniqueNameTag(), "0");
        EXPECT_TRUE(first.isHeldByRequest());
        EXPECT_FALSE(first.isFullyLoaded());
        EXPECT_FALSE(first.isLinked());
        EXPECT_STREQ(PDatabase::s_element.getName(), "DAZEDATABASE");
        EXPECT_EQ(first.setBasePath(nullptr), PE_NULL_POINTER);
        EXPECT_EQ(first.setName(nullptr), PE_NULL_POINTER);
        EXPECT_EQ(first.setName("alpha"), PE_NO_ERROR);
        EXPECT_EQ(first.setName("gamma"), PE_NO_ERROR);
        EXPECT_STREQ(first.getName(), "gamma");
        EXPECT_TRUE(first.setLinked());
        EXPECT_FALSE(first.setLinked());
    }

    TEST_F(DatabaseTest, LevelDatabaseIsRecognisedNearTheEndOfTheName)
    {
        struct
        {
            const char* name;
            bool sle;
        } cases[] = {
            {"level.sle", true}, {"a/b/level.sle.bak", true},   {"x.sle1234", true},    {"x.sle12345", false},
            {"level.sl", false}, {"data.sle.extension", false}, {"data.sle.sle", true},
        };
        for (const auto& c : cases)
        {
            PDatabase database(c.name);
            EXPECT_EQ(database.isSle(), c.sle) << c.name;
        }
    }

    TEST_F(DatabaseTest, UniqueNameTag)
    {
        PDatabase database("tag");
        struct
        {
            uint32_t n;
            int32_t k;
            const char* tag;
        } cases[] = {{0, 0, "000"}, {37, 5, "115"}, {36 * 36 + 35, 12, "0Z12"}, {35 * 36 + 10, -1, "ZA-1"}, {5, 123456789, "05123456"}};
        for (const auto& c : cases)
        {
            database.setUniqueNameTag(c.n, c.k);
            EXPECT_STREQ(database.getUniqueNameTag(), c.tag);
        }
    }

    TEST_F(DatabaseTest, AddObjectRules)
    {
        PDatabase database("add");
        std::vector<std::string> log;
        RecordingObserver observer(&log);
        database.addObserver(&observer, false);
        PObject* object = make(database, "one");
        EXPECT_EQ(database.addObject(object), PE_NO_ERROR);
        EXPECT_EQ(log, (std::vector<std::string>{"added one"}));
        EXPECT_EQ(database.addObject(nullptr), PE_INVALID_VALUE);

        PObject* unnamed = new TestPlain(&database, "one");
        EXPECT_EQ(database.addObject(unnamed), PE_INVALID_VALUE);
        delete unnamed;

        // Same name set afterwards: listed, not indexed.
        PObject* twin = database.createObject(&TestPlain::s_element, "twin", nullptr);
        ASSERT_EQ(twin->setNameUnlinked("one", false), PE_NO_ERROR);
        EXPECT_EQ(database.addObject(twin), PE_NAME_EXISTS);
        EXPECT_TRUE(twin->isListed());
        EXPECT_FALSE(twin->getHashEntry().isInTree());
        EXPECT_EQ(database.link("one"), object);
        EXPECT_EQ(sorted(namesOfType(database, &PObject::s_element)), (std::vector<std::string>{"one", "one"}));

        log.clear();
        EXPECT_EQ(database.removeObject(object, true), PE_NO_ERROR);
        EXPECT_EQ(log, (std::vector<std::string>{"removed one"}));
        EXPECT_FALSE(database.isNameUsed("one"));
        EXPECT_EQ(database.link(nullptr), nullptr);
        EXPECT_EQ(database.addObject(twin), PE_NO_ERROR);
        EXPECT_EQ(database.link("one"), twin);
        delete object;
        database.removeObserver(&observer);
    }

    TEST_F(DatabaseTest, TypeWalkListsTypeAndSubtypesNewestFirst)
    {
        PDatabase database("types");
        make(database, "p1");
        make(database, "t1", &TestPooled::s_element);
        make(database, "c1", &TestChild::s_element);
        make(database, "t2", &TestPooled::s_element);
        make(database, "p2");
        make(database, "c2", &TestChild::s_element);

        EXPECT_EQ(namesOfType(database, &TestChild::s_element), (std::vector<std::string>{"c2", "c1"}));
        EXPECT_EQ(namesOfType(database, &TestPooled::s_element), (std::vector<std::string>{"t2", "t1", "c2", "c1"}));
        EXPECT_EQ(sorted(namesOfType(database, &PObject::s_element)), (std::vector<std::string>{"c1", "c2", "p1", "p2", "t1", "t2"}));
        EXPECT_TRUE(namesOfType(database, &TestAbstract::s_element).empty());

        // Walking by sentinels: the end of a type's own objects is the oldest of them.
        PDatabase::SListableWalk walk{&database, TestPlain::s_element.getListableIndex()};
        PListableLinks* end = nullptr;
        const int32_t next = database.nextListableSentinel(walk, &end);
        EXPECT_GT(next, walk.index);
        ASSERT_NE(end, nullptr);
        ASSERT_FALSE(end->isSentinel);
        EXPECT_STREQ(PObject::s_fromListableLinks(end)->getName(), "p1");

        EXPECT_EQ(database.getListableSentinel(-1), nullptr);
        EXPECT_EQ(database.getOrCreateListableSentinel(static_cast<int32_t>(PElement::getListableCount())), nullptr);
        EXPECT_EQ(database.getListableSentinel(TestAbstract::s_element.getListableIndex()), nullptr);
        PDatabaseListableSentinelNode* sentinel = database.getOrCreateListableSentinel(TestAbstract::s_element.getListableIndex());
        ASSERT_NE(sentinel, nullptr);
        EXPECT_EQ(sentinel->element, &TestAbstract::s_element);
        EXPECT_EQ(sentinel->depth, 1u);
    }

    TEST_F(DatabaseTest, ForEachObjectVisitsEveryBucketAndStops)
    {
        for (const char* name : {"plain", "level.sle"})
        {
            PDatabase database(name);
            std::vector<std::string> expected;
            for (int i = 0; i < 300; ++i)
            {
                const std::string objectName = "object" + std::to_string(i);
                make(database, objectName.c_str());
                expected.push_back(objectName);
            }
            std::vector<std::string> seen;
            database.forEachObject(
                [](PObject* object, void* context)
                {
                    static_cast<std::vector<std::string>*>(context)->push_back(object->getName());
                    return true;
                },
                &seen);
            EXPECT_EQ(sorted(seen), sorted(expected)) << name;
            int visits = 0;
            database.forEachObject([](PObject*, void* context) { return ++*static_cast<int*>(context) < 3; }, &visits);
            EXPECT_EQ(visits, 3);
            for (int i = 0; i < 300; i += 7)
                delete database.link(("object" + std::to_string(i)).c_str());
            for (int i = 0; i < 300; ++i)
                EXPECT_EQ(database.isNameUsed(("object" + std::to_string(i)).c_str()), i % 7 != 0);
        }
    }

    TEST_F(DatabaseTest, MakeUniqueName)
    {
        PDatabase database("unique");
        char buffer[64];
        EXPECT_EQ(database.makeUniqueName(nullptr, 64, "x", 5), PE_NULL_POINTER);
        EXPECT_EQ(database.makeUniqueName(buffer, 64, nullptr, 5), PE_NULL_POINTER);
        EXPECT_EQ(database.makeUniqueName(buffer, 10, "abc", 5), PE_INSUFFICIENT_DATA);
        EXPECT_EQ(database.makeUniqueName(buffer, 12, "abc", 5), PE_NO_ERROR);
        EXPECT_STREQ(buffer, "abc");

        make(database, "base");
        ASSERT_EQ(database.makeUniqueName(buffer, 64, "base", 1000), PE_NO_ERROR);
        std::string first = buffer;
        EXPECT_EQ(first.rfind("base$0", 0), 0u);
        for (char c : first.substr(6))
            EXPECT_TRUE(c >= 'A' && c <= 'P') << first;
        make(database, first.c_str());

        // A name that already carries such a suffix loses it first.
        ASSERT_EQ(database.makeUniqueName(buffer, 64, first.c_str(), 1000), PE_NO_ERROR);
        EXPECT_EQ(std::string(buffer).rfind("base$0", 0), 0u);
        EXPECT_NE(first, buffer);
        EXPECT_FALSE(database.isNameUsed(buffer));

        // With a tag other than "0" even a free base gets a suffix.
        database.setUniqueNameTag(37, 2);
        ASSERT_EQ(database.makeUniqueName(buffer, 64, "free", 1000), PE_NO_ERROR);
        EXPECT_EQ(std::string(buffer).rfind("free$112", 0), 0u);
    }

    TEST_F(DatabaseTest, MakeUniqueNameAvoidsReservedNamesAndGivesUp)
    {
        PDatabase database("reserved");
        PObjectHashEntry entry;
        PDatabase::s_initReservedEntry(entry, "held");
        EXPECT_EQ(database.addReservedName(&entry), PE_NO_ERROR);
        EXPECT_EQ(database.addReservedName(&entry), PE_FUNCTION_FAILED);
        PObjectHashEntry same;
        PDatabase::s_initReservedEntry(same, "held");
        EXPECT_EQ(database.addReservedName(&same), PE_NAME_EXISTS);
        EXPECT_FALSE(same.isInTree());
        PObjectHashEntry unnamed;
        PDatabase::s_initReservedEntry(unnamed, nullptr);
        EXPECT_EQ(database.addReservedName(&unnamed), PE_INVALID_VALUE);
        EXPECT_TRUE(database.isReservedName("held"));
        EXPECT_FALSE(database.isNameUsed("held"));

        char buffer[64];
        ASSERT_EQ(database.makeUniqueName(buffer, 64, "held", 1000), PE_NO_ERROR);
        EXPECT_NE(std::string(buffer), "held");
        // Every try hits a taken name: the candidate is made taken before each call.
        make(database, buffer);
        const std::string taken = buffer;
        EXPECT_EQ(database.makeUniqueName(buffer, 64, "held", 0), PE_RESOURCE_UNAVAILABLE);

        EXPECT_EQ(database.removeReservedName(&entry), PE_NO_ERROR);
        EXPECT_EQ(database.removeReservedName(&entry), PE_FUNCTION_FAILED);
        EXPECT_FALSE(database.isReservedName("held"));
        (void)taken;
    }

    TEST_F(DatabaseTest, MakeUniqueNameNeverWritesPastTheBuffer)
    {
        PDatabase database("bounds");
        database.setUniqueNameTag(1295, 999999);
        ASSERT_EQ(std::strlen(database.getUniqueNameTag()), 8u);
        make(database, "abcd");
        char buffer[14];
        std::memset(buffer, 'x', sizeof(buffer));
        // "abcd" + 8 fits the size check, but '$' and an 8-character tag do not.
        EXPECT_EQ(database.makeUniqueName(buffer, 13, "abcd", 3), PE_INSUFFICIENT_DATA);
        EXPECT_EQ(buffer[13], 'x');
    }

    TEST_F(DatabaseTest, UniqueNameHelperFormatsAndUsesHeapForLongNames)
    {
        PDatabase database("helper");
        make(database, "node7");
        PDatabaseUniqueNameHelper formatted(&database, "node%d", 7);
        ASSERT_NE(formatted.getName(), nullptr);
        EXPECT_EQ(std::string(formatted).rfind("node7$0", 0), 0u);
        PDatabaseUniqueNameHelper literal(&database, "plain");
        EXPECT_STREQ(literal, "plain");
        const std::string longName(200, 'q');
        PDatabaseUniqueNameHelper heap(&database, "%s", longName.c_str());
        EXPECT_EQ(std::string(heap), longName);
        PDatabaseUniqueNameHelper none(nullptr, "x");
        EXPECT_EQ(none.getName(), nullptr);
    }

    TEST_F(DatabaseTest, PendingLinkCount)
    {
        PDatabase database("pending");
        EXPECT_EQ(database.release(), PE_INSUFFICIENT_DATA);
        database.addRef();
        database.addRef();
        EXPECT_EQ(database.getPendingLinkCount(), 2u);
        EXPECT_EQ(database.release(), PE_NO_ERROR);
        EXPECT_EQ(database.release(), PE_NO_ERROR);
        EXPECT_EQ(database.getPendingLinkCount(), 0u);
        EXPECT_EQ(database.release(), PE_INSUFFICIENT_DATA);
    }

    TEST_F(DatabaseTest, IdentifierSetsCountListAndSwitchToBuckets)
    {
        PDatabase database("sets");
        EXPECT_EQ(database.addDependent(7), PE_NO_ERROR);
        EXPECT_EQ(database.addDependent(7), PE_NO_ERROR);
        EXPECT_EQ(database.getDependentCount(), 1u);
        EXPECT_EQ(database.getIncomingLinkCount(), 2u);
        EXPECT_EQ(database.removeDependent(8), PE_FUNCTION_FAILED);
        EXPECT_EQ(database.removeDependent(7), PE_NO_ERROR);
        EXPECT_EQ(database.getDependentCount(), 1u);
        EXPECT_EQ(database.removeDependent(7), PE_NO_ERROR);
        EXPECT_EQ(database.getDependentCount(), 0u);
        EXPECT_EQ(database.getIncomingLinkCount(), 0u);
        EXPECT_EQ(database.removeDependency(1), PE_FUNCTION_FAILED);

        std::vector<uint32_t> expected;
        for (uint32_t id = 1000; id < 1000 + 120; ++id)
        {
            ASSERT_EQ(database.addDependency(id), PE_NO_ERROR);
            expected.push_back(id);
        }
        EXPECT_EQ(database.getDependencyCount(), 120u);
        std::vector<uint32_t> listed(120);
        EXPECT_EQ(database.getDependencies(listed.data(), 120), PE_NO_ERROR);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, expected);
        uint32_t small[5] = {};
        EXPECT_EQ(database.getDependencies(small, 5), PE_INSUFFICIENT_DATA);
        EXPECT_NE(small[4], 0u);
        EXPECT_EQ(database.getDependencies(nullptr, 5), PE_NULL_POINTER);
        for (uint32_t id = 1000; id < 1000 + 120; id += 2)
            ASSERT_EQ(database.removeDependency(id), PE_NO_ERROR);
        EXPECT_EQ(database.getDependencyCount(), 60u);
        EXPECT_EQ(database.removeDependency(1000), PE_FUNCTION_FAILED);
        EXPECT_EQ(database.removeDependency(1001), PE_NO_ERROR);
    }

    TEST_F(DatabaseTest, DependencyPoolReturnsToEmpty)
    {
        {
            PDatabase database("pool");
            for (uint32_t id = 1; id <= 60; ++id)
                database.addDependent(id);
        }
        EXPECT_EQ(PDatabase::s_reportDependencyPool(true), PE_NO_ERROR);
        PDatabase::s_purgeDependencyPool();
    }

    TEST_F(DatabaseTest, RootNodesOnlyForRootNodeType)
    {
        PDatabase database("roots");
        PObject* object = make(database, "notARoot");
        EXPECT_EQ(database.addRootNode(object), PE_INVALID_VALUE);
        EXPECT_EQ(database.removeRootNode(object), PE_INVALID_VALUE);
        EXPECT_EQ(database.addRootNode(nullptr), PE_INVALID_VALUE);
        EXPECT_EQ(database.getRootNodeCount(), 0u);
    }

    TEST_F(DatabaseTest, FixupAllObjectsReturnsFirstFailureAndCallsHook)
    {
        PDatabase database("fixup");
        TestPooled* a = make<TestPooled>(database, "a", &TestPooled::s_element);
        TestPooled* b = make<TestPooled>(database, "b", &TestPooled::s_element);
        b->fixupResult = PE_LINK_FAILED;
        a->fixupResult = PE_LINK_FAILED;
        static PDatabase* s_hooked = nullptr;
        PDatabase::s_setAfterLinkHook([](PDatabase* db) { s_hooked = db; });
        EXPECT_EQ(database.fixupAllObjects(), PE_LINK_FAILED);
        PDatabase::s_setAfterLinkHook(nullptr);
        EXPECT_EQ(a->fixupCount, 1);
        EXPECT_EQ(b->fixupCount, 1);
        EXPECT_EQ(s_hooked, &database);
        EXPECT_EQ(database.countLayers(), 0u);
        database.purgePools();
    }

    TEST_F(DatabaseTest, DestructionDeletesObjectsAndLeavesOwnedOnesToTheirOwner)
    {
        std::vector<std::string> log;
        auto* owned = new RecordingObserver(&log);
        RecordingObserver kept(&log);
        PFreeList* pool = nullptr;
        const uint32_t userDataInUse = PObject::s_getUserDataPool()->getInUseCount();
        {
            auto database = std::make_unique<PDatabase>("doomed");
            auto* owner = make<TestPooled>(*database, "owner", &TestPooled::s_element);
            PObject* child = make(*database, "ownedObject");
            child->setOwnerObject(owner);
            owner->ownedChild = child;
            make(*database, std::string(80, 'h').c_str())->addUserData(owner, nullptr);
            make<TestPooled>(*database, "pooled", &TestPooled::s_element);
            // Listed but never indexed: goes with the database too.
            PObject* twin = database->createObject(&TestPooled::s_element, "twin", nullptr);
            twin->setNameUnlinked("owner", false);
            EXPECT_EQ(database->addObject(twin), PE_NAME_EXISTS);
            pool = database->getOrCreateTypePool(&TestPooled::s_element);
            EXPECT_EQ(pool->getInUseCount(), 3u);
            database->addObserver(owned, true);
            database->addObserver(&kept, false);
            log.clear();
        }
        // Every object is reported removed once to each observer, under the placeholder name.
        EXPECT_EQ(std::count(log.begin(), log.end(), "removed objectBeingLoaded"), 2 * 5);
        EXPECT_EQ(std::count(log.begin(), log.end(), "deleted"), 1);
        EXPECT_EQ(kept.getDatabase(), nullptr);
        EXPECT_FALSE(kept.isRegistered());
        EXPECT_EQ(PObject::s_getUserDataPool()->getInUseCount(), userDataInUse);
    }

    TEST_F(DatabaseTest, InternalDatabaseIsMadeOnceAndFullyLoaded)
    {
        const uint32_t id = PDatabase::s_getInternalDatabase();
        EXPECT_EQ(PDatabase::s_getInternalDatabase(), id);
        PDatabase* internal = PDatabase::s_getInternalDatabasePointer();
        EXPECT_STREQ(internal->getName(), "DAZEInternalDatabase");
        EXPECT_TRUE(internal->isFullyLoaded());
        internal->waitUntilFullyLoaded();
    }

    TEST_F(DatabaseTest, ThreadWaitUntilFullyLoadedReturnsAfterTheFlagIsSet)
    {
        PDatabase database("waiting");
        std::atomic<bool> done{false};
        std::thread waiter(
            [&]
            {
                database.waitUntilFullyLoaded();
                done = true;
            });
        EXPECT_FALSE(done.load() && !database.isFullyLoaded());
        database.setFullyLoaded();
        waiter.join();
        EXPECT_TRUE(done.load());
    }

    TEST_F(DatabaseTest, ConcurrentIdentifierSetsAndPendingCountsStayExact)
    {
        PDatabase a("concurrentA");
        PDatabase b("concurrentB");
        auto work = [](PDatabase* database)
        {
            for (uint32_t i = 0; i < 200; ++i)
            {
                database->addRef();
                database->addDependent(i % 70);
                database->release();
            }
            for (uint32_t i = 0; i < 200; ++i)
                database->removeDependent(i % 70);
        };
        std::thread t1(work, &a), t2(work, &b), t3(work, &a);
        t1.join();
        t2.join();
        t3.join();
        EXPECT_EQ(a.getPendingLinkCount(), 0u);
        EXPECT_EQ(a.getDependentCount(), 0u);
        EXPECT_EQ(b.getDependentCount(), 0u);
        EXPECT_EQ(a.getIncomingLinkCount(), 0u);
    }

    TEST_F(DatabaseTest, OwnReadLockMask)
    {
        PDatabase database("mask");
        database.addOwnReadLockBits(0x5);
        database.removeOwnReadLockBits(0x1);
        EXPECT_EQ(database.getOwnReadLockMask(), 0x4u);
        // The read-lock mask is the lock's reader bits, whoever took them.
        EXPECT_EQ(database.getReadLockMask(), 0u);
        ASSERT_TRUE(database.getLock().readLock(0x10));
        ASSERT_TRUE(database.getLock().readLock(0x20));
        EXPECT_EQ(database.getReadLockMask(), 0x30u);
        database.getLock().releaseReadLock(0x10);
        EXPECT_EQ(database.getReadLockMask(), 0x20u);
        database.getLock().releaseReadLock(0x20);
        EXPECT_EQ(database.getReadLockMask(), 0u);
        EXPECT_TRUE(database.getLock().tryWriteLock());
        database.getLock().releaseWriteLock();
    }

    TEST_F(DatabaseTest, LinkResolverIsToldOfCompletedLinksAndReadLockChanges)
    {
        static std::vector<std::string> s_calls;
        s_calls.clear();
        PDatabase::s_setLinkResolverHooks({[](PDatabase*) { s_calls.push_back("done"); },
                                           [](PDatabase*, uint32_t id) { s_calls.push_back("lock " + std::to_string(id)); },
                                           [](PDatabase*) { s_calls.push_back("drop"); }});
        PDatabase database("hooks");
        database.addRef();
        database.addRef();
        database.release();
        EXPECT_TRUE(s_calls.empty());
        database.release();
        EXPECT_EQ(s_calls, (std::vector<std::string>{"done"}));

        s_calls.clear();
        database.addDependency(5);
        database.addDependent(6);
        database.removeDependent(6);
        EXPECT_TRUE(s_calls.empty());
        ASSERT_TRUE(database.getLock().readLock(0x2));
        database.addDependency(5);
        database.addDependency(9);
        database.addDependent(6);
        database.addDependent(6);
        database.removeDependent(6);
        database.removeDependent(6);
        EXPECT_EQ(s_calls, (std::vector<std::string>{"lock 9", "drop"}));
        database.getLock().releaseReadLock(0x2);
        PDatabase::s_setLinkResolverHooks({nullptr, nullptr, nullptr});
    }

    TEST_F(DatabaseTest, RequestRecordStartsAsALoadWithOneReference)
    {
        auto* request = new PDatabaseRequest();
        EXPECT_EQ(request->kind, 1u);
        EXPECT_EQ(request->referenceCount.load(), 1u);
        EXPECT_EQ(request->getElement()->getName(), nullptr);
        EXPECT_EQ(request->getElement()->getParent(), &PBase::s_element);
        ASSERT_NE(request->completionEvent.getRecord(), nullptr);
        bool isSet = true;
        EXPECT_EQ(DAZEOS::isEventSet(request->completionEvent.getRecord(), &isSet), PE_NO_ERROR);
        EXPECT_FALSE(isSet);
        request->name = static_cast<char*>(PStringHeap2::s_allocate(8, "test", __LINE__));
        std::strcpy(request->name, "level");
        delete request;
    }
}
