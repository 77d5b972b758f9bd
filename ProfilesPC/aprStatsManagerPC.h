// The statistics managers of the PC layer: aprStatsManagerPC (any store but Steam) keeps the base
// behaviour; aprStatsManagerSteam reports values and the system survey to the store plug-in. The PC layer
// creates the one of its store kind.
#pragma once

#include "Engine/Appli/AppliProfiles/aprStatsManager.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "ProfileInterfaceEGS/pieProfileAPI.h"

#include <cstdint>

namespace Korrin
{
    // What the system survey is made from.
    struct aprSSurveyInputs
    {
        bool hasActiveInputDevice = false;  // the GUI manager reports an active input device
        uint32_t inputDeviceType = 0;       // its device type
        const char* languageCode = nullptr; // the environment's current text language code
        uint32_t graphicsPreset = 0;        // the current graphics preset
        uint64_t dedicatedVideoMemory = 0;  // the render device's dedicated memory in bytes
    };

    class KORRIN_API aprStatsManagerPC : public aprStatsManager
    {
    public:
        // Constructs the manager of the store kind (0 aprStatsManagerSteam, calling the given profile object,
        // which may be null; any other value aprStatsManagerPC); it becomes aprStatsManager::s_instance. Null
        // off the main thread or when a manager exists already.
        static aprStatsManager* s_create(int32_t storeKind, pieProfileAPI* storeProfile);
        // The same with the store kind and the store profile of the environment.
        static aprStatsManager* s_create();

        aprStatsManagerPC() = default;
    };

    class KORRIN_API aprStatsManagerSteam final : public aprStatsManager
    {
    public:
        // Gathers what the survey is made from; installed by the services that know it.
        using SurveyInputSource = void (*)(aprSSurveyInputs& inputs);

        explicit aprStatsManagerSteam(pieProfileAPI* store) : m_store(store) {}

        // Passes the three values to the plug-in; main thread only.
        void reportValues(void* argument, uint32_t a, uint32_t b, uint32_t c) override;
        // Fills the survey record and passes it to the plug-in; main thread only.
        void reportSystemSurvey(void* argument) override;

        // The survey record: input kind, language index, graphics level, video memory in MiB.
        static pieSystemInfo s_makeSurvey(const aprSSurveyInputs& inputs);
        // 0 none; device type 0 or 2 gives 1; 1, 3 or 4 gives 2; any other 0.
        static uint32_t s_inputKind(bool hasActiveInputDevice, uint32_t deviceType);
        // "eng" 0, "fra" 1, "ger" 2, "spa" 3, "ita" 4, "ptb" 5, "chn" 6, "pol" 7, "rus" 8, "ptp" 9, any other 10.
        static uint32_t s_languageIndex(const char* code);
        // Preset 0 gives 0, 1 gives 1, 2 or 3 give 2, any other 0.
        static uint32_t s_graphicsLevel(uint32_t preset);

        // The default source reads the environment's text language; the rest stays 0 until its service
        // installs a source. Null restores the default.
        static void s_setSurveyInputSource(SurveyInputSource source);
        static void s_defaultSurveyInputs(aprSSurveyInputs& inputs);

    private:
        pieProfileAPI* m_store;
    };
}
