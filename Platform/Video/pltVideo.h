// The video decoder of the headless build: it decodes no pictures but answers, for a video file,
// the stream that a test describes (frame size, frame interval, frame count), and records every
// file it was asked to open, so that tests can check which videos were played.
#pragma once

#include "Platform/pltExport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{
    // The decoded video stream of a file: its frame size in pixels, the time between two frames in
    // seconds and the number of frames.
    struct pltVideoStreamInfo
    {
        uint32_t width = 0;
        uint32_t height = 0;
        double frameInterval = 0.0;
        uint32_t frameCount = 0;
    };

    // Answers whether the file at the path exists and decodes, and fills its stream description.
    using pltVideoStreamResponder = bool (*)(const char* path, pltVideoStreamInfo* info);

    // A reader of one decoded video file; opaque outside the decoder.
    struct pltVideoReader;

    // Installs the function that answers opens (null: no file decodes); returns the previous one.
    PLT_API pltVideoStreamResponder setVideoStreamResponder(pltVideoStreamResponder responder);
    // Forgets the recorded opens.
    PLT_API void videoReset();
    // The paths of every open asked since the last reset, in order.
    PLT_API std::vector<std::string> videoOpenedPaths();

    // Opens a reader of the file; null when it does not exist or does not decode.
    PLT_API pltVideoReader* videoReaderOpen(const char* path);
    // Closes a reader; null does nothing.
    PLT_API void videoReaderClose(pltVideoReader* reader);
    // The stream that the reader decodes.
    PLT_API pltVideoStreamInfo videoReaderStreamInfo(const pltVideoReader* reader);
    // Readers open now.
    PLT_API uint32_t videoLiveReaderCount();
}
