// kriKorrinInterface: the engine interface through which the game module reaches the engine. It
// knows the application it serves.
#pragma once

#include "Engine/Appli/AppliInterface/appGraphicsSettingsInterface.h"
#include "Engine/Appli/AppliInterface/appWindowInterface.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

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

        // The window and graphic-settings services; they live as long as the interface.
        appWindowInterface* getWindowInterface() { return &m_windowInterface; }
        appGraphicsSettingsInterface* getGraphicsSettingsInterface() { return &m_graphicsSettingsInterface; }

        // The application's named engine properties ("GAME\Pause", "DEBUG\FixedFPS", ...; see
        // appEngineProperties). False, and nothing read or written, off the main thread, without an
        // application, for an unknown name or a property of another kind.
        bool getPropertyBool(const char* name, bool& value) const;
        bool setPropertyBool(const char* name, bool value);
        bool getPropertyInt(const char* name, uint32_t& value) const;
        bool setPropertyInt(const char* name, uint32_t value);
        bool getPropertyFloat(const char* name, float& value) const;
        bool setPropertyFloat(const char* name, float value);

    private:
        amaGameApplication* m_application = nullptr;
        appWindowInterface m_windowInterface;
        appGraphicsSettingsInterface m_graphicsSettingsInterface;
    };

    // The engine's own interface object, created by kriInitEngine.
    class KORRIN_API appKorrinInterface final : public kriKorrinInterface
    {
    public:
        ~appKorrinInterface() override;
    };
}
