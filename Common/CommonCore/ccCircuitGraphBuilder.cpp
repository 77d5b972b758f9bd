// Filling the circuit document model from an editor's node types, nodes and links.
#include "Common/CommonCore/ccCircuitGraphBuilder.h"

namespace CommonCore
{
    namespace
    {
        void appendParameterPins(ccVector<ccCircuitPin>& pins, const ccSCircuitParameter* parameters, uint32_t count)
        {
            for (uint32_t i = 0; i < count; ++i)
                pins.push_back(ccCircuitPin(parameters[i].name, ccCircuitGraphBuilder::s_getValueTypeText(parameters[i].valueType)));
        }
    }

    const char* ccCircuitGraphBuilder::s_getValueTypeText(int32_t valueType)
    {
        switch (valueType)
        {
        case ccECircuitValueType_Bool:
            return "BOOL";
        case ccECircuitValueType_Float:
            return "FLOAT";
        case ccECircuitValueType_Int:
            return "INT";
        case ccECircuitValueType_Vector2:
            return "VECTOR2";
        case ccECircuitValueType_Vector3:
            return "VECTOR3";
        case ccECircuitValueType_Vector4:
            return "VECTOR4";
        case ccECircuitValueType_Matrix4:
            return "MATRIX4";
        default:
            return "UNKNOWN";
        }
    }

    ccVector<ccCircuitPin> ccCircuitGraphBuilder::s_makeInputPins(const ccSCircuitNodeType& nodeType)
    {
        ccVector<ccCircuitPin> pins;
        if (nodeType.hasExecutionInput)
            pins.push_back(ccCircuitPin(s_executionInputName, s_executionPinType));
        appendParameterPins(pins, nodeType.inputs, nodeType.inputCount);
        return pins;
    }

    ccVector<ccCircuitPin> ccCircuitGraphBuilder::s_makeOutputPins(const ccSCircuitNodeType& nodeType)
    {
        ccVector<ccCircuitPin> pins;
        for (uint32_t i = 0; i < nodeType.executionOutputCount; ++i)
            pins.push_back(ccCircuitPin(nodeType.executionOutputs[i], s_executionPinType));
        appendParameterPins(pins, nodeType.outputs, nodeType.outputCount);
        return pins;
    }

    ccCircuitPaletteItem ccCircuitGraphBuilder::s_makePaletteItem(const ccSCircuitNodeType& nodeType)
    {
        return ccCircuitPaletteItem(ccECircuitModuleCategory_GraphNode, nodeType.typeName, nodeType.label, nodeType.label,
                                    s_makeInputPins(nodeType), s_makeOutputPins(nodeType), nodeType.topColor, nodeType.bottomColor,
                                    nodeType.paletteCategory);
    }

    ccCircuitModule ccCircuitGraphBuilder::s_makeModule(const char* typeName, const char* name, apiObjectHandle node,
                                                        const char* displayTitle, const char* upTitle)
    {
        ccCircuitModule module(ccECircuitModuleCategory_GraphNode, typeName, name, node, ccString(), ccString(), ccString(), false);
        module.setMainTitleOverride(displayTitle);
        if (upTitle != nullptr && upTitle[0] != 0)
        {
            module.setUpTitleOverride(upTitle);
            module.setUpTitleVisible(true);
        }
        return module;
    }

    int32_t ccCircuitGraphBuilder::s_getInputPinIndex(const ccSCircuitNodeType& nodeType, int32_t inputParameter)
    {
        return nodeType.hasExecutionInput ? inputParameter + 1 : inputParameter;
    }

    int32_t ccCircuitGraphBuilder::s_getOutputPinIndex(const ccSCircuitNodeType& nodeType, int32_t outputParameter)
    {
        return static_cast<int32_t>(nodeType.executionOutputCount) + outputParameter;
    }

    ccCircuitConnection ccCircuitGraphBuilder::s_makeExecutionConnection(const char* receivingNode, const char* sendingNode,
                                                                         int32_t executionOutput, apiObjectHandle link)
    {
        return ccCircuitConnection(receivingNode, 0, sendingNode, executionOutput, link);
    }

    ccCircuitConnection ccCircuitGraphBuilder::s_makeValueConnection(const char* receivingNode, const ccSCircuitNodeType& receivingType,
                                                                     int32_t inputParameter, const char* sendingNode,
                                                                     const ccSCircuitNodeType& sendingType, int32_t outputParameter,
                                                                     apiObjectHandle link)
    {
        return ccCircuitConnection(receivingNode, s_getInputPinIndex(receivingType, inputParameter), sendingNode,
                                   s_getOutputPinIndex(sendingType, outputParameter), link);
    }
}
