// appAudioAuthoringInterface: the audio-authoring part of the engine interface, through which the
// game module's dialog editor hands its dialog graphs to the sound-authoring tool client.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    struct ginSDialogGraphInfo;

    class KORRIN_API appAudioAuthoringInterface
    {
    public:
        appAudioAuthoringInterface() = default;
        appAudioAuthoringInterface(const appAudioAuthoringInterface&) = delete;
        appAudioAuthoringInterface& operator=(const appAudioAuthoringInterface&) = delete;

        // Exports one dialog graph through the authoring-tool client; nothing without a client.
        virtual void exportDialogGraph(const ginSDialogGraphInfo& graph);
        // Exports every dialog graph the game module lists; nothing without a client.
        virtual void exportAllDialogGraphs();
        virtual ~appAudioAuthoringInterface();
    };
}
