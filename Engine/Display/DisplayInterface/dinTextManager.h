// dinTextManager: the debug text manager, created by the asynchronous start-up and destroyed at
// shutdown. Here it adds its fonts to the "engine" context and builds its debug fonts.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class urmResourceContext;

    class KORRIN_API dinTextManager
    {
    public:
        static dinTextManager* s_instance;
        // Creates the manager; the instance, also when it existed already.
        static dinTextManager* s_create();
        static void s_destroy();

        // Adds the fonts to the locked "engine" context. It has no font files of its own yet: the
        // context is left as it is.
        void addEngineResources(urmResourceContext* context);
        // Builds the debug fonts (under the render-device lock); true once built.
        bool buildDebugFonts();
        bool hasDebugFonts() const { return m_debugFontsBuilt; }

    private:
        dinTextManager() = default;
        bool m_debugFontsBuilt = false;
    };
}
