// The base achievement manager and the name key of an achievement, shared by every store's manager.
#include "Engine/Appli/AppliProfiles/aprAchievementManager.h"

#include <atomic>

namespace Korrin
{
    namespace
    {
        std::atomic<const aprAchievementManager::AchievementDictionary*> s_dictionary{nullptr};

        // Appends the bytes of a text, upper-cased when asked, while room for the terminator remains.
        uint32_t appendKeyPart(char16_t* out, uint32_t at, const char* text, bool upperCase)
        {
            for (; text[0] != 0 && at + 1 < aprAchievementManager::kNameKeyCapacity; ++text)
            {
                auto byte = static_cast<unsigned char>(text[0]);
                if (upperCase && byte >= 'a' && byte <= 'z')
                    byte = static_cast<unsigned char>(byte - 'a' + 'A');
                out[at++] = char16_t(byte);
            }
            return at;
        }
    }

    aprAchievementManager* aprAchievementManager::s_instance = nullptr;

    void aprAchievementManager::s_destroy()
    {
        // The destructor clears s_instance.
        delete s_instance;
    }

    aprAchievementManager::aprAchievementManager() { s_instance = this; }

    aprAchievementManager::~aprAchievementManager()
    {
        if (s_instance == this)
            s_instance = nullptr;
    }

    void aprAchievementManager::onEvent(const kriEvent& /*event*/) {}
    bool aprAchievementManager::initialise() { return true; }
    void aprAchievementManager::update() {}
    void aprAchievementManager::unlockAchievement(aprPlayerProfile* /*profile*/, uint32_t /*achievementId*/) {}
    bool aprAchievementManager::queryFlag() { return false; }

    void aprAchievementManager::getAchievementNameKey(aprPlayerProfile* /*profile*/, uint32_t achievementId, char16_t* outText)
    {
        if (outText == nullptr)
            return;
        uint32_t length = 0;
        if (const char* identifier = s_findIdentifier(achievementId))
        {
            // The key is built straight into the caller's buffer and cut to its capacity: a long
            // identifier never writes past it.
            length = appendKeyPart(outText, length, kNameKeyPrefix, false);
            length = appendKeyPart(outText, length, identifier, true);
            length = appendKeyPart(outText, length, kNameKeySuffix, false);
        }
        outText[length] = 0;
    }

    void aprAchievementManager::s_setAchievementDictionary(const AchievementDictionary* dictionary)
    {
        s_dictionary.store(dictionary, std::memory_order_release);
    }

    const aprAchievementManager::AchievementDictionary* aprAchievementManager::s_getAchievementDictionary()
    {
        return s_dictionary.load(std::memory_order_acquire);
    }

    const char* aprAchievementManager::s_findIdentifier(uint32_t achievementId)
    {
        const AchievementDictionary* dictionary = s_getAchievementDictionary();
        if (dictionary == nullptr)
            return nullptr;
        bool found = false;
        const char* identifier = AchievementDictionary::valueToString(dictionary, achievementId, &found);
        return found ? identifier : nullptr;
    }
}
