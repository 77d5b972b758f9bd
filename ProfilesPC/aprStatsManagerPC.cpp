// The statistics managers of the PC layer and the system survey sent to the Steam store.
#include "ProfilesPC/aprStatsManagerPC.h"

#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliMain/amaMainThread.h"
#include "ProfilesPC/aprProfileManagerPC.h"

#include <atomic>
#include <cstring>

namespace Korrin
{
    namespace
    {
        std::atomic<aprStatsManagerSteam::SurveyInputSource> s_surveyInputSource{nullptr};

        // Language codes in the order of their survey index; any other code has the index after them.
        constexpr const char* kSurveyLanguages[] = {"eng", "fra", "ger", "spa", "ita", "ptb", "chn", "pol", "rus", "ptp"};
    }

    aprStatsManager* aprStatsManagerPC::s_create(int32_t storeKind, pieProfileAPI* storeProfile)
    {
        if (!amaIsMainThread() || aprStatsManager::s_instance != nullptr)
            return nullptr;
        // Each constructor makes itself aprStatsManager::s_instance.
        if (storeKind == aprProfileManagerPC::kStoreSteam)
            return new aprStatsManagerSteam(storeProfile);
        return new aprStatsManagerPC();
    }

    aprStatsManager* aprStatsManagerPC::s_create()
    {
        amaEnvironment* environment = amaEnvironment::s_instance;
        if (environment == nullptr)
            return s_create(-1, nullptr);
        return s_create(environment->getStoreKind(), environment->getStoreProfile());
    }

    void aprStatsManagerSteam::reportValues(void* /*argument*/, uint32_t a, uint32_t b, uint32_t c)
    {
        if (m_store == nullptr || !amaIsMainThread())
            return;
        m_store->reportStatValues(a, b, c);
    }

    void aprStatsManagerSteam::reportSystemSurvey(void* /*argument*/)
    {
        if (m_store == nullptr || !amaIsMainThread())
            return;
        aprSSurveyInputs inputs;
        SurveyInputSource source = s_surveyInputSource.load(std::memory_order_acquire);
        (source != nullptr ? source : &s_defaultSurveyInputs)(inputs);
        pieSystemInfo survey = s_makeSurvey(inputs);
        m_store->reportSystemInfo(&survey);
    }

    pieSystemInfo aprStatsManagerSteam::s_makeSurvey(const aprSSurveyInputs& inputs)
    {
        pieSystemInfo survey{};
        survey.values[0] = s_inputKind(inputs.hasActiveInputDevice, inputs.inputDeviceType);
        survey.values[1] = s_languageIndex(inputs.languageCode);
        survey.values[2] = s_graphicsLevel(inputs.graphicsPreset);
        survey.values[3] = uint32_t(inputs.dedicatedVideoMemory >> 20);
        return survey;
    }

    uint32_t aprStatsManagerSteam::s_inputKind(bool hasActiveInputDevice, uint32_t deviceType)
    {
        if (!hasActiveInputDevice)
            return 0;
        switch (deviceType)
        {
        case 0:
        case 2:
            return 1;
        case 1:
        case 3:
        case 4:
            return 2;
        default:
            return 0;
        }
    }

    uint32_t aprStatsManagerSteam::s_languageIndex(const char* code)
    {
        uint32_t index = 0;
        for (const char* language : kSurveyLanguages)
        {
            if (code != nullptr && std::strcmp(code, language) == 0)
                return index;
            ++index;
        }
        return index;
    }

    uint32_t aprStatsManagerSteam::s_graphicsLevel(uint32_t preset)
    {
        switch (preset)
        {
        case 1:
            return 1;
        case 2:
        case 3:
            return 2;
        default:
            return 0;
        }
    }

    void aprStatsManagerSteam::s_setSurveyInputSource(SurveyInputSource source)
    {
        s_surveyInputSource.store(source, std::memory_order_release);
    }

    void aprStatsManagerSteam::s_defaultSurveyInputs(aprSSurveyInputs& inputs)
    {
        inputs = aprSSurveyInputs{};
        if (amaEnvironment* environment = amaEnvironment::s_instance)
            inputs.languageCode = environment->getTextLanguage().c_str();
    }
}
