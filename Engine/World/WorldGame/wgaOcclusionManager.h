// wgaOcclusionManager: the occlusion manager, created by the start-up on the main thread and destroyed
// at shutdown.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class KORRIN_API wgaOcclusionManager
    {
    public:
        static wgaOcclusionManager* s_instance;
        // Creates the manager; the instance, also when it existed already.
        static wgaOcclusionManager* s_create();
        static void s_destroy();

        // The occlusion culling switch ("RENDER\EnableOcclusionCulling"), on at creation.
        void enableCulling(bool enabled) { m_cullingEnabled = enabled; }
        bool isCullingEnabled() const { return m_cullingEnabled; }

    private:
        wgaOcclusionManager() = default;
        bool m_cullingEnabled = true;
    };
}
