// amaApplicationManager: the engine-wide event listener that passes every engine event on to one
// outside function, which a host (a tool, for example) registers.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"
#include "Engine/World/WorldGame/wgaEventListener.h"

namespace Korrin
{
    struct kriEvent;

    // The outside function that receives every engine event.
    using amaEventExternalCallback = void (*)(const kriEvent& event);

    class KORRIN_API amaApplicationManager : public wgaEventListener
    {
    public:
        // Allocates the manager (which links it into the listener list) and keeps it in s_instance;
        // s_instance stays null when the allocation fails. Does nothing while a manager exists.
        static void s_create();
        // Destroys and frees the manager and clears s_instance; nothing when there is none.
        static void s_destroy();

        // Stores the callback, replacing any earlier one. Allowed before the manager exists, but
        // events reach the callback only while it exists.
        static void s_registerEventExternalCallback(amaEventExternalCallback callback);
        // Clears the registered callback, whichever was passed, and gives true.
        static bool s_unregisterEventExternalCallback(amaEventExternalCallback callback);
        // The registered callback, null when none.
        static amaEventExternalCallback s_getEventExternalCallback();

        // Calls the registered callback with the event when one is registered.
        void onEvent(const kriEvent& event) override;

        static amaApplicationManager* s_instance;

    private:
        amaApplicationManager() = default;
        ~amaApplicationManager() override = default;
    };
}
