// Shared by the parser tests and fuzz targets: the value attributes of their test element types, one of
// every attribute type, with the ids the attribute table gives them. Each user keeps its own ids, so
// element types of several tests built into one program do not share them.
#pragma once

#include "SceneCore/Core/PElement.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace SceneTest
{
    // The ids of the value attributes, given when the attribute table is built.
    struct SValueAttributeIds
    {
        int32_t integer = 0;
        int32_t text = 0;
        int32_t real = 0;
        int32_t pair = 0;
        int32_t vector3 = 0;
        int32_t vector4 = 0;
        int32_t link = 0;
        int32_t int64 = 0;
    };

    constexpr std::size_t kValueAttributeCount = 8;

    // The definitions "int", "text", "float", "pair", "vector3", "vector4", "link" and "int64" (of
    // types 1, 2, 3, 4, 5, 6, 7 and 8) pointing at the ids, then the extra definitions.
    template <class... Extra>
    std::array<DAZE::PAttributeDefinition, kValueAttributeCount + sizeof...(Extra)> makeValueAttributes(SValueAttributeIds& ids,
                                                                                                        Extra... extra)
    {
        return {{
            {"int", &ids.integer, DAZE::PAT_INT32},
            {"text", &ids.text, DAZE::PAT_STRING},
            {"float", &ids.real, DAZE::PAT_FLOAT},
            {"pair", &ids.pair, DAZE::PAT_FLOAT2},
            {"vector3", &ids.vector3, DAZE::PAT_FLOAT3},
            {"vector4", &ids.vector4, DAZE::PAT_FLOAT4},
            {"link", &ids.link, DAZE::PAT_LINK},
            {"int64", &ids.int64, DAZE::PAT_INT64},
            extra...,
        }};
    }
}
