// libFuzzer target of the XML parser with includes, inheritance, variables and conditions: the input is
// a set of files in memory (cut at NUL bytes, "0.xml" first) and "0.xml" is loaded and then released.
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "Common/CommonTool/fuzz/ctFuzzFiles.h"

#include <cstddef>
#include <cstdint>

namespace
{
    // Touches every node of the loaded tree, as a reader of it would.
    uint64_t walk(const CommonCore::ccXmlNode* node)
    {
        uint64_t count = 0;
        const CommonCore::ccXmlNode* at = node;
        while (at != nullptr)
        {
            ++count;
            if (const CommonCore::ccXmlElement* element = at->asElement())
            {
                for (const CommonCore::ccXmlAttribute* attribute = element->getFirstAttribute(); attribute != nullptr;
                     attribute = attribute->getNextAttribute())
                    count += attribute->getString().len();
                count += element->getText() != nullptr ? 1 : 0;
            }
            // Depth first without recursion.
            if (at->getFirstChild() != nullptr)
            {
                at = at->getFirstChild();
                continue;
            }
            while (at != nullptr && at != node && at->getNextSibling() == nullptr)
                at = at->getParent();
            at = at != nullptr && at != node ? at->getNextSibling() : nullptr;
        }
        return count;
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ctFuzz::initializeProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > ctFuzz::kMaxInputSize)
        return 0;
    ctFuzz::FileSet files(data, size);
    CommonCore::ccXmlDocument* document = Korrin::ctXmlParser::loadDocument(CommonCore::ccFileName("0.xml"), &files);
    if (document != nullptr)
    {
        walk(document);
        delete document;
    }
    return 0;
}
