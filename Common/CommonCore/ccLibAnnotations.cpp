// ccLibAnnotations: the hook entries and records of library types, and the global list of named
// registrants. Everything here is static data built by static initialisers; nothing allocates.
#include "Common/CommonCore/ccLibAnnotations.h"

#include "Common/CommonCore/ccLibTypes.h"

namespace CommonCore
{
    namespace
    {
        // Constant-initialised, so registrants built by any static initialiser find it ready.
        ccNamedRegistrant* s_firstRegistrant = nullptr;
    }

    ccLibTypeHookEntry::ccLibTypeHookEntry(ccLibTypeHookEntry** head, uint32_t id, uint64_t value)
        : m_next(*head), m_id(id), m_value(value)
    {
        *head = this;
    }

    const ccLibTypeHookEntry* ccLibTypeHookEntry::find(const ccLibTypeHookEntry* first, uint32_t id)
    {
        for (const ccLibTypeHookEntry* entry = first; entry != nullptr; entry = entry->m_next)
        {
            if (entry->m_id == id)
                return entry;
        }
        return nullptr;
    }

    ccLibTypeHookRecord::ccLibTypeHookRecord(ccLibType* type, const ccLibTypeHookEntry* firstEntry, uint64_t extra)
        : m_type(type), m_entries(firstEntry), m_extra(extra), m_nextPending(nullptr)
    {
        if (type != nullptr)
            ccLibType::s_attachHookRecord(type, this);
    }

    uint64_t ccLibType::getHookValue(const ccLibType* type, uint32_t id)
    {
        if (type == nullptr || type->m_hookRecord == nullptr || type->m_hookRecord->m_entries == nullptr)
            return 0;
        const ccLibTypeHookEntry* entry = ccLibTypeHookEntry::find(type->m_hookRecord->m_entries, id);
        return entry != nullptr ? entry->m_value : 0;
    }

    ccNamedRegistrant::ccNamedRegistrant(const char* name) : m_name(name), m_next(s_firstRegistrant), m_self(this)
    {
        s_firstRegistrant = this;
    }

    void ccNamedRegistrant::rebind() { m_self = this; }

    ccNamedRegistrant* ccNamedRegistrant::s_getFirst() { return s_firstRegistrant; }
}
