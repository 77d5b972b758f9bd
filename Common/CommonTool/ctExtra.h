// ctExtra: opening a new XML file whose name carries the local date and time, for reports.
#pragma once

#include "Common/CommonCore/ccExport.h"

namespace DAZE
{
    class PStream;
}

namespace Korrin
{
    class uioFileSystem;

    class CC_API ctExtra
    {
    public:
        // Opens prefix + "_DD-MM-YYYY_HH-MM-SS.xml" (the local date and time) for writing in the folder
        // of the file system. Returns a new open stream owned by the caller, or null when the file
        // cannot be opened or its name does not fit 1023 characters.
        static DAZE::PStream* openDatedXmlFile(const char* prefix, const char* folder, uioFileSystem* fileSystem);
    };
}
