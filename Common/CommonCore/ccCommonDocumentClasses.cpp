// The set-up step of the common library's document classes.
#include "Common/CommonCore/ccCommonDocumentClasses.h"

#include "Common/CommonCore/ccCircuitConnection.h"
#include "Common/CommonCore/ccCircuitDocument.h"
#include "Common/CommonCore/ccCircuitModule.h"
#include "Common/CommonCore/ccCircuitPaletteItem.h"
#include "Common/CommonCore/ccTrackEdDocument.h"

namespace CommonCore
{
    void setUpCommonDocumentClasses()
    {
        {
            ccCircuitModule module;
            ccCircuitConnection connection;
            ccCircuitDocument document;
            ccCircuitPaletteItem paletteItem;
        }
        {
            ccTrackEdDocument document;
            ccTrackEdCutSceneEditorDocument cutsceneDocument;
        }
    }
}
