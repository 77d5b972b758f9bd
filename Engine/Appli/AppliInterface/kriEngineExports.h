// The engine's entry exports: the pre-start, the start that creates the application and the engine
// interface, the end that destroys them, and the access to the engine-wide interface.
#pragma once

#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class kriKorrinInterface;

    // Runs before the engine interface exists (the boot configuration is read here).
    KORRIN_API void kriPreInitEngine();
    // Creates the application with the argument list and the engine interface, stores the interface
    // as the engine-wide one and the application in it, and calls the application's init with the
    // parent window. The result of init is kept by the application (amaGameApplication::isInitialized).
    KORRIN_API void kriInitEngine(void* parentWindow, const CommonCore::ccVector<CommonCore::ccString>& arguments);
    // Destroys the engine interface when it exists, clears it and deletes the application. Always true.
    KORRIN_API bool kriTerminateEngine();
    // Destroys the engine interface and clears the engine-wide pointer (the orderly shutdown); nothing
    // when there is none.
    KORRIN_API void kriDestroyEngineInterface();
    // The engine-wide interface; null off the main thread.
    KORRIN_API kriKorrinInterface* kriGetKorrinInterface();
    // The engine-wide interface without the thread test.
    KORRIN_API kriKorrinInterface* kriGetKorrinInterface_Unchecked();
}
