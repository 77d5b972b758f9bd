// Tests of how the graph editors fill circuit documents: palette items and pins of node types, modules
// of nodes, connection pin indices, and a whole document built from a small graph.
#include "Common/CommonCore/ccCircuitDocument.h"
#include "Common/CommonCore/ccCircuitGraphBuilder.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccCircuitGraphBuilder_test
{
using namespace CommonCore;
using Vectormath::Aos::Vector4;

namespace
{
    class ccCircuitGraphBuilderTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_liveAtStart = ccTestHost::liveBlocks(); }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked"; }
        int64_t m_liveAtStart = 0;
    };

    apiObjectHandle handle(uintptr_t value) { return reinterpret_cast<apiObjectHandle>(value); }

    using PinList = std::vector<std::pair<std::string, std::string>>;

    PinList pinsOf(const ccVector<ccCircuitPin>& pins)
    {
        PinList result;
        for (const ccCircuitPin& pin : pins)
            result.emplace_back(pin.getDisplayName() ? pin.getDisplayName() : "<null>", pin.getType() ? pin.getType() : "<null>");
        return result;
    }

    // If/Else: an execution input, a boolean condition, two execution outputs and no value output.
    const ccSCircuitParameter kIfInputs[] = {{"Condition", ccECircuitValueType_Bool}};
    const char* const kIfOutputs[] = {"If", "Else"};

    ccSCircuitNodeType ifElseType()
    {
        ccSCircuitNodeType type;
        type.typeName = "uegIfElseGraphNode";
        type.label = "If / Else";
        type.paletteCategory = "Flow";
        type.topColor = Vector4(10.7f, 20.2f, 30.9f, 0.0f);
        type.bottomColor = Vector4(1.0f, 2.0f, 3.0f, 4.0f);
        type.hasExecutionInput = true;
        type.inputs = kIfInputs;
        type.inputCount = 1;
        type.executionOutputs = kIfOutputs;
        type.executionOutputCount = 2;
        return type;
    }

    // An operation: no execution pins, every value type and an unknown one.
    const ccSCircuitParameter kOperationInputs[] = {
        {"A", ccECircuitValueType_Float},
        {"B", ccECircuitValueType_Int},
        {"C", ccECircuitValueType_Vector2},
        {"D", ccECircuitValueType_Vector3},
        {"E", ccECircuitValueType_Vector4},
        {"F", ccECircuitValueType_Matrix4},
        {"G", 7},
        {"H", -1},
    };
    const ccSCircuitParameter kOperationOutputs[] = {{"Result", ccECircuitValueType_Float}, {"Flag", ccECircuitValueType_Bool}};

    ccSCircuitNodeType operationType()
    {
        ccSCircuitNodeType type;
        type.typeName = "uegMixOperation";
        type.label = "Mix";
        type.paletteCategory = "Float";
        type.inputs = kOperationInputs;
        type.inputCount = 8;
        type.outputs = kOperationOutputs;
        type.outputCount = 2;
        return type;
    }
}

TEST_F(ccCircuitGraphBuilderTest, ValueTypeTexts)
{
    const std::pair<int32_t, const char*> cases[] = {
        {0, "BOOL"},    {1, "FLOAT"},   {2, "INT"},     {3, "VECTOR2"},  {4, "VECTOR3"},
        {5, "VECTOR4"}, {6, "MATRIX4"}, {7, "UNKNOWN"}, {-1, "UNKNOWN"}, {255, "UNKNOWN"},
    };
    for (const auto& [valueType, text] : cases)
        EXPECT_STREQ(ccCircuitGraphBuilder::s_getValueTypeText(valueType), text) << valueType;
    EXPECT_STREQ(ccCircuitGraphBuilder::s_executionInputName, "Exec");
    EXPECT_STREQ(ccCircuitGraphBuilder::s_executionPinType, "EXEC");
}

TEST_F(ccCircuitGraphBuilderTest, PaletteItemOfANodeTypeWithExecutionPins)
{
    ccCircuitPaletteItem item = ccCircuitGraphBuilder::s_makePaletteItem(ifElseType());
    EXPECT_EQ(item.getCategory(), 1u);
    EXPECT_STREQ(item.getType(), "uegIfElseGraphNode");
    EXPECT_STREQ(item.getDisplayName(), "If / Else");
    EXPECT_STREQ(item.getDescription(), "If / Else");
    EXPECT_STREQ(item.getPaletteCategory(), "Flow");
    EXPECT_EQ(item.getTopColor(), (Interop::Color{10, 20, 30, 255}));
    EXPECT_EQ(item.getBottomColor(), (Interop::Color{1, 2, 3, 255}));
    EXPECT_EQ(pinsOf(item.getInputPins()), (PinList{{"Exec", "EXEC"}, {"Condition", "BOOL"}}));
    EXPECT_EQ(pinsOf(item.getOutputPins()), (PinList{{"If", "EXEC"}, {"Else", "EXEC"}}));
}

TEST_F(ccCircuitGraphBuilderTest, PaletteItemOfAnOperationHasNoExecutionPins)
{
    ccCircuitPaletteItem item = ccCircuitGraphBuilder::s_makePaletteItem(operationType());
    EXPECT_EQ(item.getCategory(), ccECircuitModuleCategory_GraphNode);
    EXPECT_EQ(pinsOf(item.getInputPins()), (PinList{{"A", "FLOAT"},
                                                    {"B", "INT"},
                                                    {"C", "VECTOR2"},
                                                    {"D", "VECTOR3"},
                                                    {"E", "VECTOR4"},
                                                    {"F", "MATRIX4"},
                                                    {"G", "UNKNOWN"},
                                                    {"H", "UNKNOWN"}}));
    EXPECT_EQ(pinsOf(item.getOutputPins()), (PinList{{"Result", "FLOAT"}, {"Flag", "BOOL"}}));

    // An entry node: no input pin at all, one execution output.
    const char* const doOutput[] = {"Do"};
    ccSCircuitNodeType entry;
    entry.typeName = "Entry";
    entry.label = "Entry";
    entry.executionOutputs = doOutput;
    entry.executionOutputCount = 1;
    EXPECT_TRUE(pinsOf(ccCircuitGraphBuilder::s_makeInputPins(entry)).empty());
    EXPECT_EQ(pinsOf(ccCircuitGraphBuilder::s_makeOutputPins(entry)), (PinList{{"Do", "EXEC"}}));
}

TEST_F(ccCircuitGraphBuilderTest, ModuleOfANode)
{
    ccCircuitModule plain = ccCircuitGraphBuilder::s_makeModule("uegIfElseGraphNode", "node_3", handle(0x1234), "Branch", "");
    EXPECT_EQ(plain.getCategory(), 1u);
    EXPECT_EQ(plain.getType(), "uegIfElseGraphNode");
    EXPECT_EQ(plain.getName(), "node_3");
    EXPECT_EQ(plain.getHandle(), handle(0x1234));
    EXPECT_EQ(plain.getMainTitleOverride(), "Branch");
    EXPECT_TRUE(plain.getUpTitleOverride().isEmpty());
    EXPECT_FALSE(plain.isUpTitleVisible());
    EXPECT_TRUE(plain.getDownTitleOverride().isEmpty());
    EXPECT_TRUE(plain.getModules().empty());
    EXPECT_TRUE(plain.getComponents().empty());
    EXPECT_EQ(plain.getBodyColorOverride(), (Interop::Color{0, 0, 0, 0}));

    ccCircuitModule titled = ccCircuitGraphBuilder::s_makeModule("uegSetVariable", "node_4", handle(0x99), "Set", "health");
    EXPECT_EQ(titled.getMainTitleOverride(), "Set");
    EXPECT_EQ(titled.getUpTitleOverride(), "health");
    EXPECT_TRUE(titled.isUpTitleVisible());

    ccCircuitModule nullUpTitle = ccCircuitGraphBuilder::s_makeModule("uegMixOperation", "node_5", handle(0x5), "", nullptr);
    EXPECT_TRUE(nullUpTitle.getMainTitleOverride().isEmpty());
    EXPECT_FALSE(nullUpTitle.isUpTitleVisible());
}

TEST_F(ccCircuitGraphBuilderTest, ConnectionPinIndicesCountTheExecutionPins)
{
    const ccSCircuitNodeType ifElse = ifElseType();
    const ccSCircuitNodeType operation = operationType();

    // The execution input shifts the parameter pins by one; without it input 0 is parameter 0.
    EXPECT_EQ(ccCircuitGraphBuilder::s_getInputPinIndex(ifElse, 0), 1);
    EXPECT_EQ(ccCircuitGraphBuilder::s_getInputPinIndex(operation, 0), 0);
    EXPECT_EQ(ccCircuitGraphBuilder::s_getInputPinIndex(operation, 5), 5);
    // Two execution outputs come before output parameter 0.
    EXPECT_EQ(ccCircuitGraphBuilder::s_getOutputPinIndex(ifElse, 0), 2);
    EXPECT_EQ(ccCircuitGraphBuilder::s_getOutputPinIndex(operation, 1), 1);

    // Value link: Flag (output parameter 1) of the operation into the condition of If / Else.
    ccCircuitConnection value = ccCircuitGraphBuilder::s_makeValueConnection("branch", ifElse, 0, "mix", operation, 1, handle(0x77));
    EXPECT_EQ(value.getInputModuleId(), "branch");
    EXPECT_EQ(value.getInputPinIndex(), 1);
    EXPECT_EQ(value.getOutputModuleId(), "mix");
    EXPECT_EQ(value.getOutputPinIndex(), 1);
    EXPECT_EQ(value.getHandle(), handle(0x77));
    EXPECT_TRUE(value.getName().isEmpty());

    // Execution link: the Else output (1) of one If / Else into the execution input of another.
    ccCircuitConnection execution = ccCircuitGraphBuilder::s_makeExecutionConnection("second", "first", 1, handle(0x78));
    EXPECT_EQ(execution.getInputModuleId(), "second");
    EXPECT_EQ(execution.getInputPinIndex(), 0);
    EXPECT_EQ(execution.getOutputModuleId(), "first");
    EXPECT_EQ(execution.getOutputPinIndex(), 1);
    EXPECT_EQ(execution.getHandle(), handle(0x78));
}

TEST_F(ccCircuitGraphBuilderTest, DocumentOfASmallGraph)
{
    // mix --Flag--> first.Condition; first --Else--> second (execution).
    const ccSCircuitNodeType ifElse = ifElseType();
    const ccSCircuitNodeType operation = operationType();
    ccVector<ccCircuitModule> modules;
    modules.push_back(ccCircuitGraphBuilder::s_makeModule(operation.typeName, "mix", handle(0x10), "Mix", nullptr));
    modules.push_back(ccCircuitGraphBuilder::s_makeModule(ifElse.typeName, "first", handle(0x11), "If / Else", nullptr));
    modules.push_back(ccCircuitGraphBuilder::s_makeModule(ifElse.typeName, "second", handle(0x12), "If / Else", "again"));
    ccVector<ccCircuitConnection> connections;
    connections.push_back(ccCircuitGraphBuilder::s_makeValueConnection("first", ifElse, 0, "mix", operation, 1, handle(0x20)));
    connections.push_back(ccCircuitGraphBuilder::s_makeExecutionConnection("second", "first", 1, handle(0x21)));

    ccCircuitDocument document(modules, connections, handle(0x30), "graph notes");
    ASSERT_EQ(document.getModules().size(), 3u);
    ASSERT_EQ(document.getConnections().size(), 2u);
    EXPECT_EQ(document.getHandle(), handle(0x30));
    EXPECT_EQ(document.getCircuitInfo(), "graph notes");
    EXPECT_FALSE(document.needRefresh());
    EXPECT_EQ(document.getModules()[2].getName(), "second");
    EXPECT_TRUE(document.getModules()[2].isUpTitleVisible());
    EXPECT_EQ(document.getConnections()[0].getInputPinIndex(), 1);
    EXPECT_EQ(document.getConnections()[1].getOutputPinIndex(), 1);

    // Every connection names modules of the document and pins that exist on their palette items.
    const ccCircuitPaletteItem items[] = {ccCircuitGraphBuilder::s_makePaletteItem(operation),
                                          ccCircuitGraphBuilder::s_makePaletteItem(ifElse)};
    auto itemOf = [&](const ccString& moduleName) -> const ccCircuitPaletteItem*
    {
        for (const ccCircuitModule& module : document.getModules())
        {
            if (module.getName() == moduleName)
            {
                for (const ccCircuitPaletteItem& item : items)
                    if (module.getType() == item.getType())
                        return &item;
            }
        }
        return nullptr;
    };
    for (const ccCircuitConnection& connection : document.getConnections())
    {
        const ccCircuitPaletteItem* receiving = itemOf(connection.getInputModuleId());
        const ccCircuitPaletteItem* sending = itemOf(connection.getOutputModuleId());
        ASSERT_NE(receiving, nullptr);
        ASSERT_NE(sending, nullptr);
        ccVector<ccCircuitPin> inputs = receiving->getInputPins();
        ccVector<ccCircuitPin> outputs = sending->getOutputPins();
        ASSERT_LT(static_cast<uint32_t>(connection.getInputPinIndex()), inputs.size());
        ASSERT_LT(static_cast<uint32_t>(connection.getOutputPinIndex()), outputs.size());
        // Linked pins carry the same type.
        EXPECT_STREQ(inputs[connection.getInputPinIndex()].getType(), outputs[connection.getOutputPinIndex()].getType());
    }
}
} // namespace ccCircuitGraphBuilder_test
