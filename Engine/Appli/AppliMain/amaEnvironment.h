// The environment: the engine's one description of where it runs. It holds the application
// configuration; the error manager reads from it which form its error message box takes.
#pragma once

#include "Engine/Appli/AppliMain/amaApplicationConfig.h"
#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class KORRIN_API amaEnvironment
    {
    public:
        // The environment, null before it is created and after it is destroyed.
        static amaEnvironment* s_instance;

        // Becomes the instance; the destructor clears it.
        amaEnvironment();
        amaEnvironment(const amaEnvironment&) = delete;
        amaEnvironment& operator=(const amaEnvironment&) = delete;
        virtual ~amaEnvironment();

        // True switches the error message box from Yes and No to Abort, Retry and Ignore. False at
        // construction.
        bool isThreeButtonMessageBox() const { return m_threeButtonMessageBox; }
        void setThreeButtonMessageBox(bool threeButtons) { m_threeButtonMessageBox = threeButtons; }

        // The application configuration, constructed and destroyed with the environment.
        amaApplicationConfig* getConfig() { return &m_config; }
        const amaApplicationConfig* getConfig() const { return &m_config; }

        // Whether data is read from packs (on at construction); the configuration turns it off in tools.
        bool getUsePacks() const { return m_usePacks; }
        void setUsePacks(bool usePacks) { m_usePacks = usePacks; }

    private:
        bool m_threeButtonMessageBox = false;
        bool m_usePacks = true;
        amaApplicationConfig m_config;
    };
}
