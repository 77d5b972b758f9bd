// The level-state object: its registration and file form, and the state stream it writes into its
// buffer and reads back from it.
#include "Engine/World/WorldGame/wgaLevelState.h"

#include "Common/UtilityFileIO/uioFileReader.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PBinaryParser.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PParser.h"
#include "SceneCore/Core/PXMLParser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace Korrin
{
    int32_t wgaLevelState::s_versionAttributeId = 0;
    int32_t wgaLevelState::s_binaryAttributeId = 0;
    int32_t wgaLevelState::s_binaryBufferVersionAttributeId = 0;
    int32_t wgaLevelState::s_korrinVersionAttributeId = 0;
    int32_t wgaLevelState::s_korrinMinorVersionAttributeId = 0;
    int32_t wgaLevelState::s_korrinFileVersionAttributeId = 0;

    namespace
    {
        DAZE::PAttributeDefinition s_levelStateAttributes[] = {
            {"Version", &wgaLevelState::s_versionAttributeId, DAZE::PAT_INT32},
            {"Binary", &wgaLevelState::s_binaryAttributeId, DAZE::PAT_INT32},
            {"BinaryBufferVersion", &wgaLevelState::s_binaryBufferVersionAttributeId, DAZE::PAT_INT32},
        };
        DAZE::PAttributeDefinition s_internalAttributes[] = {
            {"korrinVersion", &wgaLevelState::s_korrinVersionAttributeId, DAZE::PAT_STRING},
            {"korrinMinorVersion", &wgaLevelState::s_korrinMinorVersionAttributeId, DAZE::PAT_INT32},
            {"korrinFileVersion", &wgaLevelState::s_korrinFileVersionAttributeId, DAZE::PAT_STRING},
        };

        // Whether text starts with the XML declaration, after an optional UTF-8 byte-order mark.
        bool startsWithDeclaration(const uint8_t* bytes, uint64_t size)
        {
            if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
            {
                bytes += 3;
                size -= 3;
            }
            return size >= 5 && std::memcmp(bytes, "<?xml", 5) == 0;
        }

        // Copies a text attribute of the current element, cut to the field; false when it is absent.
        bool readText(DAZE::PParser& parser, int32_t id, char* field, uint32_t fieldSize)
        {
            const char* text = nullptr;
            if (!parser.getAttribute(id, &text) || text == nullptr)
                return false;
            std::snprintf(field, fieldSize, "%.*s", static_cast<int>(fieldSize - 1), text);
            return true;
        }
    }

    DAZE::PElement wgaLevelState::s_element("LEVELSTATE", &wgaLevelState::s_create, &DAZE::PBinaryObject::s_element, s_levelStateAttributes,
                                            3, 0, sizeof(wgaLevelState));
    DAZE::PElement wgaLevelState::s_internalElement("LEVELSTATEINTERNAL", nullptr, nullptr, s_internalAttributes, 3, 0);

    wgaLevelState::wgaLevelState(DAZE::PDatabase* database, const char* name) : DAZE::PBinaryObject(database, name)
    {
        setTypeLabel(kTypeLabel);
    }

    DAZE::PObject* wgaLevelState::s_create(DAZE::PFreeList* pool, DAZE::PElement*, DAZE::PDatabase* database, const char* name)
    {
        return new (pool) wgaLevelState(database, name);
    }

    DAZE::PElement* wgaLevelState::getElement() const { return &s_element; }

    bool wgaLevelState::isTypeOf(const DAZE::PElement* element) const { return s_element.isTypeOf(element); }

    DAZE::PResult wgaLevelState::load(DAZE::PParser* parser)
    {
        // The attributes first: the binary object's load moves on to the data element.
        int32_t version = 0;
        parser->getAttribute(s_versionAttributeId, &version);
        int32_t binary = 1;
        if (parser->getAttribute(s_binaryAttributeId, &binary))
            m_binary = binary != 0;
        int32_t bufferVersion = 0;
        if (version < kFormatVersion || !parser->getAttribute(s_binaryBufferVersionAttributeId, &bufferVersion))
            bufferVersion = 0;
        m_binaryBufferVersion = static_cast<uint32_t>(bufferVersion);
        return DAZE::PBinaryObject::load(parser);
    }

    DAZE::PResult wgaLevelState::save(DAZE::PParser* writer)
    {
        const int32_t version = kFormatVersion;
        const int32_t binary = m_binary ? 1 : 0;
        const int32_t bufferVersion = static_cast<int32_t>(m_binaryBufferVersion);
        DAZE::PResult result = writer->writeAttribute(s_versionAttributeId, DAZE::PAT_INT32, &version);
        if (result == DAZE::PE_NO_ERROR)
            result = writer->writeAttribute(s_binaryAttributeId, DAZE::PAT_INT32, &binary);
        if (result == DAZE::PE_NO_ERROR)
            result = writer->writeAttribute(s_binaryBufferVersionAttributeId, DAZE::PAT_INT32, &bufferVersion);
        if (result != DAZE::PE_NO_ERROR)
            return result;
        return DAZE::PBinaryObject::save(writer);
    }

    DAZE::PResult wgaLevelState::cloneInto(DAZE::PObject* clone, DAZE::PLinkHandler* handler)
    {
        DAZE::PResult result = DAZE::PBinaryObject::cloneInto(clone, handler);
        if (result != DAZE::PE_NO_ERROR)
            return result;
        auto* target = static_cast<wgaLevelState*>(clone);
        target->m_binary = m_binary;
        target->m_binaryBufferVersion = m_binaryBufferVersion;
        return DAZE::PE_NO_ERROR;
    }

    bool wgaLevelState::saveState(DAZE::PDatabase* levelDatabase, uint32_t value, bool binary, bool compress)
    {
        // The game module's object blocks, which this value goes with, are not part of this stream.
        (void)value;
        m_binary = binary;
        clearData();
        if (levelDatabase == nullptr)
            return false;

        DAZE::PMemoryStream stream(kStreamCapacity, false);
        std::unique_ptr<DAZE::PParser> writer;
        DAZE::PResult result = DAZE::PE_NO_ERROR;
        if (binary)
        {
            auto* parser = new DAZE::PBinaryParser(&stream, levelDatabase, nullptr);
            writer.reset(parser);
            parser->setSinglePass(true);
            parser->setStringTableOption(true);
            result = parser->prepareSchema();
            if (result == DAZE::PE_NO_ERROR)
                result = parser->addElementToSchema(&s_internalElement);
            if (result == DAZE::PE_NO_ERROR)
                result = parser->addElementToSchema(&s_element);
            if (result == DAZE::PE_NO_ERROR)
                result = parser->finalizeSchema();
        }
        else
        {
            writer.reset(new DAZE::PXMLParser(&stream, levelDatabase, nullptr));
        }

        const int32_t minor = DAZE::PDatabase::s_getCurrentMinorVersion();
        if (result == DAZE::PE_NO_ERROR)
            result = writer->writeHeader(0);
        if (result == DAZE::PE_NO_ERROR)
            result = writer->beginElement(&s_internalElement);
        if (result == DAZE::PE_NO_ERROR)
            result = writer->writeAttribute(s_korrinVersionAttributeId, DAZE::PAT_STRING, DAZE::PDatabase::s_getCurrentVersion());
        if (result == DAZE::PE_NO_ERROR)
            result = writer->writeAttribute(s_korrinMinorVersionAttributeId, DAZE::PAT_INT32, &minor);
        if (result == DAZE::PE_NO_ERROR)
            result = writer->writeAttribute(s_korrinFileVersionAttributeId, DAZE::PAT_STRING, DAZE::PDatabase::s_getCurrentFileVersion());
        if (result == DAZE::PE_NO_ERROR)
            result = writer->endElement();
        if (result == DAZE::PE_NO_ERROR)
            result = writer->writeFooter();
        writer.reset();
        if (result != DAZE::PE_NO_ERROR || stream.size() > UINT32_MAX)
            return false;
        if (binary)
            m_binaryBufferVersion = 1;

        const uint8_t* bytes = stream.getBuffer();
        uint64_t size = stream.size();
        std::vector<uint8_t> compressed;
        if (compress)
        {
            if (!uioFileReader::s_gzip(bytes, size, compressed) || compressed.size() > UINT32_MAX)
                return false;
            bytes = compressed.data();
            size = compressed.size();
        }
        if (setData(static_cast<uint32_t>(size), nullptr, true) != DAZE::PE_NO_ERROR)
            return false;
        if (size != 0)
            std::memcpy(getData(), bytes, static_cast<std::size_t>(size));
        return true;
    }

    bool wgaLevelState::loadState(DAZE::PDatabase* levelDatabase, uint32_t value)
    {
        (void)value;
        if (getSize() == 0 || getData() == nullptr || levelDatabase == nullptr)
            return false;

        // A compressed state is inflated first, within the bound that its trailer and size allow.
        const auto* bytes = static_cast<const uint8_t*>(getData());
        uint64_t size = getSize();
        std::vector<uint8_t> inflated;
        uint64_t inflatedSize = 0;
        if (uioFileReader::s_getGzipSize(bytes, size, &inflatedSize))
        {
            if (inflatedSize == 0 || inflatedSize > kMaxStateSize || !uioFileReader::s_isPlausibleInflatedSize(size, inflatedSize))
                return false;
            inflated.resize(static_cast<std::size_t>(inflatedSize));
            if (!uioFileReader::s_inflate(bytes, size, inflated.data(), inflatedSize))
                return false;
            bytes = inflated.data();
            size = inflatedSize;
        }

        DAZE::PMemoryStream stream(const_cast<uint8_t*>(bytes), size, false, true);
        std::unique_ptr<DAZE::PParser> parser;
        if (m_binary)
        {
            auto* reader = new DAZE::PBinaryParser(&stream, levelDatabase, nullptr);
            // Buffer version 1 is the layout with the string table.
            reader->setStringTableOption(m_binaryBufferVersion != 0);
            parser.reset(reader);
        }
        else
        {
            parser.reset(new DAZE::PXMLParser(&stream, levelDatabase, nullptr));
        }

        // Text states kept in databases of a file version before 19 were written without a header; a
        // database that was not loaded from a file is of the current version. A text state that does
        // start with the declaration still has its header read.
        const DAZE::PDatabase* holder = getDatabase();
        const char* holderVersion =
            holder != nullptr && holder->getFileVersion()[0] != 0 ? holder->getFileVersion() : DAZE::PDatabase::s_getCurrentFileVersion();
        const bool declared = startsWithDeclaration(bytes, size);
        const bool header = m_binary || declared || std::strtol(holderVersion, nullptr, 10) >= kTextHeaderVersion;
        if (header && parser->readHeader() != DAZE::PE_NO_ERROR)
            return false;
        if (parser->nextElement(false) != &s_internalElement)
            return false;
        char version[kMaxVersionText + 1] = {};
        char fileVersion[kMaxVersionText + 1] = {};
        int32_t minor = 0;
        if (!readText(*parser, s_korrinVersionAttributeId, version, sizeof(version)) ||
            !parser->getAttribute(s_korrinMinorVersionAttributeId, &minor) ||
            !readText(*parser, s_korrinFileVersionAttributeId, fileVersion, sizeof(fileVersion)))
            return false;
        std::memcpy(m_loadedVersion, version, sizeof(version));
        std::memcpy(m_loadedFileVersion, fileVersion, sizeof(fileVersion));
        m_loadedMinorVersion = minor;
        return true;
    }
}
