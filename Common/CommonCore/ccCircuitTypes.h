// Value types shared by the circuit documents and their components: the colour handed to editor
// front ends, the two conversions from stored colour vectors, node categories and object handles.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Engine/Appli/AppliInterface/apiObjectHandle.h"
#include "Platform/Vectormath/Vectormath.h"

#include <cstdint>

namespace Interop
{
    // The only colour form the circuit accessors return: four channels in 0..255.
    struct Color
    {
        int32_t red = 0;
        int32_t green = 0;
        int32_t blue = 0;
        int32_t alpha = 0;

        bool operator==(const Color& other) const = default;
    };

    static_assert(sizeof(Color) == 16, "four signed 32-bit channels");
}

namespace CommonCore
{
    using apiObjectHandle = Korrin::apiObjectHandle;
    using apiLibObjectHandle = Korrin::apiLibObjectHandle;

    // Kind of a circuit node and of the palette item that creates it. The editors and the front end
    // agree on the values; the engine's graph editors use 1 for graph nodes.
    enum ccECircuitModuleCategory : uint32_t
    {
        ccECircuitModuleCategory_None = 0,
        ccECircuitModuleCategory_GraphNode = 1,
    };

    namespace ccCircuitColorDetail
    {
        // The integer part of a value; out-of-range values saturate and NaN gives 0, so that a stray
        // stored colour never makes the conversion undefined.
        inline int32_t integerPart(float value)
        {
            if (!(value == value))
                return 0;
            if (value >= 2147483648.0f)
                return INT32_MAX;
            if (value <= -2147483648.0f)
                return INT32_MIN;
            return static_cast<int32_t>(value);
        }

        // Half away from zero.
        inline int32_t rounded(float value) { return integerPart(value >= 0.0f ? value + 0.5f : value - 0.5f); }
    }

    // Stored colour vector (0..255 floats) to a colour: every channel rounded half away from zero,
    // alpha kept. Used by the body and title colours of modules and the line colour of connections.
    inline Interop::Color ccCircuitColorRounded(const Vectormath::Aos::Vector4& color)
    {
        using namespace ccCircuitColorDetail;
        return Interop::Color{rounded(color.getX()), rounded(color.getY()), rounded(color.getZ()), rounded(color.getW())};
    }

    // Stored colour vector to an opaque colour: red, green and blue truncated toward zero, alpha 255
    // whatever is stored. Used by palette items, tree-list cells and every component colour.
    inline Interop::Color ccCircuitColorOpaque(const Vectormath::Aos::Vector4& color)
    {
        using namespace ccCircuitColorDetail;
        return Interop::Color{integerPart(color.getX()), integerPart(color.getY()), integerPart(color.getZ()), 255};
    }
}
