// libFuzzer target of ".sli" libraries of the fixture type set: the input's files (cut at NUL bytes,
// "0.xml" first) go through the XML parser and the library reader; a library that loads is packed into
// a ".slb" image, which must load back through the image check, and is written back out as XML.
// With BRASMOOR_FUZZ_SLB_SEEDS naming a folder, every image built is also written there (seeds of the
// ".slb" target).
#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonTool/fuzz/ctFuzzFiles.h"
#include "Common/CommonTool/fuzz/ctFuzzLibrary.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ctFuzz::initializeProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > ctFuzz::kMaxInputSize)
        return 0;
    ctFuzz::FileSet files(data, size);
    ctFuzz::FuzzLibraryManager manager(&files);
    manager.m_saveBinary = true;
    CommonCore::ccFileName name("0.xml");
    if (!manager.loadLibrary(name, nullptr, false, true))
        return 0;
    ctFuzz::touchLibrary(ctFuzz::libraryType().getLoadedData());
    manager.saveLibraryInstance(&ctFuzz::libraryType(), name, "out");
    if (manager.m_written.empty())
        return 0;

    if (const char* folder = std::getenv("BRASMOOR_FUZZ_SLB_SEEDS"))
    {
        std::string path = std::string(folder) + "/image_" +
                           std::to_string(CommonCore::ccHashedString::s_computeHash(reinterpret_cast<const char*>(data), uint32_t(size))) +
                           ".slb";
        if (FILE* out = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(manager.m_written.data(), 1, manager.m_written.size(), out);
            std::fclose(out);
        }
    }

    // An image this build made from a library it read must load back.
    manager.unloadAll();
    manager.m_image = manager.m_written;
    manager.m_useBinary = true;
    if (!manager.loadBinaryLibrary(name, false, true, nullptr, true))
    {
        std::fprintf(stderr, "an image built from a library that loaded was refused\n");
        std::abort();
    }
    ctFuzz::touchLibrary(ctFuzz::libraryType().getLoadedData());
    return 0;
}
