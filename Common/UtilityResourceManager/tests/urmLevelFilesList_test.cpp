// Level file lists: the element and its attributes, round trips through the binary and XML scene
// files, what a save writes and a failing writer, children without their attribute, a declared count
// larger than the file, clones, and filling from contexts, from other lists and from layers.
#include "Common/UtilityResourceManager/urmLevelFilesList.h"

#include "Common/UtilityResourceManager/tests/urmTestCore.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PDatabaseLayer.h"
#include "SceneCore/Core/PLinkHandler.h"
#include "SceneCore/Core/tests/PSceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace urmLevelFilesList_test
{
    using namespace Korrin;
    using namespace urmTestCore;
    using DAZE::PElement;
    using DAZE::PObject;

    // A layer whose file is "<level>.layer<id>" and that is the master layer when its id is 1.
    class TestLayer : public DAZE::PDatabaseLayer
    {
    public:
        static PElement s_element;
        TestLayer(DAZE::PDatabase* database, const char* name) : PDatabaseLayer(database, name) {}
        static PObject* s_create(DAZE::PFreeList* pool, PElement*, DAZE::PDatabase* database, const char* name)
        {
            return new (pool) TestLayer(database, name);
        }
        PElement* getElement() const override { return &s_element; }
        bool isTypeOf(const PElement* element) const override { return s_element.isTypeOf(element); }
        bool isMasterLayer() const override { return getLayerId() == 1; }
        DAZE::PResult getLayerFileName(const char* level, char* buffer, uint32_t size) override
        {
            return getLayerFileNameForId(level, getLayerId(), buffer, size);
        }
        DAZE::PResult getLayerFileNameForId(const char* level, uint32_t id, char* buffer, uint32_t size) override
        {
            std::snprintf(buffer, size, "%s.layer%u", level, id);
            return DAZE::PE_NO_ERROR;
        }
        bool containsObject(const PObject*) const override { return false; }
    };
    inline PElement TestLayer::s_element("TESTURMLAYER", &TestLayer::s_create, &DAZE::PDatabaseLayer::s_element, nullptr, 0, 0);

    namespace
    {
        class LevelFilesList : public CoreTest
        {
        protected:
            void SetUp() override
            {
                CoreTest::SetUp();
                DAZE::PDatabase::s_setCurrentVersion("0.01.7596", 5, "36");
                m_database = DAZE::PLinkResolver::findDatabase(registerOutside("level.sle"));
                ASSERT_NE(m_database, nullptr);
            }

            urmLevelFilesList* makeList(const char* name, std::initializer_list<const char*> files)
            {
                DAZE::PResult result = DAZE::PE_FUNCTION_FAILED;
                auto* list = static_cast<urmLevelFilesList*>(m_database->createObject(&urmLevelFilesList::s_element, name, &result));
                EXPECT_NE(list, nullptr);
                if (list == nullptr)
                    return nullptr;
                EXPECT_EQ(m_database->addObject(list), DAZE::PE_NO_ERROR);
                CommonCore::ccVector<CommonCore::ccFileName> names;
                for (const char* file : files)
                    names.push_back(CommonCore::ccFileName(file));
                list->addFiles(names, false);
                return list;
            }

            static std::vector<std::string> files(const urmLevelFilesList& list)
            {
                std::vector<std::string> out;
                for (const CommonCore::ccFileName& file : list.getFiles())
                    out.push_back(file.c_str() != nullptr ? file.c_str() : ""); // an empty name is a null text
                return out;
            }

            DAZE::PDatabase* m_database = nullptr;
        };
    }

    TEST_F(LevelFilesList, ElementsAndAttributes)
    {
        EXPECT_STREQ(urmLevelFilesList::s_element.getName(), "RESOURCES_LIST");
        EXPECT_EQ(urmLevelFilesList::s_element.getParent(), &PObject::s_element);
        EXPECT_NE(urmLevelFilesList::s_element.getFactory(), nullptr);
        EXPECT_GE(urmLevelFilesList::s_element.getListableIndex(), 0);
        ASSERT_EQ(urmLevelFilesList::s_element.getAttributeCount(), 1);
        EXPECT_STREQ(urmLevelFilesList::s_element.getAttributes()[0].name, "resourcesListSize");
        EXPECT_EQ(urmLevelFilesList::s_element.getAttributes()[0].type, uint32_t(DAZE::PAT_INT32));
        EXPECT_STREQ(urmLevelFilesList::s_resourceElement.getName(), "RESOURCE");
        EXPECT_EQ(urmLevelFilesList::s_resourceElement.getParent(), nullptr);
        EXPECT_EQ(urmLevelFilesList::s_resourceElement.getFactory(), nullptr);
        ASSERT_EQ(urmLevelFilesList::s_resourceElement.getAttributeCount(), 1);
        EXPECT_STREQ(urmLevelFilesList::s_resourceElement.getAttributes()[0].name, "resource");
        EXPECT_EQ(urmLevelFilesList::s_resourceElement.getAttributes()[0].type, uint32_t(DAZE::PAT_STRING));
        EXPECT_EQ(PElement::tokeniseElement("RESOURCES_LIST"), &urmLevelFilesList::s_element);
        EXPECT_EQ(PElement::tokeniseElement("DATABASEPROXY"), &urmDatabaseProxy::s_element);
        EXPECT_EQ(urmDatabaseProxy::s_element.getParent(), &PObject::s_element);
        EXPECT_EQ(urmDatabaseProxy::s_element.getAttributeCount(), 0);
    }

    TEST_F(LevelFilesList, RoundTripsThroughBinaryAndXmlSceneFiles)
    {
        urmLevelFilesList* list = makeList("files", {"a.daze", "terrain.sle", ""});
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getDeclaredCount(), 3u);
        for (bool binary : {true, false})
        {
            SCOPED_TRACE(binary ? "binary" : "xml");
            DAZE::PMemoryStream out(uint64_t(0), false);
            ASSERT_EQ(m_database->save(&out, binary), DAZE::PE_NO_ERROR);
            const std::string bytes(reinterpret_cast<const char*>(out.getBuffer()), static_cast<std::size_t>(out.size()));
            EXPECT_EQ(bytes.compare(0, 4, binary ? "DAZE" : "<?xm"), 0);
            if (!binary)
            {
                EXPECT_NE(bytes.find("RESOURCES_LIST"), std::string::npos);
                EXPECT_NE(bytes.find("resource=\"terrain.sle\""), std::string::npos);
            }

            const std::string name = binary ? "copy_binary.sle" : "copy_xml.sle";
            DAZE::PDatabase* copy = DAZE::PLinkResolver::findDatabase(registerOutside(name.c_str()));
            ASSERT_NE(copy, nullptr);
            DAZE::PMemoryStream in(const_cast<char*>(bytes.data()), bytes.size(), false, true);
            ASSERT_EQ(copy->load(&in, &DAZE::PLinkResolverLoadHandler::s_instance, true), DAZE::PE_NO_ERROR);
            auto* loaded = static_cast<urmLevelFilesList*>(copy->link("files"));
            ASSERT_NE(loaded, nullptr);
            ASSERT_TRUE(loaded->isTypeOf(&urmLevelFilesList::s_element));
            EXPECT_EQ(files(*loaded), (std::vector<std::string>{"a.daze", "terrain.sle", ""}));
            EXPECT_EQ(loaded->getDeclaredCount(), 3u);
        }
    }

    TEST_F(LevelFilesList, SaveWritesTheCountTheBaseAttributesAndOneChildPerFile)
    {
        urmLevelFilesList* list = makeList("written", {"one.daze", ""});
        SceneTest::RecordingWriter writer;
        ASSERT_EQ(list->save(&writer), DAZE::PE_NO_ERROR);
        const std::string size = std::to_string(urmLevelFilesList::s_resourcesListSizeAttributeId);
        const std::string id = std::to_string(PObject::s_idAttributeId);
        const std::string resource = std::to_string(urmLevelFilesList::s_resourceAttributeId);
        EXPECT_EQ(writer.lines, (std::vector<std::string>{"attr " + size + " 1 2", "attr " + id + " 2 written", "begin RESOURCE",
                                                          "attr " + resource + " 2 one.daze", "end", "begin RESOURCE",
                                                          "attr " + resource + " 2 ", "end"}));
        // The first failing call is returned at once.
        SceneTest::RecordingWriter failing;
        failing.failAttributes = DAZE::PE_WRITE_PROTECTED;
        EXPECT_EQ(list->save(&failing), DAZE::PE_WRITE_PROTECTED);
        EXPECT_EQ(failing.lines.size(), 2u);
    }

    TEST_F(LevelFilesList, AChildWithoutItsAttributeIsAnEmptyNameAndTheCountReservesNoMoreThanTheFile)
    {
        PElement* end = PElement::getEndTagElement();
        const int32_t size = urmLevelFilesList::s_resourcesListSizeAttributeId;
        const int32_t resource = urmLevelFilesList::s_resourceAttributeId;
        // A count of a billion files over a file of a few bytes: nothing of that size is reserved.
        SceneTest::ScriptedReader reader(m_database, nullptr,
                                         {{&urmLevelFilesList::s_element, {{PObject::s_idAttributeId, "scripted"}}, {{size, 1000000000}}},
                                          {&urmLevelFilesList::s_resourceElement, {{resource, "first.daze"}}},
                                          {end, {}},
                                          {&urmLevelFilesList::s_resourceElement, {}},
                                          {end, {}},
                                          {end, {}}});
        urmLevelFilesList& list = *makeList("target", {});
        ASSERT_EQ(list.load(&reader), DAZE::PE_NO_ERROR);
        EXPECT_EQ(files(list), (std::vector<std::string>{"first.daze", ""}));
        EXPECT_EQ(list.getDeclaredCount(), 1000000000u);
        EXPECT_LE(list.getFiles().capacity(), 8u);
        // The parser stands on the list's end.
        EXPECT_EQ(reader.getCurrentElement(), end);
        EXPECT_EQ(reader.getPosition(), 5u);
    }

    TEST_F(LevelFilesList, ACloneHasTheSameFilesAndCount)
    {
        urmLevelFilesList* list = makeList("original", {"x.daze", "y.daze"});
        DAZE::PResult result = DAZE::PE_FUNCTION_FAILED;
        PObject* clone = list->cloneToDatabase(m_database, &DAZE::PLinkHandlerLinkResolver::s_singleton, &result, "copied");
        ASSERT_EQ(result, DAZE::PE_NO_ERROR);
        ASSERT_NE(clone, nullptr);
        ASSERT_TRUE(clone->isTypeOf(&urmLevelFilesList::s_element));
        auto* copied = static_cast<urmLevelFilesList*>(clone);
        EXPECT_EQ(files(*copied), (std::vector<std::string>{"x.daze", "y.daze"}));
        EXPECT_EQ(copied->getDeclaredCount(), 2u);
        // Cloning an object into itself keeps its list.
        EXPECT_EQ(list->cloneInto(list, &DAZE::PLinkHandlerLinkResolver::s_singleton), DAZE::PE_NO_ERROR);
        EXPECT_EQ(files(*list), (std::vector<std::string>{"x.daze", "y.daze"}));
    }

    TEST_F(LevelFilesList, FillingFromContextsListsAndLayers)
    {
        const uint32_t context = contextWith("level", {"a.daze", "b.daze", "a.daze"});
        urmLevelFilesList* list = makeList("filled", {});
        list->fillFromContext(context, true);
        list->fillFromContext(context, true);
        EXPECT_EQ(files(*list), (std::vector<std::string>{"a.daze", "b.daze"}));
        EXPECT_EQ(list->getDeclaredCount(), 2u);
        list->fillFromContext(context + 1000, false);
        EXPECT_EQ(list->getDeclaredCount(), 2u);
        list->fillFromContext(context, false);
        EXPECT_EQ(files(*list), (std::vector<std::string>{"a.daze", "b.daze", "a.daze", "b.daze", "a.daze"}));
        EXPECT_EQ(list->getDeclaredCount(), 5u);
        EXPECT_TRUE(list->contains("b.daze"));
        EXPECT_FALSE(list->contains("c.daze"));

        // Adding a list to itself without repeats changes nothing; with repeats doubles it.
        urmLevelFilesList* other = makeList("other", {"c.daze", "a.daze"});
        other->addFiles(other->getFiles(), true);
        EXPECT_EQ(files(*other), (std::vector<std::string>{"c.daze", "a.daze"}));
        other->addFiles(other->getFiles(), false);
        EXPECT_EQ(files(*other), (std::vector<std::string>{"c.daze", "a.daze", "c.daze", "a.daze"}));
        EXPECT_EQ(other->getDeclaredCount(), 4u);

        // Into a context: every listed file, in order.
        const uint32_t target = manager().createContext("target");
        makeList("small", {"m.daze", "n.daze"})->addToContext(target);
        urmResourceContext* locked = manager().lockContext(target);
        ASSERT_NE(locked, nullptr);
        ASSERT_EQ(locked->getResourcesCount(), 2u);
        EXPECT_STREQ(locked->getResourceByIndex(0), "m.daze");
        EXPECT_STREQ(locked->getResourceByIndex(1), "n.daze");
        manager().unlockContext(locked);
    }

    TEST_F(LevelFilesList, FillingFromADatabaseTakesItsOtherLayersFiles)
    {
        for (uint32_t id : {1u, 2u, 4u, 3u})
        {
            const std::string name = "layer" + std::to_string(id);
            DAZE::PResult result = DAZE::PE_FUNCTION_FAILED;
            auto* layer = static_cast<TestLayer*>(m_database->createObject(&TestLayer::s_element, name.c_str(), &result));
            ASSERT_NE(layer, nullptr);
            ASSERT_EQ(m_database->addObject(layer), DAZE::PE_NO_ERROR);
            layer->setLayerId(id);
            layer->setIsTransient(id == 4);
        }
        urmLevelFilesList* list = makeList("layers", {"stale.daze"});
        list->fillFromDatabase(m_database);
        std::vector<std::string> names = files(*list);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"level.sle.layer2", "level.sle.layer3"}));
        EXPECT_EQ(list->getDeclaredCount(), 2u);
    }
}
