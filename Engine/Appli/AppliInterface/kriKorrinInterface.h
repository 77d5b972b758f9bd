// kriKorrinInterface: the engine interface through which the game module reaches the engine. It
// knows the application it serves.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class amaGameApplication;

    class KORRIN_API kriKorrinInterface
    {
    public:
        kriKorrinInterface() = default;
        kriKorrinInterface(const kriKorrinInterface&) = delete;
        kriKorrinInterface& operator=(const kriKorrinInterface&) = delete;
        virtual ~kriKorrinInterface();

        amaGameApplication* getApplication() const { return m_application; }
        void setApplication(amaGameApplication* application) { m_application = application; }

    private:
        amaGameApplication* m_application = nullptr;
    };

    // The engine's own interface object, created by kriInitEngine.
    class KORRIN_API appKorrinInterface final : public kriKorrinInterface
    {
    public:
        ~appKorrinInterface() override;
    };
}
