// The audio-authoring part of the engine interface.
#include "Engine/Appli/AppliInterface/appAudioAuthoringInterface.h"

#include "Engine/Audio/AudioTool/autWwiseAuthoringAPI.h"

namespace Korrin
{
    // The client exists only between its creation at start-up and shutdown, and not at all when its
    // initialisation failed: a call outside that time reaches nothing.
    void appAudioAuthoringInterface::exportDialogGraph(const ginSDialogGraphInfo& graph)
    {
        if (autWwiseAuthoringAPI* client = autWwiseAuthoringAPI::s_instance)
            client->exportDialogGraph(graph);
    }

    void appAudioAuthoringInterface::exportAllDialogGraphs()
    {
        if (autWwiseAuthoringAPI* client = autWwiseAuthoringAPI::s_instance)
            client->exportAllDialogGraphs();
    }

    appAudioAuthoringInterface::~appAudioAuthoringInterface() = default;
}
