// danBoneTemplateManager: the bone-template registry, created by the asynchronous start-up and
// destroyed at shutdown.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class KORRIN_API danBoneTemplateManager
    {
    public:
        static danBoneTemplateManager* s_instance;
        // Creates the registry; the instance, also when it existed already.
        static danBoneTemplateManager* s_create();
        static void s_destroy();

    private:
        danBoneTemplateManager() = default;
    };
}
