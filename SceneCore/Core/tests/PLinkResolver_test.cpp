// The link resolver: registry and lookup by base name, loading through the search directories with
// a loader installed by the test, links between databases, pending links, read and write locks,
// the database request queue and the loading threads.
#include "SceneCore/Core/PLinkResolver.h"

#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PFreeList.h"
#include "SceneCore/Core/PLinkProxy.h"
#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/tests/PSceneTestSupport.h"

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace PLinkResolver_test
{
    using namespace DAZE;
    using namespace SceneTest;

    // Databases the test loader loaded, and link slots it fills.
    std::vector<std::string> s_loaded;
    PObject* s_slots[64];
    uint32_t s_slotCount = 0;
    PResult s_loadResult = PE_NO_ERROR;
    PEventRecord* s_linkedEvent = nullptr;
    std::atomic<int> s_linkedCount{0};

    // Each line names an object; "name=text" also links the object by name through the handler.
    PResult testLoader(PDatabase* database, PStream* stream, PLinkResolverLoadHandler* handler)
    {
        s_loaded.emplace_back(database->getName());
        if (s_loadResult != PE_NO_ERROR)
            return s_loadResult;
        uint32_t size = 0;
        char* text = static_cast<char*>(PStream::s_readAll(stream, &size, true, false));
        std::string all(text);
        PFree(text);
        std::size_t start = 0;
        while (start < all.size())
        {
            std::size_t end = all.find('\n', start);
            if (end == std::string::npos)
                end = all.size();
            const std::string line = all.substr(start, end - start);
            start = end + 1;
            if (line.empty())
                continue;
            const std::size_t equals = line.find('=');
            const std::string name = line.substr(0, equals);
            PObject* object = database->createObject(&TestPlain::s_element, name.c_str(), nullptr);
            database->addObject(object);
            if (equals != std::string::npos)
            {
                PLinkProxy<PObject> proxy(&s_slots[s_slotCount++]);
                const PResult result = handler->link(object, line.substr(equals + 1).c_str(), &proxy);
                if (result != PE_NO_ERROR)
                    return result;
            }
        }
        return PE_NO_ERROR;
    }

    class LinkResolverTest : public LinkResolverFixture
    {
    protected:
        void SetUp() override
        {
            LinkResolverFixture::SetUp();
            PLinkResolver::s_setDatabaseLoader(testLoader);
            s_loaded.clear();
            std::memset(s_slots, 0, sizeof(s_slots));
            s_slotCount = 0;
            s_loadResult = PE_NO_ERROR;
            s_linkedCount = 0;
            m_liveBefore = PDatabase::s_getLiveDatabaseCount();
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

        uint32_t m_liveBefore = 0;
    };

    struct SCollect : PLinkRequestVisitor
    {
        std::vector<std::pair<std::string, uint32_t>> seen;
        bool visit(PLinkRequestBase* request, uint32_t kind) override
        {
            seen.emplace_back(request->m_name != nullptr ? request->m_name : "", kind);
            return true;
        }
    };

    TEST_F(LinkResolverTest, NamesHashFrom1973AndAreFoundByTheirBaseName)
    {
        EXPECT_EQ(PLinkResolver::hashName(""), 1973u);
        EXPECT_EQ(PLinkResolver::hashName("a"), 1973u * 33u + 1u);
        // Only the low five bits of each byte count: 'A' and 'a' hash alike.
        EXPECT_EQ(PLinkResolver::hashName("A"), PLinkResolver::hashName("a"));
        PDatabase* database = create("a.daze");
        ASSERT_NE(database, nullptr);
        EXPECT_EQ(database->getNameHash(), PLinkResolver::hashName("a.daze"));
        const char* names[] = {"a.daze", "levels/a.daze", "other\\a.daze", "x/y\\a.daze#object"};
        for (const char* name : names)
        {
            uint32_t id = 99;
            EXPECT_EQ(PLinkResolver::getDatabase(&id, name, nullptr, false), PE_NO_ERROR) << name;
            EXPECT_EQ(id, database->getId()) << name;
        }
        uint32_t id = 99;
        EXPECT_EQ(PLinkResolver::getDatabase(&id, "b.daze", nullptr, false), PE_NOT_FOUND);
        EXPECT_EQ(id, 0u);
        EXPECT_EQ(PLinkResolver::getDatabase(nullptr, "a", nullptr, false), PE_NULL_POINTER);
        EXPECT_EQ(PLinkResolver::findDatabaseByName("a.daze"), database->getId());
        EXPECT_EQ(PLinkResolver::findDatabaseByName("levels/a.daze"), 0u);
    }

    TEST_F(LinkResolverTest, CreateRegisterRenameCountAndIterate)
    {
        const uint32_t before = PLinkResolver::getDatabaseCount();
        PDatabase* a = create("one");
        PDatabase* b = create("two");
        PResult result = PE_NO_ERROR;
        EXPECT_EQ(PLinkResolver::createDatabase("one", nullptr, &result), a->getId());
        EXPECT_EQ(result, PE_NAME_EXISTS);
        EXPECT_EQ(PLinkResolver::createDatabaseLocked(nullptr, nullptr, nullptr, &result), nullptr);
        EXPECT_EQ(result, PE_NULL_POINTER);
        EXPECT_EQ(PLinkResolver::getDatabaseCount(), before + 2);
        EXPECT_EQ(PLinkResolver::registerDatabase(nullptr), PE_NULL_POINTER);
        EXPECT_EQ(PLinkResolver::registerDatabase(a), PE_NAME_EXISTS);
        // A database built directly registers itself and leaves the registry when deleted.
        {
            PDatabase direct("direct");
            EXPECT_EQ(PLinkResolver::findDatabaseByName("direct"), direct.getId());
            EXPECT_EQ(PLinkResolver::findDatabase(direct.getId()), &direct);
            // A second database of a taken name is not registered.
            PDatabase twin("direct");
            EXPECT_EQ(PLinkResolver::findDatabase(twin.getId()), nullptr);
        }
        EXPECT_EQ(PLinkResolver::findDatabaseByName("direct"), 0u);

        EXPECT_EQ(PLinkResolver::setDatabaseName(b, "one"), PE_NAME_EXISTS);
        EXPECT_EQ(PLinkResolver::setDatabaseName(b, "renamed"), PE_NO_ERROR);
        EXPECT_EQ(PLinkResolver::findDatabaseByName("two"), 0u);
        EXPECT_EQ(PLinkResolver::findDatabaseByName("renamed"), b->getId());
        EXPECT_STREQ(b->getName(), "renamed");

        std::vector<uint32_t> ids;
        for (uint32_t id = PLinkResolver::getNextDatabaseID(0); id != 0; id = PLinkResolver::getNextDatabaseID(id))
            ids.push_back(id);
        ASSERT_GE(ids.size(), 2u);
        EXPECT_EQ(ids[ids.size() - 2], a->getId());
        EXPECT_EQ(ids.back(), b->getId());
        EXPECT_EQ(PLinkResolver::getNextDatabaseID(b->getId()), 0u);
    }

    TEST_F(LinkResolverTest, UniqueDatabaseNamesAppendTheCounter)
    {
        char buffer[16];
        EXPECT_EQ(PLinkResolver::makeUniqueDatabaseName(nullptr, "x", 16, 1), PE_NULL_POINTER);
        EXPECT_EQ(PLinkResolver::makeUniqueDatabaseName(buffer, "free", sizeof(buffer), 0), PE_NO_ERROR);
        EXPECT_STREQ(buffer, "free");
        EXPECT_EQ(PLinkResolver::makeUniqueDatabaseName(buffer, "sixteen-letters!", sizeof(buffer), 1), PE_INSUFFICIENT_DATA);
        create("taken");
        EXPECT_EQ(PLinkResolver::makeUniqueDatabaseName(buffer, "taken", sizeof(buffer), 0), PE_RESOURCE_UNAVAILABLE);
        ASSERT_EQ(PLinkResolver::makeUniqueDatabaseName(buffer, "taken", sizeof(buffer), 5), PE_NO_ERROR);
        EXPECT_EQ(std::strncmp(buffer, "taken", 5), 0);
        EXPECT_GT(std::strlen(buffer), 5u);
        EXPECT_EQ(PLinkResolver::findDatabaseByName(buffer), 0u);
        char tiny[6];
        EXPECT_EQ(PLinkResolver::makeUniqueDatabaseName(tiny, "taken", sizeof(tiny), 5), PE_INSUFFICIENT_DATA);
    }

    TEST_F(LinkResolverTest, LoadingFindsTheFileAndRegistersTheNameAsGiven)
    {
        s_servedFiles["data/levels/a.daze"] = "object\n";
        ASSERT_EQ(PLinkResolver::addSearchPath("data", false), PE_NO_ERROR);
        uint32_t id = 0;
        ASSERT_EQ(PLinkResolver::getDatabase(&id, "levels/a.daze", nullptr, true), PE_NO_ERROR);
        PDatabase* database = PLinkResolver::findDatabase(id);
        ASSERT_NE(database, nullptr);
        EXPECT_STREQ(database->getName(), "levels/a.daze");
        EXPECT_STREQ(database->getBasePath(), "data/levels");
        EXPECT_TRUE(database->isFullyLoaded());
        EXPECT_FALSE(database->isHeldByRequest());
        EXPECT_NE(database->link("object"), nullptr);
        EXPECT_EQ(s_askedPaths, (std::vector<std::string>{"data/levels/a.daze"}));
        // The base name "a.daze" is not registered, so the file is opened again and the name found.
        uint32_t again = 0;
        EXPECT_EQ(PLinkResolver::getDatabase(&again, "levels/a.daze", nullptr, true), PE_NAME_EXISTS);
        EXPECT_EQ(again, id);
        EXPECT_EQ(s_askedPaths.size(), 2u);
        EXPECT_EQ(PLinkResolver::getDatabase(&again, "levels/missing.daze", nullptr, true), PE_FILE_NOT_FOUND);
        EXPECT_EQ(again, 0u);
    }

    TEST_F(LinkResolverTest, FailedLoadLeavesNothingRegistered)
    {
        s_servedFiles["d/bad.daze"] = "x\n";
        PLinkResolver::addSearchPath("d", false);
        const uint32_t count = PLinkResolver::getDatabaseCount();
        const struct
        {
            PResult loadResult;
            bool loader;
            PResult expected;
        } cases[] = {{PE_CORRUPT_DATA, true, PE_CORRUPT_DATA}, {PE_NO_ERROR, false, PE_ACCESS_DENIED}};
        for (const auto& c : cases)
        {
            s_loadResult = c.loadResult;
            PLinkResolver::s_setDatabaseLoader(c.loader ? testLoader : nullptr);
            uint32_t id = 5;
            EXPECT_EQ(PLinkResolver::getDatabase(&id, "bad.daze", nullptr, true), c.expected);
            EXPECT_EQ(id, 0u);
            EXPECT_EQ(PLinkResolver::getDatabaseCount(), count);
            EXPECT_EQ(PDatabase::s_getLiveDatabaseCount(), m_liveBefore);
        }
        PMemoryStream stream(const_cast<char*>("y\n"), 2, false, true);
        uint32_t id = 0;
        EXPECT_EQ(PLinkResolver::loadIntoDatabase(12345, &stream), PE_RESOURCE_UNAVAILABLE);
        PLinkResolver::s_setDatabaseLoader(testLoader);
        s_loadResult = PE_NO_ERROR;
        ASSERT_EQ(PLinkResolver::loadDatabase(&id, "stream.daze", &stream), PE_NO_ERROR);
        EXPECT_NE(PLinkResolver::findDatabase(id)->link("y"), nullptr);
    }

    TEST_F(LinkResolverTest, OpenFileTriesFirstChoiceOwnDirectoryThenFallback)
    {
        PLinkResolver::addSearchPath("first", true);
        PLinkResolver::addSearchPath("drive:", true);
        PLinkResolver::addSearchPath("fallback", false);
        PDatabase requester("req", "own/dir");
        EXPECT_EQ(PLinkResolver::openFile("sub\\f.daze", 1, &requester), nullptr);
        EXPECT_EQ(s_askedPaths,
                  (std::vector<std::string>{"first/sub/f.daze", "drive:sub/f.daze", "own/dir/sub/f.daze", "fallback/sub/f.daze"}));
        s_askedPaths.clear();
        EXPECT_EQ(PLinkResolver::openFile("f.daze", 1, nullptr), nullptr);
        EXPECT_EQ(s_askedPaths, (std::vector<std::string>{"first/f.daze", "drive:f.daze", "fallback/f.daze"}));
        s_askedPaths.clear();
        // A path with ':' is opened as it is, its separators turned into '/'.
        EXPECT_EQ(PLinkResolver::openFile("c:\\x\\f.daze", 1, nullptr), nullptr);
        EXPECT_EQ(s_askedPaths, (std::vector<std::string>{"c:/x/f.daze"}));
        s_servedFiles["fallback/f.daze"] = "";
        PStream* stream = PLinkResolver::openFile("f.daze", 1, nullptr);
        ASSERT_NE(stream, nullptr);
        PStream::s_closeAndDelete(&stream);

        EXPECT_EQ(PLinkResolver::removeSearchPath("drive:"), PE_NO_ERROR);
        EXPECT_EQ(PLinkResolver::removeSearchPath("drive:"), PE_INVALID_VALUE);
        const char* interned = PLinkResolver::internString("dir");
        EXPECT_EQ(PLinkResolver::internString("dir"), interned);
        EXPECT_STREQ(interned, "dir");
    }

    TEST_F(LinkResolverTest, LinksAcrossDatabasesRecordDependenciesAndBlockUnload)
    {
        PDatabase* a = create("a");
        PDatabase* b = create("b");
        PObject* owner = make(*a, "owner");
        PObject* far = make(*b, "far");
        PObject* slot = nullptr;
        PLinkProxy<PObject> proxy(&slot);
        EXPECT_EQ(PLinkResolver::requestLink(&proxy, nullptr, far), PE_NULL_POINTER);
        // The link is the owner's user data, so it goes when the owner goes.
        ASSERT_EQ(owner->addUserData(far, nullptr), PE_NO_ERROR);
        EXPECT_EQ(owner->getFirstUserData(), far);
        EXPECT_EQ(a->getDependencyCount(), 1u);
        EXPECT_EQ(b->getIncomingLinkCount(), 1u);
        EXPECT_TRUE(PLinkResolver::dependsOn(a, b->getId()));
        EXPECT_FALSE(PLinkResolver::dependsOn(b, a->getId()));
        EXPECT_FALSE(PLinkResolver::dependsOn(a, 0));

        b->setHeldByRequest(true);
        EXPECT_EQ(PLinkResolver::unload(b->getId()), PE_INSUFFICIENT_INFORMATION);
        EXPECT_TRUE(b->isHeldByRequest());
        EXPECT_EQ(PLinkResolver::unload(999999), PE_NOT_FOUND);
        // Only an unheld database nobody links into goes: a first.
        EXPECT_TRUE(PLinkResolver::unloadUnreferencedDatabase());
        EXPECT_EQ(PLinkResolver::findDatabase(b->getId()), b);
        EXPECT_EQ(b->getIncomingLinkCount(), 0u);
        EXPECT_FALSE(PLinkResolver::unloadUnreferencedDatabase());
        b->setHeldByRequest(false);
        EXPECT_TRUE(PLinkResolver::unloadUnreferencedDatabase());
        EXPECT_EQ(PDatabase::s_getLiveDatabaseCount(), m_liveBefore);
    }

    TEST_F(LinkResolverTest, SettingWithinOneDatabaseAndClearingDropTheRightReferences)
    {
        PDatabase* a = create("a");
        PDatabase* b = create("b");
        PObject* owner = make(*a, "owner");
        PObject* b1 = make(*b, "b1");
        PObject* b2 = make(*b, "b2");
        PObject* a1 = make(*a, "a1");
        PObject* slot = nullptr;
        PLinkProxy<PObject> proxy(&slot);
        ASSERT_EQ(PLinkResolver::setLink(owner, &proxy, b1), PE_NO_ERROR);
        // Same target database: only the pointer changes.
        ASSERT_EQ(PLinkResolver::setLink(owner, &proxy, b2), PE_NO_ERROR);
        EXPECT_EQ(b->getIncomingLinkCount(), 1u);
        ASSERT_EQ(PLinkResolver::setLink(owner, &proxy, a1), PE_NO_ERROR);
        EXPECT_EQ(b->getIncomingLinkCount(), 0u);
        EXPECT_EQ(a->getDependencyCount(), 0u);
        ASSERT_EQ(PLinkResolver::setLink(owner, &proxy, b1), PE_NO_ERROR);
        ASSERT_EQ(PLinkResolver::resolveLinkNow(owner, "", &proxy, false), PE_NO_ERROR);
        EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(b->getIncomingLinkCount(), 0u);
        PObject* copy = nullptr;
        PLinkProxy<PObject> destination(&copy);
        slot = b2;
        EXPECT_EQ(PLinkResolver::copyLink(&proxy, &destination), PE_NO_ERROR);
        EXPECT_EQ(copy, b2);
    }

    TEST_F(LinkResolverTest, LinkByNameToAMissingOwnObjectWaitsAndResolvesLater)
    {
        PDatabase* a = create("a");
        PObject* owner = make(*a, "owner");
        PObject* slot = nullptr;
        PLinkProxy<PObject> proxy(&slot);
        EXPECT_EQ(PLinkResolver::requestLinkByName(nullptr, "#x", &proxy), PE_NULL_POINTER);
        EXPECT_EQ(PLinkResolver::requestLinkByName(owner, "", &proxy), PE_NO_ERROR);
        ASSERT_EQ(PLinkResolver::requestLinkByName(owner, "#later", &proxy), PE_NO_ERROR);
        EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(a->getPendingLinkCount(), 1u);
        EXPECT_EQ(PLinkResolver::countPendingLinks(a->getId()), 1u);
        EXPECT_FALSE(PLinkResolver::isLinkComplete(a));
        char name[16];
        ASSERT_EQ(PLinkResolver::findLinkName(&proxy, name, sizeof(name)), PE_NO_ERROR);
        EXPECT_STREQ(name, "#later");
        char small[4];
        EXPECT_EQ(PLinkResolver::findLinkName(&proxy, small, sizeof(small)), PE_INSUFFICIENT_DATA);

        PObject* later = make(*a, "later");
        PDatabase::s_setAfterLinkHook([](PDatabase*) { ++s_linkedCount; });
        EXPECT_EQ(PLinkResolver::resolvePendingLinksOfDatabase(a->getId()), PE_NO_ERROR);
        EXPECT_EQ(slot, later);
        EXPECT_EQ(a->getPendingLinkCount(), 0u);
        EXPECT_TRUE(a->isLinked());
        EXPECT_EQ(s_linkedCount.load(), 1);
        EXPECT_TRUE(PLinkResolver::isLinkComplete(a));
        EXPECT_EQ(PLinkResolver::findLinkName(&proxy, name, sizeof(name)), PE_NOT_FOUND);
        EXPECT_EQ(PLinkRequestBase::s_freeList->getInUseCount(), 0u);
    }

    TEST_F(LinkResolverTest, ClearingALinkGivesUpItsPendingRequest)
    {
        PDatabase* a = create("a");
        PObject* owner = make(*a, "owner");
        PObject* slot = nullptr;
        PLinkProxy<PObject> proxy(&slot);
        ASSERT_EQ(PLinkResolver::requestLinkByName(owner, "other.daze#x", &proxy), PE_NO_ERROR);
        EXPECT_EQ(a->getPendingLinkCount(), 1u);
        PLinkProxy<PObject> same(&slot);
        EXPECT_EQ(PObject::clearLink(owner, &same), PE_NO_ERROR);
        EXPECT_EQ(a->getPendingLinkCount(), 0u);
        EXPECT_EQ(PLinkResolver::countPendingLinks(a->getId()), 0u);
        EXPECT_EQ(PLinkRequestBase::s_freeList->getInUseCount(), 0u);
        // Nothing queued any more: a step does nothing.
        EXPECT_EQ(PLinkResolver::processOneRequest(), PE_NULL_POINTER);
    }

    TEST_F(LinkResolverTest, ResolvingLoadsTheNamedDatabaseAndDefaultsToObject)
    {
        s_servedFiles["d/lib.daze"] = "object\nnamed\n";
        PLinkResolver::addSearchPath("d", false);
        PDatabase* a = create("a");
        PObject* owner = make(*a, "owner");
        PObject* first = nullptr;
        PObject* second = nullptr;
        PLinkProxy<PObject> firstProxy(&first);
        PLinkProxy<PObject> secondProxy(&second);
        ASSERT_EQ(PLinkResolver::resolveLinkNow(owner, "lib.daze", &firstProxy, false), PE_NO_ERROR);
        ASSERT_EQ(PLinkResolver::resolveLinkNow(owner, "lib.daze#named", &secondProxy, false), PE_NO_ERROR);
        const uint32_t lib = PLinkResolver::findDatabaseByName("lib.daze");
        ASSERT_NE(lib, 0u);
        EXPECT_EQ(first, PLinkResolver::findDatabase(lib)->link("object"));
        EXPECT_EQ(second, PLinkResolver::findDatabase(lib)->link("named"));
        EXPECT_EQ(s_loaded, (std::vector<std::string>{"lib.daze"}));
        EXPECT_EQ(PLinkResolver::resolveLinkNow(owner, "lib.daze#absent", &secondProxy, false), PE_INVALID_VALUE);
        // A target of a type the pointer cannot hold counts as absent.
        TestPooled* typed = nullptr;
        PLinkProxy<TestPooled> typedProxy(&typed);
        EXPECT_EQ(PLinkResolver::resolveLinkNow(owner, "lib.daze#named", &typedProxy, false), PE_INVALID_VALUE);
        EXPECT_EQ(typed, nullptr);
    }

    TEST_F(LinkResolverTest, DatabaseNamesFromLinkTextsMustBeRelativeDataFileNames)
    {
        s_servedFiles["d/ok/x.daze"] = "object\n";
        PLinkResolver::addSearchPath("d", false);
        PDatabase* a = create("a");
        PObject* owner = make(*a, "owner");
        PObject* slot = nullptr;
        PLinkProxy<PObject> proxy(&slot);
        const char* refused[] = {"../x.daze#object", "ok/../../x.daze", "/etc/x.daze", "\\x.daze", "c:x.daze", "ok\\..\\x.daze#o"};
        for (const char* name : refused)
            EXPECT_EQ(PLinkResolver::resolveLinkNow(owner, name, &proxy, false), PE_INVALID_VALUE) << name;
        EXPECT_TRUE(s_askedPaths.empty());
        EXPECT_TRUE(PLinkResolver::isSafeDataFileName("a..b/x.daze", 11));
        EXPECT_EQ(PLinkResolver::resolveLinkNow(owner, "ok/x.daze", &proxy, false), PE_NO_ERROR);
        EXPECT_NE(slot, nullptr);
    }

    TEST_F(LinkResolverTest, FailedLinksStayCountedAndRetryKeepsTheCountExact)
    {
        PDatabase* a = create("a");
        PObject* owner = make(*a, "owner");
        PObject* slot = nullptr;
        PLinkProxy<PObject> proxy(&slot);
        ASSERT_EQ(PLinkResolver::requestLinkByName(owner, "#missing", &proxy), PE_NO_ERROR);
        EXPECT_EQ(PLinkResolver::processOneRequest(), PE_NEGATIVE_VALUE);
        SCollect collect;
        PLinkResolver::visitLinkRequests(&collect);
        EXPECT_EQ(collect.seen, (std::vector<std::pair<std::string, uint32_t>>{{"#missing", 1}}));
        EXPECT_EQ(a->getPendingLinkCount(), 1u);
        EXPECT_FALSE(a->isLinked());
        PLinkResolver::retryFailedLinks();
        EXPECT_EQ(a->getPendingLinkCount(), 1u);
        make(*a, "missing");
        EXPECT_EQ(PLinkResolver::processOneRequest(), PE_NO_ERROR);
        EXPECT_EQ(a->getPendingLinkCount(), 0u);
        EXPECT_TRUE(a->isLinked());
        EXPECT_EQ(PLinkResolver::processOneRequest(), PE_NULL_POINTER);
    }

    TEST_F(LinkResolverTest, PendingLinksIntoALoadedDatabaseResolveFromPendingAndFailed)
    {
        PDatabase* a = create("a");
        PObject* owner = make(*a, "owner");
        PObject* slots[3] = {};
        PLinkProxy<PObject> p0(&slots[0]), p1(&slots[1]), p2(&slots[2]);
        ASSERT_EQ(PLinkResolver::requestLinkByName(owner, "lv/t.daze#one", &p0), PE_NO_ERROR);
        ASSERT_EQ(PLinkResolver::requestLinkByName(owner, "t.daze", &p1), PE_NO_ERROR);
        // The first step finds no file and moves the newest request to the failed list.
        EXPECT_EQ(PLinkResolver::processOneRequest(), PE_NEGATIVE_VALUE);
        PDatabase* t = create("t.daze");
        PObject* one = make(*t, "one");
        PObject* object = make(*t, "object");
        EXPECT_EQ(PLinkResolver::resolvePendingLinksTo(t), PE_NO_ERROR);
        EXPECT_EQ(slots[0], one);
        EXPECT_EQ(slots[1], object);
        EXPECT_EQ(a->getPendingLinkCount(), 0u);
        ASSERT_EQ(PLinkResolver::requestLinkByName(owner, "t.daze#nope", &p2), PE_NO_ERROR);
        EXPECT_EQ(PLinkResolver::resolvePendingLinksTo(t), PE_INVALID_VALUE);
        SCollect collect;
        PLinkResolver::visitLinkRequests(PLinkResolver::EList_Failed, &collect);
        EXPECT_EQ(collect.seen, (std::vector<std::pair<std::string, uint32_t>>{{"t.daze#nope", 1}}));
    }

    TEST_F(LinkResolverTest, UnloadDeletesItsOwnRequestsAndKeepsOthers)
    {
        PDatabase* a = create("a");
        PDatabase* b = create("b");
        PObject* ownerA = make(*a, "owner");
        PObject* ownerB = make(*b, "owner");
        PObject* slots[3] = {};
        PLinkProxy<PObject> p0(&slots[0]), p1(&slots[1]), p2(&slots[2]);
        ASSERT_EQ(PLinkResolver::requestLinkByName(ownerA, "#gone", &p0), PE_NO_ERROR);
        EXPECT_EQ(PLinkResolver::processOneRequest(), PE_NEGATIVE_VALUE);
        ASSERT_EQ(PLinkResolver::requestLinkByName(ownerA, "x.daze", &p1), PE_NO_ERROR);
        ASSERT_EQ(PLinkResolver::requestLinkByName(ownerB, "a#owner", &p2), PE_NO_ERROR);
        EXPECT_EQ(PLinkResolver::unload(a->getId()), PE_NO_ERROR);
        SCollect collect;
        PLinkResolver::visitLinkRequests(&collect);
        EXPECT_EQ(collect.seen, (std::vector<std::pair<std::string, uint32_t>>{{"a#owner", 0}}));
        EXPECT_EQ(PLinkRequestBase::s_freeList->getInUseCount(), 1u);
    }

    TEST_F(LinkResolverTest, ReadLockTakesEveryDependencyOnce)
    {
        PDatabase* a = create("a");
        PDatabase* b = create("b");
        PDatabase* c = create("c");
        PObject* slots[3] = {};
        PLinkProxy<PObject> ab(&slots[0]), ac(&slots[1]), bc(&slots[2]);
        ASSERT_EQ(PLinkResolver::setLink(make(*a, "a1"), &ab, make(*b, "b1")), PE_NO_ERROR);
        ASSERT_EQ(PLinkResolver::setLink(make(*a, "a2"), &ac, make(*c, "c1")), PE_NO_ERROR);
        ASSERT_EQ(PLinkResolver::setLink(make(*b, "b2"), &bc, make(*c, "c2")), PE_NO_ERROR);
        {
            PDatabaseReadLock lock(a->getId(), true);
            ASSERT_EQ(lock.getDatabase(), a);
            const uint32_t bit = lock.getBit();
            ASSERT_NE(bit, 0u);
            for (PDatabase* each : {a, b, c})
                EXPECT_EQ(each->getLock().getReaderBits(), bit) << each->getName();
            EXPECT_EQ(a->getOwnReadLockMask(), bit);
            EXPECT_EQ(b->getOwnReadLockMask(), 0u);
            bool found = false;
            EXPECT_EQ(PLinkResolver::tryWriteLock(c->getId(), &found), nullptr);
            EXPECT_TRUE(found);
        }
        for (PDatabase* each : {a, b, c})
            EXPECT_EQ(each->getLock().getReaderBits(), 0u);
        EXPECT_EQ(PDatabaseReadLock::s_readLockAllocator.getMask(), 0u);
        PDatabaseReadLock none(424242, false);
        EXPECT_EQ(none.getDatabase(), nullptr);
        EXPECT_EQ(PDatabaseReadLock::s_readLockAllocator.getMask(), 0u);
        PDatabase* written = PLinkResolver::writeLock(b->getId(), true);
        EXPECT_EQ(written, b);
        EXPECT_EQ(b->getLock().getWriteDepth(), 1u);
        PLinkResolver::releaseWriteLock(written);
        bool found = true;
        EXPECT_EQ(PLinkResolver::tryWriteLock(777777, &found), nullptr);
        EXPECT_FALSE(found);
    }

    TEST_F(LinkResolverTest, LinkMadeWhileReadingLocksTheNewDependencyAndItsLossDropsIt)
    {
        PDatabase* a = create("a");
        PDatabase* b = create("b");
        PObject* owner = make(*a, "owner");
        PObject* target = make(*b, "target");
        PObject* slot = nullptr;
        PLinkProxy<PObject> proxy(&slot);
        PDatabaseReadLock lock(a->getId(), false);
        EXPECT_EQ(b->getLock().getReaderBits(), 0u);
        ASSERT_EQ(PLinkResolver::setLink(owner, &proxy, target), PE_NO_ERROR);
        EXPECT_EQ(b->getLock().getReaderBits(), lock.getBit());
        ASSERT_EQ(PObject::clearLink(owner, &proxy), PE_NO_ERROR);
        EXPECT_EQ(b->getLock().getReaderBits(), 0u);
        EXPECT_EQ(a->getLock().getReaderBits(), lock.getBit());
    }

    TEST_F(LinkResolverTest, BitAllocatorGivesTheLowestFreeBitAndZeroWhenFull)
    {
        PReadLockMaskAllocator bits;
        EXPECT_EQ(bits.allocate(), 1u);
        EXPECT_EQ(bits.allocate(), 2u);
        EXPECT_EQ(bits.allocate(), 4u);
        bits.free(2u);
        EXPECT_EQ(bits.allocate(), 2u);
        for (int i = 3; i < 32; ++i)
            EXPECT_EQ(bits.allocate(), 1u << i);
        EXPECT_EQ(bits.getMask(), 0xFFFFFFFFu);
        EXPECT_EQ(bits.allocate(), 0u);
        bits.free(1u << 20);
        EXPECT_EQ(bits.allocateWaiting(), 1u << 20);
    }

    TEST_F(LinkResolverTest, ThirtyThirdReaderWaitsForAFreeBitThread)
    {
        PDatabase* a = create("a");
        PReadLockMaskAllocator& bits = PDatabaseReadLock::s_readLockAllocator;
        for (int i = 0; i < 32; ++i)
            ASSERT_NE(bits.allocate(), 0u);
        struct SReader
        {
            PDatabase* database;
            std::atomic<uint32_t> seenBit{0};
            std::atomic<uint32_t> seenReaders{0};
        } reader{a};
        PHandle thread = nullptr;
        ASSERT_EQ(DAZEOS::createThread(
                      &thread, 0,
                      [](void* raw) -> uint32_t
                      {
                          auto* r = static_cast<SReader*>(raw);
                          PDatabaseReadLock lock(r->database->getId(), false);
                          r->seenBit = lock.getBit();
                          r->seenReaders = r->database->getLock().getReaderBits();
                          return 0;
                      },
                      &reader, 1, false, "reader", 0),
                  PE_NO_ERROR);
        while (bits.getWaiterCount() == 0)
            std::this_thread::yield();
        // The waiting reader has not read-locked without a bit.
        EXPECT_EQ(a->getLock().getReaderBits(), 0u);
        bits.free(1u << 7);
        uint32_t exitCode = 1;
        ASSERT_EQ(DAZEOS::joinThread(&thread, &exitCode), PE_NO_ERROR);
        DAZEOS::closeHandle(thread);
        EXPECT_EQ(reader.seenBit.load(), 1u << 7);
        EXPECT_EQ(reader.seenReaders.load(), 1u << 7);
        for (int i = 0; i < 32; ++i)
            if (i != 7)
                bits.free(1u << i);
        EXPECT_EQ(bits.getMask(), 0u);
    }

    TEST_F(LinkResolverTest, LoadRequestsMergeByNameAndSortByPriority)
    {
        for (const char* file : {"d/p4.daze", "d/n.daze", "d/q.daze"})
            s_servedFiles[file] = "object\n";
        PLinkResolver::addSearchPath("d", false);
        PDatabase* requester = create("req");
        PDatabaseRequest* r4 = nullptr;
        PDatabaseRequest* r10 = nullptr;
        PDatabaseRequest* r12 = nullptr;
        PDatabaseRequest* merged = nullptr;
        EXPECT_EQ(PLinkResolver::requestDatabaseLoad(&r4, nullptr, requester, 1), PE_NULL_POINTER);
        EXPECT_EQ(PLinkResolver::requestDatabaseLoad(&r4, "x", nullptr, 1), PE_NULL_POINTER);
        ASSERT_EQ(PLinkResolver::requestDatabaseLoad(&r4, "p4.daze", requester, 4), PE_NO_ERROR);
        ASSERT_EQ(PLinkResolver::requestDatabaseLoad(&r10, "n.daze", requester, 10), PE_NO_ERROR);
        ASSERT_EQ(PLinkResolver::requestDatabaseLoad(&r12, "q.daze", requester, 1000), PE_NO_ERROR);
        EXPECT_EQ(r12->priority, 255u);
        ASSERT_EQ(PLinkResolver::requestDatabaseLoad(&merged, "n.daze", requester, 12), PE_NO_ERROR);
        EXPECT_EQ(merged, r10);
        EXPECT_EQ(r10->referenceCount.load(), 2u);
        EXPECT_EQ(r10->priority, 10u);
        ASSERT_EQ(PLinkResolver::requestDatabaseLoad(&merged, "n.daze", requester, 3), PE_NO_ERROR);
        EXPECT_EQ(r10->referenceCount.load(), 3u);
        EXPECT_EQ(r10->priority, 3u);
        PDatabaseRequest* unload = nullptr;
        EXPECT_EQ(PLinkResolver::requestDatabaseUnload(&unload, 0, 1), PE_INVALID_VALUE);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(PLinkResolver::processOneRequest(), PE_NULL_POINTER);
        EXPECT_EQ(s_loaded, (std::vector<std::string>{"n.daze", "p4.daze", "q.daze"}));
        for (PDatabaseRequest* request : {r4, r10, r12})
        {
            EXPECT_EQ(request->done, 1u);
            EXPECT_EQ(request->result, uint32_t(PE_NO_ERROR));
            bool set = false;
            DAZEOS::isEventSet(request->completionEvent.getRecord(), &set);
            EXPECT_TRUE(set);
            PDatabase* loaded = PLinkResolver::findDatabase(request->id);
            ASSERT_NE(loaded, nullptr);
            EXPECT_TRUE(loaded->isHeldByRequest());
        }
        // Served requests stay until their holders release them.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(PLinkResolver::releaseDatabaseRequest(r10), PE_NO_ERROR);
        EXPECT_EQ(PLinkResolver::releaseDatabaseRequest(r10), PE_NOT_FOUND);
        EXPECT_EQ(PLinkResolver::releaseDatabaseRequest(r4), PE_NO_ERROR);

        const uint32_t id = r12->id;
        EXPECT_EQ(PLinkResolver::releaseDatabaseRequest(r12), PE_NO_ERROR);
        // Unloading through the queue refuses a database held by a request.
        ASSERT_EQ(PLinkResolver::requestDatabaseUnload(&unload, id, 0), PE_NO_ERROR);
        EXPECT_EQ(PLinkResolver::processOneRequest(), PE_NEGATIVE_VALUE);
        EXPECT_EQ(unload->result, uint32_t(PE_INSUFFICIENT_INFORMATION));
        EXPECT_EQ(PLinkResolver::releaseDatabaseRequest(unload), PE_NO_ERROR);
        PLinkResolver::findDatabase(id)->setHeldByRequest(false);
        ASSERT_EQ(PLinkResolver::requestDatabaseUnload(&unload, id, 0), PE_NO_ERROR);
        EXPECT_EQ(PLinkResolver::processOneRequest(), PE_NULL_POINTER);
        EXPECT_EQ(unload->result, uint32_t(PE_NO_ERROR));
        EXPECT_EQ(PLinkResolver::findDatabase(id), nullptr);
        EXPECT_EQ(PLinkResolver::releaseDatabaseRequest(unload), PE_NO_ERROR);
        // A queued request released by every holder leaves the queue.
        ASSERT_EQ(PLinkResolver::requestDatabaseLoad(&merged, "never.daze", requester, 1), PE_NO_ERROR);
        EXPECT_EQ(PLinkResolver::releaseDatabaseRequest(merged), PE_NO_ERROR);
        EXPECT_EQ(PLinkResolver::processOneRequest(), PE_NULL_POINTER);
        EXPECT_EQ(s_askedPaths.size(), 3u);
    }

    TEST_F(LinkResolverTest, LoadingThreadNamesCarryTwoBlanksBeforeTheIndex)
    {
        char name[PLinkResolver::kThreadNameSize];
        PLinkResolver::formatLoadingThreadName(name, 0);
        EXPECT_STREQ(name, "PLinkResolver Loading Thread  0");
        PLinkResolver::formatLoadingThreadName(name, 7);
        EXPECT_STREQ(name, "PLinkResolver Loading Thread  7");
        EXPECT_EQ(PLinkResolver::initialize(9), PE_INVALID_VALUE);
        EXPECT_EQ(PLinkResolver::getThreadCount(), 0u);
    }

    TEST_F(LinkResolverTest, LoadingThreadResolvesALinkWhenItsTargetLoadsThread)
    {
        s_servedFiles["d/b.daze"] = "target\n";
        s_servedFiles["d/a.daze"] = "owner=b.daze#target\nself=#owner\n";
        PLinkResolver::addSearchPath("d", false);
        ASSERT_EQ(DAZEOS::createEvent(&s_linkedEvent), PE_NO_ERROR);
        PDatabase::s_setAfterLinkHook(
            [](PDatabase* database)
            {
                if (std::strcmp(database->getName(), "a.daze") == 0)
                    DAZEOS::setEvent(s_linkedEvent);
            });
        ASSERT_EQ(PLinkResolver::initialize(2), PE_NO_ERROR);
        EXPECT_EQ(PLinkResolver::getThreadCount(), 2u);
        EXPECT_EQ(PLinkResolver::initialize(1), PE_FUNCTION_FAILED);
        PDatabase* requester = create("req");
        PDatabaseRequest* request = nullptr;
        ASSERT_EQ(PLinkResolver::requestDatabaseLoad(&request, "a.daze", requester, 0), PE_NO_ERROR);
        ASSERT_EQ(DAZEOS::waitEvent(request->completionEvent.getRecord(), kPInfinite), PE_NO_ERROR);
        EXPECT_EQ(request->result, uint32_t(PE_NO_ERROR));
        ASSERT_EQ(DAZEOS::waitEvent(s_linkedEvent, kPInfinite), PE_NO_ERROR);
        PDatabase* a = PLinkResolver::findDatabase(request->id);
        ASSERT_NE(a, nullptr);
        const uint32_t b = PLinkResolver::findDatabaseByName("b.daze");
        ASSERT_NE(b, 0u);
        EXPECT_EQ(s_slots[0], PLinkResolver::findDatabase(b)->link("target"));
        EXPECT_EQ(s_slots[1], a->link("owner"));
        EXPECT_TRUE(a->isLinked());
        EXPECT_EQ(a->getPendingLinkCount(), 0u);
        EXPECT_TRUE(PLinkResolver::dependsOn(a, b));
        EXPECT_EQ(PLinkResolver::releaseDatabaseRequest(request), PE_NO_ERROR);
        PLinkResolver::s_keepRunning = 0;
        PLinkResolver::stopLoadingThreads();
        EXPECT_EQ(PLinkResolver::getThreadCount(), 0u);
        EXPECT_EQ(PLinkResolver::s_keepRunning.load(), 1u);
        DAZEOS::destroyEvent(s_linkedEvent);
        s_linkedEvent = nullptr;
    }

    TEST_F(LinkResolverTest, TerminateUnloadsInDependencyOrderAndDeletesEveryRequest)
    {
        PDatabase* a = create("a");
        PDatabase* b = create("b");
        b->setHeldByRequest(true);
        PObject* owner = make(*a, "owner");
        PObject* slots[2] = {};
        PLinkProxy<PObject> p0(&slots[0]), p1(&slots[1]);
        ASSERT_EQ(PLinkResolver::setLink(owner, &p0, make(*b, "t")), PE_NO_ERROR);
        ASSERT_EQ(PLinkResolver::requestLinkByName(owner, "never.daze#x", &p1), PE_NO_ERROR);
        PDatabaseRequest* request = nullptr;
        ASSERT_EQ(PLinkResolver::requestDatabaseLoad(&request, "q.daze", a, 0), PE_NO_ERROR);
        PLinkResolver::terminate();
        EXPECT_EQ(PDatabase::s_getLiveDatabaseCount(), m_liveBefore);
        EXPECT_EQ(PLinkRequestBase::s_freeList->getInUseCount(), 0u);
        EXPECT_EQ(PLinkResolver::getDatabaseCount(), 0u);
        // Set up again for the fixture's own shut-down.
        ASSERT_EQ(PLinkResolver::setUp(), PE_NO_ERROR);
    }
}
