// Tags: ccTagBase<S>, an owning text with its precomputed CRC, and ccTagReference, a non-owning text
// pointer with its CRC; equality tests compare the CRCs before the texts.
#pragma once

#include "Common/CommonCore/ccBufferedString.h"
#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccString.h"

#include <cstdint>

namespace CommonCore
{
    struct ccLibTag;

    // S is ccString, ccBufferedString<32> or ccBufferedString<64>. The crc is computeCRC32 of the
    // text's characters (terminator excluded), 0 for an empty or null text, unless a caller gave one.
    template <typename S>
    class CC_API ccTagBase
    {
    public:
        ccTagBase() : m_text(), m_crc(0) {}
        ccTagBase(const char* text);
        ccTagBase(const ccString& text);
        // The crc is taken as given, unchecked.
        ccTagBase(const char* text, uint32_t crc);
        ccTagBase(const ccTagBase& other) : m_text(other.m_text), m_crc(other.m_crc) {}
        // The text moves by the string's move rules and the crc goes with it; the source is left
        // empty with crc 0.
        ccTagBase(ccTagBase&& other) noexcept;
        ~ccTagBase() = default;

        // Copies the text (unless both already share one buffer) and the crc, which is not recomputed.
        ccTagBase& operator=(const ccTagBase& other);
        ccTagBase& operator=(ccTagBase&& other) noexcept;
        ccTagBase& operator=(const char* text);

        // Copies length characters of the text (~0: up to its terminator), then computes the crc.
        void copy(const char* text, uint32_t length = ~0u);
        // printf-style (at most 1023 characters), then computes the crc.
        void format(const char* formatText, ...) __attribute__((format(printf, 2, 3)));
        void clear();

        const char* c_str() const { return m_text.c_str(); }
        const char* str() const { return m_text.c_str(); }
        uint32_t len() const { return m_text.len(); }
        bool empty() const { return m_text.len() == 0; }
        uint32_t getCRC() const { return m_crc; }

    private:
        void updateCRC();

        S m_text;
        uint32_t m_crc;
    };

    extern template class ccTagBase<ccString>;
    extern template class ccTagBase<ccBufferedString<32>>;
    extern template class ccTagBase<ccBufferedString<64>>;

    // A tag text owned elsewhere, with its crc; the text must outlive the reference. Same two
    // fields, in the same order, as the tag values stored in library objects.
    class CC_API ccTagReference
    {
    public:
        ccTagReference() : m_text(nullptr), m_crc(0) {}
        // Computes the crc over the text's length; a null text gives crc 0.
        ccTagReference(const char* text);
        // Takes the tag's text pointer (possibly null) and its crc: no hashing.
        ccTagReference(const ccTagBase<ccString>& tag) : m_text(tag.c_str()), m_crc(tag.getCRC()) {}
        // Copies the library tag's text pointer and crc: no hashing.
        ccTagReference(const ccLibTag& tag);
        ccTagReference(const ccTagReference&) = default;
        ccTagReference& operator=(const ccTagReference&) = default;

        // Equal crcs, then equal texts (a null text equals an empty one).
        bool operator==(const ccTagReference& other) const;
        bool operator!=(const ccTagReference& other) const { return !(*this == other); }
        bool operator==(const ccTagBase<ccString>& tag) const;
        bool operator!=(const ccTagBase<ccString>& tag) const { return !(*this == tag); }
        bool operator==(const ccLibTag& tag) const;
        bool operator!=(const ccLibTag& tag) const { return !(*this == tag); }

        // A new tag holding a copy of the text and the same crc.
        ccTagBase<ccString> toTag() const;

        const char* c_str() const { return m_text; }
        uint32_t getCRC() const { return m_crc; }
        bool empty() const { return m_text == nullptr || m_text[0] == 0; }

    private:
        void updateCRC();

        const char* m_text;
        uint32_t m_crc;
    };
}
