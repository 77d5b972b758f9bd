// The localisation manager: the registered languages and the key check.
#include "Engine/World/WorldCore/wcoLocManager.h"

#include "Engine/World/WorldCore/wcoLogManager.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace Korrin
{
    wcoLocManager* wcoLocManager::s_instance = nullptr;

    wcoLocManager* wcoLocManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) wcoLocManager();
        return s_instance;
    }

    void wcoLocManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    void wcoLocManager::setLanguageCount(uint32_t count)
    {
        if (count > m_languages.capacity())
            m_languages.reserve(count);
    }

    int32_t wcoLocManager::find(const char* code) const
    {
        for (uint32_t i = 0; i < m_languages.size(); ++i)
            if (m_languages[i].code.c_str() != nullptr && std::strcmp(m_languages[i].code.c_str(), code) == 0)
                return int32_t(i);
        return -1;
    }

    bool wcoLocManager::registerLanguage(const char* code, bool current, bool available)
    {
        if (code == nullptr || code[0] == 0)
            return false;
        int32_t index = find(code);
        if (index < 0)
        {
            wcoLocLanguage language;
            language.code = code;
            m_languages.push_back(language);
            index = int32_t(m_languages.size() - 1);
        }
        m_languages[uint32_t(index)].available = available;
        if (current)
            setCurrentLanguage(code);
        return true;
    }

    bool wcoLocManager::setCurrentLanguage(const char* code)
    {
        if (code == nullptr)
            return false;
        const int32_t index = find(code);
        if (index < 0)
            return false;
        for (uint32_t i = 0; i < m_languages.size(); ++i)
            m_languages[i].current = int32_t(i) == index;
        m_currentLanguage = code;
        return true;
    }

    bool wcoLocManager::loadLanguage(const char* code)
    {
        if (code == nullptr || code[0] == 0)
            return false;
        int32_t index = find(code);
        if (index < 0)
        {
            if (!registerLanguage(code, false, true))
                return false;
            index = find(code);
        }
        m_languages[uint32_t(index)].loaded = true;
        return true;
    }

    bool wcoLocManager::releaseLanguage(const char* code)
    {
        const int32_t index = code != nullptr ? find(code) : -1;
        if (index < 0)
            return false;
        m_languages[uint32_t(index)].loaded = false;
        return true;
    }

    wcoLocCheckReport wcoLocManager::checkKeys()
    {
        wcoLocCheckReport report;
        // Every available language is checked; its texts are not loaded by this manager yet, so it
        // contributes no key.
        for (const wcoLocLanguage& language : m_languages)
            if (language.available)
                ++report.languagesChecked;
        char line[160];
        std::snprintf(line, sizeof(line), "Localisation check: %u languages, %u keys checked, %u missing texts\n", report.languagesChecked,
                      report.keysChecked, report.missingTexts);
        if (wcoLogManager* log = wcoLogManager::s_instance)
            log->writeText(line, 0);
        return report;
    }
}
