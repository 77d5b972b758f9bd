// SHA-1 as FIPS 180-1 defines it: 512-bit blocks, big-endian words and length padding.
#include "Common/CommonCore/ccDigest.h"

#include <cstring>

namespace CommonCore
{
    namespace
    {
        struct Sha1Context
        {
            uint32_t state[5];
            uint32_t count[2]; // message length in bits: low half, high half
            uint8_t buffer[64];
        };

        uint32_t rotateLeft(uint32_t value, uint32_t bits) { return (value << bits) | (value >> (32 - bits)); }

        void sha1Init(Sha1Context& context)
        {
            context.state[0] = 0x67452301u;
            context.state[1] = 0xEFCDAB89u;
            context.state[2] = 0x98BADCFEu;
            context.state[3] = 0x10325476u;
            context.state[4] = 0xC3D2E1F0u;
            context.count[0] = 0;
            context.count[1] = 0;
        }

        void sha1Transform(uint32_t state[5], const uint8_t block[64])
        {
            uint32_t w[80];
            for (int i = 0; i < 16; ++i)
                w[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) | (uint32_t(block[4 * i + 2]) << 8) |
                       uint32_t(block[4 * i + 3]);
            for (int i = 16; i < 80; ++i)
                w[i] = rotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

            uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
            for (int i = 0; i < 80; ++i)
            {
                uint32_t f, k;
                if (i < 20)
                {
                    f = (b & c) | (~b & d);
                    k = 0x5A827999u;
                }
                else if (i < 40)
                {
                    f = b ^ c ^ d;
                    k = 0x6ED9EBA1u;
                }
                else if (i < 60)
                {
                    f = (b & c) | (b & d) | (c & d);
                    k = 0x8F1BBCDCu;
                }
                else
                {
                    f = b ^ c ^ d;
                    k = 0xCA62C1D6u;
                }
                uint32_t temp = rotateLeft(a, 5) + f + e + k + w[i];
                e = d;
                d = c;
                c = rotateLeft(b, 30);
                b = a;
                a = temp;
            }
            state[0] += a;
            state[1] += b;
            state[2] += c;
            state[3] += d;
            state[4] += e;
        }

        void sha1Update(Sha1Context& context, const uint8_t* data, size_t length)
        {
            size_t used = (context.count[0] >> 3) & 63;
            uint64_t bits = (uint64_t(context.count[1]) << 32 | context.count[0]) + uint64_t(length) * 8;
            context.count[0] = uint32_t(bits);
            context.count[1] = uint32_t(bits >> 32);

            size_t i = 0;
            if (used + length >= 64)
            {
                i = 64 - used;
                std::memcpy(context.buffer + used, data, i);
                sha1Transform(context.state, context.buffer);
                for (; i + 63 < length; i += 64)
                    sha1Transform(context.state, data + i);
                used = 0;
            }
            if (length > i)
                std::memcpy(context.buffer + used, data + i, length - i);
        }

        void sha1Final(Sha1Context& context, uint8_t digest[kSha1DigestSize])
        {
            uint8_t length[8];
            for (int i = 0; i < 8; ++i)
                length[i] = uint8_t(context.count[i < 4 ? 1 : 0] >> ((3 - (i & 3)) * 8));
            const uint8_t pad = 0x80;
            const uint8_t zero = 0;
            sha1Update(context, &pad, 1);
            while ((context.count[0] & 511) != 448)
                sha1Update(context, &zero, 1);
            sha1Update(context, length, 8);
            for (uint32_t i = 0; i < kSha1DigestSize; ++i)
                digest[i] = uint8_t(context.state[i >> 2] >> ((3 - (i & 3)) * 8));
        }
    }

    void sha1(uint8_t out_digest[kSha1DigestSize], const void* data, size_t length)
    {
        Sha1Context context;
        sha1Init(context);
        if (length > 0)
            sha1Update(context, static_cast<const uint8_t*>(data), length);
        sha1Final(context, out_digest);
    }

    void digestToHex(const uint8_t digest[kSha1DigestSize], char out_text[kSha1HexSize])
    {
        static const char kDigits[] = "0123456789abcdef";
        for (uint32_t i = 0; i < kSha1DigestSize; ++i)
        {
            out_text[2 * i] = kDigits[digest[i] >> 4];
            out_text[2 * i + 1] = kDigits[digest[i] & 15];
        }
        out_text[2 * kSha1DigestSize] = 0;
    }

    void sha1Hex(char out_text[kSha1HexSize], const void* data, size_t length)
    {
        uint8_t digest[kSha1DigestSize];
        sha1(digest, data, length);
        digestToHex(digest, out_text);
    }

    bool sha1SelfTest()
    {
        static const char kMessage[] = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
        static const char kExpected[] = "84983e441c3bd26ebaae4aa1f95129e5e54670f1";
        char text[kSha1HexSize];
        sha1Hex(text, kMessage, sizeof(kMessage) - 1);
        return std::memcmp(text, kExpected, 40) == 0;
    }
}
