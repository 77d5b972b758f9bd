// Hashed names: the 1973/33 name hash and the three key forms (ccHashedString, ccHashedNameKey,
// ccHashedNameRef) by which types, library collections, the string pool and registries find names.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdint>

namespace CommonCore
{
    // A name key built on the fly, over a terminated text or over an explicit number of bytes.
    class CC_API ccHashedString
    {
    public:
        static constexpr uint32_t kHashStart = 1973;

        // The name hash: 1973, then hash * 33 + (byte & 31) for every byte, modulo 2^32. Only the low five
        // bits of a byte count, so "Name" and "name" (or "0", "p" and "P") hash alike. A null text hashes
        // as the empty text.
        static constexpr uint32_t s_computeHash(const char* text)
        {
            uint32_t hash = kHashStart;
            if (text != nullptr)
            {
                for (; *text != '\0'; ++text)
                    hash = hash * 33u + (uint32_t(static_cast<unsigned char>(*text)) & 31u);
            }
            return hash;
        }

        // The same over exactly length bytes, terminators included.
        static constexpr uint32_t s_computeHash(const char* text, uint32_t length)
        {
            uint32_t hash = kHashStart;
            if (text != nullptr)
            {
                for (uint32_t i = 0; i < length; ++i)
                    hash = hash * 33u + (uint32_t(static_cast<unsigned char>(text[i])) & 31u);
            }
            return hash;
        }

        // Byte-wise comparison of two texts as unsigned characters (<0, 0, >0). A length of 0 means a
        // terminated text (its bytes run to its terminator, included); otherwise the text is exactly that
        // many bytes. The comparison covers the larger of the two lengths, or runs to the terminators when
        // both texts are terminated. A text that runs out of bytes first sorts first; a null text is the
        // empty text.
        static int32_t s_compareTexts(const char* first, uint32_t firstLength, const char* second, uint32_t secondLength);

        // The key order of the library collections' indexes: by hash, unsigned, smaller first; on equal
        // hashes by the texts (over the larger of the two explicit lengths when one is given, otherwise to
        // the terminators), the second text matched against the first, so among equal hashes the later text
        // sorts first. 0 means the same key.
        static int32_t s_compare(uint32_t firstHash, const char* firstText, uint32_t firstLength, uint32_t secondHash,
                                 const char* secondText, uint32_t secondLength);

        constexpr ccHashedString() = default;
        // length 0: the hash runs to the terminator and no length is kept; otherwise exactly length bytes
        // are hashed and the length is kept.
        constexpr ccHashedString(const char* text, uint32_t length = 0)
            : m_hash(length != 0 ? s_computeHash(text, length) : s_computeHash(text)), m_text(text), m_length(length)
        {
        }

        constexpr uint32_t getHash() const { return m_hash; }
        constexpr const char* c_str() const { return m_text; }
        constexpr uint32_t getLength() const { return m_length; }

    private:
        uint32_t m_hash = 0;
        const char* m_text = nullptr;
        uint32_t m_length = 0;
    };

    // Hash and terminated text, shared by the search key and the stored name.
    class CC_API ccHashedName
    {
    public:
        constexpr ccHashedName() = default;

        // Hashes the text to its terminator and keeps the pointer (not owned).
        constexpr void set(const char* text)
        {
            m_hash = ccHashedString::s_computeHash(text);
            m_text = text;
        }

        constexpr uint32_t getHash() const { return m_hash; }
        constexpr const char* c_str() const { return m_text; }
        // The text is terminated: no explicit length.
        constexpr uint32_t getLength() const { return 0; }

    protected:
        uint32_t m_hash = 0;
        const char* m_text = nullptr;
    };

    // A key built to search an index.
    class CC_API ccHashedNameKey : public ccHashedName
    {
    public:
        constexpr ccHashedNameKey() = default;
        constexpr explicit ccHashedNameKey(const char* text) { set(text); }
    };

    // A name stored inside a record (a library name node, a string-pool entry).
    class CC_API ccHashedNameRef : public ccHashedName
    {
    public:
        constexpr ccHashedNameRef() = default;
        constexpr explicit ccHashedNameRef(const char* text) { set(text); }
    };

    // The library key order over any two of the key forms.
    template <typename First, typename Second>
    inline int32_t ccCompareHashedNames(const First& first, const Second& second)
    {
        return ccHashedString::s_compare(first.getHash(), first.c_str(), first.getLength(), second.getHash(), second.c_str(),
                                         second.getLength());
    }
}
