// Archive sources: the table of contents of a pack, checked against its own size and the pack's
// before anything in it is used, indexed in place, and the stored files served as windows of the
// open pack.
#include "Common/UtilityPathResolver/uprArchive.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/UtilityFileIO/uioFileSystem.h"
#include "Common/UtilityFileIO/uioMemoryCache.h"
#include "Common/UtilityPathResolver/uprDirectory.h"
#include "Common/UtilityPathResolver/uprFileStat.h"
#include "SceneCore/Core/DAZEStream.h"

#include <cstring>
#include <new>

namespace Korrin
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/UtilityPathResolver/uprArchive";

        uioSRequestDescriptor defaultRequest()
        {
            uioSRequestDescriptor request;
            request.priority = 1;
            return request;
        }

        uint32_t readU32(const uint8_t* at)
        {
            return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
        }

        uint64_t readU64(const uint8_t* at) { return uint64_t(readU32(at)) | uint64_t(readU32(at + 4)) << 32; }

        // directory + "/" + name, the name's extension changed when one is given.
        void buildPath(const char* directory, const char* name, const char* extension, CommonCore::ccString& path)
        {
            CommonCore::ccString file(name);
            if (extension != nullptr)
                CommonCore::ccStringUtil::changeExtension(file, extension);
            path = directory != nullptr ? directory : "";
            path += "/";
            path += file;
        }
    }

    uprArchive::uprArchive(uint32_t priority, uioFileSystem* fileSystem, const char* name)
        : uprSource(KIND_ARCHIVE, priority, fileSystem, name)
    {
    }

    uprArchive::~uprArchive()
    {
        closePack();
        m_index.init();
        m_entries = nullptr;
        CommonCore::memoryFree(m_tableBlock, kSourceFile, __LINE__);
        m_tableBlock = nullptr;
    }

    void uprArchive::closePack()
    {
        if (m_packHandle == nullptr)
            return;
        uioUtilityFileIO::s_closeFileSync(defaultRequest(), m_packHandle);
        m_packHandle = nullptr;
    }

    const char* uprArchive::getEntryName(const uprArchiveEntry& entry) const
    {
        return reinterpret_cast<const char*>(image() + m_poolStart + entry.nameOffset);
    }

    DAZE::PResult uprArchive::readTableOfContents(uioFileHandle* table, uint64_t packSize, bool checkAlignment)
    {
        if (m_next != nullptr || m_tableBlock != nullptr)
            return DAZE::PE_FUNCTION_FAILED;
        uint64_t size = 0;
        if (uioUtilityFileIO::s_getFileSize(table, &size) != 0 || size < kHeaderSize || size > kMaxTableSize)
            return DAZE::PE_FUNCTION_FAILED;
        auto* block = static_cast<uint8_t*>(CommonCore::memoryAlloc(size + 4, kSourceFile, __LINE__, "uprArchive table"));
        if (block == nullptr)
            return DAZE::PE_FUNCTION_FAILED;
        // The block stays with the source from here on, also when the table is refused.
        m_tableBlock = block;
        uint64_t read = 0;
        if (uioUtilityFileIO::s_readFileSync(defaultRequest(), table, block + 4, size, uioUtilityFileIO::kCurrentPosition, &read) != 0 ||
            read != size)
            return DAZE::PE_FUNCTION_FAILED;
        return indexTable(block, size, packSize, checkAlignment);
    }

    DAZE::PResult uprArchive::readTableOfContents(const void* bytes, uint64_t size, uint64_t packSize, bool checkAlignment)
    {
        if (m_next != nullptr || m_tableBlock != nullptr || bytes == nullptr || size < kHeaderSize || size > kMaxTableSize)
            return DAZE::PE_FUNCTION_FAILED;
        auto* block = static_cast<uint8_t*>(CommonCore::memoryAlloc(size + 4, kSourceFile, __LINE__, "uprArchive table"));
        if (block == nullptr)
            return DAZE::PE_FUNCTION_FAILED;
        m_tableBlock = block;
        std::memcpy(block + 4, bytes, size);
        return indexTable(block, size, packSize, checkAlignment);
    }

    DAZE::PResult uprArchive::indexTable(uint8_t* block, uint64_t size, uint64_t packSize, bool checkAlignment)
    {
        m_tableBlock = block;
        m_tableSize = size;
        uint8_t* bytes = block + 4;
        if (size < kHeaderSize || readU32(bytes) != kMagic || readU32(bytes + 4) != kVersion)
            return DAZE::PE_FUNCTION_FAILED;
        uint32_t count = readU32(bytes + 8);
        if (count == 0 || m_entries != nullptr)
            return DAZE::PE_NO_ERROR;
        // The entries must lie inside the table: the count is checked against the bytes there are.
        if (uint64_t(count) > (size - kHeaderSize) / kEntrySize)
            return DAZE::PE_FUNCTION_FAILED;
        uint64_t poolStart = kHeaderSize + uint64_t(count) * kEntrySize;
        uint64_t poolSize = size - poolStart;
        // Every name offset below this one finds a terminator inside the pool.
        const void* lastZero = poolSize != 0 ? memrchr(bytes + poolStart, 0, poolSize) : nullptr;
        uint64_t terminatedBelow = lastZero != nullptr ? uint64_t(static_cast<const uint8_t*>(lastZero) - (bytes + poolStart)) + 1 : 0;

        // Check every entry before anything is written into the image.
        uint64_t budget = size * kNameBudgetPerByte;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint8_t* raw = bytes + kHeaderSize + uint64_t(i) * kEntrySize;
            uint32_t nameOffset = readU32(raw + kEntryNameOffset);
            uint64_t offset = readU64(raw + kEntryDataOffset);
            uint64_t length = readU64(raw + kEntryDataSize);
            if (nameOffset >= terminatedBelow)
                return DAZE::PE_FUNCTION_FAILED;
            const char* name = reinterpret_cast<const char*>(bytes + poolStart + nameOffset);
            uint64_t nameBytes = std::strlen(name) + 1;
            if (nameBytes > budget)
                return DAZE::PE_FUNCTION_FAILED;
            budget -= nameBytes;
            if (!uprDirectory::s_isBareFileName(name))
                return DAZE::PE_FUNCTION_FAILED;
            if (offset > packSize || length > packSize - offset)
                return DAZE::PE_FUNCTION_FAILED;
        }

        // Build the index in place: each record's reserved bytes receive its links and its key.
        auto* entries = reinterpret_cast<uprArchiveEntry*>(bytes + kHeaderSize);
        m_poolStart = poolStart;
        bool aligned = true;
        for (uint32_t i = 0; i < count; ++i)
        {
            uint8_t* raw = bytes + kHeaderSize + uint64_t(i) * kEntrySize;
            uint32_t nameOffset = readU32(raw + kEntryNameOffset);
            uint32_t unused = readU32(raw + kEntryNameOffset + 4);
            uint64_t offset = readU64(raw + kEntryDataOffset);
            uint64_t length = readU64(raw + kEntryDataSize);
            uint64_t lastWriteTime = readU64(raw + kEntryLastWriteTime);
            auto* entry = new (raw) uprArchiveEntry();
            entry->nameOffset = nameOffset;
            entry->unused = unused;
            entry->offset = offset;
            entry->size = length;
            entry->lastWriteTime = lastWriteTime;
            entry->key.set(reinterpret_cast<const char*>(bytes + poolStart + nameOffset));
            // The first of several entries with one name wins.
            m_index.insertUnique(entry);
            if ((offset & (kUnbufferedAlignment - 1)) != 0)
                aligned = false;
        }
        m_entries = entries;
        m_entryCount = count;
        return checkAlignment && !aligned ? DAZE::PE_FUNCTION_FAILED : DAZE::PE_NO_ERROR;
    }

    const uprArchiveEntry* uprArchive::find(CommonCore::ccFileNameRef name) const
    {
        if (m_entries == nullptr || name.c_str() == nullptr)
            return nullptr;
        return m_index.find(CommonCore::ccHashedNameKey(name.c_str()));
    }

    bool uprArchive::refresh() { return true; }

    bool uprArchive::fileExists(CommonCore::ccFileNameRef name) { return find(name) != nullptr; }

    void uprArchive::listFiles(const char* suffix, CommonCore::ccVector<const char*>& names) { listFiles(nullptr, suffix, names); }

    void uprArchive::listFiles(const char* prefix, const char* suffix, CommonCore::ccVector<const char*>& names)
    {
        for (uint32_t i = 0; i < getEntryCount(); ++i)
        {
            const char* name = getEntryName(m_entries[i]);
            if (matchesListFilter(name, prefix, suffix))
                names.push_back(name);
        }
    }

    bool uprArchive::getFileStat(CommonCore::ccFileNameRef name, uprFileStat* stat, bool)
    {
        const uprArchiveEntry* entry = find(name);
        if (entry == nullptr || stat == nullptr)
            return false;
        stat->size = entry->size;
        stat->lastWriteTime = entry->lastWriteTime;
        return true;
    }

    DAZE::PSeekableStream* uprArchive::openFile(CommonCore::ccFileNameRef name)
    {
        const uprArchiveEntry* entry = find(name);
        if (entry == nullptr)
            return nullptr;
        uioSRequestDescriptor request = defaultRequest();
        uioFileHandle* handle = nullptr;
        if (uioUtilityFileIO::s_openSubFileSync(request, m_packHandle, entry->offset, entry->size, &handle) != 0 || handle == nullptr)
            return nullptr;
        DAZE::PSeekableStream* stream = uioUtilityFileIO::s_openStream(handle, request.priority, getEntryName(*entry), "");
        // A window that no stream took is closed here, or it would stay open for ever.
        if (stream == nullptr)
            uioUtilityFileIO::s_closeFileSync(request, handle);
        return stream;
    }

    uioFileOperation* uprArchive::openFileAsync(const uioSRequestDescriptor& request, CommonCore::ccFileNameRef name,
                                                const char** directory)
    {
        const uprArchiveEntry* entry = find(name);
        if (entry == nullptr)
            return nullptr;
        if (directory != nullptr)
            *directory = kDirectoryText;
        return uioUtilityFileIO::s_openSubFile(request, m_packHandle, entry->offset, entry->size);
    }

    bool uprArchive::openFileSync(const uioSRequestDescriptor& request, CommonCore::ccFileNameRef name, uioFileHandle** handle,
                                  const char** directory)
    {
        const uprArchiveEntry* entry = find(name);
        if (entry == nullptr || handle == nullptr)
            return false;
        if (directory != nullptr)
            *directory = kDirectoryText;
        return uioUtilityFileIO::s_openSubFileSync(request, m_packHandle, entry->offset, entry->size, handle) == 0;
    }

    const char* uprArchive::getFileNameAtOffset(uioFileHandle* handle, uint64_t offset)
    {
        if (handle == nullptr || handle != m_packHandle)
            return nullptr;
        for (uint32_t i = 0; i < getEntryCount(); ++i)
        {
            const uprArchiveEntry& entry = m_entries[i];
            if (entry.offset <= offset && offset - entry.offset < entry.size)
                return getEntryName(entry);
        }
        return nullptr;
    }

    uprFileArchive::uprFileArchive(uint32_t priority, uioFileSystem* fileSystem, const char* name) : uprArchive(priority, fileSystem, name)
    {
    }

    DAZE::PResult uprFileArchive::openPack(const char* packName, const char* directory, bool unbuffered)
    {
        if (m_next != nullptr || m_packHandle != nullptr || packName == nullptr)
            return DAZE::PE_FUNCTION_FAILED;
        m_packName = packName;
        CommonCore::ccString packPath;
        CommonCore::ccString tablePath;
        buildPath(directory, packName, nullptr, packPath);
        buildPath(directory, packName, ".stc", tablePath);

        uioSRequestDescriptor request = defaultRequest();
        uint32_t mode = unbuffered ? uioUtilityFileIO::MODE_READ_UNBUFFERED : uioUtilityFileIO::MODE_READ;
        if (uioUtilityFileIO::s_openFileSync(request, m_fileSystem, packPath.c_str(), mode, true, &m_packHandle) != 0 ||
            m_packHandle == nullptr)
        {
            m_packHandle = nullptr;
            return DAZE::PE_FUNCTION_FAILED;
        }
        uioFileHandle* table = nullptr;
        if (uioUtilityFileIO::s_openFileSync(request, m_fileSystem, tablePath.c_str(), uioUtilityFileIO::MODE_READ, false, &table) != 0 ||
            table == nullptr)
        {
            closePack();
            return DAZE::PE_FUNCTION_FAILED;
        }
        uint64_t packSize = 0;
        DAZE::PResult result = DAZE::PE_FUNCTION_FAILED;
        if (uioUtilityFileIO::s_getFileSize(m_packHandle, &packSize) == 0)
            result = readTableOfContents(table, packSize, unbuffered);
        uioUtilityFileIO::s_closeFileSync(request, table);
        return result;
    }

    uprMemoryArchive::uprMemoryArchive(uint32_t priority, const char* name)
        : uprArchive(priority, uioUtilityFileIO::s_getDefaultFileSystem(), name)
    {
    }

    uprMemoryArchive::~uprMemoryArchive()
    {
        // The memory cache reads the block through the handle: the handle goes first.
        closePack();
        CommonCore::memoryFree(m_packBlock, kSourceFile, __LINE__);
        m_packBlock = nullptr;
    }

    DAZE::PResult uprMemoryArchive::openPack(void* block, uint32_t size, const char* packName, const char* directory,
                                             uioFileSystem* diskFileSystem)
    {
        if (m_packHandle != nullptr || packName == nullptr || m_fileSystem == nullptr)
        {
            CommonCore::memoryFree(block, kSourceFile, __LINE__);
            return DAZE::PE_FUNCTION_FAILED;
        }
        m_packName = packName;
        CommonCore::ccString tablePath;
        buildPath(directory, packName, ".stc", tablePath);

        // The memory cache is the file system the module start of the file layer creates.
        auto* cache = static_cast<uioMemoryCache*>(m_fileSystem);
        if (cache->addEntry(block, size, true, &m_packHandle) != 0 || m_packHandle == nullptr)
        {
            m_packHandle = nullptr;
            CommonCore::memoryFree(block, kSourceFile, __LINE__);
            return DAZE::PE_FUNCTION_FAILED;
        }
        uioSRequestDescriptor request = defaultRequest();
        uioFileHandle* table = nullptr;
        if (uioUtilityFileIO::s_openFileSync(request, diskFileSystem, tablePath.c_str(), uioUtilityFileIO::MODE_READ, false, &table) != 0 ||
            table == nullptr)
        {
            closePack();
            CommonCore::memoryFree(block, kSourceFile, __LINE__);
            return DAZE::PE_FUNCTION_FAILED;
        }
        DAZE::PResult result = readTableOfContents(table, size, false);
        uioUtilityFileIO::s_closeFileSync(request, table);
        if (result != DAZE::PE_NO_ERROR)
        {
            // The handle would read the freed block: it is closed with it.
            closePack();
            CommonCore::memoryFree(block, kSourceFile, __LINE__);
            return result;
        }
        m_packBlock = block;
        return DAZE::PE_NO_ERROR;
    }
}
