// ccLibFieldHandlers: reading, writing, constructing and copying the scalar and enumeration values of
// library objects, with the unit conversions of the percent, degrees and decibel kinds.
#include "Common/CommonCore/ccLibFieldHandlers.h"

#include "Common/CommonCore/Vector2f.h"
#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccLibGatherContext.h"
#include "Common/CommonCore/ccLibSwap.h"
#include "Common/CommonCore/ccLibXmlDeserializer.h"
#include "Common/CommonCore/ccLibXmlSerializer.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/CommonCore/ccTokenDictionary.h"

#include "Platform/Vectormath/Vectormath.h"

#include <cmath>
#include <cstring>

namespace CommonCore
{
    namespace
    {
        using Vectormath::Aos::Vector3;
        using Vectormath::Aos::Vector4;

        constexpr const char* kSourceFile = "Common/CommonCore/ccLibFieldHandlers";
        // The text that stands for a gain of 0 (minus infinity decibels).
        constexpr const char* kMinusInfinity = "-inf";

        static_assert(sizeof(Vector3) == 16 && sizeof(Vector4) == 16, "vectors are stored in 16 bytes");

        template <typename T>
        T& as(void* value)
        {
            return *static_cast<T*>(value);
        }

        template <typename T>
        const T& as(const void* value)
        {
            return *static_cast<const T*>(value);
        }

        ccLibXmlSerializer* writerOf(ccLibWriteContext* context) { return context->m_writer; }

        void addSwapRun(ccLibSwap* swap, ccLibSwap::EList list, void* value, uint32_t words)
        {
            if (swap != nullptr)
                swap->add(list, value, words);
        }

        void addSwapRun(ccLibGatherContext* context, ccLibSwap::EList list, void* value, uint32_t words)
        {
            if (context != nullptr)
                addSwapRun(context->m_swap, list, value, words);
        }

        void callSetDefault(void* value, const ccLibField* field)
        {
            if (field->getSetDefault() != nullptr)
                field->getSetDefault()(value);
        }

        // What follows the typed read of every scalar: an attribute present for a field out of the
        // reader's version range fails; a parsed value succeeds (after the kind's conversion); a present
        // but unparsed one fails; a missing required one fails; a missing optional one takes the
        // set-default callback's value (converted too when the callback speaks the written unit).
        template <typename T, typename Convert>
        bool finishRead(T& value, bool parsed, bool found, ccLibXmlDeserializer* reader, const ccLibField* field, Convert convert,
                        bool convertDefault)
        {
            if (found && !field->isVersionAccepted(reader))
                return false;
            if (parsed)
            {
                convert(value);
                return true;
            }
            if (found || field->isRequired(reader))
                return false;
            if (field->getSetDefault() != nullptr)
            {
                field->getSetDefault()(&value);
                if (convertDefault)
                    convert(value);
            }
            return true;
        }

        template <typename T>
        bool finishRead(T& value, bool parsed, bool found, ccLibXmlDeserializer* reader, const ccLibField* field)
        {
            return finishRead(
                value, parsed, found, reader, field, [](T&) {}, false);
        }

        template <typename T>
        bool readPlain(void* value, const char* name, ccLibXmlDeserializer* reader, const ccLibField* field)
        {
            bool found = false;
            bool parsed = reader->read(name, as<T>(value), found);
            return finishRead(as<T>(value), parsed, found, reader, field);
        }

        // Integers, floats, vectors, decibels and colours: the zero value when required, then the
        // set-default callback.
        template <typename T>
        void constructPlain(void* value, const ccLibField* field, const T& zero)
        {
            if (field->isRequired())
                as<T>(value) = zero;
            callSetDefault(value, field);
        }

        // Percent and degrees: the text and the set-default callbacks speak the written unit (percent,
        // degrees), the value holds the working one (fraction, radians).
        struct SUnit
        {
            float factor;
            bool divide;
            float toWritten;

            float toStored(float written) const { return divide ? written / factor : written * factor; }
        };

        constexpr SUnit kPercentUnit = {kLibPercentScale, true, kLibPercentScale};
        constexpr SUnit kDegreesUnit = {kLibDegreesToRadians, false, kLibRadiansToDegrees};

        bool readConverted(void* value, const char* name, ccLibXmlDeserializer* reader, const ccLibField* field, const SUnit& unit)
        {
            float& stored = as<float>(value);
            bool found = false;
            bool parsed = reader->read(name, stored, found);
            return finishRead(
                stored, parsed, found, reader, field, [&unit](float& converted) { converted = unit.toStored(converted); }, true);
        }

        // The zero value for a required field without set-default; otherwise the callback's value
        // converted. An optional field without callback keeps its value.
        void constructConverted(void* value, const ccLibField* field, const SUnit& unit)
        {
            float& stored = as<float>(value);
            if (field->getSetDefault() == nullptr)
            {
                if (field->isRequired())
                    stored = 0.0f;
                return;
            }
            field->getSetDefault()(value);
            stored = unit.toStored(stored);
        }

        // A value may be copied onto itself.
        template <typename T>
        void copyBytes(const void* source, void* destination)
        {
            std::memmove(destination, source, sizeof(T));
        }

        const Vector4 kColor4Zero(0.0f, 0.0f, 0.0f, 255.0f);
    }

    // A scalar needs nothing after a load or when destroyed, and a reset is a construction.
#define CC_LIB_SCALAR_NO_OPS(NAME)                                                                                                         \
    void NAME::afterLoad(void*, void*, ccLibLoadState*, const ccLibField*) const {}                                                        \
    void NAME::destroy(void*, const ccLibField*) const {}                                                                                  \
    void NAME::reset(void* value, const ccLibField* field) const { construct(value, field); }                                              \
    const NAME NAME::s_instance;

    // ---- Integers ----

#define CC_LIB_INTEGER_KIND(NAME, TYPE, WRITE, LIST, WORDS)                                                                                \
    bool NAME::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const                       \
    {                                                                                                                                      \
        return readPlain<TYPE>(value, fieldName, reader, field);                                                                           \
    }                                                                                                                                      \
    bool NAME::write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField*) const                         \
    {                                                                                                                                      \
        return writerOf(writer)->WRITE(fieldName, as<TYPE>(value));                                                                        \
    }                                                                                                                                      \
    void NAME::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField*) const                                           \
    {                                                                                                                                      \
        if (WORDS != 0)                                                                                                                    \
            addSwapRun(context, LIST, value, WORDS);                                                                                       \
    }                                                                                                                                      \
    void NAME::construct(void* value, const ccLibField* field) const { constructPlain<TYPE>(value, field, TYPE(0)); }                      \
    void NAME::copy(const void* source, void* destination, const ccLibField*) const { copyBytes<TYPE>(source, destination); }              \
    CC_LIB_SCALAR_NO_OPS(NAME)

    CC_LIB_INTEGER_KIND(ccLibFieldTypeInt32, int32_t, writeInt, ccLibSwap::EList_32, 1)
    CC_LIB_INTEGER_KIND(ccLibFieldTypeUInt32, uint32_t, writeUInt, ccLibSwap::EList_32, 1)
    CC_LIB_INTEGER_KIND(ccLibFieldTypeInt64, int64_t, writeInt64, ccLibSwap::EList_64, 1)
    CC_LIB_INTEGER_KIND(ccLibFieldTypeUInt64, uint64_t, writeUInt64, ccLibSwap::EList_64, 1)
    // A single byte needs no byte-swap run.
    CC_LIB_INTEGER_KIND(ccLibFieldTypeInt8, int8_t, writeInt8, ccLibSwap::EList_32, 0)

#undef CC_LIB_INTEGER_KIND

    // ---- Boolean ----

    bool ccLibFieldTypeBool::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const
    {
        bool parsedValue = false;
        bool found = false;
        bool parsed = reader->read(fieldName, parsedValue, found);
        // The stored byte takes the parse result first, false when the attribute is missing.
        as<uint8_t>(value) = found && parsedValue ? 1 : 0;
        if (found && !field->isVersionAccepted(reader))
            return false;
        if (parsed)
            return true;
        if (found || field->isRequired(reader))
            return false;
        if (field->getSetDefault() != nullptr)
        {
            bool byDefault = false;
            field->getSetDefault()(&byDefault);
            as<uint8_t>(value) = byDefault ? 1 : 0;
        }
        return true;
    }

    bool ccLibFieldTypeBool::write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField*) const
    {
        return writerOf(writer)->writeBool(fieldName, as<uint8_t>(value) != 0);
    }

    void ccLibFieldTypeBool::gatherPointers(void*, ccLibGatherContext*, const ccLibField*) const {}

    void ccLibFieldTypeBool::construct(void* value, const ccLibField* field) const
    {
        if (field->getSetDefault() == nullptr)
        {
            if (field->isRequired())
                as<uint8_t>(value) = 0;
            return;
        }
        bool byDefault = false;
        field->getSetDefault()(&byDefault);
        as<uint8_t>(value) = byDefault ? 1 : 0;
    }

    void ccLibFieldTypeBool::copy(const void* source, void* destination, const ccLibField*) const
    {
        copyBytes<uint8_t>(source, destination);
    }

    CC_LIB_SCALAR_NO_OPS(ccLibFieldTypeBool)

    // ---- Floats ----

#define CC_LIB_FLOAT_COMMON(NAME)                                                                                                          \
    void NAME::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField*) const                                           \
    {                                                                                                                                      \
        addSwapRun(context, ccLibSwap::EList_32, value, 1);                                                                                \
    }                                                                                                                                      \
    void NAME::copy(const void* source, void* destination, const ccLibField*) const { copyBytes<float>(source, destination); }             \
    CC_LIB_SCALAR_NO_OPS(NAME)

#define CC_LIB_PLAIN_FLOAT_KIND(NAME)                                                                                                      \
    bool NAME::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const                       \
    {                                                                                                                                      \
        return readPlain<float>(value, fieldName, reader, field);                                                                          \
    }                                                                                                                                      \
    bool NAME::write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField*) const                         \
    {                                                                                                                                      \
        return writerOf(writer)->writeFloat(fieldName, as<float>(value));                                                                  \
    }                                                                                                                                      \
    void NAME::construct(void* value, const ccLibField* field) const { constructPlain<float>(value, field, 0.0f); }                        \
    CC_LIB_FLOAT_COMMON(NAME)

    CC_LIB_PLAIN_FLOAT_KIND(ccLibFieldTypeFloat)
    CC_LIB_PLAIN_FLOAT_KIND(ccLibFieldTypeReal)

#undef CC_LIB_PLAIN_FLOAT_KIND

    bool ccLibFieldTypePositiveFloat::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const
    {
        float& stored = as<float>(value);
        bool found = false;
        bool parsed = reader->read(fieldName, stored, found);
        if (found && !field->isVersionAccepted(reader))
            return false;
        // The parsed value, or the value already held when the attribute is missing.
        if (stored < 0.0f)
            return false;
        return finishRead(stored, parsed, found, reader, field);
    }

    bool ccLibFieldTypePositiveFloat::write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField*) const
    {
        float stored = as<float>(value);
        return writerOf(writer)->writeFloat(fieldName, stored < 0.0f ? 0.0f : stored);
    }

    void ccLibFieldTypePositiveFloat::construct(void* value, const ccLibField* field) const { constructPlain<float>(value, field, 0.0f); }

    CC_LIB_FLOAT_COMMON(ccLibFieldTypePositiveFloat)

#define CC_LIB_CONVERTED_FLOAT_KIND(NAME, UNIT)                                                                                            \
    bool NAME::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const                       \
    {                                                                                                                                      \
        return readConverted(value, fieldName, reader, field, UNIT);                                                                       \
    }                                                                                                                                      \
    bool NAME::write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField*) const                         \
    {                                                                                                                                      \
        return writerOf(writer)->writeFloat(fieldName, as<float>(value) * UNIT.toWritten);                                                 \
    }                                                                                                                                      \
    void NAME::construct(void* value, const ccLibField* field) const { constructConverted(value, field, UNIT); }                           \
    CC_LIB_FLOAT_COMMON(NAME)

    CC_LIB_CONVERTED_FLOAT_KIND(ccLibFieldTypePercent, kPercentUnit)
    CC_LIB_CONVERTED_FLOAT_KIND(ccLibFieldTypeDegrees, kDegreesUnit)

#undef CC_LIB_CONVERTED_FLOAT_KIND

    bool ccLibFieldTypeDecibel::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const
    {
        float& stored = as<float>(value);
        uint32_t length = 0;
        if (!reader->getAttributeLength(fieldName, length))
        {
            if (field->isRequired(reader))
                return false;
            callSetDefault(value, field);
            return true;
        }
        // Decibel texts are short; a longer one gets a buffer of its own.
        char local[64];
        char* text = local;
        if (uint64_t(length) + 1 > sizeof(local))
        {
            text = static_cast<char*>(memoryAlloc(uint64_t(length) + 1, kSourceFile, __LINE__, nullptr));
            if (text == nullptr)
                return false;
        }
        bool found = false;
        bool copied = reader->readText(fieldName, text, length + 1, found);
        bool result = false;
        if ((!found || field->isVersionAccepted(reader)) && copied)
        {
            if (std::strcmp(text, kMinusInfinity) == 0)
            {
                stored = 0.0f;
                result = true;
            }
            else
            {
                float decibels = 0.0f;
                if (ccStringUtil::stringToFloat(text, decibels))
                {
                    stored = std::pow(10.0f, decibels / kLibDecibelFactor);
                    result = true;
                }
            }
        }
        if (text != local)
            memoryFree(text, kSourceFile, __LINE__);
        return result;
    }

    bool ccLibFieldTypeDecibel::write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField*) const
    {
        float gain = as<float>(value);
        if (gain == 0.0f)
            return writerOf(writer)->writeText(fieldName, kMinusInfinity);
        return writerOf(writer)->writeFloat(fieldName, kLibDecibelFactor * std::log10(gain));
    }

    void ccLibFieldTypeDecibel::construct(void* value, const ccLibField* field) const { constructPlain<float>(value, field, 0.0f); }

    CC_LIB_FLOAT_COMMON(ccLibFieldTypeDecibel)

#undef CC_LIB_FLOAT_COMMON

    // ---- Vectors and colours ----

#define CC_LIB_VECTOR_KIND(NAME, TYPE, READ, WRITE, WORDS, ZERO)                                                                           \
    bool NAME::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const                       \
    {                                                                                                                                      \
        bool found = false;                                                                                                                \
        bool parsed = reader->READ(fieldName, as<TYPE>(value), found);                                                                     \
        return finishRead(as<TYPE>(value), parsed, found, reader, field);                                                                  \
    }                                                                                                                                      \
    bool NAME::write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField*) const                         \
    {                                                                                                                                      \
        return writerOf(writer)->WRITE(fieldName, as<TYPE>(value));                                                                        \
    }                                                                                                                                      \
    void NAME::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField*) const                                           \
    {                                                                                                                                      \
        addSwapRun(context, ccLibSwap::EList_32, value, WORDS);                                                                            \
    }                                                                                                                                      \
    void NAME::construct(void* value, const ccLibField* field) const { constructPlain<TYPE>(value, field, ZERO); }                         \
    void NAME::copy(const void* source, void* destination, const ccLibField*) const { copyBytes<TYPE>(source, destination); }              \
    CC_LIB_SCALAR_NO_OPS(NAME)

    CC_LIB_VECTOR_KIND(ccLibFieldTypeVector2, Vector2f, read, writeVector2, 2, Vector2f())
    CC_LIB_VECTOR_KIND(ccLibFieldTypeVector3, Vector3, read, writeVector3, 4, Vector3())
    CC_LIB_VECTOR_KIND(ccLibFieldTypeVector4, Vector4, read, writeVector4, 4, Vector4())
    CC_LIB_VECTOR_KIND(ccLibFieldTypeColor3, Vector3, readIntegralVector, writeIntegralVector3, 4, Vector3())
    CC_LIB_VECTOR_KIND(ccLibFieldTypeColor4, Vector4, readIntegralVector, writeIntegralVector4, 4, kColor4Zero)

#undef CC_LIB_VECTOR_KIND
#undef CC_LIB_SCALAR_NO_OPS

    // ---- Enumerations ----

    static_assert(sizeof(ccTokenDictionaryBase<unsigned int>) == sizeof(ccTokenDictionaryBase<int32_t>),
                  "signed and unsigned token tables share their layout");

    bool ccLibFieldTypeEnumBase::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const
    {
        ccLibLoadState* state = reader->getLoadState();
        if (state != nullptr)
            addSwapRun(state->m_swap, ccLibSwap::EList_32, value, 1);
        bool found = false;
        bool parsed = reader->readEnum(fieldName, as<uint32_t>(value), m_dictionary, m_flagSet != 0, found);
        return finishRead(as<uint32_t>(value), parsed, found, reader, field);
    }

    bool ccLibFieldTypeEnumBase::write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField*) const
    {
        return writerOf(writer)->writeEnum(fieldName, as<uint32_t>(value), m_dictionary, m_flagSet != 0);
    }

    void ccLibFieldTypeEnumBase::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField*) const
    {
        addSwapRun(context, ccLibSwap::EList_32, value, 1);
    }

    void ccLibFieldTypeEnumBase::afterLoad(void*, void*, ccLibLoadState*, const ccLibField*) const {}

    // No zeroing, even for a required field: only the set-default callback writes.
    void ccLibFieldTypeEnumBase::construct(void* value, const ccLibField* field) const { callSetDefault(value, field); }

    void ccLibFieldTypeEnumBase::reset(void* value, const ccLibField* field) const { callSetDefault(value, field); }

    void ccLibFieldTypeEnumBase::destroy(void*, const ccLibField*) const {}

    void ccLibFieldTypeEnumBase::copy(const void* source, void* destination, const ccLibField*) const
    {
        copyBytes<uint32_t>(source, destination);
    }

    bool ccLibFieldTypeEnumBase::isFlagSet(const ccLibField*) const { return m_flagSet != 0; }

    const ccTokenDictionaryBase<unsigned int>* ccLibFieldTypeEnumBase::getTokenDictionary(const ccLibField*) const
    {
        return m_dictionary;
    }
}
