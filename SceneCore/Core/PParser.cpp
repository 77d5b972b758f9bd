// The scene file parser base: its element type, the attribute value store and the accessors and token
// lookups that object load and save code uses.
#include "SceneCore/Core/PParser.h"

#include "Common/CommonCore/ccTokenDictionary.h"
#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <cstring>

namespace DAZE
{
    namespace
    {
        struct SSlotLayout
        {
            uint32_t type;
            uint32_t alignment;
            uint32_t size;
        };

        // The attribute types that have a value slot. A link is read back as the text it was written as
        // (the target's name), which the object's load hands to the link handler.
        constexpr SSlotLayout kSlotLayouts[] = {
            {PAT_INT32, 4, 4},    {PAT_INT64, 8, 8},    {PAT_STRING, 1, PParser::kStringSlotSize}, {PAT_FLOAT, 4, 4}, {PAT_FLOAT2, 8, 8},
            {PAT_FLOAT3, 16, 16}, {PAT_FLOAT4, 16, 16}, {PAT_LINK, 1, PParser::kStringSlotSize},
        };

        uint64_t roundUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

        template <class TEntry>
        uint32_t tokenToValue(const TEntry* table, const char* name)
        {
            if (table == nullptr)
                return 0;
            const TEntry* entry = table;
            for (; entry->token != nullptr; ++entry)
            {
                if (name != nullptr && std::strcmp(entry->token, name) == 0)
                    return entry->value;
            }
            return entry->value;
        }

        template <class TEntry>
        const char* valueToToken(const TEntry* table, uint32_t value)
        {
            if (table != nullptr)
            {
                for (const TEntry* entry = table; entry->token != nullptr; ++entry)
                {
                    if (entry->value == value)
                        return entry->token;
                }
            }
            return PParser::kUnknownToken;
        }
    }

    PElement PParser::s_element(&PBase::s_element);

    uint32_t PParser::s_getValueSize(uint32_t type)
    {
        switch (type)
        {
        case PAT_INT32:
        case PAT_FLOAT:
            return 4;
        case PAT_FLOAT2:
        case PAT_INT64:
            return 8;
        case PAT_FLOAT3:
            return 12;
        case PAT_FLOAT4:
            return 16;
        default:
            return 0;
        }
    }

    void PParser::s_getSlotLayout(uint32_t type, uint32_t& alignment, uint32_t& size)
    {
        for (const SSlotLayout& layout : kSlotLayouts)
        {
            if (layout.type == type)
            {
                alignment = layout.alignment;
                size = layout.size;
                return;
            }
        }
        alignment = 1;
        size = 0;
    }

    uint32_t PParser::s_getAttributeType(int32_t id)
    {
        const PAttributeDefinition* definition = PElement::s_getAttribute(id);
        return definition != nullptr ? definition->type : 0;
    }

    PParser::PParser(PStream* stream, PDatabase* database, PLinkResolverLoadHandler* linkHandler)
        : m_stream(stream), m_database(database), m_linkHandler(linkHandler)
    {
        int32_t count = PElement::s_getAttributeCount();
        m_attributeCount = count > 0 ? count : 0;
        uint64_t ids = uint64_t(m_attributeCount) + 1;

        // Values first, each at the alignment of its type; then the present flags; then the slot table.
        uint64_t* offsets = static_cast<uint64_t*>(PMalloc(ids * sizeof(uint64_t)));
        if (offsets == nullptr)
        {
            m_attributeCount = 0;
            return;
        }
        uint64_t valuesSize = 0;
        for (int32_t id = 1; id <= m_attributeCount; ++id)
        {
            uint32_t alignment = 1;
            uint32_t size = 0;
            s_getSlotLayout(s_getAttributeType(id), alignment, size);
            if (size == 0)
            {
                offsets[id] = UINT64_MAX;
                continue;
            }
            valuesSize = roundUp(valuesSize, alignment);
            offsets[id] = valuesSize;
            valuesSize += size;
        }
        uint64_t flagsOffset = roundUp(valuesSize, 16);
        uint64_t tableOffset = flagsOffset + roundUp(ids, 16);
        uint64_t blockSize = tableOffset + ids * sizeof(void*);

        m_valueBlock = PMalloc(blockSize);
        uint8_t* block = static_cast<uint8_t*>(m_valueBlock);
        if (block == nullptr)
        {
            PFree(offsets);
            m_attributeCount = 0;
            return;
        }
        std::memset(block, 0, blockSize);
        m_presentFlags = block + flagsOffset;
        m_valueSlots = reinterpret_cast<void**>(block + tableOffset);
        m_valueSlots[0] = nullptr;
        for (int32_t id = 1; id <= m_attributeCount; ++id)
            m_valueSlots[id] = offsets[id] != UINT64_MAX ? block + offsets[id] : nullptr;
        PFree(offsets);
    }

    PParser::~PParser()
    {
        PFree(m_valueBlock);
        m_valueBlock = nullptr;
        m_valueSlots = nullptr;
        m_presentFlags = nullptr;
    }

    PElement* PParser::getElement() const { return &s_element; }

    bool PParser::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    bool PParser::getAttribute(int32_t id, void* value)
    {
        if (value == nullptr || !isPresent(id))
            return false;
        void* slot = m_valueSlots[id];
        uint32_t type = s_getAttributeType(id);
        if (slot == nullptr)
            return false;
        if (type == PAT_STRING || type == PAT_LINK)
        {
            *static_cast<const char**>(value) = static_cast<const char*>(slot);
            return true;
        }
        uint32_t size = s_getValueSize(type);
        if (size == 0)
            return false;
        std::memcpy(value, slot, size);
        return true;
    }

    void PParser::open(PStream* stream, PDatabase* database, PLinkResolverLoadHandler* linkHandler)
    {
        m_stream = stream;
        m_database = database;
        m_linkHandler = linkHandler;
        m_currentElement = nullptr;
        m_lastResult = PE_NO_ERROR;
    }

    void PParser::close()
    {
        m_stream = nullptr;
        m_database = nullptr;
        m_currentElement = nullptr;
        m_linkHandler = nullptr;
        m_lastResult = PE_NO_ERROR;
    }

    uint32_t PParser::getPassCount() { return 1; }

    bool PParser::isReading() const { return m_stream != nullptr && m_stream->isReadStream(); }

    // ---- Accessors ----

    bool PParser::readAs(int32_t id, void* value, uint32_t firstType, uint32_t secondType)
    {
        // A value is read only from an attribute of the accessor's kind, so it never outgrows the
        // caller's variable.
        uint32_t type = s_getAttributeType(id);
        if (type != firstType && type != secondType)
            return false;
        return getAttribute(id, value);
    }

    bool PParser::accessBool(int32_t id, bool& value)
    {
        if (isReading())
        {
            int32_t stored = 0;
            if (!readAs(id, &stored, PAT_INT32, PAT_INT32))
                return false;
            value = stored == 1;
            return true;
        }
        int32_t stored = value ? 1 : 0;
        return writeAttribute(id, PAT_INT32, &stored) == PE_NO_ERROR;
    }

    bool PParser::accessInt(int32_t id, int32_t& value)
    {
        if (isReading())
            return readAs(id, &value, PAT_INT32, PAT_INT32);
        return writeAttribute(id, PAT_INT32, &value) == PE_NO_ERROR;
    }

    bool PParser::accessUInt(int32_t id, uint32_t& value)
    {
        if (isReading())
            return readAs(id, &value, PAT_INT32, PAT_INT32);
        return writeAttribute(id, PAT_INT32, &value) == PE_NO_ERROR;
    }

    bool PParser::accessFloat(int32_t id, float& value)
    {
        if (isReading())
            return readAs(id, &value, PAT_FLOAT, PAT_FLOAT);
        return writeAttribute(id, PAT_FLOAT, &value) == PE_NO_ERROR;
    }

    bool PParser::accessFloat3(int32_t id, float (&value)[3])
    {
        if (isReading())
        {
            float stored[4] = {};
            if (!readAs(id, stored, PAT_FLOAT3, PAT_FLOAT4))
                return false;
            std::memcpy(value, stored, sizeof(value));
            return true;
        }
        return writeAttribute(id, PAT_FLOAT3, value) == PE_NO_ERROR;
    }

    bool PParser::accessFloat4(int32_t id, float (&value)[4])
    {
        if (isReading())
            return readAs(id, value, PAT_FLOAT3, PAT_FLOAT4);
        return writeAttribute(id, PAT_FLOAT4, value) == PE_NO_ERROR;
    }

    bool PParser::accessString(int32_t id, const char*& value)
    {
        if (isReading())
            return readAs(id, &value, PAT_STRING, PAT_LINK);
        const char* text = value != nullptr ? value : "";
        return writeAttribute(id, PAT_STRING, text) == PE_NO_ERROR;
    }

    // ---- Token tables ----

    uint32_t PParser::s_tokenToValue(const STokenEntry* table, const char* name)
    {
        if (table == nullptr)
            return 0;
        const STokenEntry* entry = table;
        for (; entry->name != nullptr; ++entry)
        {
            if (name != nullptr && std::strcmp(entry->name, name) == 0)
                return entry->value;
        }
        return entry->value;
    }

    const char* PParser::s_valueToToken(const STokenEntry* table, uint32_t value)
    {
        if (table != nullptr)
        {
            for (const STokenEntry* entry = table; entry->name != nullptr; ++entry)
            {
                if (entry->value == value)
                    return entry->name;
            }
        }
        return kUnknownToken;
    }

    uint32_t PParser::s_tokenToValue(const CommonCore::ccTokenDictionaryBase<unsigned int>* dictionary, const char* name)
    {
        return tokenToValue(dictionary, name);
    }

    const char* PParser::s_valueToToken(const CommonCore::ccTokenDictionaryBase<unsigned int>* dictionary, uint32_t value)
    {
        return valueToToken(dictionary, value);
    }

    // ---- The value store ----

    bool PParser::isPresent(int32_t id) const
    {
        return id > 0 && id <= m_attributeCount && m_presentFlags != nullptr && m_presentFlags[id] != 0;
    }

    void* PParser::getValueSlot(int32_t id) const
    {
        if (id <= 0 || id > m_attributeCount || m_valueSlots == nullptr)
            return nullptr;
        return m_valueSlots[id];
    }

    void PParser::clearAttributes()
    {
        if (m_presentFlags != nullptr)
            std::memset(m_presentFlags, 0, uint64_t(m_attributeCount) + 1);
    }

    bool PParser::storeAttribute(int32_t id, const void* value, uint32_t size)
    {
        void* slot = getValueSlot(id);
        uint32_t type = s_getAttributeType(id);
        if (slot == nullptr || value == nullptr || type == PAT_STRING || size == 0 || size != s_getValueSize(type))
            return false;
        std::memcpy(slot, value, size);
        m_presentFlags[id] = 1;
        return true;
    }

    bool PParser::storeString(int32_t id, const char* text, uint64_t length)
    {
        void* slot = getValueSlot(id);
        const uint32_t type = s_getAttributeType(id);
        if (slot == nullptr || (type != PAT_STRING && type != PAT_LINK) || length > kMaxStringLength || (text == nullptr && length != 0))
            return false;
        char* out = static_cast<char*>(slot);
        if (length != 0)
            std::memmove(out, text, length);
        out[length] = 0;
        m_presentFlags[id] = 1;
        return true;
    }
}
