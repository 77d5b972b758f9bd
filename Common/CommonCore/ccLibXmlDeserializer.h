// ccLibXmlDeserializer: the cursor through which the library type system and the field kinds read one
// object after another from a parsed library document (element navigation and attribute reads).
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdint>

namespace CommonCore
{
    struct ccLibLoadState;

    // The operations the type walk and the value kinds call. Every read addresses an attribute of the
    // current element; found tells whether the attribute exists.
    class CC_API ccLibXmlDeserializer
    {
    public:
        ccLibXmlDeserializer() = default;
        ccLibXmlDeserializer(const ccLibXmlDeserializer&) = delete;
        ccLibXmlDeserializer& operator=(const ccLibXmlDeserializer&) = delete;
        virtual ~ccLibXmlDeserializer() = default;

        // The version of the data being read.
        virtual int32_t getVersion() const = 0;
        // The caller's load state: the image into which objects and texts are placed.
        virtual ccLibLoadState* getLoadState() const = 0;

        // Enters the first child element of the current element whose name matches (case ignored);
        // false when there is none.
        virtual bool enterElement(const char* name) = 0;
        // Enters the first child element whatever its name; nothing when there is none.
        virtual void enterFirstElement() = 0;
        // Leaves the current element and enters its next sibling element; false when the left element
        // was not fully read or there is no sibling.
        virtual bool nextElement() = 0;
        // Leaves the current element; with pop set, answers whether every attribute and child element of
        // it was read.
        virtual bool leaveElement(bool pop) = 0;
        // Child elements of the current element: all of them, or those whose name matches.
        virtual uint32_t getElementCount(const char* name) const = 0;
        // The current element's name (null for an empty name).
        virtual const char* getElementName() const = 0;

        // False when the attribute is missing; else its length in characters, terminator excluded.
        virtual bool getAttributeLength(const char* name, uint32_t& length) = 0;
        // Copies the attribute's text into the buffer and marks it read; fails when the buffer is null or
        // smaller than the text plus its terminator.
        virtual bool readText(const char* name, char* buffer, uint32_t bufferSize, bool& found) = 0;
    };
}
