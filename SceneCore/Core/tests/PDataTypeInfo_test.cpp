#include "SceneCore/Core/PDataTypeInfo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace PDataTypeInfo_test
{
    using namespace DAZE;

    // Scene files name data types by these ids and names, and their raw data are laid out by these sizes.
    TEST(PDataTypeInfo, BuiltInTableIsExact)
    {
        struct Row
        {
            const char* name;
            uint16_t componentSize;
            uint16_t componentCount;
            uint32_t elementSize;
            uint8_t baseTypeId;
        };
        const Row rows[PDataTypeInfo::kBuiltInCount] = {
            {"float", 4, 1, 4, 0},        {"float2", 4, 2, 8, 0},
            {"float3", 4, 3, 12, 0},      {"float4", 4, 4, 16, 0},
            {"uint", 4, 1, 4, 4},         {"uint2", 4, 2, 8, 4},
            {"uint3", 4, 3, 12, 4},       {"uint4", 4, 4, 16, 4},
            {"short", 2, 1, 2, 8},        {"short2", 2, 2, 4, 8},
            {"short3", 2, 3, 6, 8},       {"short4", 2, 4, 8, 8},
            {"ushort", 2, 1, 2, 12},      {"ushort2", 2, 2, 4, 12},
            {"ushort3", 2, 3, 6, 12},     {"ushort4", 2, 4, 8, 12},
            {"uchar", 1, 1, 1, 16},       {"uchar2", 1, 2, 2, 16},
            {"uchar3", 1, 3, 3, 16},      {"uchar4", 1, 4, 4, 16},
            {"int", 4, 1, 4, 20},         {"int2", 4, 2, 8, 20},
            {"int3", 4, 3, 12, 20},       {"int4", 4, 4, 16, 20},
            {"half", 2, 1, 2, 24},        {"half2", 2, 2, 4, 24},
            {"half3", 2, 3, 6, 24},       {"half4", 2, 4, 8, 24},
            {"char", 1, 1, 1, 28},        {"float3x4", 4, 12, 48, 0},
            {"float4x4", 4, 16, 64, 0},   {"11_11_10", 4, 1, 4, 4},
            {"shortun", 2, 1, 2, 32},     {"shortun2", 2, 2, 4, 32},
            {"shortun3", 2, 3, 6, 32},    {"shortun4", 2, 4, 8, 32},
            {"uchar4packed", 4, 1, 4, 4}, {"uchar4packednorm", 4, 1, 4, 4},
            {"10_10_10_2", 4, 1, 4, 4},   {"NULL", 0, 1, 0, 39},
        };
        for (uint32_t id = 0; id < PDataTypeInfo::kBuiltInCount; ++id)
        {
            const PDataTypeInfo* info = PDataTypeInfo::s_find(id);
            ASSERT_NE(info, nullptr) << id;
            EXPECT_STREQ(info->name, rows[id].name) << id;
            EXPECT_EQ(info->componentSize, rows[id].componentSize) << id;
            EXPECT_EQ(info->componentCount, rows[id].componentCount) << id;
            EXPECT_EQ(info->elementSize, rows[id].elementSize) << id;
            EXPECT_EQ(info->baseTypeId, rows[id].baseTypeId) << id;
            EXPECT_EQ(info->id, id);
        }
        // Id 40 names no type.
        EXPECT_EQ(PDataTypeInfo::s_find(40), nullptr);
    }

    TEST(PDataTypeInfo, RegistrationsGetTheNextIdsAndAreFoundUntilRemoved)
    {
        static const PDataTypeInfo first = {"testpair", 4, 2, 8, 0, 0};
        static const PDataTypeInfo second = {"testbyte", 1, 1, 1, 16, 0};
        uint8_t firstId = 0;
        {
            PDataTypeRegistration a(&first);
            PDataTypeRegistration b(&second);
            firstId = a.id;
            EXPECT_GE(a.id, 41);
            EXPECT_EQ(b.id, a.id + 1);
            EXPECT_EQ(PDataTypeInfo::s_find(a.id), &first);
            EXPECT_EQ(PDataTypeInfo::s_find(b.id), &second);
            EXPECT_EQ(PDataTypeRegistration::s_findByInfo(&second), &b);
            EXPECT_EQ(PDataTypeRegistration::s_findByName("testpair"), &a);
            EXPECT_EQ(PDataTypeRegistration::s_findByName("testpai"), nullptr);
            // The newest registration heads the list.
            EXPECT_EQ(b.next, &a);
        }
        EXPECT_EQ(PDataTypeInfo::s_find(firstId), nullptr);
        EXPECT_EQ(PDataTypeRegistration::s_findByName("testbyte"), nullptr);
    }
}
