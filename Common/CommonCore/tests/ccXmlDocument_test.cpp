// Tests of ccXmlDocument: its name and kind, the default inherited documents at the front of the list,
// the read-files list without duplicates, copies that never share owned documents, and release.
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstdint>

// File-local names stay apart from other test sources built in the same unit.
namespace ccXmlDocument_test
{
using namespace CommonCore;

namespace
{
    class XmlDocumentTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_live = ccTestHost::liveBlocks(); }
        void TearDown() override
        {
            ccTestHost::failNextAllocations(0);
            EXPECT_EQ(ccTestHost::liveBlocks(), m_live) << "a document leaked or was freed twice";
        }

        int64_t m_live = 0;
    };
}

TEST_F(XmlDocumentTest, IsNamedAfterItsFile)
{
    ccXmlDocument document(ccFileName("Library.SLI"));
    EXPECT_EQ(document.getKind(), 3u);
    EXPECT_TRUE(document.getFileName() == "library.sli");
    EXPECT_STREQ(document.getName(), "library.sli");
    EXPECT_TRUE(document.getInheritedDocuments().empty());
    EXPECT_TRUE(document.getFileNames().empty());
    EXPECT_TRUE(document.expand());
    EXPECT_TRUE(document.checkConditions());
}

TEST_F(XmlDocumentTest, DefaultInheritedDocumentsGoToTheFront)
{
    ccXmlDocument document(ccFileName("main.xml"));
    ccXmlDocument* first = document.addDefaultInheritedDocument();
    ASSERT_NE(first, nullptr);
    document.getInheritedDocuments().push_back(new ccXmlDocument(ccFileName("base.xml")));
    ccXmlDocument* second = document.addDefaultInheritedDocument();
    ASSERT_NE(second, nullptr);

    const auto& list = document.getInheritedDocuments();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], second);
    EXPECT_EQ(list[1], first);
    EXPECT_TRUE(list[2]->getFileName() == "base.xml");
    EXPECT_TRUE(first->getFileName() == ccFileName(ccXmlDocument::kDefaultInheritedDocumentName));
    EXPECT_EQ(first->getKind(), 3u);
    // Inherited documents are not children.
    EXPECT_EQ(document.getChildCount(), 0u);
    EXPECT_EQ(first->getParent(), nullptr);

    ccTestHost::failNextAllocations(1);
    EXPECT_EQ(document.addDefaultInheritedDocument(), nullptr);
    EXPECT_EQ(document.getInheritedDocuments().size(), 3u);
}

TEST_F(XmlDocumentTest, FileNamesAreRecordedOnceInTheRootDocument)
{
    ccXmlDocument document(ccFileName("main.xml"));
    EXPECT_TRUE(document.addFileName(ccFileName("main.xml")));
    EXPECT_TRUE(document.addFileName(ccFileName("include.xml")));
    EXPECT_TRUE(document.addFileName(ccFileName("INCLUDE.xml")));
    ASSERT_EQ(document.getFileNames().size(), 2u);
    EXPECT_TRUE(document.getFileNames()[0] == "main.xml");
    EXPECT_TRUE(document.hasFileName(ccFileName("include.xml")));
    EXPECT_FALSE(document.hasFileName(ccFileName("other.xml")));

    // A document below another one records into the root's list.
    ccXmlDocument* nested = new ccXmlDocument(ccFileName("nested.xml"));
    ASSERT_TRUE(document.appendChild(nested));
    EXPECT_TRUE(nested->addFileName(ccFileName("deep.xml")));
    EXPECT_TRUE(document.hasFileName(ccFileName("deep.xml")));
    EXPECT_FALSE(nested->hasFileName(ccFileName("deep.xml")));

    // Without a document at the root nothing is recorded.
    ccXmlElement root("root");
    ccXmlDocument* below = new ccXmlDocument(ccFileName("below.xml"));
    root.appendChild(below);
    EXPECT_TRUE(below->addFileName(ccFileName("x.xml")));
    EXPECT_TRUE(below->getFileNames().empty());
    EXPECT_EQ(below->getDocument(), nullptr);
}

TEST_F(XmlDocumentTest, CopiesTakeTheFileListButNeverTheOwnedDocuments)
{
    ccXmlDocument* document = new ccXmlDocument(ccFileName("main.xml"));
    document->addFileName(ccFileName("main.xml"));
    document->addFileName(ccFileName("part.xml"));
    document->addDefaultInheritedDocument();
    ccXmlElement* top = new ccXmlElement("top");
    document->appendChild(top);

    ccXmlNode* copy = document->clone();
    ASSERT_NE(copy, nullptr);
    ccXmlDocument* clone = copy->asDocument();
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->getFileName() == "main.xml");
    ASSERT_EQ(clone->getFileNames().size(), 2u);
    EXPECT_TRUE(clone->getFileNames()[1] == "part.xml");
    EXPECT_TRUE(clone->getInheritedDocuments().empty());
    EXPECT_STREQ(clone->getFirstChild()->getName(), "top");
    // Each document deletes only what it owns.
    delete document;
    delete copy;
}

TEST_F(XmlDocumentTest, DeletingADocumentReleasesItsInheritedDocuments)
{
    int64_t before = ccTestHost::liveBlocks();
    ccXmlDocument* document = new ccXmlDocument(ccFileName("main.xml"));
    ccXmlDocument* inherited = new ccXmlDocument(ccFileName("base.xml"));
    inherited->addDefaultInheritedDocument();
    inherited->appendChild(new ccXmlElement("Base"));
    document->getInheritedDocuments().push_back(inherited);
    document->addDefaultInheritedDocument()->appendChild(new ccXmlElement("Shared"));
    document->appendChild(new ccXmlElement("top"));
    EXPECT_GT(ccTestHost::liveBlocks(), before);
    delete document;
    EXPECT_EQ(ccTestHost::liveBlocks(), before);
}
} // namespace ccXmlDocument_test
