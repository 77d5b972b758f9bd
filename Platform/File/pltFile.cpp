// Files over POSIX descriptors. Handles are the descriptors this service opened, tracked so that
// a stale or foreign handle is refused (invalid handle) instead of reaching another file.
#include "Platform/File/pltFile.h"

#include "Platform/Event/pltEvent.h"
#include "Platform/Memory/pltVirtualMemory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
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
        thread_local uint64_t t_writeFaultAfter = ~static_cast<uint64_t>(0);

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
            case EEXIST:
                return kErrorAlreadyExists;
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

        // Seconds and nanoseconds since 1970 as 100-ns units since 1601.
        uint64_t toFileTime(int64_t seconds, int64_t nanoseconds)
        {
            constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
            int64_t ticks = (seconds + kSecondsFrom1601To1970) * 10000000LL + nanoseconds / 100;
            return ticks < 0 ? 0 : static_cast<uint64_t>(ticks);
        }
    }

    FileHandle createFile(const char* path, uint32_t access, uint32_t disposition) { return createFile(path, access, disposition, 0); }

    FileHandle createFile(const char* path, uint32_t access, uint32_t disposition, uint32_t fileFlags)
    {
        int flags = O_CLOEXEC;
        bool read = (access & kFileGenericRead) != 0;
        bool append = (access & kFileAppendData) != 0;
        bool write = (access & kFileGenericWrite) != 0 || append;
        if (path == nullptr || (!read && !write) || (access & ~(kFileGenericRead | kFileGenericWrite | kFileAppendData)) != 0 ||
            (fileFlags & ~(kFileFlagNoBuffering | kFileFlagOverlapped)) != 0)
        {
            t_lastError = kErrorInvalidParameter;
            return kInvalidFileHandle;
        }
        flags |= read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
        // Append access without the general write right: every write lands at the end.
        if (append && (access & kFileGenericWrite) == 0)
            flags |= O_APPEND;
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
            uint32_t chunk = count - done;
            if (t_writeFaultAfter != ~static_cast<uint64_t>(0))
            {
                if (t_writeFaultAfter == 0)
                {
                    t_lastError = kErrorDiskFull;
                    if (written != nullptr)
                        *written = done;
                    return false;
                }
                if (chunk > t_writeFaultAfter)
                    chunk = static_cast<uint32_t>(t_writeFaultAfter);
            }
            ssize_t n = ::write(fd, at + done, chunk);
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
            if (t_writeFaultAfter != ~static_cast<uint64_t>(0))
                t_writeFaultAfter -= static_cast<uint64_t>(n);
        }
        if (written != nullptr)
            *written = done;
        t_lastError = kErrorSuccess;
        return true;
    }

    void setWriteFaultAfter(uint64_t bytes) { t_writeFaultAfter = bytes; }

    bool flushFileBuffers(FileHandle file)
    {
        int fd = descriptorOf(file);
        if (fd < 0)
            return false;
        if (::fsync(fd) != 0)
        {
            t_lastError = translateErrno(errno, nullptr);
            return false;
        }
        t_lastError = kErrorSuccess;
        return true;
    }

    bool deleteFile(const char* path)
    {
        if (path == nullptr)
        {
            t_lastError = kErrorInvalidParameter;
            return false;
        }
        if (isDirectory(path))
        {
            t_lastError = kErrorAccessDenied;
            return false;
        }
        if (::unlink(path) != 0)
        {
            t_lastError = translateErrno(errno, path);
            return false;
        }
        t_lastError = kErrorSuccess;
        return true;
    }

    bool moveFileReplace(const char* from, const char* to)
    {
        if (from == nullptr || to == nullptr)
        {
            t_lastError = kErrorInvalidParameter;
            return false;
        }
        if (isDirectory(to))
        {
            t_lastError = kErrorAccessDenied;
            return false;
        }
        if (::rename(from, to) != 0)
        {
            t_lastError = translateErrno(errno, from);
            return false;
        }
        t_lastError = kErrorSuccess;
        return true;
    }

    bool setEndOfFile(FileHandle file)
    {
        int fd = descriptorOf(file);
        if (fd < 0)
            return false;
        // As the system does, a handle without the general write right (read only, or append only)
        // cannot move the end of its file.
        int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || (flags & O_APPEND) != 0)
        {
            t_lastError = kErrorAccessDenied;
            return false;
        }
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

    bool readFile(FileHandle file, void* buffer, uint32_t count, uint32_t* read)
    {
        if (read != nullptr)
            *read = 0;
        int fd = descriptorOf(file);
        if (fd < 0)
            return false;
        if (buffer == nullptr && count != 0)
        {
            t_lastError = kErrorInvalidParameter;
            return false;
        }
        uint8_t* at = static_cast<uint8_t*>(buffer);
        uint32_t done = 0;
        while (done < count)
        {
            ssize_t n = ::read(fd, at + done, count - done);
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                // A handle this service opened is bad for reading only when it lacks the read right.
                t_lastError = errno == EBADF ? kErrorAccessDenied : translateErrno(errno, nullptr);
                if (read != nullptr)
                    *read = done;
                return false;
            }
            if (n == 0)
                break;
            done += static_cast<uint32_t>(n);
        }
        if (read != nullptr)
            *read = done;
        t_lastError = kErrorSuccess;
        return true;
    }

    bool readFileOverlapped(FileHandle file, void* buffer, uint32_t count, pltOverlapped* overlapped)
    {
        int fd = descriptorOf(file);
        if (fd < 0)
            return false;
        if (overlapped == nullptr || (buffer == nullptr && count != 0) || overlapped->offset > static_cast<uint64_t>(INT64_MAX))
        {
            t_lastError = kErrorInvalidParameter;
            return false;
        }
        overlapped->transferred = 0;
        overlapped->error = kErrorSuccess;
        overlapped->started = 1;
        uint8_t* at = static_cast<uint8_t*>(buffer);
        uint64_t done = 0;
        while (done < count)
        {
            ssize_t n = ::pread(fd, at + done, count - done, static_cast<off_t>(overlapped->offset + done));
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                overlapped->error = errno == EBADF ? kErrorAccessDenied : translateErrno(errno, nullptr);
                break;
            }
            if (n == 0)
                break;
            done += static_cast<uint64_t>(n);
        }
        overlapped->transferred = done;
        if (overlapped->event != nullptr)
            setEvent(static_cast<pltHandle>(overlapped->event));
        t_lastError = overlapped->error;
        return overlapped->error == kErrorSuccess;
    }

    bool getOverlappedResult(FileHandle file, pltOverlapped* overlapped, uint64_t* transferred)
    {
        if (transferred != nullptr)
            *transferred = 0;
        if (descriptorOf(file) < 0)
            return false;
        if (overlapped == nullptr || overlapped->started == 0)
        {
            t_lastError = kErrorInvalidParameter;
            return false;
        }
        if (transferred != nullptr)
            *transferred = overlapped->transferred;
        t_lastError = overlapped->error;
        return overlapped->error == kErrorSuccess;
    }

    bool setFilePointer(FileHandle file, int64_t distance, uint32_t origin, uint64_t* newPosition)
    {
        int fd = descriptorOf(file);
        if (fd < 0)
            return false;
        int whence = origin == kFileBegin ? SEEK_SET : (origin == kFileCurrent ? SEEK_CUR : (origin == kFileEnd ? SEEK_END : -1));
        if (whence < 0)
        {
            t_lastError = kErrorInvalidParameter;
            return false;
        }
        off_t position = ::lseek(fd, static_cast<off_t>(distance), whence);
        if (position < 0)
        {
            // A target before the start is the system's negative seek; the pointer stays where it was.
            t_lastError = errno == EINVAL ? kErrorNegativeSeek : translateErrno(errno, nullptr);
            return false;
        }
        if (newPosition != nullptr)
            *newPosition = static_cast<uint64_t>(position);
        t_lastError = kErrorSuccess;
        return true;
    }

    bool getFileSize(FileHandle file, uint64_t* size)
    {
        int fd = descriptorOf(file);
        if (fd < 0)
            return false;
        struct stat info;
        if (size == nullptr || ::fstat(fd, &info) != 0)
        {
            t_lastError = size == nullptr ? kErrorInvalidParameter : translateErrno(errno, nullptr);
            return false;
        }
        *size = static_cast<uint64_t>(info.st_size);
        t_lastError = kErrorSuccess;
        return true;
    }

    bool getFileTime(FileHandle file, uint64_t* creation, uint64_t* lastAccess, uint64_t* lastWrite)
    {
        int fd = descriptorOf(file);
        if (fd < 0)
            return false;
        struct statx info;
        if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        {
            t_lastError = translateErrno(errno, nullptr);
            return false;
        }
        const struct statx_timestamp& born = (info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime : info.stx_ctime;
        if (creation != nullptr)
            *creation = toFileTime(born.tv_sec, born.tv_nsec);
        if (lastAccess != nullptr)
            *lastAccess = toFileTime(info.stx_atime.tv_sec, info.stx_atime.tv_nsec);
        if (lastWrite != nullptr)
            *lastWrite = toFileTime(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
        t_lastError = kErrorSuccess;
        return true;
    }

    bool createDirectory(const char* path)
    {
        if (path == nullptr)
        {
            t_lastError = kErrorInvalidParameter;
            return false;
        }
        if (::mkdir(path, 0777) != 0)
        {
            t_lastError = errno == ENOENT ? kErrorPathNotFound : translateErrno(errno, path);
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
