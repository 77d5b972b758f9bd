// ctXmlParser: loads an XML file into a ccXmlDocument, with includes, inheritance from other files and
// elements, text and node variables, variable conditions and %NAME% substitutions resolved.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdint>

namespace CommonCore
{
    class ccFileName;
    class ccXmlDocument;
}

namespace DAZE
{
    class PStream;
}

namespace Korrin
{
    // Opens the files a load reads; implemented by the caller (the engine's XML utilities resolve a bare
    // file name through the file layer's data-file index).
    class CC_API ctXmlFileOpener
    {
    public:
        ctXmlFileOpener() = default;
        ctXmlFileOpener(const ctXmlFileOpener&) = delete;
        ctXmlFileOpener& operator=(const ctXmlFileOpener&) = delete;
        virtual ~ctXmlFileOpener() = default;

        // A new stream, which the parser owns from then on (it reads it whole, closes and deletes it),
        // or null when the file cannot be opened.
        virtual DAZE::PStream* open(const CommonCore::ccFileName& fileName) = 0;
    };

    class CC_API ctXmlParser
    {
    public:
        // Elements may nest this deep, included and inherited files counted; a deeper file fails the
        // load, so that no walk over the tree can exhaust the stack.
        static constexpr uint32_t kMaxElementDepth = 1024;
        // What one load may build: every element, attribute, text, variable and condition, every copy made
        // by "includeNode", "includeChildNodes", inheritance and node-variable expansion, and the lookups
        // that find their sources, take units (about one byte of tree, or one node visited) from a budget
        // of the base plus this many units per byte of each distinct file read. A load that needs more
        // fails, and so does a copy that would nest elements deeper than kMaxElementDepth.
        static constexpr uint64_t kUnitsPerInputByte = 64;
        static constexpr uint64_t kUnitsBase = 4ull << 20;

        // A new document owned by the caller, or null when any file could not be opened or read, is
        // malformed or breaks a rule of the format, when files include or inherit from each other in a
        // cycle, or when the resolution of variables and conditions fails. The caller reports these; a
        // load that breaks one of the bounds above (nesting, cycles, the budget) is also reported here, as
        // a warning naming the file and the bound.
        static CommonCore::ccXmlDocument* loadDocument(const CommonCore::ccFileName& fileName, ctXmlFileOpener* opener);
    };
}
