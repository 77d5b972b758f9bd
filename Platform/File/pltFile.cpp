// Files over POSIX descriptors. Handles are the descriptors this service opened, tracked so that
// a stale or foreign handle is refused (invalid handle) instead of reaching another file.
#include "Platform/File/pltFile.h"

#include "Platform/Memory/pltVirtualMemory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace Platform
{
    namespace
    {
        struct Registry
        {
            std::mutex lock;
            std::set<int> open;
        };

        Registry& registry()
        {
            static Registry s_registry;
            return s_registry;
        }

        thread_local uint32_t t_lastError = kErrorSuccess;

        bool isDirectory(const char* path)
        {
            struct stat info;
            return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
        }

        // A missing file is "file not found" when its folder exists and "path not found" otherwise,
        // as the system tells them apart.
        uint32_t missingError(const char* path)
        {
            const char* slash = std::strrchr(path, '/');
            std::string folder = slash == nullptr ? std::string(".") : std::string(path, slash == path ? 1 : std::size_t(slash - path));
            return isDirectory(folder.c_str()) ? kErrorFileNotFound : kErrorPathNotFound;
        }

        uint32_t translateErrno(int err, const char* path)
        {
            switch (err)
            {
            case 0:
                return kErrorSuccess;
            case ENOENT:
                return path != nullptr && path[0] != 0 ? missingError(path) : kErrorPathNotFound;
            case ENOTDIR:
                return kErrorPathNotFound;
            case EMFILE:
            case ENFILE:
                return kErrorTooManyOpenFiles;
            case EACCES:
            case EPERM:
            case EISDIR:
                return kErrorAccessDenied;
            case EBADF:
                return kErrorInvalidHandle;
            case EROFS:
                return kErrorWriteProtect;
            case ENOSPC:
            case EDQUOT:
                return kErrorDiskFull;
            case ENAMETOOLONG:
                return kErrorFilenameTooLong;
            case EINVAL:
                return kErrorInvalidParameter;
            default:
                return kErrorGenFailure;
            }
        }

        // The descriptor of a handle this service opened, or -1 (the last error is then set).
        int descriptorOf(FileHandle file)
        {
            Registry& r = registry();
            std::lock_guard<std::mutex> guard(r.lock);
            if (file > static_cast<FileHandle>(INT32_MAX) || r.open.count(static_cast<int>(file)) == 0)
            {
                t_lastError = kErrorInvalidHandle;
                return -1;
            }
            return static_cast<int>(file);
        }
    }

    FileHandle createFile(const char* path, uint32_t access, uint32_t disposition)
    {
        int flags = O_CLOEXEC;
        bool read = (access & kFileGenericRead) != 0;
        bool write = (access & kFileGenericWrite) != 0;
        if (path == nullptr || (!read && !write) || (access & ~(kFileGenericRead | kFileGenericWrite)) != 0)
        {
            t_lastError = kErrorInvalidParameter;
            return kInvalidFileHandle;
        }
        flags |= read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
        if (disposition == kFileOpenAlways)
            flags |= O_CREAT;
        else if (disposition != kFileOpenExisting)
        {
            t_lastError = kErrorInvalidParameter;
            return kInvalidFileHandle;
        }

        int fd;
        do
            fd = ::open(path, flags, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
        {
            t_lastError = translateErrno(errno, path);
            return kInvalidFileHandle;
        }
        // The system opens files only: a folder opened for reading is refused like one opened for writing.
        struct stat info;
        if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))
        {
            ::close(fd);
            t_lastError = kErrorAccessDenied;
            return kInvalidFileHandle;
        }

        Registry& r = registry();
        {
            std::lock_guard<std::mutex> guard(r.lock);
            r.open.insert(fd);
        }
        t_lastError = kErrorSuccess;
        return static_cast<FileHandle>(fd);
    }

    bool writeFile(FileHandle file, const void* data, uint32_t count, uint32_t* written)
    {
        if (written != nullptr)
            *written = 0;
        int fd = descriptorOf(file);
        if (fd < 0)
            return false;
        if (data == nullptr && count != 0)
        {
            t_lastError = kErrorInvalidParameter;
            return false;
        }
        const char* at = static_cast<const char*>(data);
        uint32_t done = 0;
        while (done < count)
        {
            ssize_t n = ::write(fd, at + done, count - done);
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                // A handle this service opened is bad for writing only when it lacks the write right.
                t_lastError = errno == EBADF ? kErrorAccessDenied : translateErrno(errno, nullptr);
                if (written != nullptr)
                    *written = done;
                return false;
            }
            done += static_cast<uint32_t>(n);
        }
        if (written != nullptr)
            *written = done;
        t_lastError = kErrorSuccess;
        return true;
    }

    bool setEndOfFile(FileHandle file)
    {
        int fd = descriptorOf(file);
        if (fd < 0)
            return false;
        off_t position = ::lseek(fd, 0, SEEK_CUR);
        if (position < 0 || ::ftruncate(fd, position) != 0)
        {
            t_lastError = translateErrno(errno, nullptr);
            return false;
        }
        t_lastError = kErrorSuccess;
        return true;
    }

    bool closeFile(FileHandle file)
    {
        int fd = descriptorOf(file);
        if (fd < 0)
            return false;
        {
            Registry& r = registry();
            std::lock_guard<std::mutex> guard(r.lock);
            r.open.erase(fd);
        }
        // The descriptor is released even when close reports an error; the handle is gone either way.
        if (::close(fd) != 0 && errno != EINTR)
        {
            t_lastError = translateErrno(errno, nullptr);
            return false;
        }
        t_lastError = kErrorSuccess;
        return true;
    }

    uint32_t lastFileError() { return t_lastError; }

    std::size_t openFileCount()
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        return r.open.size();
    }
}
