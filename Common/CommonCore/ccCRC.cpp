// CRC-32/BZIP2 over byte ranges. The 256-entry table of the polynomial is built once, on first use;
// derived tables let the loop take 16 bytes per step, and on x86-64 processors with carry-less
// multiplication long ranges are folded 64 bytes per step, all with the result of one byte per step.
#include "Common/CommonCore/ccCRC.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace CommonCore
{
    namespace
    {
        constexpr uint32_t kPolynomial = 0x04C11DB7u;
        constexpr int kSlices = 16;

        // table[0] is the table of the polynomial: entry i is the register after the byte i has
        // gone through it, most significant bit first. table[k][i] is the same byte followed by k
        // zero bytes, so sixteen bytes can be folded into the register with sixteen lookups.
        struct CrcTables
        {
            uint32_t table[kSlices][256];

            CrcTables()
            {
                for (uint32_t i = 0; i < 256; ++i)
                {
                    uint32_t c = i << 24;
                    for (int bit = 0; bit < 8; ++bit)
                        c = (c & 0x80000000u) != 0 ? (c << 1) ^ kPolynomial : c << 1;
                    table[0][i] = c;
                }
                for (int k = 1; k < kSlices; ++k)
                {
                    for (uint32_t i = 0; i < 256; ++i)
                    {
                        uint32_t previous = table[k - 1][i];
                        table[k][i] = (previous << 8) ^ table[0][previous >> 24];
                    }
                }
            }
        };

        // The one-time initialisation of a function-level static is thread-safe: concurrent first
        // callers wait until the tables are complete. They are read-only afterwards.
        const CrcTables& tables()
        {
            static const CrcTables s_tables;
            return s_tables;
        }

        // Eight bytes as a big-endian number: the first byte is the most significant.
        inline uint64_t loadBigEndian64(const uint8_t* bytes)
        {
            uint64_t word;
            std::memcpy(&word, bytes, sizeof(word));
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap64(word);
            return word;
        }

        // The register after the bytes, one step per byte or per sixteen bytes.
        uint32_t runTables(uint32_t reg, const uint8_t* bytes, size_t size)
        {
            const uint32_t(*t)[256] = tables().table;

            while (size >= 16)
            {
                uint64_t first = loadBigEndian64(bytes);
                uint64_t second = loadBigEndian64(bytes + 8);
                uint32_t a = static_cast<uint32_t>(first >> 32) ^ reg;
                uint32_t b = static_cast<uint32_t>(first);
                uint32_t c = static_cast<uint32_t>(second >> 32);
                uint32_t d = static_cast<uint32_t>(second);
                reg = t[15][a >> 24] ^ t[14][(a >> 16) & 0xFF] ^ t[13][(a >> 8) & 0xFF] ^ t[12][a & 0xFF] //
                      ^ t[11][b >> 24] ^ t[10][(b >> 16) & 0xFF] ^ t[9][(b >> 8) & 0xFF] ^ t[8][b & 0xFF] //
                      ^ t[7][c >> 24] ^ t[6][(c >> 16) & 0xFF] ^ t[5][(c >> 8) & 0xFF] ^ t[4][c & 0xFF]   //
                      ^ t[3][d >> 24] ^ t[2][(d >> 16) & 0xFF] ^ t[1][(d >> 8) & 0xFF] ^ t[0][d & 0xFF];
                bytes += 16;
                size -= 16;
            }
            while (size != 0)
            {
                reg = (reg << 8) ^ t[0][(reg >> 24) ^ *bytes];
                ++bytes;
                --size;
            }
            return reg;
        }

#if defined(__x86_64__)
        // x^n mod P, P being x^32 + the polynomial: the folding distances as 32-bit remainders.
        constexpr uint64_t xPowerModP(unsigned n)
        {
            uint32_t r = 1;
            for (unsigned i = 0; i < n; ++i)
                r = (r & 0x80000000u) != 0 ? (r << 1) ^ kPolynomial : r << 1;
            return r;
        }

        // Bytes from the first to the last as one 128-bit polynomial, the first byte's top bit
        // being the coefficient of x^127 (the order in which the register takes bits).
        __attribute__((target("pclmul,ssse3"))) inline __m128i loadPolynomial(const uint8_t* bytes)
        {
            const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), reverse);
        }

        // value * x^distance, reduced to at most 96 bits but congruent modulo P: the high half is
        // multiplied by x^(distance + 64) mod P, the low half by x^distance mod P.
        __attribute__((target("pclmul,ssse3"))) inline __m128i fold(__m128i value, __m128i constants)
        {
            return _mm_xor_si128(_mm_clmulepi64_si128(value, constants, 0x11), _mm_clmulepi64_si128(value, constants, 0x00));
        }

        // Folds whole 16-byte blocks (at least four) into a 128-bit remainder congruent to the
        // bytes taken so far; the register of those bytes is then that remainder's 16 bytes run
        // through the table from a zero register. Returns that register; bytes and size advance.
        __attribute__((target("pclmul,ssse3"))) uint32_t runCarryless(uint32_t reg, const uint8_t*& bytes, size_t& size)
        {
            const __m128i by64 = _mm_set_epi64x(static_cast<int64_t>(xPowerModP(512 + 64)), static_cast<int64_t>(xPowerModP(512)));
            const __m128i by16 = _mm_set_epi64x(static_cast<int64_t>(xPowerModP(128 + 64)), static_cast<int64_t>(xPowerModP(128)));

            // A register r before the bytes acts as r added to their first 32 bits.
            __m128i x0 = _mm_xor_si128(loadPolynomial(bytes), _mm_set_epi32(static_cast<int>(reg), 0, 0, 0));
            __m128i x1 = loadPolynomial(bytes + 16);
            __m128i x2 = loadPolynomial(bytes + 32);
            __m128i x3 = loadPolynomial(bytes + 48);
            bytes += 64;
            size -= 64;
            // Four independent lanes, each 64 bytes apart, keep the multiplier busy.
            while (size >= 64)
            {
                x0 = _mm_xor_si128(fold(x0, by64), loadPolynomial(bytes));
                x1 = _mm_xor_si128(fold(x1, by64), loadPolynomial(bytes + 16));
                x2 = _mm_xor_si128(fold(x2, by64), loadPolynomial(bytes + 32));
                x3 = _mm_xor_si128(fold(x3, by64), loadPolynomial(bytes + 48));
                bytes += 64;
                size -= 64;
            }
            __m128i x = _mm_xor_si128(fold(x0, by16), x1);
            x = _mm_xor_si128(fold(x, by16), x2);
            x = _mm_xor_si128(fold(x, by16), x3);
            while (size >= 16)
            {
                x = _mm_xor_si128(fold(x, by16), loadPolynomial(bytes));
                bytes += 16;
                size -= 16;
            }

            const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            uint8_t remainder[16];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(remainder), _mm_shuffle_epi8(x, reverse));
            return runTables(0, remainder, sizeof(remainder));
        }

        bool hasCarrylessMultiply()
        {
            static const bool s_supported = []
            {
                __builtin_cpu_init();
                return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
            }();
            return s_supported;
        }

        // Below this size the tables are as fast as the set-up of the folding.
        constexpr size_t kCarrylessMinimum = 128;
#endif

        uint32_t runRegister(uint32_t reg, const uint8_t* bytes, size_t size)
        {
#if defined(__x86_64__)
            if (size >= kCarrylessMinimum && hasCarrylessMultiply())
                reg = runCarryless(reg, bytes, size);
#endif
            return runTables(reg, bytes, size);
        }
    }

    uint32_t computeCRC32(const void* data, size_t size)
    {
        if (size == 0)
            return 0;
        return ~runRegister(0xFFFFFFFFu, static_cast<const uint8_t*>(data), size);
    }

    uint32_t computeCRC32(uint32_t startValue, const void* data, size_t size)
    {
        if (size == 0)
            return ~startValue;
        return ~runRegister(startValue, static_cast<const uint8_t*>(data), size);
    }
}
