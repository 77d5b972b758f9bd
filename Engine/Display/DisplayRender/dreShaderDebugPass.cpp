// The shader debug pass.
#include "Engine/Display/DisplayRender/dreShaderDebugPass.h"

#include <new>

namespace Korrin
{
    dreShaderDebugPass* dreShaderDebugPass::s_instance = nullptr;

    dreShaderDebugPass* dreShaderDebugPass::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) dreShaderDebugPass();
        return s_instance;
    }

    void dreShaderDebugPass::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }
}
