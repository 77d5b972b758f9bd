// aueWwiseEngine: the wrapper of the sound-engine kit, created by the start-up on the main thread and
// initialised by the asynchronous start-up (a failure destroys it). Its initialisation loads
// "bnk_init.bnk" into the sound engine; the sound-engine kit does not exist on Linux, so it fails
// and leaves no sound engine.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class KORRIN_API aueWwiseEngine
    {
    public:
        static constexpr const char* kInitBank = "bnk_init.bnk";

        static aueWwiseEngine* s_instance;
        // Creates the wrapper; the instance, also when it existed already.
        static aueWwiseEngine* s_create();
        // Shuts the sound engine down when it runs and destroys the wrapper.
        static void s_destroy();
        // Whether a sound engine runs: a wrapper exists and its initialisation succeeded.
        static bool s_exists();

        // Starts the sound engine and loads the init bank; false when the kit is missing (always
        // here).
        bool initialise();
        // Stops the sound engine; nothing when it does not run.
        void shutdown();
        bool isInitialised() const { return m_initialised; }

    private:
        aueWwiseEngine() = default;
        bool m_initialised = false;
    };
}
