// The environment: the engine's one description of where it runs. The error manager reads from it
// which form its error message box takes.
#pragma once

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

    private:
        bool m_threeButtonMessageBox = false;
    };
}
