// uioSFBCFile: block container files (magic "SFBC"), which hold several variants of one resource as
// separate blocks chosen by a 32-bit variant id. The synchronous reader of one block or of the whole
// container, the builder and writer, and the "file|variant" names of the variants.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccVector.h"

#include <cstdint>

namespace CommonCore
{
    class ccString;
}

namespace DAZE
{
    class PStream;
    class PMemoryStream;
}

namespace Korrin
{
    // One block of a container: where it lies in the file, how long it is and which variant it holds.
    // On disk 20 bytes, packed and little-endian: offset u64, size u64, id u32.
    struct uioSSFBCFileBlockDescriptor
    {
        uint64_t offset = 0;
        uint64_t size = 0;
        uint32_t id = 0;
    };

    // A container's header as read: version, block count and the descriptors in block order.
    struct uioSSFBCFileHeader
    {
        uint32_t version = 0;
        uint32_t count = 0;
        CommonCore::ccVector<uioSSFBCFileBlockDescriptor> descriptors;
    };

    // File layout, numbers little-endian: "SFBC", header size H = 16 + 20 x N (u32), version 1 (u32),
    // block count N >= 1 (u32), N descriptors; then zero bytes up to the first block, the blocks each
    // starting at a multiple of 4096 and each followed by zero bytes up to the next.
    class CC_API uioSFBCFile
    {
    public:
        static constexpr uint32_t kVersion = 1;
        static constexpr uint32_t kFixedHeaderSize = 16;
        static constexpr uint32_t kDescriptorSize = 20;
        static constexpr uint64_t kBlockAlignment = 4096;
        // The most blocks whose header size still fits its 32-bit field.
        static constexpr uint32_t kMaxBlockCount = (0xFFFFFFFFu - kFixedHeaderSize) / kDescriptorSize;
        // The smallest header a readable container has (one block); s_readHeader's results below it
        // are refusals.
        static constexpr uint32_t kMinHeaderSize = kFixedHeaderSize + kDescriptorSize;

        // Results of s_readHeader other than a header size.
        static constexpr uint32_t kNotSFBC = 0;
        // The header has a version other than 1.
        static constexpr uint32_t kWrongVersion = 12;
        // The header counts no block.
        static constexpr uint32_t kNoBlock = 16;
        // The stored header size is not 16 + 20 x N, or a block lies inside the header or beyond the end
        // of the file.
        static constexpr uint32_t kCorrupt = 6;
        // The file ends before the descriptors its count announces.
        static constexpr uint32_t kTruncated = 17;

        // Variant ids that have names.
        static constexpr uint32_t kVariantDefault = 0;
        static constexpr uint32_t kVariantCRC = 1001;
        static constexpr uint32_t kVariantPicking = 1002;

        uioSFBCFile() = default;
        uioSFBCFile(const uioSFBCFile&) = delete;
        uioSFBCFile& operator=(const uioSFBCFile&) = delete;
        // Frees the block buffers.
        ~uioSFBCFile();

        // Whether the next four bytes are "SFBC"; nothing is consumed.
        static bool s_isSFBC(DAZE::PStream* stream);
        // 0 when the stream does not start with "SFBC" (nothing consumed); otherwise consumes the magic
        // and the header size field and returns the stored header size (0 when it cannot be read).
        static uint32_t s_readHeaderSize(DAZE::PStream* stream);
        // Reads a header from the start of a container. Returns the bytes consumed, 16 + 20 x N, on
        // success. Otherwise: kNotSFBC (nothing consumed), kWrongVersion (version stored), kNoBlock
        // (count stored), kCorrupt or kTruncated; every result below kMinHeaderSize is a refusal and
        // leaves no descriptor in the header. When the stream knows its size, the descriptor count is
        // checked against the bytes left before any descriptor is stored, and every block must end
        // inside the file; it must always start after the header.
        static uint32_t s_readHeader(DAZE::PStream* stream, uioSSFBCFileHeader& header);
        // From a stream at the start of a container: the first block with the variant id, read whole into
        // a new memory stream that owns its buffer (the caller deletes it). Null when the header is
        // refused, no block carries the id, or the file ends inside the block.
        static DAZE::PMemoryStream* s_openBlock(DAZE::PStream* stream, uint32_t variantId);

        // Reads up to size bytes of the source into a new block with the variant id, placed at the next
        // free multiple of 4096. False, the builder unchanged, when a block with the id exists, the
        // builder holds kMaxBlockCount blocks or memory runs out.
        bool addBlock(DAZE::PStream* source, uint64_t size, uint32_t variantId);
        // Writes the whole container; false when a write fails.
        bool write(DAZE::PStream* output) const;
        // Writes the magic, the header size, the version, the count and the descriptors; returns the
        // header size (16 with no block). 0 when a write fails.
        uint32_t writeHeader(DAZE::PStream* output) const;
        // Replaces the content with the container read from the stream: the header, then each block in
        // file order. Returns the header size, or 0 (the builder then empty) when the header is refused,
        // the blocks are out of order or overlap, or the file ends inside a block.
        uint32_t loadAll(DAZE::PStream* stream);
        // Frees every block and forgets the descriptors; the next block goes to 4096 again.
        void clear();

        // base, or "base|name" with the variant's name, or "base|number" for an id without one. The text
        // is formatted in 512 bytes: false, and the output emptied, when it does not fit.
        static bool s_makeVariantName(CommonCore::ccString& fileName, const char* baseName, uint32_t variantId);
        // Splits "file|variant" at the last '|': the variant is a decimal number or a variant name (case
        // ignored). Without '|' the whole text is the file name and the id 0. False, with id 0, when the
        // variant is neither a number nor a known name (the file name is still set).
        static bool s_parseVariantName(CommonCore::ccString& fileName, const char* text, uint32_t& variantId);

        uint32_t getVersion() const { return m_version; }
        uint32_t getBlockCount() const { return m_descriptors.size(); }
        const uioSSFBCFileBlockDescriptor& getDescriptor(uint32_t index) const { return m_descriptors[index]; }
        const void* getBlockData(uint32_t index) const { return m_blockData[index]; }
        uint64_t getNextBlockOffset() const { return m_nextBlockOffset; }
        // 16 + 20 x the block count.
        uint32_t getHeaderSize() const { return kFixedHeaderSize + kDescriptorSize * m_descriptors.size(); }

    private:
        uint32_t m_version = kVersion;
        CommonCore::ccVector<uioSSFBCFileBlockDescriptor> m_descriptors;
        uint64_t m_nextBlockOffset = kBlockAlignment;
        // One PMalloc buffer per block, in descriptor order.
        CommonCore::ccVector<void*> m_blockData;
    };
}
