// The XML writer: whole texts of small trees byte for byte, the escaping tables, ISO-8859-1 output
// with numeric references for wider characters, element text, and files that cannot be written.
#include "Common/CommonTool/ctXmlWriter.h"

#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityFileIO/uioFileSystem.h"
#include "Platform/File/pltFile.h"
#include "SceneCore/Core/DAZEMemoryStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ctXmlWriter_test
{
    using namespace CommonCore;
    using namespace Korrin;

    namespace
    {
        const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n\r\n";

        ccXmlElement* addElement(ccXmlNode& parent, const char* name)
        {
            auto* element = new ccXmlElement(name);
            EXPECT_TRUE(parent.appendChild(element));
            return element;
        }

        // What writeStream puts into a memory stream, and its result.
        std::string written(const ccXmlNode& document, bool* result = nullptr)
        {
            DAZE::PMemoryStream stream(uint64_t(0), false);
            bool ok = ctXmlWriter::writeStream(document, &stream);
            if (result != nullptr)
                *result = ok;
            return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.size());
        }

        // The bytes written for one attribute value.
        std::string attributeAsWritten(const char* value)
        {
            ccXmlDocument document(ccFileName("a.xml"));
            addElement(document, "e")->addAttribute("v", value);
            std::string text = written(document);
            const std::string head = kDeclaration + "<e v=\"";
            const std::string tail = "\" />\n";
            EXPECT_EQ(text.compare(0, head.size(), head), 0) << text;
            EXPECT_GE(text.size(), head.size() + tail.size());
            return text.substr(head.size(), text.size() - head.size() - tail.size());
        }

        // A small tree: attributes, an empty element, nesting to depth 2.
        void buildTree(ccXmlDocument& document)
        {
            ccXmlElement* root = addElement(document, "Root");
            root->addAttribute("a", "1");
            root->addAttribute("b", "x<y&z");
            addElement(*root, "child");
            ccXmlElement* group = addElement(*root, "group");
            addElement(*group, "leaf")->addAttribute("c", "say \"hi\"");
            addElement(*group, "bare");
        }

        const std::string kTreeText = kDeclaration + "<Root a=\"1\" b=\"x&lt;y&amp;z\">\n"
                                                     "\t<child />\n"
                                                     "\t<group>\n"
                                                     "\t\t<leaf c=\"say &quot;hi&quot;\" />\n"
                                                     "\t\t<bare />\n"
                                                     "\t</group>\n"
                                                     "</Root>\n";
    }

    TEST(ctXmlWriter, DeclarationIs47BytesEndingInTwoCrLf)
    {
        EXPECT_EQ(std::string(ctXmlWriter::DECLARATION), kDeclaration);
        EXPECT_EQ(kDeclaration.size(), 47u);
    }

    TEST(ctXmlWriter, TreeIsWrittenInItsExactForm)
    {
        ccXmlDocument document(ccFileName("tree.xml"));
        buildTree(document);
        bool result = false;
        EXPECT_EQ(written(document, &result), kTreeText);
        EXPECT_TRUE(result);
    }

    TEST(ctXmlWriter, EachLineIsOneWrite)
    {
        // A stream that records every write.
        class Recorder : public DAZE::PMemoryStream
        {
        public:
            Recorder() : PMemoryStream(uint64_t(0), false) {}
            bool write(const void* data, uint64_t count) override
            {
                writes.emplace_back(static_cast<const char*>(data), count);
                return PMemoryStream::write(data, count);
            }
            std::vector<std::string> writes;
        };
        ccXmlDocument document(ccFileName("tree.xml"));
        buildTree(document);
        Recorder stream;
        EXPECT_TRUE(ctXmlWriter::writeStream(document, &stream));
        const std::vector<std::string> expected = {
            kDeclaration,
            "<Root a=\"1\" b=\"x&lt;y&amp;z\">\n",
            "\t<child />\n",
            "\t<group>\n",
            "\t\t<leaf c=\"say &quot;hi&quot;\" />\n",
            "\t\t<bare />\n",
            "\t</group>\n",
            "</Root>\n",
        };
        EXPECT_EQ(stream.writes, expected);
    }

    TEST(ctXmlWriter, OnlyTheFirstTopLevelElementIsWritten)
    {
        ccXmlDocument document(ccFileName("two.xml"));
        addElement(document, "first");
        addElement(document, "second");
        EXPECT_EQ(written(document), kDeclaration + "<first />\n");
    }

    TEST(ctXmlWriter, ElementTextIsWrittenEscaped)
    {
        ccXmlDocument document(ccFileName("text.xml"));
        ccXmlElement* root = addElement(document, "root");
        root->addText("a & b");
        ccXmlElement* only = addElement(*root, "only");
        only->addAttribute("k", "v");
        only->addText("x < y");
        addElement(*root, "empty")->addText("");
        ccXmlElement* joined = addElement(*root, "joined");
        joined->addText("one");
        joined->addText("two");
        bool result = false;
        EXPECT_EQ(written(document, &result), kDeclaration + "<root>a &amp; b\n"
                                                             "\t<only k=\"v\">x &lt; y</only>\n"
                                                             "\t<empty />\n"
                                                             "\t<joined>one\ntwo</joined>\n"
                                                             "</root>\n");
        EXPECT_TRUE(result);
    }

    TEST(ctXmlWriter, ValuesAreWrittenInIso88591WithReferencesBeyondIt)
    {
        struct Case
        {
            const char* value;
            const char* expected;
        };
        const Case cases[] = {
            {"caf\xC3\xA9", "caf\xE9"},                       // U+00E9 becomes its one byte
            {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},                 // the ends of the upper half
            {"\xE2\x82\xAC", "&#8364;"},                      // U+20AC cannot be written: a reference
            {"\xC4\x80", "&#256;"},                           // the first code point beyond the encoding
            {"\xF0\x9F\x98\x80!", "&#128512;!"},              // four-byte sequences too
            {"\xC3\xA9\xE2\x82\xAC<", "\xE9&#8364;&lt;"},     // mixed with escaping
            {"&#8364;", "&amp;#8364;"},                       // a reference in the value is text
            {"\xE9t\xE9", "\xE9t\xE9"},                       // stray bytes are kept as they are
            {"\xE2\x82", "\xE2\x82"},                         // a sequence cut by the end
            {"\xC0\xAF\xED\xA0\x80", "\xC0\xAF\xED\xA0\x80"}, // overlong form and surrogate: not characters
            {"\xC3\x84\x80", "\xC4\x80"},                     // a converted byte never joins a following one
        };
        for (const Case& c : cases)
            EXPECT_EQ(attributeAsWritten(c.value), c.expected) << c.value;
    }

    TEST(ctXmlWriter, NonElementNodesFailButTheRestIsWritten)
    {
        ccXmlDocument document(ccFileName("ref.xml"));
        ccXmlElement* root = addElement(document, "root");
        ASSERT_TRUE(root->appendChild(new ccXmlVariableReference("v")));
        addElement(*root, "after");
        bool result = true;
        EXPECT_EQ(written(document, &result), kDeclaration + "<root>\n\t<after />\n</root>\n");
        EXPECT_FALSE(result);
    }

    TEST(ctXmlWriter, DocumentWithoutElementWritesTheDeclarationAndFails)
    {
        ccXmlDocument document(ccFileName("empty.xml"));
        bool result = true;
        EXPECT_EQ(written(document, &result), kDeclaration);
        EXPECT_FALSE(result);

        ccXmlDocument onlyReference(ccFileName("ref.xml"));
        ASSERT_TRUE(onlyReference.appendChild(new ccXmlVariableReference("v")));
        EXPECT_EQ(written(onlyReference, &result), kDeclaration);
        EXPECT_FALSE(result);
    }

    TEST(ctXmlWriter, FailedStreamWritesAndNullStreamsFail)
    {
        ccXmlDocument document(ccFileName("tree.xml"));
        buildTree(document);
        // A buffer the stream does not own never grows: every write past it fails.
        char buffer[60];
        DAZE::PMemoryStream small(buffer, sizeof(buffer), false, false);
        EXPECT_FALSE(ctXmlWriter::writeStream(document, &small));
        EXPECT_FALSE(ctXmlWriter::writeStream(document, nullptr));
    }

    TEST(ctXmlWriter, WriteFileWritesTheTreeToFolderSlashName)
    {
        uioTestFolder folder;
        folder.makeFolder("out");
        folder.write("out/tree.xml", std::string(500, 'o'));
        std::size_t openBefore = Platform::openFileCount();
        uioTestFileSystem fileSystem(folder.root().c_str());
        ccXmlDocument document(ccFileName("tree.xml"));
        buildTree(document);

        EXPECT_TRUE(ctXmlWriter::writeFile(document, ccFileName("tree.xml"), "out", &fileSystem));
        EXPECT_EQ(folder.read("out/tree.xml"), kTreeText);

        ccXmlDocument empty(ccFileName("empty.xml"));
        EXPECT_FALSE(ctXmlWriter::writeFile(empty, ccFileName("empty.xml"), "out", &fileSystem));
        EXPECT_EQ(folder.read("out/empty.xml"), kDeclaration);
        EXPECT_EQ(Platform::openFileCount(), openBefore);
    }

    TEST(ctXmlWriter, WriteFileFailsCleanlyWhereNoFileCanBeOpened)
    {
        uioTestFolder folder;
        folder.makeFolder("taken.xml");
        uioTestFileSystem fileSystem(folder.root().c_str());
        ccXmlDocument document(ccFileName("tree.xml"));
        buildTree(document);
        struct Case
        {
            const char* name;
            const char* folder;
            uioFileSystem* fileSystem;
        };
        const Case cases[] = {
            {"tree.xml", "", nullptr},      {"tree.xml", "no/such/folder", &fileSystem},
            {"taken.xml", "", &fileSystem}, {nullptr, "", &fileSystem},
            {"", "", &fileSystem},
        };
        for (const Case& c : cases)
            EXPECT_FALSE(ctXmlWriter::writeFile(document, ccFileName(c.name), c.folder, c.fileSystem)) << (c.name ? c.name : "(null)");
        EXPECT_EQ(folder.list(), std::vector<std::string>{"taken.xml"});
    }

    TEST(ctXmlWriter, EscapeAppliesTheTableInOrder)
    {
        struct Case
        {
            const char* text;
            const char* expected;
        };
        const Case cases[] = {
            {"&", "&amp;"},
            {"<", "&lt;"},
            {">", "&gt;"},
            {"\"", "&quot;"},
            {"a&b<c>d\"e", "a&amp;b&lt;c&gt;d&quot;e"},
            {"&lt;", "&amp;lt;"},
            {"'plain' text", "'plain' text"},
        };
        for (const Case& c : cases)
        {
            ccString text(c.text);
            ctXmlWriter::escape(text);
            EXPECT_STREQ(text.c_str(), c.expected) << c.text;
        }
        ccString null;
        ctXmlWriter::escape(null);
        EXPECT_EQ(null.c_str(), nullptr);
    }

    TEST(ctXmlWriter, UnescapeReplacesInOneLeftToRightPass)
    {
        struct Case
        {
            const char* text;
            const char* expected;
        };
        const Case cases[] = {
            {"&amp;", "&"},
            {"&lt;", "<"},
            {"&gt;", ">"},
            {"&quot;", "\""},
            {"&amp;lt;", "&lt;"},
            {"&amp;amp;", "&amp;"},
            {"x&lt;y&amp;z", "x<y&z"},
            {"&lt;&gt;&quot;&amp;", "<>\"&"},
            {"& &am &apos; &#60; &AMP;", "& &am &apos; &#60; &AMP;"},
            {"tail&", "tail&"},
            {"no entity", "no entity"},
        };
        for (const Case& c : cases)
        {
            ccString text(c.text);
            ctXmlWriter::unescape(text);
            EXPECT_STREQ(text.c_str(), c.expected) << c.text;
        }
        ccString null;
        ctXmlWriter::unescape(null);
        EXPECT_EQ(null.c_str(), nullptr);
    }

    TEST(ctXmlWriter, UnescapeUndoesEscape)
    {
        for (const char* original : {"&lt;", "&amp;amp;", "a<b>&\"c\"", "&&<<>>\"\""})
        {
            ccString text(original);
            ctXmlWriter::escape(text);
            ctXmlWriter::unescape(text);
            EXPECT_STREQ(text.c_str(), original);
        }
    }
} // namespace ctXmlWriter_test
