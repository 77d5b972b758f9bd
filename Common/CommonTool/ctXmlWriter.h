// ctXmlWriter: writes an XML node tree back to a file or a stream in a fixed, simple form, and
// escapes or unescapes the four XML special characters of a text.
#pragma once

#include "Common/CommonCore/ccExport.h"

namespace CommonCore
{
    class ccFileName;
    class ccString;
    class ccXmlNode;
}

namespace DAZE
{
    class PStream;
}

namespace Korrin
{
    class uioFileSystem;

    // The form written: the ISO-8859-1 declaration and an empty line (CR LF), then one element per
    // line, indented with one tab per level, attributes in list order with escaped values, an element
    // without children or text closed with " />", text after its start tag. Lines end with LF.
    class CC_API ctXmlWriter
    {
    public:
        // The first line of every file written, with the empty line after it (47 bytes).
        static constexpr const char* DECLARATION = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n";

        // Writes the document's first element child (its later top-level elements are not written) to
        // the file of that name in the folder of the file system. False when the file system is null,
        // the file cannot be opened, the document has no element child, or a node below it is not an
        // element (the rest of the tree is still written).
        static bool writeFile(const CommonCore::ccXmlNode& document, const CommonCore::ccFileName& fileName, const char* folder,
                              uioFileSystem* fileSystem);
        // The same to a stream that the caller opened and keeps open; false for a null stream.
        static bool writeStream(const CommonCore::ccXmlNode& document, DAZE::PStream* stream);

        // Replaces, in this order and each over the whole text, "&" by "&amp;", "<" by "&lt;", ">" by
        // "&gt;" and '"' by "&quot;".
        static void escape(CommonCore::ccString& text);
        // Replaces "&amp;", "&lt;", "&gt;" and "&quot;" by their characters in one pass from left to
        // right: a replaced character is never read again, so "&amp;lt;" becomes "&lt;".
        static void unescape(CommonCore::ccString& text);
    };
}
