// ccCircuitGraphBuilder: how the graph editors fill the circuit document model from their node
// types, nodes and links: palette items and modules of category 1, the "Exec" / "EXEC" execution
// pins, the texts of the parameter value types and the pin indices of connections.
#pragma once

#include "Common/CommonCore/ccCircuitConnection.h"
#include "Common/CommonCore/ccCircuitModule.h"
#include "Common/CommonCore/ccCircuitPaletteItem.h"
#include "Common/CommonCore/ccCircuitTypes.h"

#include <cstdint>

namespace CommonCore
{
    // The one-byte value types of graph parameters; any other value is an unknown type.
    enum ccECircuitValueType : int32_t
    {
        ccECircuitValueType_Bool = 0,
        ccECircuitValueType_Float = 1,
        ccECircuitValueType_Int = 2,
        ccECircuitValueType_Vector2 = 3,
        ccECircuitValueType_Vector3 = 4,
        ccECircuitValueType_Vector4 = 5,
        ccECircuitValueType_Matrix4 = 6,
    };

    // A parameter of a node type: its name and its value type (a ccECircuitValueType or any other
    // value, which reads "UNKNOWN").
    struct ccSCircuitParameter
    {
        const char* name = nullptr;
        int32_t valueType = 0;
    };

    // A node type as an editor knows it. The lists are the editor's (not owned) and are read only
    // while a pin list or palette item is built.
    struct ccSCircuitNodeType
    {
        const char* typeName = nullptr;
        const char* label = nullptr;
        // From the node type's group.
        const char* paletteCategory = nullptr;
        Vectormath::Aos::Vector4 topColor;
        Vectormath::Aos::Vector4 bottomColor;
        bool hasExecutionInput = false;
        const ccSCircuitParameter* inputs = nullptr;
        uint32_t inputCount = 0;
        const char* const* executionOutputs = nullptr;
        uint32_t executionOutputCount = 0;
        const ccSCircuitParameter* outputs = nullptr;
        uint32_t outputCount = 0;
    };

    class CC_API ccCircuitGraphBuilder
    {
    public:
        // Name and type of the execution input pin, and the type of every execution pin.
        static constexpr const char* s_executionInputName = "Exec";
        static constexpr const char* s_executionPinType = "EXEC";

        // "BOOL", "FLOAT", "INT", "VECTOR2", "VECTOR3", "VECTOR4", "MATRIX4"; "UNKNOWN" otherwise.
        static const char* s_getValueTypeText(int32_t valueType);

        // Input pins: "Exec" of type "EXEC" when the type has an execution input, then one pin per
        // input parameter typed by its value type's text.
        static ccVector<ccCircuitPin> s_makeInputPins(const ccSCircuitNodeType& nodeType);
        // Output pins: one "EXEC" pin per execution output (named by it), then one pin per output
        // parameter.
        static ccVector<ccCircuitPin> s_makeOutputPins(const ccSCircuitNodeType& nodeType);

        // Category 1, type = the type name, display name and description = the label, the group's
        // colours and palette category, the pins above.
        static ccCircuitPaletteItem s_makePaletteItem(const ccSCircuitNodeType& nodeType);

        // Category 1 with the node's type name, name and object, empty title overrides; then the
        // main title override is the node's display title and, when its up title is not empty, the
        // up title override is set and made visible.
        static ccCircuitModule s_makeModule(const char* typeName, const char* name, apiObjectHandle node, const char* displayTitle,
                                            const char* upTitle);

        // Pin indices count the pins made above: the execution input is input pin 0 and shifts the
        // input parameters by one; execution outputs come before the output parameters.
        static int32_t s_getInputPinIndex(const ccSCircuitNodeType& nodeType, int32_t inputParameter);
        static int32_t s_getOutputPinIndex(const ccSCircuitNodeType& nodeType, int32_t outputParameter);

        // A link from execution output executionOutput of the sending node to the receiving node's
        // execution input, with the link object as handle.
        static ccCircuitConnection s_makeExecutionConnection(const char* receivingNode, const char* sendingNode, int32_t executionOutput,
                                                             apiObjectHandle link);
        // A link from output parameter outputParameter of the sending node to input parameter
        // inputParameter of the receiving node, with the link object as handle.
        static ccCircuitConnection s_makeValueConnection(const char* receivingNode, const ccSCircuitNodeType& receivingType,
                                                         int32_t inputParameter, const char* sendingNode,
                                                         const ccSCircuitNodeType& sendingType, int32_t outputParameter,
                                                         apiObjectHandle link);
    };
}
