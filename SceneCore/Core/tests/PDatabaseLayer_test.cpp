// Database layers: the element, the layer tree and its refused moves, loading and saving of the
// sub-layer ids, refusal to clone and deletion of a subtree.
#include "SceneCore/Core/PDatabaseLayer.h"

#include "SceneCore/Core/tests/PSceneTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace PDatabaseLayer_test
{
    using namespace DAZE;
    using namespace SceneTest;

    // The smallest concrete layer.
    class TestLayer : public PDatabaseLayer
    {
    public:
        static PElement s_element;
        TestLayer(PDatabase* database, const char* name) : PDatabaseLayer(database, name) {}
        static PObject* s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
        {
            return new (pool) TestLayer(database, name);
        }
        PElement* getElement() const override { return &s_element; }
        bool isTypeOf(const PElement* element) const override { return s_element.isTypeOf(element); }
        bool isMasterLayer() const override { return false; }
        PResult getLayerFileName(const char*, char*, uint32_t) override { return PE_UNSUPPORTED; }
        PResult getLayerFileNameForId(const char*, uint32_t, char*, uint32_t) override { return PE_UNSUPPORTED; }
        bool containsObject(const PObject*) const override { return false; }
    };
    inline PElement TestLayer::s_element("TESTLAYER", &TestLayer::s_create, &PDatabaseLayer::s_element, nullptr, 0, 0);

    class DatabaseLayerTest : public SceneFixture
    {
    protected:
        TestLayer* layer(PDatabase& database, const char* name, uint32_t id)
        {
            auto* created = make<TestLayer>(database, name, &TestLayer::s_element);
            created->setLayerId(id);
            return created;
        }
        static std::vector<std::string> children(const PDatabaseLayer* parent)
        {
            std::vector<std::string> names;
            for (PDatabaseLayer* child = parent->getFirstChild(); child != nullptr; child = child->getNextSibling())
            {
                names.push_back(child->getName());
                EXPECT_EQ(child->getParent(), parent);
            }
            return names;
        }
        static std::string id(int32_t value) { return std::to_string(value); }
    };

    using Names = std::vector<std::string>;

    TEST_F(DatabaseLayerTest, ElementsDeclareTheirIntegerAttributes)
    {
        EXPECT_STREQ(PDatabaseLayer::s_element.getName(), "DATABASELAYER");
        EXPECT_EQ(PDatabaseLayer::s_element.getParent(), &PObject::s_element);
        EXPECT_EQ(PDatabaseLayer::s_element.getFactory(), nullptr);
        ASSERT_EQ(PDatabaseLayer::s_element.getAttributeCount(), 2);
        EXPECT_STREQ(PDatabaseLayer::s_element.getAttributes()[0].name, "layerID");
        EXPECT_STREQ(PDatabaseLayer::s_element.getAttributes()[1].name, "subLayerCount");
        EXPECT_EQ(PDatabaseLayer::s_element.getAttributes()[0].type, uint32_t(PAT_INT32));
        EXPECT_EQ(PDatabaseLayer::s_element.getAttributes()[1].type, uint32_t(PAT_INT32));
        EXPECT_STREQ(PDatabaseLayer::s_subLayerElement.getName(), "SUBLAYER");
        ASSERT_EQ(PDatabaseLayer::s_subLayerElement.getAttributeCount(), 1);
        EXPECT_STREQ(PDatabaseLayer::s_subLayerElement.getAttributes()[0].name, "name");
        EXPECT_EQ(PDatabaseLayer::s_subLayerElement.getAttributes()[0].type, uint32_t(PAT_INT32));
    }

    TEST_F(DatabaseLayerTest, CastAcceptsOnlyLayers)
    {
        PDatabase database("layers");
        PObject* plain = make(database, "plain");
        TestLayer* top = layer(database, "top", 1);
        EXPECT_EQ(PDatabaseLayer::s_cast(nullptr), nullptr);
        EXPECT_EQ(PDatabaseLayer::s_cast(plain), nullptr);
        EXPECT_EQ(PDatabaseLayer::s_cast(top), top);
        EXPECT_EQ(database.countLayers(), 1u);
    }

    TEST_F(DatabaseLayerTest, MakeLayerNameFormatsAndCuts)
    {
        char buffer[16];
        ASSERT_EQ(PDatabaseLayer::makeLayerName(42, buffer, sizeof(buffer)), PE_NO_ERROR);
        EXPECT_STREQ(buffer, "layer42");
        ASSERT_EQ(PDatabaseLayer::makeLayerName(12345, buffer, 6), PE_NO_ERROR);
        EXPECT_STREQ(buffer, "layer");
        EXPECT_EQ(PDatabaseLayer::makeLayerName(1, nullptr, 4), PE_NULL_POINTER);
        EXPECT_EQ(PDatabaseLayer::makeLayerName(1, buffer, 0), PE_NULL_POINTER);
    }

    TEST_F(DatabaseLayerTest, AppendInsertRemoveAndDetach)
    {
        PDatabase database("layers");
        TestLayer* top = layer(database, "top", 1);
        TestLayer* a = layer(database, "a", 2);
        TestLayer* b = layer(database, "b", 3);
        TestLayer* c = layer(database, "c", 4);
        TestLayer* other = layer(database, "other", 5);
        ASSERT_EQ(PDatabaseLayer::appendChild(top, a), PE_NO_ERROR);
        ASSERT_EQ(PDatabaseLayer::appendChild(top, b), PE_NO_ERROR);
        EXPECT_EQ(children(top), (Names{"a", "b"}));
        ASSERT_EQ(PDatabaseLayer::insertChildAfter(top, c, nullptr), PE_NO_ERROR);
        EXPECT_EQ(children(top), (Names{"c", "a", "b"}));
        ASSERT_EQ(PDatabaseLayer::insertChildAfter(top, c, a), PE_NO_ERROR);
        EXPECT_EQ(children(top), (Names{"a", "c", "b"}));
        // After itself: nothing moves.
        ASSERT_EQ(PDatabaseLayer::insertChildAfter(top, c, c), PE_NO_ERROR);
        EXPECT_EQ(children(top), (Names{"a", "c", "b"}));
        // Appending a child of the same parent moves it to the end.
        ASSERT_EQ(PDatabaseLayer::appendChild(top, a), PE_NO_ERROR);
        EXPECT_EQ(children(top), (Names{"c", "b", "a"}));
        // A sibling under another parent: nothing happens.
        EXPECT_EQ(PDatabaseLayer::insertChildAfter(top, other, other), PE_INVALID_VALUE);
        EXPECT_EQ(PDatabaseLayer::insertChildAfter(other, a, b), PE_INVALID_VALUE);
        EXPECT_EQ(children(top), (Names{"c", "b", "a"}));
        EXPECT_EQ(a->getParent(), top);
        // Moving between parents.
        ASSERT_EQ(PDatabaseLayer::appendChild(other, b), PE_NO_ERROR);
        EXPECT_EQ(children(top), (Names{"c", "a"}));
        EXPECT_EQ(children(other), (Names{"b"}));

        EXPECT_EQ(PDatabaseLayer::removeChild(other, a), PE_NOT_FOUND);
        EXPECT_EQ(a->getParent(), top);
        ASSERT_EQ(PDatabaseLayer::removeChild(top, a), PE_NO_ERROR);
        EXPECT_EQ(a->getParent(), nullptr);
        EXPECT_EQ(a->getNextSibling(), nullptr);
        EXPECT_EQ(children(top), (Names{"c"}));
        PDatabaseLayer::detach(c);
        EXPECT_EQ(c->getParent(), nullptr);
        EXPECT_EQ(top->getFirstChild(), nullptr);
        PDatabaseLayer::detach(c);
        PDatabaseLayer::detach(nullptr);
        EXPECT_EQ(PDatabaseLayer::appendChild(nullptr, c), PE_NULL_POINTER);
        EXPECT_EQ(PDatabaseLayer::insertChildAfter(top, nullptr, nullptr), PE_NULL_POINTER);
    }

    // A move under the layer itself or under one of its descendants is refused before anything is
    // unlinked: the layer keeps its place and parent, and no loop appears.
    TEST_F(DatabaseLayerTest, MoveUnderItselfOrDescendantIsRefusedUntouched)
    {
        PDatabase database("layers");
        TestLayer* top = layer(database, "top", 1);
        TestLayer* a = layer(database, "a", 2);
        TestLayer* b = layer(database, "b", 3);
        TestLayer* child = layer(database, "child", 4);
        TestLayer* grandChild = layer(database, "grandChild", 5);
        ASSERT_EQ(PDatabaseLayer::appendChild(top, a), PE_NO_ERROR);
        ASSERT_EQ(PDatabaseLayer::appendChild(top, b), PE_NO_ERROR);
        ASSERT_EQ(PDatabaseLayer::appendChild(a, child), PE_NO_ERROR);
        ASSERT_EQ(PDatabaseLayer::appendChild(child, grandChild), PE_NO_ERROR);

        for (PDatabaseLayer* target :
             {static_cast<PDatabaseLayer*>(a), static_cast<PDatabaseLayer*>(child), static_cast<PDatabaseLayer*>(grandChild)})
        {
            EXPECT_EQ(PDatabaseLayer::appendChild(target, a), PE_INVALID_VALUE) << target->getName();
            EXPECT_EQ(PDatabaseLayer::insertChildAfter(target, a, nullptr), PE_INVALID_VALUE) << target->getName();
        }
        EXPECT_EQ(PDatabaseLayer::insertChildAfter(child, a, grandChild), PE_INVALID_VALUE);
        EXPECT_EQ(children(top), (Names{"a", "b"}));
        EXPECT_EQ(children(a), (Names{"child"}));
        EXPECT_EQ(children(child), (Names{"grandChild"}));
        EXPECT_EQ(children(grandChild), Names{});
        EXPECT_EQ(a->getParent(), top);

        // The other way round is an ordinary move.
        ASSERT_EQ(PDatabaseLayer::appendChild(top, grandChild), PE_NO_ERROR);
        EXPECT_EQ(children(top), (Names{"a", "b", "grandChild"}));
        EXPECT_EQ(children(child), Names{});
    }

    TEST_F(DatabaseLayerTest, MoveUnderLayerOfAnotherDatabaseIsRefused)
    {
        PDatabase first("first");
        PDatabase second("second");
        TestLayer* top = layer(first, "top", 1);
        TestLayer* a = layer(first, "a", 2);
        TestLayer* foreign = layer(second, "foreign", 1);
        ASSERT_EQ(PDatabaseLayer::appendChild(top, a), PE_NO_ERROR);
        EXPECT_EQ(PDatabaseLayer::appendChild(foreign, a), PE_INVALID_VALUE);
        EXPECT_EQ(PDatabaseLayer::insertChildAfter(foreign, a, nullptr), PE_INVALID_VALUE);
        EXPECT_EQ(children(top), (Names{"a"}));
        EXPECT_EQ(foreign->getFirstChild(), nullptr);
    }

    TEST_F(DatabaseLayerTest, SaveWritesIdCountObjectPartAndSubLayers)
    {
        PDatabase database("layers");
        TestLayer* top = layer(database, "top", 7);
        const uint32_t ids[] = {30, 10, 20};
        const char* names[] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(PDatabaseLayer::appendChild(top, layer(database, names[i], ids[i])), PE_NO_ERROR);
        RecordingWriter writer;
        ASSERT_EQ(top->saveElement(&writer), PE_NO_ERROR);
        const std::string sub = "attr " + id(PDatabaseLayer::s_subLayerNameAttributeId) + " 1 ";
        const Names expected = {
            "begin TESTLAYER",
            "attr " + id(PDatabaseLayer::s_layerIdAttributeId) + " 1 7",
            "attr " + id(PDatabaseLayer::s_subLayerCountAttributeId) + " 1 3",
            "attr " + id(PObject::s_idAttributeId) + " 2 top",
            "begin SUBLAYER",
            sub + "30",
            "endEmpty",
            "begin SUBLAYER",
            sub + "10",
            "endEmpty",
            "begin SUBLAYER",
            sub + "20",
            "endEmpty",
            "end",
        };
        EXPECT_EQ(writer.lines, expected);
    }

    TEST_F(DatabaseLayerTest, LoadReadsIdAndSubLayerIds)
    {
        PDatabase database("layers");
        PElement* end = PElement::getEndTagElement();
        ScriptedReader reader(&database, nullptr,
                              {{&TestLayer::s_element,
                                {{PObject::s_idAttributeId, "loadedLayer"}},
                                {{PDatabaseLayer::s_layerIdAttributeId, 9}, {PDatabaseLayer::s_subLayerCountAttributeId, 3}}},
                               {&PDatabaseLayer::s_subLayerElement, {}, {{PDatabaseLayer::s_subLayerNameAttributeId, 4}}},
                               {end, {}, {}},
                               {&PDatabaseLayer::s_subLayerElement, {}, {{PDatabaseLayer::s_subLayerNameAttributeId, 2}}},
                               {end, {}, {}},
                               {&PDatabaseLayer::s_subLayerElement, {}, {{PDatabaseLayer::s_subLayerNameAttributeId, 11}}},
                               {end, {}, {}},
                               {end, {}, {}}});
        PObject* loaded = nullptr;
        ASSERT_EQ(database.loadObject(&reader, &loaded), PE_NO_ERROR);
        auto* loadedLayer = PDatabaseLayer::s_cast(loaded);
        ASSERT_NE(loadedLayer, nullptr);
        EXPECT_STREQ(loadedLayer->getName(), "loadedLayer");
        EXPECT_EQ(loadedLayer->getLayerId(), 9u);
        ASSERT_EQ(loadedLayer->getStoredSubLayerCount(), 3u);
        EXPECT_EQ(std::vector<uint32_t>(loadedLayer->getStoredSubLayerIds(), loadedLayer->getStoredSubLayerIds() + 3),
                  (std::vector<uint32_t>{4, 2, 11}));
        // The reader stands on the layer's own end.
        EXPECT_EQ(reader.getPosition(), 7u);
        EXPECT_EQ(loadedLayer->getFirstChild(), nullptr);
        loadedLayer->clearStoredSubLayerIds();
        EXPECT_EQ(loadedLayer->getStoredSubLayerCount(), 0u);
        EXPECT_EQ(loadedLayer->getStoredSubLayerIds(), nullptr);
    }

    TEST_F(DatabaseLayerTest, LoadWithoutAttributesLeavesZero)
    {
        PDatabase database("layers");
        ScriptedReader reader(&database, nullptr,
                              {{&TestLayer::s_element, {{PObject::s_idAttributeId, "bare"}}, {}}, {PElement::getEndTagElement(), {}, {}}});
        PObject* loaded = nullptr;
        ASSERT_EQ(database.loadObject(&reader, &loaded), PE_NO_ERROR);
        auto* loadedLayer = PDatabaseLayer::s_cast(loaded);
        ASSERT_NE(loadedLayer, nullptr);
        EXPECT_EQ(loadedLayer->getLayerId(), 0u);
        EXPECT_EQ(loadedLayer->getStoredSubLayerCount(), 0u);
        EXPECT_EQ(loadedLayer->getStoredSubLayerIds(), nullptr);
    }

    TEST_F(DatabaseLayerTest, LoadStopsOnBadSubLayer)
    {
        PElement* end = PElement::getEndTagElement();
        const int32_t nameId = PDatabaseLayer::s_subLayerNameAttributeId;
        const std::vector<std::vector<SItem>> cases = {
            // A sub-layer named 0.
            {{&PDatabaseLayer::s_subLayerElement, {}, {{nameId, 0}}}, {end, {}, {}}, {end, {}, {}}},
            // A sub-layer without a name.
            {{&PDatabaseLayer::s_subLayerElement, {}, {}}, {end, {}, {}}, {end, {}, {}}},
            // Another element in its place.
            {{&TestPlain::s_element, {}, {{nameId, 3}}}, {end, {}, {}}, {end, {}, {}}},
            // Fewer children than counted.
            {{&PDatabaseLayer::s_subLayerElement, {}, {{nameId, 3}}}, {end, {}, {}}, {end, {}, {}}},
            // A count far beyond the file.
            {{end, {}, {}}},
        };
        const int32_t counts[] = {1, 1, 1, 2, 2000000000};
        for (size_t i = 0; i < cases.size(); ++i)
        {
            PDatabase database("layers");
            std::vector<SItem> items = {
                {&TestLayer::s_element,
                 {{PObject::s_idAttributeId, "bad"}},
                 {{PDatabaseLayer::s_layerIdAttributeId, 5}, {PDatabaseLayer::s_subLayerCountAttributeId, counts[i]}}}};
            items.insert(items.end(), cases[i].begin(), cases[i].end());
            ScriptedReader reader(&database, nullptr, items);
            PObject* loaded = nullptr;
            EXPECT_EQ(database.loadObject(&reader, &loaded), PE_FUNCTION_FAILED) << i;
            EXPECT_EQ(loaded, nullptr);
            EXPECT_EQ(database.countLayers(), 0u) << i;
        }
    }

    TEST_F(DatabaseLayerTest, LayerIsNotCloned)
    {
        PDatabase database("layers");
        TestLayer* top = layer(database, "top", 1);
        PResult result = PE_NO_ERROR;
        EXPECT_EQ(top->clone(nullptr, &result), nullptr);
        EXPECT_EQ(result, PE_FUNCTION_FAILED);
        EXPECT_EQ(database.countLayers(), 1u);
    }

    TEST_F(DatabaseLayerTest, DeletingLayerDeletesSubtreeAndLeavesParent)
    {
        PDatabase database("layers");
        TestLayer* top = layer(database, "top", 1);
        TestLayer* a = layer(database, "a", 2);
        TestLayer* b = layer(database, "b", 3);
        ASSERT_EQ(PDatabaseLayer::appendChild(top, a), PE_NO_ERROR);
        ASSERT_EQ(PDatabaseLayer::appendChild(top, b), PE_NO_ERROR);
        ASSERT_EQ(PDatabaseLayer::appendChild(a, layer(database, "a1", 4)), PE_NO_ERROR);
        ASSERT_EQ(PDatabaseLayer::appendChild(a, layer(database, "a2", 5)), PE_NO_ERROR);
        ASSERT_EQ(PDatabaseLayer::appendChild(database.link("a1") != nullptr ? PDatabaseLayer::s_cast(database.link("a1")) : nullptr,
                                              layer(database, "a11", 6)),
                  PE_NO_ERROR);
        EXPECT_EQ(database.countLayers(), 6u);
        delete a;
        EXPECT_EQ(children(top), (Names{"b"}));
        EXPECT_EQ(database.countLayers(), 2u);
        for (const char* name : {"a", "a1", "a2", "a11"})
            EXPECT_EQ(database.link(name), nullptr) << name;
        EXPECT_EQ(database.link("b"), b);
    }
}
