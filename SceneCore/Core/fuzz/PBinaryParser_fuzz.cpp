// Fuzzing the binary scene file reader: the input's first byte chooses the string-table option, the rest
// is the file. The header is read, then elements are walked as a loader would: attributes read, data
// blocks read, every third element skipped, for a number of steps bounded by the input's size.
//   PBINARYPARSER_FUZZ_WRITE_CORPUS=<folder> PBinaryParser_fuzz   writes the seed corpus into the folder.
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PBinaryParser.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/fuzz/PFuzzSeedFile.h"
#include "SceneCore/Core/tests/PValueAttributes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
    using namespace DAZE;

    // Larger inputs test nothing that smaller ones do not; the reader's own bounds do the rest.
    constexpr size_t kMaxInputSize = 65536;
    constexpr uint32_t kFloat4Type = 3;
    constexpr uint32_t kUShortType = 12;
    constexpr uint32_t kUCharType = 16;

    SceneTest::SValueAttributeIds s_ids;
    int32_t s_count = 0;

    auto s_valueAttributes = SceneTest::makeValueAttributes(s_ids);
    PAttributeDefinition s_groupAttributes[] = {{"count", &s_count, PAT_INT32}};

    PElement s_valuesElement("FUZZVALUES", nullptr, nullptr, s_valueAttributes.data(), int32_t(s_valueAttributes.size()), 0);
    PElement s_groupElement("FUZZGROUP", nullptr, nullptr, s_groupAttributes, 1, 0);
    PElement s_dataElement("FUZZDATA", nullptr, nullptr, nullptr, 0, 0);

    void touchAttributes(PBinaryParser& reader)
    {
        uint8_t value[16];
        const char* text = nullptr;
        for (int32_t id : {s_ids.integer, s_ids.real, s_ids.pair, s_ids.vector3, s_ids.vector4, s_ids.int64, s_count})
            reader.getAttribute(id, value);
        for (int32_t id : {s_ids.text, s_ids.link})
            if (reader.getAttribute(id, &text) && text[0] == 1)
                reader.getAttribute(s_ids.integer, value);
    }

    void exercise(const uint8_t* data, size_t size)
    {
        if (size == 0)
            return;
        const bool stringTable = (data[0] & 1) != 0;
        // The memory stream reads without writing; it does not own the bytes.
        PMemoryStream stream(const_cast<uint8_t*>(data + 1), size - 1, false, true);
        PBinaryParser reader(&stream, nullptr, nullptr);
        reader.open(&stream, nullptr, nullptr);
        reader.setStringTableOption(stringTable);
        if (reader.readHeader() != PE_NO_ERROR)
            return;
        uint8_t buffer[256];
        const size_t steps = 2 * size + 16;
        for (size_t step = 0; step < steps; ++step)
        {
            PElement* element = reader.nextElement(true);
            if (element == nullptr)
                break;
            touchAttributes(reader);
            if (element == &s_dataElement)
            {
                reader.readData(kUShortType, buffer, 8);
                reader.readData(kFloat4Type, buffer, 2);
                reader.readData(kUCharType, buffer, 3);
            }
            if (step % 3 == 2 && reader.skipElement() == nullptr)
                break;
        }
        reader.close();
    }

    // ---- Seed corpus ----

    void writeValues(PBinaryParser& writer, int32_t integer, const char* text)
    {
        const float real = 0.5f;
        const float floats[4] = {1.0f, 2.0f, 3.0f, 4.0f};
        const int64_t wide = 0x1122334455667788;
        writer.beginElement(&s_valuesElement);
        writer.writeAttribute(s_ids.integer, PAT_INT32, &integer);
        writer.writeAttribute(s_ids.text, PAT_STRING, text);
        writer.writeAttribute(s_ids.real, PAT_FLOAT, &real);
        writer.writeAttribute(s_ids.pair, PAT_FLOAT2, floats);
        writer.writeAttribute(s_ids.vector3, PAT_FLOAT3, floats);
        writer.writeAttribute(s_ids.vector4, PAT_FLOAT4, floats);
        writer.writeAttribute(s_ids.link, PAT_STRING, "other.db#target");
        writer.writeAttribute(s_ids.int64, PAT_INT64, &wide);
    }

    // One seed: a values element holding a group (two values children), a data element and an element
    // of a type the reader does not know, then a second top-level values element.
    bool writeSeed(const std::string& folder, const char* name, bool stringTable, bool nested, PElement* unknown)
    {
        PMemoryStream stream(uint64_t(0), false);
        PBinaryParser writer(&stream, nullptr, nullptr);
        writer.open(&stream, nullptr, nullptr);
        writer.setSinglePass(true);
        writer.setStringTableOption(stringTable);
        writer.prepareSchema();
        for (PElement* element : {&s_valuesElement, &s_groupElement, &s_dataElement, unknown})
            writer.addElementToSchema(element);
        writer.finalizeSchema();
        if (writer.writeHeader(0) != PE_NO_ERROR)
            return false;
        writeValues(writer, 1, "first");
        if (nested)
        {
            const int32_t two = 2;
            writer.beginElement(&s_groupElement);
            writer.writeAttribute(s_count, PAT_INT32, &two);
            writeValues(writer, 2, "second");
            writer.endEmptyElement();
            writeValues(writer, 3, "first");
            writer.endEmptyElement();
            writer.endElement();
            writer.beginElement(&s_dataElement);
            const uint16_t shorts[8] = {1, 2, 3, 4, 5, 6, 7, 0xFFFF};
            const float floats[8] = {1.0f, -1.0f, 0.5f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
            const uint8_t chars[3] = {1, 2, 3};
            writer.writeData(kUShortType, shorts, 8);
            writer.writeData(kFloat4Type, floats, 2);
            writer.writeData(kUCharType, chars, 3);
            writer.endElement();
            writer.beginElement(unknown);
            writeValues(writer, 4, "inside an unknown element");
            writer.endEmptyElement();
            writer.endElement();
        }
        writer.endElement();
        writeValues(writer, 5, "last");
        writer.endEmptyElement();
        if (writer.writeFooter() != PE_NO_ERROR)
            return false;
        // The first byte is the string-table option, as the target reads it.
        std::string bytes(1, stringTable ? '\1' : '\0');
        bytes.append(reinterpret_cast<const char*>(stream.getBuffer()), stream.size());
        return SceneFuzz::writeSeedFile(folder, name, bytes);
    }

    bool writeSeedCorpus(const char* folder)
    {
        // A type that only the seed writer registers: the reader skips it with what it holds.
        PElement unknown("FUZZUNKNOWN", nullptr, nullptr, nullptr, 0, 0);
        PElement::assignTypeIds();
        return writeSeed(folder, "flat", false, false, &unknown) && writeSeed(folder, "nested", false, true, &unknown) &&
               writeSeed(folder, "flat-table", true, false, &unknown) && writeSeed(folder, "nested-table", true, true, &unknown);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PElement::assignTypeIds();
    PElement::buildAttributeTable();
    if (const char* folder = std::getenv("PBINARYPARSER_FUZZ_WRITE_CORPUS"))
        std::exit(writeSeedCorpus(folder) ? 0 : 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size <= kMaxInputSize)
        exercise(data, size);
    return 0;
}
