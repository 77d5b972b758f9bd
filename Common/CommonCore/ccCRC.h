// computeCRC32: the common library's CRC-32 (CRC-32/BZIP2), the hash behind tags, tag references
// and every name that is looked up by its CRC.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstddef>
#include <cstdint>

namespace CommonCore
{
    // CRC-32/BZIP2 of size bytes: polynomial 0x04C11DB7, most significant bit first, register
    // starting at 0xFFFFFFFF, result complemented. Zero bytes give 0.
    CC_API uint32_t computeCRC32(const void* data, size_t size);

    // Chained form: the register starts at startValue as given (not complemented) and the result is
    // complemented; zero bytes give ~startValue. Passing the previous result as startValue hashes a
    // sequence of byte ranges; the value is not the CRC of the concatenated bytes.
    CC_API uint32_t computeCRC32(uint32_t startValue, const void* data, size_t size);
}
