// The graphic options.
#include "Engine/Display/DisplayRender/dreGraphicOptions.h"

#include <new>

namespace Korrin
{
    dreGraphicOptions* dreGraphicOptions::s_instance = nullptr;

    dreGraphicOptions* dreGraphicOptions::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) dreGraphicOptions();
        return s_instance;
    }

    void dreGraphicOptions::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }
}
