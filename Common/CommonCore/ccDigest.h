// SHA-1 digests (FIPS 180-1) of byte buffers, their lowercase hexadecimal text, and the
// digest's built-in self-test.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstddef>
#include <cstdint>

namespace CommonCore
{
    constexpr uint32_t kSha1DigestSize = 20;
    // 40 hexadecimal characters and the terminator.
    constexpr uint32_t kSha1HexSize = 41;

    // The SHA-1 of length bytes of data (data may be null when length is 0).
    CC_API void sha1(uint8_t out_digest[kSha1DigestSize], const void* data, size_t length);
    // The SHA-1 of the data as 40 lowercase hexadecimal characters and a terminator.
    CC_API void sha1Hex(char out_text[kSha1HexSize], const void* data, size_t length);
    // Two "%02x" characters per digest byte, in byte order, then the terminator.
    CC_API void digestToHex(const uint8_t digest[kSha1DigestSize], char out_text[kSha1HexSize]);
    // True when the digest of the standard 448-bit test message is the standard one.
    CC_API bool sha1SelfTest();
}
