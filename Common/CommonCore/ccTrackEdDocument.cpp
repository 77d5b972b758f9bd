// Documents of the track (cutscene) editor.
#include "Common/CommonCore/ccTrackEdDocument.h"

namespace CommonCore
{
    ccTrackEdDocument::~ccTrackEdDocument() = default;

    bool ccTrackEdDocument::IsValid() const { return m_documentHandle != 0; }

    bool ccTrackEdDocument::IsValid() { return m_documentHandle != 0; }

    ccTrackEdCutSceneEditorDocument::~ccTrackEdCutSceneEditorDocument() = default;

    bool ccTrackEdCutSceneEditorDocument::IsValid() { return m_databaseId != 0 && GetPlayerHandle() != 0; }
}
