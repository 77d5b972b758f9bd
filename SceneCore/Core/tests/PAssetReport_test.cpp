// Asset reports: item copies and moves, texts, word tables, finding or making reports, saving,
// loading and cloning.
#include "SceneCore/Core/PAssetReport.h"

#include "SceneCore/Core/tests/PSceneTestSupport.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace PAssetReport_test
{
    using namespace DAZE;
    using SceneTest::NamedRecordingWriter;
    using SceneTest::SceneFixture;
    using SceneTest::ScriptedReader;
    using SceneTest::TestPlain;

    class PAssetReportTest : public SceneFixture
    {
    };

    TEST_F(PAssetReportTest, NewItemHasNoTypeNoResultAndNoText)
    {
        PAssetReportItem item;
        EXPECT_EQ(item.getType(), 0u);
        EXPECT_EQ(item.getResult(), 27u);
        EXPECT_EQ(item.getText(), nullptr);
        EXPECT_STREQ(item.getTypeName(), "NONE");
        EXPECT_STREQ(item.getResultName(), "UNKNOWN");
    }

    TEST_F(PAssetReportTest, WordTablesNameEveryValue)
    {
        struct SCase
        {
            uint32_t type;
            const char* typeName;
            uint32_t result;
            const char* resultName;
        };
        const SCase cases[] = {
            {0, "NONE", 0, "NO_ERROR"},
            {1, "WARNING", 6, "CORRUPT_DATA_SOURCE"},
            {2, "ERROR", 13, "OUT_OF_MEMORY"},
            {3, "IGNORE", 18, "OBJECT_OF_SAME_NAME_EXISTS"},
            {4, "EDITOR", 26, "VOSSMERE_CMD_ERROR"},
            {5, "UNKNOWN", 27, "UNKNOWN"},
            {99, "UNKNOWN", 1000, "UNKNOWN"},
        };
        for (const SCase& c : cases)
        {
            PAssetReportItem item;
            item.setType(c.type);
            item.setResult(c.result);
            EXPECT_STREQ(item.getTypeName(), c.typeName) << c.type;
            EXPECT_STREQ(item.getResultName(), c.resultName) << c.result;
        }
        EXPECT_EQ(PParser::s_tokenToValue(PAssetReportItem::s_resultTokens, "NOT_A_RESULT"), 27u);
        EXPECT_EQ(PParser::s_tokenToValue(PAssetReportItem::s_resultTokens, "LINK_RESOLUTION_FAILED"), 25u);
        EXPECT_EQ(PParser::s_tokenToValue(PAssetReportItem::s_typeTokens, "EDITOR"), 4u);
    }

    TEST_F(PAssetReportTest, SetTextFormatsAndCutsLongMessagesTo8191Characters)
    {
        PAssetReportItem item;
        item.setText("%s has %d faults", "mesh", 3);
        EXPECT_STREQ(item.getText(), "mesh has 3 faults");

        const std::string longText(9000, 'x');
        item.setText("%s", longText.c_str());
        ASSERT_NE(item.getText(), nullptr);
        EXPECT_EQ(std::strlen(item.getText()), 8191u);

        item.setTextString(nullptr);
        EXPECT_EQ(item.getText(), nullptr);
    }

    TEST_F(PAssetReportTest, SetTextStringAcceptsTheItemsOwnText)
    {
        PAssetReportItem item;
        item.setTextString("kept");
        item.setTextString(item.getText());
        EXPECT_STREQ(item.getText(), "kept");
    }

    TEST_F(PAssetReportTest, CopyDuplicatesTextAndMoveHandsItOver)
    {
        PAssetReportItem source;
        source.setType(2);
        source.setResult(19);
        source.setTextString("missing texture");

        PAssetReportItem copy(source);
        EXPECT_EQ(copy.getType(), 2u);
        EXPECT_EQ(copy.getResult(), 19u);
        EXPECT_STREQ(copy.getText(), "missing texture");
        EXPECT_NE(copy.getText(), source.getText());

        copy = copy;
        EXPECT_STREQ(copy.getText(), "missing texture");

        const char* text = source.getText();
        PAssetReportItem moved(std::move(source));
        EXPECT_EQ(moved.getText(), text);
        EXPECT_EQ(moved.getType(), 2u);
        EXPECT_EQ(source.getType(), 0u);
        EXPECT_EQ(source.getResult(), 27u);
        EXPECT_EQ(source.getText(), nullptr);

        PAssetReportItem assigned;
        assigned.setTextString("old");
        assigned = std::move(moved);
        EXPECT_EQ(assigned.getText(), text);
        EXPECT_EQ(moved.getText(), nullptr);
        EXPECT_EQ(moved.getResult(), 27u);
    }

    TEST_F(PAssetReportTest, AddItemForAnObjectUsesOneReportAttachedAsUserData)
    {
        PDatabase database("reports");
        PObject* mesh = make(database, "mesh");
        PAssetReportItem* first = PAssetReport::addItem(&database, mesh);
        ASSERT_NE(first, nullptr);
        first->setTextString("first");
        PAssetReportItem* second = PAssetReport::addItem(&database, mesh);
        ASSERT_NE(second, nullptr);
        second->setTextString("second");

        auto* report = static_cast<PAssetReport*>(mesh->getUserData(&PAssetReport::s_element));
        ASSERT_NE(report, nullptr);
        EXPECT_STREQ(report->getName(), "AssetReport_mesh");
        EXPECT_EQ(database.link("AssetReport_mesh"), report);
        ASSERT_EQ(report->getItemCount(), 2u);
        EXPECT_STREQ(report->getItemText(0), "first");
        EXPECT_STREQ(report->getItemText(1), "second");
        EXPECT_STREQ(report->getItemTypeName(1), "NONE");
        EXPECT_STREQ(report->getItemTypeName(2), "UNKNOWN");
        EXPECT_EQ(report->getItemText(2), nullptr);
    }

    TEST_F(PAssetReportTest, AddItemPicksAFreeNameWhenTheReportNameIsTaken)
    {
        PDatabase database("taken");
        PObject* mesh = make(database, "mesh");
        PObject* squatter = make(database, "AssetReport_mesh");
        ASSERT_NE(PAssetReport::addItem(&database, mesh), nullptr);
        PObject* report = mesh->getUserData(&PAssetReport::s_element);
        ASSERT_NE(report, nullptr);
        EXPECT_NE(report, squatter);
        EXPECT_STRNE(report->getName(), "AssetReport_mesh");
        EXPECT_EQ(std::string(report->getName()).rfind("AssetReport_mesh", 0), 0u);
        EXPECT_EQ(database.link(report->getName()), report);
    }

    TEST_F(PAssetReportTest, AddItemWithoutObjectUsesTheDatabaseReport)
    {
        PDatabase database("whole");
        ASSERT_NE(PAssetReport::addItem(&database, nullptr), nullptr);
        ASSERT_NE(PAssetReport::addItem(&database, nullptr), nullptr);
        PObject* found = database.link("AssetReport");
        ASSERT_NE(found, nullptr);
        ASSERT_TRUE(found->isTypeOf(&PAssetReport::s_element));
        EXPECT_EQ(static_cast<PAssetReport*>(found)->getItemCount(), 2u);
    }

    TEST_F(PAssetReportTest, AddItemReturnsNullWhenTheReportNameHoldsAnotherType)
    {
        PDatabase database("blocked");
        make(database, "AssetReport");
        EXPECT_EQ(PAssetReport::addItem(&database, nullptr), nullptr);
        EXPECT_EQ(PAssetReport::addItem(nullptr, nullptr), nullptr);
    }

    TEST_F(PAssetReportTest, SaveWritesCountObjectPartAndItemsAsWords)
    {
        PDatabase database("save");
        PAssetReportItem* warning = PAssetReport::addItem(&database, nullptr);
        warning->setType(1);
        warning->setResult(6);
        warning->setTextString("bad normals");
        PAssetReport::addItem(&database, nullptr);
        auto* report = static_cast<PAssetReport*>(database.link("AssetReport"));

        NamedRecordingWriter writer;
        ASSERT_EQ(report->save(&writer), PE_NO_ERROR);
        const std::vector<std::string> expected = {
            "itemCount=2",
            "id=AssetReport",
            "<ASSETREPORTITEM",
            "type=WARNING",
            "result=CORRUPT_DATA_SOURCE",
            "text=bad normals",
            "/>",
            "<ASSETREPORTITEM",
            "type=NONE",
            "result=UNKNOWN",
            "text=",
            "/>",
        };
        EXPECT_EQ(writer.lines, expected);

        NamedRecordingWriter failing;
        failing.failAt = 4;
        EXPECT_EQ(report->save(&failing), PE_WRITE_PROTECTED);
        EXPECT_EQ(failing.lines.size(), 4u);
    }

    TEST_F(PAssetReportTest, LoadReadsItemsAndDefaultsForMissingOrUnknownWords)
    {
        PDatabase database("load");
        PAssetReport report(&database, "loaded");
        const int32_t typeId = PAssetReportItem::s_typeAttributeId;
        const int32_t resultId = PAssetReportItem::s_resultAttributeId;
        const int32_t textId = PAssetReportItem::s_textAttributeId;
        ScriptedReader reader(
            &database, nullptr,
            {
                {&PAssetReport::s_element, {{PObject::s_idAttributeId, "loaded"}}, {{PAssetReport::s_itemCountAttributeId, 2}}},
                {&PAssetReportItem::s_element, {{typeId, "ERROR"}, {resultId, "OBJECT_NOT_FOUND"}, {textId, "gone"}}, {}},
                {PElement::getEndTagElement(), {}, {}},
                {&PAssetReportItem::s_element, {{typeId, "LOUD"}}, {}},
                {PElement::getEndTagElement(), {}, {}},
                {PElement::getEndTagElement(), {}, {}},
            });
        ASSERT_EQ(report.load(&reader), PE_NO_ERROR);
        ASSERT_EQ(report.getItemCount(), 2u);
        EXPECT_EQ(report.getItem(0)->getType(), 2u);
        EXPECT_EQ(report.getItem(0)->getResult(), 19u);
        EXPECT_STREQ(report.getItem(0)->getText(), "gone");
        EXPECT_EQ(report.getItem(1)->getType(), 0u);
        EXPECT_EQ(report.getItem(1)->getResult(), 27u);
        EXPECT_EQ(report.getItem(1)->getText(), nullptr);
        EXPECT_EQ(reader.getPosition(), 5u);
    }

    TEST_F(PAssetReportTest, LoadWithAWrongChildKeepsTheItemsReadSoFar)
    {
        PDatabase database("corrupt");
        PAssetReport report(&database, "corrupt");
        // A count far beyond the elements present: nothing is allocated for it up front.
        ScriptedReader reader(
            &database, nullptr,
            {
                {&PAssetReport::s_element, {{PObject::s_idAttributeId, "corrupt"}}, {{PAssetReport::s_itemCountAttributeId, 1000000000}}},
                {&PAssetReportItem::s_element, {{PAssetReportItem::s_textAttributeId, "one"}}, {}},
                {PElement::getEndTagElement(), {}, {}},
                {&TestPlain::s_element, {}, {}},
            });
        EXPECT_EQ(report.load(&reader), PE_CORRUPT_DATA);
        ASSERT_EQ(report.getItemCount(), 1u);
        EXPECT_STREQ(report.getItemText(0), "one");
    }

    TEST_F(PAssetReportTest, CloneCopiesEveryItem)
    {
        PDatabase database("clone");
        PAssetReportItem* item = PAssetReport::addItem(&database, nullptr);
        item->setType(4);
        item->setTextString("editor note");
        auto* report = static_cast<PAssetReport*>(database.link("AssetReport"));

        PResult result = PE_FUNCTION_FAILED;
        PObject* clone = report->clone(nullptr, &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        ASSERT_NE(clone, nullptr);
        ASSERT_TRUE(clone->isTypeOf(&PAssetReport::s_element));
        auto* copy = static_cast<PAssetReport*>(clone);
        ASSERT_EQ(copy->getItemCount(), 1u);
        EXPECT_EQ(copy->getItem(0)->getType(), 4u);
        EXPECT_STREQ(copy->getItemText(0), "editor note");
        EXPECT_NE(copy->getItemText(0), report->getItemText(0));
    }
}
