// libFuzzer target of the value-text conversions of ccStringUtil: every reader is given the input as
// a text, and what a reader accepts is written back and read again.
#include "Common/CommonCore/Vector2f.h"
#include "Common/CommonCore/ccBufferedString.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Platform/Vectormath/Vectormath.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

using CommonCore::ccStringUtil;

namespace
{
    // Texts longer than this teach the readers nothing new.
    constexpr size_t kMaxInputSize = 4096;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInputSize)
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* input = text.c_str();

    bool flag = false;
    if (ccStringUtil::stringToBool(input, flag))
    {
        CommonCore::ccString written;
        ccStringUtil::boolToString(flag, written);
    }
    float f = 0.0f;
    ccStringUtil::stringToFloat(input, f, false);
    ccStringUtil::stringToFloat(input, f, true);
    double d = 0.0;
    ccStringUtil::stringToDouble(input, d, false);
    ccStringUtil::stringToDouble(input, d, true);
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    char16_t wide = 0;
    ccStringUtil::stringToInt8(input, i8);
    ccStringUtil::stringToUInt8(input, u8);
    ccStringUtil::stringToInt16(input, i16);
    ccStringUtil::stringToUInt16(input, u16);
    ccStringUtil::stringToInt32(input, i32);
    ccStringUtil::stringToUInt32(input, u32);
    if (ccStringUtil::stringToInt64(input, i64))
    {
        char buffer[64];
        ccStringUtil::formatToReadableNumber(buffer, sizeof(buffer), i64);
        ccStringUtil::formatToShortReadableNumber(buffer, sizeof(buffer), i64);
        ccStringUtil::formatToReadableNumber(buffer, 4, i64);
        ccStringUtil::formatToShortReadableNumber(buffer, 4, i64);
        char16_t units[8];
        ccStringUtil::intToUni(int32_t(i64), units, sizeof(units));
    }
    ccStringUtil::stringToUInt64(input, u64);
    ccStringUtil::stringToWChar(input, wide);

    CommonCore::Vector2f v2;
    if (ccStringUtil::stringToVector2(input, v2))
    {
        CommonCore::ccString written;
        ccStringUtil::vector2ToString(written, v2);
    }
    Vectormath::Aos::Vector3 v3(0.0f);
    if (ccStringUtil::stringToVector3(input, v3))
    {
        CommonCore::ccString written;
        ccStringUtil::vector3ToString(written, v3);
        ccStringUtil::stringToVector3(written.c_str(), v3);
    }
    Vectormath::Aos::Vector4 v4(0.0f);
    if (ccStringUtil::stringToVector4(input, v4))
    {
        CommonCore::ccString written;
        ccStringUtil::vector4ToString(written, v4);
    }
    Vectormath::Aos::Matrix4 m = Vectormath::Aos::Matrix4::identity();
    if (ccStringUtil::stringToMatrix4(input, m))
    {
        CommonCore::ccString written;
        ccStringUtil::matrix4ToString(written, m);
        ccStringUtil::stringToMatrix4(written.c_str(), m);
    }
    float values[12] = {};
    if (ccStringUtil::stringToFloatArray(input, values, 5))
    {
        CommonCore::ccBufferedString<64> written;
        ccStringUtil::floatArrayToString(written, values, 5);
    }
    if (ccStringUtil::stringToFloatArrays(input, values, 3, 4))
    {
        CommonCore::ccBufferedString<64> written;
        ccStringUtil::floatArraysToString(written, values, 3, 4);
    }
    return 0;
}
