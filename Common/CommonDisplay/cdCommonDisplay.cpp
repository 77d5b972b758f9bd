// The common display layer.
#include "Common/CommonDisplay/cdCommonDisplay.h"

#include <atomic>

namespace Korrin
{
    cdCommonDisplay* cdCommonDisplay::s_instance = nullptr;

    namespace
    {
        std::atomic<bool> s_vertexShaderRenderTargetIndex{false};
    }

    cdCommonDisplay* cdCommonDisplay::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new cdCommonDisplay();
        return s_instance;
    }

    void cdCommonDisplay::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    void cdCommonDisplay::s_setVertexShaderRenderTargetIndex(bool supported) { s_vertexShaderRenderTargetIndex = supported; }

    bool cdCommonDisplay::s_getVertexShaderRenderTargetIndex() { return s_vertexShaderRenderTargetIndex; }
}
