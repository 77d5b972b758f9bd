// uprSource: the base of the path resolver's sources. A source indexes the data files it can deliver
// by bare lower-case name and opens them through a file system of the file layer.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"

#include <cstddef>
#include <cstdint>

struct uprFileStat;

namespace DAZE
{
    class PSeekableStream;
}

namespace Korrin
{
    class uioFileOperation;
    class uioFileSystem;
    struct uioFileHandle;
    struct uprFileInfo;

    class CC_API uprSource
    {
    public:
        enum : uint32_t
        {
            KIND_DIRECTORY = 0,
            KIND_ARCHIVE = 1,
        };

        // Next link null, enabled.
        uprSource(uint32_t kind, uint32_t priority, uioFileSystem* fileSystem, const char* name);
        uprSource(const uprSource&) = delete;
        uprSource& operator=(const uprSource&) = delete;
        virtual ~uprSource();

        // Rebuilds the index; false on failure.
        virtual bool refresh() = 0;
        virtual bool fileExists(CommonCore::ccFileNameRef name) = 0;
        // Appends every indexed name that ends with the suffix (case-sensitive).
        virtual void listFiles(const char* suffix, CommonCore::ccVector<const char*>& names) = 0;
        // A null prefix or suffix is no condition.
        virtual void listFiles(const char* prefix, const char* suffix, CommonCore::ccVector<const char*>& names) = 0;
        virtual bool getFileStat(CommonCore::ccFileNameRef name, uprFileStat* stat, bool useCache) = 0;
        // A stream to read the file; the caller owns it.
        virtual DAZE::PSeekableStream* openFile(CommonCore::ccFileNameRef name) = 0;
        // directory (when given) receives where the file lies.
        virtual uioFileOperation* openFileAsync(const uioSRequestDescriptor& request, CommonCore::ccFileNameRef name,
                                                const char** directory) = 0;
        // True on success, with the handle written.
        virtual bool openFileSync(const uioSRequestDescriptor& request, CommonCore::ccFileNameRef name, uioFileHandle** handle,
                                  const char** directory) = 0;
        // The name of the file stored at a byte offset of an open file; only packs answer.
        virtual const char* getFileNameAtOffset(uioFileHandle* handle, uint64_t offset);
        // Directory sources only; the base answers false, true and null.
        virtual bool refreshOneDirectory(const char* path);
        virtual bool refreshOneFile(CommonCore::ccFileNameRef file, const char* directory);
        virtual const uprFileInfo* getFileInfo(CommonCore::ccFileNameRef name);

        uprSource* getNext() const { return m_next; }
        void setNext(uprSource* next) { m_next = next; }
        uint32_t getKind() const { return m_kind; }
        uint32_t getPriority() const { return m_priority; }
        uioFileSystem* getFileSystem() const { return m_fileSystem; }
        const char* getName() const { return m_name.c_str(); }
        bool isEnabled() const { return m_enabled != 0; }
        void setEnabled(bool enabled) { m_enabled = enabled ? 1 : 0; }

        // Sources live on the common library's memory (memoryAlloc / memoryFree): the resolver frees
        // the sources it owns that way. A refused allocation gives null (no exception).
        static void* operator new(std::size_t size) noexcept;
        static void operator delete(void* block);

    protected:
        friend class uprPathResolver;

        // The test of listFiles: the name starts with the prefix and ends with the suffix (both
        // case-sensitive; a null one is no condition).
        static bool matchesListFilter(const char* name, const char* prefix, const char* suffix);

        uprSource* m_next = nullptr;
        uint32_t m_kind;
        uint32_t m_priority;
        uioFileSystem* m_fileSystem;
        CommonCore::ccString m_name;
        uint8_t m_enabled = 1;
    };
}
