// The binary scene file: header and schema, element records read and written through size fields,
// attribute values by their registered types, raw data blocks in big-endian components and the
// optional string table. A file is outside input: every count, number and size it holds is checked
// against the bytes that remain in its parent and in the file before it is used.
#include "SceneCore/Core/PBinaryParser.h"

#include "Common/CommonCore/ccStringPool.h"
#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PDataTypeInfo.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PError.h"
#include "SceneCore/Core/PLinkProxy.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PObject.h"

#include <algorithm>
#include <cstring>

namespace DAZE
{
    namespace
    {
        constexpr uint8_t kMagic[4] = {'D', 'A', 'Z', 'E'};
        // Record header of an element: number, element size, attribute block size.
        constexpr uint32_t kRecordHeaderSize = 12;
        // Record header of an attribute: number, value size.
        constexpr uint32_t kAttributeHeaderSize = 8;
        // A schema element entry without its name: number, name length, attribute entry count.
        constexpr uint32_t kSchemaElementSize = 12;
        // A schema attribute entry without its name: number, name length.
        constexpr uint32_t kSchemaAttributeSize = 8;
        // The two u64 fields of the string table.
        constexpr uint32_t kTableFieldsSize = 16;
        // Largest step of one stream skip.
        constexpr uint64_t kMaxSkipStep = 0x40000000u;

        uint32_t loadU32(const uint8_t* bytes)
        {
            return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
        }

        uint64_t loadU64(const uint8_t* bytes) { return (uint64_t(loadU32(bytes)) << 32) | loadU32(bytes + 4); }

        void storeU32(uint8_t* bytes, uint32_t value)
        {
            bytes[0] = uint8_t(value >> 24);
            bytes[1] = uint8_t(value >> 16);
            bytes[2] = uint8_t(value >> 8);
            bytes[3] = uint8_t(value);
        }

        void storeU64(uint8_t* bytes, uint64_t value)
        {
            storeU32(bytes, uint32_t(value >> 32));
            storeU32(bytes + 4, uint32_t(value));
        }

        // Reverses the bytes of each component of the given size (2, 4 or 8) in place.
        void swapComponents(uint8_t* bytes, uint64_t size, uint32_t componentSize)
        {
            if (componentSize != 2 && componentSize != 4 && componentSize != 8)
                return;
            for (uint64_t at = 0; at + componentSize <= size; at += componentSize)
                std::reverse(bytes + at, bytes + at + componentSize);
        }

        // The slot of an entry of a paged table; grows the table by whole pages when asked.
        uint64_t* pagedSlot(PBinaryParser::SPagedTable& table, uint32_t index, bool grow)
        {
            const uint32_t page = index / PBinaryParser::kPageEntries;
            if (page >= table.pageCount)
            {
                if (!grow)
                    return nullptr;
                auto** pages = static_cast<uint64_t**>(PRealloc(table.pages, (uint64_t(page) + 1) * sizeof(uint64_t*)));
                if (pages == nullptr)
                    return nullptr;
                table.pages = pages;
                for (uint32_t p = table.pageCount; p <= page; ++p)
                {
                    pages[p] = static_cast<uint64_t*>(PMalloc(PBinaryParser::kPageEntries * sizeof(uint64_t)));
                    if (pages[p] == nullptr)
                        return nullptr;
                    table.pageCount = p + 1;
                }
            }
            return &table.pages[page][index % PBinaryParser::kPageEntries];
        }

        void freePagedTable(PBinaryParser::SPagedTable& table)
        {
            for (uint32_t p = 0; p < table.pageCount; ++p)
                PFree(table.pages[p]);
            PFree(table.pages);
            table.pages = nullptr;
            table.pageCount = 0;
        }

        bool pushValue(PBinaryParser::SPagedTable& table, uint32_t& depth, uint64_t value)
        {
            uint64_t* slot = pagedSlot(table, depth, true);
            if (slot == nullptr)
                return false;
            *slot = value;
            ++depth;
            return true;
        }

        uint64_t popValue(PBinaryParser::SPagedTable& table, uint32_t& depth)
        {
            --depth;
            return *pagedSlot(table, depth, false);
        }

        // Whether a value written as one type reads back as an attribute registered as another: the
        // reader decodes by the registered type (three and four floats read each other's values, and
        // an attribute registered as a link reads a text).
        bool readsBackAs(uint32_t writtenType, uint32_t registeredType)
        {
            if (writtenType == registeredType)
                return writtenType != PAT_LINK;
            if (writtenType == PAT_FLOAT3 || writtenType == PAT_FLOAT4)
                return registeredType == PAT_FLOAT3 || registeredType == PAT_FLOAT4;
            return writtenType == PAT_STRING && registeredType == PAT_LINK;
        }

        bool schemaOrder(const PElement* a, const PElement* b)
        {
            const int order = std::strcmp(a->getName(), b->getName());
            if (order != 0)
                return order < 0;
            return a < b;
        }
    }

    PElement PBinaryParser::s_element(&PParser::s_element);

    PBinaryParser::PBinaryParser(PStream* stream, PDatabase* database, PLinkResolverLoadHandler* linkHandler)
        : PParser(stream, database, linkHandler)
    {
        m_schemaFinal = 1;
    }

    PBinaryParser::~PBinaryParser()
    {
        resetState();
        freePagedTable(m_stack);
        freePagedTable(m_elementSizes);
        freePagedTable(m_budgets);
        PFree(m_admitted);
        m_admitted = nullptr;
        delete m_stringPool;
        m_stringPool = nullptr;
    }

    PElement* PBinaryParser::getElement() const { return &s_element; }

    bool PBinaryParser::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    void PBinaryParser::open(PStream* stream, PDatabase* database, PLinkResolverLoadHandler* linkHandler)
    {
        PParser::open(stream, database, linkHandler);
        resetState();
    }

    void PBinaryParser::close()
    {
        resetState();
        PParser::close();
    }

    uint32_t PBinaryParser::getPassCount() { return m_singlePassOption != 0 ? 1 : 2; }

    bool PBinaryParser::isBinary() { return true; }

    void PBinaryParser::freeReadTables()
    {
        PFree(m_attributeTable);
        m_attributeTable = nullptr;
        m_attributeTableCount = 0;
        PFree(m_elementTable);
        m_elementTable = nullptr;
        m_elementTableCount = 0;
        m_elementTableCapacity = 0;
        PFree(m_tableText);
        m_tableText = nullptr;
        PFree(m_tableOffsets);
        m_tableOffsets = nullptr;
        m_tableCount = 0;
    }

    void PBinaryParser::resetState()
    {
        freeReadTables();
        PFree(m_elementUsed);
        m_elementUsed = nullptr;
        PFree(m_attributeUsed);
        m_attributeUsed = nullptr;
        PFree(m_attributeNumbers);
        m_attributeNumbers = nullptr;
        m_attributeNumbersCount = 0;
        if (m_stringPool != nullptr)
            m_stringPool->clear();
        m_passFlag = 0;
        m_counter = 0;
        m_stackDepth = 0;
        m_elementSequence = 0;
        m_recordedSizes = 0;
        m_usedAttributeCount = 0;
        m_schemaElementCount = 0;
        m_attributeBlockOpen = 0;
        m_tableOffsetPosition = 0;
        m_tableSizePosition = 0;
        m_tableOffset = 0;
        m_tableSize = 0;
        m_singlePassOption = 0;
        m_fileStart = 0;
        m_headerSize = 0;
        m_openElements = 0;
        m_skipDepth = 0;
        m_schemaFinal = 1;
        m_budget = 0;
        m_depth = 0;
        m_headerRead = 0;
        setCurrentElement(nullptr);
        clearAttributes();
    }

    PSeekableStream* PBinaryParser::getSeekableStream() const { return dynamic_cast<PSeekableStream*>(getStream()); }

    // ======================================================================================== Reading

    bool PBinaryParser::readExact(void* buffer, uint64_t size)
    {
        auto* bytes = static_cast<uint8_t*>(buffer);
        uint64_t done = 0;
        while (done < size)
        {
            const uint64_t got = getStream()->read(bytes + done, size - done);
            if (got == 0)
                return false;
            done += got;
        }
        return true;
    }

    bool PBinaryParser::skipBytes(uint64_t size)
    {
        while (size > 0)
        {
            const uint64_t step = size < kMaxSkipStep ? size : kMaxSkipStep;
            if (!getStream()->skip(step))
                return false;
            size -= step;
        }
        return true;
    }

    PResult PBinaryParser::failHeader(PResult result, const char* reason)
    {
        const char* name = getStream() != nullptr && getStream()->getName() != nullptr ? getStream()->getName() : "(stream)";
        PError::setLastError("Binary scene file %s: %s", name, reason);
        freeReadTables();
        m_budget = 0;
        m_depth = 0;
        m_headerRead = 0;
        setLastResult(result);
        return result;
    }

    PElement* PBinaryParser::fail(PResult result, const char* reason)
    {
        const char* name = getStream() != nullptr && getStream()->getName() != nullptr ? getStream()->getName() : "(stream)";
        PError::setLastError("Binary scene file %s: %s", name, reason);
        setLastResult(result);
        setCurrentElement(nullptr);
        clearAttributes();
        return nullptr;
    }

    PResult PBinaryParser::readSchemaName(char* buffer, uint64_t& budget)
    {
        uint8_t field[4];
        if (budget < 4)
            return failHeader(PE_CORRUPT_DATA, "a schema name does not fit the file length");
        if (!readExact(field, 4))
            return failHeader(PE_INSUFFICIENT_DATA, "the schema is cut short");
        budget -= 4;
        const uint32_t length = loadU32(field);
        if (length > kMaxSchemaNameLength)
            return failHeader(PE_CORRUPT_DATA, "a schema name is longer than any registered name");
        if (length > budget)
            return failHeader(PE_CORRUPT_DATA, "a schema name does not fit the file length");
        if (!readExact(buffer, length))
            return failHeader(PE_INSUFFICIENT_DATA, "the schema is cut short");
        budget -= length;
        // A name with a zero byte inside names nothing the program registers.
        buffer[length] = 0;
        if (std::memchr(buffer, 0, length) != nullptr)
            buffer[0] = 0;
        return PE_NO_ERROR;
    }

    PResult PBinaryParser::readHeader()
    {
        freeReadTables();
        m_budget = 0;
        m_depth = 0;
        m_headerRead = 0;
        setLastResult(PE_NO_ERROR);
        setCurrentElement(nullptr);
        clearAttributes();
        if (getStream() == nullptr)
            return failHeader(PE_NULL_POINTER, "no stream");

        uint8_t head[8];
        if (!readExact(head, sizeof(head)))
            return failHeader(PE_INSUFFICIENT_DATA, "the header is cut short");
        if (std::memcmp(head, kMagic, sizeof(kMagic)) != 0)
            return failHeader(PE_CORRUPT_DATA, "the file does not begin with \"DAZE\"");
        uint64_t budget = loadU32(head + 4);
        PSeekableStream* seekable = getSeekableStream();
        if (seekable != nullptr)
        {
            const uint64_t size = seekable->getSize();
            const uint64_t position = seekable->getPosition();
            if (position > size || budget > size - position)
                return failHeader(PE_INSUFFICIENT_DATA, "the file is shorter than its length field says");
        }

        uint8_t counts[8];
        if (!readExact(counts, sizeof(counts)))
            return failHeader(PE_INSUFFICIENT_DATA, "the header is cut short");
        if (budget < sizeof(counts))
            return failHeader(PE_CORRUPT_DATA, "the file length does not cover the schema counts");
        budget -= sizeof(counts);
        const uint32_t attributeCount = loadU32(counts);
        const uint32_t elementCount = loadU32(counts + 4);
        // Every attribute number is named by at least one schema entry, and every element entry takes
        // its fixed bytes: counts that the file length cannot hold are refused before any allocation.
        if (attributeCount > budget / kSchemaAttributeSize)
            return failHeader(PE_CORRUPT_DATA, "the attribute count exceeds what the file can name");
        if (elementCount > budget / kSchemaElementSize)
            return failHeader(PE_CORRUPT_DATA, "the element count exceeds what the file can name");

        m_attributeTable = static_cast<int32_t*>(PMalloc((uint64_t(attributeCount) + 1) * sizeof(int32_t)));
        m_elementTable = static_cast<PElement**>(PMalloc((uint64_t(elementCount) + 1) * sizeof(PElement*)));
        if (m_attributeTable == nullptr || m_elementTable == nullptr)
            return failHeader(PE_OUT_OF_MEMORY, "the schema tables cannot be allocated");
        std::memset(m_attributeTable, 0, (uint64_t(attributeCount) + 1) * sizeof(int32_t));
        std::memset(m_elementTable, 0, (uint64_t(elementCount) + 1) * sizeof(PElement*));
        m_attributeTableCount = attributeCount;
        m_elementTableCount = elementCount;
        m_elementTableCapacity = elementCount + 1;

        char name[kMaxSchemaNameLength + 1];
        for (uint32_t entry = 0; entry < elementCount; ++entry)
        {
            uint8_t field[4];
            if (budget < kSchemaElementSize)
                return failHeader(PE_CORRUPT_DATA, "a schema entry does not fit the file length");
            if (!readExact(field, 4))
                return failHeader(PE_INSUFFICIENT_DATA, "the schema is cut short");
            budget -= 4;
            const uint32_t number = loadU32(field);
            if (number == 0 || number > elementCount)
                return failHeader(PE_CORRUPT_DATA, "a schema element number lies outside the schema");
            PResult result = readSchemaName(name, budget);
            if (result != PE_NO_ERROR)
                return result;
            PElement* element = PElement::tokeniseElement(name);
            // Only registered element types: never the end marker that names beginning with '/' give.
            if (element == PElement::getEndTagElement())
                element = nullptr;
            m_elementTable[number] = element;

            if (budget < 4)
                return failHeader(PE_CORRUPT_DATA, "a schema entry does not fit the file length");
            if (!readExact(field, 4))
                return failHeader(PE_INSUFFICIENT_DATA, "the schema is cut short");
            budget -= 4;
            const uint32_t attributeEntries = loadU32(field);
            if (attributeEntries > budget / kSchemaAttributeSize)
                return failHeader(PE_CORRUPT_DATA, "an attribute entry count exceeds the file length");
            for (uint32_t a = 0; a < attributeEntries; ++a)
            {
                if (budget < kSchemaAttributeSize)
                    return failHeader(PE_CORRUPT_DATA, "a schema attribute entry does not fit the file length");
                if (!readExact(field, 4))
                    return failHeader(PE_INSUFFICIENT_DATA, "the schema is cut short");
                budget -= 4;
                const uint32_t attributeNumber = loadU32(field);
                if (attributeNumber == 0 || attributeNumber > attributeCount)
                    return failHeader(PE_CORRUPT_DATA, "a schema attribute number lies outside the schema");
                result = readSchemaName(name, budget);
                if (result != PE_NO_ERROR)
                    return result;
                const PAttributeDefinition* definition = element != nullptr && name[0] != 0 ? element->findAttribute(name) : nullptr;
                // The same number names the same attribute under every element that lists it; an
                // element the program does not know never erases what a known one mapped.
                if (definition != nullptr && definition->id != nullptr && *definition->id > 0)
                    m_attributeTable[attributeNumber] = *definition->id;
            }
        }

        if (m_stringTableOption != 0)
        {
            uint8_t fields[kTableFieldsSize];
            if (budget < kTableFieldsSize)
                return failHeader(PE_CORRUPT_DATA, "the string table fields do not fit the file length");
            if (!readExact(fields, sizeof(fields)))
                return failHeader(PE_INSUFFICIENT_DATA, "the header is cut short");
            budget -= kTableFieldsSize;
            if (seekable == nullptr)
                return failHeader(PE_FUNCTION_FAILED, "the string table needs a stream that can seek");
            const PResult result = readStringTable(loadU64(fields), loadU64(fields + 8));
            if (result != PE_NO_ERROR)
                return result;
        }

        m_budget = budget;
        m_headerRead = 1;
        return PE_NO_ERROR;
    }

    PResult PBinaryParser::readStringTable(uint64_t offset, uint64_t size)
    {
        PSeekableStream* stream = getSeekableStream();
        const uint64_t recordsStart = stream->getPosition();
        const uint64_t streamSize = stream->getSize();
        // The table follows the element records, which the file length (the remaining budget) covers.
        if (offset < recordsStart || offset - recordsStart < m_budget)
            return failHeader(PE_CORRUPT_DATA, "the string table lies inside the element records");
        if (offset > streamSize || size > streamSize - offset)
            return failHeader(PE_INSUFFICIENT_DATA, "the string table lies beyond the end of the file");
        if (size < 4)
            return failHeader(PE_CORRUPT_DATA, "the string table is too small for its count");
        if (!stream->seek(int64_t(offset), nullptr, 0))
            return failHeader(PE_INSUFFICIENT_DATA, "the string table cannot be reached");

        uint8_t field[4];
        if (!readExact(field, 4))
            return failHeader(PE_INSUFFICIENT_DATA, "the string table is cut short");
        uint64_t remaining = size - 4;
        const uint32_t count = loadU32(field);
        if (count > remaining / 4)
            return failHeader(PE_CORRUPT_DATA, "the string count exceeds the string table's size");
        const uint64_t textCapacity = remaining - uint64_t(count) * 4;
        m_tableOffsets = static_cast<uint64_t*>(PMalloc((uint64_t(count) + 1) * sizeof(uint64_t)));
        m_tableText = static_cast<char*>(PMalloc(textCapacity + 1));
        if (m_tableOffsets == nullptr || m_tableText == nullptr)
            return failHeader(PE_OUT_OF_MEMORY, "the string table cannot be allocated");
        uint64_t used = 0;
        for (uint32_t index = 0; index < count; ++index)
        {
            if (remaining < 4)
                return failHeader(PE_CORRUPT_DATA, "a string does not fit the string table");
            if (!readExact(field, 4))
                return failHeader(PE_INSUFFICIENT_DATA, "the string table is cut short");
            remaining -= 4;
            const uint32_t length = loadU32(field);
            if (length > kMaxTableStringLength)
                return failHeader(PE_CORRUPT_DATA, "a string of the string table is longer than a value slot");
            // The length fields of the strings still to come keep their bytes.
            if (length > remaining || length > textCapacity - used)
                return failHeader(PE_CORRUPT_DATA, "a string does not fit the string table");
            if (!readExact(m_tableText + used, length))
                return failHeader(PE_INSUFFICIENT_DATA, "the string table is cut short");
            remaining -= length;
            m_tableOffsets[index] = used;
            used += length;
        }
        m_tableOffsets[count] = used;
        m_tableCount = count;
        if (remaining != 0)
            return failHeader(PE_CORRUPT_DATA, "the string table is larger than its strings");
        if (!stream->seek(int64_t(recordsStart), nullptr, 0))
            return failHeader(PE_INSUFFICIENT_DATA, "the element records cannot be reached again");
        return PE_NO_ERROR;
    }

    PResult PBinaryParser::readAttributeValue(int32_t id, uint32_t valueSize)
    {
        void* slot = getValueSlot(id);
        const uint32_t type = slot != nullptr ? s_getAttributeType(id) : 0;
        if (type == PAT_STRING || type == PAT_LINK)
        {
            uint8_t field[4];
            if (valueSize < 4)
            {
                fail(PE_CORRUPT_DATA, "a text value is shorter than its length field");
                return PE_CORRUPT_DATA;
            }
            if (!readExact(field, 4))
            {
                fail(PE_INSUFFICIENT_DATA, "an attribute value is cut short");
                return PE_INSUFFICIENT_DATA;
            }
            const uint32_t number = loadU32(field);
            if (m_stringTableOption != 0)
            {
                if (valueSize != 4 || number >= m_tableCount)
                {
                    fail(PE_CORRUPT_DATA, "a text value names no string of the string table");
                    return PE_CORRUPT_DATA;
                }
                uint64_t length = m_tableOffsets[number + 1] - m_tableOffsets[number];
                if (length > kMaxStringLength)
                    length = kMaxStringLength;
                storeString(id, m_tableText + m_tableOffsets[number], length);
                return PE_NO_ERROR;
            }
            if (number != valueSize - 4 || number > kMaxStringLength)
            {
                fail(PE_CORRUPT_DATA, number != valueSize - 4 ? "a text value's length disagrees with its size"
                                                              : "a text value is longer than a value slot");
                return PE_CORRUPT_DATA;
            }
            // Read straight into the slot; storing then only terminates it and marks it present.
            if (!readExact(slot, number))
            {
                fail(PE_INSUFFICIENT_DATA, "an attribute value is cut short");
                return PE_INSUFFICIENT_DATA;
            }
            storeString(id, static_cast<const char*>(slot), number);
            return PE_NO_ERROR;
        }

        const uint32_t expected = s_getValueSize(type);
        const bool floats = type == PAT_FLOAT3 || type == PAT_FLOAT4;
        const bool fits = expected != 0 && (valueSize == expected || (floats && (valueSize == 12 || valueSize == 16)));
        if (!fits)
        {
            // Not registered here, or a value of another type than the one registered: skipped by size.
            if (!skipBytes(valueSize))
            {
                fail(PE_INSUFFICIENT_DATA, "an attribute value is cut short");
                return PE_INSUFFICIENT_DATA;
            }
            return PE_NO_ERROR;
        }
        uint8_t bytes[16] = {};
        if (!readExact(bytes, valueSize))
        {
            fail(PE_INSUFFICIENT_DATA, "an attribute value is cut short");
            return PE_INSUFFICIENT_DATA;
        }
        if (type == PAT_INT64)
        {
            const uint64_t value = loadU64(bytes);
            storeAttribute(id, &value, sizeof(value));
            return PE_NO_ERROR;
        }
        uint32_t words[4] = {};
        for (uint32_t i = 0; i < valueSize / 4; ++i)
            words[i] = loadU32(bytes + 4 * i);
        storeAttribute(id, words, expected);
        return PE_NO_ERROR;
    }

    PElement* PBinaryParser::nextElement(bool stopAtElementEnds)
    {
        if (getLastResult() != PE_NO_ERROR)
            return fail(getLastResult(), "reading stopped at an earlier failure");
        if (m_headerRead == 0)
            return fail(PE_NOT_INITIALIZED, "no header was read");
        for (;;)
        {
            while (m_budget == 0)
            {
                if (m_depth == 0)
                {
                    setCurrentElement(nullptr);
                    clearAttributes();
                    return nullptr;
                }
                m_budget = popValue(m_budgets, m_depth);
                if (stopAtElementEnds)
                {
                    clearAttributes();
                    setCurrentElement(PElement::getEndTagElement());
                    return PElement::getEndTagElement();
                }
            }

            if (m_budget < kRecordHeaderSize)
                return fail(PE_CORRUPT_DATA, "an element record does not fit in its parent");
            uint8_t record[kRecordHeaderSize];
            if (!readExact(record, sizeof(record)))
                return fail(PE_INSUFFICIENT_DATA, "an element record is cut short");
            const uint32_t number = loadU32(record);
            const uint32_t size = loadU32(record + 4);
            const uint32_t attributeBytes = loadU32(record + 8);
            if (size < 4 || size > m_budget - 8)
                return fail(PE_CORRUPT_DATA, "an element's size exceeds its parent");
            if (attributeBytes > size - 4)
                return fail(PE_CORRUPT_DATA, "an element's attribute block exceeds the element");
            m_budget -= 8 + uint64_t(size);
            if (number == 0 || number > m_elementTableCount)
                return fail(PE_CORRUPT_DATA, "an element number lies outside the schema");
            PElement* element = m_elementTable[number];
            if (element == nullptr)
            {
                // An element type the program does not register: skipped whole, children included.
                if (!skipBytes(size - 4))
                    return fail(PE_INSUFFICIENT_DATA, "an element is cut short");
                continue;
            }
            if (!pushValue(m_budgets, m_depth, m_budget))
                return fail(PE_OUT_OF_MEMORY, "the element stack cannot grow");
            m_budget = uint64_t(size) - 4 - attributeBytes;
            clearAttributes();

            uint64_t remaining = attributeBytes;
            while (remaining > 0)
            {
                if (remaining < kAttributeHeaderSize)
                    return fail(PE_CORRUPT_DATA, "an attribute record does not fit its attribute block");
                uint8_t header[kAttributeHeaderSize];
                if (!readExact(header, sizeof(header)))
                    return fail(PE_INSUFFICIENT_DATA, "an attribute record is cut short");
                remaining -= kAttributeHeaderSize;
                const uint32_t attributeNumber = loadU32(header);
                const uint32_t valueSize = loadU32(header + 4);
                if (valueSize > remaining)
                    return fail(PE_CORRUPT_DATA, "an attribute value exceeds its attribute block");
                remaining -= valueSize;
                if (attributeNumber == 0 || attributeNumber > m_attributeTableCount)
                    return fail(PE_CORRUPT_DATA, "an attribute number lies outside the schema");
                if (readAttributeValue(m_attributeTable[attributeNumber], valueSize) != PE_NO_ERROR)
                    return nullptr;
            }
            setCurrentElement(element);
            return element;
        }
    }

    PElement* PBinaryParser::skipElement()
    {
        const PElement* current = getCurrentElement();
        const bool inside = getLastResult() == PE_NO_ERROR && m_headerRead != 0 && m_depth > 0 && current != PElement::getEndTagElement();
        if (inside)
        {
            if (!skipBytes(m_budget))
                return fail(PE_INSUFFICIENT_DATA, "an element is cut short");
            m_budget = 0;
            // Closes the element: its end marker.
            if (nextElement(true) == nullptr)
                return nullptr;
        }
        return nextElement(true);
    }

    PResult PBinaryParser::readData(uint32_t dataType, void* buffer, uint32_t count)
    {
        const PDataTypeInfo* layout = PDataTypeInfo::s_find(dataType);
        if (layout == nullptr || buffer == nullptr)
            return PE_NULL_POINTER;
        if (getLastResult() != PE_NO_ERROR)
            return getLastResult();
        if (m_headerRead == 0 || m_depth == 0)
            return PE_CORRUPT_DATA;
        const uint64_t bytes = uint64_t(count) * layout->componentCount * layout->componentSize;
        if (bytes > m_budget)
            return PE_INSUFFICIENT_DATA;
        if (!readExact(buffer, bytes))
        {
            // The stream and the budgets no longer agree: nothing more is read from this file.
            fail(PE_INSUFFICIENT_DATA, "a data block is cut short");
            return PE_INSUFFICIENT_DATA;
        }
        m_budget -= bytes;
        setCurrentElement(nullptr);
        swapComponents(static_cast<uint8_t*>(buffer), bytes, layout->componentSize);
        return PE_NO_ERROR;
    }

    // ======================================================================================== Writing

    PResult PBinaryParser::prepareSchema()
    {
        freeReadTables();
        PFree(m_elementUsed);
        m_elementUsed = nullptr;
        PFree(m_attributeUsed);
        PFree(m_attributeNumbers);
        const int32_t registered = PElement::s_getAttributeCount();
        m_attributeNumbersCount = uint32_t(registered > 0 ? registered : 0) + 1;
        m_attributeUsed = static_cast<uint8_t*>(PMalloc(m_attributeNumbersCount));
        m_attributeNumbers = static_cast<uint32_t*>(PMalloc(uint64_t(m_attributeNumbersCount) * sizeof(uint32_t)));
        if (m_attributeUsed == nullptr || m_attributeNumbers == nullptr)
        {
            PFree(m_attributeUsed);
            PFree(m_attributeNumbers);
            m_attributeUsed = nullptr;
            m_attributeNumbers = nullptr;
            m_attributeNumbersCount = 0;
            return PE_OUT_OF_MEMORY;
        }
        std::memset(m_attributeUsed, 0, m_attributeNumbersCount);
        std::memset(m_attributeNumbers, 0, uint64_t(m_attributeNumbersCount) * sizeof(uint32_t));
        // Identifier 0 is no attribute: marked so that it is never counted or numbered.
        m_attributeUsed[0] = 1;
        m_usedAttributeCount = 0;
        m_schemaElementCount = 0;
        m_headerSize = 0;
        m_schemaFinal = 0;
        return PE_NO_ERROR;
    }

    PResult PBinaryParser::addElementToSchema(PElement* element)
    {
        if (element == nullptr)
            return PE_NULL_POINTER;
        if (m_attributeUsed == nullptr)
            return PE_FUNCTION_FAILED;
        for (uint32_t i = 0; i < m_elementTableCount; ++i)
            if (m_elementTable[i] == element)
                return PE_NO_ERROR;
        if (element->getName() == nullptr || element->getName()[0] == 0 || std::strlen(element->getName()) > kMaxSchemaNameLength)
            return PE_INVALID_VALUE;
        const PAttributeDefinition* attributes = element->getAttributes();
        for (int32_t a = 0; a < element->getAttributeCount(); ++a)
        {
            const char* name = attributes[a].name;
            if (name == nullptr || name[0] == 0 || std::strlen(name) > kMaxSchemaNameLength)
                return PE_INVALID_VALUE;
        }
        if (m_elementTableCount == m_elementTableCapacity)
        {
            const uint32_t capacity = m_elementTableCapacity != 0 ? m_elementTableCapacity * 2 : 32;
            auto** table = static_cast<PElement**>(PRealloc(m_elementTable, uint64_t(capacity) * sizeof(PElement*)));
            if (table == nullptr)
                return PE_OUT_OF_MEMORY;
            m_elementTable = table;
            m_elementTableCapacity = capacity;
        }
        m_elementTable[m_elementTableCount++] = element;
        for (int32_t a = 0; a < element->getAttributeCount(); ++a)
        {
            const int32_t id = attributes[a].id != nullptr ? *attributes[a].id : 0;
            if (id > 0 && uint32_t(id) < m_attributeNumbersCount && m_attributeUsed[id] == 0)
            {
                m_attributeUsed[id] = 1;
                ++m_usedAttributeCount;
            }
        }
        m_schemaFinal = 0;
        return PE_NO_ERROR;
    }

    PResult PBinaryParser::finalizeSchema()
    {
        if (m_attributeUsed == nullptr)
            return PE_FUNCTION_FAILED;
        std::sort(m_elementTable, m_elementTable + m_elementTableCount, schemaOrder);
        PFree(m_elementUsed);
        m_elementUsed = static_cast<uint8_t*>(PMalloc(uint64_t(m_elementTableCount) + 1));
        if (m_elementUsed == nullptr)
            return PE_OUT_OF_MEMORY;
        std::memset(m_elementUsed, 0, uint64_t(m_elementTableCount) + 1);
        uint32_t number = 0;
        for (uint32_t id = 1; id < m_attributeNumbersCount; ++id)
            m_attributeNumbers[id] = m_attributeUsed[id] != 0 ? ++number : 0;
        m_usedAttributeCount = number;
        m_schemaElementCount = m_elementTableCount;

        uint64_t size = kFixedHeaderSize;
        for (uint32_t i = 0; i < m_elementTableCount; ++i)
        {
            const PElement* element = m_elementTable[i];
            size += kSchemaElementSize + std::strlen(element->getName());
            for (int32_t a = 0; a < element->getAttributeCount(); ++a)
            {
                const PAttributeDefinition& definition = element->getAttributes()[a];
                const int32_t id = definition.id != nullptr ? *definition.id : 0;
                if (id > 0 && uint32_t(id) < m_attributeNumbersCount && m_attributeNumbers[id] != 0)
                    size += kSchemaAttributeSize + std::strlen(definition.name);
            }
        }
        if (m_stringTableOption != 0)
            size += kTableFieldsSize;
        m_headerSize = size;
        m_schemaFinal = 1;
        return PE_NO_ERROR;
    }

    int32_t PBinaryParser::findSchemaElement(const PElement* element) const
    {
        if (element->getName() == nullptr)
            return -1;
        int32_t low = 0;
        int32_t high = int32_t(m_schemaElementCount) - 1;
        while (low <= high)
        {
            const int32_t middle = low + (high - low) / 2;
            const PElement* at = m_elementTable[middle];
            if (at == element)
                return middle;
            if (schemaOrder(at, element))
                low = middle + 1;
            else
                high = middle - 1;
        }
        return -1;
    }

    bool PBinaryParser::put(const void* data, uint64_t size)
    {
        m_counter += size;
        if (m_passFlag != 0 || size == 0)
            return true;
        return getStream()->write(data, size);
    }

    bool PBinaryParser::putU32(uint32_t value)
    {
        uint8_t bytes[4];
        storeU32(bytes, value);
        return put(bytes, sizeof(bytes));
    }

    bool PBinaryParser::putU64(uint64_t value)
    {
        uint8_t bytes[8];
        storeU64(bytes, value);
        return put(bytes, sizeof(bytes));
    }

    bool PBinaryParser::putText(const char* text, uint32_t length) { return put(text, length); }

    PResult PBinaryParser::openSizeField()
    {
        uint64_t mark = 0;
        if (m_singlePassOption != 0)
        {
            // Single pass: a zero now, the size written over it when the field closes.
            PSeekableStream* stream = getSeekableStream();
            if (stream == nullptr)
                return PE_FUNCTION_FAILED;
            mark = stream->getPosition();
            const uint8_t zero[4] = {};
            if (!stream->write(zero, sizeof(zero)))
                return PE_FUNCTION_FAILED;
        }
        else
        {
            // Two passes: the measuring pass records each size in opening order, the writing pass
            // writes the recorded sizes in the same order.
            mark = m_elementSequence++;
            uint64_t* slot = pagedSlot(m_elementSizes, uint32_t(mark), m_passFlag != 0);
            if (m_passFlag != 0)
            {
                if (slot == nullptr)
                    return PE_OUT_OF_MEMORY;
                *slot = 0;
                m_recordedSizes = uint32_t(mark) + 1;
            }
            else
            {
                if (slot == nullptr || mark >= m_recordedSizes)
                    return PE_FUNCTION_FAILED;
                uint8_t bytes[4];
                storeU32(bytes, uint32_t(*slot));
                if (!getStream()->write(bytes, sizeof(bytes)))
                    return PE_FUNCTION_FAILED;
            }
        }
        if (!pushValue(m_stack, m_stackDepth, m_counter + 4) || !pushValue(m_stack, m_stackDepth, mark))
            return PE_OUT_OF_MEMORY;
        m_counter = 0;
        return PE_NO_ERROR;
    }

    PResult PBinaryParser::closeSizeField()
    {
        if (m_stackDepth < 2)
            return PE_FUNCTION_FAILED;
        const uint64_t mark = popValue(m_stack, m_stackDepth);
        const uint64_t outer = popValue(m_stack, m_stackDepth);
        const uint64_t inner = m_counter;
        m_counter = outer + inner;
        if (inner > UINT32_MAX)
            return PE_FUNCTION_FAILED;
        if (m_singlePassOption != 0)
        {
            PSeekableStream* stream = getSeekableStream();
            const uint64_t end = stream->getPosition();
            uint8_t bytes[4];
            storeU32(bytes, uint32_t(inner));
            if (!stream->seek(int64_t(mark), nullptr, 0) || !stream->write(bytes, sizeof(bytes)) || !stream->seek(int64_t(end), nullptr, 0))
                return PE_FUNCTION_FAILED;
        }
        else if (m_passFlag != 0)
        {
            *pagedSlot(m_elementSizes, uint32_t(mark), false) = inner;
        }
        else if (*pagedSlot(m_elementSizes, uint32_t(mark), false) != inner)
        {
            // The writing pass wrote other bytes than the measuring pass counted.
            return PE_FUNCTION_FAILED;
        }
        return PE_NO_ERROR;
    }

    PResult PBinaryParser::closeAttributeBlock()
    {
        if (m_attributeBlockOpen == 0)
            return PE_NO_ERROR;
        m_attributeBlockOpen = 0;
        return closeSizeField();
    }

    PResult PBinaryParser::writeHeader(uint32_t pass)
    {
        if (getStream() == nullptr || m_schemaFinal == 0)
            return PE_FUNCTION_FAILED;
        m_passFlag = m_singlePassOption == 0 && pass != 0 ? 1 : 0;
        if (m_singlePassOption != 0 || m_passFlag != 0)
        {
            // The first pass: texts are numbered afresh (the writing pass of two numbers them alike).
            if (m_stringPool != nullptr)
                m_stringPool->clear();
            m_recordedSizes = m_passFlag != 0 ? 0 : m_recordedSizes;
        }
        m_stackDepth = 0;
        m_counter = 0;
        m_elementSequence = 0;
        m_openElements = 0;
        m_skipDepth = 0;
        m_attributeBlockOpen = 0;
        setCurrentElement(nullptr);
        PSeekableStream* seekable = getSeekableStream();
        m_fileStart = seekable != nullptr ? seekable->getPosition() : 0;

        if (!put(kMagic, sizeof(kMagic)))
            return PE_FUNCTION_FAILED;
        PResult result = openSizeField();
        if (result != PE_NO_ERROR)
            return result;
        bool ok = putU32(m_usedAttributeCount) && putU32(m_schemaElementCount);
        for (uint32_t i = 0; ok && i < m_schemaElementCount; ++i)
        {
            const PElement* element = m_elementTable[i];
            const uint32_t nameLength = uint32_t(std::strlen(element->getName()));
            ok = putU32(i + 1) && putU32(nameLength) && putText(element->getName(), nameLength);
            uint32_t entries = 0;
            for (int32_t a = 0; a < element->getAttributeCount(); ++a)
            {
                const PAttributeDefinition& definition = element->getAttributes()[a];
                const int32_t id = definition.id != nullptr ? *definition.id : 0;
                if (id > 0 && uint32_t(id) < m_attributeNumbersCount && m_attributeNumbers[id] != 0)
                    ++entries;
            }
            ok = ok && putU32(entries);
            for (int32_t a = 0; ok && a < element->getAttributeCount(); ++a)
            {
                const PAttributeDefinition& definition = element->getAttributes()[a];
                const int32_t id = definition.id != nullptr ? *definition.id : 0;
                if (id <= 0 || uint32_t(id) >= m_attributeNumbersCount || m_attributeNumbers[id] == 0)
                    continue;
                const uint32_t length = uint32_t(std::strlen(definition.name));
                ok = putU32(m_attributeNumbers[id]) && putU32(length) && putText(definition.name, length);
            }
        }
        if (ok && m_stringTableOption != 0)
        {
            if (m_singlePassOption != 0)
            {
                if (seekable == nullptr)
                    return PE_FUNCTION_FAILED;
                m_tableOffsetPosition = seekable->getPosition();
                m_tableSizePosition = m_tableOffsetPosition + 8;
                ok = putU64(0) && putU64(0);
            }
            else
            {
                // The measuring pass leaves room; the writing pass knows both values from it.
                ok = putU64(m_passFlag != 0 ? 0 : m_tableOffset) && putU64(m_passFlag != 0 ? 0 : m_tableSize);
            }
        }
        return ok ? PE_NO_ERROR : PE_FUNCTION_FAILED;
    }

    PResult PBinaryParser::writeFooter()
    {
        if (m_openElements != 0 || m_skipDepth != 0)
            return PE_CORRUPT_DATA;
        if (getStream() == nullptr || m_stackDepth != 2)
            return PE_FUNCTION_FAILED;
        PResult result = closeSizeField();
        if (result != PE_NO_ERROR)
            return result;
        if (m_stringTableOption == 0)
            return PE_NO_ERROR;

        const uint64_t tableStart = m_fileStart + m_counter;
        const uint64_t before = m_counter;
        const uint32_t count = m_stringPool != nullptr ? m_stringPool->getCount() : 0;
        bool ok = putU32(count);
        for (uint32_t index = 0; ok && index < count; ++index)
        {
            const char* text = m_stringPool->getByIndex(index);
            const uint32_t length = text != nullptr ? uint32_t(std::strlen(text)) : 0;
            ok = putU32(length) && putText(text, length);
        }
        if (!ok)
            return PE_FUNCTION_FAILED;
        const uint64_t tableSize = m_counter - before;
        if (m_singlePassOption != 0)
        {
            PSeekableStream* stream = getSeekableStream();
            const uint64_t end = stream->getPosition();
            uint8_t fields[kTableFieldsSize];
            storeU64(fields, tableStart);
            storeU64(fields + 8, tableSize);
            if (!stream->seek(int64_t(m_tableOffsetPosition), nullptr, 0) || !stream->write(fields, sizeof(fields)) ||
                !stream->seek(int64_t(end), nullptr, 0))
                return PE_FUNCTION_FAILED;
        }
        else if (m_passFlag != 0)
        {
            m_tableOffset = tableStart;
            m_tableSize = tableSize;
        }
        else if (m_tableOffset != tableStart || m_tableSize != tableSize)
        {
            return PE_FUNCTION_FAILED;
        }
        return PE_NO_ERROR;
    }

    PResult PBinaryParser::beginElement(PElement* element)
    {
        if (element == nullptr)
            return PE_NULL_POINTER;
        if (getStream() == nullptr || m_stackDepth < 2)
            return PE_FUNCTION_FAILED;
        if (m_skipDepth != 0 || !isElementAdmitted(element))
        {
            // Kept out with everything inside it.
            ++m_skipDepth;
            return PE_NO_ERROR;
        }
        const int32_t index = findSchemaElement(element);
        if (index < 0)
            return PE_FUNCTION_FAILED;
        // A child ends its parent's attributes: its record follows them, in the parent's content.
        PResult result = closeAttributeBlock();
        if (result != PE_NO_ERROR)
            return result;
        m_elementUsed[index] = 1;
        if (!putU32(uint32_t(index) + 1))
            return PE_FUNCTION_FAILED;
        result = openSizeField();
        if (result == PE_NO_ERROR)
            result = openSizeField();
        if (result != PE_NO_ERROR)
            return result;
        m_attributeBlockOpen = 1;
        ++m_openElements;
        setCurrentElement(element);
        return PE_NO_ERROR;
    }

    PResult PBinaryParser::endElement()
    {
        if (m_skipDepth != 0)
        {
            --m_skipDepth;
            return PE_NO_ERROR;
        }
        if (m_openElements == 0)
            return PE_CORRUPT_DATA;
        setCurrentElement(nullptr);
        PResult result = closeAttributeBlock();
        if (result == PE_NO_ERROR)
            result = closeSizeField();
        --m_openElements;
        return result;
    }

    PResult PBinaryParser::endEmptyElement() { return endElement(); }

    void PBinaryParser::resetElementFilter()
    {
        PFree(m_admitted);
        m_admitted = nullptr;
        m_admittedCount = 0;
        m_admittedCapacity = 0;
        m_filterEnabled = 0;
    }

    PResult PBinaryParser::admitElement(const PElement* element)
    {
        if (element == nullptr)
            return PE_NULL_POINTER;
        for (uint32_t i = 0; i < m_admittedCount; ++i)
            if (m_admitted[i] == element)
                return PE_NO_ERROR;
        if (m_admittedCount == m_admittedCapacity)
        {
            const uint32_t capacity = m_admittedCapacity != 0 ? m_admittedCapacity * 2 : 32;
            auto** table = static_cast<const PElement**>(PRealloc(m_admitted, uint64_t(capacity) * sizeof(PElement*)));
            if (table == nullptr)
                return PE_OUT_OF_MEMORY;
            m_admitted = table;
            m_admittedCapacity = capacity;
        }
        m_admitted[m_admittedCount++] = element;
        return PE_NO_ERROR;
    }

    bool PBinaryParser::isElementAdmitted(const PElement* element) const
    {
        if (m_filterEnabled == 0)
            return true;
        for (uint32_t i = 0; i < m_admittedCount; ++i)
            if (m_admitted[i] == element)
                return true;
        return false;
    }

    PResult PBinaryParser::writeTextValue(int32_t number, const char* text, uint32_t length)
    {
        const uint32_t limit = m_stringTableOption != 0 ? kMaxTableStringLength : kMaxStringLength;
        if (length > limit)
            return PE_INVALID_VALUE;
        uint32_t index = 0;
        if (m_stringTableOption != 0)
        {
            if (m_stringPool == nullptr)
                m_stringPool = new CommonCore::ccStringPool();
            if (m_stringPool->intern(text, &index) == nullptr)
                return PE_OUT_OF_MEMORY;
        }
        if (!putU32(uint32_t(number)))
            return PE_FUNCTION_FAILED;
        PResult result = openSizeField();
        if (result != PE_NO_ERROR)
            return result;
        const bool ok = m_stringTableOption != 0 ? putU32(index) : putU32(length) && putText(text, length);
        if (!ok)
            return PE_FUNCTION_FAILED;
        return closeSizeField();
    }

    PResult PBinaryParser::writeAttribute(int32_t id, uint32_t type, const void* value)
    {
        if (m_skipDepth != 0)
            return PE_NO_ERROR;
        if (m_attributeBlockOpen == 0)
            return PE_CORRUPT_DATA;
        if (value == nullptr)
            return PE_NULL_POINTER;
        const uint32_t number = id > 0 && uint32_t(id) < m_attributeNumbersCount ? m_attributeNumbers[id] : 0;
        if (number == 0)
            return PE_FUNCTION_FAILED;
        if (!readsBackAs(type, s_getAttributeType(id)))
            return PE_INSUFFICIENT_INFORMATION;
        if (type == PAT_STRING)
        {
            const char* text = static_cast<const char*>(value);
            const size_t length = std::strlen(text);
            if (length > kMaxTableStringLength)
                return PE_INVALID_VALUE;
            return writeTextValue(int32_t(number), text, uint32_t(length));
        }

        const uint32_t size = s_getValueSize(type);
        uint8_t bytes[16];
        if (type == PAT_INT64)
        {
            uint64_t word = 0;
            std::memcpy(&word, value, sizeof(word));
            storeU64(bytes, word);
        }
        else
        {
            for (uint32_t i = 0; i < size / 4; ++i)
            {
                uint32_t word = 0;
                std::memcpy(&word, static_cast<const uint8_t*>(value) + 4 * i, sizeof(word));
                storeU32(bytes + 4 * i, word);
            }
        }
        if (!putU32(number))
            return PE_FUNCTION_FAILED;
        PResult result = openSizeField();
        if (result != PE_NO_ERROR)
            return result;
        if (!put(bytes, size))
            return PE_FUNCTION_FAILED;
        return closeSizeField();
    }

    PResult PBinaryParser::writeLinkAttribute(int32_t id, uint32_t type, PLinkProxyBase* link)
    {
        if (m_skipDepth != 0)
            return PE_NO_ERROR;
        if (m_attributeBlockOpen == 0)
            return PE_CORRUPT_DATA;
        if (link == nullptr)
            return PE_NULL_POINTER;
        const uint32_t number = id > 0 && uint32_t(id) < m_attributeNumbersCount ? m_attributeNumbers[id] : 0;
        if (number == 0)
            return PE_FUNCTION_FAILED;
        const uint32_t registered = s_getAttributeType(id);
        if (type != PAT_LINK || (registered != PAT_STRING && registered != PAT_LINK))
            return PE_INSUFFICIENT_INFORMATION;

        char name[kStringSlotSize];
        name[0] = 0;
        uint64_t length = 0;
        const PObject* target = link->get();
        if (target == nullptr)
        {
            // Not resolved yet: the name the link will be resolved by, when there is one.
            const PResult found = PLinkResolver::findLinkName(link, name, sizeof(name));
            if (found == PE_INSUFFICIENT_DATA)
                return PE_INVALID_VALUE;
            length = found == PE_NO_ERROR ? std::strlen(name) : 0;
        }
        else if (target->isTransient())
        {
            // One zero byte, which reads back as an empty text (a table entry holds the empty text).
            length = m_stringTableOption != 0 ? 0 : 1;
        }
        else
        {
            const char* objectName = target->getName();
            if (objectName == nullptr)
                return PE_NOT_FOUND;
            const char* databaseName = "";
            if (target->getDatabase() != getDatabase())
            {
                // A database without a name (or with the empty one) cannot be told from this one.
                if (target->getDatabase() == nullptr || target->getDatabase()->getName() == nullptr ||
                    target->getDatabase()->getName()[0] == 0)
                    return PE_NOT_FOUND;
                databaseName = target->getDatabase()->getName();
            }
            const uint64_t databaseLength = std::strlen(databaseName);
            const uint64_t objectLength = std::strlen(objectName);
            length = databaseLength + 1 + objectLength;
            if (length > kMaxStringLength)
                return PE_INVALID_VALUE;
            std::memcpy(name, databaseName, databaseLength);
            name[databaseLength] = '#';
            std::memcpy(name + databaseLength + 1, objectName, objectLength);
            name[length] = 0;
        }
        if (length > kMaxStringLength)
            return PE_INVALID_VALUE;
        return writeTextValue(int32_t(number), name, uint32_t(length));
    }

    PResult PBinaryParser::writeData(uint32_t dataType, const void* buffer, uint32_t count)
    {
        const PDataTypeInfo* layout = PDataTypeInfo::s_find(dataType);
        if (layout == nullptr || buffer == nullptr)
            return PE_NULL_POINTER;
        if (m_skipDepth != 0)
            return PE_NO_ERROR;
        if (m_openElements == 0)
            return PE_CORRUPT_DATA;
        PResult result = closeAttributeBlock();
        if (result != PE_NO_ERROR)
            return result;
        setCurrentElement(nullptr);
        const uint64_t total = uint64_t(count) * layout->componentCount * layout->componentSize;
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        if (layout->componentSize <= 1)
            return put(bytes, total) ? PE_NO_ERROR : PE_FUNCTION_FAILED;
        // Swapped a chunk at a time; a chunk holds whole components.
        uint8_t chunk[1024];
        for (uint64_t done = 0; done < total;)
        {
            const uint64_t step = total - done < sizeof(chunk) ? total - done : sizeof(chunk);
            std::memcpy(chunk, bytes + done, step);
            swapComponents(chunk, step, layout->componentSize);
            if (!put(chunk, step))
                return PE_FUNCTION_FAILED;
            done += step;
        }
        return PE_NO_ERROR;
    }
}
