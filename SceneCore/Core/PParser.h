// PParser: the abstract reader and writer of scene files through which every scene object loads and
// saves itself, binary or XML alike; with the value store that holds the attributes of the element
// being read, the accessors that read or write one attribute depending on the stream's direction, and
// the token-table lookups of enumerations written as words.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PBase.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace CommonCore
{
    template <typename T>
    struct ccTokenDictionaryBase;
}

namespace DAZE
{
    class PDatabase;
    class PElement;
    class PLinkProxyBase;
    class PLinkResolverLoadHandler;
    class PStream;

    class DAZE_API PParser : public PBase
    {
    public:
        // The parsers' element type: no name, the root type as parent.
        static PElement s_element;

        // Bytes of the value slot of a text attribute, terminator included.
        static constexpr uint32_t kStringSlotSize = 4096;
        // The longest text a slot holds.
        static constexpr uint32_t kMaxStringLength = kStringSlotSize - 1;
        // What a value-to-name lookup gives for a value that no entry holds.
        static constexpr const char* kUnknownToken = "UNKNOWN";

        // An entry of a token table for enumerations written as words. A table ends with an entry whose
        // name is null; that entry's value is the table's default.
        struct STokenEntry
        {
            const char* name;
            uint32_t value;
        };

        // Builds the value store for every attribute identifier registered so far.
        PParser(PStream* stream, PDatabase* database, PLinkResolverLoadHandler* linkHandler);
        PParser(const PParser&) = delete;
        PParser& operator=(const PParser&) = delete;

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;
        // Frees the value store.
        ~PParser() override;
        // Copies the current element's value of an attribute: 4 bytes for types 1 and 3, 8 for 4 and 8,
        // 12 for 5, 16 for 6; for a text (type 2) or a link (type 7, its written text) the value receives
        // the address of the text slot, as a const char*. False, the value untouched, when the element
        // does not carry the attribute, the identifier is not registered or its type has no slot.
        virtual bool getAttribute(int32_t id, void* value);
        // Attaches the parser to a stream, a database and a link handler, outside any element.
        virtual void open(PStream* stream, PDatabase* database, PLinkResolverLoadHandler* linkHandler);
        // Writes a link as the name of its target.
        virtual PResult writeLinkAttribute(int32_t id, uint32_t type, PLinkProxyBase* link) = 0;
        // Writes one attribute of the element being written; value points to the value of the type
        // code (for a text, to the terminated text itself).
        virtual PResult writeAttribute(int32_t id, uint32_t type, const void* value) = 0;
        // Detaches the parser: stream, database, current element and link handler become null.
        virtual void close();
        // How many times the caller runs its whole write sequence (passes count down to 0).
        virtual uint32_t getPassCount();
        // Reads count values of a data type from the current element's content.
        virtual PResult readData(uint32_t dataType, void* buffer, uint32_t count) = 0;
        // Reads and checks the file header.
        virtual PResult readHeader() = 0;
        // Advances to the next element start (or, when asked, element end): the element read, the end
        // tag element or null.
        virtual PElement* nextElement(bool stopAtElementEnds) = 0;
        // Skips the rest of the current element; returns the next item as nextElement does.
        virtual PElement* skipElement() = 0;
        virtual bool isBinary() = 0;
        virtual PResult writeHeader(uint32_t pass) = 0;
        virtual PResult writeFooter() = 0;
        virtual PResult beginElement(PElement* element) = 0;
        virtual PResult endEmptyElement() = 0;
        virtual PResult endElement() = 0;
        // Writes count raw values of a data type as the current element's content.
        virtual PResult writeData(uint32_t dataType, const void* buffer, uint32_t count) = 0;

        // True while the parser reads: its stream was opened for reading.
        bool isReading() const;

        // Why the last nextElement or skipElement gave null: 0 at the clean end of the elements, a
        // failure (17 for a short read, 6 for content that breaks the format) otherwise. open and close
        // reset it to 0.
        PResult getLastResult() const { return m_lastResult; }

        PStream* getStream() const { return m_stream; }
        PDatabase* getDatabase() const { return m_database; }
        PLinkResolverLoadHandler* getLinkHandler() const { return m_linkHandler; }
        PElement* getCurrentElement() const { return m_currentElement; }
        // The number of attribute identifiers the value store covers (1 to this count).
        int32_t getAttributeIdCount() const { return m_attributeCount; }

        // Accessors for object load and save code: while reading they copy the attribute into the value
        // and return whether the element carried it (the value is left alone when not); while writing
        // they write the value and return whether that succeeded.
        // Reads the integer attribute (true only for 1); writes 1 or 0.
        bool accessBool(int32_t id, bool& value);
        bool accessInt(int32_t id, int32_t& value);
        bool accessUInt(int32_t id, uint32_t& value);
        bool accessFloat(int32_t id, float& value);
        // Reads through a four-float value; writes type 5 with the three floats.
        bool accessFloat3(int32_t id, float (&value)[3]);
        bool accessFloat4(int32_t id, float (&value)[4]);
        // Reads attributes registered as text or link (a link as its written text): the value receives the address of the text
        // slot, which the next element overwrites (callers copy what they keep). Writes type 2, a null
        // text as the empty text.
        bool accessString(int32_t id, const char*& value);

        // The value of the first entry whose name equals the text exactly, else the table's default.
        static uint32_t s_tokenToValue(const STokenEntry* table, const char* name);
        // The name of the first entry holding the value, else "UNKNOWN".
        static const char* s_valueToToken(const STokenEntry* table, uint32_t value);
        // The same two lookups on a token dictionary of the common core (exact, case-sensitive names).
        static uint32_t s_tokenToValue(const CommonCore::ccTokenDictionaryBase<unsigned int>* dictionary, const char* name);
        static const char* s_valueToToken(const CommonCore::ccTokenDictionaryBase<unsigned int>* dictionary, uint32_t value);

        // Slot alignment and size of an attribute type's value; 1 and 0 for a type without a slot.
        static void s_getSlotLayout(uint32_t type, uint32_t& alignment, uint32_t& size);
        // Bytes of a value of a fixed-size attribute type: what getAttribute copies and what the binary
        // form stores. 0 for text, link and unknown types.
        static uint32_t s_getValueSize(uint32_t type);

    protected:
        // ---- The value store, filled by the concrete parsers while they read an element ----

        // Clears every present flag: the element being read carries no attribute yet.
        void clearAttributes();
        // Stores a value of exactly the size of the attribute's slot type (see getAttribute) and marks
        // it present. False, nothing stored, for an identifier without a slot or a size that differs.
        bool storeAttribute(int32_t id, const void* value, uint32_t size);
        // Stores a text of the given length (terminated in the slot) and marks it present. False, nothing
        // stored, for an identifier without a text slot or a text longer than kMaxStringLength.
        bool storeString(int32_t id, const char* text, uint64_t length);
        // The attribute's value slot, null for an identifier without one.
        void* getValueSlot(int32_t id) const;
        // The registered type of an identifier, 0 when it is not registered.
        static uint32_t s_getAttributeType(int32_t id);
        bool isPresent(int32_t id) const;

        void setCurrentElement(PElement* element) { m_currentElement = element; }
        void setLastResult(PResult result) { m_lastResult = result; }

    private:
        // getAttribute for an attribute registered as one of the two types; false for any other.
        bool readAs(int32_t id, void* value, uint32_t firstType, uint32_t secondType);

        PStream* m_stream = nullptr;
        PDatabase* m_database = nullptr;
        // One pointer per identifier 0 to m_attributeCount (entry 0 and slot-less types null).
        void** m_valueSlots = nullptr;
        // One byte per identifier 0 to m_attributeCount.
        uint8_t* m_presentFlags = nullptr;
        // Values, present flags and slot table in one PMalloc block.
        void* m_valueBlock = nullptr;
        PElement* m_currentElement = nullptr;
        PLinkResolverLoadHandler* m_linkHandler = nullptr;
        int32_t m_attributeCount = 0;
        PResult m_lastResult = PE_NO_ERROR;
    };
}
