// Database files: round trips through the binary and XML forms, format detection, the root element's
// defaults, pool reservations from announced counts, what a save writes, layer files, cloning, and
// cut or damaged files.
#include "SceneCore/Core/PDatabase.h"

#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PBinaryObject.h"
#include "SceneCore/Core/PBinaryParser.h"
#include "SceneCore/Core/PDatabaseLayer.h"
#include "SceneCore/Core/PFreeList.h"
#include "SceneCore/Core/PLinkHandler.h"
#include "SceneCore/Core/PLinkProxy.h"
#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PNamingConflict.h"
#include "SceneCore/Core/PNode.h"
#include "SceneCore/Core/PRootNode.h"
#include "SceneCore/Core/tests/PSceneTestSupport.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace PDatabaseFile_test
{
    using namespace DAZE;
    using namespace SceneTest;

    // A layer whose file is "<level>.layer<id>", that is the main layer when its id is 1, and that
    // holds the objects named in its member set.
    class FileLayer : public PDatabaseLayer
    {
    public:
        static PElement s_element;
        FileLayer(PDatabase* database, const char* name) : PDatabaseLayer(database, name) {}
        static PObject* s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
        {
            return new (pool) FileLayer(database, name);
        }
        PElement* getElement() const override { return &s_element; }
        bool isTypeOf(const PElement* element) const override { return s_element.isTypeOf(element); }
        bool isMasterLayer() const override { return getLayerId() == 1; }
        PResult getLayerFileName(const char* level, char* buffer, uint32_t size) override
        {
            return getLayerFileNameForId(level, getLayerId(), buffer, size);
        }
        PResult getLayerFileNameForId(const char* level, uint32_t id, char* buffer, uint32_t size) override
        {
            const int length = std::snprintf(buffer, size, "%s.layer%u", level, id);
            return length > 0 && static_cast<uint32_t>(length) < size ? PE_NO_ERROR : PE_INSUFFICIENT_DATA;
        }
        bool containsObject(const PObject* object) const override { return members.count(object->getName()) != 0; }
        std::set<std::string> members;
    };
    inline PElement FileLayer::s_element("TESTFILELAYER", &FileLayer::s_create, &PDatabaseLayer::s_element, nullptr, 0, 0);

    // A clone context that clones targets of every type except the ones it refuses.
    class TestCloneContext : public PCloneLinkHandler
    {
    public:
        TestCloneContext(PDatabase* source, const PElement* refused) : PCloneLinkHandler(source, nullptr), m_refused(refused) {}
        bool shouldClone(const PElement* element) override { return m_refused == nullptr || !element->isTypeOf(m_refused); }

    private:
        const PElement* m_refused;
    };

    // A root node type that a clone context may refuse.
    class TestRoot : public PRootNode
    {
    public:
        static PElement s_element;
        TestRoot(PDatabase* database, const char* name) : PRootNode(database, name) {}
        static PObject* s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
        {
            return new (pool) TestRoot(database, name);
        }
        PElement* getElement() const override { return &s_element; }
        bool isTypeOf(const PElement* element) const override { return s_element.isTypeOf(element); }
    };
    inline PElement TestRoot::s_element("TESTFILEROOT", &TestRoot::s_create, &PRootNode::s_element, nullptr, 0, 0);

    // A recording writer that hands its lines over when the save deletes it.
    class KeepingWriter : public NamedRecordingWriter
    {
    public:
        explicit KeepingWriter(std::vector<std::string>* target) : m_target(target) {}
        ~KeepingWriter() override { *m_target = lines; }

    private:
        std::vector<std::string>* m_target;
    };

    std::vector<std::string> s_afterLink;

    enum EForm
    {
        EForm_BinaryMadeHere,
        EForm_BinaryGiven,
        EForm_Xml,
    };

    const char* formName(EForm form)
    {
        return form == EForm_Xml ? "xml" : form == EForm_BinaryGiven ? "binary given writer" : "binary made here";
    }

    std::string saveToBytes(PDatabase* database, EForm form, PResult* result, PDatabaseLayer* layer = nullptr)
    {
        PMemoryStream out(uint64_t(0), false);
        PParser* writer = nullptr;
        if (form == EForm_BinaryGiven)
        {
            auto* binary = new PBinaryParser(&out, database, nullptr);
            binary->setSinglePass(true);
            writer = binary;
        }
        *result = database->save(&out, form != EForm_Xml, layer, writer);
        if (out.size() == 0)
            return std::string();
        return std::string(reinterpret_cast<const char*>(out.getBuffer()), static_cast<std::size_t>(out.size()));
    }

    PResult loadBytes(PDatabase* database, const std::string& bytes, bool mainFile = true,
                      PLinkResolverLoadHandler* handler = &PLinkResolverLoadHandler::s_instance)
    {
        PMemoryStream in(const_cast<char*>(bytes.data()), bytes.size(), false, true);
        return database->load(&in, handler, mainFile);
    }

    const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n<DAZEFILE version=\"2.3.0.0\" >\n";

    // A readable description of a database, the names of objects that naming conflicts renamed
    // replaced by the name they asked for (those names are made afresh by every load).
    std::vector<std::string> describe(PDatabase& database)
    {
        std::map<std::string, std::string> renamed;
        database.forEachObjectOfType(
            &PNamingConflict::s_element,
            [](PObject* object, void* context)
            {
                auto* conflict = static_cast<PNamingConflict*>(object);
                (*static_cast<std::map<std::string, std::string>*>(context))[conflict->getCurrentName()] =
                    std::string("<asked ") + conflict->getOriginalName() + ">";
                return true;
            },
            &renamed);
        auto nameOf = [&](const PObject* object)
        {
            std::string name = object->getName();
            auto it = renamed.find(name);
            return it != renamed.end() ? it->second : name;
        };
        std::vector<std::string> lines;
        struct SContext
        {
            std::vector<std::string>* lines;
            decltype(nameOf)* label;
            PDatabase* database;
        } context{&lines, &nameOf, &database};
        database.forEachObject(
            [](PObject* object, void* state)
            {
                auto& c = *static_cast<SContext*>(state);
                std::string line = std::string(object->getElement()->getName()) + " ";
                if (object->isTypeOf(&PNamingConflict::s_element))
                {
                    auto* conflict = static_cast<PNamingConflict*>(object);
                    line += std::string("asked ") + conflict->getOriginalName() + " now " +
                            (conflict->getCurrentObject() != nullptr ? (*c.label)(conflict->getCurrentObject()) : "<none>");
                    c.lines->push_back(line);
                    return true;
                }
                line += (*c.label)(object);
                if (object->getOwnerObject() != nullptr)
                    line += " owner=" + (*c.label)(object->getOwnerObject());
                for (PUserDataListElement* node = object->getUserDataList(); node != nullptr; node = node->next)
                {
                    line += " user=";
                    if (node->target == nullptr)
                        line += "<unresolved>";
                    else if (node->target->getDatabase() != c.database)
                        line += std::string(node->target->getDatabase()->getName()) + "#" + node->target->getName();
                    else
                        line += "#" + (*c.label)(node->target);
                }
                if (object->isTypeOf(&PNode::s_element))
                {
                    std::vector<std::string> children;
                    for (PNode* child = static_cast<PNode*>(object)->getFirstChild(); child != nullptr; child = child->getNextSibling())
                        children.push_back(child->getName());
                    std::sort(children.begin(), children.end());
                    for (const std::string& child : children)
                        line += " child=" + child;
                }
                if (object->isTypeOf(&PBinaryObject::s_element))
                {
                    auto* binary = static_cast<PBinaryObject*>(object);
                    line += " bytes=";
                    for (uint32_t i = 0; i < binary->getSize(); ++i)
                        line += std::to_string(static_cast<const unsigned char*>(binary->getData())[i]) + ",";
                }
                if (PDatabaseLayer* layer = PDatabaseLayer::s_cast(object))
                {
                    line += " layer=" + std::to_string(layer->getLayerId());
                    for (PDatabaseLayer* child = layer->getFirstChild(); child != nullptr; child = child->getNextSibling())
                        line += " sublayer=" + std::string(child->getName());
                }
                c.lines->push_back(line);
                return true;
            },
            &context);
        std::sort(lines.begin(), lines.end());
        for (uint32_t i = 0; i < database.getRootNodeCount(); ++i)
            lines.push_back(std::string("root ") + database.getRootNode(i)->getName());
        return lines;
    }

    class DatabaseFileTest : public LinkResolverFixture
    {
    protected:
        void SetUp() override
        {
            LinkResolverFixture::SetUp();
            s_afterLink.clear();
        }
        void TearDown() override
        {
            PDatabase::s_setAbortLoading(false);
            LinkResolverFixture::TearDown();
            PDatabase::s_setCurrentVersion("0.01.7596", 5, "36");
            PDatabase::s_releaseThreadParsers();
        }

        PDatabase* create(const char* name)
        {
            PResult result = PE_FUNCTION_FAILED;
            const uint32_t id = PLinkResolver::createDatabase(name, "base", &result);
            EXPECT_EQ(result, PE_NO_ERROR) << name;
            PDatabase* database = PLinkResolver::findDatabase(id);
            if (database != nullptr)
                database->setFullyLoaded();
            return database;
        }

        PNode* node(PDatabase& database, const char* name, PNode* parent, PElement* element = &PNode::s_element)
        {
            auto* created = make<PNode>(database, name, element);
            if (parent != nullptr)
            {
                EXPECT_EQ(parent->addChild(created), PE_NO_ERROR);
            }
            return created;
        }

        FileLayer* layer(PDatabase& database, const char* name, uint32_t id)
        {
            auto* created = make<FileLayer>(database, name, &FileLayer::s_element);
            created->setLayerId(id);
            return created;
        }

        // Plain and pooled objects, links within and across databases, a root node with a two-level
        // hierarchy, a binary object, a layer and a naming conflict.
        PDatabase* buildSource()
        {
            PDatabase* other = create("other.daze");
            make(*other, "far");
            PDatabase* source = create("src.daze");
            PObject* plainA = make(*source, "plainA");
            PObject* plainB = make(*source, "plainB");
            EXPECT_EQ(plainA->addUserData(plainB, &PLinkHandlerLinkResolver::s_singleton), PE_NO_ERROR);
            PObject* pooled = make(*source, "pooled1", &TestPooled::s_element);
            EXPECT_EQ(pooled->addUserData(other->link("far"), &PLinkHandlerLinkResolver::s_singleton), PE_NO_ERROR);
            make(*source, "pooled2", &TestPooled::s_element);
            PNode* root = node(*source, "root", nullptr, PNode::s_getRootNodeElement());
            EXPECT_EQ(source->addRootNode(root), PE_NO_ERROR);
            PNode* child = node(*source, "child1", root);
            node(*source, "child2", root);
            node(*source, "grand", child);
            auto* blob = make<PBinaryObject>(*source, "blob", &PBinaryObject::s_element);
            static unsigned char bytes[] = {0x00, 0x0A, 0xFF, 0x41};
            EXPECT_EQ(blob->setData(sizeof(bytes), bytes, false), PE_NO_ERROR);
            layer(*source, "layer1", 3);
            make(*source, "dup");
            make(*source, "dup$0X");
            auto* conflict = make<PNamingConflict>(*source, "NamingConflict", &PNamingConflict::s_element);
            EXPECT_EQ(conflict->setOriginalName("dup"), PE_NO_ERROR);
            EXPECT_EQ(conflict->setCurrentName("dup$0X"), PE_NO_ERROR);
            source->setNextLayerId(7);
            return source;
        }
    };

    TEST_F(DatabaseFileTest, FileElementsAndSchemaDeclarations)
    {
        EXPECT_EQ(PElement::tokeniseElement("LIBRARY"), &PDatabase::s_libraryElement);
        EXPECT_EQ(PElement::tokeniseElement("TYPEINFO"), &PDatabase::s_typeInfoElement);
        EXPECT_EQ(PDatabase::s_libraryElement.getParent(), nullptr);
        EXPECT_EQ(PDatabase::s_libraryElement.getFactory(), nullptr);
        const struct
        {
            PElement* element;
            const char* attribute;
            int32_t id;
            uint32_t type;
        } attributes[] = {
            {&PDatabase::s_libraryElement, "type", PDatabase::s_libraryTypeAttributeId, PAT_STRING},
            {&PDatabase::s_typeInfoElement, "typeName", PDatabase::s_typeNameAttributeId, PAT_STRING},
            {&PDatabase::s_typeInfoElement, "typeCount", PDatabase::s_typeCountAttributeId, PAT_INT32},
        };
        for (const auto& a : attributes)
        {
            const PAttributeDefinition* definition = a.element->findAttribute(a.attribute);
            ASSERT_NE(definition, nullptr) << a.attribute;
            EXPECT_EQ(*definition->id, a.id);
            EXPECT_EQ(definition->type, a.type);
        }

        struct SSchema
        {
            std::vector<std::string> names;
            size_t failAt = 0;
            PResult addElement(PElement* element)
            {
                names.push_back(element->getName());
                return names.size() == failAt ? PE_OUT_OF_MEMORY : PE_NO_ERROR;
            }
        };
        SSchema schema;
        EXPECT_EQ(PDatabase::addToSchema(&schema), PE_NO_ERROR);
        EXPECT_EQ(schema.names,
                  (std::vector<std::string>{"XXX", "USERDATA", "DAZEDATABASE", "TYPEINFO", "LIBRARY", "DATABASELAYER", "SUBLAYER"}));
        SSchema failing;
        failing.failAt = 4;
        EXPECT_EQ(PDatabase::addToSchema(&failing), PE_OUT_OF_MEMORY);
        EXPECT_EQ(failing.names.size(), 4u);
    }

    // ---- Round trips ----

    TEST_F(DatabaseFileTest, RoundTripKeepsObjectsNodesLayersConflictsAndLinks)
    {
        PDatabase* source = buildSource();
        const std::vector<std::string> expected = describe(*source);
        ASSERT_EQ(expected.size(), 14u);
        for (EForm form : {EForm_BinaryMadeHere, EForm_BinaryGiven, EForm_Xml})
        {
            SCOPED_TRACE(formName(form));
            PResult result = PE_FUNCTION_FAILED;
            const std::string bytes = saveToBytes(source, form, &result);
            ASSERT_EQ(result, PE_NO_ERROR);
            ASSERT_EQ(bytes.compare(0, 4, form == EForm_Xml ? "<?xm" : "DAZE"), 0);

            // The loaded database reads the file's versions, not the current ones.
            PDatabase::s_setCurrentVersion("9.9", 1, "40");
            const std::string name = std::string("copy") + std::to_string(form) + ".daze";
            PDatabase* copy = create(name.c_str());
            PDatabase::s_setCurrentVersion("0.01.7596", 5, "36");
            ASSERT_EQ(loadBytes(copy, bytes), PE_NO_ERROR);
            EXPECT_EQ(PLinkResolver::resolvePendingLinksOfDatabase(copy->getId()), PE_NO_ERROR);
            EXPECT_EQ(describe(*copy), expected);
            EXPECT_STREQ(copy->getVersion(), "0.01.7596");
            EXPECT_EQ(copy->getMinorVersion(), 5);
            EXPECT_STREQ(copy->getFileVersion(), "36");
            EXPECT_EQ(copy->getLowestFileVersion(), 36);
            EXPECT_EQ(copy->getNextLayerId(), 7u);
            EXPECT_EQ(copy->getPendingLinkCount(), 0u);
            auto* blob = static_cast<PBinaryObject*>(copy->link("blob"));
            ASSERT_NE(blob, nullptr);
            EXPECT_STREQ(blob->getTypeLabel(), "PBinaryObject");
            // The asked name is taken, so the renamed object gets a fresh suffix.
            PObject* renamed = static_cast<PNamingConflict*>(copy->link("NamingConflict"))->getCurrentObject();
            ASSERT_NE(renamed, nullptr);
            EXPECT_EQ(std::string(renamed->getName()).rfind("dup$0", 0), 0u) << renamed->getName();
        }
    }

    TEST_F(DatabaseFileTest, ChildrenAreWrittenOnlyInsideTheirParent)
    {
        PDatabase database("tree.daze");
        PNode* root = node(database, "root", nullptr, PNode::s_getRootNodeElement());
        PNode* kid = node(database, "kid", root);
        node(database, "grandkid", kid);
        std::vector<std::string> lines;
        ASSERT_EQ(database.save(nullptr, false, nullptr, new KeepingWriter(&lines)), PE_NO_ERROR);
        // Element structure and names only; the node's own attributes and data are its business.
        std::vector<std::string> structure;
        for (const std::string& line : lines)
            if (line[0] == '<' || line == "</>" || line == "/>" || line.rfind("id=", 0) == 0 || line.rfind("type", 0) == 0)
                structure.push_back(line);
        const std::vector<std::string> expected = {
            "<DAZEDATABASE", "<TYPEINFO",    "typeName=NODE", "typeCount=2", "/>",         "<TYPEINFO",  "typeName=ROOTNODE",
            "typeCount=1",   "/>",           "<LIBRARY",      "type=NODE",   "<ROOTNODE",  "id=root",    "<TRANSFORM",
            "</>",           "<BOUNDINGBOX", "</>",           "<NODE",       "id=kid",     "<TRANSFORM", "</>",
            "<BOUNDINGBOX",  "</>",          "<NODE",         "id=grandkid", "<TRANSFORM", "</>",        "<BOUNDINGBOX",
            "</>",           "</>",          "</>",           "</>",         "</>",        "</>"};
        EXPECT_EQ(structure, expected);
    }

    TEST_F(DatabaseFileTest, LayerSaveWritesLayerIdAndCountsOnlyForTheMainLayer)
    {
        PDatabase database("layers.daze");
        FileLayer* main = layer(database, "main", 1);
        FileLayer* side = layer(database, "side", 2);
        ASSERT_EQ(PDatabaseLayer::appendChild(main, side), PE_NO_ERROR);
        make(database, "a");
        make(database, "b");
        main->members = {"a"};
        side->members = {"b"};
        std::vector<std::string> mainLines;
        std::vector<std::string> sideLines;
        ASSERT_EQ(database.save(nullptr, false, main, new KeepingWriter(&mainLines), 9), PE_NO_ERROR);
        ASSERT_EQ(database.save(nullptr, false, side, new KeepingWriter(&sideLines)), PE_NO_ERROR);
        // Types come in listable order: the layer types before the plain test objects.
        const std::vector<std::string> expectedMain = {"<DAZEDATABASE",
                                                       "korrinVersion=0.01.7596",
                                                       "korrinMinorVersion=9",
                                                       "korrinFileVersion=36",
                                                       "firstAvailableLayerID=1",
                                                       "<TYPEINFO",
                                                       "typeName=TESTFILELAYER",
                                                       "typeCount=2",
                                                       "/>",
                                                       "<TYPEINFO",
                                                       "typeName=TESTPLAINOBJECT",
                                                       "typeCount=2",
                                                       "/>",
                                                       "<LIBRARY",
                                                       "type=DATABASELAYER",
                                                       "<TESTFILELAYER",
                                                       "layerID=1",
                                                       "subLayerCount=1",
                                                       "id=main",
                                                       "<SUBLAYER",
                                                       "name=2",
                                                       "/>",
                                                       "</>",
                                                       "</>",
                                                       "<LIBRARY",
                                                       "type=TESTPLAINOBJECT",
                                                       "<TESTPLAINOBJECT",
                                                       "id=a",
                                                       "</>",
                                                       "</>",
                                                       "</>"};
        const std::vector<std::string> expectedSide = {"<DAZEDATABASE",
                                                       "korrinVersion=0.01.7596",
                                                       "korrinMinorVersion=5",
                                                       "korrinFileVersion=36",
                                                       "<LIBRARY",
                                                       "type=DATABASELAYER",
                                                       "<TESTFILELAYER",
                                                       "layerID=2",
                                                       "subLayerCount=0",
                                                       "id=side",
                                                       "</>",
                                                       "</>",
                                                       "<LIBRARY",
                                                       "type=TESTPLAINOBJECT",
                                                       "<TESTPLAINOBJECT",
                                                       "id=b",
                                                       "</>",
                                                       "</>",
                                                       "</>"};
        EXPECT_EQ(mainLines, expectedMain);
        EXPECT_EQ(sideLines, expectedSide);
    }

    TEST_F(DatabaseFileTest, SaveFailuresGive9AndNoPassGives9)
    {
        PDatabase database("fail.daze");
        make(database, "a");
        // Attribute lines of the root element, a count, a library and the object.
        for (size_t failAt : {size_t(2), size_t(5), size_t(8), size_t(11), size_t(13)})
        {
            auto* writer = new NamedRecordingWriter();
            writer->failAt = failAt;
            EXPECT_EQ(database.save(nullptr, false, nullptr, writer), PE_FUNCTION_FAILED) << failAt;
        }
        struct SNoPass : NamedRecordingWriter
        {
            uint32_t getPassCount() override { return 0; }
        };
        EXPECT_EQ(database.save(nullptr, false, nullptr, new SNoPass), PE_FUNCTION_FAILED);
    }

    // ---- Format detection and the root element ----

    TEST_F(DatabaseFileTest, FormatIsChosenByTheFirstBytes)
    {
        const std::string scene = std::string(kXmlHead) + "<DAZEDATABASE korrinVersion=\"1.2\" korrinFileVersion=\"30\" >\n"
                                                          "<TESTPLAINOBJECT id=\"COLLADA\" />\n</DAZEDATABASE>\n</DAZEFILE>\n";
        const std::string colladaFirst = "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"x\"><asset>DAZE</asset></COLLADA>\n";
        const struct
        {
            const char* label;
            std::string bytes;
            PResult expected;
            const char* object;
        } cases[] = {
            {"xml scene", scene, PE_NO_ERROR, "COLLADA"},
            {"xml scene after a byte order mark", "\xEF\xBB\xBF" + scene, PE_NO_ERROR, "COLLADA"},
            {"collada first", colladaFirst, PE_INSUFFICIENT_INFORMATION, nullptr},
            {"xml of neither", "<?xml version=\"1.0\"?><other/>", PE_CORRUPT_DATA, nullptr},
            {"xml without more bytes", "<?xml ve", PE_ACCESS_DENIED, nullptr},
            {"shorter than 8 bytes", "DAZE", PE_ACCESS_DENIED, nullptr},
            {"raw bytes", std::string("plain\0text\xff", 11), PE_NO_ERROR, "object"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.label);
            PDatabase database("detect.daze");
            EXPECT_EQ(loadBytes(&database, c.bytes), c.expected);
            if (c.object != nullptr)
            {
                EXPECT_NE(database.link(c.object), nullptr);
            }
        }

        PDatabase raw("raw.bin");
        const std::string bytes("plain\0text\xff", 11);
        ASSERT_EQ(loadBytes(&raw, bytes), PE_NO_ERROR);
        auto* object = static_cast<PBinaryObject*>(raw.link("object"));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getElement(), &PBinaryObject::s_element);
        EXPECT_STREQ(object->getTypeLabel(), "PBinaryObjectDB");
        EXPECT_TRUE(object->ownsData());
        ASSERT_EQ(object->getSize(), 11u);
        EXPECT_EQ(std::memcmp(object->getData(), bytes.data(), 11), 0);
        EXPECT_EQ(raw.getPendingLinkCount(), 0u);
    }

    PResult s_importResult = PE_NO_ERROR;
    std::vector<std::string> s_imported;

    PResult testImport(PStream*, PDatabase* database)
    {
        s_imported.emplace_back(database->getName());
        return s_importResult;
    }

    TEST_F(DatabaseFileTest, ColladaDocumentsGoToTheImporters)
    {
        const std::string collada = "<?xml version=\"1.0\"?>\n<COLLADA>DAZE</COLLADA>\n";
        PDocumentImporter importer{nullptr, testImport};
        PDatabase::s_addDocumentImporter(&importer);
        s_imported.clear();
        for (PResult importResult : {PE_NO_ERROR, PE_CORRUPT_DATA})
        {
            s_importResult = importResult;
            PDatabase database("import.dae");
            EXPECT_EQ(loadBytes(&database, collada), importResult == PE_NO_ERROR ? PE_NO_ERROR : PE_CORRUPT_DATA);
            EXPECT_EQ(database.getPendingLinkCount(), importResult == PE_NO_ERROR ? 0u : 1u);
        }
        PDatabase::s_removeDocumentImporter(&importer);
        EXPECT_EQ(s_imported, (std::vector<std::string>{"import.dae", "import.dae"}));
    }

    TEST_F(DatabaseFileTest, RootElementDefaults)
    {
        const struct
        {
            const char* label;
            const char* root;
            bool mainFile;
            int32_t minor;
            uint32_t nextLayer;
            int32_t lowest;
        } cases[] = {
            {"no minor version, no layer id", "<DAZEDATABASE korrinVersion=\"1.5\" korrinFileVersion=\"33\" >", true, 0, 2, 33},
            {"layer id given", "<DAZEDATABASE korrinMinorVersion=\"4\" korrinFileVersion=\"31\" firstAvailableLayerID=\"12\" >", true, 4,
             12, 31},
            {"not a main file", "<DAZEDATABASE korrinFileVersion=\"35\" firstAvailableLayerID=\"12\" >", false, 0, 1, 35},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.label);
            PDatabase database("defaults.daze");
            const std::string text = std::string(kXmlHead) + c.root + "\n</DAZEDATABASE>\n</DAZEFILE>\n";
            ASSERT_EQ(loadBytes(&database, text, c.mainFile), PE_NO_ERROR);
            EXPECT_EQ(database.getMinorVersion(), c.minor);
            EXPECT_EQ(database.getNextLayerId(), c.nextLayer);
            EXPECT_EQ(database.getLowestFileVersion(), c.lowest);
            // A second file lowers the lowest version only when it is older.
            const std::string newer = std::string(kXmlHead) + "<DAZEDATABASE korrinFileVersion=\"36\" >\n</DAZEDATABASE>\n</DAZEFILE>\n";
            ASSERT_EQ(loadBytes(&database, newer, false), PE_NO_ERROR);
            EXPECT_EQ(database.getLowestFileVersion(), c.lowest);
            EXPECT_STREQ(database.getFileVersion(), "36");
        }
    }

    TEST_F(DatabaseFileTest, UnknownElementsAndAttributesAreSkipped)
    {
        const std::string text = std::string(kXmlHead) +
                                 "<DAZEDATABASE korrinFileVersion=\"36\" unknownAttribute=\"x\" >\n"
                                 "<NOSUCHELEMENT a=\"1\" >\n<TESTPLAINOBJECT id=\"hidden\" />\n</NOSUCHELEMENT>\n"
                                 "<LIBRARY type=\"TESTPLAINOBJECT\" >\n<TESTPLAINOBJECT id=\"seen\" other=\"2\" />\n</LIBRARY>\n"
                                 "</DAZEDATABASE>\n</DAZEFILE>\n";
        PDatabase xml("unknown.daze");
        ASSERT_EQ(loadBytes(&xml, text), PE_NO_ERROR);
        EXPECT_EQ(namesOfType(xml, &PObject::s_element), (std::vector<std::string>{"seen"}));

        // In the binary form a schema name the program does not register drops that type's records.
        PDatabase source("schema.daze");
        make(source, "plain");
        make(source, "pooled", &TestPooled::s_element);
        PResult result = PE_FUNCTION_FAILED;
        std::string bytes = saveToBytes(&source, EForm_BinaryGiven, &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        const std::size_t at = bytes.find("TESTPLAINOBJECT");
        ASSERT_NE(at, std::string::npos);
        bytes[at + 14] = 'X';
        PDatabase binary("schema2.daze");
        ASSERT_EQ(loadBytes(&binary, bytes), PE_NO_ERROR);
        EXPECT_EQ(namesOfType(binary, &PObject::s_element), (std::vector<std::string>{"pooled"}));
    }

    TEST_F(DatabaseFileTest, NamingConflictsAreSettledAtTheEndOfAMainFile)
    {
        const std::string text = std::string(kXmlHead) + "<DAZEDATABASE >\n<TESTPLAINOBJECT id=\"dup\" />\n<TESTPLAINOBJECT id=\"dup\" />\n"
                                                         "<NAMINGCONFLICT currentName=\"ghost\" originalName=\"g\" id=\"orphan\" />\n"
                                                         "</DAZEDATABASE>\n</DAZEFILE>\n";
        PDatabase database("conflicts.daze");
        ASSERT_EQ(loadBytes(&database, text), PE_NO_ERROR);
        const std::vector<std::string> conflicts = namesOfType(database, &PNamingConflict::s_element);
        ASSERT_EQ(conflicts.size(), 1u);
        auto* conflict = static_cast<PNamingConflict*>(database.link(conflicts[0].c_str()));
        EXPECT_STREQ(conflict->getOriginalName(), "dup");
        ASSERT_NE(conflict->getCurrentObject(), nullptr);
        const std::string renamed = conflict->getCurrentName();
        EXPECT_EQ(renamed.rfind("dup$0", 0), 0u) << renamed;
        EXPECT_EQ(renamed.find("conflictedObject"), std::string::npos);
        EXPECT_NE(database.link("dup"), nullptr);
    }

    // ---- Pool reservations ----

    TEST_F(DatabaseFileTest, AnnouncedCountsReservePoolsWithinWhatTheFileCanHold)
    {
        const struct
        {
            const char* label;
            const char* count;
            uint32_t reservedAtMost;
            uint32_t reservedAtLeast;
        } cases[] = {
            {"honest count", "3", 3, 3},
            // A forged count reserves no more objects than the file's bytes could describe.
            {"forged count", "2000000000", 200, 1},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.label);
            const std::string text = std::string(kXmlHead) + "<DAZEDATABASE >\n<TYPEINFO typeName=\"TESTPOOLEDOBJECT\" typeCount=\"" +
                                     c.count + "\" />\n<TYPEINFO typeName=\"NOSUCHTYPE\" typeCount=\"5\" />\n" +
                                     "<TESTPOOLEDOBJECT id=\"p\" />\n</DAZEDATABASE>\n</DAZEFILE>\n";
            PDatabase database("pools.daze");
            ASSERT_EQ(loadBytes(&database, text), PE_NO_ERROR);
            PFreeList* pool = database.getOrCreateTypePool(&TestPooled::s_element);
            ASSERT_NE(pool, nullptr);
            ASSERT_GE(pool->getBlockCount(), 1u);
            EXPECT_LE(pool->getBlockElementCount(0), c.reservedAtMost);
            EXPECT_GE(pool->getBlockElementCount(0), c.reservedAtLeast);
            EXPECT_LE(pool->getBlockElementCount(0), text.size() / 4);
        }
    }

    // ---- Layers ----

    TEST_F(DatabaseFileTest, LayeredMainFilePullsInItsLayerFiles)
    {
        PDatabase* source = create("level.daze");
        FileLayer* main = layer(*source, "main", 1);
        FileLayer* side = layer(*source, "side", 2);
        ASSERT_EQ(PDatabaseLayer::appendChild(main, side), PE_NO_ERROR);
        make(*source, "a");
        make(*source, "b");
        main->members = {"a"};
        side->members = {"b"};
        PMemoryStream mainStream(uint64_t(0), false);
        PMemoryStream sideStream(uint64_t(0), false);
        PStream* streams[] = {&mainStream, &sideStream};
        PDatabaseLayer* layers[] = {main, side};
        ASSERT_EQ(source->saveLayers(streams, layers, 2), PE_NO_ERROR);
        const std::string mainBytes(reinterpret_cast<const char*>(mainStream.getBuffer()), mainStream.size());
        s_servedFiles["ccio:./level.daze.layer2"] = std::string(reinterpret_cast<const char*>(sideStream.getBuffer()), sideStream.size());

        // The loaded copy is named like the source so that the layer file names match.
        PLinkResolver::unload(source->getId());
        PDatabase* copy = create("level.daze");
        ASSERT_EQ(loadBytes(copy, mainBytes), PE_NO_ERROR);
        EXPECT_EQ(s_askedPaths, (std::vector<std::string>{"ccio:./level.daze.layer2"}));
        EXPECT_EQ(describe(*copy),
                  (std::vector<std::string>{"TESTFILELAYER main layer=1 sublayer=side", "TESTFILELAYER side owner=main layer=2",
                                            "TESTPLAINOBJECT a", "TESTPLAINOBJECT b"}));
        EXPECT_EQ(copy->getPendingLinkCount(), 0u);

        // A missing layer file gives 10 and releases the load's pending link.
        s_servedFiles.clear();
        PDatabase* missing = create("level2.daze");
        std::string renamed = mainBytes;
        EXPECT_EQ(loadBytes(missing, renamed), PE_FILE_NOT_FOUND);
        EXPECT_EQ(missing->getPendingLinkCount(), 0u);
    }

    TEST_F(DatabaseFileTest, LevelDatabasesLookInTheirArchiveFirstAndEachLayerLoadsOnce)
    {
        // Main layer 1 names sub-layer 2, whose file names sub-layer 1 again.
        auto layerFile = [](uint32_t id, uint32_t subLayer, bool main)
        {
            std::string text = std::string(kXmlHead) + "<DAZEDATABASE " + (main ? "firstAvailableLayerID=\"3\" " : "") + ">\n" +
                               "<TESTFILELAYER layerID=\"" + std::to_string(id) + "\" subLayerCount=\"1\" id=\"L" + std::to_string(id) +
                               "\" >\n<SUBLAYER name=\"" + std::to_string(subLayer) +
                               "\" />\n</TESTFILELAYER>\n</DAZEDATABASE>\n</DAZEFILE>\n";
            return text;
        };
        s_servedFiles["ccio:./town.sle.layer2"] = layerFile(2, 1, false);
        s_servedFiles["town_sla:./town.sle.layer1"] = layerFile(1, 2, false);
        PDatabase* level = create("town.sle");
        EXPECT_EQ(loadBytes(level, layerFile(1, 2, true)), PE_CORRUPT_DATA);
        EXPECT_EQ(s_askedPaths,
                  (std::vector<std::string>{"town_sla:./town.sle.layer2", "ccio:./town.sle.layer2", "town_sla:./town.sle.layer1"}));
        EXPECT_EQ(level->getPendingLinkCount(), 0u);
    }

    // ---- Damaged files ----

    class DamagedFileTest : public DatabaseFileTest
    {
    protected:
        std::string image(EForm form)
        {
            PDatabase source("image.daze");
            make(source, "a");
            make(source, "p", &TestPooled::s_element);
            PNode* root = node(source, "root", nullptr, PNode::s_getRootNodeElement());
            node(source, "kid", root);
            auto* blob = make<PBinaryObject>(source, "blob", &PBinaryObject::s_element);
            static unsigned char bytes[] = {1, 2, 3};
            blob->setData(3, bytes, false);
            PResult result = PE_FUNCTION_FAILED;
            const std::string saved = saveToBytes(&source, form, &result);
            EXPECT_EQ(result, PE_NO_ERROR);
            return saved;
        }
    };

    TEST_F(DamagedFileTest, EveryCutFailsAndNeverCrashes)
    {
        for (EForm form : {EForm_BinaryGiven, EForm_Xml})
        {
            SCOPED_TRACE(formName(form));
            const std::string whole = image(form);
            // An XML file is complete once its root element is closed.
            const std::size_t complete = form == EForm_Xml ? whole.rfind("</DAZEFILE>") + 11 : whole.size();
            // Every cut through the header and the first records, then cuts spread over the rest and
            // every cut near the end.
            for (std::size_t cut = 0; cut < complete; cut += cut < 96 || cut + 16 >= complete ? 1 : 7)
            {
                PDatabase database("cut.daze");
                const PResult result = loadBytes(&database, whole.substr(0, cut), true, nullptr);
                ASSERT_NE(result, PE_NO_ERROR) << "cut at " << cut << " of " << whole.size();
                // Too short to tell the format: 11; a binary file cut later is a short read.
                if (cut < 8 || form != EForm_Xml)
                {
                    EXPECT_EQ(result, cut < 8 ? PE_ACCESS_DENIED : PE_INSUFFICIENT_DATA) << cut;
                }
                // The load's pending link stays raised after a failure.
                EXPECT_EQ(database.getPendingLinkCount(), cut < 8 ? 0u : 1u);
            }
            PDatabase database("whole.daze");
            EXPECT_EQ(loadBytes(&database, whole, true, nullptr), PE_NO_ERROR);
            EXPECT_EQ(database.getPendingLinkCount(), 0u);
        }
    }

    TEST_F(DamagedFileTest, CorruptedBytesNeverCrash)
    {
        for (EForm form : {EForm_BinaryGiven, EForm_Xml})
        {
            SCOPED_TRACE(formName(form));
            const std::string whole = image(form);
            // Every third byte, its bits inverted or only its top bit flipped in turn.
            for (std::size_t at = 0; at < whole.size(); at += 3)
            {
                std::string damaged = whole;
                damaged[at] = static_cast<char>(damaged[at] ^ (at % 2 == 0 ? 0xFF : 0x80));
                PDatabase database("damaged.daze");
                const PResult result = loadBytes(&database, damaged, true, nullptr);
                EXPECT_EQ(database.getPendingLinkCount(), result == PE_NO_ERROR ? 0u : 1u) << at;
            }
        }

        // A record number beyond the schema is corrupt, not the end of the file.
        std::string binary = image(EForm_BinaryGiven);
        auto u32At = [&](std::size_t at)
        {
            const auto* bytes = reinterpret_cast<const unsigned char*>(binary.data() + at);
            return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
        };
        const uint32_t elementCount = u32At(12);
        std::size_t at = 16;
        for (uint32_t i = 0; i < elementCount; ++i)
        {
            at += 8 + u32At(at + 4);
            const uint32_t attributes = u32At(at);
            at += 4;
            for (uint32_t j = 0; j < attributes; ++j)
                at += 8 + u32At(at + 4);
        }
        ASSERT_LT(at + 4, binary.size());
        const uint32_t beyond = elementCount + 1;
        const unsigned char number[4] = {uint8_t(beyond >> 24), uint8_t(beyond >> 16), uint8_t(beyond >> 8), uint8_t(beyond)};
        binary.replace(at, 4, reinterpret_cast<const char*>(number), 4);
        PDatabase database("beyond.daze");
        EXPECT_EQ(loadBytes(&database, binary, true, nullptr), PE_CORRUPT_DATA);
        EXPECT_EQ(database.getPendingLinkCount(), 1u);
    }

    TEST_F(DamagedFileTest, AbortedLoadStopsBeforeTheNextObject)
    {
        const std::string whole = image(EForm_BinaryGiven);
        PDatabase::s_setAbortLoading(true);
        PDatabase database("aborted.daze");
        EXPECT_EQ(loadBytes(&database, whole, true, nullptr), PE_FUNCTION_FAILED);
        PDatabase::s_setAbortLoading(false);
        EXPECT_EQ(database.link("a"), nullptr);
    }

    // ---- Cloning ----

    void recordAfterLink(PDatabase* database) { s_afterLink.emplace_back(database->getName()); }

    TEST_F(DatabaseFileTest, CloneCopiesPlainObjectsAndRootHierarchies)
    {
        PDatabase* source = create("clonesrc.daze");
        PObject* a = make(*source, "a");
        PObject* b = make(*source, "b", &TestPooled::s_element);
        ASSERT_EQ(a->addUserData(b, &PLinkHandlerLinkResolver::s_singleton), PE_NO_ERROR);
        PNode* root = node(*source, "root", nullptr, PNode::s_getRootNodeElement());
        ASSERT_EQ(source->addRootNode(root), PE_NO_ERROR);
        PNode* child = node(*source, "child", root);
        node(*source, "grand", child);
        node(*source, "loose", nullptr);
        PDatabase::s_setAfterLinkHook(recordAfterLink);

        PResult result = PE_FUNCTION_FAILED;
        EXPECT_EQ(source->cloneDatabase(nullptr, nullptr, "base", &result), 0u);
        EXPECT_EQ(result, PE_NULL_POINTER);
        EXPECT_EQ(source->cloneDatabase(nullptr, "x.daze", nullptr, &result), 0u);
        EXPECT_EQ(result, PE_NULL_POINTER);

        const uint32_t id = source->cloneDatabase(nullptr, "clone.daze", "base", &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        PDatabase* clone = PLinkResolver::findDatabase(id);
        ASSERT_NE(clone, nullptr);
        EXPECT_TRUE(clone->isFullyLoaded());
        EXPECT_EQ(describe(*clone),
                  (std::vector<std::string>{"NODE child owner=root child=grand", "NODE grand owner=child", "ROOTNODE root child=child",
                                            "TESTPLAINOBJECT a user=clonesrc.daze#b", "TESTPOOLEDOBJECT b", "root root"}));
        EXPECT_EQ(static_cast<TestPooled*>(clone->link("b"))->fixupCount, 2);
        EXPECT_EQ(s_afterLink, (std::vector<std::string>{"clone.daze"}));

        // A name already registered is the resolver's failure.
        EXPECT_EQ(source->cloneDatabase(nullptr, "clone.daze", "base", &result), 0u);
        EXPECT_EQ(result, PE_NAME_EXISTS);
    }

    TEST_F(DatabaseFileTest, CloneWithAContextClonesAcceptedRootsAndDefersLinks)
    {
        PDatabase* source = create("ctxsrc.daze");
        PObject* a = make(*source, "a");
        PObject* b = make(*source, "b", &TestPooled::s_element);
        ASSERT_EQ(a->addUserData(b, &PLinkHandlerLinkResolver::s_singleton), PE_NO_ERROR);
        PNode* kept = node(*source, "kept", nullptr, PNode::s_getRootNodeElement());
        PNode* refused = node(*source, "refused", nullptr, &TestRoot::s_element);
        ASSERT_EQ(source->addRootNode(kept), PE_NO_ERROR);
        ASSERT_EQ(source->addRootNode(refused), PE_NO_ERROR);
        PDatabase::s_setAfterLinkHook(recordAfterLink);

        TestCloneContext context(source, &TestRoot::s_element);
        PResult result = PE_FUNCTION_FAILED;
        const uint32_t id = source->cloneDatabase(&context, "ctxclone.daze", "base", &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        PDatabase* clone = PLinkResolver::findDatabase(id);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(context.getTargetDatabase(), clone);
        EXPECT_TRUE(clone->isFullyLoaded());
        // The link to b waits for the context; no fix-up ran and the hook was not called.
        EXPECT_EQ(describe(*clone),
                  (std::vector<std::string>{"ROOTNODE kept", "TESTPLAINOBJECT a user=<unresolved>", "TESTPOOLEDOBJECT b", "root kept"}));
        EXPECT_EQ(static_cast<TestPooled*>(clone->link("b"))->fixupCount, 0);
        EXPECT_TRUE(s_afterLink.empty());
        ASSERT_EQ(context.resolveLinks(), PE_NO_ERROR);
        EXPECT_EQ(clone->link("a")->getFirstUserData(), clone->link("b"));
    }

    TEST_F(DatabaseFileTest, CloneFailureUnloadsTheNewDatabase)
    {
        PDatabase* source = create("failsrc.daze");
        make(*source, "a");
        auto* conflict = make<PNamingConflict>(*source, "NamingConflict", &PNamingConflict::s_element);
        conflict->setOriginalName("x");
        const uint32_t count = PLinkResolver::getDatabaseCount();
        PResult result = PE_NO_ERROR;
        EXPECT_EQ(source->cloneDatabase(nullptr, "failed.daze", "base", &result), 0u);
        EXPECT_EQ(result, PE_FUNCTION_FAILED);
        EXPECT_EQ(PLinkResolver::getDatabaseCount(), count);
        EXPECT_EQ(PLinkResolver::findDatabaseByName("failed.daze"), 0u);
    }

    // ---- Entry points ----

    TEST_F(DatabaseFileTest, LoadFileAndTheResolverLoadThroughTheDatabase)
    {
        const std::string text =
            std::string(kXmlHead) + "<DAZEDATABASE >\n<TESTPLAINOBJECT id=\"object\" />\n</DAZEDATABASE>\n</DAZEFILE>\n";
        ASSERT_EQ(PLinkResolver::addSearchPath("d", false), PE_NO_ERROR);
        PMemoryStream stream(const_cast<char*>(text.data()), text.size(), false, true);
        const uint32_t id = PDatabase::loadFile("given.daze", "base", &stream);
        ASSERT_NE(id, 0u);
        PDatabase* given = PLinkResolver::findDatabase(id);
        EXPECT_TRUE(given->isFullyLoaded());
        EXPECT_TRUE(given->isHeldByRequest());
        EXPECT_NE(given->link("object"), nullptr);

        s_servedFiles["d/opened.daze"] = text;
        const uint32_t opened = PDatabase::loadFile("opened.daze", "base", nullptr);
        ASSERT_NE(opened, 0u);
        EXPECT_NE(PLinkResolver::findDatabase(opened)->link("object"), nullptr);

        const uint32_t count = PLinkResolver::getDatabaseCount();
        s_servedFiles["d/bad.daze"] = "<?xml version=\"1.0\"?><nothing/>";
        EXPECT_EQ(PDatabase::loadFile("bad.daze", "base", nullptr), 0u);
        EXPECT_EQ(PDatabase::loadFile("absent.daze", "base", nullptr), 0u);
        EXPECT_EQ(PLinkResolver::getDatabaseCount(), count);

        // Without a scripted loader the resolver loads files through the database.
        s_servedFiles["d/fromresolver.daze"] = text;
        uint32_t resolved = 0;
        ASSERT_EQ(PLinkResolver::getDatabase(&resolved, "fromresolver.daze", nullptr, true), PE_NO_ERROR);
        EXPECT_NE(PLinkResolver::findDatabase(resolved)->link("object"), nullptr);
    }

    TEST_F(DatabaseFileTest, ConcurrentLoadsUseEachThreadsOwnParsers)
    {
        PDatabase source("threads.daze");
        make(source, "a");
        make(source, "p", &TestPooled::s_element);
        PResult binaryResult = PE_FUNCTION_FAILED;
        PResult xmlResult = PE_FUNCTION_FAILED;
        const std::string binary = saveToBytes(&source, EForm_BinaryGiven, &binaryResult);
        const std::string xml = saveToBytes(&source, EForm_Xml, &xmlResult);
        ASSERT_EQ(binaryResult, PE_NO_ERROR);
        ASSERT_EQ(xmlResult, PE_NO_ERROR);
        std::vector<int> failures(4, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            threads.emplace_back(
                [&, t]
                {
                    for (int i = 0; i < 10; ++i)
                    {
                        PDatabase database(("thread" + std::to_string(t) + "_" + std::to_string(i) + ".daze").c_str());
                        if (loadBytes(&database, (i + t) % 2 == 0 ? binary : xml, true, nullptr) != PE_NO_ERROR ||
                            database.link("p") == nullptr)
                            ++failures[static_cast<std::size_t>(t)];
                    }
                });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(failures, (std::vector<int>{0, 0, 0, 0}));
    }
}
