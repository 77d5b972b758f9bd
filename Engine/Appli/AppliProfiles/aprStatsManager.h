// aprStatsManager: the process-wide statistics manager through which the game reports statistics to
// the store it was bought from. This base does nothing; the PC layer picks the class by store kind.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"
#include "Engine/World/WorldGame/wgaEventListener.h"

#include <cstdint>

namespace Korrin
{
    class uthAsyncResult;

    class KORRIN_API aprStatsManager : public wgaEventListener
    {
    public:
        // The value of the immediate results of the two statistics requests.
        static constexpr uint32_t kRequestResult = 2;

        // The single manager, null when none exists. Set by the constructor, cleared by the destructor.
        static aprStatsManager* s_instance;
        // Destroys the single manager (nothing when there is none).
        static void s_destroy();

        aprStatsManager();
        // Frees the statistics block.
        ~aprStatsManager() override;

        void onEvent(const kriEvent& event) override;
        virtual bool initialise();
        virtual void update();
        virtual void statsHook1(void* argument);
        virtual void statsHook2();
        virtual void statsHook3(const char* text, uint32_t a, uint32_t b);
        virtual void statsHook4(void* argument);
        virtual void statsHook5(void* argument);
        virtual void statsHook6(void* argument, uint32_t value);
        virtual void reportValues(void* argument, uint32_t a, uint32_t b, uint32_t c);
        virtual void reportSystemSurvey(void* argument);
        virtual bool queryFlag(void* argument);
        // Immediate results with value kRequestResult.
        virtual uthAsyncResult* statsRequest1(uint32_t a, int64_t b, uint32_t c, uint32_t d);
        virtual uthAsyncResult* statsRequest2(uint32_t a, int64_t b, uint32_t c, uint32_t d);
        virtual const void* getStatsData(uint32_t& outSize);
        virtual uint32_t getStatsValue();
        virtual uint64_t queryValue(void* argument);
        // Frees the block, empties it; 0.
        virtual uint32_t clearStatsData();

    protected:
        uint8_t* m_statsData = nullptr;
        uint32_t m_statsSize = 0;
        uint32_t m_statsValue = 0;
    };
}
