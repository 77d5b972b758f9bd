// ccLibAnnotations: small static records attached to library types and fields for the tools and modules
// that read them: field attribute records, per-type hook records with their entries, named registrants.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdint>

namespace CommonCore
{
    class ccLibField;
    class ccLibType;

    // The form of an attribute record (its kind byte).
    enum ccELibFieldAttributesKind : uint8_t
    {
        ccELibFieldAttributesKind_Empty = 0,
        ccELibFieldAttributesKind_Integer = 1,
        ccELibFieldAttributesKind_Float = 2,
        ccELibFieldAttributesKind_Int64 = 3,
        ccELibFieldAttributesKind_List = 4,
    };

    // The element name of item index of the field's array or collection inside object.
    using ccLibElementNameFunc = const char* (*)(const void* object, const ccLibField* field, uint32_t index);

    // Head of every attribute record: its form and whether it carries anything (0 for the empty form).
    struct CC_API ccLibFieldAttributes
    {
        uint8_t m_kind;
        uint8_t m_present;

        constexpr ccLibFieldAttributes(uint8_t kind, uint8_t present) : m_kind(kind), m_present(present) {}
    };

    struct CC_API ccLibFieldAttributesEmpty : ccLibFieldAttributes
    {
        explicit constexpr ccLibFieldAttributesEmpty(uint8_t kind = ccELibFieldAttributesKind_Empty) : ccLibFieldAttributes(kind, 0) {}
    };

    struct CC_API ccLibFieldAttributesInteger : ccLibFieldAttributes
    {
        uint32_t m_values[3];

        constexpr ccLibFieldAttributesInteger(uint32_t a, uint32_t b, uint32_t c, uint8_t kind = ccELibFieldAttributesKind_Integer)
            : ccLibFieldAttributes(kind, 1), m_values{a, b, c}
        {
        }
        void getValues(uint32_t& a, uint32_t& b, uint32_t& c) const
        {
            a = m_values[0];
            b = m_values[1];
            c = m_values[2];
        }
    };

    struct CC_API ccLibFieldAttributesFloat : ccLibFieldAttributes
    {
        float m_a;
        float m_b;
        uint32_t m_c;

        constexpr ccLibFieldAttributesFloat(float a, float b, uint32_t c, uint8_t kind = ccELibFieldAttributesKind_Float)
            : ccLibFieldAttributes(kind, 1), m_a(a), m_b(b), m_c(c)
        {
        }
        void getValues(float& a, float& b, uint32_t& c) const
        {
            a = m_a;
            b = m_b;
            c = m_c;
        }
    };

    struct CC_API ccLibFieldAttributesInt64 : ccLibFieldAttributes
    {
        uint64_t m_values[3];

        constexpr ccLibFieldAttributesInt64(uint64_t a, uint64_t b, uint64_t c, uint8_t kind = ccELibFieldAttributesKind_Int64)
            : ccLibFieldAttributes(kind, 1), m_values{a, b, c}
        {
        }
        void getValues(uint64_t& a, uint64_t& b, uint64_t& c) const
        {
            a = m_values[0];
            b = m_values[1];
            c = m_values[2];
        }
    };

    // The allowed link types of a pointer-array field and the element-name function of an array or
    // collection field, with two flags and a number for the tools.
    struct CC_API ccLibFieldAttributesList : ccLibFieldAttributes
    {
        uint8_t m_flag0;
        uint8_t m_flag1;
        uint32_t m_number;
        uint32_t m_allowedCount;
        const char* const* m_allowedNames;
        ccLibElementNameFunc m_elementName;

        constexpr ccLibFieldAttributesList(uint8_t flag0, uint8_t flag1, uint32_t number, uint32_t allowedCount,
                                           const char* const* allowedNames, ccLibElementNameFunc elementName,
                                           uint8_t kind = ccELibFieldAttributesKind_List)
            : ccLibFieldAttributes(kind, 1), m_flag0(flag0), m_flag1(flag1), m_number(number), m_allowedCount(allowedCount),
              m_allowedNames(allowedNames), m_elementName(elementName)
        {
        }
        void getFlags(uint8_t& flag0, uint8_t& flag1) const
        {
            flag0 = m_flag0;
            flag1 = m_flag1;
        }
        uint32_t getNumber() const { return m_number; }
        uint32_t getAllowedCount() const { return m_allowedCount; }
        const char* const* getAllowedNames() const { return m_allowedNames; }
        ccLibElementNameFunc getElementName() const { return m_elementName; }
    };

    // A value registered under a numeric id on a type's hook record; entries form a list, newest first.
    struct CC_API ccLibTypeHookEntry
    {
        ccLibTypeHookEntry* m_next;
        uint32_t m_id;
        uint64_t m_value;

        // Pushes this entry at the front of the list whose head is given.
        ccLibTypeHookEntry(ccLibTypeHookEntry** head, uint32_t id, uint64_t value);
        ccLibTypeHookEntry(const ccLibTypeHookEntry&) = delete;
        ccLibTypeHookEntry& operator=(const ccLibTypeHookEntry&) = delete;

        // The first entry of the chain from first whose id matches, or null.
        static const ccLibTypeHookEntry* find(const ccLibTypeHookEntry* first, uint32_t id);
    };

    // The per-class hook record of the module that owns the class. Constructing it makes it the type's
    // hook record; it sees the entries pushed on its list before it was constructed.
    struct CC_API ccLibTypeHookRecord
    {
        ccLibType* m_type;
        const ccLibTypeHookEntry* m_entries;
        uint64_t m_extra;
        // Link of the records waiting for their type's registration.
        ccLibTypeHookRecord* m_nextPending;

        ccLibTypeHookRecord(ccLibType* type, const ccLibTypeHookEntry* firstEntry, uint64_t extra);
        ccLibTypeHookRecord(const ccLibTypeHookRecord&) = delete;
        ccLibTypeHookRecord& operator=(const ccLibTypeHookRecord&) = delete;
    };

    // A named object in one global list, newest first.
    class CC_API ccNamedRegistrant
    {
    public:
        explicit ccNamedRegistrant(const char* name);
        ccNamedRegistrant(const ccNamedRegistrant&) = delete;
        ccNamedRegistrant& operator=(const ccNamedRegistrant&) = delete;
        virtual ~ccNamedRegistrant() = default;

        // Sets self to the registrant's own address.
        virtual void rebind();

        const char* getName() const { return m_name; }
        ccNamedRegistrant* getNext() const { return m_next; }
        ccNamedRegistrant* getSelf() const { return m_self; }
        // The most recently registered registrant, or null.
        static ccNamedRegistrant* s_getFirst();

    protected:
        const char* m_name;
        ccNamedRegistrant* m_next;
        ccNamedRegistrant* m_self;
    };
}
