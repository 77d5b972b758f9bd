// The files below a root folder: system paths built from engine paths, opens by mode with their
// result codes, reads (at the position, at an offset, overlapped), writes, seeks, folders and file
// information through the platform's file service.
#include "Common/UtilityFileIO/uioWin32FileSystem.h"

#include "Common/UtilityFileIO/uioFileOperation.h"
#include "Common/UtilityFileIO/uioMediaDriver.h"
#include "Common/UtilityPathResolver/uprFileStat.h"
#include "Platform/Event/pltEvent.h"
#include "Platform/File/pltFile.h"
#include "Platform/Memory/pltVirtualMemory.h"
#include "Platform/System/pltSystemInfo.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <cstring>
#include <string>

namespace Korrin
{
    namespace
    {
        constexpr char kSeparator = '/';
        constexpr char kOtherSeparator = '\\';

        bool isSeparator(char c) { return c == kSeparator || c == kOtherSeparator; }

        std::string currentFolder()
        {
            std::string folder;
            if (!Platform::currentDirectory(folder))
                folder.clear();
            return folder;
        }

        char* copyText(const std::string& text)
        {
            auto* copy = static_cast<char*>(DAZE::PMalloc(text.size() + 1));
            std::memcpy(copy, text.c_str(), text.size() + 1);
            return copy;
        }

        // Narrow text to 16-bit text, byte by byte (paths of the data are ASCII).
        void widen(char16_t* out, const char* text, uint32_t length)
        {
            for (uint32_t i = 0; i < length; ++i)
                out[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
        }

        uioFileHandle* newHandle(Platform::FileHandle file, uint64_t size, uioFileSystem* fileSystem, bool randomAccess, bool unbuffered)
        {
            uioFileHandle* handle = uioUtilityFileIO::s_createHandle();
            handle->systemHandle = file;
            handle->size = size;
            handle->fileSystem = fileSystem;
            handle->randomAccess = randomAccess ? 1 : 0;
            handle->unbuffered = unbuffered ? 1 : 0;
            return handle;
        }
    }

    uioWin32FileSystem::uioWin32FileSystem(uioMediaDriver* driver, const char16_t* root)
    {
        m_driver = driver;
        std::string narrow;
        if (root != nullptr)
        {
            for (const char16_t* c = root; *c != 0; ++c)
                narrow += *c < 0x80 ? static_cast<char>(*c) : '?';
        }
        setRoot(root != nullptr ? narrow.c_str() : nullptr);
    }

    uioWin32FileSystem::uioWin32FileSystem(uioMediaDriver* driver, const char* root)
    {
        m_driver = driver;
        setRoot(root);
    }

    uioWin32FileSystem::~uioWin32FileSystem()
    {
        DAZE::PFree(m_narrowRoot);
        DAZE::PFree(m_wideRoot);
    }

    void uioWin32FileSystem::setRoot(const char* root)
    {
        // The system cannot tell a drive's bytes per sector here; unbuffered reads use the default.
        m_sectorSize = kDefaultSectorSize;
        std::string text = root != nullptr ? root : "./";
        if (!text.empty() && text[0] == '.')
        {
            // Relative: the current folder at the time of each request goes in front.
            m_relativeRoot = 1;
            text.erase(0, 1);
        }
        for (char& c : text)
        {
            if (c == kOtherSeparator)
                c = kSeparator;
        }
        m_rootLength = static_cast<uint32_t>(text.size());
        m_narrowRoot = copyText(text);
        m_wideRoot = static_cast<char16_t*>(DAZE::PMalloc((text.size() + 1) * sizeof(char16_t)));
        widen(m_wideRoot, text.c_str(), m_rootLength);
        m_wideRoot[m_rootLength] = 0;
    }

    bool uioWin32FileSystem::s_staysBelowRoot(const char* path)
    {
        if (path == nullptr)
            return true;
        int64_t depth = 0;
        const char* c = path;
        while (*c != 0)
        {
            while (isSeparator(*c))
                ++c;
            const char* start = c;
            while (*c != 0 && !isSeparator(*c))
                ++c;
            std::size_t length = std::size_t(c - start);
            if (length == 2 && start[0] == '.' && start[1] == '.')
            {
                if (--depth < 0)
                    return false;
            }
            else if (length != 0 && !(length == 1 && start[0] == '.'))
                ++depth;
        }
        return true;
    }

    uint32_t uioWin32FileSystem::getPathLength(const char* path)
    {
        uint64_t length = std::strlen(path) + 4 + m_rootLength;
        // The current folder stands in for the '.' the root began with.
        if (m_relativeRoot != 0)
            length += currentFolder().size() - 1;
        return length > 0xFFFFFFF0ull ? 0xFFFFFFF0u : static_cast<uint32_t>(length);
    }

    void uioWin32FileSystem::buildNarrowPath(char* out, const char* path, uint32_t length)
    {
        std::string text;
        if (m_relativeRoot != 0)
            text = currentFolder();
        text += m_narrowRoot;
        std::size_t junction = text.size();
        text += path;
        // Separators of the path become this platform's; runs of them from the junction on are one.
        std::size_t write = junction > 0 ? junction - 1 : 0;
        for (std::size_t read = write; read < text.size(); ++read)
        {
            char c = isSeparator(text[read]) ? kSeparator : text[read];
            if (c == kSeparator && write > 0 && text[write - 1] == kSeparator && write >= junction)
                continue;
            text[write++] = c;
        }
        text.resize(write);
        std::size_t copied = text.size() < length ? text.size() : length;
        std::memcpy(out, text.c_str(), copied);
        std::memset(out + copied, 0, length + 1 - copied);
    }

    void uioWin32FileSystem::buildWidePath(char16_t* out, const char* path, uint32_t length)
    {
        std::string narrow(length + 1, '\0');
        buildNarrowPath(narrow.data(), path, length);
        widen(out, narrow.c_str(), length + 1);
    }

    uint32_t uioWin32FileSystem::normalisePath(char* path, uint32_t length)
    {
        for (uint32_t i = 0; i < length && path[i] != 0; ++i)
        {
            if (path[i] == kOtherSeparator)
                path[i] = kSeparator;
        }
        return length;
    }

    char* uioWin32FileSystem::systemPath(const char* path)
    {
        if (!s_staysBelowRoot(path))
            return nullptr;
        uint32_t length = getPathLength(path);
        auto* out = static_cast<char*>(DAZE::PMalloc(std::size_t(length) + 1));
        buildNarrowPath(out, path, length);
        return out;
    }

    uint32_t uioWin32FileSystem::open(const char* path, uint32_t mode, bool randomAccess, uioFileHandle** handle)
    {
        if (handle == nullptr)
            return IO_SYSTEM_FAILURE;
        *handle = nullptr;
        if (path == nullptr)
            return IO_NULL_PATH;
        if (mode > uioUtilityFileIO::MODE_APPEND)
            return IO_NOT_SUPPORTED;
        // A path that would leave the root names no file of this file system.
        char* built = systemPath(path);
        if (built == nullptr)
            return IO_FILE_NOT_FOUND;

        uint32_t code = IO_SUCCESS;
        if (mode == uioUtilityFileIO::MODE_READ || mode == uioUtilityFileIO::MODE_READ_UNBUFFERED)
        {
            bool unbuffered = mode == uioUtilityFileIO::MODE_READ_UNBUFFERED;
            uint32_t flags = unbuffered ? Platform::kFileFlagNoBuffering | Platform::kFileFlagOverlapped : 0;
            Platform::FileHandle file = Platform::createFile(built, Platform::kFileGenericRead, Platform::kFileOpenExisting, flags);
            uint64_t size = 0;
            if (file == Platform::kInvalidFileHandle)
                code = IO_FILE_NOT_FOUND;
            else if (!Platform::getFileSize(file, &size))
            {
                Platform::closeFile(file);
                code = IO_SYSTEM_FAILURE;
            }
            else
                *handle = newHandle(file, size, this, randomAccess, unbuffered);
        }
        else
        {
            uint32_t access = mode == uioUtilityFileIO::MODE_APPEND ? Platform::kFileAppendData : Platform::kFileGenericWrite;
            Platform::FileHandle file = Platform::createFile(built, access, Platform::kFileOpenAlways, 0);
            if (file == Platform::kInvalidFileHandle)
            {
                Platform::FileHandle reader = Platform::createFile(built, Platform::kFileGenericRead, Platform::kFileOpenExisting, 0);
                if (reader == Platform::kInvalidFileHandle)
                    code = IO_FILE_NOT_FOUND;
                else
                {
                    Platform::closeFile(reader);
                    code = IO_WRITE_REFUSED;
                }
            }
            else
                *handle = newHandle(file, 0, this, randomAccess, false);
        }
        DAZE::PFree(built);
        if (*handle != nullptr)
            assignFileId(*handle);
        return code;
    }

    uint32_t uioWin32FileSystem::close(uioFileHandle* handle)
    {
        if (handle == nullptr)
            return uioUtilityFileIO::IO_NULL_HANDLE;
        Platform::FileHandle file = handle->systemHandle;
        // Files opened to read or to append refuse the cut, as they do on the system, and keep their
        // content; a file rewritten in mode 2 ends where the writing ended.
        bool cut = Platform::setEndOfFile(file) || Platform::lastFileError() == Platform::kErrorAccessDenied;
        bool closed = Platform::closeFile(file);
        uioUtilityFileIO::s_freeHandle(handle);
        return cut && closed ? IO_SUCCESS : IO_SYSTEM_FAILURE;
    }

    uint32_t uioWin32FileSystem::getSize(uioFileHandle* handle, uint64_t* size)
    {
        if (size != nullptr)
            *size = handle->size;
        return IO_SUCCESS;
    }

    uint32_t uioWin32FileSystem::seek(uioFileHandle* handle, int64_t offset, uint32_t origin)
    {
        if (Platform::setFilePointer(handle->systemHandle, offset, origin, nullptr))
            return IO_SUCCESS;
        uint32_t error = Platform::lastFileError();
        return error == Platform::kErrorInvalidParameter || error == Platform::kErrorNegativeSeek ? IO_INVALID_PARAMETER
                                                                                                  : IO_SYSTEM_FAILURE;
    }

    uint32_t uioWin32FileSystem::tell(uioFileHandle* handle, uint64_t* position)
    {
        uint64_t at = 0;
        if (!Platform::setFilePointer(handle->systemHandle, 0, Platform::kFileCurrent, &at))
            return IO_SYSTEM_FAILURE;
        if (position != nullptr)
            *position = at;
        return IO_SUCCESS;
    }

    uint32_t uioWin32FileSystem::readSync(uioFileHandle* handle, void* buffer, uint64_t count, uint64_t* bytes)
    {
        if (bytes != nullptr)
            *bytes = 0;
        if (count >= kMaxTransfer)
            return IO_READ_TOO_LARGE;
        uint32_t read = 0;
        if (!Platform::readFile(handle->systemHandle, buffer, static_cast<uint32_t>(count), &read))
        {
            if (bytes != nullptr)
                *bytes = read;
            return Platform::lastFileError() == Platform::kErrorInvalidParameter ? IO_INVALID_PARAMETER : IO_SYSTEM_FAILURE;
        }
        if (bytes != nullptr)
            *bytes = read;
        return IO_SUCCESS;
    }

    uint32_t uioWin32FileSystem::readOverlapped(uioFileHandle* handle, void* buffer, uint64_t count, uint64_t offset, uioSEventSlot* slot)
    {
        if (count >= kMaxTransfer)
            return IO_READ_TOO_LARGE;
        slot->overlapped = Platform::pltOverlapped();
        slot->overlapped.offset = offset;
        slot->overlapped.event = slot->event;
        if (slot->event != nullptr)
            Platform::resetEvent(static_cast<Platform::pltHandle>(slot->event));
        if (Platform::readFileOverlapped(handle->systemHandle, buffer, static_cast<uint32_t>(count), &slot->overlapped))
            return IO_SUCCESS;
        uint32_t error = Platform::lastFileError();
        if (error == Platform::kErrorIoPending)
            return IO_SUCCESS;
        return error == Platform::kErrorInvalidParameter ? IO_INVALID_PARAMETER : IO_SYSTEM_FAILURE;
    }

    uint32_t uioWin32FileSystem::getOverlappedResult(uioFileHandle* handle, uioSEventSlot* slot, uint64_t* bytes)
    {
        uint64_t transferred = 0;
        bool done = Platform::getOverlappedResult(handle->systemHandle, &slot->overlapped, &transferred);
        if (bytes != nullptr)
            *bytes = transferred;
        return done ? IO_SUCCESS : IO_SYSTEM_FAILURE;
    }

    uint32_t uioWin32FileSystem::write(uioFileHandle* handle, const void* buffer, uint64_t count)
    {
        if (count >= kMaxTransfer)
            return IO_WRITE_TOO_LARGE;
        if (!Platform::writeFile(handle->systemHandle, buffer, static_cast<uint32_t>(count), nullptr))
            return IO_SYSTEM_FAILURE;
        return IO_SUCCESS;
    }

    uint32_t uioWin32FileSystem::makeDirectory(const char* path)
    {
        if (path == nullptr)
            return IO_NULL_PATH;
        char* built = systemPath(path);
        if (built == nullptr)
            return IO_PATH_NOT_FOUND;
        bool made = Platform::createDirectory(built);
        uint32_t error = Platform::lastFileError();
        DAZE::PFree(built);
        if (made)
            return IO_SUCCESS;
        switch (error)
        {
        case Platform::kErrorFileNotFound:
            return IO_FILE_NOT_FOUND;
        case Platform::kErrorPathNotFound:
            return IO_PATH_NOT_FOUND;
        case Platform::kErrorAlreadyExists:
            return IO_ALREADY_EXISTS;
        default:
            return IO_SYSTEM_FAILURE;
        }
    }

    uint32_t uioWin32FileSystem::getFileStat(const char* path, uprFileStat* stat)
    {
        uioFileHandle* handle = nullptr;
        uint32_t code = open(path, uioUtilityFileIO::MODE_READ, false, &handle);
        if (code != IO_SUCCESS)
            return code;
        uint64_t creation = 0;
        uint64_t lastAccess = 0;
        uint64_t lastWrite = 0;
        bool timed = Platform::getFileTime(handle->systemHandle, &creation, &lastAccess, &lastWrite);
        if (timed && stat != nullptr)
        {
            stat->size = handle->size;
            stat->lastAccessTime = lastAccess;
            stat->lastWriteTime = lastWrite;
            stat->creationTime = creation;
        }
        close(handle);
        return timed ? IO_SUCCESS : IO_SYSTEM_FAILURE;
    }
}
