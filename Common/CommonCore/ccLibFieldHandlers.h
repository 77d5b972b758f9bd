// ccLibFieldHandlers: the field-type records of the scalar library values (integers, floats, booleans,
// vectors, colours, floats kept in another unit than the one written) and the enumeration kind.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccLibTypes.h"

#include <cstdint>

namespace CommonCore
{
    // Kind codes of the scalar and enumeration records.
    enum ccELibScalarKind : uint32_t
    {
        ccELibScalarKind_Int8 = 0,
        ccELibScalarKind_Integer = 2,
        ccELibScalarKind_Float = 3,
        ccELibScalarKind_Vector3 = 4,
        ccELibScalarKind_Vector4 = 5,
        ccELibScalarKind_Color3 = 6,
        ccELibScalarKind_Bool = 9,
        ccELibScalarKind_Enum = 10,
        ccELibScalarKind_Vector2 = 14,
    };

    // The unit conversions of the float kinds: the nearest float to pi / 180 (bits 0x3c8efa35) and one
    // unit in the last place below the nearest float to 180 / pi (bits 0x42652ee0).
    inline constexpr float kLibDegreesToRadians = 0.0174532924f;
    inline constexpr float kLibRadiansToDegrees = 57.2957763671875f;
    inline constexpr float kLibPercentScale = 100.0f;
    inline constexpr float kLibDecibelFactor = 20.0f;

// The eight value operations every scalar record implements; the queries keep their defaults.
#define CC_LIB_SCALAR_FIELD_TYPE(NAME, KIND)                                                                                               \
    class CC_API NAME final : public ccLibFieldType                                                                                        \
    {                                                                                                                                      \
    public:                                                                                                                                \
        constexpr NAME() : ccLibFieldType(KIND) {}                                                                                         \
        static const NAME s_instance;                                                                                                      \
        bool read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const override;               \
        bool write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField* field) const override;           \
        void gatherPointers(void* value, ccLibGatherContext* context, const ccLibField* field) const override;                             \
        void afterLoad(void* value, void* passObject, ccLibLoadState* context, const ccLibField* field) const override;                    \
        void construct(void* value, const ccLibField* field) const override;                                                               \
        void reset(void* value, const ccLibField* field) const override;                                                                   \
        void destroy(void* value, const ccLibField* field) const override;                                                                 \
        void copy(const void* source, void* destination, const ccLibField* field) const override;                                          \
    };

    // Integers: int32_t "%i", uint32_t "%u" (a negative text is refused), int64_t "%lli", uint64_t "%llu",
    // int8_t "%i" of the sign-extended byte (read as a 32-bit integer and truncated to its low byte).
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypeInt32, ccELibScalarKind_Integer)
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypeUInt32, ccELibScalarKind_Integer)
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypeInt64, ccELibScalarKind_Integer)
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypeUInt64, ccELibScalarKind_Integer)
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypeInt8, ccELibScalarKind_Int8)
    // One byte, 0 or 1: "true" or "false".
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypeBool, ccELibScalarKind_Bool)
    // Floats in "%f". Real behaves exactly as Float; PositiveFloat refuses a negative value and writes one
    // as 0.0.
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypeFloat, ccELibScalarKind_Float)
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypeReal, ccELibScalarKind_Float)
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypePositiveFloat, ccELibScalarKind_Float)
    // A fraction written as a percentage (value × 100); set-default callbacks give the percentage.
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypePercent, ccELibScalarKind_Float)
    // Radians written in degrees; set-default callbacks give degrees.
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypeDegrees, ccELibScalarKind_Float)
    // A linear gain written in decibels (20 × log10); 0 is written and read as "-inf".
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypeDecibel, ccELibScalarKind_Float)
    // Vectors in "%f" joined by "; ": Vector2f (8 bytes), Vectormath::Aos::Vector3 (three floats in 16
    // bytes) and Vectormath::Aos::Vector4.
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypeVector2, ccELibScalarKind_Vector2)
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypeVector3, ccELibScalarKind_Vector3)
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypeVector4, ccELibScalarKind_Vector4)
    // Colours: three or four floats cut toward zero to whole numbers when read. The four-component colour
    // is zeroed to (0, 0, 0, 255).
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypeColor3, ccELibScalarKind_Color3)
    CC_LIB_SCALAR_FIELD_TYPE(ccLibFieldTypeColor4, ccELibScalarKind_Vector4)

#undef CC_LIB_SCALAR_FIELD_TYPE

    // The enumeration kind: a 32-bit value written as the token of its dictionary, or as a flag set (tokens
    // joined by " | ", largest value first). The record adds the flag-set byte and the dictionary after the
    // kind code; each enumeration has one record, built through ccLibFieldTypeEnum.
    class CC_API ccLibFieldTypeEnumBase : public ccLibFieldType
    {
    public:
        constexpr ccLibFieldTypeEnumBase(const ccTokenDictionaryBase<unsigned int>* dictionary, bool flagSet)
            : ccLibFieldType(ccELibScalarKind_Enum), m_flagSet(flagSet ? 1 : 0), m_dictionary(dictionary)
        {
        }

        bool read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const override;
        bool write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField* field) const override;
        void gatherPointers(void* value, ccLibGatherContext* context, const ccLibField* field) const override;
        void afterLoad(void* value, void* passObject, ccLibLoadState* context, const ccLibField* field) const override;
        void construct(void* value, const ccLibField* field) const override;
        void reset(void* value, const ccLibField* field) const override;
        void destroy(void* value, const ccLibField* field) const override;
        void copy(const void* source, void* destination, const ccLibField* field) const override;
        // The flag-set byte.
        bool isFlagSet(const ccLibField* field) const override;
        // The dictionary. The type system names token tables by their signed form; both forms have the same
        // layout (a text pointer and a 32-bit value per entry).
        const ccTokenDictionaryBase<unsigned int>* getTokenDictionary(const ccLibField* field) const override;

        const ccTokenDictionaryBase<unsigned int>* getDictionary() const { return m_dictionary; }

    protected:
        ~ccLibFieldTypeEnumBase() = default;

    private:
        uint8_t m_flagSet;
        const ccTokenDictionaryBase<unsigned int>* m_dictionary;
    };

    // One record per enumeration: `static const ccLibFieldTypeEnum<ccEPivot> s_pivotKind(s_pivotTokens, true);`
    // The enumeration is stored in 32 bits.
    template <typename Enum>
    class ccLibFieldTypeEnum final : public ccLibFieldTypeEnumBase
    {
        static_assert(sizeof(Enum) == 4, "library enumerations are stored in 32 bits");

    public:
        constexpr ccLibFieldTypeEnum(const ccTokenDictionaryBase<unsigned int>* dictionary, bool flagSet)
            : ccLibFieldTypeEnumBase(dictionary, flagSet)
        {
        }
    };
}
