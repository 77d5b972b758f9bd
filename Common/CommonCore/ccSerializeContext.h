// ccSerializeContext: a two-format archive through which objects move their values to and from a
// binary memory stream, or read them from an XML element tree (XML is read-only).
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccString.h"

#include <cstddef>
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
    class ccMemoryStream;
    class ccSerializeContext;
    class ccXmlNode;
    template <typename T>
    struct ccTokenDictionaryBase;

    // An object that moves its own values through a context; serializeObject calls its serialize
    // operation, which comes right after the destructor.
    class CC_API ccSerializable
    {
    public:
        virtual ~ccSerializable();
        // Reads or writes the object's values through the context, in a fixed order; true on success.
        virtual bool serialize(ccSerializeContext& context) = 0;
    };

    // Binary form: little-endian values one after the other, without tags or padding: a reader must
    // call the same operations in the same order as the writer. XML form: values are read from the
    // current element's attributes, its text or the texts of its child elements.
    class CC_API ccSerializeContext
    {
    public:
        enum EDirection : uint32_t
        {
            EDirection_Read = 0,
            EDirection_Write = 1,
        };

        enum EFormat : uint32_t
        {
            EFormat_Binary = 0,
            EFormat_Xml = 1,
        };

        // Where an XML read looks for a named value (the binary form ignores it).
        enum EValueForm : uint32_t
        {
            EValueForm_Attribute = 0,
            EValueForm_ChildElement = 1,
        };

        // The value name that addresses the current element's own text, in either form.
        static constexpr const char* kElementTextName = "[value]";

        // Contexts are allocated through the common library's memory hooks; null when that fails.
        static void* operator new(std::size_t size) noexcept;
        static void operator delete(void* block) noexcept;

        // Nothing to read or write: null pointers, direction and format 0, empty class id.
        ccSerializeContext();
        // XML form over a tree. The current element is the element, or the document when the element
        // is null. The document is owned only as far as s_destroy deletes it.
        ccSerializeContext(uint32_t direction, uint32_t format, ccXmlNode* document, const char* classId, ccXmlNode* element);
        // Binary form over a stream, which the context does not own.
        ccSerializeContext(uint32_t direction, uint32_t format, ccMemoryStream* stream, const char* classId);
        ccSerializeContext(const ccSerializeContext&) = delete;
        ccSerializeContext& operator=(const ccSerializeContext&) = delete;
        // Frees the class id text only.
        virtual ~ccSerializeContext();

        // Deletes the context's document, then the context (both heap objects); nothing for null.
        static void s_destroy(ccSerializeContext* context);

        uint32_t getDirection() const { return m_direction; }
        uint32_t getFormat() const { return m_format; }
        ccXmlNode* getDocument() const { return m_document; }
        ccXmlNode* getCurrentElement() const { return m_element; }
        ccMemoryStream* getStream() const { return m_stream; }
        const ccString& getClassId() const { return m_classId; }

        // ---- Values ----
        // Each takes the value's name first and answers true on success. False for a null name, for a
        // context with neither an element nor a stream, for any write in the XML form, and for a read
        // that finds no value or a value that does not parse; the value is then left unchanged.

        bool serializeVector3(const char* name, Vectormath::Aos::Vector3& value, EValueForm form = EValueForm_Attribute);
        bool serializeVector4(const char* name, Vectormath::Aos::Vector4& value, EValueForm form = EValueForm_Attribute);
        bool serializeMatrix4(const char* name, Vectormath::Aos::Matrix4& value, EValueForm form = EValueForm_Attribute);
        bool serializeBool(const char* name, bool& value, EValueForm form = EValueForm_Attribute);
        bool serializeInt(const char* name, int32_t& value, EValueForm form = EValueForm_Attribute);
        // Read from XML as a signed 32-bit integer.
        bool serializeInt(const char* name, uint32_t& value, EValueForm form = EValueForm_Attribute);
        bool serializeFloat(const char* name, float& value, EValueForm form = EValueForm_Attribute);
        // Binary: u32 n = length + 1, then the n bytes of the text and its terminator. A stored n of 0
        // reads as an empty text and answers false.
        bool serializeString(const char* name, ccString& value, EValueForm form = EValueForm_Attribute);
        bool serializeFileName(const char* name, ccFileName& value, EValueForm form = EValueForm_Attribute);
        // index: position of the text in the list of count names (XML). In the child-element form the
        // name always addresses a child element, "[value]" included.
        bool serializeTokenIndex(const char* name, uint32_t& index, const char* const* names, uint32_t count,
                                 EValueForm form = EValueForm_Attribute);
        // value: the dictionary's value of the text (XML).
        bool serializeTokenValue(const char* name, uint32_t& value, const ccTokenDictionaryBase<unsigned int>* dictionary,
                                 EValueForm form = EValueForm_Attribute);

        // Lets the object serialize itself through a child context. Binary: over the same stream, with
        // this context's direction and class id; the answer is the object's. XML read: over the first
        // child element of the current element (false without one); XML write: nothing, true. False
        // for a null object. required tells whether the caller needs the object; the answer is the same
        // either way, the caller decides what a false means.
        bool serializeObject(ccSerializable* object, bool required = true);

        // XML read only: whether the current element has a child element of that name.
        bool hasElement(const char* name) const;

    private:
        bool isUsable(const char* name) const;
        bool isBinaryRead() const;
        bool writeBytes(const void* data, uint32_t size);
        bool readBytes(void* data, uint32_t size);
        bool serializeU32(uint32_t& value);
        bool serializeFloats(float* values, uint32_t count);
        bool serializeText(ccString& value);
        template <typename Value, typename AttributeRead, typename TextRead>
        bool readXml(const char* name, EValueForm form, bool elementTextName, Value& value, AttributeRead attributeRead,
                     TextRead textRead) const;

        uint32_t m_direction = EDirection_Read;
        uint32_t m_format = EFormat_Binary;
        ccXmlNode* m_document = nullptr;
        ccXmlNode* m_element = nullptr;
        ccMemoryStream* m_stream = nullptr;
        ccString m_classId;
    };
}
