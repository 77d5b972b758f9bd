// Block container files: reading the header and one block or all blocks, building and writing a
// container, and the "file|variant" names. Every size and count read from a file is checked against
// the bytes the file still holds before memory is taken for it.
#include "Common/UtilityFileIO/uioSFBCFile.h"

#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <cstdio>
#include <cstring>

namespace Korrin
{
    using DAZE::PMemoryStream;
    using DAZE::PSeekableStream;
    using DAZE::PStream;

    namespace
    {
        constexpr char kMagic[4] = {'S', 'F', 'B', 'C'};
        // The size in which s_makeVariantName formats a name.
        constexpr size_t kVariantNameBufferSize = 512;
        // The first piece of a block read from a stream that cannot tell how much it still holds; the
        // buffer then doubles as the data arrives.
        constexpr uint64_t kFirstReadPiece = 65536;
        // The largest skip a stream takes at once.
        constexpr uint64_t kMaxSkipPiece = 0x80000000ull;

        const CommonCore::ccTokenDictionaryBase<uint32_t> s_variantNames[] = {
            {"default", uioSFBCFile::kVariantDefault},
            {"crc", uioSFBCFile::kVariantCRC},
            {"picking", uioSFBCFile::kVariantPicking},
            {nullptr, uioSFBCFile::kVariantDefault},
        };

        // The bytes left in a stream that knows its size; UINT64_MAX when it cannot tell.
        uint64_t bytesLeft(PStream* stream)
        {
            auto* seekable = dynamic_cast<PSeekableStream*>(stream);
            if (seekable == nullptr)
                return UINT64_MAX;
            const uint64_t size = seekable->getSize();
            const uint64_t position = seekable->getPosition();
            return position < size ? size - position : 0;
        }

        // Reads until count bytes arrived or the stream ends; the number read.
        uint64_t readFully(PStream* stream, void* buffer, uint64_t count)
        {
            uint8_t* at = static_cast<uint8_t*>(buffer);
            uint64_t done = 0;
            while (done < count)
            {
                const uint64_t n = stream->read(at + done, count - done);
                if (n == 0)
                    break;
                done += n;
            }
            return done;
        }

        bool readU32(PStream* stream, uint32_t& value)
        {
            uint8_t bytes[4];
            if (readFully(stream, bytes, sizeof(bytes)) != sizeof(bytes))
                return false;
            value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
            return true;
        }

        uint64_t decodeU64(const uint8_t* bytes)
        {
            uint64_t value = 0;
            for (int i = 7; i >= 0; --i)
                value = value << 8 | bytes[i];
            return value;
        }

        void encodeU32(uint8_t* bytes, uint32_t value)
        {
            for (int i = 0; i < 4; ++i)
                bytes[i] = uint8_t(value >> (8 * i));
        }

        void encodeU64(uint8_t* bytes, uint64_t value)
        {
            for (int i = 0; i < 8; ++i)
                bytes[i] = uint8_t(value >> (8 * i));
        }

        bool peekMagic(PStream* stream)
        {
            uint8_t bytes[4];
            uint64_t copied = 0;
            return stream->peek(bytes, sizeof(bytes), &copied) == DAZE::PE_NO_ERROR && copied == sizeof(bytes) &&
                   std::memcmp(bytes, kMagic, sizeof(kMagic)) == 0;
        }

        // Moves forward by count bytes in pieces the stream accepts.
        bool skipForward(PStream* stream, uint64_t count)
        {
            while (count != 0)
            {
                const uint64_t piece = count < kMaxSkipPiece ? count : kMaxSkipPiece;
                if (!stream->skip(piece))
                    return false;
                count -= piece;
            }
            return true;
        }

        // Reads size bytes into a new PMalloc buffer (at least one byte long). With exact set, a stream
        // that ends sooner fails (null); otherwise what arrived is kept and its length reported. A
        // stream that knows its size is checked before anything is allocated; for one that does not,
        // the buffer grows with the data, so memory stays within twice what was read.
        void* readBlock(PStream* stream, uint64_t size, bool exact, uint64_t& got)
        {
            got = 0;
            const uint64_t left = bytesLeft(stream);
            if (left != UINT64_MAX)
            {
                if (size > left)
                {
                    if (exact)
                        return nullptr;
                    size = left;
                }
                auto* buffer = static_cast<uint8_t*>(DAZE::PMalloc(size != 0 ? size : 1));
                if (buffer == nullptr)
                    return nullptr;
                got = readFully(stream, buffer, size);
                if (exact && got != size)
                {
                    DAZE::PFree(buffer);
                    return nullptr;
                }
                return buffer;
            }

            uint64_t capacity = size < kFirstReadPiece ? size : kFirstReadPiece;
            auto* buffer = static_cast<uint8_t*>(DAZE::PMalloc(capacity != 0 ? capacity : 1));
            if (buffer == nullptr)
                return nullptr;
            while (got < size)
            {
                if (got == capacity)
                {
                    const uint64_t grown = capacity <= size / 2 ? capacity * 2 : size;
                    auto* larger = static_cast<uint8_t*>(DAZE::PRealloc(buffer, grown));
                    if (larger == nullptr)
                    {
                        DAZE::PFree(buffer);
                        got = 0;
                        return nullptr;
                    }
                    buffer = larger;
                    capacity = grown;
                }
                const uint64_t n = stream->read(buffer + got, capacity - got);
                if (n == 0)
                    break;
                got += n;
            }
            if (exact && got != size)
            {
                DAZE::PFree(buffer);
                got = 0;
                return nullptr;
            }
            return buffer;
        }

        uint64_t roundUpToBlock(uint64_t value)
        {
            return (value + (uioSFBCFile::kBlockAlignment - 1)) & ~(uioSFBCFile::kBlockAlignment - 1);
        }

        bool writeZeros(PStream* output, uint64_t count)
        {
            static constexpr uint8_t s_zeros[4096] = {};
            while (count != 0)
            {
                const uint64_t piece = count < sizeof(s_zeros) ? count : sizeof(s_zeros);
                if (!output->write(s_zeros, piece))
                    return false;
                count -= piece;
            }
            return true;
        }

        // The refusal of a header: no descriptor is left for a caller to use.
        uint32_t refuse(uioSSFBCFileHeader& header, uint32_t result)
        {
            header.count = 0;
            header.descriptors.clear();
            return result;
        }
    }

    uioSFBCFile::~uioSFBCFile() { clear(); }

    bool uioSFBCFile::s_isSFBC(PStream* stream) { return stream != nullptr && peekMagic(stream); }

    uint32_t uioSFBCFile::s_readHeaderSize(PStream* stream)
    {
        if (stream == nullptr || !peekMagic(stream))
            return 0;
        uint32_t magic = 0;
        uint32_t headerSize = 0;
        if (!readU32(stream, magic) || !readU32(stream, headerSize))
            return 0;
        return headerSize;
    }

    uint32_t uioSFBCFile::s_readHeader(PStream* stream, uioSSFBCFileHeader& header)
    {
        header.count = 0;
        header.descriptors.clear();
        if (stream == nullptr || !peekMagic(stream))
            return kNotSFBC;

        // Where the container starts and ends, when the stream can tell.
        auto* seekable = dynamic_cast<PSeekableStream*>(stream);
        const uint64_t start = seekable != nullptr ? seekable->getPosition() : 0;
        const uint64_t end = seekable != nullptr ? seekable->getSize() : 0;

        uint32_t magic = 0;
        uint32_t headerSize = 0;
        if (!readU32(stream, magic) || !readU32(stream, headerSize) || !readU32(stream, header.version))
            return refuse(header, kTruncated);
        if (header.version != kVersion)
            return kWrongVersion;
        if (!readU32(stream, header.count))
            return refuse(header, kTruncated);
        if (header.count == 0)
            return kNoBlock;

        const uint32_t count = header.count;
        if (count > kMaxBlockCount || headerSize != kFixedHeaderSize + kDescriptorSize * count)
            return refuse(header, kCorrupt);
        const uint64_t left = bytesLeft(stream);
        if (left != UINT64_MAX)
        {
            if (uint64_t(kDescriptorSize) * count > left)
                return refuse(header, kTruncated);
            if (!header.descriptors.reserve(count))
                return refuse(header, kTruncated);
        }

        // The container's length when the stream knows it.
        const uint64_t fileSize = seekable == nullptr ? UINT64_MAX : (end > start ? end - start : 0);
        for (uint32_t i = 0; i < count; ++i)
        {
            uint8_t bytes[kDescriptorSize];
            if (readFully(stream, bytes, sizeof(bytes)) != sizeof(bytes))
                return refuse(header, kTruncated);
            uioSSFBCFileBlockDescriptor descriptor;
            descriptor.offset = decodeU64(bytes);
            descriptor.size = decodeU64(bytes + 8);
            descriptor.id = uint32_t(bytes[16]) | uint32_t(bytes[17]) << 8 | uint32_t(bytes[18]) << 16 | uint32_t(bytes[19]) << 24;
            if (descriptor.offset < headerSize)
                return refuse(header, kCorrupt);
            if (descriptor.size > fileSize || descriptor.offset > fileSize - descriptor.size)
                return refuse(header, kCorrupt);
            if (header.descriptors.push_back(descriptor) == nullptr)
                return refuse(header, kTruncated);
        }
        return headerSize;
    }

    PMemoryStream* uioSFBCFile::s_openBlock(PStream* stream, uint32_t variantId)
    {
        uioSSFBCFileHeader header;
        const uint32_t consumed = s_readHeader(stream, header);
        if (consumed < kMinHeaderSize)
            return nullptr;
        const uioSSFBCFileBlockDescriptor* found = nullptr;
        for (const uioSSFBCFileBlockDescriptor& descriptor : header.descriptors)
        {
            if (descriptor.id == variantId)
            {
                found = &descriptor;
                break;
            }
        }
        if (found == nullptr || !skipForward(stream, found->offset - consumed))
            return nullptr;
        uint64_t got = 0;
        void* buffer = readBlock(stream, found->size, true, got);
        if (buffer == nullptr)
            return nullptr;
        return new PMemoryStream(buffer, got, true, true);
    }

    bool uioSFBCFile::addBlock(PStream* source, uint64_t size, uint32_t variantId)
    {
        if (source == nullptr || m_descriptors.size() >= kMaxBlockCount)
            return false;
        for (const uioSSFBCFileBlockDescriptor& descriptor : m_descriptors)
        {
            if (descriptor.id == variantId)
                return false;
        }
        uint64_t got = 0;
        void* buffer = readBlock(source, size, false, got);
        if (buffer == nullptr)
            return false;

        const uint32_t headerPagesBefore = getHeaderSize() / kBlockAlignment;
        uioSSFBCFileBlockDescriptor descriptor;
        descriptor.offset = m_nextBlockOffset;
        descriptor.size = got;
        descriptor.id = variantId;
        if (m_descriptors.push_back(descriptor) == nullptr)
        {
            DAZE::PFree(buffer);
            return false;
        }
        if (m_blockData.push_back(buffer) == nullptr)
        {
            m_descriptors.pop_back();
            DAZE::PFree(buffer);
            return false;
        }
        m_nextBlockOffset = roundUpToBlock(descriptor.offset + got);
        // A header that grew into another page pushes every block one page further.
        if (getHeaderSize() / kBlockAlignment != headerPagesBefore)
        {
            for (uioSSFBCFileBlockDescriptor& each : m_descriptors)
                each.offset += kBlockAlignment;
            m_nextBlockOffset += kBlockAlignment;
        }
        return true;
    }

    uint32_t uioSFBCFile::writeHeader(PStream* output) const
    {
        if (output == nullptr)
            return 0;
        const uint32_t headerSize = getHeaderSize();
        uint8_t fixed[kFixedHeaderSize];
        std::memcpy(fixed, kMagic, sizeof(kMagic));
        encodeU32(fixed + 4, headerSize);
        encodeU32(fixed + 8, m_version);
        encodeU32(fixed + 12, m_descriptors.size());
        if (!output->write(fixed, sizeof(fixed)))
            return 0;
        for (const uioSSFBCFileBlockDescriptor& descriptor : m_descriptors)
        {
            uint8_t bytes[kDescriptorSize];
            encodeU64(bytes, descriptor.offset);
            encodeU64(bytes + 8, descriptor.size);
            encodeU32(bytes + 16, descriptor.id);
            if (!output->write(bytes, sizeof(bytes)))
                return 0;
        }
        return headerSize;
    }

    bool uioSFBCFile::write(PStream* output) const
    {
        const uint32_t headerSize = writeHeader(output);
        if (headerSize == 0)
            return false;
        uint64_t position = headerSize;
        for (uint32_t i = 0; i < m_descriptors.size(); ++i)
        {
            const uioSSFBCFileBlockDescriptor& descriptor = m_descriptors[i];
            if (descriptor.offset < position)
                return false;
            if (!writeZeros(output, descriptor.offset - position))
                return false;
            if (descriptor.size != 0 && !output->write(m_blockData[i], descriptor.size))
                return false;
            position = descriptor.offset + descriptor.size;
        }
        return true;
    }

    uint32_t uioSFBCFile::loadAll(PStream* stream)
    {
        clear();
        uioSSFBCFileHeader header;
        const uint32_t consumed = s_readHeader(stream, header);
        if (consumed < kMinHeaderSize)
            return 0;
        uint64_t position = consumed;
        for (const uioSSFBCFileBlockDescriptor& descriptor : header.descriptors)
        {
            // A sequential stream reads the blocks in file order; one that starts inside the previous
            // block cannot be reached.
            if (descriptor.offset < position || !skipForward(stream, descriptor.offset - position))
            {
                clear();
                return 0;
            }
            uint64_t got = 0;
            void* buffer = readBlock(stream, descriptor.size, true, got);
            if (buffer == nullptr)
            {
                clear();
                return 0;
            }
            if (m_descriptors.push_back(descriptor) == nullptr)
            {
                DAZE::PFree(buffer);
                clear();
                return 0;
            }
            if (m_blockData.push_back(buffer) == nullptr)
            {
                m_descriptors.pop_back();
                DAZE::PFree(buffer);
                clear();
                return 0;
            }
            position = descriptor.offset + descriptor.size;
        }
        m_version = header.version;
        m_nextBlockOffset = roundUpToBlock(position);
        return consumed;
    }

    void uioSFBCFile::clear()
    {
        for (void* buffer : m_blockData)
            DAZE::PFree(buffer);
        m_blockData.clear();
        m_descriptors.clear();
        m_nextBlockOffset = kBlockAlignment;
    }

    bool uioSFBCFile::s_makeVariantName(CommonCore::ccString& fileName, const char* baseName, uint32_t variantId)
    {
        const char* base = baseName != nullptr ? baseName : "";
        if (variantId == kVariantDefault)
        {
            fileName = base;
            return true;
        }
        char buffer[kVariantNameBufferSize];
        bool named = false;
        const char* name = CommonCore::ccTokenDictionaryBase<uint32_t>::valueToString(s_variantNames, variantId, &named);
        const int written = named ? std::snprintf(buffer, sizeof(buffer), "%s|%s", base, name)
                                  : std::snprintf(buffer, sizeof(buffer), "%s|%d", base, int32_t(variantId));
        if (written < 0 || size_t(written) >= sizeof(buffer))
        {
            fileName.clear();
            return false;
        }
        fileName = buffer;
        return true;
    }

    bool uioSFBCFile::s_parseVariantName(CommonCore::ccString& fileName, const char* text, uint32_t& variantId)
    {
        variantId = kVariantDefault;
        const char* whole = text != nullptr ? text : "";
        const char* bar = std::strrchr(whole, '|');
        if (bar == nullptr)
        {
            fileName = whole;
            return true;
        }
        fileName.copy(whole, uint32_t(bar - whole));

        // A decimal number, negative ones standing for the ids they were written from.
        const char* variant = bar + 1;
        const char* digit = variant[0] == '-' ? variant + 1 : variant;
        bool number = *digit != 0;
        uint64_t value = 0;
        for (const char* at = digit; *at != 0 && number; ++at)
        {
            if (*at < '0' || *at > '9')
                number = false;
            else if ((value = value * 10 + uint64_t(*at - '0')) > 0xFFFFFFFFull)
                number = false;
        }
        if (number && variant[0] == '-')
            number = value <= 0x80000000ull;
        if (number)
        {
            variantId = variant[0] == '-' ? uint32_t(0u - uint32_t(value)) : uint32_t(value);
            return true;
        }
        bool found = false;
        const uint32_t id = CommonCore::ccTokenDictionaryBase<uint32_t>::stringToValue(s_variantNames, variant, &found);
        variantId = found ? id : kVariantDefault;
        return found;
    }
}
