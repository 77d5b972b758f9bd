// Database files: recognising a stream's format and loading it through the right parser (with pool
// sizes announced ahead and layer files pulled in), saving a database or one of its layers, cloning a
// whole database, the per-thread parser cache and the document importers.
#include "SceneCore/Core/PDatabase.h"

#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PBinaryObject.h"
#include "SceneCore/Core/PBinaryParser.h"
#include "SceneCore/Core/PDatabaseLayer.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PLinkHandler.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PNamingConflict.h"
#include "SceneCore/Core/PNode.h"
#include "SceneCore/Core/PParser.h"
#include "SceneCore/Core/PXMLParser.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

namespace DAZE
{
    int32_t PDatabase::s_libraryTypeAttributeId = 0;
    int32_t PDatabase::s_typeNameAttributeId = 0;
    int32_t PDatabase::s_typeCountAttributeId = 0;

    namespace
    {
        PAttributeDefinition s_libraryAttributes[] = {
            {"type", &PDatabase::s_libraryTypeAttributeId, PAT_STRING},
        };
        PAttributeDefinition s_typeInfoAttributes[] = {
            {"typeName", &PDatabase::s_typeNameAttributeId, PAT_STRING},
            {"typeCount", &PDatabase::s_typeCountAttributeId, PAT_INT32},
        };
    }

    PElement PDatabase::s_libraryElement("LIBRARY", nullptr, nullptr, s_libraryAttributes, 1, 0);
    PElement PDatabase::s_typeInfoElement("TYPEINFO", nullptr, nullptr, s_typeInfoAttributes, 2, 0);

    namespace
    {
        // Bytes looked at after the first 8 to tell a scene file in XML from another XML document.
        constexpr uint32_t kSniffSize = 2048;
        // Types below this instance size have their announced pools reserved together once the first
        // object arrives; larger ones at once.
        constexpr uint32_t kSmallInstanceLimit = 400;
        // The fewest bytes one object element takes in a file: a binary record (number, size,
        // attribute block size) or an XML start tag.
        constexpr uint64_t kMinBinaryObjectBytes = 12;
        constexpr uint64_t kMinXmlObjectBytes = 4;
        // Objects reserved in all from a stream whose size is unknown: reservations only save time.
        constexpr uint64_t kUnknownSizeReservation = 4096;
        // Longest layer file name and opened path.
        constexpr uint32_t kMaxPathLength = 1024;

        std::atomic<PDatabase::AfterLinkHook> s_afterLinkHook{nullptr};
        PDocumentImporter* s_importers = nullptr;

        // ---- Per-thread parsers ----

        struct SThreadParsers
        {
            PBinaryParser* binary = nullptr;
            PXMLParser* xml = nullptr;
            SThreadParsers() = default;
            SThreadParsers(const SThreadParsers&) = delete;
            SThreadParsers& operator=(const SThreadParsers&) = delete;
            ~SThreadParsers() { release(); }
            // Deletes the parsers that are not in use.
            void release()
            {
                if (binary != nullptr && binary->getStream() == nullptr)
                {
                    delete binary;
                    binary = nullptr;
                }
                if (xml != nullptr && xml->getStream() == nullptr)
                {
                    delete xml;
                    xml = nullptr;
                }
            }
        };

        thread_local SThreadParsers t_parsers;

        // The thread's cached parser of the kind when it is idle (opened on the stream), else a new one
        // (cached is false: the caller deletes it). Null when no parser can be made.
        template <class Parser>
        PParser* acquireParser(Parser*& slot, PStream* stream, PDatabase* database, PLinkResolverLoadHandler* handler, bool& cached)
        {
            // A parser's value store covers the attributes registered when it was built.
            if (slot != nullptr && slot->getStream() == nullptr && slot->getAttributeIdCount() < PElement::s_getAttributeCount())
            {
                delete slot;
                slot = nullptr;
            }
            if (slot == nullptr)
            {
                slot = new (std::nothrow) Parser(stream, database, handler);
                cached = true;
                return slot;
            }
            if (slot->getStream() == nullptr)
            {
                slot->open(stream, database, handler);
                cached = true;
                return slot;
            }
            cached = false;
            return new (std::nothrow) Parser(stream, database, handler);
        }

        void releaseParser(PParser* parser, bool cached)
        {
            if (cached)
                parser->close();
            else
                delete parser;
        }

        // ---- Format detection ----

        // The offset of the first occurrence of the text in the bytes; size when none.
        std::size_t findText(const unsigned char* bytes, std::size_t size, const char* text)
        {
            const std::size_t length = std::strlen(text);
            for (std::size_t i = 0; i + length <= size; ++i)
                if (std::memcmp(bytes + i, text, length) == 0)
                    return i;
            return size;
        }

        // The bytes left in a stream that knows its size; 0 when it does not.
        uint64_t bytesLeft(PStream* stream, bool& known)
        {
            auto* seekable = dynamic_cast<PSeekableStream*>(stream);
            known = seekable != nullptr;
            if (!known)
                return 0;
            const uint64_t size = seekable->getSize();
            const uint64_t position = seekable->getPosition();
            return size > position ? size - position : 0;
        }

        // ---- Pool reservations from the announced counts ----

        // Counts announced by "TYPEINFO" elements, drawn from a budget of the objects the file can
        // hold, so that a forged count cannot reserve more than the file could fill.
        struct SReservations
        {
            uint64_t count[kSmallInstanceLimit] = {};
            PElement* type[kSmallInstanceLimit] = {};
            uint64_t budget = 0;
            bool reserveAtOnce = false;

            uint32_t take(uint64_t wanted)
            {
                const uint64_t granted = wanted < budget ? wanted : budget;
                budget -= granted;
                return static_cast<uint32_t>(granted);
            }

            void announce(PDatabase* database, PElement* element, uint32_t announced)
            {
                const uint32_t size = element->getInstanceSize();
                if (size < kSmallInstanceLimit && !reserveAtOnce)
                {
                    // Counts add up; the type noted last stands for its size.
                    count[size] += announced;
                    type[size] = element;
                    return;
                }
                const uint32_t granted = take(announced);
                if (granted != 0)
                    element->reservePool(database, granted);
            }

            void reserveNoted(PDatabase* database)
            {
                for (uint32_t size = 0; size < kSmallInstanceLimit; ++size)
                {
                    if (type[size] == nullptr || count[size] == 0)
                        continue;
                    const uint32_t granted = take(count[size]);
                    if (granted != 0)
                        type[size]->reservePool(database, granted);
                }
            }
        };

        void readTypeInfo(PParser* parser, PDatabase* database, SReservations& reservations)
        {
            const char* typeName = nullptr;
            int32_t typeCount = 0;
            if (!parser->getAttribute(PDatabase::s_typeNameAttributeId, &typeName) || typeName == nullptr ||
                !parser->getAttribute(PDatabase::s_typeCountAttributeId, &typeCount) || typeCount == 0)
                return;
            PElement* element = PElement::tokeniseElement(typeName);
            if (element == nullptr || element == PElement::getEndTagElement())
                return;
            reservations.announce(database, element, static_cast<uint32_t>(typeCount));
        }

        // ---- Layers and naming conflicts at the end of a main file ----

        PDatabaseLayer* findLayerAskingToLoad(PDatabase* database)
        {
            PDatabaseLayer* found = nullptr;
            database->forEachObjectOfType(
                &PDatabaseLayer::s_element,
                [](PObject* object, void* context)
                {
                    PDatabaseLayer* layer = PDatabaseLayer::s_cast(object);
                    if (layer == nullptr || layer->getStoredSubLayerCount() == 0)
                        return true;
                    *static_cast<PDatabaseLayer**>(context) = layer;
                    return false;
                },
                &found);
            return found;
        }

        // The newest top layer of that id other than the parent: the layer a layer file brought.
        PDatabaseLayer* findLoadedLayer(PDatabase* database, uint32_t id, PDatabaseLayer* parent)
        {
            struct SSearch
            {
                uint32_t id;
                PDatabaseLayer* parent;
                PDatabaseLayer* found;
            } search{id, parent, nullptr};
            database->forEachObjectOfType(
                &PDatabaseLayer::s_element,
                [](PObject* object, void* context)
                {
                    auto* s = static_cast<SSearch*>(context);
                    PDatabaseLayer* layer = PDatabaseLayer::s_cast(object);
                    if (layer == nullptr || layer == s->parent || layer->getLayerId() != s->id || layer->getOwnerObject() != nullptr)
                        return true;
                    s->found = layer;
                    return false;
                },
                &search);
            return search.found;
        }

        // Opens a layer file: for a ".sle" database first in its "<name>_sla:" archive, then "ccio:".
        PStream* openLayerFile(PDatabase* database, const char* fileName)
        {
            char path[kMaxPathLength];
            if (database->isSle())
            {
                const char* name = database->getName();
                const char* dot = std::strrchr(name, '.');
                const int baseLength = static_cast<int>(dot != nullptr ? dot - name : static_cast<std::ptrdiff_t>(std::strlen(name)));
                const int length = std::snprintf(path, sizeof(path), "%.*s_sla:./%s", baseLength, name, fileName);
                if (length > 0 && static_cast<uint32_t>(length) < sizeof(path))
                    if (PStream* stream = PLinkResolver::openFile(path, 1, database))
                        return stream;
            }
            const int length = std::snprintf(path, sizeof(path), "ccio:./%s", fileName);
            if (length <= 0 || static_cast<uint32_t>(length) >= sizeof(path))
                return nullptr;
            return PLinkResolver::openFile(path, 1, database);
        }

        // Loads the layer files that the layers read so far ask for, until none asks. Each layer id is
        // loaded once per main file: a layer file that names an earlier one again would loop.
        PResult loadLayerFiles(PDatabase* database, PLinkResolverLoadHandler* handler)
        {
            std::vector<uint32_t> loaded;
            while (PDatabaseLayer* layer = findLayerAskingToLoad(database))
            {
                const std::vector<uint32_t> ids(layer->getStoredSubLayerIds(),
                                                layer->getStoredSubLayerIds() + layer->getStoredSubLayerCount());
                layer->clearStoredSubLayerIds();
                for (uint32_t id : ids)
                {
                    for (uint32_t done : loaded)
                        if (done == id)
                            return PE_CORRUPT_DATA;
                    loaded.push_back(id);
                    char fileName[kMaxPathLength];
                    if (layer->getLayerFileNameForId(database->getName(), id, fileName, sizeof(fileName)) != PE_NO_ERROR)
                        return PE_FILE_NOT_FOUND;
                    PStream* stream = openLayerFile(database, fileName);
                    if (stream == nullptr)
                        return PE_FILE_NOT_FOUND;
                    const PResult result = database->load(stream, handler, false);
                    PStream::s_closeAndDelete(&stream);
                    if (result != PE_NO_ERROR)
                        return result;
                    PDatabaseLayer* child = findLoadedLayer(database, id, layer);
                    if (child == nullptr || PDatabaseLayer::appendChild(layer, child) != PE_NO_ERROR)
                        return PE_CORRUPT_DATA;
                }
            }
            return PE_NO_ERROR;
        }

        // Gives each object that a conflict renamed a name made from the one it asked for, then drops
        // the records whose object is gone.
        void settleNamingConflicts(PDatabase* database)
        {
            database->forEachObjectOfType(
                &PNamingConflict::s_element,
                [](PObject* object, void*)
                {
                    auto* conflict = static_cast<PNamingConflict*>(object);
                    PObject* renamed = conflict->getCurrentObject();
                    if (renamed == nullptr || conflict->getOriginalName() == nullptr)
                        return true;
                    PDatabaseUniqueNameHelper name(conflict->getDatabase(), "%s", conflict->getOriginalName());
                    if (name.getName() != nullptr && renamed->setName(name) == PE_NO_ERROR)
                        conflict->setCurrentName(renamed->getName());
                    return true;
                },
                nullptr);
            database->purgeNamingConflicts(false);
        }

        // ---- Saving ----

        // Walks the objects a save writes, grouped in "LIBRARY" elements by top-level type.
        struct SSaveWalk
        {
            PParser* writer;
            PDatabaseLayer* layer;
            PElement* library;
            PResult result;
        };

        PElement* topLevelType(PElement* element)
        {
            while (element->getParent() != nullptr && element->getParent() != &PObject::s_element)
                element = element->getParent();
            return element;
        }

        bool saveOne(PObject* object, void* context)
        {
            auto* walk = static_cast<SSaveWalk*>(context);
            const bool isLayer = walk->layer != nullptr && object == walk->layer;
            if (!isLayer && object->getOwnerObject() != nullptr)
                return true;
            if (!isLayer && walk->layer != nullptr && !walk->layer->containsObject(object))
                return true;
            PElement* top = topLevelType(object->getElement());
            PResult result = PE_NO_ERROR;
            if (top != walk->library)
            {
                if (walk->library != nullptr)
                    result = walk->writer->endElement();
                if (result == PE_NO_ERROR)
                    result = walk->writer->beginElement(&PDatabase::s_libraryElement);
                if (result == PE_NO_ERROR)
                    result = walk->writer->writeAttribute(PDatabase::s_libraryTypeAttributeId, PAT_STRING,
                                                          top->getName() != nullptr ? top->getName() : "");
                walk->library = top;
            }
            if (result == PE_NO_ERROR)
                result = object->saveElement(walk->writer);
            walk->result = result;
            return result == PE_NO_ERROR;
        }

        // Counts the objects of exactly the sentinel's type (those before the next sentinel).
        uint32_t countSentinelList(const PDatabaseListableSentinelNode* sentinel)
        {
            uint32_t count = 0;
            for (PListableLinks* node = sentinel->links.next; node != nullptr && !node->isSentinel; node = node->next)
                ++count;
            return count;
        }

        // Records the element types a save begins, to declare them in a binary writer's schema.
        class SSchemaCollector final : public PParser
        {
        public:
            // filter: the binary writer whose element filter the walk follows, so that the schema names
            // only what the writer will write.
            SSchemaCollector(PStream* stream, PDatabase* database, const PBinaryParser* filter)
                : PParser(stream, database, nullptr), m_filter(filter)
            {
            }
            PResult writeLinkAttribute(int32_t, uint32_t, PLinkProxyBase*) override { return PE_NO_ERROR; }
            PResult writeAttribute(int32_t, uint32_t, const void*) override { return PE_NO_ERROR; }
            PResult readData(uint32_t, void*, uint32_t) override { return PE_UNSUPPORTED; }
            PResult readHeader() override { return PE_UNSUPPORTED; }
            PElement* nextElement(bool) override { return nullptr; }
            PElement* skipElement() override { return nullptr; }
            bool isBinary() override { return true; }
            PResult writeHeader(uint32_t) override { return PE_NO_ERROR; }
            PResult writeFooter() override { return PE_NO_ERROR; }
            PResult beginElement(PElement* element) override
            {
                if (m_skipDepth != 0 || (m_filter != nullptr && !m_filter->isElementAdmitted(element)))
                {
                    ++m_skipDepth;
                    return PE_NO_ERROR;
                }
                if (element != nullptr && m_seen.insert(element).second)
                    elements.push_back(element);
                return PE_NO_ERROR;
            }
            PResult endEmptyElement() override { return endElement(); }
            PResult endElement() override
            {
                if (m_skipDepth != 0)
                    --m_skipDepth;
                return PE_NO_ERROR;
            }
            PResult writeData(uint32_t, const void*, uint32_t) override { return PE_NO_ERROR; }

            std::vector<PElement*> elements;

        private:
            std::unordered_set<PElement*> m_seen;
            const PBinaryParser* m_filter;
            uint32_t m_skipDepth = 0;
        };
    }

    // ---- Hooks and importers ----

    void PDatabase::s_setAfterLinkHook(AfterLinkHook hook) { s_afterLinkHook.store(hook); }

    PDatabase::AfterLinkHook PDatabase::s_getAfterLinkHook() { return s_afterLinkHook.load(); }

    void PDatabase::s_addDocumentImporter(PDocumentImporter* importer)
    {
        if (importer == nullptr)
            return;
        for (PDocumentImporter* entry = s_importers; entry != nullptr; entry = entry->next)
            if (entry == importer)
                return;
        importer->next = s_importers;
        s_importers = importer;
    }

    void PDatabase::s_removeDocumentImporter(PDocumentImporter* importer)
    {
        for (PDocumentImporter** link = &s_importers; *link != nullptr; link = &(*link)->next)
            if (*link == importer)
            {
                *link = importer->next;
                importer->next = nullptr;
                return;
            }
    }

    void PDatabase::s_releaseThreadParsers() { t_parsers.release(); }

    // ---- Loading ----

    PResult PDatabase::load(PStream* stream, PLinkResolverLoadHandler* handler, bool mainFile)
    {
        unsigned char head[8 + kSniffSize];
        uint64_t copied = 0;
        if (stream == nullptr)
            return PE_ACCESS_DENIED;
        stream->peek(head, 8, &copied);
        if (copied < 8)
            return PE_ACCESS_DENIED;
        addRef();

        bool known = false;
        const uint64_t size = bytesLeft(stream, known);
        const std::size_t xmlOffset = std::memcmp(head, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
        bool binary = false;
        if (std::memcmp(head + xmlOffset, "<?xml", 5) == 0)
        {
            stream->peek(head, sizeof(head), &copied);
            if (copied <= 8)
                return PE_ACCESS_DENIED;
            const std::size_t length = static_cast<std::size_t>(copied);
            const std::size_t collada = findText(head, length, "COLLADA");
            const std::size_t daze = findText(head, length, "DAZE");
            if (collada == length && daze == length)
                return PE_CORRUPT_DATA;
            if (collada < daze)
            {
                if (s_importers == nullptr)
                    return PE_INSUFFICIENT_INFORMATION;
                for (PDocumentImporter* importer = s_importers; importer != nullptr; importer = importer->next)
                {
                    if (importer->import != nullptr && importer->import(stream, this) == PE_NO_ERROR)
                    {
                        release();
                        return PE_NO_ERROR;
                    }
                }
                return PE_CORRUPT_DATA;
            }
        }
        else if (std::memcmp(head, "DAZE", 4) == 0)
        {
            binary = true;
        }
        else
        {
            // Any other file is one opaque block of bytes.
            uint32_t dataSize = 0;
            void* data = PStream::s_readAll(stream, &dataSize, false, false);
            if (data == nullptr)
                return PE_OUT_OF_MEMORY;
            PResult result = PE_NO_ERROR;
            PObject* object = createObject(&PBinaryObject::s_element, "object", &result);
            if (object == nullptr || addObject(object) != PE_NO_ERROR)
            {
                delete object;
                PFree(data);
                return PE_OUT_OF_MEMORY;
            }
            auto* binaryObject = static_cast<PBinaryObject*>(object);
            binaryObject->setTypeLabel(PBinaryObject::kDatabaseTypeLabel);
            binaryObject->setData(dataSize, data, true);
            release();
            return PE_NO_ERROR;
        }

        bool cached = false;
        PParser* parser = binary ? acquireParser(t_parsers.binary, stream, this, handler, cached)
                                 : acquireParser(t_parsers.xml, stream, this, handler, cached);
        if (parser == nullptr)
            return PE_OUT_OF_MEMORY;

        SReservations* reservations = new (std::nothrow) SReservations;
        if (reservations == nullptr)
        {
            releaseParser(parser, cached);
            return PE_OUT_OF_MEMORY;
        }
        reservations->budget = known ? size / (binary ? kMinBinaryObjectBytes : kMinXmlObjectBytes) : kUnknownSizeReservation;

        PResult result = parser->readHeader();
        PElement* element = result == PE_NO_ERROR ? parser->nextElement(false) : nullptr;
        if (element == &s_element)
        {
            const char* text = nullptr;
            if (parser->getAttribute(s_korrinVersionAttributeId, &text) && text != nullptr)
                std::snprintf(m_version, sizeof(m_version), "%s", text);
            int32_t minor = 0;
            m_minorVersion = parser->getAttribute(s_korrinMinorVersionAttributeId, &minor) ? minor : 0;
            text = nullptr;
            if (parser->getAttribute(s_korrinFileVersionAttributeId, &text) && text != nullptr)
                std::snprintf(m_fileVersion, sizeof(m_fileVersion), "%s", text);
            const int32_t fileVersion = static_cast<int32_t>(std::strtol(m_fileVersion, nullptr, 10));
            if (m_lowestFileVersion < 0 || fileVersion < m_lowestFileVersion)
                m_lowestFileVersion = fileVersion;
            if (mainFile)
            {
                m_nextLayerId = 2;
                int32_t firstAvailable = 0;
                if (parser->getAttribute(s_firstAvailableLayerIdAttributeId, &firstAvailable))
                    m_nextLayerId = static_cast<uint32_t>(firstAvailable);
            }
        }

        PElement* rootNodeType = PElement::tokeniseElement("ROOTNODE");
        bool reserved = false;
        while (result == PE_NO_ERROR && element != nullptr && (element = parser->nextElement(false)) != nullptr)
        {
            if (element == &s_typeInfoElement)
            {
                readTypeInfo(parser, this, *reservations);
                continue;
            }
            if (element->getName() == nullptr || PElement::tokeniseElement(element->getName()) != element)
            {
                result = PE_CORRUPT_DATA;
                break;
            }
            if (!reserved)
            {
                reserved = true;
                if (mainFile)
                    reservations->reserveNoted(this);
                reservations->reserveAtOnce = true;
            }
            PObject* object = nullptr;
            result = loadObject(parser, &object);
            if (result == PE_NO_ERROR && object != nullptr && rootNodeType != nullptr && object->isTypeOf(rootNodeType))
                result = addRootNode(object);
        }
        // A parser that stops early says why: a cut or broken file is a failure, not its end.
        if (result == PE_NO_ERROR)
            result = parser->getLastResult();
        delete reservations;
        releaseParser(parser, cached);
        if (result != PE_NO_ERROR)
            return result;

        if (mainFile)
        {
            result = loadLayerFiles(this, handler);
            if (result != PE_NO_ERROR)
            {
                release();
                return result;
            }
            settleNamingConflicts(this);
        }
        release();
        return PE_NO_ERROR;
    }

    uint32_t PDatabase::loadFile(const char* name, const char* sourcePath, PStream* stream)
    {
        if (name == nullptr)
            return 0;
        PStream* opened = nullptr;
        PResult result = PE_NO_ERROR;
        const uint32_t id = PLinkResolver::createDatabase(name, sourcePath, &result);
        PDatabase* database = result == PE_NO_ERROR ? PLinkResolver::writeLock(id, false) : nullptr;
        if (database != nullptr)
        {
            if (stream == nullptr)
                stream = opened = PLinkResolver::openFile(name, 1, nullptr);
            result = database->load(stream, &PLinkResolverLoadHandler::s_instance, true);
            if (result == PE_NO_ERROR)
                database->setFullyLoaded();
            else
                database->setHeldByRequest(false);
            PLinkResolver::releaseWriteLock(database);
        }
        else if (result == PE_NO_ERROR)
        {
            result = PE_RESOURCE_UNAVAILABLE;
        }
        if (opened != nullptr)
            PStream::s_closeAndDelete(&opened);
        if (result == PE_NO_ERROR)
            return id;
        while (PLinkResolver::unloadUnreferencedDatabase())
        {
        }
        return 0;
    }

    // ---- Saving ----

    namespace
    {
        PResult writePass(PDatabase* database, PParser* writer, uint32_t pass, PDatabaseLayer* layer, int32_t minorVersion,
                          const char* version, const char* fileVersion)
        {
            PResult result = writer->writeHeader(pass);
            if (result == PE_NO_ERROR)
                result = writer->beginElement(&PDatabase::s_element);
            if (result == PE_NO_ERROR)
                result = writer->writeAttribute(PDatabase::s_korrinVersionAttributeId, PAT_STRING, version);
            if (result == PE_NO_ERROR)
                result = writer->writeAttribute(PDatabase::s_korrinMinorVersionAttributeId, PAT_INT32, &minorVersion);
            if (result == PE_NO_ERROR)
                result = writer->writeAttribute(PDatabase::s_korrinFileVersionAttributeId, PAT_STRING, fileVersion);
            if (result == PE_NO_ERROR && (layer == nullptr || layer->isMasterLayer()))
            {
                const int32_t firstAvailable = static_cast<int32_t>(database->getNextLayerId());
                result = writer->writeAttribute(PDatabase::s_firstAvailableLayerIdAttributeId, PAT_INT32, &firstAvailable);
                PDatabase::SListableWalk walk{database, -1};
                while (result == PE_NO_ERROR && (walk.index = database->nextListableSentinel(walk, nullptr)) >= 0)
                {
                    const PDatabaseListableSentinelNode* sentinel = database->getListableSentinel(walk.index);
                    if (sentinel->element == nullptr || sentinel->element->getName() == nullptr)
                        continue;
                    const int32_t count = static_cast<int32_t>(countSentinelList(sentinel));
                    if (count == 0)
                        continue;
                    result = writer->beginElement(&PDatabase::s_typeInfoElement);
                    if (result == PE_NO_ERROR)
                        result = writer->writeAttribute(PDatabase::s_typeNameAttributeId, PAT_STRING, sentinel->element->getName());
                    if (result == PE_NO_ERROR)
                        result = writer->writeAttribute(PDatabase::s_typeCountAttributeId, PAT_INT32, &count);
                    if (result == PE_NO_ERROR)
                        result = writer->endEmptyElement();
                }
            }
            if (result != PE_NO_ERROR)
                return result;
            SSaveWalk walk{writer, layer, nullptr, PE_NO_ERROR};
            database->forEachObjectOfType(&PObject::s_element, saveOne, &walk);
            result = walk.result;
            if (result == PE_NO_ERROR && walk.library != nullptr)
                result = writer->endElement();
            if (result == PE_NO_ERROR)
                result = writer->endElement();
            if (result == PE_NO_ERROR)
                result = writer->writeFooter();
            return result;
        }
    }

    PResult PDatabase::save(PStream* stream, bool binary, PDatabaseLayer* layer, PParser* writer, uint32_t minorVersion)
    {
        if (writer == nullptr)
        {
            if (binary)
            {
                // The single-pass way: the measuring pass of the two-pass way is not finished.
                auto* parser = new (std::nothrow) PBinaryParser(stream, this, nullptr);
                if (parser != nullptr)
                    parser->setSinglePass(true);
                writer = parser;
            }
            else
            {
                writer = new (std::nothrow) PXMLParser(stream, this, nullptr);
            }
            if (writer == nullptr)
                return PE_OUT_OF_MEMORY;
        }
        const char* version = s_getCurrentVersion();
        const char* fileVersion = s_getCurrentFileVersion();
        const int32_t minor = minorVersion != kCurrentMinorVersion ? static_cast<int32_t>(minorVersion) : s_getCurrentMinorVersion();

        const uint32_t passes = writer->getPassCount();
        PResult result = passes == 0 ? PE_FUNCTION_FAILED : PE_NO_ERROR;
        if (result == PE_NO_ERROR && writer->isTypeOf(&PBinaryParser::s_element))
        {
            // The header lists every element the save will begin: one dry walk finds them.
            auto* parser = static_cast<PBinaryParser*>(writer);
            SSchemaCollector collector(writer->getStream(), this, parser);
            result = writePass(this, &collector, 0, layer, minor, version, fileVersion);
            if (result == PE_NO_ERROR)
                result = parser->prepareSchema();
            if (result == PE_NO_ERROR)
                result = addToSchema(parser);
            // A type's inherited attributes are declared with its ancestors.
            for (std::size_t i = 0; result == PE_NO_ERROR && i < collector.elements.size(); ++i)
                for (PElement* type = collector.elements[i]; result == PE_NO_ERROR && type != nullptr && type->getName() != nullptr;
                     type = type->getParent())
                    result = parser->addElementToSchema(type);
            if (result == PE_NO_ERROR)
                result = parser->finalizeSchema();
        }
        for (uint32_t pass = passes; result == PE_NO_ERROR && pass-- > 0;)
            result = writePass(this, writer, pass, layer, minor, version, fileVersion);
        delete writer;
        return result == PE_NO_ERROR ? PE_NO_ERROR : PE_FUNCTION_FAILED;
    }

    PResult PDatabase::saveLayers(PStream** streams, PDatabaseLayer** layers, uint32_t count)
    {
        if (count != 0 && (streams == nullptr || layers == nullptr))
            return PE_NULL_POINTER;
        for (uint32_t i = 0; i < count; ++i)
        {
            auto* writer = new (std::nothrow) PBinaryParser(streams[i], this, nullptr);
            if (writer == nullptr)
                return PE_OUT_OF_MEMORY;
            writer->setSinglePass(true);
            const PResult result = save(streams[i], true, layers[i], writer);
            if (result != PE_NO_ERROR)
                return result;
        }
        return PE_NO_ERROR;
    }

    // ---- Cloning ----

    namespace
    {
        struct SCloneWalk
        {
            PDatabase* target;
            PCloneLinkHandler* context;
            PResult result;
        };

        bool cloneOne(PObject* object, void* context)
        {
            auto* walk = static_cast<SCloneWalk*>(context);
            if (object->getOwnerObject() != nullptr)
                return true;
            PResult result = PE_NO_ERROR;
            PObject* clone = walk->context != nullptr ? object->cloneToDatabase(walk->target, walk->context, &result, nullptr)
                                                      : object->clone(walk->target, &result);
            if (clone == nullptr && result == PE_NO_ERROR)
                result = PE_FUNCTION_FAILED;
            walk->result = result;
            return result == PE_NO_ERROR;
        }
    }

    uint32_t PDatabase::cloneDatabase(PCloneLinkHandler* context, const char* name, const char* sourcePath, PResult* result)
    {
        PResult dummy = PE_NO_ERROR;
        PResult& out = result != nullptr ? *result : dummy;
        if (name == nullptr || sourcePath == nullptr)
        {
            out = PE_NULL_POINTER;
            return 0;
        }
        PResult created = PE_NO_ERROR;
        const uint32_t id = PLinkResolver::createDatabase(name, sourcePath, &created);
        if (created != PE_NO_ERROR)
        {
            out = created;
            return 0;
        }
        PDatabase* target = PLinkResolver::writeLock(id, false);
        if (target == nullptr)
        {
            out = PE_RESOURCE_UNAVAILABLE;
            return 0;
        }
        if (context != nullptr)
            context->setTargetDatabase(target);

        // Plain objects, type by type below PObject; nodes come with the root-node hierarchies.
        SCloneWalk walk{target, context, PE_NO_ERROR};
        for (PElement* element = PElement::getFirstElement(); element != nullptr && walk.result == PE_NO_ERROR;
             element = element->getNext())
        {
            if (element->getParent() != &PObject::s_element || element == &PNode::s_element || element->getName() == nullptr)
                continue;
            forEachObjectOfType(element, cloneOne, &walk);
        }
        PResult failure = walk.result;
        for (uint32_t i = 0; failure == PE_NO_ERROR; ++i)
        {
            PObject* root = getRootNode(i);
            if (root == nullptr)
                break;
            if (context != nullptr && !context->shouldClone(root->getElement()))
                continue;
            PResult cloned = PE_NO_ERROR;
            PObject* clone = context != nullptr ? root->cloneToDatabase(target, context, &cloned, nullptr) : root->clone(target, &cloned);
            if (clone == nullptr)
                failure = cloned != PE_NO_ERROR ? cloned : PE_FUNCTION_FAILED;
            else
                failure = target->addRootNode(clone);
        }
        if (failure != PE_NO_ERROR)
        {
            if (context != nullptr)
                context->setTargetDatabase(nullptr);
            PLinkResolver::releaseWriteLock(target);
            PLinkResolver::unload(id);
            out = failure;
            return 0;
        }

        if (context == nullptr)
        {
            // A failed fix-up stops the walk and withholds the after-link hook; the clone stands.
            PResult fixed = PE_NO_ERROR;
            target->forEachObjectOfType(
                &PObject::s_element,
                [](PObject* object, void* state)
                {
                    *static_cast<PResult*>(state) = object->fixup();
                    return *static_cast<PResult*>(state) == PE_NO_ERROR;
                },
                &fixed);
            if (fixed == PE_NO_ERROR)
                if (AfterLinkHook hook = s_getAfterLinkHook())
                    hook(target);
        }
        target->setFullyLoaded();
        PLinkResolver::releaseWriteLock(target);
        out = PE_NO_ERROR;
        return id;
    }
}
