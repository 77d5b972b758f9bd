// wgaLevelState: the level-state object ("LEVELSTATE"). It keeps, as the bytes of a binary object, a
// small scene stream that records the state of a level's database: the stream starts with the element
// "LEVELSTATEINTERNAL", which carries the engine versions it was written with. The save manager stores
// such objects in another database and gives the state back to a level later.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"
#include "SceneCore/Core/PBinaryObject.h"

#include <cstdint>

namespace DAZE
{
    class PDatabase;
}

namespace Korrin
{
    class KORRIN_API wgaLevelState : public DAZE::PBinaryObject
    {
    public:
        // "LEVELSTATE", a binary object with a factory; "LEVELSTATEINTERNAL", the first element of the
        // state stream, without factory.
        static DAZE::PElement s_element;
        static DAZE::PElement s_internalElement;
        // "Version", "Binary", "BinaryBufferVersion" of "LEVELSTATE".
        static int32_t s_versionAttributeId;
        static int32_t s_binaryAttributeId;
        static int32_t s_binaryBufferVersionAttributeId;
        // "korrinVersion", "korrinMinorVersion", "korrinFileVersion" of "LEVELSTATEINTERNAL".
        static int32_t s_korrinVersionAttributeId;
        static int32_t s_korrinMinorVersionAttributeId;
        static int32_t s_korrinFileVersionAttributeId;

        static constexpr const char* kTypeLabel = "LevelStateBinaryObject";
        // The object's own format version, written as "Version".
        static constexpr int32_t kFormatVersion = 2;
        // Initial capacity of the stream a state is written into.
        static constexpr uint64_t kStreamCapacity = 51200;
        // A stored state is outside input when it is given back: a compressed one may not inflate
        // beyond this.
        static constexpr uint32_t kMaxStateSize = 64u << 20;
        // Longest version text taken from a stored state (two 128-byte blocks).
        static constexpr uint32_t kMaxVersionText = 255;
        // From this file version of the holding database on, a text state must start with its header.
        static constexpr int32_t kTextHeaderVersion = 19;

        // Binary, buffer version 0, label "LevelStateBinaryObject".
        wgaLevelState(DAZE::PDatabase* database, const char* name);
        static DAZE::PObject* s_create(DAZE::PFreeList* pool, DAZE::PElement* element, DAZE::PDatabase* database, const char* name);

        DAZE::PElement* getElement() const override;
        bool isTypeOf(const DAZE::PElement* element) const override;
        // The binary object's file form plus the three attributes; "BinaryBufferVersion" is read only
        // from objects of version 2 or more (0 otherwise).
        DAZE::PResult load(DAZE::PParser* parser) override;
        DAZE::PResult save(DAZE::PParser* writer) override;
        // The bytes, the binary flag and the buffer version.
        DAZE::PResult cloneInto(DAZE::PObject* clone, DAZE::PLinkHandler* handler) override;

        // Captures the state of the level database into the buffer: a binary (or, with binary false, a
        // text) scene stream, gzip-compressed with compress. value is handed on with the state. False
        // when the database is null or a step fails; the buffer is then empty.
        bool saveState(DAZE::PDatabase* levelDatabase, uint32_t value, bool binary, bool compress);
        // Gives the stored state back to the level database. False for an empty buffer, a null
        // database, a compressed buffer that does not inflate within kMaxStateSize, or a stream that
        // does not read as a state.
        bool loadState(DAZE::PDatabase* levelDatabase, uint32_t value);

        bool isBinary() const { return m_binary; }
        uint32_t getBinaryBufferVersion() const { return m_binaryBufferVersion; }
        // The version texts read by the last successful loadState.
        const char* getLoadedVersion() const { return m_loadedVersion; }
        int32_t getLoadedMinorVersion() const { return m_loadedMinorVersion; }
        const char* getLoadedFileVersion() const { return m_loadedFileVersion; }

    private:
        bool m_binary = true;
        uint32_t m_binaryBufferVersion = 0;
        char m_loadedVersion[kMaxVersionText + 1] = {};
        int32_t m_loadedMinorVersion = 0;
        char m_loadedFileVersion[kMaxVersionText + 1] = {};
    };
}
