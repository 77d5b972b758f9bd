// ccLibraryManagerBase: loading libraries from XML or from ".slb" images, building, checking and
// relocating those images, the library filter, source redirects, saving, and the memory of library values.
#include "Common/CommonCore/ccLibraryManagerBase.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonCore/ccLibGatherContext.h"
#include "Common/CommonCore/ccLibImageCheck.h"
#include "Common/CommonCore/ccLibSwap.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccLibXmlDeserializer.h"
#include "Common/CommonCore/ccLibXmlSerializer.h"
#include "Common/CommonCore/ccLinearAllocator.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"

#include <algorithm>
#include <cstring>

namespace CommonCore
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccLibraryManagerBase";
        constexpr const char* kBinaryExtension = ".slb";
        // The root type's field that holds the chunk objects of a chunked library.
        constexpr const char* kChunksFieldName = "chunks";

        // Byte offsets of the image header's fields.
        enum EHeaderOffset : uint32_t
        {
            EHeaderOffset_Magic = 0,
            EHeaderOffset_BuildVersion = 4,
            EHeaderOffset_RootHash = 20,
            EHeaderOffset_NameCount = 24,
            EHeaderOffset_ChunkCount = 28,
            EHeaderOffset_NamesSize = 32,
            EHeaderOffset_DataSize = 36,
            EHeaderOffset_SlotCount = 40,
            EHeaderOffset_TypedCount = 44,
            EHeaderOffset_RelocationSize = 48,
            EHeaderOffset_SwapRuns32 = 52,
            EHeaderOffset_SwapRuns64 = 56,
            EHeaderOffset_SwapSize = 60,
        };

        constexpr uint8_t kMagic[4] = {'S', 'L', 'I', ccLibraryManagerBase::kImageFormatVersion};

        // The image is little-endian whatever the machine.
        uint32_t loadU32(const uint8_t* at)
        {
            return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
        }

        uint64_t loadU64(const uint8_t* at) { return uint64_t(loadU32(at)) | uint64_t(loadU32(at + 4)) << 32; }

        void storeU32(uint8_t* at, uint32_t value)
        {
            for (uint32_t i = 0; i < 4; ++i)
                at[i] = uint8_t(value >> (8 * i));
        }

        void storeU64(uint8_t* at, uint64_t value)
        {
            storeU32(at, uint32_t(value));
            storeU32(at + 4, uint32_t(value >> 32));
        }

        uintptr_t loadPointer(const void* slot)
        {
            uintptr_t value = 0;
            std::memcpy(&value, slot, sizeof(value));
            return value;
        }

        void storePointer(void* slot, uintptr_t value) { std::memcpy(slot, &value, sizeof(value)); }

        ccFileName binaryNameOf(const ccFileName& fileName)
        {
            ccFileName binary(fileName);
            binary.changeExtension(kBinaryExtension);
            return binary;
        }

        const char* textOf(const ccFileName& fileName) { return fileName.c_str() != nullptr ? fileName.c_str() : ""; }

        // The build version as the header stores it: at most 15 characters.
        uint32_t buildVersionLength(const char* version)
        {
            if (version == nullptr)
                return 0;
            size_t length = std::strlen(version);
            return uint32_t(std::min<size_t>(length, ccLibraryManagerBase::kBuildVersionSize - 1));
        }

        void reportWarning(uint32_t line, const char* function, const char* message)
        {
            static bool s_enabled = true;
            errorMsg(ccEErrorType_Warning, ccEErrorCategory_Common, kSourceFile, line, function, nullptr, message, s_enabled, nullptr);
        }

        // Appends the name unless the list holds it already.
        bool addSource(ccVector<ccFileName>& sources, const ccFileName& name)
        {
            if (name.c_str() == nullptr || sources.contains(name))
                return true;
            return sources.push_back(name) != nullptr;
        }

        // The document's own file, then each file it includes and each document it inherits from (the
        // documents that only receive "inheritable" blocks are no files).
        bool addDocumentSources(ccVector<ccFileName>& sources, const ccXmlDocument& document)
        {
            bool ok = addSource(sources, document.getFileName());
            for (const ccFileName& name : document.getFileNames())
                ok = ok && addSource(sources, name);
            for (const ccXmlDocument* inherited : document.getInheritedDocuments())
            {
                if (inherited != nullptr &&
                    !ccStringUtil::isEqualI(inherited->getFileName().c_str(), ccXmlDocument::kDefaultInheritedDocumentName))
                    ok = ok && addSource(sources, inherited->getFileName());
            }
            return ok;
        }

        // The root type's (or an ancestor's) named collection of owned polymorphic objects called "chunks".
        const ccLibField* findChunksField(const ccLibType* rootType)
        {
            for (const ccLibType* type = rootType; type != nullptr; type = type->getParent())
            {
                for (const ccLibField* field = type->getFields(); field != nullptr; field = field->getNext())
                {
                    if (ccStringUtil::isEqual(field->getName(), kChunksFieldName) &&
                        field->getFieldType() == &ccLibFieldTypePointerCollection::s_instance)
                        return field;
                }
            }
            return nullptr;
        }

        // The name node of a chunk object: through the collection's name accessor, else at its key field.
        ccLibName* chunkNameOf(void* chunk, const ccLibField* chunks)
        {
            const ccLibNameAccessor* accessor = chunks->getNameAccessor();
            if (accessor != nullptr && *accessor != nullptr)
                return static_cast<ccLibName*>((*accessor)(chunk));
            if (chunks->getKeyField() != nullptr)
                return static_cast<ccLibName*>(chunks->getKeyField()->getValueAddress(chunk));
            return static_cast<ccLibName*>(chunk);
        }
    }

    // A checked image: the header's fields and where its sections start.
    struct ccLibraryManagerBase::SImage
    {
        const uint8_t* names = nullptr;
        const uint8_t* data = nullptr;
        const uint8_t* relocation = nullptr;
        ccLibType* rootType = nullptr;
        uint32_t nameCount = 0;
        uint32_t chunkCount = 0;
        uint32_t dataSize = 0;
        uint32_t slotCount = 0;
        uint32_t typedCount = 0;
        // Why the check of the data block refused the image.
        char reason[256] = {};

        const char* name(uint32_t index) const { return reinterpret_cast<const char*>(names + loadU64(names + 8 * uint64_t(index))); }
    };

    // What a load from XML builds: the image allocator (whose first 16 bytes are the reserved bytes before
    // the root object), the gather context, the byte-swap table and the files the library was built from.
    struct ccLibraryManagerBase::SBuild
    {
        ccLinearAllocator allocator;
        ccLibSwap swap;
        ccLibGatherContext gather;
        ccLibLoadState state = {nullptr, nullptr, nullptr};
        ccLibType* rootType = nullptr;
        void* root = nullptr;
        ccVector<ccFileName> sources;
        uint32_t chunkCount = 0;

        SBuild()
        {
            gather.m_swap = &swap;
            state = {&allocator, &gather, &swap};
        }

        // The bytes before the root object: allocated first and zeroed, so that no object lies at offset 0.
        bool reserveLeadingBytes()
        {
            void* reserved = allocator.alloc(kDataRootOffset, true);
            if (reserved == nullptr || reserved != allocator.getBase())
                return false;
            std::memset(reserved, 0, kDataRootOffset);
            return true;
        }

        // The root object read by the library reader must follow the reserved bytes.
        bool takeRoot(const ccLibType* type, void* object)
        {
            if (type == nullptr || object != static_cast<uint8_t*>(allocator.getBase()) + kDataRootOffset)
                return false;
            rootType = ccLibType::s_findByHash(type->getNameHash());
            root = object;
            return rootType == type;
        }

        // A root object placed without reading (the root of a chunked library): zeroed, with its type header.
        bool placeRoot(ccLibType* type)
        {
            void* object = allocator.alloc(type->getSize(), true);
            if (object == nullptr || !takeRoot(type, object))
                return false;
            std::memset(object, 0, type->getSize());
            if (type->getConstruct() != nullptr)
                type->setTypeHeader(root);
            return true;
        }
    };

    ccLibraryManagerBase::ccLibraryManagerBase() = default;

    ccLibraryManagerBase::~ccLibraryManagerBase() { unloadAll(); }

    // ---- Loading ----

    bool ccLibraryManagerBase::loadLibrary(const ccFileName& fileName, bool* binaryWritten, bool lookupFlag, bool reloadable)
    {
        if (!isAllowed(fileName))
            return false;
        if (binaryWritten != nullptr)
            *binaryWritten = false;
        if (useBinaryLibraries() && loadBinaryLibrary(fileName, lookupFlag, reloadable, nullptr, false))
            return true;
        if (loadFromDocument(fileName, binaryWritten, reloadable))
            return true;
        return loadFallback(fileName, lookupFlag, reloadable, nullptr);
    }

    bool ccLibraryManagerBase::loadChunkedLibrary(const ccFileName& fileName, ccLibType* rootType, bool lookupFlag, bool reloadable)
    {
        if (!isAllowed(fileName))
            return true;
        if (rootType == nullptr)
            return false;
        if (useBinaryLibraries() && loadBinaryLibrary(fileName, lookupFlag, reloadable, rootType, false))
            return true;
        if (rootType->getFileExtension() != nullptr && loadChunksFromDocuments(fileName, rootType, reloadable))
            return true;
        return loadFallback(fileName, lookupFlag, reloadable, rootType);
    }

    bool ccLibraryManagerBase::reloadLibrary(const ccFileName& fileName)
    {
        const ccLibraryInstance* instance = findInstanceByName(fileName);
        if (instance == nullptr)
            return false;
        ccLibType* rootType = instance->m_rootType;
        // The instance entry may move while loading: nothing of it is used past this point.
        ccFileName name(fileName);
        if (rootType->getFileExtension() != nullptr)
            return loadChunkedLibrary(name, rootType, false, true);
        return loadLibrary(name, nullptr, false, true);
    }

    bool ccLibraryManagerBase::loadFallback(const ccFileName& fileName, bool lookupFlag, bool reloadable, ccLibType* rootType)
    {
        if (!useBinaryLibraries() || !loadBinaryLibrary(fileName, lookupFlag, reloadable, rootType, true))
            return false;
        ccFileName binaryName = binaryNameOf(fileName);
        reportWarning(__LINE__, __func__,
                      formatErrorMessage("Library \"%s\" could not be read; its binary image \"%s\" was loaded instead, whatever its age",
                                         textOf(fileName), textOf(binaryName)));
        return true;
    }

    bool ccLibraryManagerBase::loadFromDocument(const ccFileName& fileName, bool* binaryWritten, bool reloadable)
    {
        ccXmlDocument* document = loadDocument(fileName);
        if (document == nullptr)
            return false;
        SBuild build;
        if (!addDocumentSources(build.sources, *document))
        {
            delete document;
            return false;
        }
        if (!build.reserveLeadingBytes())
        {
            delete document;
            return false;
        }
        // The reader owns the document from here on; it finds the root class by the root element's name,
        // reads the root object into the image and leaves the root element.
        ccLibXmlDeserializer reader(document, true);
        reader.setVersion(getVersion());
        reader.setLoadState(&build.state);
        const ccLibType* rootType = nullptr;
        void* root = reader.readLibrary(rootType);
        if (root == nullptr || !build.takeRoot(rootType, root))
            return false;
        return finishBuild(build, fileName, binaryWritten, reloadable);
    }

    bool ccLibraryManagerBase::loadChunksFromDocuments(const ccFileName& fileName, ccLibType* rootType, bool reloadable)
    {
        const ccLibField* chunks = findChunksField(rootType);
        ccLibType* chunkClass = chunks != nullptr ? chunks->getSubType() : nullptr;
        if (chunkClass == nullptr)
            return false;

        uint32_t count = 0;
        listFiles(rootType->getFileExtension(), nullptr, count);
        ccVector<ccFileName> files;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (files.append() == nullptr)
                return false;
        }
        if (count != 0)
            listFiles(rootType->getFileExtension(), files.data(), count);
        count = std::min(count, files.size());

        SBuild build;
        build.chunkCount = count;
        if (!addSource(build.sources, fileName) || !build.reserveLeadingBytes() || !build.placeRoot(rootType))
            return false;
        ccLibPointerCollectionBase* collection = static_cast<ccLibPointerCollectionBase*>(chunks->getValueAddress(build.root));
        collection->m_count = count;
        collection->m_items = nullptr;
        collection->m_index.init();
        if (count != 0)
        {
            collection->m_items = static_cast<void**>(build.allocator.alloc(uint64_t(count) * sizeof(void*), true));
            if (collection->m_items == nullptr)
                return false;
            std::memset(collection->m_items, 0, uint64_t(count) * sizeof(void*));
        }

        for (uint32_t i = 0; i < count; ++i)
        {
            ccXmlDocument* document = loadDocument(files[i]);
            if (document == nullptr)
                return false;
            const ccXmlElement* element = document->getFirstElementChild();
            if (!addDocumentSources(build.sources, *document) || element == nullptr ||
                !ccStringUtil::isEqualI(element->getName(), chunkClass->getXmlName()))
            {
                delete document;
                return false;
            }
            ccLibXmlDeserializer reader(document, true);
            reader.setVersion(getVersion());
            reader.setLoadState(&build.state);
            void* chunk = reader.readObject(chunkClass);
            if (chunk == nullptr)
                return false;
            // The chunk is named after its file, whatever the file says.
            ccString expected = files[i].toString();
            ccStringUtil::getFileNameWithoutExtension(expected);
            ccLibName* name = chunkNameOf(chunk, chunks);
            if (name->m_text == nullptr || !ccStringUtil::isEqual(name->m_text, expected.c_str()))
            {
                name->m_text = const_cast<char*>(build.allocator.intern(expected.c_str() != nullptr ? expected.c_str() : ""));
                if (name->m_text == nullptr)
                    return false;
                name->m_hash = ccHashedString::s_computeHash(name->m_text);
            }
            collection->m_items[i] = chunk;
        }

        // Two chunks of the same name refuse the XML form of the library.
        for (uint32_t i = 0; i < count; ++i)
        {
            ccLibName* name = chunkNameOf(collection->m_items[i], chunks);
            name->setSelfLinked();
            if (collection->m_index.insertUnique(name) != name)
                return false;
        }
        return finishBuild(build, fileName, nullptr, reloadable);
    }

    bool ccLibraryManagerBase::finishBuild(SBuild& build, const ccFileName& fileName, bool* binaryWritten, bool reloadable)
    {
        ccLibType* rootType = build.rootType;
        ccLibBinaryLoadHook binaryLoadHook = rootType->getBinaryLoadHook();
        if (binaryLoadHook != nullptr)
        {
            // While the hook runs, the image counts as a loaded library, so that values it replaces inside
            // the image are not handed to the allocator.
            ccLibraryInstance* temporary = m_instances.append();
            if (temporary == nullptr)
                return false;
            uint32_t index = m_instances.size() - 1;
            temporary->m_fileName = fileName;
            temporary->m_rootType = rootType;
            temporary->m_data = build.root;
            temporary->m_block = build.allocator.getBase();
            temporary->m_size = ccLinearAllocator::kReservedSize;
            temporary->m_reloadable = reloadable ? 1 : 0;
            binaryLoadHook(build.root, &build.state);
            m_instances.removeAt(index);
        }
        rootType->afterLoadInstance(build.root, build.root, &build.state);
        rootType->gatherInstancePointers(build.root, &build.gather, true);

        uint8_t* image = nullptr;
        uint64_t imageSize = 0;
        if (!buildImage(build, image, imageSize))
            return false;
        if (saveBinaryLibraries())
        {
            if (binaryWritten != nullptr)
                *binaryWritten = true;
            writeFile(binaryNameOf(fileName), image, imageSize);
        }
        // The image was built here from the gathered lists: it is relocated by them without the check that
        // images read from files go through.
        SImage view;
        bool registered = checkImage(image, imageSize, view) == nullptr && registerImage(fileName, view, reloadable, true) == nullptr;
        memoryFree(image, kSourceFile, __LINE__);
        return registered;
    }

    bool ccLibraryManagerBase::buildImage(SBuild& build, uint8_t*& image, uint64_t& imageSize)
    {
        uint8_t* base = static_cast<uint8_t*>(build.allocator.getBase());
        uint64_t dataSize = build.allocator.getUsedSize();

        uint64_t namesSize = 8 * uint64_t(build.sources.size());
        for (const ccFileName& name : build.sources)
            namesSize += std::strlen(textOf(name)) + 1;

        ccVector<void*>& slots = build.gather.m_pointerSlots;
        std::sort(slots.begin(), slots.end(),
                  [](void* a, void* b) { return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b); });
        uint32_t slotCount = uint32_t(std::unique(slots.begin(), slots.end()) - slots.begin());
        uint64_t typedCount = build.gather.m_objectTypes.size();
        uint64_t relocationSize = 4 * (uint64_t(slotCount) + typedCount);
        uint64_t swapSize = build.swap.getImageSize();
        if (namesSize > UINT32_MAX || dataSize > UINT32_MAX || relocationSize > UINT32_MAX || swapSize > UINT32_MAX)
            return false;

        imageSize = kImageHeaderSize + namesSize + dataSize + relocationSize + swapSize;
        image = static_cast<uint8_t*>(memoryAlloc(imageSize, kSourceFile, __LINE__, "LibraryImage"));
        if (image == nullptr)
            return false;
        std::memset(image, 0, kImageHeaderSize);

        std::memcpy(image + EHeaderOffset_Magic, kMagic, sizeof(kMagic));
        const char* version = getBuildVersion();
        std::memcpy(image + EHeaderOffset_BuildVersion, version != nullptr ? version : "", buildVersionLength(version));
        storeU32(image + EHeaderOffset_RootHash, build.rootType->getNameHash());
        storeU32(image + EHeaderOffset_NameCount, build.sources.size());
        storeU32(image + EHeaderOffset_ChunkCount, build.chunkCount);
        storeU32(image + EHeaderOffset_NamesSize, uint32_t(namesSize));
        storeU32(image + EHeaderOffset_DataSize, uint32_t(dataSize));
        storeU32(image + EHeaderOffset_SlotCount, slotCount);
        storeU32(image + EHeaderOffset_TypedCount, uint32_t(typedCount));
        storeU32(image + EHeaderOffset_RelocationSize, uint32_t(relocationSize));
        storeU32(image + EHeaderOffset_SwapSize, uint32_t(swapSize));

        uint8_t* names = image + kImageHeaderSize;
        uint64_t textOffset = 8 * uint64_t(build.sources.size());
        for (uint32_t i = 0; i < build.sources.size(); ++i)
        {
            const char* text = textOf(build.sources[i]);
            size_t size = std::strlen(text) + 1;
            storeU64(names + 8 * uint64_t(i), textOffset);
            std::memcpy(names + textOffset, text, size);
            textOffset += size;
        }

        // Pointer slots, ascending: each slot then holds its target's offset (0 stays null; the reserved
        // bytes before the root object keep every target away from 0).
        auto inData = [base, dataSize](uintptr_t address, uint64_t size)
        {
            uintptr_t start = reinterpret_cast<uintptr_t>(base);
            return address >= start + kDataRootOffset && address - start <= dataSize - size;
        };
        uint8_t* relocation = image + kImageHeaderSize + namesSize + dataSize;
        bool sound = true;
        for (uint32_t i = 0; i < slotCount && sound; ++i)
        {
            uintptr_t slot = reinterpret_cast<uintptr_t>(slots[i]);
            uintptr_t target = inData(slot, sizeof(void*)) ? loadPointer(slots[i]) : 0;
            sound = inData(slot, sizeof(void*)) && (target == 0 || inData(target, 1));
            if (sound)
            {
                storeU32(relocation + 4 * uint64_t(i), uint32_t(slot - reinterpret_cast<uintptr_t>(base)));
                storeU64(static_cast<uint8_t*>(slots[i]), target != 0 ? uint64_t(target - reinterpret_cast<uintptr_t>(base)) : 0);
            }
        }
        // Typed objects in ascending address: their type header becomes their class's name hash.
        uint64_t typedIndex = slotCount;
        for (const auto& [object, type] : build.gather.m_objectTypes)
        {
            uintptr_t address = reinterpret_cast<uintptr_t>(object);
            if (!sound || !inData(address, sizeof(uint64_t)))
            {
                sound = false;
                break;
            }
            storeU32(relocation + 4 * typedIndex++, uint32_t(address - reinterpret_cast<uintptr_t>(base)));
            storeU64(static_cast<uint8_t*>(const_cast<void*>(object)), type->getNameHash());
        }
        if (!sound)
        {
            memoryFree(image, kSourceFile, __LINE__);
            image = nullptr;
            return false;
        }
        if (swapSize != 0)
        {
            ccLibSwap::SHeader runs = {0, 0};
            build.swap.write(runs, relocation + relocationSize, base);
        }
        std::memcpy(image + kImageHeaderSize + namesSize, base, dataSize);
        return true;
    }

    bool ccLibraryManagerBase::loadBinaryLibrary(const ccFileName& fileName, bool lookupFlag, bool reloadable, ccLibType* rootType,
                                                 bool force)
    {
        if (m_binaryImagesDisabled != 0)
            return false;
        ccFileName binaryName = binaryNameOf(fileName);
        void* buffer = nullptr;
        uint64_t size = 0;
        readFile(binaryName, buffer, size);
        if (buffer == nullptr)
            return false;
        const uint8_t* image = static_cast<const uint8_t*>(buffer);
        bool loaded = false;
        if (size < kImageHeaderSize)
        {
            reportWarning(__LINE__, __func__,
                          formatErrorMessage("Binary library \"%s\" is refused: it is shorter than its header", textOf(binaryName)));
        }
        else
        {
            // Another format or another build: the image is simply not this build's.
            const char* version = getBuildVersion();
            uint32_t versionLength = buildVersionLength(version);
            const char* stored = reinterpret_cast<const char*>(image + EHeaderOffset_BuildVersion);
            bool sameBuild = std::memcmp(image + EHeaderOffset_Magic, kMagic, sizeof(kMagic)) == 0 && stored[versionLength] == 0 &&
                             std::memcmp(stored, version != nullptr ? version : "", versionLength) == 0;
            SImage view;
            const char* problem = sameBuild ? checkImage(image, size, view) : nullptr;
            if (problem == nullptr && sameBuild && (force || isBinaryCurrent(fileName, image, size, lookupFlag, rootType)))
            {
                problem = registerImage(fileName, view, reloadable, false);
                loaded = problem == nullptr;
            }
            if (problem != nullptr)
                reportWarning(__LINE__, __func__, formatErrorMessage("Binary library \"%s\" is refused: %s", textOf(binaryName), problem));
        }
        memoryFree(buffer, kSourceFile, __LINE__);
        return loaded;
    }

    bool ccLibraryManagerBase::isBinaryCurrent(const ccFileName& fileName, const void* image, uint64_t imageSize, bool lookupFlag,
                                               ccLibType* rootType)
    {
        SImage view;
        if (image == nullptr || checkImage(static_cast<const uint8_t*>(image), imageSize, view) != nullptr)
            return false;
        ccFileName binaryName = binaryNameOf(fileName);
        if (view.nameCount <= 1)
        {
            for (uint32_t i = 0; i < view.nameCount; ++i)
            {
                if (!isNewerThan(binaryName, ccFileName(view.name(i)), lookupFlag))
                    return false;
            }
        }
        else
        {
            ccVector<ccFileName> names;
            if (!names.reserve(view.nameCount))
                return false;
            for (uint32_t i = 0; i < view.nameCount; ++i)
                names.push_back(ccFileName(view.name(i)));
            uint32_t index = 0;
            if (!isNewerThanAll(binaryName, names.data(), names.size(), lookupFlag, index))
                return false;
        }
        if (rootType != nullptr)
        {
            // A chunk file added or removed since the image was built makes it stale.
            uint32_t count = 0;
            if (rootType->getFileExtension() != nullptr)
                listFiles(rootType->getFileExtension(), nullptr, count);
            if (count != view.chunkCount)
                return false;
        }
        return true;
    }

    const char* ccLibraryManagerBase::checkImage(const uint8_t* image, uint64_t size, SImage& view) const
    {
        if (size < kImageHeaderSize)
            return "it is shorter than its header";
        uint64_t namesSize = loadU32(image + EHeaderOffset_NamesSize);
        uint64_t dataSize = loadU32(image + EHeaderOffset_DataSize);
        uint64_t slotCount = loadU32(image + EHeaderOffset_SlotCount);
        uint64_t typedCount = loadU32(image + EHeaderOffset_TypedCount);
        uint64_t relocationSize = loadU32(image + EHeaderOffset_RelocationSize);
        uint64_t swapSize = loadU32(image + EHeaderOffset_SwapSize);
        uint64_t nameCount = loadU32(image + EHeaderOffset_NameCount);
        if (kImageHeaderSize + namesSize + dataSize + relocationSize + swapSize != size)
            return "the section sizes of its header do not add up to the file size";
        if (relocationSize != 4 * (slotCount + typedCount))
            return "its relocation table size does not match its counts";

        // Source names as they are written: the offsets, then each terminated text right after the previous
        // one, filling the section. Every byte is read once, and no two names share bytes.
        const uint8_t* names = image + kImageHeaderSize;
        if (nameCount > namesSize / 8)
            return "its source names do not fit their section";
        uint64_t expected = nameCount * 8;
        for (uint64_t i = 0; i < nameCount; ++i)
        {
            uint64_t offset = loadU64(names + 8 * i);
            const void* terminator =
                offset == expected && offset < namesSize ? std::memchr(names + offset, 0, namesSize - offset) : nullptr;
            if (terminator == nullptr)
                return "a source name lies outside its section";
            expected = uint64_t(static_cast<const uint8_t*>(terminator) - names) + 1;
        }
        if (expected != namesSize)
            return "its source names do not fill their section";

        const uint8_t* data = names + namesSize;
        if (dataSize < kDataRootOffset)
            return "its data block is too small";
        for (uint32_t i = 0; i < kDataRootOffset; ++i)
        {
            if (data[i] != 0)
                return "its data block does not start with the reserved bytes";
        }
        ccLibType* rootType = ccLibType::s_findByHash(loadU32(image + EHeaderOffset_RootHash));
        if (rootType == nullptr)
            return "its root class is not registered";
        if (rootType->getSize() > dataSize - kDataRootOffset)
            return "its data block is smaller than its root object";

        // The relocation lists are compared with what the classes of the objects give when the image is
        // registered (ccLibImageCheck).
        view.names = names;
        view.data = data;
        view.relocation = data + dataSize;
        view.rootType = rootType;
        view.nameCount = uint32_t(nameCount);
        view.chunkCount = loadU32(image + EHeaderOffset_ChunkCount);
        view.dataSize = uint32_t(dataSize);
        view.slotCount = uint32_t(slotCount);
        view.typedCount = uint32_t(typedCount);
        return nullptr;
    }

    const char* ccLibraryManagerBase::registerImage(const ccFileName& fileName, SImage& view, bool reloadable, bool built)
    {
        ccLibType* rootType = view.rootType;
        uint8_t* block = static_cast<uint8_t*>(memoryAlloc(view.dataSize, kSourceFile, __LINE__, rootType->getName()));
        if (block == nullptr)
            return "the memory for its data block could not be had";
        std::memcpy(block, view.data, view.dataSize);
        if (built)
        {
            for (uint32_t i = 0; i < view.slotCount; ++i)
            {
                uint8_t* slot = block + loadU32(view.relocation + 4 * uint64_t(i));
                uint64_t target = loadU64(slot);
                storePointer(slot, target != 0 ? reinterpret_cast<uintptr_t>(block + target) : 0);
            }
            for (uint32_t i = 0; i < view.typedCount; ++i)
            {
                uint8_t* object = block + loadU32(view.relocation + 4 * (uint64_t(view.slotCount) + i));
                ccLibType::s_findByHash(uint32_t(loadU64(object)))->setTypeHeader(object);
            }
        }
        else
        {
            const ccLibImageCheck::SBlock checked = {block,           view.dataSize,  kDataRootOffset, rootType,
                                                     view.relocation, view.slotCount, view.typedCount};
            const char* problem = ccLibImageCheck::s_checkAndRelocate(checked, view.reason, sizeof(view.reason));
            if (problem != nullptr)
            {
                memoryFree(block, kSourceFile, __LINE__);
                return problem;
            }
        }

        void* root = block + kDataRootOffset;
        ccLibraryInstance* instance = findInstance(rootType);
        void* previousBlock = nullptr;
        if (instance == nullptr)
        {
            instance = m_instances.append();
            if (instance == nullptr)
            {
                memoryFree(block, kSourceFile, __LINE__);
                return "the memory for its instance could not be had";
            }
            instance->m_rootType = rootType;
        }
        else if (instance->m_data != nullptr)
        {
            // Values created at run time in the library being replaced go with it.
            if (instance->m_modified != 0)
                rootType->destroyFields(instance->m_data);
            previousBlock = instance->m_block;
        }
        instance->m_fileName = fileName;
        instance->m_data = root;
        instance->m_block = block;
        instance->m_size = view.dataSize;
        instance->m_modified = 0;
        instance->m_reloadable = reloadable ? 1 : 0;
        rootType->setLoadedData(root);
        if (previousBlock != nullptr)
            memoryFree(previousBlock, kSourceFile, __LINE__);

        addRedirects(fileName, view);
        if (rootType->getAfterLoadHook() != nullptr)
            rootType->getAfterLoadHook()(root);
        return nullptr;
    }

    void ccLibraryManagerBase::addRedirects(const ccFileName& library, const SImage& view)
    {
        if (view.nameCount <= 1)
            return;
        // The image's names in order, each once, and the existing redirects in source order: every name is
        // found by a binary search rather than a walk over every redirect.
        ccVector<ccFileName> sources;
        ccVector<uint32_t> byName;
        ccVector<uint8_t> repeated;
        if (!sources.reserve(view.nameCount - 1) || !byName.resize(view.nameCount - 1) || !repeated.resize(view.nameCount - 1))
            return;
        for (uint32_t i = 1; i < view.nameCount; ++i)
        {
            sources.push_back(ccFileName(view.name(i)));
            byName[i - 1] = i - 1;
            repeated[i - 1] = 0;
        }
        std::stable_sort(byName.begin(), byName.end(), [&sources](uint32_t a, uint32_t b) { return sources[a] < sources[b]; });
        for (uint32_t i = 1; i < byName.size(); ++i)
        {
            if (sources[byName[i - 1]] == sources[byName[i]])
                repeated[byName[i]] = 1;
        }
        ccVector<uint32_t> order;
        if (!order.resize(m_redirects.size()))
            return;
        for (uint32_t i = 0; i < m_redirects.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return m_redirects[a].m_source < m_redirects[b].m_source; });
        for (uint32_t i = 0; i < sources.size(); ++i)
        {
            const ccFileName& source = sources[i];
            if (repeated[i] != 0)
                continue;
            const uint32_t* first =
                std::lower_bound(order.begin(), order.end(), source,
                                 [this](uint32_t index, const ccFileName& name) { return m_redirects[index].m_source < name; });
            bool found = false;
            for (const uint32_t* at = first; at != order.end() && m_redirects[*at].m_source == source; ++at)
            {
                m_redirects[*at].m_library = library;
                found = true;
            }
            if (!found)
            {
                ccLibraryRedirect* redirect = m_redirects.append();
                if (redirect == nullptr)
                    return;
                redirect->m_source = source;
                redirect->m_library = library;
            }
        }
    }

    // ---- Saving ----

    bool ccLibraryManagerBase::saveLibraryObject(const void* object, const ccLibType* rootType, const ccFileName& fileName,
                                                 const char* destination)
    {
        if (object == nullptr || rootType == nullptr)
            return false;
        ccLibXmlSerializer writer(fileName);
        if (writer.getDocument() == nullptr)
            return false;
        ccLibWriteContext context = {&writer, getVersion()};
        if (!rootType->writeInstance(object, &context, true))
            return false;
        return saveDocument(fileName, destination, writer.getDocument());
    }

    bool ccLibraryManagerBase::saveLibraryInstance(const ccLibType* rootType, const ccFileName& fileName, const char* destination)
    {
        ccLibraryInstance* instance = findInstance(rootType);
        if (instance == nullptr || instance->m_data == nullptr)
            return false;
        return saveLibraryObject(instance->m_data, rootType, fileName, destination);
    }

    // ---- Filter, sources, instances ----

    void ccLibraryManagerBase::setFilter(const char* const* names, uint32_t count, uint32_t mode)
    {
        m_filterNames.clear();
        for (uint32_t i = 0; i < count && names != nullptr; ++i)
            m_filterNames.push_back(ccFileName(names[i]));
        m_filterMode = mode;
    }

    bool ccLibraryManagerBase::isAllowed(const ccFileName& fileName) const
    {
        switch (m_filterMode)
        {
        case EFilterMode_All:
            return true;
        case EFilterMode_Listed:
            return m_filterNames.contains(fileName);
        case EFilterMode_AllButListed:
            return !m_filterNames.contains(fileName);
        default:
            return false;
        }
    }

    bool ccLibraryManagerBase::isLibrarySource(const ccFileName& fileName) const
    {
        if (findInstanceByName(fileName) != nullptr)
            return true;
        for (const ccLibraryRedirect& redirect : m_redirects)
        {
            if (redirect.m_source == fileName)
                return true;
        }
        return false;
    }

    bool ccLibraryManagerBase::resolveLibrary(const ccFileName& fileName, ccFileName& library) const
    {
        library = fileName;
        for (const ccLibraryRedirect& redirect : m_redirects)
        {
            if (redirect.m_source == fileName)
            {
                library = redirect.m_library;
                break;
            }
        }
        const ccLibraryInstance* instance = findInstanceByName(library);
        return instance != nullptr && instance->m_reloadable != 0 && instance->m_modified == 0;
    }

    void ccLibraryManagerBase::addRedirect(const ccFileName& library, const ccFileName& source)
    {
        bool found = false;
        for (ccLibraryRedirect& redirect : m_redirects)
        {
            if (redirect.m_source == source)
            {
                redirect.m_library = library;
                found = true;
            }
        }
        if (!found)
        {
            ccLibraryRedirect* redirect = m_redirects.append();
            if (redirect != nullptr)
            {
                redirect->m_source = source;
                redirect->m_library = library;
            }
        }
    }

    ccLibraryInstance* ccLibraryManagerBase::findInstance(const ccLibType* rootType)
    {
        for (ccLibraryInstance& instance : m_instances)
        {
            if (instance.m_rootType == rootType)
                return &instance;
        }
        return nullptr;
    }

    ccLibraryInstance* ccLibraryManagerBase::findInstanceByName(const ccFileName& fileName)
    {
        for (ccLibraryInstance& instance : m_instances)
        {
            if (instance.m_data != nullptr && instance.m_fileName == fileName)
                return &instance;
        }
        return nullptr;
    }

    const ccLibraryInstance* ccLibraryManagerBase::findInstanceByName(const ccFileName& fileName) const
    {
        return const_cast<ccLibraryManagerBase*>(this)->findInstanceByName(fileName);
    }

    const ccLibraryInstance* ccLibraryManagerBase::findInstanceHolding(const void* address) const
    {
        for (const ccLibraryInstance& instance : m_instances)
        {
            if (instance.contains(address))
                return &instance;
        }
        return nullptr;
    }

    void ccLibraryManagerBase::attachAll()
    {
        for (ccLibraryInstance& instance : m_instances)
            instance.m_rootType->setLoadedData(instance.m_data);
    }

    void ccLibraryManagerBase::unloadInstance(ccLibraryInstance& instance)
    {
        if (instance.m_data == nullptr)
            return;
        // The walk runs while the block is still registered, so values inside it are left alone.
        if (instance.m_modified != 0)
            instance.m_rootType->destroyFields(instance.m_data);
        instance.m_rootType->setLoadedData(nullptr);
        memoryFree(instance.m_block, kSourceFile, __LINE__);
        instance.m_data = nullptr;
        instance.m_block = nullptr;
        instance.m_size = 0;
    }

    void ccLibraryManagerBase::unloadAll()
    {
        for (ccLibraryInstance& instance : m_instances)
            unloadInstance(instance);
    }

    // ---- Memory of library values ----

    void* ccLibraryManagerBase::libraryAlloc(uint64_t size, const char* sourceFile, uint32_t line, const char* tag)
    {
        return memoryAlloc(size, sourceFile, line, tag);
    }

    void ccLibraryManagerBase::libraryFree(void* block, const char* sourceFile, uint32_t line)
    {
        if (block == nullptr || findInstanceHolding(block) != nullptr)
            return;
        memoryFree(block, sourceFile, line);
    }

    void ccLibraryManagerBase::markModified(const void* address)
    {
        ccLibraryInstance* instance = const_cast<ccLibraryInstance*>(findInstanceHolding(address));
        if (instance != nullptr)
            instance->m_modified = 1;
    }
}
