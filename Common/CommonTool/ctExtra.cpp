// Dated XML report files: the local time text of the OS layer turned into a file name.
#include "Common/CommonTool/ctExtra.h"

#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/DAZEStream.h"

#include <cstdio>

namespace Korrin
{
    namespace
    {
        constexpr uint32_t kTimeTextSize = 256;
        constexpr uint32_t kFileNameSize = 1024;
        // Write mode of the file layer, and the priority of report files.
        constexpr uint32_t kWriteMode = 2;
        constexpr uioEPriority kReportPriority = 3;
    }

    DAZE::PStream* ctExtra::openDatedXmlFile(const char* prefix, const char* folder, uioFileSystem* fileSystem)
    {
        // "HH:MM:SS on DD/MM/YYYY" becomes the time part "HH-MM-SS" at 0 and the date part "DD-MM-YYYY" at 12.
        char time[kTimeTextSize] = {};
        DAZE::DAZEOS::formatLocalTime(time, kTimeTextSize);
        time[2] = '-';
        time[5] = '-';
        time[8] = 0;
        time[14] = '-';
        time[17] = '-';
        const char* date = time + 12;

        char fileName[kFileNameSize];
        int length = std::snprintf(fileName, kFileNameSize, "%s_%s_%s.xml", prefix != nullptr ? prefix : "", date, time);
        if (length < 0 || static_cast<uint32_t>(length) >= kFileNameSize)
            return nullptr;

        DAZE::PStream* stream = uioUtilityFileIO::s_createFileStream(fileSystem, fileName, folder, kWriteMode, kReportPriority);
        if (stream != nullptr && stream->isOpen())
            return stream;
        delete stream;
        return nullptr;
    }
}
