// aprAchievementManager: the process-wide achievement manager through which the game unlocks
// achievements on its store and names them. This base unlocks nothing; the PC layer picks the class
// by store kind.
#pragma once

#include "Common/CommonCore/ccTokenDictionary.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "Engine/World/WorldGame/wgaEventListener.h"

#include <cstdint>

namespace Korrin
{
    class aprPlayerProfile;

    class KORRIN_API aprAchievementManager : public wgaEventListener
    {
    public:
        using AchievementDictionary = CommonCore::ccTokenDictionaryBase<unsigned int>;

        // Units of the caller's buffer of an achievement's name key, terminator included.
        static constexpr uint32_t kNameKeyCapacity = 129;
        static constexpr const char* kNameKeyPrefix = "#SERVICECONFIG_ACH_";
        static constexpr const char* kNameKeySuffix = "_NAME";

        // The single manager, null when none exists. Set by the constructor, cleared by the destructor.
        static aprAchievementManager* s_instance;
        // Destroys the single manager (nothing when there is none).
        static void s_destroy();

        aprAchievementManager();
        ~aprAchievementManager() override;

        void onEvent(const kriEvent& event) override;
        virtual bool initialise();
        virtual void update();
        // Nothing here.
        virtual void unlockAchievement(aprPlayerProfile* profile, uint32_t achievementId);
        // Writes "#SERVICECONFIG_ACH_" + upper-cased identifier + "_NAME" widened into the caller's buffer
        // of kNameKeyCapacity units, cut to it and always terminated. An id without identifier gives an
        // empty text. The profile is not used.
        virtual void getAchievementNameKey(aprPlayerProfile* profile, uint32_t achievementId, char16_t* outText);
        virtual bool queryFlag();

        // The game's achievement dictionary (id to upper-case identifier), handed over from the game
        // interface when the game module is loaded; null when none.
        static void s_setAchievementDictionary(const AchievementDictionary* dictionary);
        static const AchievementDictionary* s_getAchievementDictionary();
        // The identifier of an id; null when there is no dictionary or the id has no entry.
        static const char* s_findIdentifier(uint32_t achievementId);
    };
}
