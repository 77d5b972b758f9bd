// PBinaryParser: reader and writer of the binary scene file ("DAZE"), the compact big-endian form of a
// scene database. A schema at the start of the file names the element types and attributes the file
// uses; element records refer to them by number, so files survive changes in registration order and
// what the running program does not register is skipped by size.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PParser.h"

#include <cstdint>

namespace CommonCore
{
    class ccStringPool;
}

namespace DAZE
{
    class PSeekableStream;

    class DAZE_API PBinaryParser : public PParser
    {
    public:
        // The binary parser's element type: no name, the parsers' type as parent.
        static PElement s_element;

        // Longest element or attribute name of a schema; a file naming a longer one is refused (6) and
        // the writer refuses to declare one (5).
        static constexpr uint32_t kMaxSchemaNameLength = 1023;
        // Longest text of a string table entry (one more than a value slot holds: such a text reads
        // back as its first kMaxStringLength bytes). A longer entry is refused (6).
        static constexpr uint32_t kMaxTableStringLength = kStringSlotSize;
        // Entries of one page of the paged stacks and tables.
        static constexpr uint32_t kPageEntries = 256;
        // Bytes of the fixed part of a header: magic, file length, attribute count, element count.
        static constexpr uint32_t kFixedHeaderSize = 16;

        PBinaryParser(PStream* stream, PDatabase* database, PLinkResolverLoadHandler* linkHandler);
        PBinaryParser(const PBinaryParser&) = delete;
        PBinaryParser& operator=(const PBinaryParser&) = delete;
        // Frees the schema tables, the paged stacks and the string pool.
        ~PBinaryParser() override;

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;
        // Attaches the parser and resets the reader and writer state, the single-pass option included.
        // The string-table option is left as the caller set it.
        void open(PStream* stream, PDatabase* database, PLinkResolverLoadHandler* linkHandler) override;
        // Detaches the parser and resets the same state as open.
        void close() override;
        // 1 with the single-pass option, 2 otherwise (a measuring pass, then a writing pass).
        uint32_t getPassCount() override;
        bool isBinary() override;

        // ---- Reading ----
        // Reads and checks the header and the schema (and, with the string-table option, the string
        // table). 17 for a short read, 6 for a wrong magic or a bound the file breaks, 13 when a table
        // cannot be allocated, 9 when the string table is asked for on a stream that cannot seek.
        PResult readHeader() override;
        // The next element, or (stopAtElementEnds) the end marker "/" once per element that ends; null
        // at the end of the elements (getLastResult 0) or on a failure (getLastResult 17 for a short
        // read, 6 for a record or number that breaks the format, 13 when memory runs out). Records of
        // element types and attributes the program does not register are skipped by their sizes.
        PElement* nextElement(bool stopAtElementEnds) override;
        // Skips the rest of the element being read (the current element, or the one whose data was
        // being read) and its end; returns the next item as nextElement with stopAtElementEnds does.
        // With no element open (or the end marker current) it only moves on to the next item.
        PElement* skipElement() override;
        // Reads count values of a data type from the content of the element being read, in machine
        // byte order. 1 for an unknown data type or a null buffer (with values to read), 6 outside an
        // element, 17 when the element holds fewer bytes than asked or the stream runs short.
        PResult readData(uint32_t dataType, void* buffer, uint32_t count) override;

        // ---- Writing ----
        // Empties the writer's schema: no element type, no attribute used.
        PResult prepareSchema();
        // Declares an element type and all of its own attributes in the writer's schema (once). 1 for
        // null, 5 for a type or an attribute without a name or with one longer than
        // kMaxSchemaNameLength, 13 when memory runs out.
        PResult addElementToSchema(PElement* element);
        // The same, under the name the classes' addToSchema templates call.
        PResult addElement(PElement* element) { return addElementToSchema(element); }
        // Sorts the element types, numbers the used attributes and computes the header size.
        PResult finalizeSchema();
        void setSinglePass(bool singlePass) { m_singlePassOption = singlePass ? 1 : 0; }
        bool getSinglePass() const { return m_singlePassOption != 0; }
        void setStringTableOption(bool enabled) { m_stringTableOption = enabled ? 1 : 0; }
        bool getStringTableOption() const { return m_stringTableOption != 0; }
        // Bytes the header takes with the finalized schema (magic to the end of the schema, the
        // string-table fields included when the option was set).
        uint64_t getHeaderSize() const { return m_headerSize; }
        // Element types in the writer's schema, and the number of attributes it numbers.
        uint32_t getSchemaElementCount() const { return m_schemaElementCount; }
        uint32_t getUsedAttributeCount() const { return m_usedAttributeCount; }

        // ---- Element filter of the writer ----
        // A writer that writes only some element types of what it is given: while the filter is on,
        // beginning an element of a type that was not admitted (the exact type: admitting a type does
        // not admit the types derived from it) writes nothing for that element, its attributes, its
        // data and every element inside it, and each of those calls succeeds. The filter, like the
        // string-table option, is the caller's setting: open and close leave it as it is.
        // Empties the admitted types and switches the filter off.
        void resetElementFilter();
        // Admits an element type (once). 1 for null, 13 when memory runs out.
        PResult admitElement(const PElement* element);
        void setElementFilterEnabled(bool enabled) { m_filterEnabled = enabled ? 1 : 0; }
        bool isElementFilterEnabled() const { return m_filterEnabled != 0; }
        // True when the filter is off or the type was admitted.
        bool isElementAdmitted(const PElement* element) const;

        // Pass 0 writes; with two passes, pass 1 only measures. 9 when the schema changed after
        // finalizeSchema or the stream refuses a write.
        PResult writeHeader(uint32_t pass) override;
        // 6 while elements (kept out by the filter or not) are still open; 9 when the stream refuses a
        // write.
        PResult writeFooter() override;
        // 1 for null, 9 for a type outside the schema or a failing stream (a type the filter keeps out
        // is not looked up).
        PResult beginElement(PElement* element) override;
        // 6 when no element is open; 9 when the stream fails.
        PResult endEmptyElement() override;
        PResult endElement() override;
        // 6 outside an element's attributes, 1 for a null value, 9 for an attribute outside the schema,
        // 7 for a type without an encoding or one the attribute's registered type does not read back,
        // 5 for a text longer than the reader takes.
        PResult writeAttribute(int32_t id, uint32_t type, const void* value) override;
        // Writes the link's name as a text value; 6 outside an element's attributes, 1 for a null
        // proxy, 7 for a type other than 7, 9 for an attribute outside the schema, 19 for a target
        // without a name or in a database without one, 5 for a name longer than the reader takes.
        PResult writeLinkAttribute(int32_t id, uint32_t type, PLinkProxyBase* link) override;
        // Writes count values of a data type as the content of the open element. 1 for an unknown
        // data type or a null buffer (with values to write), 6 outside an element, 9 when the stream
        // fails.
        PResult writeData(uint32_t dataType, const void* buffer, uint32_t count) override;

        // The string-table option: strings are written once to a table after the elements and
        // referred to by index. Not recorded in the file: set it alike for writing and reading.
        uint8_t m_stringTableOption = 0;

        // A table of 64-bit entries in pages of kPageEntries, grown a page at a time, never shrunk.
        struct SPagedTable
        {
            uint64_t** pages = nullptr;
            uint32_t pageCount = 0;
        };

    private:
        void resetState();
        void freeReadTables();
        PSeekableStream* getSeekableStream() const;

        // Reading.
        PElement* fail(PResult result, const char* reason);
        PResult failHeader(PResult result, const char* reason);
        bool readExact(void* buffer, uint64_t size);
        bool skipBytes(uint64_t size);
        PResult readSchemaName(char* buffer, uint64_t& budget);
        PResult readStringTable(uint64_t offset, uint64_t size);
        PResult readAttributeValue(int32_t id, uint32_t valueSize);

        // Writing.
        bool put(const void* data, uint64_t size);
        bool putU32(uint32_t value);
        bool putU64(uint64_t value);
        bool putText(const char* text, uint32_t length);
        PResult openSizeField();
        PResult closeSizeField();
        PResult closeAttributeBlock();
        int32_t findSchemaElement(const PElement* element) const;
        PResult writeTextValue(int32_t id, const char* text, uint32_t length);

        // ---- Schema (shared by reading and writing) ----
        // Reading: file attribute number to registered attribute id (0: not registered).
        int32_t* m_attributeTable = nullptr;
        uint32_t m_attributeTableCount = 0;
        // Reading: file element number to element type (null: not registered), entry 0 null.
        // Writing: the element types being written, sorted by finalizeSchema.
        PElement** m_elementTable = nullptr;
        uint32_t m_elementTableCount = 0;
        uint32_t m_elementTableCapacity = 0;

        // ---- Writer state ----
        // Non-zero while the pass only measures.
        uint32_t m_passFlag = 0;
        // Bytes written at the current size-field level.
        uint64_t m_counter = 0;
        // Open size fields: two entries each (the enclosing counter, the field's position or sequence).
        SPagedTable m_stack;
        uint32_t m_stackDepth = 0;
        // Sizes recorded by the measuring pass, in the order the fields were opened.
        SPagedTable m_elementSizes;
        uint32_t m_elementSequence = 0;
        uint32_t m_recordedSizes = 0;
        uint32_t m_usedAttributeCount = 0;
        uint32_t m_schemaElementCount = 0;
        uint8_t* m_elementUsed = nullptr;
        uint8_t* m_attributeUsed = nullptr;
        // Registered attribute id to file number (0: not in the schema).
        uint32_t* m_attributeNumbers = nullptr;
        uint32_t m_attributeNumbersCount = 0;
        uint8_t m_attributeBlockOpen = 0;
        CommonCore::ccStringPool* m_stringPool = nullptr;
        // Where the string table's offset and size fields lie, and (two passes) their values.
        uint64_t m_tableOffsetPosition = 0;
        uint64_t m_tableSizePosition = 0;
        uint64_t m_tableOffset = 0;
        uint64_t m_tableSize = 0;
        uint8_t m_singlePassOption = 0;

        uint64_t m_fileStart = 0;
        uint64_t m_headerSize = 0;
        uint32_t m_openElements = 0;
        uint8_t m_schemaFinal = 0;

        // ---- Element filter ----
        const PElement** m_admitted = nullptr;
        uint32_t m_admittedCount = 0;
        uint32_t m_admittedCapacity = 0;
        uint8_t m_filterEnabled = 0;
        // Depth inside an element the filter keeps out (0: writing).
        uint32_t m_skipDepth = 0;

        // ---- Reader state ----
        // Bytes left at the current element level and the enclosing levels' budgets.
        uint64_t m_budget = 0;
        SPagedTable m_budgets;
        uint32_t m_depth = 0;
        uint8_t m_headerRead = 0;
        // The string table read with the option: texts and the offset of each (count + 1 entries).
        char* m_tableText = nullptr;
        uint64_t* m_tableOffsets = nullptr;
        uint32_t m_tableCount = 0;
    };
}
