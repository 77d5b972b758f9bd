// uprArchive: a source that serves the files stored in one pack (".spk"), found through the pack's
// table of contents (".stc"). uprFileArchive reads a pack on disk; uprMemoryArchive serves a pack
// loaded into memory through the file layer's memory cache.
#pragma once

#include "Common/CommonCore/ccAVLTree.h"
#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonCore/ccString.h"
#include "Common/UtilityPathResolver/uprSource.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace Korrin
{
    // One entry of the table of contents as it lies in memory: the stored 72-byte record, whose first
    // 40 reserved bytes hold the links and the name key of the index.
    struct uprArchiveEntry : CommonCore::ccAVLTreeNode
    {
        CommonCore::ccHashedNameRef key; // hash and text of the name in the string pool
        uint32_t nameOffset;             // in the string pool
        uint32_t unused;
        uint64_t offset; // of the stored file's first byte in the pack
        uint64_t size;
        uint64_t lastWriteTime; // file time
    };
    static_assert(sizeof(uprArchiveEntry) == 72, "a table entry is 72 bytes");

    class CC_API uprArchive : public uprSource
    {
    public:
        // Layout of the table of contents (little-endian).
        static constexpr uint32_t kMagic = 0x434F5453u; // "STOC"
        static constexpr uint32_t kVersion = 1;
        static constexpr uint32_t kHeaderSize = 12;
        static constexpr uint32_t kEntrySize = 72;
        static constexpr uint32_t kEntryNameOffset = 40;
        static constexpr uint32_t kEntryDataOffset = 48;
        static constexpr uint32_t kEntryDataSize = 56;
        static constexpr uint32_t kEntryLastWriteTime = 64;
        // Stored files of a pack read unbuffered start at multiples of this.
        static constexpr uint64_t kUnbufferedAlignment = 4096;
        // Largest table of contents read (one read of the file layer).
        static constexpr uint64_t kMaxTableSize = 0x7FFFFFFFull;
        // Names visited while indexing stay below this many bytes per byte of table.
        static constexpr uint64_t kNameBudgetPerByte = 4;
        // The directory text of every stored file.
        static constexpr const char* kDirectoryText = "<archive>";

        ~uprArchive() override;

        // Reads a table of contents already in memory (the bytes are copied) for a pack of packSize
        // bytes. 0, or 9: source linked in front of another or holding a table already, short header,
        // wrong magic or version, entries or names outside the table, a name that is not a bare file
        // name, a stored range outside the pack, a misaligned entry with checkAlignment (the index then
        // stays built).
        DAZE::PResult readTableOfContents(const void* bytes, uint64_t size, uint64_t packSize, bool checkAlignment);

        // The table never changes: true.
        bool refresh() override;
        bool fileExists(CommonCore::ccFileNameRef name) override;
        // Entry order; a name stored twice is listed twice.
        void listFiles(const char* suffix, CommonCore::ccVector<const char*>& names) override;
        void listFiles(const char* prefix, const char* suffix, CommonCore::ccVector<const char*>& names) override;
        // Writes the size and the last write time only.
        bool getFileStat(CommonCore::ccFileNameRef name, uprFileStat* stat, bool useCache) override;
        DAZE::PSeekableStream* openFile(CommonCore::ccFileNameRef name) override;
        uioFileOperation* openFileAsync(const uioSRequestDescriptor& request, CommonCore::ccFileNameRef name,
                                        const char** directory) override;
        bool openFileSync(const uioSRequestDescriptor& request, CommonCore::ccFileNameRef name, uioFileHandle** handle,
                          const char** directory) override;
        // The first entry (entry order) whose range holds the offset, for this source's pack handle only.
        const char* getFileNameAtOffset(uioFileHandle* handle, uint64_t offset) override;

        const char* getPackName() const { return m_packName.c_str(); }
        uioFileHandle* getPackHandle() const { return m_packHandle; }
        uint32_t getEntryCount() const { return m_entries != nullptr ? m_entryCount : 0; }
        const uprArchiveEntry* getEntries() const { return m_entries; }
        // The name of an entry in the string pool.
        const char* getEntryName(const uprArchiveEntry& entry) const;

    protected:
        uprArchive(uint32_t priority, uioFileSystem* fileSystem, const char* name);

        // Reads the table file whole from its current position and indexes it.
        DAZE::PResult readTableOfContents(uioFileHandle* table, uint64_t packSize, bool checkAlignment);
        void closePack();

        CommonCore::ccString m_packName;
        uioFileHandle* m_packHandle = nullptr;

    private:
        struct EntryTraits
        {
            using Node = uprArchiveEntry;
            static const CommonCore::ccHashedNameRef& key(const Node& node) { return node.key; }
            template <typename A, typename B>
            static bool less(const A& a, const B& b)
            {
                return CommonCore::ccCompareHashedNames(a, b) < 0;
            }
        };

        // The table block: 4 bytes of lead room, so that the image's entries (at byte 12) lie on
        // 8-byte boundaries, then the image.
        uint8_t* image() const { return m_tableBlock != nullptr ? m_tableBlock + 4 : nullptr; }
        // Takes a block of size + 4 bytes whose image is filled, and indexes it.
        DAZE::PResult indexTable(uint8_t* block, uint64_t size, uint64_t packSize, bool checkAlignment);
        const uprArchiveEntry* find(CommonCore::ccFileNameRef name) const;

        CommonCore::ccAVLTree<EntryTraits> m_index;
        uprArchiveEntry* m_entries = nullptr;
        uint32_t m_entryCount = 0;
        uint8_t* m_tableBlock = nullptr;
        uint64_t m_tableSize = 0;
        uint64_t m_poolStart = 0;
    };

    class CC_API uprFileArchive : public uprArchive
    {
    public:
        uprFileArchive(uint32_t priority, uioFileSystem* fileSystem, const char* name);

        // Opens directory/packName (mode 1 when unbuffered, else 0; random access) and reads the table
        // directory/<packName with ".stc">. 9 when linked in front of another source, a pack is open
        // already, either file cannot be opened, or the table is refused (the pack then stays open).
        DAZE::PResult openPack(const char* packName, const char* directory, bool unbuffered);
    };

    class CC_API uprMemoryArchive : public uprArchive
    {
    public:
        // The file system is the file layer's memory cache.
        uprMemoryArchive(uint32_t priority, const char* name);
        ~uprMemoryArchive() override;

        // Serves size bytes of a block allocated with memoryAlloc, which the source takes in every
        // case (freed at once on failure, else with the source); the table is read from
        // directory/<packName with ".stc"> on the disk file system.
        DAZE::PResult openPack(void* block, uint32_t size, const char* packName, const char* directory, uioFileSystem* diskFileSystem);

        const void* getPackBlock() const { return m_packBlock; }

    private:
        void* m_packBlock = nullptr;
    };
}
