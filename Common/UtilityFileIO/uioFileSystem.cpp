// The file-system base: "not supported" for what a kind of storage does not do, the read dispatch
// every file system shares, file ids and the streams over its handles.
#include "Common/UtilityFileIO/uioFileSystem.h"

#include "Common/UtilityFileIO/uioFileOperation.h"
#include "Common/UtilityFileIO/uioFileStream.h"
#include "SceneCore/Core/PMemoryManager.h"

namespace Korrin
{
    uioFileSystem::~uioFileSystem() = default;

    void* uioFileSystem::operator new(std::size_t size) { return DAZE::PMalloc(size); }

    void uioFileSystem::operator delete(void* block) { DAZE::PFree(block); }

    uint32_t uioFileSystem::initialize() { return IO_SUCCESS; }

    void uioFileSystem::shutdown() {}

    uint32_t uioFileSystem::open(const char*, uint32_t, bool, uioFileHandle** handle)
    {
        if (handle != nullptr)
            *handle = nullptr;
        return IO_NOT_SUPPORTED;
    }

    uint32_t uioFileSystem::close(uioFileHandle*) { return IO_NOT_SUPPORTED; }

    uint32_t uioFileSystem::getSize(uioFileHandle*, uint64_t*) { return IO_NOT_SUPPORTED; }

    uint32_t uioFileSystem::seek(uioFileHandle*, int64_t, uint32_t) { return IO_NOT_SUPPORTED; }

    uint32_t uioFileSystem::tell(uioFileHandle*, uint64_t*) { return IO_NOT_SUPPORTED; }

    uint32_t uioFileSystem::read(uioFileHandle* handle, void* buffer, uint64_t count, uint64_t offset, uint64_t* bytes, uioSEventSlot* slot)
    {
        uint64_t ignored = 0;
        if (bytes == nullptr)
            bytes = &ignored;
        *bytes = 0;
        if (offset == uioUtilityFileIO::kCurrentPosition)
        {
            if (handle->randomAccess != 0 || slot != nullptr)
                return IO_NO_CURRENT_POSITION;
            return readSync(handle, buffer, count, bytes);
        }
        if (slot != nullptr)
            return readOverlapped(handle, buffer, count, offset, slot);
        // The file pointer is where it was before the read.
        uint64_t position = 0;
        uint32_t code = tell(handle, &position);
        if (code != IO_SUCCESS)
            return code;
        if (offset > static_cast<uint64_t>(INT64_MAX))
            return IO_INVALID_PARAMETER;
        code = seek(handle, static_cast<int64_t>(offset), uioUtilityFileIO::ORIGIN_BEGIN);
        if (code != IO_SUCCESS)
            return code;
        code = readSync(handle, buffer, count, bytes);
        uint32_t back = seek(handle, static_cast<int64_t>(position), uioUtilityFileIO::ORIGIN_BEGIN);
        return code != IO_SUCCESS ? code : back;
    }

    uint32_t uioFileSystem::getOverlappedResult(uioFileHandle*, uioSEventSlot*, uint64_t* bytes)
    {
        if (bytes != nullptr)
            *bytes = 0;
        return IO_NOT_SUPPORTED;
    }

    uint32_t uioFileSystem::write(uioFileHandle*, const void*, uint64_t) { return IO_NOT_SUPPORTED; }

    uint32_t uioFileSystem::makeDirectory(const char*) { return IO_NOT_SUPPORTED; }

    uint32_t uioFileSystem::getFileStat(const char*, uprFileStat*) { return IO_NOT_SUPPORTED; }

    void uioFileSystem::buildWidePath(char16_t*, const char*, uint32_t) {}

    DAZE::PSeekableStream* uioFileSystem::openStream(uioFileHandle* handle, uioEPriority priority, const char* name, const char* directory,
                                                     bool readFlag)
    {
        if (handle == nullptr || handle->fileSystem != this)
            return nullptr;
        return createStream(handle, priority, name, directory, readFlag);
    }

    DAZE::PSeekableStream* uioFileSystem::createStream(uioFileHandle* handle, uioEPriority priority, const char* name,
                                                       const char* directory, bool readFlag)
    {
        return new uioFileStream(name, directory, readFlag, kStreamBlockSize, handle->unbuffered != 0, handle, priority);
    }

    uint32_t uioFileSystem::readSync(uioFileHandle*, void*, uint64_t, uint64_t* bytes)
    {
        if (bytes != nullptr)
            *bytes = 0;
        return IO_NOT_SUPPORTED;
    }

    uint32_t uioFileSystem::readOverlapped(uioFileHandle*, void*, uint64_t, uint64_t, uioSEventSlot*) { return IO_NOT_SUPPORTED; }

    void uioFileSystem::assignFileId(uioFileHandle* handle) { handle->fileId = ++m_fileIdCounter; }
}
