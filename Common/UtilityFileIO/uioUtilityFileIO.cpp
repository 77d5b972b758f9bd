// Opening a file of a file system as a stream to write: the stream hands every write to the file
// system at once and closes the file (cutting it where the writing ended) on close or deletion.
#include "Common/UtilityFileIO/uioUtilityFileIO.h"

#include "Common/CommonCore/ccString.h"
#include "Common/UtilityFileIO/uioFileSystem.h"
#include "SceneCore/Core/DAZEStream.h"

namespace Korrin
{
    namespace
    {
        // A write-only stream over a file handle: nothing can be read, and the position is the number
        // of bytes written so far.
        class uioWriteStream final : public DAZE::PSeekableStream
        {
        public:
            uioWriteStream(const char* name, const char* directory, uioFileHandle* handle)
                : PSeekableStream(name, directory, false), m_handle(handle)
            {
            }
            ~uioWriteStream() override { close(); }

            uint64_t read(void*, uint64_t) override { return 0; }
            bool skip(uint64_t) override { return false; }
            bool write(const void* data, uint64_t count) override
            {
                if (m_handle == nullptr || m_handle->fileSystem->write(m_handle, data, count) != uioFileSystem::IO_SUCCESS)
                    return false;
                m_written += count;
                return true;
            }
            DAZE::PResult peek(void*, uint64_t count, uint64_t* copied) override
            {
                if (copied != nullptr)
                    *copied = 0;
                return count == 0 ? DAZE::PE_NO_ERROR : DAZE::PE_INSUFFICIENT_DATA;
            }
            bool close() override
            {
                if (m_handle == nullptr)
                    return false;
                uioFileHandle* handle = m_handle;
                m_handle = nullptr;
                return handle->fileSystem->close(handle) == uioFileSystem::IO_SUCCESS;
            }
            bool isOpen() override { return m_handle != nullptr; }
            uint64_t getSize() override { return m_written; }
            uint64_t getPosition() override { return m_written; }
            // The file is written in one pass from its start.
            bool seek(int64_t, uint64_t*, uint32_t) override { return false; }

        private:
            uioFileHandle* m_handle;
            uint64_t m_written = 0;
        };
    }

    DAZE::PSeekableStream* uioUtilityFileIO::s_openWriteStream(uioFileSystem* fileSystem, const char* fileName, const char* directory,
                                                       uint32_t mode, uioEPriority priority)
    {
        if (fileSystem == nullptr || fileName == nullptr)
            return nullptr;
        CommonCore::ccString path(directory);
        path += "/";
        path += fileName;
        uioFileHandle* handle = nullptr;
        if (fileSystem->open(path.c_str(), mode, &handle) != uioFileSystem::IO_SUCCESS)
            return nullptr;
        handle->priority = priority;
        return new uioWriteStream(fileName, directory, handle);
    }
}
