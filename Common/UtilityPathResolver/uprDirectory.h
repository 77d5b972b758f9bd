// uprDirectory: a source that indexes every file below one or more root directories of a file system,
// by bare lower-case file name; the first file found under a name wins.
#pragma once

#include "Common/CommonCore/ccAVLTree.h"
#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonCore/ccString.h"
#include "Common/UtilityPathResolver/uprFileInfo.h"
#include "Common/UtilityPathResolver/uprSource.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace Korrin
{
    class CC_API uprDirectory : public uprSource
    {
    public:
        // Room of each of the two path buffers of a scan, terminator included.
        static constexpr uint32_t kScanBufferSize = 32769;
        // Deepest folder nesting a scan follows below a root.
        static constexpr uint32_t kMaxScanDepth = 1024;

        uprDirectory(uint32_t priority, uioFileSystem* fileSystem, const char* name);
        ~uprDirectory() override;

        // Adds a root (the text is kept as given) and scans it at once: 0, 5 (a forbidden character in
        // the path), 9 (already registered, or part of the tree could not be indexed), 10 (the
        // directory is missing; it stays a root and every refresh scans it again) or 13 (no memory).
        DAZE::PResult addDirectory(const char* root);

        // Empties the index, then scans every root; true when every scan gave 0.
        bool refresh() override;
        bool fileExists(CommonCore::ccFileNameRef name) override;
        void listFiles(const char* suffix, CommonCore::ccVector<const char*>& names) override;
        void listFiles(const char* prefix, const char* suffix, CommonCore::ccVector<const char*>& names) override;
        // With useCache, the stat found by the scan when its last write time is known; otherwise the
        // file system's.
        bool getFileStat(CommonCore::ccFileNameRef name, uprFileStat* stat, bool useCache) override;
        DAZE::PSeekableStream* openFile(CommonCore::ccFileNameRef name) override;
        uioFileOperation* openFileAsync(const uioSRequestDescriptor& request, CommonCore::ccFileNameRef name,
                                        const char** directory) override;
        bool openFileSync(const uioSRequestDescriptor& request, CommonCore::ccFileNameRef name, uioFileHandle** handle,
                          const char** directory) override;
        // Rescans one directory below a root: false when no root covers it or the scan failed. A path
        // that is absolute or climbs with ".." is covered by no root.
        bool refreshOneDirectory(const char* path) override;
        // Adds one file without a scan when its name is not indexed yet and a root covers the
        // directory. False only for a name that is not a bare file name or a directory that is
        // absolute or climbs with "..".
        bool refreshOneFile(CommonCore::ccFileNameRef file, const char* directory) override;
        const uprFileInfo* getFileInfo(CommonCore::ccFileNameRef name) override;

        // Number of indexed files and of distinct directory texts.
        uint32_t getFileCount() const { return m_fileCount; }
        uint32_t getDirectoryCount() const { return m_directoryCount; }
        // The root texts as given, in the order added (index below getRootCount()).
        uint32_t getRootCount() const;
        const char* getRoot(uint32_t index) const;

        // Whether a path given by a caller stays below the roots it is compared with: not absolute
        // (no leading separator, no drive ':') and no ".." component.
        static bool s_staysBelowRoots(const char* path);
        // Whether the text is a bare file name: not empty, not "." or "..", no '/', '\' or ':'.
        static bool s_isBareFileName(const char* name);

    private:
        struct FileTraits
        {
            using Node = uprFileInfo;
            static const CommonCore::ccHashedNameKey& key(const Node& node) { return node.key; }
            static bool less(const CommonCore::ccHashedNameKey& a, const CommonCore::ccHashedNameKey& b)
            {
                return CommonCore::ccCompareHashedNames(a, b) < 0;
            }
        };

        struct DirectoryRecord : CommonCore::ccAVLTreeNode
        {
            CommonCore::ccHashedNameKey key;
            CommonCore::ccString text;
        };

        struct DirectoryTraits
        {
            using Node = DirectoryRecord;
            static const CommonCore::ccHashedNameKey& key(const Node& node) { return node.key; }
            static bool less(const CommonCore::ccHashedNameKey& a, const CommonCore::ccHashedNameKey& b)
            {
                return CommonCore::ccCompareHashedNames(a, b) < 0;
            }
        };

        struct RootRecord
        {
            RootRecord* previous;
            RootRecord* next;
            char* text;
        };

        struct ScanBuffers;

        uprFileInfo* find(CommonCore::ccFileNameRef name) const;
        DAZE::PResult scanRoot(const char* root);
        DAZE::PResult scanDirectory(ScanBuffers& buffers, uint32_t depth);
        // diskName: the listing's spelling of the name (null when unknown).
        bool addFile(const char* name, const char* diskName, const char* directory, const uprFileStat* stat);
        void destroyFile(uprFileInfo* info);
        void clearIndex();
        // The path of an indexed file: its directory text followed by its disk name.
        static void buildPath(const uprFileInfo* info, CommonCore::ccString& path);

        RootRecord* m_firstRoot = nullptr;
        RootRecord* m_lastRoot = nullptr;
        CommonCore::ccAVLTree<FileTraits> m_index;
        CommonCore::ccAVLTree<DirectoryTraits> m_directories;
        uint32_t m_fileCount = 0;
        uint32_t m_directoryCount = 0;
    };
}
