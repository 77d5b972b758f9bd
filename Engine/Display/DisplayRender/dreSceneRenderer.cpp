// The scene renderer's settings and view-output preparation.
#include "Engine/Display/DisplayRender/dreSceneRenderer.h"

#include "Engine/Display/DisplayRender/dreRenderManager.h"

#include <atomic>

namespace Korrin
{
    namespace
    {
        std::atomic<bool> s_fullQuality{true};
    }

    void dreSceneRenderer::s_setFullQuality(bool fullQuality) { s_fullQuality = fullQuality; }

    bool dreSceneRenderer::s_getFullQuality() { return s_fullQuality; }

    void dreSceneRenderer::s_prepareViewOutput(dreViewOutput* output)
    {
        if (output != nullptr)
            output->setPrepared(true);
    }
}
