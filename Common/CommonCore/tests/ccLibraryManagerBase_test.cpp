// Tests of the library manager: libraries loaded by name from XML, packed into ".slb" images and loaded back
// with relocation; chunked libraries; stale, foreign, truncated and corrupt images; the filter; redirects;
// saving; and the memory of library values inside and outside loaded data blocks.
#include "Common/CommonCore/ccLibraryManagerBase.h"

#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonCore/ccLibFieldHandlers.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"
#include "Common/CommonCore/tests/ccTestLibraryManager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccLibraryManagerBase_test
{
namespace
{
    using namespace CommonCore;
    using ccLibTest::TestLibraryManager;

    constexpr ccLibVersionRange kAnyVersion = {0, 0, 0};

    // ---- Library classes ----

    struct MgrItem
    {
        ccLibName id;
        float weight;
        ccLibString note;
    };

    struct MgrShape
    {
        virtual ~MgrShape() = default;
        ccLibName name;
        int32_t sides = 0;
    };

    struct MgrCircle : MgrShape
    {
        float radius = 0.0f;
    };

    struct MgrBox : MgrShape
    {
        int32_t depth = 0;
    };

    struct MgrPart
    {
        int32_t value;
    };

    struct MgrLibrary
    {
        virtual ~MgrLibrary() = default;
        ccLibString title;
        int32_t count = 0;
        ccLibCollection<MgrItem> items;
        ccLibPointerArray<MgrShape> shapes;
        ccLibLinkOrPtr<MgrPart> partner;
        // Set by the binary-load hook: the library's own root object, and its first shape.
        ccLibRuntimePtr<MgrLibrary> self;
        ccLibRuntimePtr<MgrShape> firstShape;
    };

    struct MgrChunk
    {
        virtual ~MgrChunk() = default;
        ccLibName name;
        int32_t value = 0;
    };

    struct MgrChunkLibrary
    {
        virtual ~MgrChunkLibrary() = default;
        ccLibPointerCollection<MgrChunk> chunks;
    };

    template <typename T>
    void constructInPlace(void* buffer)
    {
        ::new (buffer) T();
    }

    ccAVLTreeNode* itemNameAccessor(void* item) { return &static_cast<MgrItem*>(item)->id; }
    ccAVLTreeNode* chunkNameAccessor(void* chunk) { return &static_cast<MgrChunk*>(chunk)->name; }
    const ccLibNameAccessor kItemNameAccessor = itemNameAccessor;
    const ccLibNameAccessor kChunkNameAccessor = chunkNameAccessor;
    const char* emptyText(void*) { return ""; }

    // What the hooks saw.
    TestLibraryManager* s_manager = nullptr;
    int s_binaryLoadCalls = 0;
    bool s_hookSawTemporaryInstance = false;
    void* s_afterLoadData = nullptr;

    void mgrBinaryLoad(void* root, ccLibLoadState* state);
    void mgrAfterLoad(void* data) { s_afterLoadData = data; }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

    ccLibType s_mgrItemType("MgrItem", "item", sizeof(MgrItem), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr);
    ccLibField s_mgrItemId(&s_mgrItemType, "id", &ccLibFieldTypeName::s_instance, nullptr, nullptr, offsetof(MgrItem, id), 1, kAnyVersion,
                           nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_mgrItemWeight(&s_mgrItemType, "weight", &ccLibFieldTypeFloat::s_instance, nullptr, nullptr, offsetof(MgrItem, weight), 1,
                               kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_mgrItemNote(&s_mgrItemType, "note", &ccLibFieldTypeString::s_instance, nullptr, nullptr, offsetof(MgrItem, note), 0,
                             kAnyVersion, emptyText, nullptr, nullptr, nullptr, 0);

    ccLibType s_mgrShapeType("MgrShape", "shape", sizeof(MgrShape), constructInPlace<MgrShape>, nullptr, 1, kAnyVersion, nullptr, nullptr,
                             nullptr, nullptr);
    ccLibField s_mgrShapeName(&s_mgrShapeType, "name", &ccLibFieldTypeName::s_instance, nullptr, nullptr, offsetof(MgrShape, name), 1,
                              kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_mgrShapeSides(&s_mgrShapeType, "sides", &ccLibFieldTypeInt32::s_instance, nullptr, nullptr, offsetof(MgrShape, sides), 1,
                               kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibType s_mgrCircleType("MgrCircle", "circle", sizeof(MgrCircle), constructInPlace<MgrCircle>, &s_mgrShapeType, 0, kAnyVersion,
                              nullptr, nullptr, nullptr, nullptr);
    ccLibField s_mgrCircleRadius(&s_mgrCircleType, "radius", &ccLibFieldTypePercent::s_instance, nullptr, nullptr,
                                 offsetof(MgrCircle, radius), 1, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibType s_mgrBoxType("MgrBox", "box", sizeof(MgrBox), constructInPlace<MgrBox>, &s_mgrShapeType, 0, kAnyVersion, nullptr, nullptr,
                           nullptr, nullptr);
    ccLibField s_mgrBoxDepth(&s_mgrBoxType, "depth", &ccLibFieldTypeInt32::s_instance, nullptr, nullptr, offsetof(MgrBox, depth), 1,
                             kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

    ccLibType s_mgrPartType("MgrPart", "part", sizeof(MgrPart), nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr);
    ccLibField s_mgrPartValue(&s_mgrPartType, "value", &ccLibFieldTypeInt32::s_instance, nullptr, nullptr, offsetof(MgrPart, value), 1,
                              kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

    ccLibType s_mgrLibraryType("MgrLibrary", "MgrLibrary", sizeof(MgrLibrary), constructInPlace<MgrLibrary>, nullptr, 0, kAnyVersion,
                               nullptr, mgrBinaryLoad, nullptr, mgrAfterLoad);
    ccLibField s_mgrLibraryTitle(&s_mgrLibraryType, "title", &ccLibFieldTypeString::s_instance, nullptr, nullptr,
                                 offsetof(MgrLibrary, title), 1, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_mgrLibraryCount(&s_mgrLibraryType, "count", &ccLibFieldTypeInt32::s_instance, nullptr, nullptr,
                                 offsetof(MgrLibrary, count), 1, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_mgrLibraryItems(&s_mgrLibraryType, "items", &ccLibFieldTypeCollection::s_instance, &s_mgrItemType, &s_mgrItemId,
                                 offsetof(MgrLibrary, items), 0, kAnyVersion, nullptr, nullptr, &kItemNameAccessor, nullptr, 0);
    ccLibField s_mgrLibraryShapes(&s_mgrLibraryType, "shapes", &ccLibFieldTypePointerArray::s_instance, &s_mgrShapeType, nullptr,
                                  offsetof(MgrLibrary, shapes), 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_mgrLibraryPartner(&s_mgrLibraryType, "partner", &ccLibFieldTypeLinkOrPtr::s_instance, &s_mgrPartType, nullptr,
                                   offsetof(MgrLibrary, partner), 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_mgrLibrarySelf(&s_mgrLibraryType, "self", &ccLibFieldTypeRuntimePtr::s_instance, nullptr, nullptr,
                                offsetof(MgrLibrary, self), 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_mgrLibraryFirstShape(&s_mgrLibraryType, "firstShape", &ccLibFieldTypeRuntimePtr::s_instance, nullptr, nullptr,
                                      offsetof(MgrLibrary, firstShape), 0, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

    ccLibType s_mgrChunkType("MgrChunk", "chunk", sizeof(MgrChunk), constructInPlace<MgrChunk>, nullptr, 0, kAnyVersion, nullptr, nullptr,
                             nullptr, nullptr);
    ccLibField s_mgrChunkName(&s_mgrChunkType, "name", &ccLibFieldTypeName::s_instance, nullptr, nullptr, offsetof(MgrChunk, name), 1,
                              kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibField s_mgrChunkValue(&s_mgrChunkType, "value", &ccLibFieldTypeInt32::s_instance, nullptr, nullptr, offsetof(MgrChunk, value), 1,
                               kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);
    ccLibType s_mgrChunkLibraryType("MgrChunkLibrary", "MgrChunkLibrary", sizeof(MgrChunkLibrary), constructInPlace<MgrChunkLibrary>,
                                    nullptr, 0, kAnyVersion, ".tck", nullptr, nullptr, nullptr);
    ccLibField s_mgrChunkLibraryChunks(&s_mgrChunkLibraryType, "chunks", &ccLibFieldTypePointerCollection::s_instance, &s_mgrChunkType,
                                       &s_mgrChunkName, offsetof(MgrChunkLibrary, chunks), 0, kAnyVersion, nullptr, nullptr,
                                       &kChunkNameAccessor, nullptr, 0);

    const size_t kSelfOffset = offsetof(MgrLibrary, self);

#pragma GCC diagnostic pop

    void mgrBinaryLoad(void* root, ccLibLoadState* state)
    {
        ++s_binaryLoadCalls;
        MgrLibrary* library = static_cast<MgrLibrary*>(root);
        library->self.m_pointer = library;
        library->firstShape.m_pointer = library->shapes.m_count != 0 ? library->shapes[0] : nullptr;
        const ccLibraryInstance* instance = s_manager != nullptr ? s_manager->findInstance(&s_mgrLibraryType) : nullptr;
        s_hookSawTemporaryInstance = instance != nullptr && instance->m_data == root && state != nullptr && state->m_image != nullptr;
    }

    // ---- Documents ----

    struct Node
    {
        std::string name;
        std::vector<std::pair<std::string, std::string>> attributes;
        std::vector<Node> children;
    };

    ccXmlElement* buildElement(const Node& node)
    {
        ccXmlElement* element = new ccXmlElement(node.name.c_str());
        for (const auto& [name, text] : node.attributes)
            element->addAttribute(name.c_str(), text.c_str());
        for (const Node& child : node.children)
            element->appendChild(buildElement(child));
        return element;
    }

    // A document as the XML parser leaves it: its file list (the file first, then its includes) and the
    // documents it inherits from, besides the default one that "inheritable" blocks fill.
    TestLibraryManager::Builder document(Node root, std::vector<std::string> includes = {}, std::vector<std::string> inherited = {})
    {
        return [root, includes, inherited](const ccFileName& fileName)
        {
            ccXmlDocument* result = new ccXmlDocument(fileName);
            result->addFileName(fileName);
            for (const std::string& include : includes)
                result->addFileName(ccFileName(include.c_str()));
            result->addDefaultInheritedDocument();
            for (const std::string& parent : inherited)
                result->getInheritedDocuments().push_back(new ccXmlDocument(ccFileName(parent.c_str())));
            result->appendChild(buildElement(root));
            return result;
        };
    }

    Node mainLibraryNode()
    {
        return {"MgrLibrary",
                {{"title", "Main"}, {"count", "3"}},
                {{"items",
                  {},
                  {{"item", {{"id", "a"}, {"weight", "1.5"}, {"note", "first"}}, {}}, {"item", {{"id", "b"}, {"weight", "2"}}, {}}}},
                 {"shapes",
                  {},
                  {{"circle", {{"name", "c1"}, {"sides", "0"}, {"radius", "50"}}, {}},
                   {"box", {{"name", "b1"}, {"sides", "4"}, {"depth", "7"}}, {}}}},
                 {"partner", {{"libraryLink", "other_part"}}, {}}}};
    }

    Node chunkNode(const char* name, const char* value) { return {"chunk", {{"name", name}, {"value", value}}, {}}; }

    // ---- Image inspection ----

    uint32_t u32At(const std::vector<uint8_t>& bytes, uint64_t offset)
    {
        return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
               uint32_t(bytes[offset + 3]) << 24;
    }

    uint64_t u64At(const std::vector<uint8_t>& bytes, uint64_t offset)
    {
        return u32At(bytes, offset) | uint64_t(u32At(bytes, offset + 4)) << 32;
    }

    void setU32(std::vector<uint8_t>& bytes, uint64_t offset, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = uint8_t(value >> (8 * i));
    }

    void setU64(std::vector<uint8_t>& bytes, uint64_t offset, uint64_t value)
    {
        setU32(bytes, offset, uint32_t(value));
        setU32(bytes, offset + 4, uint32_t(value >> 32));
    }

    // Where the sections of an image start.
    struct Layout
    {
        uint64_t names, data, relocation;
        uint32_t namesSize, dataSize, slots, typed;

        explicit Layout(const std::vector<uint8_t>& image)
            : namesSize(u32At(image, 32)), dataSize(u32At(image, 36)), slots(u32At(image, 40)), typed(u32At(image, 44))
        {
            names = 64;
            data = names + namesSize;
            relocation = data + dataSize;
        }
        uint32_t slot(const std::vector<uint8_t>& image, uint32_t i) const { return u32At(image, relocation + 4 * i); }
        uint32_t typedObject(const std::vector<uint8_t>& image, uint32_t i) const { return u32At(image, relocation + 4 * (slots + i)); }
    };

    class ccLibraryManagerBaseTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            m_liveAtStart = ccTestHost::liveBlocks();
            m_regionsAtStart = ccTestHost::liveSystemRegions();
            s_binaryLoadCalls = 0;
            s_hookSawTemporaryInstance = false;
            s_afterLoadData = nullptr;
            m_manager = std::make_unique<TestLibraryManager>();
            s_manager = m_manager.get();
            m_manager->writeDataFile("data/main.sli", "<MgrLibrary/>", 1000);
            m_manager->writeDataFile("data/base.sli", "<include/>", 1000);
            m_manager->setDocument("main.sli", document(mainLibraryNode(), {"base.sli"}, {"parent.sli"}));
        }

        void TearDown() override
        {
            m_manager.reset();
            s_manager = nullptr;
            ccTestHost::setLibraryDataBlock(nullptr, 0);
            EXPECT_EQ(s_mgrLibraryType.getLoadedData(), nullptr) << "the manager unloads its libraries";
            EXPECT_EQ(s_mgrChunkLibraryType.getLoadedData(), nullptr);
            EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked";
            EXPECT_EQ(ccTestHost::liveSystemRegions(), m_regionsAtStart) << "an image allocator was not released";
        }

        TestLibraryManager& manager() { return *m_manager; }
        MgrLibrary* library() const { return static_cast<MgrLibrary*>(s_mgrLibraryType.getLoadedData()); }
        MgrChunkLibrary* chunkLibrary() const { return static_cast<MgrChunkLibrary*>(s_mgrChunkLibraryType.getLoadedData()); }
        int documentLoads(const std::string& name) { return manager().m_documentLoads[name]; }

        // Loads main.sli from XML once, writing its image, and returns the image's bytes.
        std::vector<uint8_t> buildMainImage()
        {
            bool written = false;
            EXPECT_TRUE(manager().loadLibrary(ccFileName("main.sli"), &written, false, true));
            EXPECT_TRUE(written);
            manager().unloadAll();
            return manager().readDataFile("binlibrary/main.slb");
        }

        std::vector<ccTestHost::ErrorCall> warnings() const
        {
            std::vector<ccTestHost::ErrorCall> found;
            for (const ccTestHost::ErrorCall& call : ccTestHost::errors())
            {
                if (call.type == ccEErrorType_Warning)
                    found.push_back(call);
            }
            return found;
        }

        // Everything of the main library as its XML says, and every pointer inside its data block.
        void expectMainLibrary()
        {
            MgrLibrary* loaded = library();
            ASSERT_NE(loaded, nullptr);
            const ccLibraryInstance* instance = manager().findInstance(&s_mgrLibraryType);
            ASSERT_NE(instance, nullptr);
            EXPECT_EQ(instance->m_data, loaded);
            EXPECT_EQ(static_cast<uint8_t*>(instance->m_block) + ccLibraryManagerBase::kDataRootOffset, instance->m_data);
            EXPECT_EQ(ccLibType::s_findByInstance(loaded), &s_mgrLibraryType) << "the root's type header is restored";
            EXPECT_STREQ(loaded->title.c_str(), "Main");
            EXPECT_TRUE(instance->contains(loaded->title.c_str()));
            EXPECT_EQ(loaded->count, 3);
            ASSERT_EQ(loaded->items.size(), 2u);
            EXPECT_STREQ(loaded->items[0].note.c_str(), "first");
            EXPECT_STREQ(loaded->items[1].note.c_str(), "");
            MgrItem* b = static_cast<MgrItem*>(loaded->items.findByName("b", &s_mgrItemType, itemNameAccessor));
            ASSERT_NE(b, nullptr) << "the name index survives";
            EXPECT_EQ(b, &loaded->items[1]);
            EXPECT_EQ(b->weight, 2.0f);
            ASSERT_EQ(loaded->shapes.size(), 2u);
            EXPECT_EQ(ccLibType::s_findByInstance(loaded->shapes[0]), &s_mgrCircleType);
            EXPECT_EQ(ccLibType::s_findByInstance(loaded->shapes[1]), &s_mgrBoxType);
            EXPECT_FLOAT_EQ(static_cast<MgrCircle*>(loaded->shapes[0])->radius, 0.5f);
            EXPECT_EQ(static_cast<MgrBox*>(loaded->shapes[1])->depth, 7);
            EXPECT_STREQ(loaded->shapes[1]->name.c_str(), "b1");
            EXPECT_TRUE(loaded->partner.isLink());
            EXPECT_STREQ(loaded->partner.getLink(), "other_part");
            EXPECT_EQ(loaded->self.m_pointer, loaded) << "a pointer to the root object is not null";
            EXPECT_EQ(loaded->firstShape.m_pointer, loaded->shapes[0]);
            EXPECT_EQ(s_afterLoadData, loaded);
        }

        std::unique_ptr<TestLibraryManager> m_manager;
        int64_t m_liveAtStart = 0;
        int64_t m_regionsAtStart = 0;
    };

    // ---- Loading from XML and from the image ----

    TEST_F(ccLibraryManagerBaseTest, LoadsALibraryFromXmlAndWritesItsImage)
    {
        bool written = false;
        ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), &written, false, true));
        EXPECT_TRUE(written);
        EXPECT_EQ(documentLoads("main.sli"), 1);
        EXPECT_EQ(s_binaryLoadCalls, 1);
        EXPECT_TRUE(s_hookSawTemporaryInstance) << "the binary-load hook runs with a temporary instance";
        EXPECT_EQ(manager().getInstances().size(), 1u) << "the temporary instance is gone";
        expectMainLibrary();
        const ccLibraryInstance* instance = manager().findInstance(&s_mgrLibraryType);
        EXPECT_TRUE(manager().getInstances()[0].m_fileName == "main.sli");
        EXPECT_EQ(instance->m_reloadable, 1);
        EXPECT_EQ(instance->m_modified, 0);
        EXPECT_TRUE(warnings().empty());
    }

    TEST_F(ccLibraryManagerBaseTest, TheImageHasTheDocumentedLayout)
    {
        std::vector<uint8_t> image = buildMainImage();
        ASSERT_GE(image.size(), 64u);
        EXPECT_EQ(std::string(image.begin(), image.begin() + 3), "SLI");
        EXPECT_EQ(image[3], 2);
        EXPECT_STREQ(reinterpret_cast<const char*>(image.data() + 4), "0.01.7596");
        EXPECT_EQ(u32At(image, 20), ccHashedString::s_computeHash("MgrLibrary"));
        EXPECT_EQ(u32At(image, 24), 3u) << "main.sli, its include and the document it inherits from";
        EXPECT_EQ(u32At(image, 28), 0u) << "no chunks";
        Layout layout(image);
        EXPECT_EQ(u32At(image, 48), 4 * (layout.slots + layout.typed));
        EXPECT_EQ(u32At(image, 52), 0u);
        EXPECT_EQ(u32At(image, 56), 0u);
        EXPECT_EQ(u32At(image, 60), 0u) << "no byte-swap table";
        EXPECT_EQ(image.size(), 64u + layout.namesSize + layout.dataSize + 4 * (layout.slots + layout.typed));

        const char* names[] = {"main.sli", "base.sli", "parent.sli"};
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_STREQ(reinterpret_cast<const char*>(image.data() + layout.names + u64At(image, layout.names + 8 * i)), names[i]);

        // The root object follows 16 reserved zero bytes, so that offset 0 stays null.
        for (uint32_t i = 0; i < ccLibraryManagerBase::kDataRootOffset; ++i)
            EXPECT_EQ(image[layout.data + i], 0) << i;
        uint64_t self = layout.data + ccLibraryManagerBase::kDataRootOffset + kSelfOffset;
        EXPECT_EQ(u64At(image, self), ccLibraryManagerBase::kDataRootOffset) << "the pointer to the root holds its offset";
        // Typed objects hold their class's name hash; the root is the first of them.
        ASSERT_GE(layout.typed, 3u);
        EXPECT_EQ(layout.typedObject(image, 0), ccLibraryManagerBase::kDataRootOffset);
        EXPECT_EQ(u64At(image, layout.data + 16), ccHashedString::s_computeHash("MgrLibrary"));
        for (uint32_t i = 1; i < layout.slots; ++i)
            EXPECT_LT(layout.slot(image, i - 1), layout.slot(image, i)) << "pointer slots ascend";
        for (uint32_t i = 1; i < layout.typed; ++i)
            EXPECT_LT(layout.typedObject(image, i - 1), layout.typedObject(image, i)) << "typed objects ascend";
    }

    TEST_F(ccLibraryManagerBaseTest, LoadsBackFromTheImageWithRelocationAndKeepsTheRedirects)
    {
        buildMainImage();
        EXPECT_EQ(library(), nullptr);
        manager().m_documentLoads.clear();
        s_binaryLoadCalls = 0;
        bool written = true;
        ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), &written, false, false));
        EXPECT_FALSE(written) << "cleared: nothing was built";
        EXPECT_EQ(documentLoads("main.sli"), 0) << "the image was current";
        EXPECT_EQ(s_binaryLoadCalls, 0) << "the binary-load hook ran when the image was built";
        expectMainLibrary();
        EXPECT_EQ(manager().m_newerThanAllCalls, 1) << "three source names are compared at once";
        EXPECT_EQ(manager().m_newerThanCalls, 0);
        EXPECT_TRUE(manager().isLibrarySource(ccFileName("base.sli")));
        EXPECT_TRUE(manager().isLibrarySource(ccFileName("parent.sli")));
        EXPECT_TRUE(warnings().empty());
    }

    TEST_F(ccLibraryManagerBaseTest, ASingleSourceImageIsComparedWithIsNewerThan)
    {
        manager().setDocument("main.sli", document(mainLibraryNode()));
        buildMainImage();
        ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, false));
        EXPECT_EQ(documentLoads("main.sli"), 1);
        EXPECT_EQ(manager().m_newerThanCalls, 1);
        EXPECT_EQ(manager().m_newerThanAllCalls, 0);
    }

    TEST_F(ccLibraryManagerBaseTest, AnImageOlderThanAnIncludedFileIsStaleAndTheXmlIsRead)
    {
        buildMainImage();
        manager().setAge("binlibrary/main.slb", 100);
        manager().setAge("data/base.sli", 10);
        ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, false));
        EXPECT_EQ(documentLoads("main.sli"), 2);
        expectMainLibrary();
        EXPECT_TRUE(warnings().empty()) << "a stale image is not worth a message";
    }

    TEST_F(ccLibraryManagerBaseTest, WithBinaryLibrariesOffOrImagesDisabledNoImageIsRead)
    {
        buildMainImage();
        manager().m_fileReads.clear();
        manager().setBinaryImagesDisabled(true);
        ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, false));
        EXPECT_TRUE(manager().m_fileReads.empty());
        EXPECT_EQ(documentLoads("main.sli"), 2);
        manager().setBinaryImagesDisabled(false);

        manager().m_useBinary = false;
        manager().setDocument("main.sli", document({"MgrLibrary", {{"title", "Main"}, {"count", "3"}, {"bogus", "1"}}, {}}));
        EXPECT_FALSE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, false)) << "no fallback without binary libraries";
        EXPECT_TRUE(manager().m_fileReads.empty());
    }

    TEST_F(ccLibraryManagerBaseTest, AnImageOfAnotherBuildOrFormatIsIgnoredSilently)
    {
        std::vector<uint8_t> image = buildMainImage();
        for (int variant = 0; variant < 3; ++variant)
        {
            std::vector<uint8_t> changed = image;
            if (variant == 0)
                changed[3] = 3;
            else if (variant == 1)
                changed[0] = 'X';
            else
                changed[5] ^= 1;
            manager().writeDataFile("binlibrary/main.slb", changed, 0);
            manager().m_documentLoads.clear();
            ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, false)) << variant;
            EXPECT_EQ(documentLoads("main.sli"), 1) << variant;
            manager().unloadAll();
        }
        manager().m_buildVersion = "0.01.7597";
        manager().writeDataFile("binlibrary/main.slb", image, 0);
        EXPECT_FALSE(manager().loadBinaryLibrary(ccFileName("main.sli"), false, false, nullptr, true));
        EXPECT_TRUE(warnings().empty());
    }

    TEST_F(ccLibraryManagerBaseTest, ABuildVersionLongerThanFifteenCharactersIsStoredCutAndStillMatches)
    {
        manager().m_buildVersion = "1.2.3-a-very-long-build";
        std::vector<uint8_t> image = buildMainImage();
        EXPECT_STREQ(reinterpret_cast<const char*>(image.data() + 4), "1.2.3-a-very-lo");
        ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, false));
        EXPECT_EQ(documentLoads("main.sli"), 1);
    }

    // ---- Falling back ----

    TEST_F(ccLibraryManagerBaseTest, AFailingXmlFallsBackToTheImageWhateverItsAgeAndSaysSo)
    {
        buildMainImage();
        manager().setAge("binlibrary/main.slb", 2000);
        // An attribute no field reads makes the XML fail.
        manager().setDocument("main.sli", document({"MgrLibrary", {{"title", "Main"}, {"count", "3"}, {"bogus", "1"}}, {}}));
        ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, false));
        expectMainLibrary();
        std::vector<ccTestHost::ErrorCall> reported = warnings();
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].category, ccEErrorCategory_Common);
        EXPECT_NE(reported[0].message.find("\"main.sli\""), std::string::npos) << reported[0].message;
        EXPECT_NE(reported[0].message.find("\"main.slb\""), std::string::npos) << reported[0].message;
    }

    TEST_F(ccLibraryManagerBaseTest, XmlFailuresOfEveryKindFallBack)
    {
        buildMainImage();
        manager().setAge("binlibrary/main.slb", 2000);
        const std::pair<const char*, TestLibraryManager::Builder> failures[] = {
            {"unreadable file", nullptr},
            {"no element", [](const ccFileName& name) { return new ccXmlDocument(name); }},
            {"unregistered class", document({"NoSuchLibrary", {}, {}})},
            {"missing required field", document({"MgrLibrary", {{"title", "Main"}}, {}})},
        };
        for (const auto& [label, builder] : failures)
        {
            ccTestHost::reset();
            manager().setDocument("main.sli", builder);
            ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, false)) << label;
            EXPECT_EQ(warnings().size(), 1u) << label;
            expectMainLibrary();
            manager().unloadAll();
        }
        manager().removeDataFile("binlibrary/main.slb");
        ccTestHost::reset();
        EXPECT_FALSE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, false)) << "no image to fall back to";
        EXPECT_TRUE(warnings().empty());
    }

    // ---- Bad images ----

    TEST_F(ccLibraryManagerBaseTest, EveryTruncationOfAnImageIsRefusedWithAReport)
    {
        std::vector<uint8_t> image = buildMainImage();
        for (size_t length = 0; length < image.size(); ++length)
        {
            manager().writeDataFile("binlibrary/main.slb", std::vector<uint8_t>(image.begin(), image.begin() + length), 0);
            ccTestHost::reset();
            EXPECT_FALSE(manager().loadBinaryLibrary(ccFileName("main.sli"), false, false, nullptr, true)) << length;
            ASSERT_EQ(warnings().size(), 1u) << length;
            EXPECT_NE(warnings()[0].message.find("main.slb"), std::string::npos);
        }
        EXPECT_EQ(library(), nullptr);
        // A truncated image that looks current is passed over for the XML.
        manager().writeDataFile("binlibrary/main.slb", std::vector<uint8_t>(image.begin(), image.end() - 1), 0);
        ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, false));
        EXPECT_EQ(documentLoads("main.sli"), 2);
        expectMainLibrary();
    }

    TEST_F(ccLibraryManagerBaseTest, OffsetsOutsideTheImageAreRefusedAndTheXmlIsUsed)
    {
        std::vector<uint8_t> image = buildMainImage();
        manager().m_saveBinary = false;
        Layout layout(image);
        ASSERT_GE(layout.slots, 2u);
        ASSERT_GE(layout.typed, 2u);
        using Mutation = std::function<void(std::vector<uint8_t>&)>;
        uint32_t firstSlot = layout.slot(image, 0);
        uint32_t lastTyped = layout.typed - 1;
        const std::pair<const char*, Mutation> mutations[] = {
            {"pointer aimed past the data", [&](auto& bytes) { setU64(bytes, layout.data + firstSlot, layout.dataSize); }},
            {"pointer aimed at the reserved bytes", [&](auto& bytes) { setU64(bytes, layout.data + firstSlot, 8); }},
            {"pointer wider than 32 bits", [&](auto& bytes) { setU64(bytes, layout.data + firstSlot, 1ull << 32); }},
            {"slot past the data", [&](auto& bytes) { setU32(bytes, layout.relocation, layout.dataSize - 4); }},
            {"slot in the reserved bytes", [&](auto& bytes) { setU32(bytes, layout.relocation, 0); }},
            {"slots out of order",
             [&](auto& bytes)
             {
                 setU32(bytes, layout.relocation, layout.slot(image, 1));
                 setU32(bytes, layout.relocation + 4, firstSlot);
             }},
            {"typed object past the data",
             [&](auto& bytes) { setU32(bytes, layout.relocation + 4 * (layout.slots + lastTyped), layout.dataSize); }},
            {"typed object running past the data",
             [&](auto& bytes)
             {
                 setU32(bytes, layout.relocation + 4 * (layout.slots + lastTyped), layout.dataSize - 8);
                 setU64(bytes, layout.data + layout.dataSize - 8, ccHashedString::s_computeHash("MgrCircle"));
             }},
            {"typed object of an unknown class", [&](auto& bytes) { setU64(bytes, layout.data + layout.typedObject(image, 1), 12345); }},
            {"root class not registered", [&](auto& bytes) { setU32(bytes, 20, 0xdeadbeef); }},
            {"data size past the file", [&](auto& bytes) { setU32(bytes, 36, layout.dataSize + 8); }},
            {"data size below the root",
             [&](auto& bytes)
             {
                 setU32(bytes, 36, 8);
                 setU32(bytes, 32, layout.namesSize + layout.dataSize - 8);
             }},
            {"relocation size against its counts", [&](auto& bytes) { setU32(bytes, 40, layout.slots + 1); }},
            {"swap table past the file", [&](auto& bytes) { setU32(bytes, 60, 8); }},
            {"name offset past its section", [&](auto& bytes) { setU64(bytes, layout.names, layout.namesSize); }},
            {"name offset into the offsets", [&](auto& bytes) { setU64(bytes, layout.names + 8, 4); }},
            {"name count past its section", [&](auto& bytes) { setU32(bytes, 24, 0x10000000); }},
            {"unterminated last name", [&](auto& bytes) { bytes[layout.data - 1] = 'x'; }},
            {"reserved bytes not zero", [&](auto& bytes) { bytes[layout.data + 3] = 1; }},
        };
        for (const auto& [label, mutate] : mutations)
        {
            std::vector<uint8_t> bad = image;
            mutate(bad);
            manager().writeDataFile("binlibrary/main.slb", bad, 0);
            manager().m_documentLoads.clear();
            ccTestHost::reset();
            ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, false)) << label;
            EXPECT_EQ(documentLoads("main.sli"), 1) << label;
            std::vector<ccTestHost::ErrorCall> reported = warnings();
            ASSERT_EQ(reported.size(), 1u) << label;
            EXPECT_EQ(reported[0].category, ccEErrorCategory_Common) << label;
            EXPECT_NE(reported[0].message.find("\"main.slb\" is refused"), std::string::npos) << label << ": " << reported[0].message;
            expectMainLibrary();
            manager().unloadAll();
        }
    }

    // An image whose lists, counts or texts disagree with the registered classes is refused by name, and the
    // XML is read instead. Each case is one hostile edit of a sound image.
    class ccLibraryManagerBaseHostileImageTest : public ccLibraryManagerBaseTest
    {
    protected:
        // Where a member of the loaded main library lies in its data block.
        uint32_t dataOffsetOf(const void* member)
        {
            const ccLibraryInstance* instance = manager().findInstance(&s_mgrLibraryType);
            return uint32_t(static_cast<const uint8_t*>(member) - static_cast<const uint8_t*>(instance->m_block));
        }

        // The image without entry index of its relocation table (a pointer slot below the slot count, a
        // typed object above it), its counts and sizes kept consistent.
        static std::vector<uint8_t> withoutListEntry(const std::vector<uint8_t>& image, uint32_t index)
        {
            Layout layout(image);
            std::vector<uint8_t> bad = image;
            uint64_t at = layout.relocation + 4 * uint64_t(index);
            bad.erase(bad.begin() + std::ptrdiff_t(at), bad.begin() + std::ptrdiff_t(at + 4));
            if (index < layout.slots)
                setU32(bad, 40, layout.slots - 1);
            else
                setU32(bad, 44, layout.typed - 1);
            setU32(bad, 48, 4 * (layout.slots + layout.typed - 1));
            return bad;
        }

        static uint32_t slotIndex(const std::vector<uint8_t>& image, uint32_t offset)
        {
            Layout layout(image);
            for (uint32_t i = 0; i < layout.slots; ++i)
            {
                if (layout.slot(image, i) == offset)
                    return i;
            }
            ADD_FAILURE() << "no pointer slot at " << offset;
            return 0;
        }

        // Loads with the hostile image in place: the XML is read and one warning names the image and why.
        void expectRefused(const std::vector<uint8_t>& bad, const char* label, const char* reason)
        {
            manager().writeDataFile("binlibrary/main.slb", bad, 0);
            manager().m_documentLoads.clear();
            ccTestHost::reset();
            ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, false)) << label;
            EXPECT_EQ(documentLoads("main.sli"), 1) << label << ": the XML is read instead";
            std::vector<ccTestHost::ErrorCall> reported = warnings();
            ASSERT_EQ(reported.size(), 1u) << label;
            EXPECT_NE(reported[0].message.find("Binary library \"main.slb\" is refused: "), std::string::npos)
                << label << ": " << reported[0].message;
            EXPECT_NE(reported[0].message.find(reason), std::string::npos) << label << ": " << reported[0].message;
            expectMainLibrary();
            manager().unloadAll();
        }

        void SetUp() override
        {
            ccLibraryManagerBaseTest::SetUp();
            m_image = buildMainImage();
            manager().m_saveBinary = false;
            ASSERT_TRUE(manager().loadBinaryLibrary(ccFileName("main.sli"), false, false, nullptr, true));
            MgrLibrary* loaded = library();
            m_title = dataOffsetOf(&loaded->title.m_text);
            m_itemsCount = dataOffsetOf(&loaded->items.m_count);
            m_itemsBuffer = dataOffsetOf(&loaded->items.m_items);
            m_itemA = dataOffsetOf(&loaded->items[0]);
            m_itemB = dataOffsetOf(&loaded->items[1]);
            m_itemsIndexRoot = dataOffsetOf(loaded->items.m_index.rootSlot());
            m_shapesCount = dataOffsetOf(&loaded->shapes.m_count);
            m_shapesBuffer = dataOffsetOf(&loaded->shapes.m_items);
            m_partnerFlag = dataOffsetOf(&loaded->partner.m_isLink);
            m_nameTextOffset = uint32_t(reinterpret_cast<const uint8_t*>(&loaded->items[0].id.m_text) -
                                        reinterpret_cast<const uint8_t*>(&loaded->items[0].id));
            m_nameHashOffset = uint32_t(reinterpret_cast<const uint8_t*>(&loaded->items[0].id.m_hash) -
                                        reinterpret_cast<const uint8_t*>(&loaded->items[0].id));
            manager().unloadAll();
            ccTestHost::reset();
        }

        std::vector<uint8_t> m_image;
        uint32_t m_title = 0, m_itemsCount = 0, m_itemsBuffer = 0, m_itemA = 0, m_itemB = 0, m_itemsIndexRoot = 0;
        uint32_t m_shapesCount = 0, m_shapesBuffer = 0, m_partnerFlag = 0, m_nameTextOffset = 0, m_nameHashOffset = 0;
    };

    TEST_F(ccLibraryManagerBaseHostileImageTest, AnImageWhoseTypedListLeavesOutTheRootIsRefused)
    {
        Layout layout(m_image);
        ASSERT_EQ(layout.typedObject(m_image, 0), ccLibraryManagerBase::kDataRootOffset);
        // Loaded as listed, the root's type header would stay a raw hash and its first virtual call would
        // jump through it.
        expectRefused(withoutListEntry(m_image, layout.slots), "root left out", "it lists 2 typed objects where its classes give 3");
    }

    TEST_F(ccLibraryManagerBaseHostileImageTest, AnImageWhoseSlotListLeavesOutAPointerFieldIsRefused)
    {
        // Loaded as listed, the title would keep its offset as a wild pointer.
        const std::pair<const char*, uint32_t> fields[] = {
            {"title text", m_title},
            {"items buffer", m_itemsBuffer},
            {"shapes buffer", m_shapesBuffer},
            {"items index root", m_itemsIndexRoot},
        };
        Layout layout(m_image);
        for (const auto& [label, offset] : fields)
            expectRefused(withoutListEntry(m_image, slotIndex(m_image, offset)), label, "pointer slots where its classes give");
        // A slot listed that no field has.
        std::vector<uint8_t> moved = m_image;
        setU32(moved, layout.relocation + 4 * slotIndex(m_image, m_title), m_title + 4);
        expectRefused(moved, "slot moved into the middle of a field", "its pointer slot list is not the one its classes give");
    }

    TEST_F(ccLibraryManagerBaseHostileImageTest, CountsTextsAndNamesOutsideTheirDataAreRefused)
    {
        Layout layout(m_image);
        uint64_t data = layout.data;
        uint64_t textA = u64At(m_image, data + m_itemA + m_nameTextOffset);
        using Mutation = std::function<void(std::vector<uint8_t>&)>;
        struct SCase
        {
            const char* label;
            Mutation mutate;
            const char* reason;
        };
        const SCase cases[] = {
            {"items count past the data", [&](auto& bytes) { setU32(bytes, data + m_itemsCount, 0x7fffffff); },
             "items of field \"items\" do not fit its data block"},
            {"items count one more", [&](auto& bytes) { setU32(bytes, data + m_itemsCount, 3); }, ""},
            {"shapes count past the data", [&](auto& bytes) { setU32(bytes, data + m_shapesCount, 0xffffffff); },
             "items of field \"shapes\" do not fit its data block"},
            {"items buffer at an odd place",
             [&](auto& bytes) { setU64(bytes, data + m_itemsBuffer, u64At(m_image, data + m_itemsBuffer) + 8); },
             "items of field \"items\" do not fit its data block"},
            {"shape aimed at the root", [&](auto& bytes) { setU64(bytes, data + u64At(m_image, data + m_shapesBuffer), 16); },
             "of an unknown class or of one that does not derive"},
            {"both shapes the same object",
             [&](auto& bytes)
             {
                 uint64_t buffer = u64At(m_image, data + m_shapesBuffer);
                 setU64(bytes, data + buffer + 8, u64At(m_image, data + buffer));
             },
             "two of its values share a pointer slot"},
            {"title aimed inside the root", [&](auto& bytes) { setU64(bytes, data + m_title, 24); }, "a text lies inside an object"},
            {"title aimed at the last terminator", [&](auto& bytes) { setU64(bytes, data + m_title, layout.dataSize - 1); },
             "a text is not terminated before the next object or text"},
            {"title aimed past the data", [&](auto& bytes) { setU64(bytes, data + m_title, layout.dataSize); },
             "aims outside its data block"},
            {"name hash not its text's", [&](auto& bytes) { setU32(bytes, data + m_itemA + m_nameHashOffset, 12345); },
             "the hash of a name is not the hash of its text"},
            {"two items of the same name",
             [&](auto& bytes)
             {
                 setU64(bytes, data + m_itemB + m_nameTextOffset, textA);
                 setU32(bytes, data + m_itemB + m_nameHashOffset, u32At(m_image, data + m_itemA + m_nameHashOffset));
             },
             "two items of field \"items\" have the same name"},
            {"item without a name",
             [&](auto& bytes)
             {
                 setU64(bytes, data + m_itemB + m_nameTextOffset, 0);
                 setU32(bytes, data + m_itemB + m_nameHashOffset, 0);
             },
             "an item of field \"items\" has no name"},
            {"a text inside another",
             [&](auto& bytes)
             {
                 setU64(bytes, data + m_itemB + m_nameTextOffset, textA + 1);
                 setU32(bytes, data + m_itemB + m_nameHashOffset, ccHashedString::s_computeHash(""));
             },
             "a text is not terminated before the next object or text"},
            {"link flag neither 0 nor 1", [&](auto& bytes) { setU32(bytes, data + m_partnerFlag, 2); }, "is neither 0 nor 1"},
        };
        for (const SCase& test : cases)
        {
            std::vector<uint8_t> bad = m_image;
            test.mutate(bad);
            expectRefused(bad, test.label, test.reason);
        }
    }

    TEST_F(ccLibraryManagerBaseHostileImageTest, StoredIndexLinksAreNeverFollowedTheIndexIsBuiltAgain)
    {
        // Links of the items' index aimed at arbitrary places inside the data: the image is sound otherwise,
        // and the index is rebuilt from the items' names.
        Layout layout(m_image);
        std::vector<uint8_t> scrambled = m_image;
        setU64(scrambled, layout.data + m_itemsIndexRoot, ccLibraryManagerBase::kDataRootOffset);
        setU64(scrambled, layout.data + m_itemA, m_itemB);
        setU64(scrambled, layout.data + m_itemB + 8, m_itemA);
        manager().writeDataFile("binlibrary/main.slb", scrambled, 0);
        manager().m_documentLoads.clear();
        ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, false));
        EXPECT_EQ(documentLoads("main.sli"), 0) << "the image was used";
        EXPECT_TRUE(warnings().empty());
        expectMainLibrary();
        MgrLibrary* loaded = library();
        EXPECT_EQ(loaded->items.findByName("a", &s_mgrItemType, itemNameAccessor), &loaded->items[0]);
        EXPECT_EQ(loaded->items.findByName("c", &s_mgrItemType, itemNameAccessor), nullptr);
    }

    TEST_F(ccLibraryManagerBaseTest, ImagesWithFlippedBytesAreRefusedOrLoadSoundly)
    {
        std::vector<uint8_t> image = buildMainImage();
        std::mt19937 random(20240611);
        int refused = 0;
        int accepted = 0;
        for (int round = 0; round < 300; ++round)
        {
            std::vector<uint8_t> bad = image;
            bool identity = false;
            int flips = 1 + int(random() % 3);
            for (int i = 0; i < flips; ++i)
            {
                size_t at = random() % bad.size();
                identity = identity || at < 20;
                bad[at] ^= uint8_t(1 + random() % 255);
            }
            manager().writeDataFile("binlibrary/main.slb", bad, 0);
            ccTestHost::reset();
            if (manager().loadBinaryLibrary(ccFileName("main.sli"), false, false, nullptr, true))
            {
                const ccLibraryInstance* instance = manager().findInstance(&s_mgrLibraryType);
                ASSERT_NE(instance, nullptr);
                EXPECT_EQ(library(), instance->m_data);
                manager().unloadAll();
                ++accepted;
            }
            else
            {
                ++refused;
                // Only another magic or build version is passed over without a word.
                EXPECT_TRUE(identity || warnings().size() == 1u) << round;
            }
        }
        EXPECT_GT(refused, 0);
        EXPECT_GT(accepted, 0) << "flips inside plain data leave a sound image";
    }

    // ---- Unloading, reloading, the filter, redirects ----

    TEST_F(ccLibraryManagerBaseTest, UnloadAndReload)
    {
        ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, true));
        manager().unloadAll();
        EXPECT_EQ(library(), nullptr);
        EXPECT_EQ(manager().findInstance(&s_mgrLibraryType)->m_data, nullptr);
        EXPECT_FALSE(manager().reloadLibrary(ccFileName("main.sli"))) << "nothing is loaded under that name";

        ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, true));
        EXPECT_EQ(manager().getInstances().size(), 1u) << "one instance per root type";
        void* secondBlock = manager().findInstance(&s_mgrLibraryType)->m_block;
        ccTestHost::reset();
        ASSERT_TRUE(manager().reloadLibrary(ccFileName("main.sli")));
        EXPECT_NE(manager().findInstance(&s_mgrLibraryType)->m_block, secondBlock);
        bool freedOld = false;
        for (const ccTestHost::Free& freed : ccTestHost::frees())
            freedOld = freedOld || freed.block == secondBlock;
        EXPECT_TRUE(freedOld) << "the replaced block is freed";
        expectMainLibrary();

        // attachAll restores the root type's pointer from the instance.
        s_mgrLibraryType.setLoadedData(nullptr);
        manager().attachAll();
        EXPECT_EQ(library(), manager().findInstance(&s_mgrLibraryType)->m_data);
    }

    TEST_F(ccLibraryManagerBaseTest, TheFilterDecidesWhichLibrariesLoad)
    {
        struct Case
        {
            uint32_t mode;
            std::vector<const char*> names;
            bool loads;
        };
        const Case cases[] = {
            {0, {}, true},
            {0, {"other.sli"}, true},
            {1, {"other.sli", "MAIN.sli"}, true},
            {1, {"other.sli"}, false},
            {2, {"main.sli"}, false},
            {2, {"other.sli"}, true},
            {3, {"main.sli"}, false},
        };
        manager().writeDataFile("data/chunks.sli", "<x/>", 1000);
        for (const Case& test : cases)
        {
            manager().setFilter(test.names.data(), uint32_t(test.names.size()), test.mode);
            EXPECT_EQ(manager().getFilterMode(), test.mode);
            EXPECT_EQ(manager().isAllowed(ccFileName("main.sli")), test.loads) << test.mode;
            EXPECT_EQ(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, false), test.loads) << test.mode;
            EXPECT_EQ(library() != nullptr, test.loads) << test.mode;
            manager().unloadAll();
        }
        manager().setFilter(nullptr, 0, 1);
        manager().m_documentLoads.clear();
        EXPECT_TRUE(manager().loadChunkedLibrary(ccFileName("chunks.sli"), &s_mgrChunkLibraryType, false, false))
            << "an excluded chunked library counts as loaded";
        EXPECT_EQ(chunkLibrary(), nullptr);
        EXPECT_TRUE(manager().m_documentLoads.empty());
        manager().setFilterMode(0);
        EXPECT_TRUE(manager().isAllowed(ccFileName("chunks.sli")));
    }

    TEST_F(ccLibraryManagerBaseTest, RedirectsLeadFromSourcesToTheirLibrary)
    {
        ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, true));
        EXPECT_TRUE(manager().isLibrarySource(ccFileName("main.sli")));
        EXPECT_TRUE(manager().isLibrarySource(ccFileName("base.sli")));
        EXPECT_TRUE(manager().isLibrarySource(ccFileName("parent.sli")));
        EXPECT_FALSE(manager().isLibrarySource(ccFileName("__default_inherited_document__")));
        EXPECT_FALSE(manager().isLibrarySource(ccFileName("other.sli")));
        ASSERT_EQ(manager().getRedirects().size(), 2u);

        ccFileName resolved;
        EXPECT_TRUE(manager().resolveLibrary(ccFileName("base.sli"), resolved));
        EXPECT_TRUE(resolved == "main.sli");
        EXPECT_TRUE(manager().resolveLibrary(ccFileName("main.sli"), resolved));
        EXPECT_TRUE(resolved == "main.sli");
        EXPECT_FALSE(manager().resolveLibrary(ccFileName("other.sli"), resolved));
        EXPECT_TRUE(resolved == "other.sli");

        // A modified library is not reloaded behind the editor's back.
        const ccLibraryInstance* instance = manager().findInstance(&s_mgrLibraryType);
        ccTestHost::setLibraryDataBlock(instance->m_block, instance->m_size);
        manager().markModified(&library()->count);
        EXPECT_TRUE(manager().findInstance(&s_mgrLibraryType)->m_modified != 0);
        EXPECT_FALSE(manager().resolveLibrary(ccFileName("base.sli"), resolved));

        manager().addRedirect(ccFileName("elsewhere.sli"), ccFileName("base.sli"));
        manager().addRedirect(ccFileName("elsewhere.sli"), ccFileName("new.sli"));
        EXPECT_EQ(manager().getRedirects().size(), 3u);
        EXPECT_FALSE(manager().resolveLibrary(ccFileName("base.sli"), resolved));
        EXPECT_TRUE(resolved == "elsewhere.sli");
        EXPECT_TRUE(manager().isLibrarySource(ccFileName("new.sli")));
    }

    TEST_F(ccLibraryManagerBaseTest, ALibraryLoadedAsNotReloadableDoesNotResolve)
    {
        ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, false));
        ccFileName resolved;
        EXPECT_FALSE(manager().resolveLibrary(ccFileName("base.sli"), resolved));
        EXPECT_TRUE(resolved == "main.sli");
    }

    // ---- Memory of library values ----

    TEST_F(ccLibraryManagerBaseTest, FreeingInsideALoadedBlockIsANoOpAndOutsideFrees)
    {
        ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, true));
        const ccLibraryInstance* instance = manager().findInstance(&s_mgrLibraryType);
        int64_t live = ccTestHost::liveBlocks();
        manager().libraryFree(library()->shapes[0], "test", 1);
        manager().libraryFree(static_cast<uint8_t*>(instance->m_block) + instance->m_size - 1, "test", 2);
        manager().libraryFree(nullptr, "test", 3);
        EXPECT_EQ(ccTestHost::liveBlocks(), live);

        void* outside = manager().libraryAlloc(24, "test", 4, "Tag");
        ASSERT_NE(outside, nullptr);
        EXPECT_EQ(ccTestHost::allocations().back().heap, ccTestHost::Heap::General);
        EXPECT_EQ(ccTestHost::allocations().back().tag, "Tag");
        EXPECT_EQ(ccTestHost::liveBlocks(), live + 1);
        manager().markModified(outside);
        EXPECT_EQ(instance->m_modified, 0) << "outside every library";
        manager().libraryFree(outside, "test", 5);
        EXPECT_EQ(ccTestHost::liveBlocks(), live);

        ccTestHost::setLibraryDataBlock(instance->m_block, instance->m_size);
        manager().markModified(static_cast<uint8_t*>(instance->m_block) + instance->m_size - 1);
        EXPECT_EQ(instance->m_modified, 1);
    }

    TEST_F(ccLibraryManagerBaseTest, AModifiedLibraryFreesItsRunTimeValuesWhenUnloadedOrReplaced)
    {
        for (bool reload : {false, true})
        {
            ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, true));
            const ccLibraryInstance* instance = manager().findInstance(&s_mgrLibraryType);
            ccTestHost::setLibraryDataBlock(instance->m_block, instance->m_size);
            int64_t live = ccTestHost::liveBlocks();
            ccLibTypes::s_setString(&library()->title, "changed");
            ccLibTypes::s_setString(&library()->items[0].note, "added");
            EXPECT_EQ(ccTestHost::liveBlocks(), live + 2);
            manager().markModified(&library()->title);
            if (reload)
                ASSERT_TRUE(manager().reloadLibrary(ccFileName("main.sli")));
            else
                manager().unloadAll();
            EXPECT_EQ(ccTestHost::liveBlocks(), live - (reload ? 0 : 1)) << "the run-time texts went with the library";
            ccTestHost::setLibraryDataBlock(nullptr, 0);
            manager().unloadAll();
        }
    }

    // ---- Saving ----

    TEST_F(ccLibraryManagerBaseTest, SavesALoadedLibraryAsADocumentThatLoadsBack)
    {
        EXPECT_FALSE(manager().saveLibraryInstance(&s_mgrLibraryType, ccFileName("saved.sli"), "out")) << "nothing loaded";
        ASSERT_TRUE(manager().loadLibrary(ccFileName("main.sli"), nullptr, false, true));
        ASSERT_TRUE(manager().saveLibraryInstance(&s_mgrLibraryType, ccFileName("saved.sli"), "out"));
        ASSERT_EQ(manager().m_savedDestinations.size(), 1u);
        EXPECT_EQ(manager().m_savedDestinations[0], "out");
        EXPECT_TRUE(manager().hasDataFile("out/saved.sli"));
        EXPECT_FALSE(manager().saveLibraryObject(nullptr, &s_mgrLibraryType, ccFileName("none.sli"), "out"));

        manager().m_saveBinary = false;
        ASSERT_TRUE(manager().loadLibrary(ccFileName("saved.sli"), nullptr, false, true));
        EXPECT_TRUE(manager().findInstance(&s_mgrLibraryType)->m_fileName == "saved.sli");
        expectMainLibrary();
    }

    // ---- Chunked libraries ----

    class ccLibraryManagerBaseChunkTest : public ccLibraryManagerBaseTest
    {
    protected:
        void SetUp() override
        {
            ccLibraryManagerBaseTest::SetUp();
            manager().writeDataFile("data/chunks.sli", "", 1000);
            addChunk("data/chunks/a.tck", "a", "1");
            // The file says another name: the chunk is named after its file.
            addChunk("data/chunks/b.tck", "wrong", "2");
        }

        void addChunk(const std::string& path, const char* name, const char* value)
        {
            manager().writeDataFile(path, "<chunk/>", 1000);
            std::string file = path.substr(path.find_last_of('/') + 1);
            manager().setDocument(file, document(chunkNode(name, value), {"shared.xml"}));
        }

        bool load() { return manager().loadChunkedLibrary(ccFileName("chunks.sli"), &s_mgrChunkLibraryType, false, true); }

        void expectChunks(std::vector<std::pair<const char*, int32_t>> expected)
        {
            MgrChunkLibrary* loaded = chunkLibrary();
            ASSERT_NE(loaded, nullptr);
            ASSERT_EQ(loaded->chunks.size(), expected.size());
            for (uint32_t i = 0; i < expected.size(); ++i)
            {
                EXPECT_STREQ(loaded->chunks[i]->name.c_str(), expected[i].first);
                EXPECT_EQ(loaded->chunks[i]->value, expected[i].second);
                EXPECT_EQ(loaded->chunks.findByName(expected[i].first, chunkNameAccessor), loaded->chunks[i]);
                EXPECT_EQ(loaded->chunks[i]->name.m_hash, ccHashedString::s_computeHash(expected[i].first));
            }
        }
    };

    TEST_F(ccLibraryManagerBaseChunkTest, LoadsOneChunkPerFileNamedAfterItsFile)
    {
        ASSERT_TRUE(load());
        expectChunks({{"a", 1}, {"b", 2}});
        std::vector<uint8_t> image = manager().readDataFile("binlibrary/chunks.slb");
        ASSERT_GE(image.size(), 64u);
        EXPECT_EQ(u32At(image, 28), 2u) << "the chunk count";
        EXPECT_EQ(u32At(image, 24), 4u) << "the library, both chunk files and their shared include";
        EXPECT_TRUE(manager().isLibrarySource(ccFileName("b.tck")));
        EXPECT_TRUE(manager().isLibrarySource(ccFileName("shared.xml")));
        ccFileName resolved;
        EXPECT_TRUE(manager().resolveLibrary(ccFileName("a.tck"), resolved));
        EXPECT_TRUE(resolved == "chunks.sli");

        manager().unloadAll();
        manager().m_documentLoads.clear();
        ASSERT_TRUE(load());
        EXPECT_TRUE(manager().m_documentLoads.empty()) << "the image was current";
        expectChunks({{"a", 1}, {"b", 2}});
        ASSERT_TRUE(manager().reloadLibrary(ccFileName("chunks.sli")));
        expectChunks({{"a", 1}, {"b", 2}});
    }

    TEST_F(ccLibraryManagerBaseChunkTest, OneMoreChunkFileMakesTheImageStale)
    {
        ASSERT_TRUE(load());
        std::vector<uint8_t> image = manager().readDataFile("binlibrary/chunks.slb");
        EXPECT_TRUE(manager().isBinaryCurrent(ccFileName("chunks.sli"), image.data(), image.size(), false, &s_mgrChunkLibraryType));
        addChunk("data/more/c.tck", "c", "3");
        EXPECT_FALSE(manager().isBinaryCurrent(ccFileName("chunks.sli"), image.data(), image.size(), false, &s_mgrChunkLibraryType));
        EXPECT_TRUE(manager().isBinaryCurrent(ccFileName("chunks.sli"), image.data(), image.size(), false, nullptr));
        EXPECT_FALSE(manager().isBinaryCurrent(ccFileName("chunks.sli"), image.data(), image.size() - 1, false, nullptr));
        manager().m_documentLoads.clear();
        ASSERT_TRUE(load());
        EXPECT_EQ(manager().m_documentLoads["c.tck"], 1);
        expectChunks({{"a", 1}, {"b", 2}, {"c", 3}});
    }

    TEST_F(ccLibraryManagerBaseChunkTest, TwoChunksOfTheSameNameFailTheXmlAndTheImageIsForced)
    {
        ASSERT_TRUE(load());
        manager().unloadAll();
        addChunk("data/other/a.tck", "a", "9");
        ccTestHost::reset();
        ASSERT_TRUE(load());
        expectChunks({{"a", 1}, {"b", 2}});
        EXPECT_EQ(warnings().size(), 1u) << "the fallback is reported";

        manager().removeDataFile("binlibrary/chunks.slb");
        manager().unloadAll();
        EXPECT_FALSE(load());
    }

    TEST_F(ccLibraryManagerBaseChunkTest, AChunkFileOfAnotherClassOrWithoutDocumentFails)
    {
        manager().m_saveBinary = false;
        manager().setDocument("b.tck", document({"notAChunk", {{"name", "b"}, {"value", "2"}}, {}}));
        EXPECT_FALSE(load());
        manager().setDocument("b.tck", nullptr);
        EXPECT_FALSE(load());
        manager().setDocument("b.tck", document({"CHUNK", {{"name", "b"}, {"value", "2"}}, {}}));
        ASSERT_TRUE(load()) << "the chunk class's XML name is matched without regard to case";
        expectChunks({{"a", 1}, {"b", 2}});
    }

    TEST_F(ccLibraryManagerBaseChunkTest, ARootTypeWithoutExtensionOrChunksFieldOnlyLoadsItsImage)
    {
        manager().m_saveBinary = false;
        EXPECT_FALSE(manager().loadChunkedLibrary(ccFileName("main.sli"), &s_mgrLibraryType, false, false));
        EXPECT_EQ(documentLoads("main.sli"), 0);
        EXPECT_FALSE(manager().loadChunkedLibrary(ccFileName("chunks.sli"), nullptr, false, false));
    }
}
} // namespace ccLibraryManagerBase_test
