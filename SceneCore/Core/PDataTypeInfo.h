// PDataTypeInfo: the element data types of data blocks and raw scene-file data ("float3", "uchar4",
// ...): 40 built-in descriptors with ids 0 to 39, and a list of types registered later with ids from 41.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

#include <cstdint>

namespace DAZE
{
    struct DAZE_API PDataTypeInfo
    {
        // Built-in ids; each family's one-component type is its base type.
        enum EId : uint8_t
        {
            EId_Float = 0,
            EId_UInt = 4,
            EId_Short = 8,
            EId_UShort = 12,
            EId_UChar = 16,
            EId_Int = 20,
            EId_Half = 24,
            EId_Char = 28,
            EId_ShortUnorm = 32,
            EId_Null = 39,
        };
        static constexpr uint32_t kBuiltInCount = 40;

        const char* name;
        uint16_t componentSize;
        uint16_t componentCount;
        uint32_t elementSize;
        // The id of the one-component type of the family (0 float, 4 uint, ... 39 none).
        uint8_t baseTypeId;
        uint8_t id;

        // The built-in descriptor for ids 0 to 39, otherwise the registered type with that id; null
        // when there is none.
        static const PDataTypeInfo* s_find(uint32_t id);
    };

    // One registered data type beyond the built-in table; the list is newest first.
    struct DAZE_API PDataTypeRegistration
    {
        // Links the registration in at the head and gives it the next id (from 41). When the 8-bit ids
        // are used up the registration gets id 0 and is not listed.
        explicit PDataTypeRegistration(const PDataTypeInfo* info);
        PDataTypeRegistration(const PDataTypeRegistration&) = delete;
        PDataTypeRegistration& operator=(const PDataTypeRegistration&) = delete;
        // Unlinks the registration.
        ~PDataTypeRegistration();

        // The registration of a descriptor, or of the descriptor whose name matches exactly; null when none.
        static PDataTypeRegistration* s_findByInfo(const PDataTypeInfo* info);
        static PDataTypeRegistration* s_findByName(const char* name);

        PDataTypeRegistration* next = nullptr;
        uint8_t id = 0;
        const PDataTypeInfo* info = nullptr;
    };
}
