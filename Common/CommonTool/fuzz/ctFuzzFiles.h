// The in-memory file set of the CommonTool fuzz targets: the input is cut at every NUL byte into
// files named "0.xml", "1.xml", ... ("0.xml" first), which an opener hands to the XML parser.
#pragma once

#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonTool/ctXmlParser.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ctFuzz
{
    // Inputs larger than this teach the readers nothing new and only slow the search.
    constexpr size_t kMaxInputSize = 1 << 16;

    // Process set-up, as the engine makes it at start: the scene core's memory manager, which serves the
    // XML parser's memory (without it every block is a mapping of its own).
    inline void initializeProcess() { DAZE::PMemoryManager::s_initialize(); }

    class FileSet : public Korrin::ctXmlFileOpener
    {
    public:
        FileSet(const uint8_t* data, size_t size)
        {
            size_t start = 0;
            for (size_t i = 0; i <= size; ++i)
            {
                if (i == size || data[i] == 0)
                {
                    m_files.emplace_back(reinterpret_cast<const char*>(data) + start, i - start);
                    start = i + 1;
                }
            }
        }

        static std::string nameOf(size_t index) { return std::to_string(index) + ".xml"; }

        DAZE::PStream* open(const CommonCore::ccFileName& fileName) override
        {
            const char* name = fileName.c_str();
            if (name == nullptr)
                return nullptr;
            for (size_t i = 0; i < m_files.size(); ++i)
            {
                if (nameOf(i) != name)
                    continue;
                const std::string& content = m_files[i];
                void* buffer = DAZE::PMalloc(content.size() + 1);
                if (buffer == nullptr)
                    return nullptr;
                std::memcpy(buffer, content.data(), content.size());
                return new DAZE::PMemoryStream(buffer, content.size(), true, true);
            }
            return nullptr;
        }

    private:
        std::vector<std::string> m_files;
    };
}
