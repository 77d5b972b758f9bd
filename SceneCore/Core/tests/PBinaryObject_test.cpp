// Binary objects: ownership of the bytes, saving, loading (with the stored size checked against the
// bytes left) and cloning.
#include "SceneCore/Core/PBinaryObject.h"

#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/tests/PSceneTestSupport.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace PBinaryObject_test
{
    using namespace DAZE;
    using SceneTest::NamedRecordingWriter;
    using SceneTest::SceneFixture;
    using SceneTest::ScriptedBinaryReader;
    using SceneTest::SItem;
    using SceneTest::TestPlain;

    class PBinaryObjectTest : public SceneFixture
    {
    protected:
        void SetUp() override
        {
            PBinaryObject::s_enablePooledAllocation();
            SceneFixture::SetUp();
        }
    };

    TEST_F(PBinaryObjectTest, NewObjectHasNoDataAndTheDefaultLabel)
    {
        PDatabase database("new");
        auto* object = make<PBinaryObject>(database, "blob", &PBinaryObject::s_element);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getData(), nullptr);
        EXPECT_EQ(object->getSize(), 0u);
        EXPECT_FALSE(object->ownsData());
        EXPECT_STREQ(object->getTypeLabel(), "PBinaryObject");
        EXPECT_STREQ(PBinaryObject::s_element.getName(), "BINARYOBJECT");
        EXPECT_EQ(PBinaryObject::s_element.getInstancesPerBlock(), 100u);
        EXPECT_TRUE(object->isTypeOf(&PObject::s_element));
        delete object;
    }

    TEST_F(PBinaryObjectTest, CallerOwnedBytesAreLeftAloneAndOwnedBytesAreAllocated)
    {
        PDatabase database("own");
        unsigned char bytes[4] = {1, 2, 3, 4};
        {
            PBinaryObject object(&database, "borrowed");
            ASSERT_EQ(object.setData(4, bytes, false), PE_NO_ERROR);
            EXPECT_EQ(object.getData(), bytes);
            EXPECT_EQ(object.getSize(), 4u);
            EXPECT_FALSE(object.ownsData());
        }
        EXPECT_EQ(bytes[3], 4);

        PBinaryObject object(&database, "owned");
        ASSERT_EQ(object.setData(16, nullptr, false), PE_NO_ERROR);
        EXPECT_NE(object.getData(), nullptr);
        EXPECT_EQ(object.getSize(), 16u);
        EXPECT_TRUE(object.ownsData());
        // Giving the object its own buffer again keeps it.
        void* own = object.getData();
        ASSERT_EQ(object.setData(8, own, true), PE_NO_ERROR);
        EXPECT_EQ(object.getData(), own);
        EXPECT_EQ(object.getSize(), 8u);
        object.clearData();
        EXPECT_EQ(object.getData(), nullptr);
        EXPECT_EQ(object.getSize(), 0u);
        EXPECT_FALSE(object.ownsData());
    }

    TEST_F(PBinaryObjectTest, SaveWritesSizeObjectPartAndOneDataBlock)
    {
        PDatabase database("save");
        PBinaryObject object(&database, "blob");
        unsigned char bytes[3] = {0x00, 0x7f, 0xff};
        ASSERT_EQ(object.setData(3, bytes, false), PE_NO_ERROR);
        NamedRecordingWriter writer(true);
        ASSERT_EQ(object.save(&writer), PE_NO_ERROR);
        const std::vector<std::string> expected = {"binaryDataSize=3", "id=blob", "<BINARYDATA", "data 16: 0 127 255", "</>"};
        EXPECT_EQ(writer.lines, expected);

        NamedRecordingWriter failing(true);
        failing.failData = PE_WRITE_PROTECTED;
        EXPECT_EQ(object.save(&failing), PE_WRITE_PROTECTED);
        EXPECT_EQ(failing.lines.size(), 4u);
    }

    TEST_F(PBinaryObjectTest, EmptyObjectSavesWithoutDataBlockAndLoadsBack)
    {
        PDatabase database("empty");
        PBinaryObject object(&database, "empty");
        NamedRecordingWriter writer(true);
        ASSERT_EQ(object.save(&writer), PE_NO_ERROR);
        const std::vector<std::string> expected = {"binaryDataSize=0", "id=empty"};
        EXPECT_EQ(writer.lines, expected);

        PBinaryObject loaded(&database, "loaded");
        ScriptedBinaryReader reader(
            &database,
            {{&PBinaryObject::s_element, {{PObject::s_idAttributeId, "loaded"}}, {{PBinaryObject::s_binaryDataSizeAttributeId, 0}}},
             {PElement::getEndTagElement(), {}, {}}},
            {});
        ASSERT_EQ(loaded.load(&reader), PE_NO_ERROR);
        EXPECT_EQ(loaded.getSize(), 0u);
        EXPECT_EQ(loaded.getData(), nullptr);
        EXPECT_TRUE(reader.dataTypes.empty());
    }

    TEST_F(PBinaryObjectTest, LoadReadsTheBytesAndEndsOnTheObjectsEndTag)
    {
        PDatabase database("load");
        PBinaryObject object(&database, "blob");
        ScriptedBinaryReader reader(
            &database,
            {{&PBinaryObject::s_element, {{PObject::s_idAttributeId, "blob"}}, {{PBinaryObject::s_binaryDataSizeAttributeId, 5}}},
             {&PBinaryObject::BinaryDataElement::s_element, {}, {}},
             {PElement::getEndTagElement(), {}, {}},
             {PElement::getEndTagElement(), {}, {}}},
            {9, 8, 7, 6, 5});
        ASSERT_EQ(object.load(&reader), PE_NO_ERROR);
        ASSERT_EQ(object.getSize(), 5u);
        EXPECT_TRUE(object.ownsData());
        const unsigned char expected[5] = {9, 8, 7, 6, 5};
        EXPECT_EQ(std::memcmp(object.getData(), expected, 5), 0);
        EXPECT_EQ(reader.dataTypes, std::vector<uint32_t>{16u});
        EXPECT_EQ(reader.getPosition(), 3u);
    }

    TEST_F(PBinaryObjectTest, LoadRefusesMissingOrCorruptData)
    {
        PDatabase database("corrupt");
        struct SCase
        {
            const char* what;
            std::vector<SItem> elements;
            std::vector<unsigned char> bytes;
            PResult expected;
        };
        const int32_t sizeId = PBinaryObject::s_binaryDataSizeAttributeId;
        const std::vector<SCase> cases = {
            {"no size", {{&PBinaryObject::s_element, {}, {}}}, {1}, PE_CORRUPT_DATA},
            {"no data block", {{&PBinaryObject::s_element, {}, {{sizeId, 1}}}, {&TestPlain::s_element, {}, {}}}, {1}, PE_CORRUPT_DATA},
            // A size beyond the bytes left is refused before anything is allocated.
            {"size beyond the file",
             {{&PBinaryObject::s_element, {}, {{sizeId, 2000000000}}}, {&PBinaryObject::BinaryDataElement::s_element, {}, {}}},
             {1, 2},
             PE_CORRUPT_DATA},
            {"negative size",
             {{&PBinaryObject::s_element, {}, {{sizeId, -1}}}, {&PBinaryObject::BinaryDataElement::s_element, {}, {}}},
             {1},
             PE_CORRUPT_DATA},
        };
        for (const SCase& c : cases)
        {
            PBinaryObject object(&database, nullptr);
            ScriptedBinaryReader reader(&database, c.elements, c.bytes);
            EXPECT_EQ(object.load(&reader), c.expected) << c.what;
            EXPECT_EQ(object.getData(), nullptr) << c.what;
            EXPECT_EQ(object.getSize(), 0u) << c.what;
        }
    }

    TEST_F(PBinaryObjectTest, LoadOfALargeBlockReadsInChunksIntoOneBuffer)
    {
        PDatabase database("large");
        const uint32_t size = PBinaryObject::kLoadChunkSize * 2 + 3;
        std::vector<unsigned char> bytes(size);
        for (uint32_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(i * 7);
        PBinaryObject object(&database, "large");
        ScriptedBinaryReader reader(
            &database,
            {{&PBinaryObject::s_element, {}, {{PBinaryObject::s_binaryDataSizeAttributeId, static_cast<int32_t>(size)}}},
             {&PBinaryObject::BinaryDataElement::s_element, {}, {}},
             {PElement::getEndTagElement(), {}, {}},
             {PElement::getEndTagElement(), {}, {}}},
            bytes);
        ASSERT_EQ(object.load(&reader), PE_NO_ERROR);
        ASSERT_EQ(object.getSize(), size);
        EXPECT_EQ(std::memcmp(object.getData(), bytes.data(), size), 0);
        EXPECT_EQ(reader.dataTypes.size(), 3u);
    }

    TEST_F(PBinaryObjectTest, CloneOwnsItsOwnCopyOfBorrowedBytes)
    {
        PDatabase database("clone");
        auto* object = make<PBinaryObject>(database, "blob", &PBinaryObject::s_element);
        unsigned char bytes[3] = {5, 6, 7};
        ASSERT_EQ(object->setData(3, bytes, false), PE_NO_ERROR);
        PResult result = PE_FUNCTION_FAILED;
        PObject* clone = object->clone(nullptr, &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        ASSERT_NE(clone, nullptr);
        auto* copy = static_cast<PBinaryObject*>(clone);
        EXPECT_TRUE(copy->ownsData());
        EXPECT_NE(copy->getData(), static_cast<void*>(bytes));
        ASSERT_EQ(copy->getSize(), 3u);
        EXPECT_EQ(std::memcmp(copy->getData(), bytes, 3), 0);
        delete clone;
        delete object;
    }

    // Records the elements a schema is given.
    struct RecordingSchema
    {
        PResult addElement(PElement* element)
        {
            names.push_back(element->getName());
            return names.size() == failAt ? PE_OUT_OF_MEMORY : PE_NO_ERROR;
        }
        std::vector<std::string> names;
        size_t failAt = 0;
    };

    TEST_F(PBinaryObjectTest, SchemaDeclaresTheObjectAndItsDataElement)
    {
        RecordingSchema schema;
        ASSERT_EQ(PBinaryObject::addToSchema(&schema), PE_NO_ERROR);
        EXPECT_EQ(schema.names, (std::vector<std::string>{"BINARYOBJECT", "BINARYDATA"}));

        RecordingSchema failing;
        failing.failAt = 1;
        EXPECT_EQ(PBinaryObject::addToSchema(&failing), PE_OUT_OF_MEMORY);
        EXPECT_EQ(failing.names.size(), 1u);
    }
}
