// amaPickerManager: the picker manager, an engine-wide event listener created by the asynchronous
// start-up and destroyed at shutdown.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"
#include "Engine/World/WorldGame/wgaEventListener.h"

namespace Korrin
{
    class KORRIN_API amaPickerManager : public wgaEventListener
    {
    public:
        static amaPickerManager* s_instance;
        // Creates the manager (linked into the listener list); the instance, also when it existed.
        static amaPickerManager* s_create();
        // Destroys it (unlinked) and clears s_instance.
        static void s_destroy();

    private:
        amaPickerManager() = default;
        ~amaPickerManager() override = default;
    };
}
