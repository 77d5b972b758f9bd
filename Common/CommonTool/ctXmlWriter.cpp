// The XML writer: one stream write per line, attribute values and texts converted to ISO-8859-1
// (characters beyond it as numeric character references) and escaped.
#include "Common/CommonTool/ctXmlWriter.h"

#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "Common/CommonCore/ccXmlNode.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "SceneCore/Core/DAZEStream.h"

#include <cstdio>
#include <cstring>
#include <utility>

using CommonCore::ccFileName;
using CommonCore::ccString;
using CommonCore::ccStringUtil;
using CommonCore::ccXmlAttribute;
using CommonCore::ccXmlElement;
using CommonCore::ccXmlNode;
using CommonCore::ccXmlValue;

namespace Korrin
{
    namespace
    {
        // Write mode of the file layer, and the priority of the request.
        constexpr uint32_t kWriteMode = 2;
        constexpr uioEPriority kWritePriority = 1;

        struct SEscape
        {
            const char* character;
            const char* replacement;
            uint32_t replacementLength;
        };

        // Applied in this order: "&" first, so that the other replacements are not escaped again.
        constexpr SEscape kEscapes[] = {
            {"&", "&amp;", 5},
            {"<", "&lt;", 4},
            {">", "&gt;", 4},
            {"\"", "&quot;", 6},
        };

        // The code point of the well-formed UTF-8 sequence at the text (shortest form, at most
        // U+10FFFF, no surrogate) and its length; 0 when no such sequence starts there.
        uint32_t decodeUtf8(const char* text, uint32_t available, uint32_t& codePoint)
        {
            auto lead = static_cast<uint8_t>(text[0]);
            if (lead < 0xC2 || lead > 0xF4)
                return 0;
            uint32_t length = ccStringUtil::utf8SequenceLength(lead);
            if (length > available)
                return 0;
            codePoint = lead & (0x7Fu >> length);
            for (uint32_t k = 1; k < length; ++k)
            {
                auto next = static_cast<uint8_t>(text[k]);
                if ((next & 0xC0) != 0x80)
                    return 0;
                codePoint = (codePoint << 6) | (next & 0x3Fu);
            }
            static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
            if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
                return 0;
            return length;
        }

        // Every UTF-8 character that ISO-8859-1 cannot hold becomes "&#N;" with its decimal code point.
        void referenceWideCharacters(ccString& text)
        {
            const char* source = text.c_str();
            uint32_t length = text.len();
            ccString result;
            bool changed = false;
            uint32_t copied = 0;
            for (uint32_t i = 0; i < length;)
            {
                uint32_t codePoint = 0;
                uint32_t sequence = decodeUtf8(source + i, length - i, codePoint);
                if (sequence == 0 || codePoint < 256)
                {
                    i += sequence == 0 ? 1 : sequence;
                    continue;
                }
                if (!changed)
                {
                    result.reserve(length + 8);
                    changed = true;
                }
                char reference[16];
                int referenceLength = std::snprintf(reference, sizeof(reference), "&#%u;", codePoint);
                result.peq(source + copied, i - copied);
                result.peq(reference, static_cast<uint32_t>(referenceLength));
                i += sequence;
                copied = i;
            }
            if (!changed)
                return;
            result.peq(source + copied, length - copied);
            text = std::move(result);
        }

        // An attribute value or a text as written: escaped, then in ISO-8859-1.
        void encode(ccString& text)
        {
            ctXmlWriter::escape(text);
            referenceWideCharacters(text);
            ccStringUtil::utf8ToLatin1(text);
        }

        // The element's texts in order, joined with newlines as the element joins added text.
        void collectText(const ccXmlElement& element, ccString& out)
        {
            for (const ccXmlValue* text = element.getFirstText(); text != nullptr; text = text->getNext())
            {
                if (text->getString().isEmpty())
                    continue;
                if (!out.isEmpty())
                    out += '\n';
                out += text->getString();
            }
        }

        void indent(ccString& line, uint32_t depth)
        {
            for (uint32_t i = 0; i < depth; ++i)
                line += '\t';
        }

        bool writeLine(DAZE::PStream* stream, const ccString& line) { return stream->write(line.getBuffer(), line.len()); }

        bool writeElement(const ccXmlNode* node, uint32_t depth, DAZE::PStream* stream)
        {
            const ccXmlElement* element = node->asElement();
            if (element == nullptr)
                return false;

            ccString line;
            indent(line, depth);
            line += '<';
            line += element->getName();
            ccString value;
            for (const ccXmlAttribute* attribute = element->getFirstAttribute(); attribute != nullptr;
                 attribute = attribute->getNextAttribute())
            {
                value = attribute->getString();
                encode(value);
                line += ' ';
                line += attribute->getName();
                line += "=\"";
                line += value;
                line += '"';
            }
            ccString text;
            collectText(*element, text);
            encode(text);

            const ccXmlNode* child = element->getFirstChild();
            if (child == nullptr)
            {
                if (text.isEmpty())
                    line += " />\n";
                else
                {
                    line += '>';
                    line += text;
                    line += "</";
                    line += element->getName();
                    line += ">\n";
                }
                return writeLine(stream, line);
            }

            line += '>';
            line += text;
            line += '\n';
            bool result = writeLine(stream, line);
            for (; child != nullptr; child = child->getNextSibling())
                result = writeElement(child, depth + 1, stream) && result;

            line.clear();
            indent(line, depth);
            line += "</";
            line += element->getName();
            line += ">\n";
            return writeLine(stream, line) && result;
        }
    }

    bool ctXmlWriter::writeFile(const ccXmlNode& document, const ccFileName& fileName, const char* folder, uioFileSystem* fileSystem)
    {
        if (fileSystem == nullptr)
            return false;
        DAZE::PStream* stream = uioUtilityFileIO::s_createFileStream(fileSystem, fileName.c_str(), folder, kWriteMode, kWritePriority);
        if (stream == nullptr)
            return false;
        bool result = writeStream(document, stream);
        result = stream->close() && result;
        delete stream;
        return result;
    }

    bool ctXmlWriter::writeStream(const ccXmlNode& document, DAZE::PStream* stream)
    {
        if (stream == nullptr)
            return false;
        bool declared = stream->write(DECLARATION, std::strlen(DECLARATION));
        const ccXmlElement* root = document.getFirstElementChild();
        if (root == nullptr)
            return false;
        return writeElement(root, 0, stream) && declared;
    }

    void ctXmlWriter::escape(ccString& text)
    {
        for (const SEscape& entry : kEscapes)
            ccStringUtil::replaceAll(text, entry.character, entry.replacement);
    }

    void ctXmlWriter::unescape(ccString& text)
    {
        const char* source = text.c_str();
        if (source == nullptr || std::strchr(source, '&') == nullptr)
            return;
        uint32_t length = text.len();
        ccString result;
        result.reserve(length);
        uint32_t copied = 0;
        for (uint32_t i = 0; i < length;)
        {
            const SEscape* match = nullptr;
            if (source[i] == '&')
            {
                for (const SEscape& entry : kEscapes)
                {
                    if (std::strncmp(source + i, entry.replacement, entry.replacementLength) == 0)
                    {
                        match = &entry;
                        break;
                    }
                }
            }
            if (match == nullptr)
            {
                ++i;
                continue;
            }
            result.peq(source + copied, i - copied);
            result += match->character;
            i += match->replacementLength;
            copied = i;
        }
        result.peq(source + copied, length - copied);
        text = std::move(result);
    }
}
