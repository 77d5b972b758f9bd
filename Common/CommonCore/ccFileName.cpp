// ccFileName: setting a name with its lower-casing up to the first separator, the formatting checks
// used by the library readers, and the extension change.
#include "Common/CommonCore/ccFileName.h"

#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccStringUtil.h"

#include <cstdint>

namespace CommonCore
{
    const ccFileName ccFileName::emptyFileName;
    bool ccFileName::skipReportIncorrectFormat_forTools = false;

    namespace
    {
        bool isSeparator(char c) { return c == '/' || c == ':' || c == '\\'; }

        char lowerCharacter(char c) { return ccStringUtil::toLower(c); }

        // Whether the text lies in the string's own storage (inline characters or heap buffer).
        bool isWithin(const ccString& string, const char* text)
        {
            uintptr_t address = reinterpret_cast<uintptr_t>(text);
            uintptr_t begin = reinterpret_cast<uintptr_t>(string.getBuffer());
            return address >= begin && address < begin + string.getCapacity();
        }
    }

    void ccFileName::set(const char* text)
    {
        // Clearing first would wipe a text taken from this name itself: such a text is copied out.
        if (text != nullptr && isWithin(m_name, text))
        {
            ccString own(text);
            m_name.clear();
            m_name += own;
        }
        else
        {
            m_name.clear();
            m_name += text;
        }

        if (m_name.c_str() == nullptr)
            return;
        char* characters = m_name.getBuffer();
        uint32_t length = m_name.len();
        for (uint32_t i = 0; i < length; ++i)
        {
            characters[i] = lowerCharacter(characters[i]);
            if (isSeparator(characters[i]))
                break;
        }
    }

    void ccFileName::changeExtension(const char* extension) { ccStringUtil::changeExtension(m_name, extension); }

    bool ccFileName::s_enforceFormatting(char* text)
    {
        if (text == nullptr)
            return true;
        for (char* c = text; *c != 0; ++c)
        {
            if (isSeparator(*c))
                return false;
            *c = lowerCharacter(*c);
        }
        return true;
    }

    bool ccFileName::s_checkFormatting(const char* text)
    {
        if (text == nullptr)
            return true;
        for (const char* c = text; *c != 0; ++c)
        {
            if (ccStringUtil::toLower(*c) != *c || isSeparator(*c))
                return false;
        }
        return true;
    }

    ccFileNameRef::ccFileNameRef(const ccLibFileName& name) : m_text(name.c_str()) {}
}
