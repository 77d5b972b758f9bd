// Tests of the tree-list view classes: column configurations, cell colours, row fixed strings and deep copies.
#include "Common/CommonCore/ccCircuitTLV.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace ccCircuitTLV_test
{
using namespace CommonCore;
using Vectormath::Aos::Vector4;

namespace
{
    apiObjectHandle handle(uintptr_t value) { return reinterpret_cast<apiObjectHandle>(value); }

    class ccCircuitTLVTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            m_liveAtStart = ccTestHost::liveBlocks();
        }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked"; }
        int64_t m_liveAtStart = 0;
    };

    ccCircuitTLVElement row(const char* id)
    {
        return ccCircuitTLVElement(id, "label", ccVector<ccCircuitTLVElemColumn>(), ccVector<ccCircuitTLVElement>());
    }
}

TEST_F(ccCircuitTLVTest, ConfigColumns)
{
    ccCircuitTLVConfig config;
    EXPECT_TRUE(config.getColumns().empty());
    config.getColumns().push_back(ccCircuitTLVConfigColumn("Name", 200));
    config.getColumns().push_back(ccCircuitTLVConfigColumn("State", 80));
    const ccCircuitTLVConfig copy(config);
    ASSERT_EQ(copy.getColumns().size(), 2u);
    EXPECT_STREQ(copy.getColumns()[0].getText().c_str(), "Name");
    EXPECT_EQ(copy.getColumns()[0].getDefaultWidth(), 200u);
    EXPECT_EQ(copy.getColumns()[1].getDefaultWidth(), 80u);

    ccCircuitTLVConfigColumn blank;
    EXPECT_TRUE(blank.getText().isEmpty());
    EXPECT_EQ(blank.getDefaultWidth(), 0u);
}

TEST_F(ccCircuitTLVTest, CellColoursReadOutOpaque)
{
    ccCircuitTLVElemColumn cell;
    EXPECT_TRUE(cell.getText().isEmpty());
    EXPECT_EQ(cell.getDisplayColor(), (Interop::Color{255, 255, 255, 255}));
    EXPECT_EQ(cell.getTextColor(), (Interop::Color{0, 0, 0, 255}));

    ccCircuitTLVElemColumn twoArgs("Running", Vector4(10.7f, 20.2f, 30.9f, 0.0f));
    EXPECT_STREQ(twoArgs.getText().c_str(), "Running");
    EXPECT_EQ(twoArgs.getDisplayColor(), (Interop::Color{10, 20, 30, 255}));
    EXPECT_EQ(twoArgs.getTextColor(), (Interop::Color{0, 0, 0, 255}));

    ccCircuitTLVElemColumn threeArgs("Stopped", Vector4(1.0f, 2.0f, 3.0f, 4.0f), Vector4(200.5f, 100.5f, 0.5f, 0.0f));
    EXPECT_EQ(threeArgs.getTextColor(), (Interop::Color{200, 100, 0, 255}));
    threeArgs.setText("Paused");
    EXPECT_STREQ(threeArgs.getText().c_str(), "Paused");
}

TEST_F(ccCircuitTLVTest, RowDefaults)
{
    ccCircuitTLVElement element;
    EXPECT_TRUE(element.getId().isEmpty());
    EXPECT_TRUE(element.getLabel().isEmpty());
    EXPECT_TRUE(element.getColumns().empty());
    EXPECT_TRUE(element.getSubElements().empty());
    EXPECT_TRUE(element.getModuleName().isEmpty());
    EXPECT_EQ(element.getModuleHandle(), nullptr);
    EXPECT_TRUE(element.getCircuitName().isEmpty());
    EXPECT_EQ(element.getCircuitHandle(), nullptr);
    EXPECT_TRUE(element.isExpandedByDefault());
    EXPECT_EQ(element.getUserData(), 0);
    EXPECT_EQ(element.getUserDataPtr(), nullptr);

    // The shortest form leaves the rest at the defaults as well.
    ccCircuitTLVElement shortForm = row("Row");
    EXPECT_STREQ(shortForm.getId().c_str(), "Row");
    EXPECT_TRUE(shortForm.isExpandedByDefault());
    EXPECT_TRUE(shortForm.getModuleName().isEmpty());
}

TEST_F(ccCircuitTLVTest, RowFixedStringsAreCut)
{
    const std::string longId(200, 'i');
    const std::string longName(100, 'm');
    ccCircuitTLVElement element(longId.c_str(), "label", ccVector<ccCircuitTLVElemColumn>(), ccVector<ccCircuitTLVElement>(),
                                longName.c_str(), handle(1), longName.c_str(), handle(2));
    EXPECT_EQ(std::string(element.getId().c_str()), longId.substr(0, 128));
    EXPECT_EQ(std::string(element.getModuleName().c_str()), longName.substr(0, 64));
    EXPECT_EQ(std::string(element.getCircuitName().c_str()), longName.substr(0, 64));

    ccCircuitTLVElement nullNames(nullptr, "label", ccVector<ccCircuitTLVElemColumn>(), ccVector<ccCircuitTLVElement>(), nullptr, handle(3),
                                  nullptr);
    EXPECT_TRUE(nullNames.getId().isEmpty());
    EXPECT_TRUE(nullNames.getModuleName().isEmpty());
    EXPECT_TRUE(nullNames.getCircuitName().isEmpty());
    EXPECT_EQ(nullNames.getModuleHandle(), handle(3));
}

TEST_F(ccCircuitTLVTest, RowFullFormAndDeepCopies)
{
    ccVector<ccCircuitTLVElemColumn> cells;
    cells.push_back(ccCircuitTLVElemColumn("cell", Vector4(1.0f, 1.0f, 1.0f, 1.0f)));
    ccVector<ccCircuitTLVElement> children;
    children.push_back(row("Child"));
    children[0].getSubElements().push_back(row("Grandchild"));
    int userValue = 0;

    ccCircuitTLVElement element("Root", "Root label", cells, children, "Module", handle(10), "Circuit", handle(20), false, -7, &userValue);
    EXPECT_STREQ(element.getId().c_str(), "Root");
    EXPECT_STREQ(element.getLabel().c_str(), "Root label");
    ASSERT_EQ(element.getColumns().size(), 1u);
    EXPECT_STREQ(element.getColumns()[0].getText().c_str(), "cell");
    EXPECT_STREQ(element.getModuleName().c_str(), "Module");
    EXPECT_EQ(element.getModuleHandle(), handle(10));
    EXPECT_STREQ(element.getCircuitName().c_str(), "Circuit");
    EXPECT_EQ(element.getCircuitHandle(), handle(20));
    EXPECT_FALSE(element.isExpandedByDefault());
    EXPECT_EQ(element.getUserData(), -7);
    EXPECT_EQ(element.getUserDataPtr(), &userValue);

    ccCircuitTLVElement copy(element);
    ASSERT_EQ(copy.getSubElements().size(), 1u);
    ASSERT_EQ(copy.getSubElements()[0].getSubElements().size(), 1u);
    EXPECT_STREQ(copy.getSubElements()[0].getSubElements()[0].getId().c_str(), "Grandchild");
    EXPECT_NE(&copy.getSubElements()[0], &element.getSubElements()[0]);
    EXPECT_EQ(copy.getUserDataPtr(), &userValue) << "user pointers copy as values";
    EXPECT_EQ(copy.getSubElements().capacity(), element.getSubElements().capacity());

    // A row assigned one of its own children keeps a sound copy of it.
    element = element.getSubElements()[0];
    EXPECT_STREQ(element.getId().c_str(), "Child");
    ASSERT_EQ(element.getSubElements().size(), 1u);
    EXPECT_STREQ(element.getSubElements()[0].getId().c_str(), "Grandchild");
}
} // namespace ccCircuitTLV_test
