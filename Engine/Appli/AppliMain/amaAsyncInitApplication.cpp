// amaAsyncInitApplication: the start-up operation.
#include "Engine/Appli/AppliMain/amaAsyncInitApplication.h"

#include "Engine/Appli/AppliMain/amaGameApplication.h"

namespace Korrin
{
    amaAsyncInitApplication::amaAsyncInitApplication(amaGameApplication* application) : uthAsyncOperation(kName), m_application(application)
    {
    }

    amaAsyncInitApplication::~amaAsyncInitApplication() = default;

    uint32_t amaAsyncInitApplication::execute()
    {
        if (m_application != nullptr)
            m_application->asyncInitBody();
        return 1;
    }
}
