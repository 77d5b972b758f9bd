// Tests of ctXmlParser: small XML files written to a temporary folder are loaded with includes,
// inheritance, variables, conditions and substitutions; every fault, bad bytes and include or
// inheritance cycles included, must give a clean null.
#include "Common/CommonTool/ctXmlParser.h"

#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ctXmlParser_test
{
    using namespace CommonCore;
    using Korrin::ctXmlFileOpener;
    using Korrin::ctXmlParser;

    namespace
    {
        namespace fs = std::filesystem;

        const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

        // A memory stream over a file's bytes that counts the streams alive and can claim to be closed.
        class TestStream : public DAZE::PMemoryStream
        {
        public:
            TestStream(void* buffer, uint64_t size, bool open) : PMemoryStream(buffer, size, true, true), m_open(open) { ++s_live; }
            ~TestStream() override { --s_live; }
            bool isOpen() override { return m_open; }

            static int s_live;

        private:
            bool m_open;
        };

        int TestStream::s_live = 0;

        // Opens the files of one folder by name and records every name asked for.
        class TestOpener : public ctXmlFileOpener
        {
        public:
            DAZE::PStream* open(const ccFileName& fileName) override
            {
                std::string name = fileName.c_str() != nullptr ? fileName.c_str() : "";
                requests.push_back(name);
                std::ifstream in(folder / name, std::ios::binary);
                if (name.empty() || !in)
                    return nullptr;
                std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                void* buffer = DAZE::PMalloc(bytes.size() + 1);
                if (buffer == nullptr)
                    return nullptr;
                std::memcpy(buffer, bytes.data(), bytes.size());
                return new TestStream(buffer, bytes.size(), !streamsClosed);
            }

            int count(const std::string& name) const
            {
                int n = 0;
                for (const std::string& request : requests)
                    n += request == name ? 1 : 0;
                return n;
            }

            fs::path folder;
            bool streamsClosed = false;
            std::vector<std::string> requests;
        };

        struct DocumentDeleter
        {
            void operator()(ccXmlDocument* document) const { delete document; }
        };
        using DocumentPtr = std::unique_ptr<ccXmlDocument, DocumentDeleter>;

        class XmlParserTest : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                std::random_device random;
                m_opener.folder =
                    fs::path(::testing::TempDir()) / ("ctXmlParser_" + std::to_string(random()) + "_" + std::to_string(random()));
                fs::create_directories(m_opener.folder);
            }

            void TearDown() override
            {
                std::error_code ignored;
                fs::remove_all(m_opener.folder, ignored);
                EXPECT_EQ(TestStream::s_live, 0) << "the parser did not delete a stream";
            }

            void write(const std::string& name, const std::string& content)
            {
                std::ofstream out(m_opener.folder / name, std::ios::binary);
                out << content;
            }

            DocumentPtr load(const char* name = "main.xml") { return DocumentPtr(ctXmlParser::loadDocument(ccFileName(name), &m_opener)); }

            DocumentPtr loadMain(const std::string& content)
            {
                write("main.xml", content);
                return load();
            }

            TestOpener m_opener;
        };

        // The names of the children, joined by spaces; non-elements show as "-".
        std::string childNames(const ccXmlNode* node)
        {
            std::string names;
            for (const ccXmlNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
            {
                if (!names.empty())
                    names += ' ';
                names += child->isElement() && child->getName() != nullptr ? child->getName() : "-";
            }
            return names;
        }

        std::string attribute(const ccXmlNode* node, const char* name)
        {
            const ccXmlElement* element = node != nullptr ? node->asElement() : nullptr;
            const ccXmlAttribute* found = element != nullptr ? element->findAttribute(name) : nullptr;
            if (found == nullptr)
                return "<missing>";
            return found->getText() != nullptr ? found->getText() : "";
        }

        std::string text(const ccXmlNode* node)
        {
            const ccXmlElement* element = node != nullptr ? node->asElement() : nullptr;
            return element != nullptr && element->getText() != nullptr ? element->getText() : "<none>";
        }
    }

    TEST_F(XmlParserTest, LoadsElementsAttributesTextAndSources)
    {
        DocumentPtr document = loadMain(std::string(kDeclaration) + "<Root a=\"1\" b=\"two\">\n"
                                                                    "\t<Child>hello</Child>\n"
                                                                    "\t<Child>a\tb</Child>\n"
                                                                    "\t<!-- a comment -->\n"
                                                                    "\t<?ignored processing instruction?>\n"
                                                                    "</Root>\n");
        ASSERT_NE(document, nullptr);
        EXPECT_STREQ(document->getName(), "main.xml");
        EXPECT_EQ(childNames(document.get()), "Root");
        const ccXmlElement* root = document->getFirstElementChild();
        EXPECT_EQ(attribute(root, "A"), "1");
        EXPECT_EQ(attribute(root, "b"), "two");
        // Indentation and line breaks produce no text; tabs inside a text are removed.
        EXPECT_EQ(text(root), "<none>");
        EXPECT_EQ(childNames(root), "Child Child");
        EXPECT_EQ(text(root->getFirstChild()), "hello");
        EXPECT_EQ(text(root->getLastChild()), "ab");
        EXPECT_STREQ(root->getSourceFile().c_str(), "main.xml");
        EXPECT_EQ(root->getSourceLine(), 2u);
        EXPECT_EQ(root->getLastChild()->getSourceLine(), 4u);

        ASSERT_EQ(document->getFileNames().size(), 1u);
        EXPECT_TRUE(document->getFileNames()[0] == "main.xml");
        ASSERT_EQ(document->getInheritedDocuments().size(), 1u);
        EXPECT_TRUE(document->getInheritedDocuments()[0]->getFileName() == ccFileName(ccXmlDocument::kDefaultInheritedDocumentName));
    }

    TEST_F(XmlParserTest, DecodesTheDeclaredEncoding)
    {
        DocumentPtr document = loadMain(std::string(kDeclaration) + "<Root name=\"caf\xe9\">na\xefve</Root>");
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(attribute(document->getFirstChild(), "name"), "caf\xc3\xa9");
        EXPECT_EQ(text(document->getFirstChild()), "na\xc3\xafve");
    }

    TEST_F(XmlParserTest, KeywordsIgnoreCaseButTheirAttributeNamesDoNot)
    {
        write("part.xml", std::string(kDeclaration) + "<Part/>");
        DocumentPtr document = loadMain("<Root>"
                                        "<INCLUDE>part.xml</INCLUDE>"
                                        "<XmlVariable Name=\"v\" value=\"1\"/>"
                                        "<xmlvariable name=\"w\" value=\"2\"/>"
                                        "</Root>");
        ASSERT_NE(document, nullptr);
        const ccXmlNode* root = document->getFirstChild();
        EXPECT_EQ(childNames(root), "Part");
        ASSERT_EQ(root->getStringVariables().size(), 1u);
        EXPECT_STREQ(root->getStringVariables()[0].name, "w");
        EXPECT_EQ(root->findStringVariable("v"), nullptr);
    }

    // Names of a keyword's length and first letter that are not keywords stay ordinary elements and attributes;
    // stored attributes are then found whatever the case of the name asked for.
    TEST_F(XmlParserTest, NamesThatOnlyResembleKeywordsAreOrdinary)
    {
        DocumentPtr document = loadMain("<Root>"
                                        "<Includf a=\"1\"/>"
                                        "<xmlVariablez mergeFrox=\"m\" inheritFroN=\"i\" b=\"2\"/>"
                                        "</Root>");
        ASSERT_NE(document, nullptr);
        const ccXmlNode* root = document->getFirstChild();
        EXPECT_EQ(childNames(root), "Includf xmlVariablez");
        const ccXmlNode* second = root->getFirstChild()->getNextSibling();
        EXPECT_EQ(attribute(second, "MERGEFROX"), "m");
        EXPECT_EQ(attribute(second, "InheritFron"), "i");
        EXPECT_EQ(attribute(second, "B"), "2");
        EXPECT_EQ(attribute(second, "mergeFrom"), "<missing>");
        EXPECT_EQ(root->getStringVariables().size(), 0u);
    }

    TEST_F(XmlParserTest, ValidRootHoldsSeveralTopLevelElements)
    {
        DocumentPtr document = loadMain("<Xml_Valid_Root>\n  <First/>\n  <Second/>\n</Xml_Valid_Root>");
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(childNames(document.get()), "First Second");
    }

    TEST_F(XmlParserTest, IncludedContentLandsInPlaceWithItsOwnSourceFile)
    {
        write("part.xml", std::string(kDeclaration) + "<FromPart name=\"%FILENAME%\"/>\n<FromPart2/>\n");
        DocumentPtr document = loadMain("<Root>\n"
                                        "  <First/>\n"
                                        "  <include>part.xml</include>\n"
                                        "  <After name=\"%FILENAME%\"/>\n"
                                        "</Root>");
        ASSERT_NE(document, nullptr);
        const ccXmlNode* root = document->getFirstChild();
        EXPECT_EQ(childNames(root), "First FromPart FromPart2 After");
        const ccXmlNode* fromPart = root->findChild("FromPart");
        EXPECT_STREQ(fromPart->getSourceFile().c_str(), "part.xml");
        EXPECT_EQ(fromPart->getSourceLine(), 2u);
        EXPECT_EQ(attribute(fromPart, "name"), "part");
        // An element after the include records the including file.
        const ccXmlNode* after = root->findChild("After");
        EXPECT_STREQ(after->getSourceFile().c_str(), "main.xml");
        EXPECT_EQ(attribute(after, "name"), "main");
    }

    TEST_F(XmlParserTest, EveryFileReadAddsADefaultDocumentAndItsNameOnce)
    {
        write("one.xml", std::string(kDeclaration) + "<One/>");
        write("two.xml", std::string(kDeclaration) + "<Two/>");
        DocumentPtr document = loadMain("<Root><include>one.xml</include><include>two.xml</include></Root>");
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->getInheritedDocuments().size(), 3u);
        ASSERT_EQ(document->getFileNames().size(), 3u);
        EXPECT_TRUE(document->getFileNames()[0] == "main.xml");
        EXPECT_TRUE(document->getFileNames()[1] == "one.xml");
        EXPECT_TRUE(document->getFileNames()[2] == "two.xml");

        DocumentPtr twice = loadMain("<Root><include>one.xml</include><include>one.xml</include></Root>");
        ASSERT_NE(twice, nullptr);
        EXPECT_EQ(childNames(twice->getFirstChild()), "One One");
        EXPECT_EQ(twice->getFileNames().size(), 2u);
        EXPECT_EQ(twice->getInheritedDocuments().size(), 3u);
    }

    TEST_F(XmlParserTest, IncludedFilesMayShareAnInclude)
    {
        // A diamond is not a cycle.
        write("left.xml", std::string(kDeclaration) + "<Left><include>leaf.xml</include></Left>");
        write("right.xml", std::string(kDeclaration) + "<Right><include>leaf.xml</include></Right>");
        write("leaf.xml", std::string(kDeclaration) + "<Leaf/>");
        DocumentPtr document = loadMain("<Root><include>left.xml</include><include>right.xml</include></Root>");
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(childNames(document->getFirstChild()), "Left Right");
        EXPECT_EQ(childNames(document->getFirstChild()->getLastChild()), "Leaf");
    }

    TEST_F(XmlParserTest, InheritedFileIsReadOnceAndSearchedForSources)
    {
        write("base.xml", std::string(kDeclaration) + "<BaseThing colour=\"red\" size=\"1\"><Part/></BaseThing>");
        DocumentPtr document = loadMain("<Xml_Valid_Root>"
                                        "<inheritFrom>base.xml</inheritFrom>"
                                        "<Root><inheritFrom>BASE.xml</inheritFrom>"
                                        "<Thing inheritFrom=\"basething\" size=\"2\"/></Root>"
                                        "</Xml_Valid_Root>");
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(m_opener.count("base.xml"), 1);
        const ccXmlNode* thing = document->getFirstChild()->findChild("Thing");
        ASSERT_NE(thing, nullptr);
        EXPECT_EQ(attribute(thing, "colour"), "red");
        EXPECT_EQ(attribute(thing, "size"), "2");
        EXPECT_EQ(attribute(thing, "inheritFrom"), "<missing>");
        EXPECT_EQ(childNames(thing), "Part");
        EXPECT_EQ(thing->getInheritanceMode(), 0u);

        // The inherited document follows the main file's default document and has its own.
        const auto& documents = document->getInheritedDocuments();
        ASSERT_EQ(documents.size(), 2u);
        EXPECT_TRUE(documents[1]->getFileName() == "base.xml");
        EXPECT_EQ(documents[1]->getInheritedDocuments().size(), 1u);
        EXPECT_EQ(document->getFileNames().size(), 1u);
        EXPECT_EQ(thing->getInheritanceSource()->getDocument(), documents[1]);
    }

    TEST_F(XmlParserTest, TheCurrentDocumentIsSearchedBeforeInheritedOnes)
    {
        write("base.xml", std::string(kDeclaration) + "<T from=\"base\"/>");
        DocumentPtr document = loadMain("<Xml_Valid_Root>"
                                        "<inheritFrom>base.xml</inheritFrom>"
                                        "<T from=\"main\"/>"
                                        "<U inheritFrom=\"T\"/>"
                                        "</Xml_Valid_Root>");
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(attribute(document->findChild("U"), "from"), "main");
    }

    TEST_F(XmlParserTest, MergeAddsToMatchingChildrenInheritKeepsThem)
    {
        DocumentPtr document = loadMain("<Xml_Valid_Root>"
                                        "<Base><Slot><A/></Slot><Extra/></Base>"
                                        "<Merged mergeFrom=\"Base\"><Slot><B/></Slot></Merged>"
                                        "<Inherited inheritFrom=\"Base\"><slot><B/></slot></Inherited>"
                                        "</Xml_Valid_Root>");
        ASSERT_NE(document, nullptr);
        const ccXmlNode* merged = document->findChild("Merged");
        EXPECT_EQ(childNames(merged), "Slot Extra");
        EXPECT_EQ(childNames(merged->getFirstChild()), "B A");
        EXPECT_EQ(merged->getInheritanceMode(), 1u);
        const ccXmlNode* inherited = document->findChild("Inherited");
        EXPECT_EQ(childNames(inherited), "slot Extra");
        EXPECT_EQ(childNames(inherited->getFirstChild()), "B");
    }

    TEST_F(XmlParserTest, ComparedAttributeMatchesChildrenByValue)
    {
        DocumentPtr document =
            loadMain("<Xml_Valid_Root>"
                     "<Base><Item id=\"1\" v=\"base1\"/><Item id=\"2\" v=\"base2\"/><Item v=\"noid\"/></Base>"
                     "<Derived inheritFrom=\"Base\" inheritFromComparedAttribute=\"id\"><Item id=\"2\" v=\"mine\"/></Derived>"
                     "</Xml_Valid_Root>");
        ASSERT_NE(document, nullptr);
        const ccXmlNode* derived = document->findChild("Derived");
        std::string values;
        for (const ccXmlNode* child = derived->getFirstChild(); child != nullptr; child = child->getNextSibling())
            values += attribute(child, "v") + " ";
        EXPECT_EQ(values, "mine base1 noid ");
        EXPECT_STREQ(derived->getComparedAttribute().c_str(), "id");
        EXPECT_EQ(attribute(derived, "inheritFromComparedAttribute"), "<missing>");
    }

    TEST_F(XmlParserTest, IgnoreIfDefinedSeesTheElementItsAncestorsAndItsSources)
    {
        struct Case
        {
            const char* name;
            const char* body;
            const char* remaining;
        };
        const Case cases[] = {
            {"on the element",
             "<Root><Gone ignoreIfXmlVariableDefined=\"DEMO\"><XmlVariable name=\"DEMO\" value=\"1\"/></Gone><Stay/></Root>", "Stay"},
            {"on an ancestor",
             "<Root><XmlVariables><XmlVariable name=\"DEMO\" value=\"1\"/></XmlVariables><Mid><Gone "
             "ignoreIfXmlVariableDefined=\"DEMO\"/></Mid></Root>",
             "Mid"},
            {"on the source",
             "<Root><Src><XmlVariable name=\"DEMO\" value=\"1\"/></Src><Gone inheritFrom=\"Src\" "
             "ignoreIfXmlVariableDefined=\"DEMO\"/></Root>",
             "Src"},
            {"undefined", "<Root><Stay ignoreIfXmlVariableDefined=\"DEMO\"/><Gone IGNOREIFXMLVARIABLEUNDEFINED=\"DEMO\"/></Root>", "Stay"},
        };
        for (const Case& c : cases)
        {
            DocumentPtr document = loadMain(c.body);
            ASSERT_NE(document, nullptr) << c.name;
            const ccXmlNode* root = document->getFirstChild();
            EXPECT_EQ(childNames(root), c.remaining) << c.name;
            EXPECT_EQ(root->findNode("Mid/Gone"), nullptr) << c.name;
        }
    }

    TEST_F(XmlParserTest, ConditionElementsActOnTheEnclosingElement)
    {
        const std::string body = "<Root>"
                                 "<A><XmlVariableDefined name=\"X\"/><Inner/></A>"
                                 "<B><XmlVariableConditions><XmlVariableUndefined name=\"X\"/></XmlVariableConditions></B>"
                                 "<C/>"
                                 "</Root>";
        DocumentPtr without = loadMain(body);
        ASSERT_NE(without, nullptr);
        EXPECT_EQ(childNames(without->getFirstChild()), "B C");

        DocumentPtr with = loadMain("<Xml_Valid_Root><Holder><XmlVariable name=\"X\" value=\"1\"/>" + body + "</Holder></Xml_Valid_Root>");
        ASSERT_NE(with, nullptr);
        const ccXmlNode* root = with->findNode("Holder/Root");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(childNames(root), "A C");
        EXPECT_EQ(childNames(root->getFirstChild()), "Inner");
        EXPECT_EQ(root->getFirstChild()->getCondition("X"), 1u);
    }

    TEST_F(XmlParserTest, SubstitutionsInAttributeValues)
    {
        DocumentPtr document = loadMain("<Root><XmlVariable name=\"X\" value=\"1\"/><XmlVariable name=\"Y\" value=\"2\"/>"
                                        "<E a=\"a%X%b\" b=\"%X%%Y%\" c=\"% NOPE %\" d=\"100%\" e=\"a%b c%d\"/></Root>");
        ASSERT_NE(document, nullptr);
        const ccXmlNode* e = document->getFirstChild()->getFirstChild();
        EXPECT_EQ(attribute(e, "a"), "a1b");
        EXPECT_EQ(attribute(e, "b"), "12");
        EXPECT_EQ(attribute(e, "c"), "% NOPE %");
        EXPECT_EQ(attribute(e, "d"), "100%");
        EXPECT_EQ(attribute(e, "e"), "a%b c%d");

        EXPECT_EQ(loadMain("<Root><E a=\"%NOPE%\"/></Root>"), nullptr);
    }

    TEST_F(XmlParserTest, NodeVariablesExpandWhereTheyAreReferenced)
    {
        DocumentPtr document = loadMain("<Root>"
                                        "<XmlVariables>"
                                        "<XmlVariable name=\"Items\"><A/><B x=\"%V%\"/></XmlVariable>"
                                        "<XmlVariable name=\"V\" value=\"7\"/>"
                                        "</XmlVariables>"
                                        "<List><includeChildNodes variable=\"Items\"/><End/></List>"
                                        "</Root>");
        ASSERT_NE(document, nullptr);
        const ccXmlNode* root = document->getFirstChild();
        EXPECT_EQ(childNames(root), "List");
        EXPECT_EQ(childNames(root->getFirstChild()), "A B End");
        EXPECT_EQ(attribute(root->findNode("List/B"), "x"), "7");
        ASSERT_EQ(root->getNodeVariables().size(), 1u);
        EXPECT_STREQ(root->getNodeVariables()[0].name, "Items");
        EXPECT_EQ(root->getNodeVariables()[0].node->getParent(), root);

        EXPECT_EQ(loadMain("<Root><List><includeChildNodes variable=\"Nope\"/></List></Root>"), nullptr);

        // A node variable defined inside another one belongs to the outer variable's content.
        DocumentPtr nested = loadMain("<Root><XmlVariable name=\"T\" value=\"t\"/>"
                                      "<XmlVariable name=\"Outer\"><XmlVariable name=\"Inner\"><I v=\"%T%\"/></XmlVariable>"
                                      "<O><includeChildNodes variable=\"Inner\"/></O></XmlVariable>"
                                      "<Use><includeChildNodes variable=\"Outer\"/></Use></Root>");
        ASSERT_NE(nested, nullptr);
        EXPECT_EQ(childNames(nested->findNode("Root/Use")), "O");
        EXPECT_EQ(childNames(nested->findNode("Root/Use/O")), "I");
        EXPECT_EQ(attribute(nested->findNode("Root/Use/O/I"), "v"), "t");
    }

    TEST_F(XmlParserTest, IncludeNodeAndIncludeChildNodesCopyNamedElements)
    {
        DocumentPtr document = loadMain("<Xml_Valid_Root>"
                                        "<Template><X/><Y/></Template>"
                                        "<Copy><includeNode>template</includeNode></Copy>"
                                        "<Children><includeChildNodes>Template</includeChildNodes></Children>"
                                        "<Self><Z/><includeChildNodes>Self</includeChildNodes></Self>"
                                        "</Xml_Valid_Root>");
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(childNames(document->findChild("Copy")), "Template");
        EXPECT_EQ(childNames(document->findNode("Copy/Template")), "X Y");
        EXPECT_EQ(childNames(document->findChild("Children")), "X Y");
        // Copying an element's own children into it copies each once.
        EXPECT_EQ(childNames(document->findChild("Self")), "Z Z");
    }

    TEST_F(XmlParserTest, InheritableBlocksFillTheSharedDocument)
    {
        DocumentPtr document = loadMain("<Xml_Valid_Root>"
                                        "<inheritable><Shared colour=\"blue\"/></inheritable>"
                                        "<Thing inheritFrom=\"Shared\"/>"
                                        "</Xml_Valid_Root>");
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(childNames(document.get()), "Thing");
        EXPECT_EQ(attribute(document->findChild("Thing"), "colour"), "blue");
        EXPECT_EQ(childNames(document->getInheritedDocuments()[0]), "Shared");
    }

    TEST_F(XmlParserTest, ExternalEntitiesAreReadInPlace)
    {
        write("entity.xml", std::string(kDeclaration) + "<FromEntity/>");
        DocumentPtr document = loadMain(std::string(kDeclaration) + "<!DOCTYPE Root [ <!ENTITY part SYSTEM \"entity.xml\"> ]>\n"
                                                                    "<Root><Before/>&part;<After/></Root>");
        ASSERT_NE(document, nullptr);
        const ccXmlNode* root = document->getFirstChild();
        EXPECT_EQ(childNames(root), "Before FromEntity After");
        EXPECT_STREQ(root->findChild("FromEntity")->getSourceFile().c_str(), "entity.xml");
        EXPECT_STREQ(root->findChild("After")->getSourceFile().c_str(), "main.xml");

        EXPECT_EQ(loadMain(std::string(kDeclaration) + "<!DOCTYPE Root [ <!ENTITY part SYSTEM \"missing.xml\"> ]>\n<Root>&part;</Root>"),
                  nullptr);
    }

    TEST_F(XmlParserTest, FaultsFailTheLoad)
    {
        struct Case
        {
            const char* name;
            std::string main;
            std::map<std::string, std::string> others;
        };
        const std::string declared(kDeclaration);
        const std::vector<Case> cases = {
            {"malformed", "<Root><Unclosed></Root>", {}},
            {"truncated", "<Root><A b=\"1", {}},
            {"empty file", "", {}},
            {"binary bytes", std::string("\x00\x01\xff\xfe\x80garbage", 12), {}},
            {"NUL inside", std::string("<Root>\0</Root>", 14), {}},
            {"invalid UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root a=\"\xff\xfe\"/>", {}},
            {"undefined entity", "<Root>&nope;</Root>", {}},
            {"missing include", "<Root><include>missing.xml</include></Root>", {}},
            {"malformed include", "<Root><include>bad.xml</include></Root>", {{"bad.xml", declared + "<Bad>"}}},
            {"missing inherited file", "<Root><inheritFrom>missing.xml</inheritFrom></Root>", {}},
            {"malformed inherited file", "<Root><inheritFrom>bad.xml</inheritFrom></Root>", {{"bad.xml", declared + "<Bad><"}}},
            {"text in variables", "<Root><XmlVariables>text</XmlVariables></Root>", {}},
            {"text in a node variable", "<Root><XmlVariable name=\"V\">text</XmlVariable></Root>", {}},
            {"text in conditions", "<Root><XmlVariableConditions>text</XmlVariableConditions></Root>", {}},
            {"text between top-level elements", "<Xml_Valid_Root><A/>stray<B/></Xml_Valid_Root>", {}},
            {"text before any element", "<Xml_Valid_Root>stray<A/></Xml_Valid_Root>", {}},
            {"text directly in inheritable", "<Root><inheritable>text</inheritable></Root>", {}},
            {"repeated attribute", "<Root a=\"1\" A=\"2\"/>", {}},
            {"unknown inheritFrom element", "<Root><A inheritFrom=\"Nobody\"/></Root>", {}},
            {"unknown mergeFrom element", "<Root><A mergeFrom=\"Nobody\"/></Root>", {}},
            {"unknown includeNode element", "<Root><includeNode>Nobody</includeNode></Root>", {}},
            {"unknown includeChildNodes element", "<Root><includeChildNodes>Nobody</includeChildNodes></Root>", {}},
            {"text variable before any element", "<Xml_Valid_Root><XmlVariable name=\"V\" value=\"1\"/><A/></Xml_Valid_Root>", {}},
            {"node variable before any element", "<Xml_Valid_Root><XmlVariable name=\"V\"><A/></XmlVariable><B/></Xml_Valid_Root>", {}},
            {"condition before any element", "<Xml_Valid_Root><XmlVariableDefined name=\"V\"/><A/></Xml_Valid_Root>", {}},
            {"reference before any element", "<Xml_Valid_Root><includeChildNodes variable=\"V\"/><A/></Xml_Valid_Root>", {}},
            {"unknown variable", "<Root a=\"%NOPE%\"/>", {}},
            {"unknown node variable", "<Root><includeChildNodes variable=\"NOPE\"/></Root>", {}},
            {"unclosed node variable", "<Root><XmlVariable name=\"V\"><A>", {}},
            {"unclosed node variable in an include",
             "<Root><include>part.xml</include><B/></Root>",
             {{"part.xml", declared + "<XmlVariable name=\"V\"><A>"}}},
        };
        for (const Case& c : cases)
        {
            for (const auto& [name, content] : c.others)
                write(name, content);
            EXPECT_EQ(loadMain(c.main), nullptr) << c.name;
            for (const auto& [name, content] : c.others)
                fs::remove(m_opener.folder / name);
        }
    }

    TEST_F(XmlParserTest, OpenerFaultsFailTheLoad)
    {
        write("main.xml", "<Root/>");
        EXPECT_EQ(ctXmlParser::loadDocument(ccFileName("main.xml"), nullptr), nullptr);
        EXPECT_EQ(load("absent.xml"), nullptr);
        m_opener.streamsClosed = true;
        EXPECT_EQ(load(), nullptr);
        m_opener.streamsClosed = false;
        EXPECT_NE(load(), nullptr);
    }

    TEST_F(XmlParserTest, IncludeAndInheritanceCyclesFailTheLoad)
    {
        struct Case
        {
            const char* name;
            std::map<std::string, std::string> files;
        };
        const std::string declared(kDeclaration);
        const std::vector<Case> cases = {
            {"self-include", {{"main.xml", "<Root><include>main.xml</include></Root>"}}},
            {"self-include in another case", {{"main.xml", "<Root><include>MAIN.XML</include></Root>"}}},
            {"A includes B includes A",
             {{"main.xml", "<Root><include>b.xml</include></Root>"}, {"b.xml", declared + "<B><include>main.xml</include></B>"}}},
            {"A includes B includes C includes B",
             {{"main.xml", "<Root><include>b.xml</include></Root>"},
              {"b.xml", declared + "<B><include>c.xml</include></B>"},
              {"c.xml", declared + "<C><include>b.xml</include></C>"}}},
            {"self-inheritance", {{"main.xml", "<Xml_Valid_Root><inheritFrom>main.xml</inheritFrom><A/></Xml_Valid_Root>"}}},
            {"A inherits from B inherits from A",
             {{"main.xml", "<Root><inheritFrom>b.xml</inheritFrom></Root>"},
              {"b.xml", declared + "<B><inheritFrom>main.xml</inheritFrom></B>"}}},
            {"inherited file includes itself",
             {{"main.xml", "<Root><inheritFrom>b.xml</inheritFrom></Root>"}, {"b.xml", declared + "<B><include>b.xml</include></B>"}}},
            {"entity refers to itself",
             {{"main.xml", declared + "<!DOCTYPE Root [ <!ENTITY e SYSTEM \"e.xml\"> ]>\n<Root>&e;</Root>"},
              {"e.xml", declared + "<E>&e;</E>"}}},
            {"top-level element inherits from itself",
             {{"main.xml", "<Xml_Valid_Root><X inheritFrom=\"X\" a=\"%V%\"><Y/></X></Xml_Valid_Root>"}}},
            {"nested element inherits from itself", {{"main.xml", "<Root><X mergeFrom=\"x\"/></Root>"}}},
            {"node variable refers to itself",
             {{"main.xml", "<Root><XmlVariable name=\"V\"><A/><includeChildNodes variable=\"V\"/></XmlVariable>"
                           "<L><includeChildNodes variable=\"V\"/></L></Root>"}}},
        };
        for (const Case& c : cases)
        {
            for (const auto& [name, content] : c.files)
                write(name, content);
            EXPECT_EQ(load(), nullptr) << c.name;
            for (const auto& [name, content] : c.files)
                fs::remove(m_opener.folder / name);
        }
    }

    TEST_F(XmlParserTest, NestingIsBounded)
    {
        auto nested = [](uint32_t depth)
        {
            std::string xml;
            for (uint32_t i = 0; i < depth; ++i)
                xml += "<E>";
            for (uint32_t i = 0; i < depth; ++i)
                xml += "</E>";
            return xml;
        };
        DocumentPtr shallow = loadMain(nested(500));
        ASSERT_NE(shallow, nullptr);
        EXPECT_NE(shallow->findNode("E/E/E/E/E/E/E/E/E/E"), nullptr);
        EXPECT_EQ(loadMain(nested(ctXmlParser::kMaxElementDepth + 1)), nullptr);

        // Included files count towards the same bound.
        write("deep.xml", std::string(kDeclaration) + nested(ctXmlParser::kMaxElementDepth - 10));
        EXPECT_EQ(
            loadMain("<Root><A><B><C><D><E><F><G><H><I><J><include>deep.xml</include></J></I></H></G></F></E></D></C></B></A></Root>"),
            nullptr);
    }

    TEST_F(XmlParserTest, AFaultInAnInheritedDocumentKeepsItUntilTheDocumentIsDeleted)
    {
        // The whole load fails and everything it built, the inherited documents included, is released
        // (the leak checker of the test run watches this).
        write("base.xml", std::string(kDeclaration) + "<Base><Bad a=\"%NOPE%\"/></Base><Unknown inheritFrom=\"Missing\"/>");
        EXPECT_EQ(loadMain("<Root><inheritFrom>base.xml</inheritFrom><Thing inheritFrom=\"Base\"/></Root>"), nullptr);
        EXPECT_EQ(m_opener.count("base.xml"), 1);
    }

    // Hostile files that double what they build at every step: each copy and expansion draws on the load's
    // budget, so each fails cleanly long before it could exhaust memory (2^40 nodes unbounded). Each case
    // builds a few MiB of tree before its budget is spent, which takes most of this test's time.
    TEST_F(XmlParserTest, CopiesThatDoubleAtEachStepFailOnceTheBudgetIsSpent)
    {
        auto chain = [](const char* step)
        {
            std::string xml = "<Xml_Valid_Root><A0><x a=\"1\"/></A0>";
            for (int i = 1; i <= 40; ++i)
            {
                std::string previous = "A" + std::to_string(i - 1);
                std::string name = "A" + std::to_string(i);
                std::string body = step;
                for (size_t at = body.find('@'); at != std::string::npos; at = body.find('@'))
                    body.replace(at, 1, previous);
                for (size_t at = body.find('#'); at != std::string::npos; at = body.find('#'))
                    body.replace(at, 1, name);
                xml += body;
            }
            return xml + "</Xml_Valid_Root>";
        };
        struct Case
        {
            const char* name;
            std::string xml;
        };
        const Case cases[] = {
            {"includeNode", chain("<#><includeNode>@</includeNode><includeNode>@</includeNode></#>")},
            {"includeChildNodes", chain("<#><includeChildNodes>@</includeChildNodes><includeChildNodes>@</includeChildNodes></#>")},
            {"inheritFrom", chain("<# inheritFrom=\"@\"><Y# inheritFrom=\"@\"/></#>")},
            {"mergeFrom", chain("<# mergeFrom=\"@\"><Y# mergeFrom=\"@\"/></#>")},
        };
        for (const Case& c : cases)
            EXPECT_EQ(loadMain(c.xml), nullptr) << c.name;

        // A few steps of the same stay well inside the budget.
        std::string small = "<Xml_Valid_Root><A0><x/></A0>";
        for (int i = 1; i <= 8; ++i)
            small += "<A" + std::to_string(i) + "><includeNode>A" + std::to_string(i - 1) + "</includeNode><includeNode>A" +
                     std::to_string(i - 1) + "</includeNode></A" + std::to_string(i) + ">";
        DocumentPtr fine = loadMain(small + "</Xml_Valid_Root>");
        ASSERT_NE(fine, nullptr);
        EXPECT_EQ(fine->findNode("A8")->getChildCount(), 2u);
    }

    TEST_F(XmlParserTest, NodeVariablesThatDoubleAtEachStepFailOnceTheBudgetIsSpent)
    {
        std::string xml = "<Root><XmlVariable name=\"V0\"><a b=\"c\"/></XmlVariable>";
        for (int i = 1; i <= 40; ++i)
        {
            std::string previous = "V" + std::to_string(i - 1);
            xml += "<XmlVariable name=\"V" + std::to_string(i) + "\"><includeChildNodes variable=\"" + previous +
                   "\"/><includeChildNodes variable=\"" + previous + "\"/></XmlVariable>";
        }
        xml += "<Use><includeChildNodes variable=\"V40\"/></Use></Root>";
        EXPECT_EQ(loadMain(xml), nullptr);
    }

    TEST_F(XmlParserTest, RepeatedIncludesOfOneFileFailOnceTheBudgetIsSpent)
    {
        std::string big = std::string(kDeclaration) + "<Xml_Valid_Root>";
        for (int i = 0; i < 2000; ++i)
            big += "<e a=\"" + std::to_string(i) + "\"/>";
        write("big.xml", big + "</Xml_Valid_Root>");
        std::string xml = "<Root>";
        for (int i = 0; i < 1000; ++i)
            xml += "<include>big.xml</include>";
        EXPECT_EQ(loadMain(xml + "</Root>"), nullptr);
        EXPECT_LT(m_opener.count("big.xml"), 50) << "the load stops once the budget is spent";

        // Included a few times, the same file loads.
        DocumentPtr fine = loadMain("<Root><include>big.xml</include><include>big.xml</include></Root>");
        ASSERT_NE(fine, nullptr);
        EXPECT_EQ(fine->findNode("Root")->getChildCount(), 4000u);
    }

    TEST_F(XmlParserTest, CopiesCannotNestDeeperThanTheBound)
    {
        auto open = [](uint32_t depth)
        {
            std::string xml;
            for (uint32_t i = 0; i < depth; ++i)
                xml += "<E>";
            return xml;
        };
        auto close = [](uint32_t depth)
        {
            std::string xml;
            for (uint32_t i = 0; i < depth; ++i)
                xml += "</E>";
            return xml;
        };
        // D is 600 levels high; copied 600 levels down it would nest 1200 deep.
        std::string deep = "<Xml_Valid_Root><D>" + open(600) + close(600) + "</D><R>" + open(600) + "<includeNode>D</includeNode>" +
                           close(600) + "</R></Xml_Valid_Root>";
        EXPECT_EQ(loadMain(deep), nullptr);
        std::string variable = "<Root><XmlVariable name=\"V\">" + open(600) + close(600) + "</XmlVariable>" + open(600) +
                               "<includeChildNodes variable=\"V\"/>" + close(600) + "</Root>";
        EXPECT_EQ(loadMain(variable), nullptr);
        // Copied near the top, the same element fits.
        std::string shallow = "<Xml_Valid_Root><D>" + open(600) + close(600) + "</D><R><includeNode>D</includeNode></R></Xml_Valid_Root>";
        EXPECT_NE(loadMain(shallow), nullptr);
    }

    TEST_F(XmlParserTest, InternalEntitiesThatExpandWithoutEndFailTheLoad)
    {
        std::string xml = std::string(kDeclaration) + "<!DOCTYPE Root [<!ENTITY a0 \"<b c='d'/>\">";
        for (int i = 1; i <= 30; ++i)
            xml += "<!ENTITY a" + std::to_string(i) + " \"&a" + std::to_string(i - 1) + ";&a" + std::to_string(i - 1) + ";\">";
        xml += "]><Root>&a30;</Root>";
        EXPECT_EQ(loadMain(xml), nullptr);
    }
} // namespace ctXmlParser_test
