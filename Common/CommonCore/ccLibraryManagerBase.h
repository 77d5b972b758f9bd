// ccLibraryManagerBase: turns game-data library files (".sli" XML, ".slb" binary images) into loaded
// libraries, each one relocated data block reached through its root type, and keeps them until unloaded.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccVector.h"

#include <cstdint>

namespace CommonCore
{
    class ccLibType;
    class ccXmlDocument;
    struct ccLibLoadState;

    // One loaded library. The data block is one allocation; its first 16 bytes stay free so that data
    // offset 0 is never an object and can stand for null in an image; the root object follows them.
    struct CC_API ccLibraryInstance
    {
        // The library file as given to the load (with its ".sli" extension).
        ccFileName m_fileName;
        ccLibType* m_rootType = nullptr;
        // The root object (null once unloaded); the root type's loaded data points at it too.
        void* m_data = nullptr;
        // Bytes of the data block, which starts at m_block.
        uint64_t m_size = 0;
        // Set when an object inside the data block was changed after loading.
        uint8_t m_modified = 0;
        // The reload flag given to the load.
        uint8_t m_reloadable = 0;
        // The data block's allocation (m_data - kDataRootOffset).
        void* m_block = nullptr;

        bool contains(const void* address) const
        {
            const uint8_t* at = static_cast<const uint8_t*>(address);
            const uint8_t* block = static_cast<const uint8_t*>(m_block);
            return block != nullptr && at >= block && at < block + m_size;
        }
    };

    // Which library was built from a given source file (an included or inherited file, a chunk file).
    struct CC_API ccLibraryRedirect
    {
        ccFileName m_source;
        ccFileName m_library;
    };

    // The abstract manager: file access, documents, time stamps and settings are the host's (the engine's
    // library manager). Not locked: loads, reloads and saves happen on one thread.
    class CC_API ccLibraryManagerBase
    {
    public:
        enum EFilterMode : uint32_t
        {
            // Every library may load.
            EFilterMode_All = 0,
            // Only the listed libraries.
            EFilterMode_Listed = 1,
            // Every library except the listed ones.
            EFilterMode_AllButListed = 2,
            // Any other value: none.
        };

        // The ".slb" layout (little-endian): the magic 'S', 'L', 'I', 2, the build version text (at most
        // 15 characters, terminated, in 16 bytes), then eleven u32 fields; the source names, the data
        // block, the relocation table and the byte-swap table follow.
        static constexpr uint32_t kImageHeaderSize = 64;
        static constexpr uint8_t kImageFormatVersion = 2;
        static constexpr uint32_t kBuildVersionSize = 16;
        // Where the root object lies in a data block: the bytes before it stay zero, so offset 0 is null.
        static constexpr uint32_t kDataRootOffset = 16;

        ccLibraryManagerBase();
        ccLibraryManagerBase(const ccLibraryManagerBase&) = delete;
        ccLibraryManagerBase& operator=(const ccLibraryManagerBase&) = delete;
        // Unloads every library.
        virtual ~ccLibraryManagerBase();

        // ---- What the host supplies ----

        // Version for reading and writing library files.
        virtual int32_t getVersion() = 0;
        // Parses an XML file with includes, inheritance and variables; null on failure. The caller owns it.
        virtual ccXmlDocument* loadDocument(const ccFileName& fileName) = 0;
        // Writes the document as an XML file into the destination folder.
        virtual bool saveDocument(const ccFileName& fileName, const char* destination, ccXmlDocument* document) = 0;
        // The whole file in a buffer from memoryAlloc (the caller frees it); null and 0 when missing or
        // unreadable.
        virtual void readFile(const ccFileName& fileName, void*& buffer, uint64_t& size) = 0;
        // Writes a binary image file.
        virtual void writeFile(const ccFileName& fileName, const void* buffer, uint64_t size) = 0;
        // True when every listed file that exists is older than the file; false at the first listed file
        // that is not older (index = its position), and when the file itself is missing.
        virtual bool isNewerThanAll(const ccFileName& fileName, const ccFileName* files, uint32_t count, bool lookupFlag,
                                    uint32_t& index) = 0;
        // True when the other file is missing or older; false when the file is missing or not newer.
        virtual bool isNewerThan(const ccFileName& fileName, const ccFileName& other, bool lookupFlag) = 0;
        // The data files of that extension: with null names only their count; then, given room for count
        // names, the names (count receives the number filled).
        virtual void listFiles(const char* extension, ccFileName* names, uint32_t& count) = 0;
        // Whether ".slb" images may be used.
        virtual bool useBinaryLibraries() = 0;
        // Whether a ".slb" image is written after each load from XML.
        virtual bool saveBinaryLibraries() = 0;
        // The build version text stored in and compared with image headers (at most 15 characters).
        virtual const char* getBuildVersion() = 0;

        // ---- Loading ----

        // Loads a library from its ".slb" image when that is current, else from XML (writing an image when
        // asked to; binaryWritten tells). When the XML fails, the image is used whatever its time stamps.
        // False when the filter excludes the library or nothing could be loaded.
        bool loadLibrary(const ccFileName& fileName, bool* binaryWritten, bool lookupFlag, bool reloadable);
        // Loads a library whose root object holds one chunk object per data file of the root type's
        // extension. True without loading anything when the filter excludes the library.
        bool loadChunkedLibrary(const ccFileName& fileName, ccLibType* rootType, bool lookupFlag, bool reloadable);
        // Loads again the library of that file name; false when none is loaded under it.
        bool reloadLibrary(const ccFileName& fileName);
        // Loads the library's ".slb" image: when force is set whatever its time stamps, otherwise only when
        // it is current. rootType is given for a chunked library.
        bool loadBinaryLibrary(const ccFileName& fileName, bool lookupFlag, bool reloadable, ccLibType* rootType, bool force);
        // Whether the image (imageSize bytes, checked first) is newer than every file it was built from and,
        // for a chunked library, was built from as many chunk files as there are now.
        bool isBinaryCurrent(const ccFileName& fileName, const void* image, uint64_t imageSize, bool lookupFlag, ccLibType* rootType);

        // ---- Saving ----

        // Writes the object as the root element of a new document named after the file and saves it.
        bool saveLibraryObject(const void* object, const ccLibType* rootType, const ccFileName& fileName, const char* destination);
        // The same with the loaded library of the root type; false when none is loaded.
        bool saveLibraryInstance(const ccLibType* rootType, const ccFileName& fileName, const char* destination);

        // ---- Filter, sources, instances ----

        // Replaces the filter names and sets the mode.
        void setFilter(const char* const* names, uint32_t count, uint32_t mode);
        void setFilterMode(uint32_t mode) { m_filterMode = mode; }
        uint32_t getFilterMode() const { return m_filterMode; }
        const ccVector<ccFileName>& getFilterNames() const { return m_filterNames; }
        bool isAllowed(const ccFileName& fileName) const;
        // The name is a loaded library's file name or the source of a redirect.
        bool isLibrarySource(const ccFileName& fileName) const;
        // library = the library built from the file (the file itself when none); true when that library is
        // loaded, reloadable and not modified.
        bool resolveLibrary(const ccFileName& fileName, ccFileName& library) const;
        // Points every redirect of the source at the library; adds one when there is none.
        void addRedirect(const ccFileName& library, const ccFileName& source);
        const ccVector<ccLibraryRedirect>& getRedirects() const { return m_redirects; }
        ccLibraryInstance* findInstance(const ccLibType* rootType);
        const ccVector<ccLibraryInstance>& getInstances() const { return m_instances; }
        // Sets every root type's loaded data from its instance.
        void attachAll();
        // Unloads every library: a modified one has its run-time values destroyed first.
        void unloadAll();
        // When set, no ".slb" is ever read. Clear at construction.
        void setBinaryImagesDisabled(bool disabled) { m_binaryImagesDisabled = disabled ? 1 : 0; }
        bool areBinaryImagesDisabled() const { return m_binaryImagesDisabled != 0; }

        // ---- Memory of library values (installed by the host as the library allocation hooks) ----

        void* libraryAlloc(uint64_t size, const char* sourceFile, uint32_t line, const char* tag);
        // A block inside a loaded library's data block is left alone; any other goes to memoryFree.
        void libraryFree(void* block, const char* sourceFile, uint32_t line);
        // Marks the library whose data block holds the address as modified.
        void markModified(const void* address);

    private:
        struct SImage;
        struct SBuild;

        // Loads from XML; false sends the caller to its fallback.
        bool loadFromDocument(const ccFileName& fileName, bool* binaryWritten, bool reloadable);
        bool loadChunksFromDocuments(const ccFileName& fileName, ccLibType* rootType, bool reloadable);
        // The fallback after a failed XML read: the image whatever its time stamps, when images are used.
        bool loadFallback(const ccFileName& fileName, bool lookupFlag, bool reloadable, ccLibType* rootType);
        // Prepares the read objects (hooks, after-load pass, gather), builds the image, writes it when
        // asked to, and registers it.
        bool finishBuild(SBuild& build, const ccFileName& fileName, bool* binaryWritten, bool reloadable);
        bool buildImage(SBuild& build, uint8_t*& image, uint64_t& imageSize);
        // Checks an image's header, section sizes and source names; null when sound, else what is wrong.
        const char* checkImage(const uint8_t* image, uint64_t size, SImage& view) const;
        // Copies and relocates the data block, attaches it and records the redirects; null when registered,
        // else why not. An image built by this load is relocated by its own lists; one read from a file is
        // first checked against the registered classes (ccLibImageCheck).
        const char* registerImage(const ccFileName& fileName, SImage& view, bool reloadable, bool built);
        // Every redirect of one of the image's source names (the first, the library itself, aside) now points
        // at the library; names without one get one.
        void addRedirects(const ccFileName& library, const SImage& view);
        void unloadInstance(ccLibraryInstance& instance);
        ccLibraryInstance* findInstanceByName(const ccFileName& fileName);
        const ccLibraryInstance* findInstanceByName(const ccFileName& fileName) const;
        const ccLibraryInstance* findInstanceHolding(const void* address) const;

        ccVector<ccFileName> m_filterNames;
        uint32_t m_filterMode = EFilterMode_All;
        ccVector<ccLibraryRedirect> m_redirects;
        ccVector<ccLibraryInstance> m_instances;
        uint8_t m_binaryImagesDisabled = 0;
    };
}
