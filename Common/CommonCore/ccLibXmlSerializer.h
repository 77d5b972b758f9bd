// ccLibXmlSerializer: the writer into which the library type system and the field kinds write library
// objects as the elements and attributes of a ".sli" node tree.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdint>

namespace Vectormath
{
    namespace Aos
    {
        class Vector3;
        class Vector4;
    }
}

namespace CommonCore
{
    class ccFileName;
    class ccString;
    class ccXmlAttribute;
    class ccXmlDocument;
    class ccXmlElement;
    class ccXmlNode;
    struct Vector2f;
    template <typename T>
    struct ccTokenDictionaryBase;

    // Elements are appended under the current node; every typed write sets one attribute of the current
    // element (an attribute of that name, case ignored, is reused) and answers true. Nothing is written
    // while no element is current. Each typed write has a non-virtual twin (suffix Direct) for callers
    // that hold the concrete class.
    class CC_API ccLibXmlSerializer
    {
    public:
        // Writes into a new document of that file name, owned by the writer.
        explicit ccLibXmlSerializer(const ccFileName& fileName);
        // Writes under an existing node (document or element) that the caller keeps.
        explicit ccLibXmlSerializer(ccXmlNode* node);
        ccLibXmlSerializer(const ccLibXmlSerializer&) = delete;
        ccLibXmlSerializer& operator=(const ccLibXmlSerializer&) = delete;
        // Deletes the document when the writer created it.
        virtual ~ccLibXmlSerializer();

        // Appends a new element as the last child of the current node and makes it current; the append's
        // result.
        virtual bool beginElement(const char* name);
        // The token of the value ("@Unknown" when none), or with flagSet the flag-set text: the value's own
        // token, else the tokens of the largest contained entries joined by " | ", largest first.
        virtual bool writeEnum64(const char* name, uint64_t value, const ccTokenDictionaryBase<uint64_t>* dictionary, bool flagSet);
        virtual bool writeEnum(const char* name, uint32_t value, const ccTokenDictionaryBase<unsigned int>* dictionary, bool flagSet);
        // The text unchanged.
        virtual bool writeText(const char* name, const char* text);
        // "%i" of the sign-extended value.
        virtual bool writeInt8(const char* name, int8_t value);
        virtual bool writeString(const char* name, const ccString& text);
        // "%f".
        virtual bool writeFloat(const char* name, float value);
        virtual bool writeUInt64(const char* name, uint64_t value);
        virtual bool writeInt64(const char* name, int64_t value);
        virtual bool writeUInt(const char* name, uint32_t value);
        virtual bool writeInt(const char* name, int32_t value);
        // "true" or "false".
        virtual bool writeBool(const char* name, bool value);
        // Components in "%f" joined by "; " (integral vectors hold whole numbers, written the same way).
        virtual bool writeIntegralVector4(const char* name, const Vectormath::Aos::Vector4& value);
        virtual bool writeIntegralVector3(const char* name, const Vectormath::Aos::Vector3& value);
        virtual bool writeVector4(const char* name, const Vectormath::Aos::Vector4& value);
        virtual bool writeVector3(const char* name, const Vectormath::Aos::Vector3& value);
        virtual bool writeVector2(const char* name, const Vector2f& value);

        // Makes the current node's parent current; calls nest with beginElement.
        void endElement();
        // The current node when it is an element, else null.
        ccXmlElement* getCurrentElement() const;
        ccXmlNode* getCurrentNode() const { return m_current; }
        ccXmlDocument* getDocument() const { return m_document; }

        bool writeEnum64Direct(const char* name, uint64_t value, const ccTokenDictionaryBase<uint64_t>* dictionary, bool flagSet);
        bool writeEnumDirect(const char* name, uint32_t value, const ccTokenDictionaryBase<unsigned int>* dictionary, bool flagSet);
        bool writeTextDirect(const char* name, const char* text);
        bool writeInt8Direct(const char* name, int8_t value);
        bool writeStringDirect(const char* name, const ccString& text);
        bool writeFloatDirect(const char* name, float value);
        bool writeUInt64Direct(const char* name, uint64_t value);
        bool writeInt64Direct(const char* name, int64_t value);
        bool writeUIntDirect(const char* name, uint32_t value);
        bool writeIntDirect(const char* name, int32_t value);
        bool writeBoolDirect(const char* name, bool value);
        bool writeIntegralVector4Direct(const char* name, const Vectormath::Aos::Vector4& value);
        bool writeIntegralVector3Direct(const char* name, const Vectormath::Aos::Vector3& value);
        bool writeVector4Direct(const char* name, const Vectormath::Aos::Vector4& value);
        bool writeVector3Direct(const char* name, const Vectormath::Aos::Vector3& value);
        bool writeVector2Direct(const char* name, const Vector2f& value);

    private:
        // The current element's attribute of that name, added with an empty text when absent; null when no
        // element is current.
        ccXmlAttribute* attributeFor(const char* name);

        ccXmlDocument* m_document;
        uint8_t m_ownsDocument;
        ccXmlNode* m_current;
    };
}
