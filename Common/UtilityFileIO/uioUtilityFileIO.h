// uioUtilityFileIO: the file layer's static front end through which the engine opens files; here
// the opening of a file as a stream to write.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdint>

namespace DAZE
{
    class PSeekableStream;
}

namespace Korrin
{
    class uioFileSystem;

    // Priority of a file request, 0 to 3; 3 is served first, 0 last.
    using uioEPriority = uint32_t;

    class CC_API uioUtilityFileIO
    {
    public:
        // Opens directory + "/" + file name of the file system for writing and waits for the open to
        // finish. Mode 2 writes from the start of the file, creating it when missing; the stream cuts
        // the file where the writing ended when it is closed. Other modes are not write modes and fail.
        // Returns a new stream owned by the caller (who deletes it), or null when the file system is
        // null or the open fails.
        static DAZE::PSeekableStream* s_openWriteStream(uioFileSystem* fileSystem, const char* fileName, const char* directory, uint32_t mode,
                                                uioEPriority priority);
    };
}
