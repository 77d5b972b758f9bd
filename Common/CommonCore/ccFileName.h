// ccFileName: an owning bare data-file name (a ccString kept in lower case up to its first separator),
// and ccFileNameRef, a non-owning view of one.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccString.h"

#include <utility>

namespace CommonCore
{
    struct ccLibFileName;

    // Data files are found by bare, lower-case names. The object is exactly one ccString.
    class CC_API ccFileName
    {
    public:
        // A constant empty name for callers that need to name no file.
        static const ccFileName emptyFileName;
        // Set by tools that do not want badly formatted names reported; the engine never reads it.
        static bool skipReportIncorrectFormat_forTools;

        ccFileName() = default;
        ccFileName(const char* text) { set(text); }
        // Copies keep the other's text as it is (no re-formatting).
        ccFileName(const ccFileName& other) : m_name(other.m_name) {}
        ccFileName(ccFileName&& other) noexcept : m_name(std::move(other.m_name)) {}
        ccFileName& operator=(const ccFileName& other)
        {
            m_name = other.m_name;
            return *this;
        }
        ccFileName& operator=(ccFileName&& other) noexcept
        {
            m_name = std::move(other.m_name);
            return *this;
        }

        // Stores the whole text (null stays null), lower-cased up to and including the first
        // '/', ':' or '\'; what follows that separator keeps its case.
        void set(const char* text);

        // The ccString rules: byte-exact, and a null name only equals a null text.
        bool operator==(const ccFileName& other) const { return m_name == other.m_name; }
        bool operator!=(const ccFileName& other) const { return !(m_name == other.m_name); }
        bool operator==(const ccString& other) const { return m_name == other; }
        bool operator!=(const ccString& other) const { return !(m_name == other); }
        bool operator==(const char* text) const { return m_name == text; }
        bool operator!=(const char* text) const { return !(m_name == text); }
        // Byte-wise order; a null name comes first.
        bool operator<(const ccFileName& other) const { return m_name < other.m_name.c_str(); }

        const char* c_str() const { return m_name.c_str(); }
        operator const char*() const { return m_name.c_str(); }
        const ccString& toString() const { return m_name; }

        // Replaces the extension as ccStringUtil::changeExtension does on a ccString.
        void changeExtension(const char* extension);

        // Lower-cases the text in place up to its first separator; false when it holds one
        // (the characters after it are left untouched). A null text gives true.
        static bool s_enforceFormatting(char* text);
        // True when the text is a well-formed bare name: no upper-case letter and no '/', ':' or
        // '\'. A null text gives true. Nothing is changed.
        static bool s_checkFormatting(const char* text);

    private:
        ccString m_name;
    };

    static_assert(sizeof(ccFileName) == sizeof(ccString), "a file name is exactly one ccString");

    // A non-owning file name: one pointer to a terminated text, which must outlive the reference.
    class CC_API ccFileNameRef
    {
    public:
        ccFileNameRef(const ccFileName& name) : m_text(name.c_str()) {}
        ccFileNameRef(const ccString& text) : m_text(text.c_str()) {}
        ccFileNameRef(const char* text) : m_text(text) {}
        // Takes the library value's text pointer (possibly null).
        ccFileNameRef(const ccLibFileName& name);

        const char* c_str() const { return m_text; }
        operator const char*() const { return m_text; }

    private:
        const char* m_text;
    };
}
