// The base of the path resolver's sources: the common fields and the answers of sources that do not
// index directories.
#include "Common/UtilityPathResolver/uprSource.h"

#include "Common/CommonCore/ccCommon.h"

#include <cstring>

namespace Korrin
{
    uprSource::uprSource(uint32_t kind, uint32_t priority, uioFileSystem* fileSystem, const char* name)
        : m_kind(kind), m_priority(priority), m_fileSystem(fileSystem), m_name(name)
    {
    }

    uprSource::~uprSource() = default;

    const char* uprSource::getFileNameAtOffset(uioFileHandle*, uint64_t) { return nullptr; }

    bool uprSource::refreshOneDirectory(const char*) { return false; }

    bool uprSource::refreshOneFile(CommonCore::ccFileNameRef, const char*) { return true; }

    const uprFileInfo* uprSource::getFileInfo(CommonCore::ccFileNameRef) { return nullptr; }

    bool uprSource::matchesListFilter(const char* name, const char* prefix, const char* suffix)
    {
        if (prefix != nullptr && std::strncmp(name, prefix, std::strlen(prefix)) != 0)
            return false;
        if (suffix == nullptr)
            return true;
        const std::size_t length = std::strlen(name);
        const std::size_t suffixLength = std::strlen(suffix);
        return suffixLength <= length && std::memcmp(name + length - suffixLength, suffix, suffixLength) == 0;
    }

    void* uprSource::operator new(std::size_t size) noexcept
    {
        return CommonCore::memoryAlloc(size, "Common/UtilityPathResolver/uprSource", __LINE__, "uprSource");
    }

    void uprSource::operator delete(void* block) { CommonCore::memoryFree(block, "Common/UtilityPathResolver/uprSource", __LINE__); }
}
