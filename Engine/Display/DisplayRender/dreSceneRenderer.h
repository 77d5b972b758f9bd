// dreSceneRenderer: the scene renderer. Here it holds its full-quality switch and prepares the view
// output of a window before the first frame.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class dreViewOutput;

    class KORRIN_API dreSceneRenderer
    {
    public:
        // Full quality: on at start; the debug fast mode switches it off.
        static void s_setFullQuality(bool fullQuality);
        static bool s_getFullQuality();

        // Prepares the view output for rendering (under the render-device lock, inside a command list
        // of the device's main context); null does nothing.
        static void s_prepareViewOutput(dreViewOutput* output);
    };
}
