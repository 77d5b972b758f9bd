// The common library's set-up step of its document classes, run once by the engine's start-up.
#pragma once

#include "Common/CommonCore/ccExport.h"

namespace CommonCore
{
    // Constructs one object of each circuit-document class (module, connection, document, palette
    // item) and of each track-editor document class, and destroys them again, so that their first
    // construction happens at start-up on the main thread.
    CC_API void setUpCommonDocumentClasses();
}
