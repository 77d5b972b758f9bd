// PXMLParser: the scene file parser of the XML form. It reads and writes a scene database as a small,
// fixed dialect of XML (one declaration, the root "DAZEFILE", elements, attributes and blocks of values)
// through a tokenizer of its own, and offers the same operations as the binary form.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PParser.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PXMLParser : public PParser
    {
    public:
        // The parser's element type: no name, PParser's as parent.
        static PElement s_element;
        // "?xml": the declaration is read as an element of this name, so that readHeader recognises it.
        static PElement s_declarationElement;
        // "DAZEFILE": the root element of every XML scene file, with its "version" text.
        static PElement s_fileElement;
        static int32_t s_versionAttributeId;

        // The declaration that opens every written file (62 bytes with its line feed).
        static constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n";
        // The version written when the core's version text holds no blank.
        static constexpr const char* kFallbackVersion = "0.0.0";
        // First capacity of the token buffer; it doubles when a token reaches capacity - 2.
        static constexpr uint32_t kInitialTokenCapacity = 2048;
        // The longest token read: a longer one is refused as corrupt (6), so that the buffer's growth
        // stays bounded whatever the file holds. Text slots keep 4095 characters of a longer value.
        static constexpr uint32_t kMaxTokenLength = 1u << 20;
        // The deepest nesting of elements read or written (open elements plus skipped unknown ones).
        static constexpr uint32_t kMaxNesting = 1024;
        // Bytes of the text one formatted value or a link's name may take.
        static constexpr uint32_t kValueTextSize = 1024;
        static constexpr uint32_t kLinkTextSize = kStringSlotSize;

        // Allocates the token buffer and attaches the parser as open does.
        PXMLParser(PStream* stream, PDatabase* database, PLinkResolverLoadHandler* linkHandler);
        PXMLParser(const PXMLParser&) = delete;
        PXMLParser& operator=(const PXMLParser&) = delete;
        // Frees the token buffer, then the base.
        ~PXMLParser() override;

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;

        // The base's, then the reading and writing state starts afresh.
        void open(PStream* stream, PDatabase* database, PLinkResolverLoadHandler* linkHandler) override;
        void close() override;
        // The XML form is written in one pass.
        uint32_t getPassCount() override;
        bool isBinary() override;

        // ---- Reading ----

        // The first two elements must be the declaration "?xml" and the root "DAZEFILE" (6 otherwise, 17
        // when the input ends first). A UTF-8 byte-order mark before the declaration is passed over.
        PResult readHeader() override;
        // The next start tag (its attributes read into the value store) or, with stopAtElementEnds, the
        // next end tag (the end-tag element "/"); with the flag clear end tags are passed over. An element
        // closed with "/>" answers the next request for an end tag without reading. Elements this build
        // does not register are skipped with their whole content. Null at the end of the input
        // (getLastResult 0 when every element was closed, else 17), for a malformed tag or value, text where
        // an element is due or a broken bound (6), or when memory runs out (13).
        PElement* nextElement(bool stopAtElementEnds) override;
        // The XML form cannot skip an element: null, getLastResult 24.
        PElement* skipElement() override;
        // Reads count values of a data type from the current element's content into the buffer. 1 for an
        // unknown data type or a null buffer; 6 when a tag stands where a value is due or a value is not a
        // number of its kind; 17 when the input ends first.
        PResult readData(uint32_t dataType, void* buffer, uint32_t count) override;

        // ---- Writing ----

        // The declaration, then the root's start tag with its "version" attribute, left open.
        PResult writeHeader(uint32_t pass) override;
        // Ends the root element; 6 when other elements are still open.
        PResult writeFooter() override;
        // Closes an open start tag (it becomes a parent) and opens the element's start tag. 1 for null,
        // 9 for an element without name, 5 for a name the form cannot carry or nesting beyond kMaxNesting.
        PResult beginElement(PElement* element) override;
        // Ends the innermost element with " />" while its start tag is still open; an element that already
        // has content ends as endElement ends it.
        PResult endEmptyElement() override;
        // Ends the innermost element with its end tag. 6 when no element is open.
        PResult endElement() override;
        // One attribute of the open start tag. 1 for a null value; 6 without an open start tag or for an
        // unregistered id; 9 for an attribute without name; 7 for a type the form cannot write (0, 7 and
        // above 8); 5 for a text holding a double quote, which the form cannot carry.
        PResult writeAttribute(int32_t id, uint32_t type, const void* value) override;
        // A link attribute (type 7) as the name of its target: "#" and the object's name, preceded by the
        // database's name for a target in another database. 6, 9 and 7 as writeAttribute; 1 for a null
        // proxy; 19 for a target, or its other database, without name; 5 for a name the form cannot carry.
        PResult writeLinkAttribute(int32_t id, uint32_t type, PLinkProxyBase* link) override;
        // count values of a data type as the innermost element's content. 1 for an unknown data type or
        // null data; 5 for a kind the form cannot write, and for "char" data holding a zero byte; 6 outside
        // every element.
        PResult writeData(uint32_t dataType, const void* buffer, uint32_t count) override;

        // Half-precision conversions of "half" data: float to half truncates the fraction.
        static uint16_t s_floatToHalf(float value);
        static float s_halfToFloat(uint16_t half);

    private:
        enum class EReadOutcome : uint8_t
        {
            Element, // the current element is set (a start tag, or the end-tag element)
            Text,    // a value token is in the token buffer
            End,     // the input ended
        };

        // One step of the tokenizer; false for a failure, whose result is in failure.
        bool readItem(bool stopAtElementEnds, EReadOutcome& outcome, PResult& failure);
        // The next delivered character: runs of whitespace outside quotes as one blank; -1 at the end.
        int32_t deliver(bool inQuote);
        // Makes room for one more character of the token; false with the failure when it cannot.
        bool reserveToken(PResult& failure);
        // Parses the token as the value of an attribute and stores it; false when the token is no value
        // of the attribute's type.
        bool storeValue(int32_t id);
        // Bookkeeping of a tag returned or passed at the top level: counts open elements.
        bool accountTag(PElement* element, bool selfClosed, PResult& failure);
        void resetState();

        bool write(const void* bytes, uint64_t size);
        bool writeText(const char* text);
        // Writes ">\n" when a start tag is open and marks it closed.
        bool closeStartTag();
        // Writes the end tag of the innermost element and pops it.
        PResult writeEndTag();
        // Checks an attribute for writing; on success name receives its name.
        PResult checkAttribute(int32_t id, const char*& name);
        PResult writeAttributeText(const char* name, const char* text);

        char* m_token = nullptr;
        uint32_t m_tokenCapacity = 0;
        uint32_t m_tokenLength = 0;
        // The element last returned was closed with "/>": the next request for an end tag is answered
        // without reading.
        bool m_pendingEnd = false;
        // A run of whitespace has just been delivered as one blank.
        bool m_whitespacePending = false;
        // Elements read whose end tag has not come yet: the input may end cleanly only at 0.
        uint32_t m_openElements = 0;

        // Writing: the open elements, innermost last, and whether the innermost start tag is still open.
        PElement* m_writeStack[kMaxNesting] = {};
        uint32_t m_writeDepth = 0;
        bool m_startTagOpen = false;
    };
}
