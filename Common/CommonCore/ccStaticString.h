// ccStaticString<N>: up to N characters and a terminator held inline, for short names and
// identifiers; no length field and no heap storage.
#pragma once

#include <cstdint>

namespace CommonCore
{
    template <uint32_t N>
    class ccStaticString
    {
    public:
        ccStaticString() : m_text{} {}
        ccStaticString(const char* text) : m_text{} { *this = text; }

        // A null text empties the string; a text longer than N characters is cut to N.
        ccStaticString& operator=(const char* text)
        {
            if (text == nullptr)
            {
                m_text[0] = 0;
                return *this;
            }
            // Reads no further than N characters; copying forward is safe for a text taken from
            // this array itself, which never starts before the destination.
            uint32_t count = 0;
            while (count < N && text[count] != 0)
            {
                m_text[count] = text[count];
                ++count;
            }
            m_text[count] = 0;
            return *this;
        }

        const char* c_str() const { return m_text; }
        char* getBuffer() { return m_text; }
        uint32_t len() const
        {
            uint32_t count = 0;
            while (m_text[count] != 0)
                ++count;
            return count;
        }
        bool isEmpty() const { return m_text[0] == 0; }
        bool empty() const { return m_text[0] == 0; }
        static constexpr uint32_t getMaxLen() { return N; }

    private:
        char m_text[N + 1];
    };
}
