// libFuzzer target of the XML scene file reader: the input is a file, read as the database loader reads it
// (header, then elements, their attributes and their data, stopping at ends or not) for a bounded number
// of steps. A fuzz element type carries an attribute of every value type and takes data of every type.
// Everything is made afresh for each input.
//   PXML_FUZZ_WRITE_CORPUS=<folder> PXMLParser_fuzz   writes the seed corpus (made by the writer) into the folder.
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PXMLParser.h"
#include "SceneCore/Core/fuzz/PFuzzSeedFile.h"
#include "SceneCore/Core/tests/PValueAttributes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
    using namespace DAZE;

    // Larger inputs test nothing that smaller ones do not; the reader's own bounds do the rest.
    constexpr size_t kMaxInputSize = 65536;
    // Values per readData call, and the bytes of the largest value (four-by-four floats).
    constexpr uint32_t kMaxValues = 64;
    constexpr uint32_t kMaxValueSize = 64;
    constexpr uint32_t kDataTypeCount = 41;

    SceneTest::SValueAttributeIds s_ids;
    int32_t s_dataType = 0;
    int32_t s_count = 0;

    auto s_attributes = SceneTest::makeValueAttributes(s_ids, PAttributeDefinition{"dataType", &s_dataType, PAT_INT32},
                                                       PAttributeDefinition{"count", &s_count, PAT_INT32});
    PElement s_valuesElement("FUZZVALUES", nullptr, nullptr, s_attributes.data(), int32_t(s_attributes.size()), 0);

    // Reads every attribute the element carries, as a load would.
    void touchAttributes(PXMLParser& parser)
    {
        const int32_t ids[] = {s_ids.integer, s_ids.text, s_ids.real, s_ids.pair, s_ids.vector3, s_ids.vector4, s_ids.link, s_ids.int64};
        for (int32_t id : ids)
        {
            alignas(16) uint8_t value[16] = {};
            if (parser.getAttribute(id, value) && (id == s_ids.text || id == s_ids.link))
            {
                const char* text = nullptr;
                std::memcpy(&text, value, sizeof(text));
                volatile std::size_t length = std::strlen(text);
                (void)length;
            }
        }
    }

    void exercise(const uint8_t* data, size_t size)
    {
        PMemoryStream stream(const_cast<uint8_t*>(data), size, false, true);
        PXMLParser parser(&stream, nullptr, nullptr);
        if (parser.readHeader() != PE_NO_ERROR)
            return;
        alignas(16) uint8_t buffer[kMaxValues * kMaxValueSize];
        // Every step reads at least one byte or answers a pending end; the bound keeps a broken reader
        // from looping.
        const size_t steps = size * 2 + 16;
        for (size_t step = 0; step < steps; ++step)
        {
            PElement* element = parser.nextElement((step & 1) != 0);
            if (element == nullptr)
                return;
            if (element != &s_valuesElement)
                continue;
            touchAttributes(parser);
            int32_t dataType = 0;
            int32_t count = 0;
            if (!parser.getAttribute(s_dataType, &dataType) || !parser.getAttribute(s_count, &count))
                continue;
            const uint32_t type = uint32_t(dataType) % kDataTypeCount;
            const uint32_t values = uint32_t(count) % (kMaxValues + 1);
            if (parser.readData(type, buffer, values) != PE_NO_ERROR)
                return;
        }
    }

    // Writes a document through the writer: body gets the writer between header and footer.
    template <class F>
    std::string writeDocument(F&& body)
    {
        PMemoryStream stream(uint64_t(0), false);
        PXMLParser writer(&stream, nullptr, nullptr);
        if (writer.writeHeader(0) != PE_NO_ERROR)
            return std::string();
        body(writer);
        writer.writeFooter();
        return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.size());
    }

    // One values element with every attribute type and a block of count values of a data type.
    void writeValues(PXMLParser& writer, uint32_t dataType, uint32_t count, const void* data, bool empty)
    {
        const int32_t integer = -123456;
        const int64_t wide = -9000000000000000000;
        const float one = 1.5f;
        const float vector[4] = {0.25f, -1.0f, 3.0e-39f, 65520.0f};
        const int32_t type = int32_t(dataType);
        const int32_t values = int32_t(count);
        writer.beginElement(&s_valuesElement);
        writer.writeAttribute(s_ids.integer, PAT_INT32, &integer);
        writer.writeAttribute(s_ids.text, PAT_STRING, "a text\twith <markup> and = signs");
        writer.writeAttribute(s_ids.real, PAT_FLOAT, &one);
        writer.writeAttribute(s_ids.pair, PAT_FLOAT2, vector);
        writer.writeAttribute(s_ids.vector3, PAT_FLOAT3, vector);
        writer.writeAttribute(s_ids.vector4, PAT_FLOAT4, vector);
        writer.writeAttribute(s_ids.int64, PAT_INT64, &wide);
        writer.writeAttribute(s_dataType, PAT_INT32, &type);
        writer.writeAttribute(s_count, PAT_INT32, &values);
        if (empty)
        {
            writer.endEmptyElement();
            return;
        }
        writer.writeData(dataType, data, count);
        writer.endElement();
    }

    bool writeSeedCorpus(const std::string& folder)
    {
        uint8_t pattern[kMaxValues * kMaxValueSize];
        for (uint32_t i = 0; i < sizeof(pattern); ++i)
            pattern[i] = uint8_t(i * 29 + 7);
        float floats[64];
        for (uint32_t i = 0; i < 64; ++i)
            floats[i] = float(i) * 0.75f - 3.0f;
        const char chars[] = "quoted \"chars\" <and> tags";
        bool ok = true;
        ok &= SceneFuzz::writeSeedFile(folder, "empty-root", writeDocument([](PXMLParser&) {}));
        ok &= SceneFuzz::writeSeedFile(folder, "attributes",
                                       writeDocument([&](PXMLParser& writer) { writeValues(writer, 0, 0, floats, true); }));
        ok &= SceneFuzz::writeSeedFile(folder, "floats",
                                       writeDocument([&](PXMLParser& writer) { writeValues(writer, 3, 9, floats, false); }));
        ok &= SceneFuzz::writeSeedFile(folder, "integers",
                                       writeDocument([&](PXMLParser& writer) { writeValues(writer, 7, 5, pattern, false); }));
        ok &= SceneFuzz::writeSeedFile(folder, "shorts",
                                       writeDocument(
                                           [&](PXMLParser& writer)
                                           {
                                               writeValues(writer, 11, 6, pattern, false);
                                               writeValues(writer, 15, 6, pattern, false);
                                               writeValues(writer, 35, 6, pattern, false);
                                           }));
        ok &= SceneFuzz::writeSeedFile(folder, "bytes",
                                       writeDocument([&](PXMLParser& writer) { writeValues(writer, 16, 40, pattern, false); }));
        ok &= SceneFuzz::writeSeedFile(folder, "halves",
                                       writeDocument(
                                           [&](PXMLParser& writer)
                                           {
                                               uint16_t halves[8] = {0x3C00, 0x7BFF, 0x0001, 0x8000, 0x7C00, 0xFC00, 0x3555, 0x0400};
                                               writeValues(writer, 27, 2, halves, false);
                                           }));
        ok &= SceneFuzz::writeSeedFile(
            folder, "chars",
            writeDocument([&](PXMLParser& writer) { writeValues(writer, 28, uint32_t(sizeof(chars) - 1), chars, false); }));
        ok &= SceneFuzz::writeSeedFile(folder, "nested",
                                       writeDocument(
                                           [&](PXMLParser& writer)
                                           {
                                               writer.beginElement(&s_valuesElement);
                                               writeValues(writer, 30, 1, floats, false);
                                               writeValues(writer, 16, 3, pattern, true);
                                               writer.beginElement(&s_valuesElement);
                                               writeValues(writer, 20, 4, pattern, false);
                                               writer.endElement();
                                               writer.endElement();
                                           }));
        // What the writer never makes but the reader must pass over: unknown elements, a link text,
        // whitespace runs and a byte-order mark.
        ok &= SceneFuzz::writeSeedFile(
            folder, "unknown-elements",
            "\xEF\xBB\xBF<?xml version=\"1.0\" ?>\n<DAZEFILE version=\"2.3.0.0\" >\n<UNKNOWN a=\"1\" >\n<FUZZVALUES int=\"1\" />\n"
            "text <INNER/> </UNKNOWN>\r\n\t<FUZZVALUES link=\"other.dzs#target\" mystery=\"x\" dataType=\"16\" count=\"3\">\n"
            "1G ff 0 </FUZZVALUES>\n</DAZEFILE>\n");
        return ok;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PElement::assignTypeIds();
    PElement::buildListableTable();
    PElement::buildAttributeTable();
    if (const char* folder = std::getenv("PXML_FUZZ_WRITE_CORPUS"))
        std::exit(writeSeedCorpus(folder) ? 0 : 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size <= kMaxInputSize)
        exercise(data, size);
    return 0;
}
