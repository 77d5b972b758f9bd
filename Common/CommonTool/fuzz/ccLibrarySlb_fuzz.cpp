// libFuzzer target of ".slb" library images of the fixture type set: the input is the image, loaded
// whatever its age; a library that loads is walked through every value by the library writer.
#include "Common/CommonTool/fuzz/ctFuzzFiles.h"
#include "Common/CommonTool/fuzz/ctFuzzLibrary.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ctFuzz::initializeProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > ctFuzz::kMaxInputSize)
        return 0;
    ctFuzz::FuzzLibraryManager manager(nullptr);
    manager.m_useBinary = true;
    manager.m_image.assign(data, data + size);
    if (!manager.loadBinaryLibrary(CommonCore::ccFileName("fuzz.sli"), false, true, nullptr, true))
        return 0;
    // The header may name any registered class as the root: only the fixture library is walked.
    ctFuzz::touchLibrary(ctFuzz::libraryType().getLoadedData());
    return 0;
}
