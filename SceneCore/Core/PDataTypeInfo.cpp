#include "SceneCore/Core/PDataTypeInfo.h"

#include <cstring>

namespace DAZE
{
    namespace
    {
        constexpr PDataTypeInfo kBuiltIn[PDataTypeInfo::kBuiltInCount] = {
            {"float", 4, 1, 4, 0, 0},
            {"float2", 4, 2, 8, 0, 1},
            {"float3", 4, 3, 12, 0, 2},
            {"float4", 4, 4, 16, 0, 3},
            {"uint", 4, 1, 4, 4, 4},
            {"uint2", 4, 2, 8, 4, 5},
            {"uint3", 4, 3, 12, 4, 6},
            {"uint4", 4, 4, 16, 4, 7},
            {"short", 2, 1, 2, 8, 8},
            {"short2", 2, 2, 4, 8, 9},
            {"short3", 2, 3, 6, 8, 10},
            {"short4", 2, 4, 8, 8, 11},
            {"ushort", 2, 1, 2, 12, 12},
            {"ushort2", 2, 2, 4, 12, 13},
            {"ushort3", 2, 3, 6, 12, 14},
            {"ushort4", 2, 4, 8, 12, 15},
            {"uchar", 1, 1, 1, 16, 16},
            {"uchar2", 1, 2, 2, 16, 17},
            {"uchar3", 1, 3, 3, 16, 18},
            {"uchar4", 1, 4, 4, 16, 19},
            {"int", 4, 1, 4, 20, 20},
            {"int2", 4, 2, 8, 20, 21},
            {"int3", 4, 3, 12, 20, 22},
            {"int4", 4, 4, 16, 20, 23},
            {"half", 2, 1, 2, 24, 24},
            {"half2", 2, 2, 4, 24, 25},
            {"half3", 2, 3, 6, 24, 26},
            {"half4", 2, 4, 8, 24, 27},
            {"char", 1, 1, 1, 28, 28},
            {"float3x4", 4, 12, 48, 0, 29},
            {"float4x4", 4, 16, 64, 0, 30},
            // The packed types count as one 4-byte component of the "uint" family.
            {"11_11_10", 4, 1, 4, 4, 31},
            {"shortun", 2, 1, 2, 32, 32},
            {"shortun2", 2, 2, 4, 32, 33},
            {"shortun3", 2, 3, 6, 32, 34},
            {"shortun4", 2, 4, 8, 32, 35},
            {"uchar4packed", 4, 1, 4, 4, 36},
            {"uchar4packednorm", 4, 1, 4, 4, 37},
            {"10_10_10_2", 4, 1, 4, 4, 38},
            {"NULL", 0, 1, 0, 39, 39},
        };

        // Registrations are static objects, so both are constant-initialised before any of them runs.
        constinit PDataTypeRegistration* s_registrations = nullptr;
        // Id 40 names no type; registrations start at 41.
        constinit uint32_t s_nextId = 41;
    }

    const PDataTypeInfo* PDataTypeInfo::s_find(uint32_t id)
    {
        if (id < kBuiltInCount)
            return &kBuiltIn[id];
        for (const PDataTypeRegistration* registration = s_registrations; registration != nullptr; registration = registration->next)
        {
            if (registration->id == id)
                return registration->info;
        }
        return nullptr;
    }

    PDataTypeRegistration::PDataTypeRegistration(const PDataTypeInfo* registered) : info(registered)
    {
        if (s_nextId > 0xFF)
            return;
        id = uint8_t(s_nextId++);
        next = s_registrations;
        s_registrations = this;
    }

    PDataTypeRegistration* PDataTypeRegistration::s_findByInfo(const PDataTypeInfo* registered)
    {
        for (PDataTypeRegistration* registration = s_registrations; registration != nullptr; registration = registration->next)
        {
            if (registered != nullptr && registration->info == registered)
                return registration;
        }
        return nullptr;
    }

    PDataTypeRegistration* PDataTypeRegistration::s_findByName(const char* name)
    {
        if (name == nullptr)
            return nullptr;
        for (PDataTypeRegistration* registration = s_registrations; registration != nullptr; registration = registration->next)
        {
            if (registration->info != nullptr && registration->info->name != nullptr && std::strcmp(registration->info->name, name) == 0)
                return registration;
        }
        return nullptr;
    }

    PDataTypeRegistration::~PDataTypeRegistration()
    {
        for (PDataTypeRegistration** link = &s_registrations; *link != nullptr; link = &(*link)->next)
        {
            if (*link == this)
            {
                *link = next;
                break;
            }
        }
    }
}
