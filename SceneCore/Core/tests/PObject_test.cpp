// Scene objects: names, renaming, user data, loading, saving, cloning, storage and the reflection factory.
#include "SceneCore/Core/PObject.h"

#include "SceneCore/Core/PFreeList.h"
#include "SceneCore/Core/PNamingConflict.h"
#include "SceneCore/Core/PObjectFactoryBase.h"
#include "SceneCore/Core/tests/PSceneTestSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace PObject_test
{
    using namespace DAZE;
    using namespace SceneTest;

    class ObjectTest : public SceneFixture
    {
    };

    namespace
    {
    }

    TEST_F(ObjectTest, ElementIsXXXWithTextAttributeId)
    {
        EXPECT_STREQ(PObject::s_element.getName(), "XXX");
        ASSERT_EQ(PObject::s_element.getAttributeCount(), 1);
        EXPECT_STREQ(PObject::s_element.getAttributes()[0].name, "id");
        EXPECT_EQ(PObject::s_element.getAttributes()[0].type, uint32_t(PAT_STRING));
        EXPECT_STREQ(PObject::getObjectBeingLoadedName(), "objectBeingLoaded");
        const PElement* userData = PElement::tokeniseElement("USERDATA");
        ASSERT_NE(userData, nullptr);
        ASSERT_EQ(userData->getAttributeCount(), 1);
        EXPECT_STREQ(userData->getAttributes()[0].name, "object");
        EXPECT_EQ(userData->getAttributes()[0].type, uint32_t(PAT_STRING));
        // PObject is abstract: only its subclasses are created.
        EXPECT_EQ(PObject::s_element.getFactory(), nullptr);
    }

    TEST_F(ObjectTest, NamesUpTo47CharactersAreInline)
    {
        PDatabase database("names");
        const std::string name47(47, 'a');
        const std::string name48(48, 'b');
        PObject* shortName = make(database, name47.c_str());
        PObject* longName = make(database, name48.c_str());
        EXPECT_TRUE(shortName->hasInlineName());
        EXPECT_FALSE(longName->hasInlineName());
        EXPECT_EQ(std::string(shortName->getName()), name47);
        EXPECT_EQ(std::string(longName->getName()), name48);
        EXPECT_EQ(database.link(name48.c_str()), longName);
        // Renaming a heap name to an inline one and back.
        EXPECT_EQ(longName->setName("short"), PE_NO_ERROR);
        EXPECT_TRUE(longName->hasInlineName());
        EXPECT_EQ(longName->setName(name48.c_str()), PE_NO_ERROR);
        EXPECT_EQ(database.link(name48.c_str()), longName);
        EXPECT_EQ(database.link("short"), nullptr);
    }

    TEST_F(ObjectTest, TakenNameLeavesObjectUnnamedAndCreateReports13)
    {
        PDatabase database("taken");
        make(database, "first");
        TestPlain unnamed(&database, "first");
        EXPECT_EQ(unnamed.getName(), nullptr);
        PResult result = PE_NO_ERROR;
        EXPECT_EQ(database.createObject(&TestPlain::s_element, "first", &result), nullptr);
        EXPECT_EQ(result, PE_OUT_OF_MEMORY);
        EXPECT_EQ(database.createObject(&TestPlain::s_element, nullptr, &result), nullptr);
        EXPECT_EQ(result, PE_NULL_POINTER);
    }

    TEST_F(ObjectTest, SetNameResults)
    {
        PDatabase database("rename");
        std::vector<std::string> log;
        RecordingObserver observer(&log);
        PObject* a = make(database, "a");
        PObject* b = make(database, "b");
        database.addObserver(&observer, false);

        EXPECT_EQ(a->setName(nullptr), PE_NULL_POINTER);
        EXPECT_EQ(a->setName("a"), PE_NO_ERROR);
        EXPECT_EQ(a->setName("b"), PE_NAME_EXISTS);
        EXPECT_STREQ(a->getName(), "a");
        EXPECT_EQ(database.link("b"), b);
        EXPECT_TRUE(log.empty());

        EXPECT_EQ(a->setName("c"), PE_NO_ERROR);
        EXPECT_EQ(database.link("a"), nullptr);
        EXPECT_EQ(database.link("c"), a);
        EXPECT_EQ(log, (std::vector<std::string>{"added c", "renamed a c"}));
        database.removeObserver(&observer);
    }

    TEST_F(ObjectTest, RenameFromPlaceholderIsNotReported)
    {
        PDatabase database("placeholder");
        std::vector<std::string> log;
        RecordingObserver observer(&log);
        database.addObserver(&observer, false);
        PObject* object = database.createObject(&TestPlain::s_element, PObject::getObjectBeingLoadedName(), nullptr);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getName(), PObject::getObjectBeingLoadedName());
        EXPECT_EQ(object->setName("real"), PE_NO_ERROR);
        EXPECT_EQ(log, (std::vector<std::string>{"added real"}));
        database.removeObserver(&observer);
    }

    TEST_F(ObjectTest, SetNameUnlinked)
    {
        PDatabase database("unlinked");
        make(database, "used");
        PObject* filed = make(database, "filed");
        EXPECT_EQ(filed->setNameUnlinked("x", false), PE_INVALID_VALUE);
        PObject* loose = database.createObject(&TestPlain::s_element, "loose", nullptr);
        EXPECT_EQ(loose->setNameUnlinked(nullptr, false), PE_NULL_POINTER);
        EXPECT_EQ(loose->setNameUnlinked("used", true), PE_NAME_EXISTS);
        EXPECT_EQ(loose->setNameUnlinked(std::string(60, 'n').c_str(), true), PE_NO_ERROR);
        EXPECT_FALSE(loose->hasInlineName());
        EXPECT_EQ(loose->setNameUnlinked("used", false), PE_NO_ERROR);
        EXPECT_STREQ(loose->getName(), "used");
        EXPECT_EQ(database.addObject(loose), PE_NAME_EXISTS);
        delete loose;
    }

    TEST_F(ObjectTest, UserDataListOperations)
    {
        PDatabase database("userdata");
        PObject* owner = make(database, "owner");
        PObject* plain = make(database, "plain");
        TestPooled* pooled = make<TestPooled>(database, "pooled", &TestPooled::s_element);
        PObject* stranger = make(database, "stranger");

        EXPECT_EQ(owner->getFirstUserData(), nullptr);
        EXPECT_EQ(owner->addUserData(plain, nullptr), PE_NO_ERROR);
        EXPECT_EQ(owner->addUserData(pooled, &PLinkHandlerLinkResolver::s_singleton), PE_NO_ERROR);
        EXPECT_EQ(owner->addUserData(nullptr, nullptr), PE_NO_ERROR);

        EXPECT_EQ(owner->getFirstUserData(), plain);
        EXPECT_EQ(owner->getNextUserData(plain), pooled);
        EXPECT_EQ(owner->getNextUserData(pooled), nullptr);
        EXPECT_EQ(owner->getNextUserData(stranger), nullptr);
        EXPECT_EQ(owner->getUserData(&TestPooled::s_element), pooled);
        EXPECT_EQ(owner->getUserData(&PObject::s_element), plain);
        EXPECT_EQ(owner->getUserData(&TestChild::s_element), nullptr);

        EXPECT_EQ(owner->removeUserData(stranger), PE_NOT_FOUND);
        owner->pruneUserData();
        int count = 0;
        for (PUserDataListElement* node = owner->getUserDataList(); node != nullptr; node = node->next)
            ++count;
        EXPECT_EQ(count, 2);
        EXPECT_EQ(owner->removeUserData(plain), PE_NO_ERROR);
        EXPECT_EQ(owner->getFirstUserData(), pooled);
        owner->releaseLinks();
        EXPECT_EQ(owner->getUserDataList(), nullptr);
    }

    TEST_F(ObjectTest, UserDataAcrossDatabasesCountsDependenciesBothWays)
    {
        PDatabase source("source");
        PDatabase target("target");
        PObject* owner = make(source, "owner");
        PObject* other = make(target, "other");
        const uint32_t poolInUse = PObject::s_getUserDataPool()->getInUseCount();
        ASSERT_EQ(owner->addUserData(other, nullptr), PE_NO_ERROR);
        ASSERT_EQ(owner->addUserData(other, nullptr), PE_NO_ERROR);
        EXPECT_EQ(source.getDependencyCount(), 1u);
        EXPECT_EQ(target.getDependentCount(), 1u);
        EXPECT_EQ(target.getIncomingLinkCount(), 2u);
        EXPECT_EQ(owner->removeUserData(other), PE_NO_ERROR);
        EXPECT_EQ(target.getIncomingLinkCount(), 1u);
        owner->releaseLinks();
        EXPECT_EQ(source.getDependencyCount(), 0u);
        EXPECT_EQ(target.getDependentCount(), 0u);
        EXPECT_EQ(target.getIncomingLinkCount(), 0u);
        EXPECT_EQ(PObject::s_getUserDataPool()->getInUseCount(), poolInUse);
    }

    TEST_F(ObjectTest, LoadNamesObjectAndLinksUserData)
    {
        PDatabase database("load");
        PObject* target = make(database, "target");
        PLinkResolverLoadHandler handler;
        PElement* userData = PElement::tokeniseElement("USERDATA");
        PElement* end = PElement::getEndTagElement();
        const int32_t objectId = userData->getAttributes()[0].id[0];
        ScriptedReader reader(&database, &handler,
                              {{&TestPlain::s_element, {{PObject::s_idAttributeId, "loaded"}}},
                               {userData, {{objectId, "#target"}}},
                               {end, {}},
                               {userData, {{objectId, ""}}},
                               {end, {}},
                               {end, {}}});
        PObject* object = database.createObject(&TestPlain::s_element, PObject::getObjectBeingLoadedName(), nullptr);
        object->setIsTransient(true);
        EXPECT_EQ(object->load(&reader), PE_NO_ERROR);
        EXPECT_FALSE(object->isTransient());
        EXPECT_STREQ(object->getName(), "loaded");
        EXPECT_EQ(database.link("loaded"), object);
        EXPECT_EQ(object->getFirstUserData(), target);
        EXPECT_EQ(object->getNextUserData(target), nullptr);
        // The parser stands on the element after the user data.
        EXPECT_EQ(reader.getPosition(), 5u);
    }

    TEST_F(ObjectTest, LoadOfTakenNameMakesConflictRecord)
    {
        PDatabase database("conflict");
        PObject* first = make(database, "dup");
        ScriptedReader reader(&database, nullptr,
                              {{&TestPlain::s_element, {{PObject::s_idAttributeId, "dup"}}}, {PElement::getEndTagElement(), {}}});
        PObject* second = database.createObject(&TestPlain::s_element, PObject::getObjectBeingLoadedName(), nullptr);
        EXPECT_EQ(second->load(&reader), PE_NO_ERROR);
        EXPECT_EQ(database.link("dup"), first);
        ASSERT_NE(second->getName(), nullptr);
        EXPECT_EQ(std::strncmp(second->getName(), "conflictedObject", 16), 0);
        EXPECT_EQ(database.link(second->getName()), second);

        std::vector<std::string> conflicts = namesOfType(database, &PNamingConflict::s_element);
        ASSERT_EQ(conflicts.size(), 1u);
        EXPECT_EQ(conflicts[0].rfind("NamingConflict", 0), 0u);
        auto* record = static_cast<PNamingConflict*>(database.link(conflicts[0].c_str()));
        EXPECT_STREQ(record->getOriginalName(), "dup");
        EXPECT_STREQ(record->getCurrentName(), second->getName());
        EXPECT_EQ(record->getCurrentObject(), second);
        EXPECT_EQ(record->getOriginalObject(), first);

        database.purgeNamingConflicts(false);
        EXPECT_EQ(namesOfType(database, &PNamingConflict::s_element).size(), 1u);
        database.purgeNamingConflicts(true);
        EXPECT_TRUE(namesOfType(database, &PNamingConflict::s_element).empty());
    }

    TEST_F(ObjectTest, LoadWithoutIdGetsUnnamedObjectName)
    {
        PDatabase database("noid");
        ScriptedReader reader(&database, nullptr, {{&TestPlain::s_element, {}}});
        PObject* object = database.createObject(&TestPlain::s_element, PObject::getObjectBeingLoadedName(), nullptr);
        EXPECT_EQ(object->load(&reader), PE_NO_ERROR);
        EXPECT_STREQ(object->getName(), "unnamedObject");
        EXPECT_EQ(database.link("unnamedObject"), object);
    }

    TEST_F(ObjectTest, UserDataWithoutObjectAttributeIsCorrupt)
    {
        PDatabase database("corrupt");
        PElement* userData = PElement::tokeniseElement("USERDATA");
        ScriptedReader reader(&database, nullptr, {{&TestPlain::s_element, {{PObject::s_idAttributeId, "x"}}}, {userData, {}}});
        PObject* object = database.createObject(&TestPlain::s_element, PObject::getObjectBeingLoadedName(), nullptr);
        EXPECT_EQ(object->load(&reader), PE_CORRUPT_DATA);
        EXPECT_STREQ(object->getName(), "x");
        delete object;
        EXPECT_EQ(database.link("x"), nullptr);
    }

    TEST_F(ObjectTest, SaveWritesIdAndUserData)
    {
        PDatabase database("save");
        PObject* object = make(database, "saved");
        PObject* target = make(database, "target");
        object->addUserData(target, nullptr);
        object->addUserData(nullptr, nullptr);
        RecordingWriter writer;
        EXPECT_EQ(object->saveElement(&writer), PE_NO_ERROR);
        const int32_t objectId = PElement::tokeniseElement("USERDATA")->getAttributes()[0].id[0];
        const std::string id = std::to_string(PObject::s_idAttributeId);
        const std::string link = std::to_string(objectId);
        EXPECT_EQ(writer.lines, (std::vector<std::string>{"begin TESTPLAINOBJECT", "attr " + id + " 2 saved", "begin USERDATA",
                                                          "link " + link + " 7 target", "endEmpty", "begin USERDATA",
                                                          "link " + link + " 7 <null>", "endEmpty", "end"}));
        // The read-only proxy never changes the object's link.
        EXPECT_EQ(object->getFirstUserData(), target);

        RecordingWriter failing;
        failing.failAttributes = PE_ACCESS_DENIED;
        EXPECT_EQ(object->saveElement(&failing), PE_ACCESS_DENIED);
        EXPECT_EQ(failing.lines.size(), 2u);
    }

    TEST_F(ObjectTest, TransientObjectIsNotSavedButStays)
    {
        PDatabase database("transient");
        PObject* object = make(database, "temp");
        object->setIsTransient(true);
        RecordingWriter writer;
        EXPECT_EQ(object->saveElement(&writer), PE_NO_ERROR);
        EXPECT_TRUE(writer.lines.empty());
        EXPECT_EQ(database.link("temp"), object);
    }

    TEST_F(ObjectTest, CloneIntoSameDatabaseGetsUniqueNameAndUserData)
    {
        PDatabase database("clone");
        TestPooled* original = make<TestPooled>(database, "orig", &TestPooled::s_element);
        PObject* target = make(database, "target");
        original->addUserData(target, nullptr);
        original->addUserData(nullptr, nullptr);
        original->setIsTransient(true);
        PResult result = PE_FUNCTION_FAILED;
        PObject* clone = original->clone(nullptr, &result);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(result, PE_NO_ERROR);
        EXPECT_EQ(clone->getElement(), &TestPooled::s_element);
        EXPECT_EQ(std::strncmp(clone->getName(), "orig$0", 6), 0);
        EXPECT_EQ(database.link(clone->getName()), clone);
        EXPECT_TRUE(clone->isTransient());
        // Unresolved user data is not cloned; the default handler fixes the clone up.
        EXPECT_EQ(clone->getFirstUserData(), target);
        EXPECT_EQ(clone->getNextUserData(target), nullptr);
        EXPECT_EQ(static_cast<TestPooled*>(clone)->fixupCount, 1);
    }

    TEST_F(ObjectTest, CloneIntoOtherDatabaseKeepsFreeNameOrTakesGivenOne)
    {
        PDatabase source("cloneSource");
        PDatabase target("cloneTarget");
        PObject* original = make(source, "thing");
        PObject* copy = original->clone(&target, nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->getName(), "thing");
        EXPECT_EQ(copy->getDatabase(), &target);
        PResult result = PE_NO_ERROR;
        PObject* named = original->cloneToDatabase(&target, nullptr, &result, "named");
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(target.link("named"), named);
        // A given name that is taken fails and leaves no clone.
        EXPECT_EQ(original->cloneToDatabase(&target, nullptr, &result, "named"), nullptr);
        EXPECT_EQ(result, PE_OUT_OF_MEMORY);
    }

    TEST_F(ObjectTest, CloneOfAbstractTypeIs5)
    {
        PDatabase database("abstract");
        auto* object = new TestAbstract(&database, "abstract");
        ASSERT_EQ(database.addObject(object), PE_NO_ERROR);
        PResult result = PE_NO_ERROR;
        EXPECT_EQ(object->clone(nullptr, &result), nullptr);
        EXPECT_EQ(result, PE_INVALID_VALUE);
        EXPECT_EQ(PElement::tokeniseElement("TESTABSTRACTOBJECT")->createObject(&database, "x", &result), nullptr);
        EXPECT_EQ(result, PE_INSUFFICIENT_INFORMATION);
    }

    TEST_F(ObjectTest, PooledObjectsReturnToTheirPool)
    {
        PDatabase database("pool");
        TestPooled* a = make<TestPooled>(database, "a", &TestPooled::s_element);
        PFreeList* pool = database.getOrCreateTypePool(&TestPooled::s_element);
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->getElementSize(), uint32_t(sizeof(TestPooled) + PObject::kHeaderSize));
        EXPECT_EQ(pool->getElementsPerBlock(), 4u);
        EXPECT_STREQ(pool->getTypeName(), "TESTPOOLEDOBJECT");
        EXPECT_EQ(*reinterpret_cast<PFreeList**>(reinterpret_cast<char*>(a) - PObject::kHeaderSize), pool);
        EXPECT_EQ(pool->getInUseCount(), 1u);
        // The child type is not pooled: its header names no pool.
        TestChild* child = make<TestChild>(database, "child", &TestChild::s_element);
        EXPECT_EQ(*reinterpret_cast<PFreeList**>(reinterpret_cast<char*>(child) - PObject::kHeaderSize), nullptr);
        delete a;
        EXPECT_EQ(pool->getInUseCount(), 0u);
        EXPECT_EQ(database.link("a"), nullptr);
    }

    TEST_F(ObjectTest, ReservePoolAddsABlockExceptForLevelDatabases)
    {
        PDatabase database("reserve");
        EXPECT_EQ(TestPooled::s_element.reservePool(&database, 10), PE_NO_ERROR);
        PFreeList* pool = database.getOrCreateTypePool(&TestPooled::s_element);
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->getBlockCount(), 1u);
        EXPECT_EQ(pool->getBlockElementCount(0), 10u);
        // Not pooled: nothing to reserve.
        EXPECT_EQ(TestChild::s_element.reservePool(&database, 10), PE_NO_ERROR);

        PDatabase level("level.sle");
        EXPECT_EQ(TestPooled::s_element.reservePool(&level, 10), PE_NO_ERROR);
        EXPECT_EQ(level.getListableSentinel(TestPooled::s_element.getListableIndex()), nullptr);
    }

    TEST_F(ObjectTest, CreatePObjectUsesContextDatabaseAndPlaceholderName)
    {
        PDatabase database("factory");
        PObjectFactoryBase::SDatabaseRecord empty{nullptr};
        PObjectFactoryBase::SFactoryContext noDatabase{&empty};
        EXPECT_EQ(PObjectFactoryBase::createPObject(&PObject::s_element, &noDatabase), nullptr);
        PObjectFactoryBase::SFactoryContext noRecord{nullptr};
        EXPECT_EQ(PObjectFactoryBase::createPObject(&PObject::s_element, &noRecord), nullptr);

        PObjectFactoryBase::SDatabaseRecord record{&database};
        PObjectFactoryBase::SFactoryContext context{&record};
        PObject* object = PObjectFactoryBase::createPObject(&TestPooled::s_element, &context);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getElement(), &TestPooled::s_element);
        EXPECT_EQ(object->getName(), PObject::getObjectBeingLoadedName());
        EXPECT_EQ(object->getDatabase(), &database);
        EXPECT_FALSE(object->getHashEntry().isInTree());
        delete object;
    }

    TEST_F(ObjectTest, MemoryAccounting)
    {
        PDatabase database("memory");
        PObject* object = make(database, "abcd");
        uint64_t total = 10;
        object->addMemoryUsage(100, total);
        EXPECT_EQ(total, 115u);
        PObject::addStringMemoryUsage("xyz", total);
        EXPECT_EQ(total, 119u);
        PObject::addStringMemoryUsage(nullptr, total);
        EXPECT_EQ(total, 119u);
    }

    TEST_F(ObjectTest, VirtualDefaults)
    {
        PDatabase database("defaults");
        PObject* object = make(database, "o");
        EXPECT_FALSE(object->isCameraOrLightType());
        EXPECT_EQ(object->resetState(), PE_NO_ERROR);
        EXPECT_EQ(object->fixup(), PE_NO_ERROR);
        EXPECT_EQ(object->getReflectedClass(), PObject::s_reflectedClass);
    }

    TEST_F(ObjectTest, SchemaDeclaresObjectAndUserDataElements)
    {
        struct Schema
        {
            std::vector<const PElement*> elements;
            PResult addElement(const PElement* element)
            {
                elements.push_back(element);
                return PE_NO_ERROR;
            }
        } schema;
        EXPECT_EQ(PObject::addToSchema(&schema), PE_NO_ERROR);
        ASSERT_EQ(schema.elements.size(), 2u);
        EXPECT_EQ(schema.elements[0], &PObject::s_element);
        EXPECT_STREQ(schema.elements[1]->getName(), "USERDATA");
    }
}
