// Tests of pins and palette items: null texts for empty ones, constructor forms, pin list copies, opaque colours.
#include "Common/CommonCore/ccCircuitPaletteItem.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

// File-local names stay apart from other test sources built in the same unit.
namespace ccCircuitPaletteItem_test
{
using namespace CommonCore;
using Vectormath::Aos::Vector4;

namespace
{
    class ccCircuitPaletteItemTest : public ::testing::Test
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

    // The pins a graph editor lists for a node with an execution input and one float parameter.
    ccVector<ccCircuitPin> inputPins()
    {
        ccVector<ccCircuitPin> pins;
        pins.push_back(ccCircuitPin("Exec", "EXEC"));
        pins.push_back(ccCircuitPin("Value", "FLOAT"));
        return pins;
    }
}

TEST_F(ccCircuitPaletteItemTest, EmptyTextsAreNullCStrings)
{
    ccCircuitPin unnamed("", "BOOL");
    EXPECT_EQ(unnamed.getDisplayName(), nullptr);
    EXPECT_STREQ(unnamed.getType(), "BOOL");

    ccCircuitPin pin("Condition", "BOOL");
    EXPECT_STREQ(pin.getDisplayName(), "Condition");

    ccCircuitPin blank;
    EXPECT_EQ(blank.getDisplayName(), nullptr);
    EXPECT_EQ(blank.getType(), nullptr);

    ccCircuitPaletteItem item;
    EXPECT_EQ(item.getCategory(), ccECircuitModuleCategory_None);
    EXPECT_EQ(item.getPaletteCategory(), nullptr);
    EXPECT_EQ(item.getType(), nullptr);
    EXPECT_EQ(item.getDisplayName(), nullptr);
    EXPECT_EQ(item.getDescription(), nullptr);
    EXPECT_TRUE(item.getInputPins().empty());
    EXPECT_TRUE(item.getOutputPins().empty());

    ccCircuitPaletteItem unnamedItem(ccECircuitModuleCategory_GraphNode, "Branch", "", "", inputPins(), ccVector<ccCircuitPin>(), "Flow");
    EXPECT_EQ(unnamedItem.getDisplayName(), nullptr);
    EXPECT_EQ(unnamedItem.getDescription(), nullptr);
    EXPECT_STREQ(unnamedItem.getType(), "Branch");
}

TEST_F(ccCircuitPaletteItemTest, ConstructorFormsAndPinCopies)
{
    ccVector<ccCircuitPin> outputs;
    outputs.push_back(ccCircuitPin("Then", "EXEC"));
    ccCircuitPaletteItem item(ccECircuitModuleCategory_GraphNode, "SetFloat", "Set float", "Sets a float variable", inputPins(), outputs,
                              "Variables");
    EXPECT_EQ(item.getCategory(), ccECircuitModuleCategory_GraphNode);
    EXPECT_STREQ(item.getType(), "SetFloat");
    EXPECT_STREQ(item.getDisplayName(), "Set float");
    EXPECT_STREQ(item.getDescription(), "Sets a float variable");
    EXPECT_STREQ(item.getPaletteCategory(), "Variables");
    // Colours not given are zero; they read out opaque.
    EXPECT_EQ(item.getTopColor(), (Interop::Color{0, 0, 0, 255}));
    EXPECT_EQ(item.getBottomColor(), (Interop::Color{0, 0, 0, 255}));

    ccVector<ccCircuitPin> pins = item.getInputPins();
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_STREQ(pins[0].getDisplayName(), "Exec");
    EXPECT_STREQ(pins[0].getType(), "EXEC");
    EXPECT_STREQ(pins[1].getType(), "FLOAT");
    // A copy: changing it leaves the item's list alone.
    pins.pop_back();
    EXPECT_EQ(item.getInputPins().size(), 2u);
    ASSERT_EQ(item.getOutputPins().size(), 1u);
    EXPECT_STREQ(item.getOutputPins()[0].getDisplayName(), "Then");
    // The list given by value was copied, not taken.
    EXPECT_EQ(outputs.size(), 1u);

    ccCircuitPaletteItem coloured(ccECircuitModuleCategory_GraphNode, "Branch", "Branch", "If", inputPins(), outputs,
                                  Vector4(127.9f, 0.2f, 255.0f, 10.0f), Vector4(1.5f, 2.5f, 3.5f, 0.0f), "Flow");
    EXPECT_EQ(coloured.getTopColor(), (Interop::Color{127, 0, 255, 255}));
    EXPECT_EQ(coloured.getBottomColor(), (Interop::Color{1, 2, 3, 255}));
    EXPECT_STREQ(coloured.getPaletteCategory(), "Flow");

    ccCircuitPaletteItem copy(coloured);
    EXPECT_STREQ(copy.getType(), "Branch");
    EXPECT_EQ(copy.getInputPins().size(), 2u);
    EXPECT_EQ(copy.getTopColor(), (Interop::Color{127, 0, 255, 255}));
}
} // namespace ccCircuitPaletteItem_test
