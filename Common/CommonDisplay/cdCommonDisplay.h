// cdCommonDisplay: the common display layer, created by the start-up and destroyed at shutdown. Here
// it holds whether the device can select the render-target array index in the vertex shader, which
// makes the shader variants with the suffix "_VsRtIndex" preferred.
#pragma once

#include "Common/CommonCore/ccExport.h"

namespace Korrin
{
    class CC_API cdCommonDisplay
    {
    public:
        static constexpr const char* kVsRtIndexSuffix = "_VsRtIndex";

        static cdCommonDisplay* s_instance;
        // Creates the layer; the instance, also when it existed already.
        static cdCommonDisplay* s_create();
        static void s_destroy();

        // Told by the start-up from the render device. Kept process-wide, because the start-up tells it
        // before the layer is created.
        static void s_setVertexShaderRenderTargetIndex(bool supported);
        static bool s_getVertexShaderRenderTargetIndex();

    private:
        cdCommonDisplay() = default;
    };
}
