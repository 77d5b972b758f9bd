// dreShaderDebugPass: the shader debug pass, created and destroyed by the application.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class KORRIN_API dreShaderDebugPass
    {
    public:
        static dreShaderDebugPass* s_instance;
        // Creates the pass; the instance, also when it existed already.
        static dreShaderDebugPass* s_create();
        static void s_destroy();

    private:
        dreShaderDebugPass() = default;
    };
}
