// ccLibXmlSerializer: the writer into which the library type system and the field kinds write library
// objects as elements and attributes.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdint>

namespace CommonCore
{
    // The operations the write walk and the value kinds call.
    class CC_API ccLibXmlSerializer
    {
    public:
        ccLibXmlSerializer() = default;
        ccLibXmlSerializer(const ccLibXmlSerializer&) = delete;
        ccLibXmlSerializer& operator=(const ccLibXmlSerializer&) = delete;
        virtual ~ccLibXmlSerializer() = default;

        // Appends a new element as the last child of the current node and makes it current.
        virtual bool beginElement(const char* name) = 0;
        // Sets the attribute's text on the current element (an attribute of that name, case ignored, is
        // reused); always true.
        virtual bool writeText(const char* name, const char* text) = 0;
        // Makes the current node's parent current; calls nest with beginElement.
        virtual void endElement() = 0;
    };
}
