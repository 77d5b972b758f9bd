// ccLibXmlDeserializer: the cursor through which the library type system and the field kinds read
// library objects from a parsed ".sli" document: element navigation, bookkeeping of what was read, typed reads.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccVector.h"

#include <cstdint>

namespace Vectormath
{
    namespace Aos
    {
        class Vector3;
        class Vector4;
        class Matrix4;
    }
}

namespace CommonCore
{
    class ccFileName;
    class ccLibField;
    class ccLibType;
    class ccString;
    class ccXmlAttribute;
    class ccXmlDocument;
    class ccXmlElement;
    struct ccLibLoadState;
    struct Vector2f;
    template <uint32_t N>
    class ccBufferedString;
    template <typename T>
    struct ccTokenDictionaryBase;

    // One reader per document. The reader is strict: an element counts as read only when every attribute
    // and every child element of it was consumed, so data that no registered field takes fails the load.
    // Every read addresses an attribute of the current element (names compared without regard to case);
    // found tells whether the attribute exists. Failures are false results, never messages.
    //
    // The navigation and the text reads that the field kinds use are virtual so that a stand-in can
    // replace the document; everything else works on the document only.
    class CC_API ccLibXmlDeserializer
    {
    public:
        // What the reader keeps for every element entered and not yet left.
        struct ccElementContext
        {
            ccXmlElement* m_element = nullptr;
            // Child nodes of kind element, and attributes, when the element was entered.
            uint32_t m_childElementCount = 0;
            uint32_t m_attributeCount = 0;
            // One bit per child element and per attribute, in document order: bit i is 1 << (i mod 32)
            // of word i / 32. Set when the child was left or the attribute was read.
            ccVector<uint32_t> m_childBits;
            ccVector<uint32_t> m_attributeBits;
            // The element's position among its parent's child elements, kept so that leaving it needs no
            // search.
            uint32_t m_position = 0;
        };

        // Elements nested deeper than this are refused (as the XML parser refuses them), so a hostile
        // document cannot exhaust the stack of the recursive object walk; the read then fails.
        static constexpr uint32_t kMaxElementDepth = 1024;

        // Takes ownership of the document (null is allowed: nothing can be entered). With enterRoot set and
        // a first child element in the document, that element is entered and current.
        ccLibXmlDeserializer(ccXmlDocument* document, bool enterRoot);
        ccLibXmlDeserializer(const ccLibXmlDeserializer&) = delete;
        ccLibXmlDeserializer& operator=(const ccLibXmlDeserializer&) = delete;
        // Deletes the document and every context.
        virtual ~ccLibXmlDeserializer();

        // The version of the data being read (supplied by the library manager).
        int32_t getVersion() const { return m_version; }
        void setVersion(int32_t version) { m_version = version; }
        // The caller's load state: the image into which objects and texts are placed.
        ccLibLoadState* getLoadState() const { return m_loadState; }
        void setLoadState(ccLibLoadState* loadState) { m_loadState = loadState; }
        ccXmlDocument* getDocument() const { return m_document; }
        // The field that the current field read takes as optional (one out of range for the version being
        // read may be missing; ccLibField::isRequired asks here); null for none. Kept per reader, so that
        // readers on several threads share nothing but the static field records, which they only read.
        const ccLibField* getOptionalField() const { return m_optionalField; }
        void setOptionalField(const ccLibField* field) { m_optionalField = field; }
        // The current element; null before the root is entered and after it is left.
        ccXmlElement* getCurrentElement() const { return m_current; }
        // Elements entered and not yet left; the last is the current element's.
        const ccVector<ccElementContext>& getContexts() const { return m_contexts; }

        // ---- Navigation ----

        // Enters the first child element of the current element (of the document before the root is
        // entered) whose name matches, case ignored; name may be a '/'-separated path. False when there is
        // none.
        virtual bool enterElement(const char* name);
        // Enters the first child element whatever its name; nothing when there is none.
        virtual void enterFirstElement();
        // Leaves the current element and enters its next sibling element; false when the left element was
        // not fully read or there is no sibling.
        virtual bool nextElement();
        // Without pop: the current element becomes null, true. With pop: the element's context goes (the
        // root's stays) and its place is marked read in its parent's; the answer is whether every
        // attribute and child element of it was read. Only then does its parent element become current
        // (leaving the root always clears it); otherwise the caller abandons the read. False when the
        // current element is null or has no parent.
        virtual bool leaveElement(bool pop);
        // Child elements of the current element: all of them (null name) or those whose name matches.
        virtual uint32_t getElementCount(const char* name) const;
        // The current element's name (null for an empty name or no current element).
        virtual const char* getElementName() const;
        // File name and line recorded on the current element by the parser.
        const char* getSourceFile() const;
        uint32_t getSourceLine() const;
        // The value of the first attribute, in list order, whose name begins with "id" or "name" (case
        // ignored); null when none.
        const char* getIdOrName() const;

        // ---- Attributes ----

        // False when the attribute is missing; else its length in characters, terminator excluded.
        virtual bool getAttributeLength(const char* name, uint32_t& length);
        // Copies the attribute's text with its terminator into the buffer and marks it read; fails when the
        // buffer is null or smaller than the text plus its terminator.
        virtual bool readText(const char* name, char* buffer, uint32_t bufferSize, bool& found);
        // Mark without reading; false when the attribute is missing.
        bool markAttributeRead(const char* name);
        void markAllAttributesRead();

        // Typed reads: the attribute is marked read when it exists, whether its text then parses or not;
        // true only when it exists and parsed. A failed parse leaves the destination as the parser left it.
        bool read(const char* name, int32_t& value, bool& found);
        // The whole range written by "%u"; a negative number, or one above 4294967295, is refused.
        bool read(const char* name, uint32_t& value, bool& found);
        bool read(const char* name, int64_t& value, bool& found);
        bool read(const char* name, uint64_t& value, bool& found);
        // Parsed as a 32-bit integer and truncated to its low byte.
        bool read(const char* name, int8_t& value, bool& found);
        bool read(const char* name, float& value, bool& found);
        bool read(const char* name, bool& value, bool& found);
        bool read(const char* name, ccString& value, bool& found);
        bool read(const char* name, ccFileName& value, bool& found);
        bool read(const char* name, ccBufferedString<32>& value, bool& found);
        bool read(const char* name, ccBufferedString<64>& value, bool& found);
        bool read(const char* name, ccBufferedString<128>& value, bool& found);
        bool read(const char* name, Vector2f& value, bool& found);
        bool read(const char* name, Vectormath::Aos::Vector3& value, bool& found);
        bool read(const char* name, Vectormath::Aos::Vector4& value, bool& found);
        bool read(const char* name, Vectormath::Aos::Matrix4& value, bool& found);
        // Vectors of whole numbers: each parsed component truncated toward zero (kept as a float).
        bool readIntegralVector(const char* name, Vectormath::Aos::Vector3& value, bool& found);
        bool readIntegralVector(const char* name, Vectormath::Aos::Vector4& value, bool& found);
        // An enumeration by token, or with flagSet a " | "-separated set of tokens, through the dictionary.
        bool readEnum(const char* name, uint32_t& value, const ccTokenDictionaryBase<unsigned int>* dictionary, bool flagSet, bool& found);
        bool readEnum(const char* name, uint64_t& value, const ccTokenDictionaryBase<uint64_t>* dictionary, bool flagSet, bool& found);

        // The second set of typed reads, with the behaviour of the reads above.
        bool readValue(const char* name, int32_t& value, bool& found);
        bool readValue(const char* name, uint32_t& value, bool& found);
        bool readValue(const char* name, int64_t& value, bool& found);
        bool readValue(const char* name, uint64_t& value, bool& found);
        bool readValue(const char* name, int8_t& value, bool& found);
        bool readValue(const char* name, float& value, bool& found);
        bool readValue(const char* name, bool& value, bool& found);
        bool readValue(const char* name, ccString& value, bool& found);
        bool readValue(const char* name, ccFileName& value, bool& found);
        bool readValue(const char* name, ccBufferedString<32>& value, bool& found);
        bool readValue(const char* name, ccBufferedString<64>& value, bool& found);
        bool readValue(const char* name, ccBufferedString<128>& value, bool& found);
        bool readValue(const char* name, Vector2f& value, bool& found);
        bool readValue(const char* name, Vectormath::Aos::Vector3& value, bool& found);
        bool readValue(const char* name, Vectormath::Aos::Vector4& value, bool& found);
        bool readValue(const char* name, Vectormath::Aos::Matrix4& value, bool& found);
        bool readIntegralVectorValue(const char* name, Vectormath::Aos::Vector3& value, bool& found);
        bool readIntegralVectorValue(const char* name, Vectormath::Aos::Vector4& value, bool& found);

        // ---- Objects ----

        // Reads the current element as an object of the class: the object is placed in the load state's
        // image (the class's size, 16-byte aligned, its type header set when the class has one), its fields
        // are read, then the element is left. Null when the class is abstract, there is no image, or the
        // read or the leave fails.
        void* readObject(const ccLibType* type);
        // Reads a whole library from the entered root element: its class is the registered class named by
        // the element, its object is read with readObject. Null on any failure; rootType receives the class
        // (null when none is registered under that name).
        void* readLibrary(const ccLibType*& rootType);

    private:
        // Pushes a context for the element and makes it current; a refused or failed entry spoils the
        // read (every later leave answers false).
        bool enter(ccXmlElement* element, uint32_t position);
        // The current element's attribute of that name, marked read; null when missing.
        const ccXmlAttribute* consumeAttribute(const char* name, bool& found);
        // The attribute and its position in the current element's list; null when missing.
        const ccXmlAttribute* findAttribute(const char* name, uint32_t& position) const;
        // The context of the current element, or null when the top context belongs to another element
        // (after a refused leave).
        ccElementContext* currentContext();

        ccVector<ccElementContext> m_contexts;
        ccXmlDocument* m_document;
        ccXmlElement* m_current = nullptr;
        ccLibLoadState* m_loadState = nullptr;
        int32_t m_version = 0;
        const ccLibField* m_optionalField = nullptr;
        // Set when an element could not be entered (too deep, or no memory for its context).
        bool m_failed = false;
    };
}
