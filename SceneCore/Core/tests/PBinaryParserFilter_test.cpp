// The binary writer's element filter: kept-out elements leave nothing in the file (their attributes,
// data and inner elements included), only exact admitted types pass, the schema of a filtered database
// save names only what is written, and a reset filter writes everything again.
#include "SceneCore/Core/PBinaryParser.h"

#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PBinaryObject.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/tests/PSceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace PBinaryParserFilter_test
{
    using namespace DAZE;
    using namespace SceneTest;

    uint32_t bigEndianAt(const std::string& bytes, std::size_t at)
    {
        const auto* b = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    }

    // The element names of a binary file's schema, read straight from its header: magic, size,
    // attribute count, element count, then per element {number, name length, name, attribute count,
    // {number, name length, name} per attribute}.
    std::vector<std::string> schemaNames(const std::string& bytes)
    {
        std::vector<std::string> names;
        if (bytes.size() < PBinaryParser::kFixedHeaderSize || bytes.compare(0, 4, "DAZE") != 0)
            return names;
        const uint32_t elements = bigEndianAt(bytes, 12);
        std::size_t at = PBinaryParser::kFixedHeaderSize;
        for (uint32_t e = 0; e < elements && at + 12 <= bytes.size(); ++e)
        {
            const uint32_t length = bigEndianAt(bytes, at + 4);
            names.push_back(bytes.substr(at + 8, length));
            at += 8 + length;
            const uint32_t attributes = bigEndianAt(bytes, at);
            at += 4;
            for (uint32_t a = 0; a < attributes && at + 8 <= bytes.size(); ++a)
                at += 8 + bigEndianAt(bytes, at + 4);
        }
        return names;
    }

    // The element starts and ends of a binary file as the reader gives them ("/" for an end).
    std::vector<std::string> readStructure(const std::string& bytes)
    {
        std::vector<std::string> items;
        PMemoryStream in(const_cast<char*>(bytes.data()), bytes.size(), false, true);
        PBinaryParser reader(&in, nullptr, nullptr);
        EXPECT_EQ(reader.readHeader(), PE_NO_ERROR);
        for (PElement* element = reader.nextElement(true); element != nullptr; element = reader.nextElement(true))
            items.emplace_back(element->getName() != nullptr ? element->getName() : "/");
        EXPECT_EQ(reader.getLastResult(), PE_NO_ERROR);
        return items;
    }

    std::string bytesOf(const PMemoryStream& stream)
    {
        return std::string(reinterpret_cast<const char*>(stream.getBuffer()), static_cast<std::size_t>(stream.size()));
    }

    class BinaryParserFilterTest : public SceneFixture
    {
    };

    // One file written by hand: TYPEINFO (admitted) holding a TESTPLAINOBJECT (kept out) that carries an
    // attribute, data and, inside it, another TYPEINFO; then a second TYPEINFO after it.
    std::string writeNested(PBinaryParser& writer, PMemoryStream& out)
    {
        EXPECT_EQ(writer.prepareSchema(), PE_NO_ERROR);
        EXPECT_EQ(writer.addElementToSchema(&PDatabase::s_typeInfoElement), PE_NO_ERROR);
        EXPECT_EQ(writer.finalizeSchema(), PE_NO_ERROR);
        const int32_t outer = 11;
        const int32_t inner = 22;
        const uint8_t data[3] = {0xAB, 0xCD, 0xEF};
        EXPECT_EQ(writer.writeHeader(0), PE_NO_ERROR);
        EXPECT_EQ(writer.beginElement(&PDatabase::s_typeInfoElement), PE_NO_ERROR);
        EXPECT_EQ(writer.writeAttribute(PDatabase::s_typeCountAttributeId, PAT_INT32, &outer), PE_NO_ERROR);
        // Not in the schema either: a kept-out type is never looked up there.
        EXPECT_EQ(writer.beginElement(&TestPlain::s_element), PE_NO_ERROR);
        EXPECT_EQ(writer.writeAttribute(PDatabase::s_typeNameAttributeId, PAT_STRING, "hidden_name"), PE_NO_ERROR);
        EXPECT_EQ(writer.beginElement(&PDatabase::s_typeInfoElement), PE_NO_ERROR);
        EXPECT_EQ(writer.writeAttribute(PDatabase::s_typeCountAttributeId, PAT_INT32, &inner), PE_NO_ERROR);
        EXPECT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
        EXPECT_EQ(writer.writeData(PBinaryObject::kUCharDataType, data, 3), PE_NO_ERROR);
        EXPECT_EQ(writer.endElement(), PE_NO_ERROR);
        EXPECT_EQ(writer.endElement(), PE_NO_ERROR);
        EXPECT_EQ(writer.beginElement(&PDatabase::s_typeInfoElement), PE_NO_ERROR);
        EXPECT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
        EXPECT_EQ(writer.writeFooter(), PE_NO_ERROR);
        return bytesOf(out);
    }

    TEST_F(BinaryParserFilterTest, KeptOutElementsLeaveNothingOfWhatTheyHold)
    {
        PMemoryStream out(uint64_t(0), false);
        PBinaryParser writer(&out, nullptr, nullptr);
        writer.setSinglePass(true);
        writer.resetElementFilter();
        ASSERT_EQ(writer.admitElement(&PDatabase::s_typeInfoElement), PE_NO_ERROR);
        ASSERT_EQ(writer.admitElement(&PDatabase::s_typeInfoElement), PE_NO_ERROR); // once
        writer.setElementFilterEnabled(true);
        const std::string bytes = writeNested(writer, out);

        // Two TYPEINFO records: the outer one and the one after; nothing of the kept-out element.
        EXPECT_EQ(readStructure(bytes), (std::vector<std::string>{"TYPEINFO", "/", "TYPEINFO", "/"}));
        EXPECT_EQ(bytes.find("hidden_name"), std::string::npos);
        EXPECT_EQ(bytes.find("\xAB\xCD\xEF"), std::string::npos);
        EXPECT_EQ(schemaNames(bytes), (std::vector<std::string>{"TYPEINFO"}));
        // The outer element's attribute is the only value: 22 (inside the kept-out element) is absent.
        PMemoryStream in(const_cast<char*>(bytes.data()), bytes.size(), false, true);
        PBinaryParser reader(&in, nullptr, nullptr);
        ASSERT_EQ(reader.readHeader(), PE_NO_ERROR);
        ASSERT_EQ(reader.nextElement(false), &PDatabase::s_typeInfoElement);
        int32_t count = 0;
        ASSERT_TRUE(reader.getAttribute(PDatabase::s_typeCountAttributeId, &count));
        EXPECT_EQ(count, 11);
        ASSERT_EQ(reader.nextElement(false), &PDatabase::s_typeInfoElement);
        EXPECT_FALSE(reader.getAttribute(PDatabase::s_typeCountAttributeId, &count));
        EXPECT_EQ(reader.nextElement(false), nullptr);
        EXPECT_EQ(reader.getLastResult(), PE_NO_ERROR);
    }

    TEST_F(BinaryParserFilterTest, FilterStateAndItsErrors)
    {
        PMemoryStream out(uint64_t(0), false);
        PBinaryParser writer(&out, nullptr, nullptr);
        // Off by default: every type passes.
        EXPECT_FALSE(writer.isElementFilterEnabled());
        EXPECT_TRUE(writer.isElementAdmitted(&TestPlain::s_element));
        EXPECT_EQ(writer.admitElement(nullptr), PE_NULL_POINTER);
        ASSERT_EQ(writer.admitElement(&TestPooled::s_element), PE_NO_ERROR);
        writer.setElementFilterEnabled(true);
        const struct
        {
            const PElement* element;
            bool admitted;
        } cases[] = {
            {&TestPooled::s_element, true},
            // Admitting a type does not admit the types derived from it, nor its parent.
            {&TestChild::s_element, false},
            {&PObject::s_element, false},
            {&TestPlain::s_element, false},
        };
        for (const auto& c : cases)
            EXPECT_EQ(writer.isElementAdmitted(c.element), c.admitted) << c.element->getName();

        // The caller's setting outlives open and close, like the string-table option.
        writer.open(&out, nullptr, nullptr);
        writer.close();
        EXPECT_TRUE(writer.isElementFilterEnabled());
        EXPECT_FALSE(writer.isElementAdmitted(&TestPlain::s_element));

        // A file cannot end inside a kept-out element.
        writer.open(&out, nullptr, nullptr);
        writer.setSinglePass(true);
        ASSERT_EQ(writer.prepareSchema(), PE_NO_ERROR);
        ASSERT_EQ(writer.finalizeSchema(), PE_NO_ERROR);
        ASSERT_EQ(writer.writeHeader(0), PE_NO_ERROR);
        ASSERT_EQ(writer.beginElement(&TestPlain::s_element), PE_NO_ERROR);
        EXPECT_EQ(writer.writeFooter(), PE_CORRUPT_DATA);
        ASSERT_EQ(writer.endElement(), PE_NO_ERROR);
        EXPECT_EQ(writer.writeFooter(), PE_NO_ERROR);
        // An end without a begin is still refused.
        EXPECT_EQ(writer.endElement(), PE_CORRUPT_DATA);

        // Reset: nothing admitted, filter off, everything passes again.
        writer.resetElementFilter();
        EXPECT_FALSE(writer.isElementFilterEnabled());
        EXPECT_TRUE(writer.isElementAdmitted(&TestPlain::s_element));
        writer.setElementFilterEnabled(true);
        EXPECT_FALSE(writer.isElementAdmitted(&TestPooled::s_element));
    }

    TEST_F(BinaryParserFilterTest, FilteredDatabaseSaveWritesAndDeclaresOnlyAdmittedTypes)
    {
        PDatabase database("filtered.daze");
        make(database, "keep_a");
        make(database, "keep_b");
        make(database, "drop_pooled", &TestPooled::s_element);
        make(database, "drop_child", &TestChild::s_element);

        for (const bool filtered : {true, false})
        {
            SCOPED_TRACE(filtered ? "filtered" : "unfiltered");
            PMemoryStream out(uint64_t(0), false);
            auto* writer = new PBinaryParser(&out, &database, nullptr);
            writer->setSinglePass(true);
            writer->resetElementFilter();
            if (filtered)
            {
                const PElement* admitted[] = {&PDatabase::s_element, &PDatabase::s_typeInfoElement, &PDatabase::s_libraryElement,
                                              &TestPlain::s_element};
                for (const PElement* element : admitted)
                    ASSERT_EQ(writer->admitElement(element), PE_NO_ERROR);
                writer->setElementFilterEnabled(true);
            }
            ASSERT_EQ(database.save(&out, true, nullptr, writer), PE_NO_ERROR); // deletes the writer
            const std::string bytes = bytesOf(out);

            const std::vector<std::string> schema = schemaNames(bytes);
            auto declared = [&](const char* name) { return std::find(schema.begin(), schema.end(), name) != schema.end(); };
            EXPECT_TRUE(declared("TESTPLAINOBJECT"));
            EXPECT_TRUE(declared("DAZEDATABASE"));
            EXPECT_EQ(declared("TESTPOOLEDOBJECT"), !filtered);
            EXPECT_EQ(declared("TESTCHILDOBJECT"), !filtered);
            EXPECT_NE(bytes.find("keep_a"), std::string::npos);
            EXPECT_EQ(bytes.find("drop_pooled") == std::string::npos, filtered);
            EXPECT_EQ(bytes.find("drop_child") == std::string::npos, filtered);

            uint32_t plain = 0;
            uint32_t pooled = 0;
            for (const std::string& item : readStructure(bytes))
            {
                plain += item == "TESTPLAINOBJECT" ? 1 : 0;
                pooled += item == "TESTPOOLEDOBJECT" || item == "TESTCHILDOBJECT" ? 1 : 0;
            }
            EXPECT_EQ(plain, 2u);
            EXPECT_EQ(pooled, filtered ? 0u : 2u);

            // The filtered file loads: the admitted objects come back, the others do not.
            PDatabase copy(filtered ? "copy_filtered.daze" : "copy_whole.daze");
            PMemoryStream in(const_cast<char*>(bytes.data()), bytes.size(), false, true);
            ASSERT_EQ(copy.load(&in, nullptr, true), PE_NO_ERROR);
            EXPECT_NE(copy.link("keep_a"), nullptr);
            EXPECT_NE(copy.link("keep_b"), nullptr);
            EXPECT_EQ(copy.link("drop_pooled") == nullptr, filtered);
            EXPECT_EQ(copy.link("drop_child") == nullptr, filtered);
        }
    }
}
