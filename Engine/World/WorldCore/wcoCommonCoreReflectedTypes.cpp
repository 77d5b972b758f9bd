// The common value types and their codecs. Stored values are little-endian; every count or length read
// from a stream is checked against the bytes that remain before anything is allocated or copied.
#include "Engine/World/WorldCore/wcoCommonCoreReflectedTypes.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccReference.h"
#include "Common/CommonCore/ccReflectedTypeBuilder.h"
#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccTag.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/ccUniString.h"
#include "Common/CommonCore/ccVector.h"
#include "Platform/Vectormath/Vectormath.h"
#include "SceneCore/Core/DAZEMemoryStream.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

using namespace CommonCore;
using DAZE::PMemoryStream;

namespace Korrin
{
    namespace
    {
        constexpr const char* kSourceFile = "Engine/World/WorldCore/wcoCommonCoreReflectedTypes";
        // Characters copied per step when a stored text is transferred.
        constexpr uint32_t kTransferChunk = 256;
        // Enumeration names up to this many characters are read into a local buffer.
        constexpr uint32_t kLocalNameLength = 127;

        // ---- Little-endian stream helpers ----

        template <typename T>
        T toLittleEndian(T value)
        {
            if constexpr (std::endian::native == std::endian::little || sizeof(T) == 1)
            {
                return value;
            }
            else
            {
                unsigned char bytes[sizeof(T)];
                std::memcpy(bytes, &value, sizeof(T));
                for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
                {
                    unsigned char swapped = bytes[i];
                    bytes[i] = bytes[sizeof(T) - 1 - i];
                    bytes[sizeof(T) - 1 - i] = swapped;
                }
                std::memcpy(&value, bytes, sizeof(T));
                return value;
            }
        }

        uint64_t remaining(const PMemoryStream* stream) { return stream->tell() < stream->size() ? stream->size() - stream->tell() : 0; }

        bool readBytes(PMemoryStream* input, void* destination, uint64_t count)
        {
            return input != nullptr && (count == 0 || input->read(destination, count) == count);
        }

        bool writeBytes(PMemoryStream* output, const void* source, uint64_t count)
        {
            return output != nullptr && output->write(source, count);
        }

        // A number of the type's width; the destination is untouched on a short read.
        template <typename T>
        bool readScalar(PMemoryStream* input, T& value)
        {
            T stored;
            if (!readBytes(input, &stored, sizeof(T)))
                return false;
            value = toLittleEndian(stored);
            return true;
        }

        template <typename T>
        bool writeScalar(PMemoryStream* output, T value)
        {
            T stored = toLittleEndian(value);
            return writeBytes(output, &stored, sizeof(T));
        }

        // A stored count of characters of unitSize bytes each: fails on a short read and when the characters
        // cannot all be in what remains of the stream.
        bool readCount(PMemoryStream* input, uint32_t& count, uint32_t unitSize)
        {
            return readScalar(input, count) && uint64_t(count) * unitSize <= remaining(input);
        }

        bool writeText(PMemoryStream* output, const char* text, uint32_t length)
        {
            return writeScalar<uint32_t>(output, length) && writeBytes(output, text, length);
        }

        // Copies one stored text (u32 count, then count characters of unitSize bytes) in chunks of at most
        // 256 characters; reports 4 + count x unitSize.
        bool transferText(PMemoryStream* output, PMemoryStream* input, uint32_t unitSize, uint32_t* byteCount)
        {
            uint32_t count = 0;
            if (!readCount(input, count, unitSize) || !writeScalar(output, count))
                return false;
            unsigned char chunk[kTransferChunk * 2];
            for (uint32_t done = 0; done < count;)
            {
                uint32_t characters = count - done < kTransferChunk ? count - done : kTransferChunk;
                if (!readBytes(input, chunk, uint64_t(characters) * unitSize) ||
                    !writeBytes(output, chunk, uint64_t(characters) * unitSize))
                    return false;
                done += characters;
            }
            if (byteCount != nullptr)
                *byteCount = uint32_t(4 + uint64_t(count) * unitSize);
            return true;
        }

        // Reads count characters into the string, which ends up exactly that long; false when the storage
        // cannot be had or the bytes do not come.
        bool readIntoString(PMemoryStream* input, ccString& text, uint32_t count)
        {
            if (count == UINT32_MAX)
                return false;
            text.resize(count);
            if (text.len() != count)
                return false;
            return readBytes(input, text.getBuffer(), count);
        }

        // Codecs of values that copy by assignment: getting and setting a value is one assignment.
        template <typename T>
        class AssignedValueCodec : public ccValueCodec
        {
        public:
            bool getValue(void* destination, const ccQualifiedReflectedType&, const void* fieldAddress) const override
            {
                *static_cast<T*>(destination) = *static_cast<const T*>(fieldAddress);
                return true;
            }

            bool setValue(const void* source, const ccQualifiedReflectedType&, void* fieldAddress) const override
            {
                *static_cast<T*>(fieldAddress) = *static_cast<const T*>(source);
                return true;
            }

        protected:
            ~AssignedValueCodec() = default;
        };

        // ---- Plain numbers and characters ----

        template <typename T>
        class ScalarCodec final : public AssignedValueCodec<T>
        {
        public:
            bool read(void* destination, const ccQualifiedReflectedType&, void*, PMemoryStream* input) const override
            {
                return readScalar(input, *static_cast<T*>(destination));
            }

            bool write(const void* source, const ccQualifiedReflectedType&, PMemoryStream* output) const override
            {
                return writeScalar(output, *static_cast<const T*>(source));
            }

            bool transfer(PMemoryStream* output, PMemoryStream* input, const ccQualifiedReflectedType&, uint32_t* byteCount) const override
            {
                T value;
                if (!readScalar(input, value) || !writeScalar(output, value))
                    return false;
                if (byteCount != nullptr)
                    *byteCount = sizeof(T);
                return true;
            }
        };

        // One byte; any byte other than 0 reads as true.
        class BoolCodec final : public AssignedValueCodec<bool>
        {
        public:
            bool read(void* destination, const ccQualifiedReflectedType&, void*, PMemoryStream* input) const override
            {
                uint8_t stored = 0;
                if (!readBytes(input, &stored, 1))
                    return false;
                *static_cast<bool*>(destination) = stored != 0;
                return true;
            }

            bool write(const void* source, const ccQualifiedReflectedType&, PMemoryStream* output) const override
            {
                uint8_t stored = *static_cast<const bool*>(source) ? 1 : 0;
                return writeBytes(output, &stored, 1);
            }

            bool transfer(PMemoryStream* output, PMemoryStream* input, const ccQualifiedReflectedType&, uint32_t* byteCount) const override
            {
                uint8_t stored = 0;
                if (!readBytes(input, &stored, 1) || !writeBytes(output, &stored, 1))
                    return false;
                if (byteCount != nullptr)
                    *byteCount = 1;
                return true;
            }
        };

        // ---- Integers, with the enumeration settings of their qualified type ----

        template <typename T>
        class IntegerCodec final : public AssignedValueCodec<T>
        {
            using Bits = std::make_unsigned_t<T>;
            // The value a name without token reads as: every bit of the width set.
            static constexpr T kAllBits = static_cast<T>(static_cast<Bits>(~Bits(0)));

        public:
            bool read(void* destination, const ccQualifiedReflectedType& type, void*, PMemoryStream* input) const override
            {
                T& value = *static_cast<T*>(destination);
                if (type.enumSavedAsString != 0)
                    return readEnumName(value, type.dictionary, input);
                if (type.bitfieldSavedAsString != 0)
                    return readFlagNames(value, type.dictionary, input);
                return readScalar(input, value);
            }

            bool write(const void* source, const ccQualifiedReflectedType& type, PMemoryStream* output) const override
            {
                T value = *static_cast<const T*>(source);
                if (type.enumSavedAsString != 0)
                {
                    bool found = false;
                    const char* token = ccReflectionDictionary::valueToString(type.dictionary, static_cast<unsigned int>(value), &found);
                    if (!found || token == nullptr || token[0] == 0)
                        return false;
                    return writeText(output, token, uint32_t(std::strlen(token)));
                }
                if (type.bitfieldSavedAsString != 0)
                {
                    if (type.dictionary == nullptr)
                        return false;
                    ccString text;
                    ccReflectionDictionary::s_flagsToString(text, type.dictionary, static_cast<unsigned int>(value), true);
                    if (text.isEmpty())
                        return false;
                    return writeText(output, text.c_str(), text.len());
                }
                return writeScalar(output, value);
            }

            bool transfer(PMemoryStream* output, PMemoryStream* input, const ccQualifiedReflectedType& type,
                          uint32_t* byteCount) const override
            {
                if (type.enumSavedAsString != 0 || type.bitfieldSavedAsString != 0)
                    return transferText(output, input, 1, byteCount);
                T value;
                if (!readScalar(input, value) || !writeScalar(output, value))
                    return false;
                if (byteCount != nullptr)
                    *byteCount = sizeof(T);
                return true;
            }

        private:
            static T fromToken(unsigned int tokenValue, bool found) { return found ? static_cast<T>(tokenValue) : kAllBits; }

            static bool readEnumName(T& value, const ccReflectionDictionary* dictionary, PMemoryStream* input)
            {
                uint32_t length = 0;
                if (!readCount(input, length, 1) || length == 0)
                    return false;
                char local[kLocalNameLength + 1];
                char* name = local;
                if (length > kLocalNameLength)
                {
                    name = static_cast<char*>(memoryAlloc(uint64_t(length) + 1, kSourceFile, __LINE__, "String"));
                    if (name == nullptr)
                        return false;
                }
                bool ok = readBytes(input, name, length);
                if (ok)
                {
                    name[length] = 0;
                    bool found = false;
                    unsigned int tokenValue = dictionary != nullptr ? ccReflectionDictionary::stringToValue(dictionary, name, &found) : 0u;
                    value = fromToken(tokenValue, found);
                }
                if (name != local)
                    memoryFree(name, kSourceFile, __LINE__);
                return ok;
            }

            static bool readFlagNames(T& value, const ccReflectionDictionary* dictionary, PMemoryStream* input)
            {
                uint32_t length = 0;
                if (!readCount(input, length, 1) || length == 0)
                    return false;
                ccString text;
                if (!readIntoString(input, text, length))
                    return false;
                bool found = false;
                unsigned int flags = dictionary != nullptr ? ccReflectionDictionary::stringToFlags(dictionary, text.c_str(), &found) : 0u;
                value = fromToken(flags, found);
                return true;
            }
        };

        // ---- Vector math: columns of 16 bytes in memory, lanes floats of each stored ----

        class FloatLanesCodec final : public ccValueCodec
        {
        public:
            constexpr FloatLanesCodec(uint32_t columns, uint32_t lanes) : m_columns(columns), m_lanes(lanes) {}

            bool read(void* destination, const ccQualifiedReflectedType&, void*, PMemoryStream* input) const override
            {
                float stored[16];
                if (!readBytes(input, stored, storedSize()))
                    return false;
                unsigned char* bytes = static_cast<unsigned char*>(destination);
                for (uint32_t column = 0; column < m_columns; ++column)
                {
                    for (uint32_t lane = 0; lane < m_lanes; ++lane)
                    {
                        float value = toLittleEndian(stored[column * m_lanes + lane]);
                        std::memcpy(bytes + column * kColumnBytes + lane * sizeof(float), &value, sizeof(float));
                    }
                }
                return true;
            }

            bool write(const void* source, const ccQualifiedReflectedType&, PMemoryStream* output) const override
            {
                float stored[16];
                const unsigned char* bytes = static_cast<const unsigned char*>(source);
                for (uint32_t column = 0; column < m_columns; ++column)
                {
                    for (uint32_t lane = 0; lane < m_lanes; ++lane)
                    {
                        float value;
                        std::memcpy(&value, bytes + column * kColumnBytes + lane * sizeof(float), sizeof(float));
                        stored[column * m_lanes + lane] = toLittleEndian(value);
                    }
                }
                return writeBytes(output, stored, storedSize());
            }

            bool transfer(PMemoryStream* output, PMemoryStream* input, const ccQualifiedReflectedType&, uint32_t* byteCount) const override
            {
                unsigned char stored[64];
                if (!readBytes(input, stored, storedSize()) || !writeBytes(output, stored, storedSize()))
                    return false;
                if (byteCount != nullptr)
                    *byteCount = storedSize();
                return true;
            }

            bool getValue(void* destination, const ccQualifiedReflectedType&, const void* fieldAddress) const override
            {
                std::memcpy(destination, fieldAddress, m_columns * kColumnBytes);
                return true;
            }

            bool setValue(const void* source, const ccQualifiedReflectedType&, void* fieldAddress) const override
            {
                std::memcpy(fieldAddress, source, m_columns * kColumnBytes);
                return true;
            }

        private:
            static constexpr uint32_t kColumnBytes = 16;
            uint32_t storedSize() const { return m_columns * m_lanes * uint32_t(sizeof(float)); }

            uint32_t m_columns;
            uint32_t m_lanes;
        };

        // ---- Strings ----

        // ccString, and ccFileName, which is exactly one ccString.
        class StringCodec final : public AssignedValueCodec<ccString>
        {
        public:
            bool read(void* destination, const ccQualifiedReflectedType&, void*, PMemoryStream* input) const override
            {
                ccString& text = *static_cast<ccString*>(destination);
                uint32_t length = 0;
                if (!readCount(input, length, 1))
                    return false;
                // A stored empty text empties the destination: it must not keep a text read before.
                if (length == 0)
                {
                    text.clear();
                    return true;
                }
                return readIntoString(input, text, length);
            }

            bool write(const void* source, const ccQualifiedReflectedType&, PMemoryStream* output) const override
            {
                const ccString& text = *static_cast<const ccString*>(source);
                return writeText(output, text.c_str(), text.len());
            }

            bool transfer(PMemoryStream* output, PMemoryStream* input, const ccQualifiedReflectedType&, uint32_t* byteCount) const override
            {
                return transferText(output, input, 1, byteCount);
            }
        };

        class WideStringCodec final : public AssignedValueCodec<ccUniString>
        {
        public:
            bool read(void* destination, const ccQualifiedReflectedType&, void*, PMemoryStream* input) const override
            {
                ccUniString& text = *static_cast<ccUniString*>(destination);
                uint32_t length = 0;
                if (!readCount(input, length, sizeof(char16_t)))
                    return false;
                if (length == 0)
                {
                    text.destroy();
                    return true;
                }
                if (length == UINT32_MAX)
                    return false;
                // forceLen allocates n + 1 units ("W_String") when the capacity is smaller, and terminates.
                text.forceLen(length);
                if (text.getCapacity() < length + 1 || text.len() != length)
                    return false;
                char16_t* units = text.getBuffer();
                if (!readBytes(input, units, uint64_t(length) * sizeof(char16_t)))
                    return false;
                for (uint32_t i = 0; i < length; ++i)
                    units[i] = toLittleEndian(units[i]);
                return true;
            }

            bool write(const void* source, const ccQualifiedReflectedType&, PMemoryStream* output) const override
            {
                const ccUniString& text = *static_cast<const ccUniString*>(source);
                uint32_t length = text.len();
                if (!writeScalar(output, length))
                    return false;
                const char16_t* units = text.c_str();
                for (uint32_t i = 0; i < length; ++i)
                {
                    if (!writeScalar(output, units[i]))
                        return false;
                }
                return true;
            }

            bool transfer(PMemoryStream* output, PMemoryStream* input, const ccQualifiedReflectedType&, uint32_t* byteCount) const override
            {
                return transferText(output, input, sizeof(char16_t), byteCount);
            }
        };

        // ---- Tags: the text, with the cached CRC recomputed on reading ----

        template <typename S>
        class TagCodec final : public AssignedValueCodec<ccTagBase<S>>
        {
            using Tag = ccTagBase<S>;

        public:
            bool read(void* destination, const ccQualifiedReflectedType&, void*, PMemoryStream* input) const override
            {
                Tag& tag = *static_cast<Tag*>(destination);
                uint32_t length = 0;
                if (!readCount(input, length, 1))
                    return false;
                if (length == 0)
                {
                    tag.clear();
                    return true;
                }
                ccString text;
                if (!readIntoString(input, text, length))
                    return false;
                tag.copy(text.c_str(), length);
                return tag.len() == length;
            }

            bool write(const void* source, const ccQualifiedReflectedType&, PMemoryStream* output) const override
            {
                const Tag& tag = *static_cast<const Tag*>(source);
                return writeText(output, tag.c_str(), tag.len());
            }

            bool transfer(PMemoryStream* output, PMemoryStream* input, const ccQualifiedReflectedType&, uint32_t* byteCount) const override
            {
                return transferText(output, input, 1, byteCount);
            }
        };

        // ---- References: stored by the target's name, collected for resolution after the read ----

        class ReferenceCodec final : public ccValueCodec
        {
        public:
            // readContext: null, or the address of a pointer (possibly null) to the list that collects every
            // reference read.
            bool read(void* destination, const ccQualifiedReflectedType&, void* readContext, PMemoryStream* input) const override
            {
                ccReference& reference = *static_cast<ccReference*>(destination);
                uint32_t length = 0;
                if (!readCount(input, length, 1))
                    return false;
                if (length == 0)
                    reference.name.clear();
                else if (!readIntoString(input, reference.name, length))
                    return false;
                if (readContext != nullptr)
                {
                    ccVector<ccReference*>* list = *static_cast<ccVector<ccReference*>**>(readContext);
                    if (list != nullptr && list->push_back(&reference) == nullptr)
                        return false;
                }
                return true;
            }

            bool write(const void* source, const ccQualifiedReflectedType&, PMemoryStream* output) const override
            {
                const ccReference& reference = *static_cast<const ccReference*>(source);
                return writeText(output, reference.name.c_str(), reference.name.len());
            }

            bool transfer(PMemoryStream* output, PMemoryStream* input, const ccQualifiedReflectedType&, uint32_t* byteCount) const override
            {
                return transferText(output, input, 1, byteCount);
            }

            bool getValue(void*, const ccQualifiedReflectedType&, const void*) const override { return false; }
            bool setValue(const void*, const ccQualifiedReflectedType&, void*) const override { return false; }
        };

        static_assert(sizeof(Vectormath::Aos::Vector3) == 16 && sizeof(Vectormath::Aos::Point3) == 16 &&
                          sizeof(Vectormath::Aos::Quat) == 16,
                      "one 16-byte lane per vector");
        static_assert(sizeof(Vectormath::Aos::Matrix3) == 48 && sizeof(Vectormath::Aos::Transform3) == 64 &&
                          sizeof(Vectormath::Aos::Matrix4) == 64 && sizeof(DAZE::PMatrix4) == 64,
                      "one 16-byte lane per column");
        static_assert(sizeof(ccFileName) == sizeof(ccString), "file names share the string codec");

        const BoolCodec s_boolCodec;
        const IntegerCodec<int8_t> s_charCodec;
        const IntegerCodec<uint8_t> s_unsignedCharCodec;
        const IntegerCodec<int16_t> s_shortCodec;
        const IntegerCodec<uint16_t> s_unsignedShortCodec;
        const IntegerCodec<int32_t> s_intCodec;
        const IntegerCodec<uint32_t> s_unsignedIntCodec;
        const IntegerCodec<int64_t> s_int64Codec;
        const IntegerCodec<uint64_t> s_uint64Codec;
        const ScalarCodec<float> s_floatCodec;
        const ScalarCodec<double> s_doubleCodec;
        const ScalarCodec<char16_t> s_wcharCodec;
        const FloatLanesCodec s_threeFloatCodec(1, 3);
        const FloatLanesCodec s_fourFloatCodec(1, 4);
        const FloatLanesCodec s_matrix3Codec(3, 3);
        const FloatLanesCodec s_matrix4Codec(4, 4);
        const FloatLanesCodec s_transform3Codec(4, 3);
        const StringCodec s_stringCodec;
        const WideStringCodec s_wideStringCodec;
        const TagCodec<ccString> s_tagCodec;
        const TagCodec<ccBufferedString<32>> s_bufferedTag32Codec;
        const TagCodec<ccBufferedString<64>> s_bufferedTag64Codec;
        const ReferenceCodec s_referenceCodec;
    }

    void registerCommonCoreReflectedTypes(ccReflectedTypeBuilder& builder)
    {
        namespace ids = ccReflectedTypeIds;
        builder.registerFundamentalType(ids::kBool, "bool", &s_boolCodec);
        builder.registerFundamentalType(ids::kChar, "char", &s_charCodec);
        builder.registerFundamentalType(ids::kUnsignedChar, "unsigned char", &s_unsignedCharCodec);
        builder.registerFundamentalType(ids::kShort, "short", &s_shortCodec);
        builder.registerFundamentalType(ids::kUnsignedShort, "unsigned short", &s_unsignedShortCodec);
        builder.registerFundamentalType(ids::kInt, "int", &s_intCodec);
        builder.registerFundamentalType(ids::kUnsignedInt, "unsigned int", &s_unsignedIntCodec);
        builder.registerFundamentalType(ids::kInt64, "int64_t", &s_int64Codec);
        builder.registerFundamentalType(ids::kUInt64, "uint64_t", &s_uint64Codec);
        builder.registerFundamentalType(ids::kFloat, "float", &s_floatCodec);
        builder.registerFundamentalType(ids::kDouble, "double", &s_doubleCodec);
        builder.registerFundamentalType(ids::kWChar, "wchar_t", &s_wcharCodec);
        builder.registerFundamentalType(ids::kVector3, "Vector3", &s_threeFloatCodec);
        builder.registerFundamentalType(ids::kVector4, "Vector4", &s_fourFloatCodec);
        builder.registerFundamentalType(ids::kPoint3, "Point3", &s_threeFloatCodec);
        builder.registerFundamentalType(ids::kQuat, "Quat", &s_fourFloatCodec);
        builder.registerFundamentalType(ids::kMatrix3, "Matrix3", &s_matrix3Codec);
        builder.registerFundamentalType(ids::kMatrix4, "Matrix4", &s_matrix4Codec);
        builder.registerFundamentalType(ids::kTransform3, "Transform3", &s_transform3Codec);
        builder.registerFundamentalType(ids::kPMatrix4, "DAZE::PMatrix4", &s_matrix4Codec);
        builder.registerFundamentalType(ids::kString, "ccString", &s_stringCodec);
        builder.registerFundamentalType(ids::kUniString, "ccUniString", &s_wideStringCodec);
        builder.registerFundamentalType(ids::kFileName, "ccFileName", &s_stringCodec);
        builder.registerFundamentalType(ids::kTag, "ccTag", &s_tagCodec);
        builder.registerFundamentalType(ids::kBufferedTag32, "ccBufferedTag32", &s_bufferedTag32Codec);
        builder.registerFundamentalType(ids::kBufferedTag64, "ccBufferedTag64", &s_bufferedTag64Codec);
        builder.registerFundamentalType(ids::kReference, "ccReference", &s_referenceCodec);
        builder.registerFundamentalType(ids::kColor, "Color", &s_threeFloatCodec);
        builder.registerFundamentalType(ids::kColorRGBA, "ColorRGBA", &s_fourFloatCodec);
        builder.registerContainerType(ids::kVector, "ccVector");
        builder.registerContainerType(ids::kStdPair, "stdPair");
        builder.registerContainerType(ids::kStaticArray, "ccStaticArray");
        builder.finish();
    }
}
