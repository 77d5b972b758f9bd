// aprActivityManager: the engine's hook for a platform's activity service. On PC it only keeps one
// text the game sets and reads back; every other operation is a hook without effect.
#pragma once

#include "Common/CommonCore/ccString.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "Engine/World/WorldGame/wgaEventListener.h"

#include <cstdint>

namespace Korrin
{
    // A receiver linked into no listener list.
    class KORRIN_API aprActivityManager : public wgaEventReceiver
    {
    public:
        // The single manager, null when none exists.
        static aprActivityManager* s_instance;
        // Makes the single manager (the existing one when there is one).
        static aprActivityManager* s_create();
        // Destroys the single manager (nothing when there is none).
        static void s_destroy();

        aprActivityManager() = default;
        ~aprActivityManager() override;

        void onEvent(const kriEvent& event) override;
        // True; nothing in the engine calls it.
        virtual bool initialise();
        // Hooks without effect; the engine interface's activity operations 1 to 7 reach hooks 1 to 7.
        virtual void activityHook0();
        virtual void activityHook1(void* a);
        virtual void activityHook2(void* a, void* b);
        virtual void activityHook3(void* a, void* b);
        virtual void activityHook4(void* a, void* b);
        virtual void activityHook5(void* a, void* b, uint32_t c);
        virtual void activityHook6(void* a, void* b);
        virtual void activityHook7(void* a, void* b);

        // Copies the text when owner is not null (the owner is only checked).
        void setActivityText(const void* owner, const char* text);
        // Null when owner is null or the text is empty.
        const char* getActivityText(const void* owner) const;

    private:
        CommonCore::ccString m_activityText;
    };
}
