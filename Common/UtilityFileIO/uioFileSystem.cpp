// The plain-file file system: paths below a root folder, opened, written and closed through the
// platform's file service.
#include "Common/UtilityFileIO/uioFileSystem.h"

#include "Common/CommonCore/ccStringUtil.h"
#include "Platform/File/pltFile.h"
#include "SceneCore/Core/PMemoryManager.h"

using CommonCore::ccString;
using CommonCore::ccStringUtil;

namespace Korrin
{
    uioFileSystem::uioFileSystem(const char* root) : m_root(root != nullptr && root[0] != 0 ? root : "./")
    {
        ccStringUtil::normalizeSeparators(m_root);
    }

    void uioFileSystem::buildPath(ccString& out, const char* path) const
    {
        out = m_root;
        uint32_t junction = out.len();
        out += path;
        ccStringUtil::normalizeSeparators(out);

        // The separator that ends the root and one that starts the path make one run.
        char* text = out.getBuffer();
        uint32_t length = out.len();
        uint32_t write = junction > 0 ? junction - 1 : 0;
        for (uint32_t read = write; read < length; ++read)
        {
            if (text[read] == '/' && write > 0 && text[write - 1] == '/' && write >= junction)
                continue;
            text[write++] = text[read];
        }
        if (write != length)
            out.forceLen(write);
    }

    uint32_t uioFileSystem::open(const char* path, uint32_t mode, uioFileHandle** handle)
    {
        if (handle == nullptr)
            return IO_SYSTEM_FAILURE;
        *handle = nullptr;
        if (path == nullptr)
            return IO_NULL_PATH;
        if (mode != MODE_WRITE)
            return IO_NOT_SUPPORTED;

        ccString systemPath;
        buildPath(systemPath, path);
        Platform::FileHandle file = Platform::createFile(systemPath.c_str(), Platform::kFileGenericWrite, Platform::kFileOpenAlways);
        if (file == Platform::kInvalidFileHandle)
        {
            Platform::FileHandle reader = Platform::createFile(systemPath.c_str(), Platform::kFileGenericRead, Platform::kFileOpenExisting);
            if (reader == Platform::kInvalidFileHandle)
                return IO_FILE_NOT_FOUND;
            Platform::closeFile(reader);
            return IO_WRITE_REFUSED;
        }

        auto* created = static_cast<uioFileHandle*>(DAZE::PMalloc(sizeof(uioFileHandle)));
        if (created == nullptr)
        {
            Platform::closeFile(file);
            return IO_SYSTEM_FAILURE;
        }
        created->systemHandle = file;
        created->fileSystem = this;
        created->priority = 0;
        *handle = created;
        return IO_SUCCESS;
    }

    uint32_t uioFileSystem::write(uioFileHandle* handle, const void* buffer, uint64_t count)
    {
        if (handle == nullptr)
            return IO_NULL_HANDLE;
        if (count >= MAX_WRITE)
            return IO_WRITE_TOO_LARGE;
        if (!Platform::writeFile(handle->systemHandle, buffer, static_cast<uint32_t>(count), nullptr))
            return IO_SYSTEM_FAILURE;
        return IO_SUCCESS;
    }

    uint32_t uioFileSystem::close(uioFileHandle* handle)
    {
        if (handle == nullptr)
            return IO_NULL_HANDLE;
        bool cut = Platform::setEndOfFile(handle->systemHandle);
        bool closed = Platform::closeFile(handle->systemHandle);
        DAZE::PFree(handle);
        return cut && closed ? IO_SUCCESS : IO_SYSTEM_FAILURE;
    }
}
