// aprGameIntentManager: tells the application whether the game was launched with an intent from the
// platform (which would skip the start-up splash screens). On PC there is never one.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"
#include "Engine/World/WorldGame/wgaEventListener.h"

namespace Korrin
{
    class wcoFrameTime;

    // A receiver linked into no listener list.
    class KORRIN_API aprGameIntentManager : public wgaEventReceiver
    {
    public:
        // The single manager, null when none exists.
        static aprGameIntentManager* s_instance;
        // Makes the single manager (the existing one when there is one).
        static aprGameIntentManager* s_create();
        // Destroys the single manager (nothing when there is none).
        static void s_destroy();

        aprGameIntentManager() = default;
        ~aprGameIntentManager() override;

        void onEvent(const kriEvent& event) override;
        // Once per frame with the current session's frame time: nothing.
        virtual void update(const wcoFrameTime& frameTime);
        // False; the result is not used.
        virtual bool initialise();
        // False: the splash always plays. Off the main thread also false.
        virtual bool hasLaunchIntent();
    };
}
