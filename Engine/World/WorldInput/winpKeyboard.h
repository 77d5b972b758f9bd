// winpKeyboard: the keyboard device of a session's input manager. Here: the characters the window
// layer delivered and the input-language changes, kept for the frame that reads them.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>
#include <vector>

namespace Korrin
{
    class KORRIN_API winpKeyboard
    {
    public:
        // A typed character (a UTF-16 unit or a code point), appended to the characters not yet read.
        void onCharacter(uint32_t character) { m_characters.push_back(character); }
        // The input language changed.
        void onInputLanguageChanged() { ++m_languageChanges; }

        const std::vector<uint32_t>& getCharacters() const { return m_characters; }
        // The reader takes the characters: the list empties.
        void clearCharacters() { m_characters.clear(); }
        uint32_t getLanguageChangeCount() const { return m_languageChanges; }

    private:
        std::vector<uint32_t> m_characters;
        uint32_t m_languageChanges = 0;
    };
}
