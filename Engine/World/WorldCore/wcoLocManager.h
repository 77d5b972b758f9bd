// wcoLocManager: the localisation manager, created by the asynchronous start-up and destroyed at
// shutdown. Here it holds the registered languages (code, current, available and loaded flags), the
// current language, loading and releasing a language, and the key check of the "loccheck" switch with its report.
#pragma once

#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    struct wcoLocLanguage
    {
        CommonCore::ccString code;
        bool current = false;
        bool available = false;
        // The language's texts are held by the manager (loaded, not yet released).
        bool loaded = false;
    };

    // What a key check found.
    struct wcoLocCheckReport
    {
        uint32_t languagesChecked = 0;
        uint32_t keysChecked = 0;
        uint32_t missingTexts = 0;
    };

    class KORRIN_API wcoLocManager
    {
    public:
        static wcoLocManager* s_instance;
        // Creates the manager; the instance, also when it existed already.
        static wcoLocManager* s_create();
        static void s_destroy();

        // The number of languages to come: reserves room for them; it is not a limit.
        void setLanguageCount(uint32_t count);
        uint32_t getLanguageCount() const { return m_languages.size(); }
        // Registers a language (null or empty code: ignored, false); registering a code again updates
        // its flags. A language registered as current becomes the current language.
        bool registerLanguage(const char* code, bool current, bool available);
        const wcoLocLanguage* getLanguage(uint32_t index) const { return index < m_languages.size() ? &m_languages[index] : nullptr; }
        // The current language's code; empty when none.
        const char* getCurrentLanguage() const { return m_currentLanguage.c_str() != nullptr ? m_currentLanguage.c_str() : ""; }
        // Makes a registered language current; false for an unknown code.
        bool setCurrentLanguage(const char* code);

        // Loads a language's texts (registering the code, available, when it is new): false for a null or
        // empty code. The manager reads no text files yet, so a loaded language holds no keys.
        bool loadLanguage(const char* code);
        // Releases a loaded language's texts; false when the code is not registered.
        bool releaseLanguage(const char* code);

        // Checks every localisation key of the loaded texts in every available language and writes the
        // report to the log ("loccheck"). No texts are loaded yet, so there are no keys to check.
        wcoLocCheckReport checkKeys();

    private:
        wcoLocManager() = default;
        int32_t find(const char* code) const;

        CommonCore::ccVector<wcoLocLanguage> m_languages;
        CommonCore::ccString m_currentLanguage;
    };
}
