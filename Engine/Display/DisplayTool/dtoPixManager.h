// dtoPixManager: the bridge to the PIX frame-capture tool, created and initialised by the application and
// destroyed by it. Its initialisation looks for the tool's capture library loaded into the process;
// on Linux there is none, so it finds no capture tool and no capture can be taken.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class KORRIN_API dtoPixManager
    {
    public:
        static dtoPixManager* s_instance;
        // Creates the bridge; the instance, also when it existed already.
        static dtoPixManager* s_create();
        static void s_destroy();

        // Looks for the capture tool; true when one is attached to the process. Only on the main
        // thread (elsewhere false, nothing done). Here: false.
        bool initialise();
        // Whether initialise ran on the main thread.
        bool isInitialised() const { return m_initialised; }
        // Whether a capture tool is attached: false when initialise found none.
        bool isCaptureToolAttached() const { return m_attached; }

    private:
        dtoPixManager() = default;
        bool m_initialised = false;
        bool m_attached = false;
    };
}
