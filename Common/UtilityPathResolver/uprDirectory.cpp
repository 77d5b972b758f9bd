// Directory sources: scanning root directories depth first through the platform's folder listings,
// the index of files by name and the set of directory texts they share, and the file operations that
// open an indexed file below its directory.
#include "Common/UtilityPathResolver/uprDirectory.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/UtilityFileIO/uioFileSystem.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "Platform/File/pltFindFile.h"
#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PFreeList.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <cstring>
#include <new>

namespace Korrin
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/UtilityPathResolver/uprDirectory";

        bool isSeparator(char c) { return c == '/' || c == '\\'; }

        bool endsWithSeparator(const char* text, uint32_t length) { return length > 0 && isSeparator(text[length - 1]); }

        // Requests without a caller's descriptor: priority 1, no notification, user value 0.
        uioSRequestDescriptor defaultRequest()
        {
            uioSRequestDescriptor request;
            request.priority = 1;
            return request;
        }

        // After the part up to and including the first ':', none of ':' '*' '?' '"' '<' '>' '|'.
        bool isWellFormedPath(const char* path)
        {
            const char* colon = std::strchr(path, ':');
            const char* rest = colon != nullptr ? colon + 1 : path;
            return std::strpbrk(rest, ":*?\"<>|") == nullptr;
        }

        // The path lower-cased with '/' separators, without one leading '/'.
        void normaliseCallerPath(const char* path, CommonCore::ccString& out)
        {
            out = path != nullptr ? path : "";
            CommonCore::ccStringUtil::normalizePath(out);
            if (out.len() > 0 && out[0u] == '/')
                out.remove(0, 1);
        }

        // The root covers the path when the path starts with it and goes on with '/' or ends there.
        bool covers(const char* root, const CommonCore::ccString& path)
        {
            CommonCore::ccString normalised;
            normaliseCallerPath(root, normalised);
            uint32_t length = normalised.len();
            if (path.len() < length || std::strncmp(path.c_str(), normalised.c_str(), length) != 0)
                return false;
            return path.len() == length || path[length] == '/';
        }

    }

    // The relative directory D and the base path B of a scan, each kScanBufferSize characters, with
    // their current lengths; the recursion appends to them and cuts them back.
    struct uprDirectory::ScanBuffers
    {
        char* directory;
        uint32_t directoryLength;
        char* base;
        uint32_t baseLength;

        bool appendDirectory(const char* text, uint32_t length)
        {
            if (uint64_t(directoryLength) + length >= kScanBufferSize)
                return false;
            std::memcpy(directory + directoryLength, text, length);
            directoryLength += length;
            directory[directoryLength] = 0;
            return true;
        }
        void cutDirectory(uint32_t length)
        {
            directoryLength = length;
            directory[length] = 0;
        }
        void cutBase(uint32_t length)
        {
            baseLength = length;
            base[length] = 0;
        }
    };

    uprDirectory::uprDirectory(uint32_t priority, uioFileSystem* fileSystem, const char* name)
        : uprSource(KIND_DIRECTORY, priority, fileSystem, name)
    {
    }

    uprDirectory::~uprDirectory()
    {
        while (RootRecord* root = m_firstRoot)
        {
            m_firstRoot = root->next;
            CommonCore::memoryStringFree(root->text, kSourceFile, __LINE__);
            DAZE::PFree(root);
        }
        m_lastRoot = nullptr;
        clearIndex();
    }

    bool uprDirectory::s_staysBelowRoots(const char* path)
    {
        if (path == nullptr)
            return true;
        if (isSeparator(path[0]) || std::strchr(path, ':') != nullptr)
            return false;
        const char* component = path;
        for (const char* at = path;; ++at)
        {
            if (*at == 0 || isSeparator(*at))
            {
                if (at - component == 2 && component[0] == '.' && component[1] == '.')
                    return false;
                if (*at == 0)
                    return true;
                component = at + 1;
            }
        }
    }

    bool uprDirectory::s_isBareFileName(const char* name)
    {
        if (name == nullptr || *name == 0 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            return false;
        return std::strpbrk(name, "/\\:") == nullptr;
    }

    DAZE::PResult uprDirectory::addDirectory(const char* root)
    {
        if (m_next != nullptr)
            return DAZE::PE_FUNCTION_FAILED;
        const char* text = root != nullptr ? root : "";
        std::size_t length = std::strlen(text);
        auto* copy = static_cast<char*>(CommonCore::memoryStringAlloc(length + 1, kSourceFile, __LINE__, "String"));
        if (copy == nullptr)
            return DAZE::PE_OUT_OF_MEMORY;
        std::memcpy(copy, text, length + 1);
        auto* record = static_cast<RootRecord*>(DAZE::PMalloc(sizeof(RootRecord)));
        if (record == nullptr)
        {
            CommonCore::memoryStringFree(copy, kSourceFile, __LINE__);
            return DAZE::PE_OUT_OF_MEMORY;
        }
        record->previous = m_lastRoot;
        record->next = nullptr;
        record->text = copy;
        if (m_lastRoot != nullptr)
            m_lastRoot->next = record;
        else
            m_firstRoot = record;
        m_lastRoot = record;
        return scanRoot(copy);
    }

    uint32_t uprDirectory::getRootCount() const
    {
        uint32_t count = 0;
        for (const RootRecord* root = m_firstRoot; root != nullptr; root = root->next)
            ++count;
        return count;
    }

    const char* uprDirectory::getRoot(uint32_t index) const
    {
        for (const RootRecord* root = m_firstRoot; root != nullptr; root = root->next, --index)
            if (index == 0)
                return root->text;
        return nullptr;
    }

    DAZE::PResult uprDirectory::scanRoot(const char* root)
    {
        if (m_fileSystem == nullptr)
            return DAZE::PE_FUNCTION_FAILED;
        CommonCore::ccString relative(root);
        if (!endsWithSeparator(relative.c_str(), relative.len()))
            relative += '/';
        CommonCore::ccStringUtil::normalizePathNoLowercase(relative);

        uint32_t baseLength = m_fileSystem->getPathLength("");
        if (baseLength >= kScanBufferSize || relative.len() >= kScanBufferSize)
            return DAZE::PE_FUNCTION_FAILED;
        ScanBuffers buffers{};
        buffers.directory = static_cast<char*>(CommonCore::memoryAlloc(kScanBufferSize, kSourceFile, __LINE__, "uprDirectory scan"));
        buffers.base = static_cast<char*>(CommonCore::memoryAlloc(kScanBufferSize, kSourceFile, __LINE__, "uprDirectory scan"));
        DAZE::PResult result = DAZE::PE_OUT_OF_MEMORY;
        if (buffers.directory != nullptr && buffers.base != nullptr)
        {
            std::memset(buffers.base, 0, kScanBufferSize);
            m_fileSystem->buildNarrowPath(buffers.base, "", baseLength);
            buffers.baseLength = static_cast<uint32_t>(strnlen(buffers.base, kScanBufferSize - 1));
            buffers.base[buffers.baseLength] = 0;
            buffers.directoryLength = 0;
            buffers.directory[0] = 0;
            buffers.appendDirectory(relative.c_str(), relative.len());
            result = scanDirectory(buffers, 0);
        }
        CommonCore::memoryFree(buffers.directory, kSourceFile, __LINE__);
        CommonCore::memoryFree(buffers.base, kSourceFile, __LINE__);
        return result;
    }

    DAZE::PResult uprDirectory::scanDirectory(ScanBuffers& buffers, uint32_t depth)
    {
        uint32_t rememberedBase = buffers.baseLength;
        if (!endsWithSeparator(buffers.directory, buffers.directoryLength) && !buffers.appendDirectory("/", 1))
            return DAZE::PE_FUNCTION_FAILED;
        // B + D + "*" and the terminator must fit.
        if (uint64_t(buffers.baseLength) + buffers.directoryLength + 2 > kScanBufferSize)
            return DAZE::PE_FUNCTION_FAILED;
        std::memcpy(buffers.base + buffers.baseLength, buffers.directory, buffers.directoryLength);
        buffers.baseLength += buffers.directoryLength;
        buffers.base[buffers.baseLength] = 0;
        m_fileSystem->normalisePath(buffers.base, buffers.baseLength);
        buffers.base[buffers.baseLength] = '*';
        buffers.base[buffers.baseLength + 1] = 0;

        Platform::pltFindData data;
        Platform::FindHandle find = Platform::findFirstFile(buffers.base, &data);
        if (find == nullptr)
        {
            buffers.base[buffers.baseLength] = 0;
            uint32_t attributes = Platform::getFileAttributes(buffers.base);
            bool wellFormed = isWellFormedPath(buffers.base);
            buffers.cutBase(rememberedBase);
            if (attributes != Platform::kInvalidFileAttributes && (attributes & Platform::kFileAttributeDirectory) != 0)
                return DAZE::PE_NO_ERROR;
            return wellFormed ? DAZE::PE_FILE_NOT_FOUND : DAZE::PE_INVALID_VALUE;
        }
        buffers.cutBase(rememberedBase);

        DAZE::PResult result = DAZE::PE_NO_ERROR;
        do
        {
            if ((data.attributes & Platform::kFileAttributeDirectory) != 0)
            {
                if (std::strcmp(data.name, ".") == 0 || std::strcmp(data.name, "..") == 0)
                    continue;
                // A linked folder may lead out of the root or back into itself: it is not followed.
                if ((data.attributes & Platform::kFileAttributeReparsePoint) != 0)
                    continue;
                uint32_t directoryLength = buffers.directoryLength;
                if (depth + 1 >= kMaxScanDepth || !buffers.appendDirectory(data.name, static_cast<uint32_t>(std::strlen(data.name))) ||
                    !buffers.appendDirectory("/", 1))
                {
                    buffers.cutDirectory(directoryLength);
                    result = DAZE::PE_FUNCTION_FAILED;
                    continue;
                }
                if (scanDirectory(buffers, depth + 1) != DAZE::PE_NO_ERROR)
                    result = DAZE::PE_FUNCTION_FAILED;
                buffers.cutDirectory(directoryLength);
            }
            else
            {
                uprFileStat stat;
                stat.size = (uint64_t(data.sizeHigh) << 32) | data.sizeLow;
                stat.lastAccessTime = data.lastAccessTime;
                stat.lastWriteTime = data.lastWriteTime;
                stat.creationTime = data.creationTime;
                if (!addFile(data.name, data.name, buffers.directory, &stat))
                    result = DAZE::PE_FUNCTION_FAILED;
            }
        } while (Platform::findNextFile(find, &data));
        Platform::findClose(find);
        return result;
    }

    bool uprDirectory::addFile(const char* name, const char* diskName, const char* directory, const uprFileStat* stat)
    {
        CommonCore::ccFileName fileName(name);
        if (find(fileName) != nullptr)
            return true;
        DAZE::PFreeListThreadSafe* pool = uprPathResolver::s_getFileInfoPool();
        if (pool == nullptr)
            return false;

        CommonCore::ccHashedNameKey directoryKey(directory);
        DirectoryRecord* record = m_directories.find(directoryKey);
        if (record == nullptr)
        {
            void* block = CommonCore::memoryAlloc(sizeof(DirectoryRecord), kSourceFile, __LINE__, "uprDirectory directory");
            if (block == nullptr)
                return false;
            record = new (block) DirectoryRecord();
            record->text = directory;
            record->key.set(record->text.c_str());
            m_directories.insert(record);
            ++m_directoryCount;
        }

        void* element = pool->allocate();
        if (element == nullptr)
            return false;
        auto* info = new (element) uprFileInfo();
        info->name = fileName;
        info->key.set(info->name.c_str());
        info->directory = record->text.c_str();
        if (stat != nullptr)
            info->stat = *stat;
        if (diskName != nullptr && std::strcmp(diskName, info->name.c_str()) != 0)
            info->diskSpelling = diskName;
        m_index.insert(info);
        ++m_fileCount;
        return true;
    }

    void uprDirectory::destroyFile(uprFileInfo* info)
    {
        info->~uprFileInfo();
        // Without the pool (the resolver has stopped) the record's memory went with it.
        if (DAZE::PFreeListThreadSafe* pool = uprPathResolver::s_getFileInfoPool())
            pool->free(info);
    }

    void uprDirectory::clearIndex()
    {
        while (uprFileInfo* info = m_index.firstNode())
        {
            m_index.remove(info);
            destroyFile(info);
        }
        m_fileCount = 0;
        while (DirectoryRecord* record = m_directories.firstNode())
        {
            m_directories.remove(record);
            record->~DirectoryRecord();
            CommonCore::memoryFree(record, kSourceFile, __LINE__);
        }
        m_directoryCount = 0;
    }

    uprFileInfo* uprDirectory::find(CommonCore::ccFileNameRef name) const
    {
        if (name.c_str() == nullptr)
            return nullptr;
        return m_index.find(CommonCore::ccHashedNameKey(name.c_str()));
    }

    void uprDirectory::buildPath(const uprFileInfo* info, CommonCore::ccString& path)
    {
        path = info->directory;
        path += info->getDiskName();
    }

    bool uprDirectory::refresh()
    {
        clearIndex();
        bool all = true;
        for (RootRecord* root = m_firstRoot; root != nullptr; root = root->next)
            all = scanRoot(root->text) == DAZE::PE_NO_ERROR && all;
        return all;
    }

    bool uprDirectory::fileExists(CommonCore::ccFileNameRef name) { return find(name) != nullptr; }

    const uprFileInfo* uprDirectory::getFileInfo(CommonCore::ccFileNameRef name) { return find(name); }

    void uprDirectory::listFiles(const char* suffix, CommonCore::ccVector<const char*>& names) { listFiles(nullptr, suffix, names); }

    void uprDirectory::listFiles(const char* prefix, const char* suffix, CommonCore::ccVector<const char*>& names)
    {
        for (const uprFileInfo& info : m_index)
        {
            const char* name = info.name.c_str();
            if (matchesListFilter(name, prefix, suffix))
                names.push_back(name);
        }
    }

    bool uprDirectory::getFileStat(CommonCore::ccFileNameRef name, uprFileStat* stat, bool useCache)
    {
        const uprFileInfo* info = find(name);
        if (info == nullptr || stat == nullptr)
            return false;
        if (useCache && info->stat.lastWriteTime != 0)
        {
            *stat = info->stat;
            return true;
        }
        CommonCore::ccString path;
        buildPath(info, path);
        return uioUtilityFileIO::s_getFileStatSync(defaultRequest(), m_fileSystem, path.c_str(), stat) == 0;
    }

    DAZE::PSeekableStream* uprDirectory::openFile(CommonCore::ccFileNameRef name)
    {
        const uprFileInfo* info = find(name);
        if (info == nullptr || m_fileSystem == nullptr)
            return nullptr;
        CommonCore::ccString path;
        buildPath(info, path);
        uioFileHandle* handle = nullptr;
        uioSRequestDescriptor request = defaultRequest();
        if (uioUtilityFileIO::s_openFileSync(request, m_fileSystem, path.c_str(), uioUtilityFileIO::MODE_READ, false, &handle) != 0 ||
            handle == nullptr)
            return nullptr;
        DAZE::PSeekableStream* stream = m_fileSystem->openStream(handle, request.priority, info->name.c_str(), info->directory, true);
        // A handle that no stream took is closed here, or it would stay open for ever.
        if (stream == nullptr)
            uioUtilityFileIO::s_closeFileSync(request, handle);
        return stream;
    }

    uioFileOperation* uprDirectory::openFileAsync(const uioSRequestDescriptor& request, CommonCore::ccFileNameRef name,
                                                  const char** directory)
    {
        const uprFileInfo* info = find(name);
        if (info == nullptr)
            return nullptr;
        if (directory != nullptr)
            *directory = info->directory;
        CommonCore::ccString path;
        buildPath(info, path);
        return uioUtilityFileIO::s_openFile(request, m_fileSystem, path.c_str(), uioUtilityFileIO::MODE_READ, false);
    }

    bool uprDirectory::openFileSync(const uioSRequestDescriptor& request, CommonCore::ccFileNameRef name, uioFileHandle** handle,
                                    const char** directory)
    {
        const uprFileInfo* info = find(name);
        if (info == nullptr || handle == nullptr)
            return false;
        if (directory != nullptr)
            *directory = info->directory;
        CommonCore::ccString path;
        buildPath(info, path);
        return uioUtilityFileIO::s_openFileSync(request, m_fileSystem, path.c_str(), uioUtilityFileIO::MODE_READ, false, handle) == 0;
    }

    bool uprDirectory::refreshOneDirectory(const char* path)
    {
        CommonCore::ccString wanted;
        normaliseCallerPath(path, wanted);
        if (!s_staysBelowRoots(wanted.c_str()))
            return false;
        bool answer = false;
        for (RootRecord* root = m_firstRoot; root != nullptr; root = root->next)
        {
            if (!covers(root->text, wanted))
                continue;
            if (!endsWithSeparator(wanted.c_str(), wanted.len()))
                wanted += '/';
            const char* prefix = wanted.c_str();
            uint32_t prefixLength = wanted.len();

            // The directory records below the path, then every file of theirs.
            CommonCore::ccVector<DirectoryRecord*> removed;
            for (DirectoryRecord& record : m_directories)
                if (std::strncmp(record.text.c_str(), prefix, prefixLength) == 0)
                    removed.push_back(&record);
            if (!removed.empty())
            {
                CommonCore::ccVector<uprFileInfo*> files;
                for (uprFileInfo& info : m_index)
                    for (DirectoryRecord* record : removed)
                        if (info.directory == record->text.c_str())
                        {
                            files.push_back(&info);
                            break;
                        }
                for (uprFileInfo* info : files)
                {
                    m_index.remove(info);
                    destroyFile(info);
                    --m_fileCount;
                }
                for (DirectoryRecord* record : removed)
                {
                    m_directories.remove(record);
                    record->~DirectoryRecord();
                    CommonCore::memoryFree(record, kSourceFile, __LINE__);
                    --m_directoryCount;
                }
            }
            answer = scanRoot(wanted.c_str()) == DAZE::PE_NO_ERROR;
        }
        return answer;
    }

    bool uprDirectory::refreshOneFile(CommonCore::ccFileNameRef file, const char* directory)
    {
        if (!s_isBareFileName(file.c_str()))
            return false;
        if (fileExists(file))
            return true;
        CommonCore::ccString wanted;
        normaliseCallerPath(directory, wanted);
        if (!s_staysBelowRoots(wanted.c_str()))
            return false;
        for (RootRecord* root = m_firstRoot; root != nullptr; root = root->next)
        {
            if (!covers(root->text, wanted))
                continue;
            CommonCore::ccString text(directory != nullptr ? directory : "");
            if (!endsWithSeparator(text.c_str(), text.len()))
                text += '/';
            // The listing of the directory tells how the name is spelled on disk.
            const char* diskName = nullptr;
            Platform::pltFindData data;
            Platform::FindHandle found = nullptr;
            if (m_fileSystem != nullptr)
            {
                CommonCore::ccString relative(text);
                relative += file.c_str();
                uint32_t length = m_fileSystem->getPathLength(relative.c_str());
                auto* system =
                    static_cast<char*>(CommonCore::memoryAlloc(uint64_t(length) + 1, kSourceFile, __LINE__, "uprDirectory path"));
                if (system != nullptr)
                {
                    std::memset(system, 0, std::size_t(length) + 1);
                    m_fileSystem->buildNarrowPath(system, relative.c_str(), length);
                    found = Platform::findFirstFile(system, &data);
                    CommonCore::memoryFree(system, kSourceFile, __LINE__);
                }
                if (found != nullptr && (data.attributes & Platform::kFileAttributeDirectory) == 0)
                    diskName = data.name;
            }
            addFile(file.c_str(), diskName, text.c_str(), nullptr);
            Platform::findClose(found);
            break;
        }
        return true;
    }
}
