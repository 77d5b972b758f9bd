// The fixture of the library fuzz targets: a library class with a field of every value kind (its types
// are registered by ctFuzzLibrary.cpp), and a library manager over memory: documents come from the input's
// file set through the real XML parser, the ".slb" image from a buffer, and written images go to a buffer.
#pragma once

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibraryManagerBase.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonTool/ctXmlParser.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace ctFuzz
{
    // The root class of the fixture library ("FuzzLibrary").
    CommonCore::ccLibType& libraryType();

    // Walks every value of a loaded library as the library writer does and returns a count of them, so
    // that every pointer of the library is followed.
    uint64_t touchLibrary(const void* root);

    class FuzzLibraryManager : public CommonCore::ccLibraryManagerBase
    {
    public:
        explicit FuzzLibraryManager(Korrin::ctXmlFileOpener* opener) : m_opener(opener) {}
        ~FuzzLibraryManager() override { unloadAll(); }

        std::vector<uint8_t> m_image;
        std::vector<uint8_t> m_written;
        bool m_useBinary = false;
        bool m_saveBinary = false;

        int32_t getVersion() override { return 1; }
        CommonCore::ccXmlDocument* loadDocument(const CommonCore::ccFileName& fileName) override
        {
            return m_opener != nullptr ? Korrin::ctXmlParser::loadDocument(fileName, m_opener) : nullptr;
        }
        bool saveDocument(const CommonCore::ccFileName&, const char*, CommonCore::ccXmlDocument*) override { return true; }
        void readFile(const CommonCore::ccFileName&, void*& buffer, uint64_t& size) override
        {
            buffer = nullptr;
            size = 0;
            if (m_image.empty())
                return;
            buffer = CommonCore::memoryAlloc(m_image.size(), "ctFuzz", __LINE__, nullptr);
            if (buffer == nullptr)
                return;
            std::memcpy(buffer, m_image.data(), m_image.size());
            size = m_image.size();
        }
        void writeFile(const CommonCore::ccFileName&, const void* buffer, uint64_t size) override
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
            m_written.assign(bytes, bytes + size);
        }
        bool isNewerThanAll(const CommonCore::ccFileName&, const CommonCore::ccFileName*, uint32_t, bool, uint32_t&) override
        {
            return true;
        }
        bool isNewerThan(const CommonCore::ccFileName&, const CommonCore::ccFileName&, bool) override { return true; }
        void listFiles(const char*, CommonCore::ccFileName*, uint32_t& count) override { count = 0; }
        bool useBinaryLibraries() override { return m_useBinary; }
        bool saveBinaryLibraries() override { return m_saveBinary; }
        const char* getBuildVersion() override { return "fuzz"; }

    private:
        Korrin::ctXmlFileOpener* m_opener;
    };
}
