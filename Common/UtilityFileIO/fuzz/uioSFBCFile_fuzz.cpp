// libFuzzer target of the block container reader: the input is read as a container through a memory
// stream (which knows its size) and through a forward-only stream (which does not): its header, each of
// its blocks by variant id, and the whole container, which is then written and read back.
#include "Common/UtilityFileIO/uioSFBCFile.h"

#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/DAZEStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
    // Inputs beyond this size add nothing the smaller ones do not cover.
    constexpr size_t kMaxInputSize = 1u << 20;

    // A forward-only stream over the input that cannot tell its size.
    class ForwardStream : public DAZE::PStream
    {
    public:
        ForwardStream(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

        uint64_t read(void* buffer, uint64_t size) override
        {
            // Pieces of at most 1000 bytes, as a stream arriving in parts.
            uint64_t n = m_size - m_position;
            n = n < size ? n : size;
            n = n < 1000 ? n : 1000;
            if (n != 0)
                std::memcpy(buffer, m_data + m_position, n);
            m_position += n;
            return n;
        }
        bool skip(uint64_t count) override
        {
            if (count > m_size - m_position)
            {
                m_position = m_size;
                return false;
            }
            m_position += count;
            return true;
        }
        bool write(const void*, uint64_t) override { return false; }
        DAZE::PResult peek(void* buffer, uint64_t size, uint64_t* copied) override
        {
            uint64_t n = m_size - m_position;
            n = n < size ? n : size;
            if (n != 0)
                std::memcpy(buffer, m_data + m_position, n);
            *copied = n;
            return n == size ? DAZE::PE_NO_ERROR : DAZE::PE_INSUFFICIENT_DATA;
        }
        bool close() override { return true; }
        bool isOpen() override { return true; }

    private:
        const uint8_t* m_data;
        size_t m_size;
        size_t m_position = 0;
    };

    void readOneWay(DAZE::PStream* (*make)(const uint8_t*, size_t, void*), const uint8_t* data, size_t size)
    {
        alignas(16) unsigned char
            storage[sizeof(DAZE::PMemoryStream) > sizeof(ForwardStream) ? sizeof(DAZE::PMemoryStream) : sizeof(ForwardStream)];
        DAZE::PStream* stream = make(data, size, storage);
        Korrin::uioSSFBCFileHeader header;
        const uint32_t headerSize = Korrin::uioSFBCFile::s_readHeader(stream, header);
        if (headerSize >= Korrin::uioSFBCFile::kMinHeaderSize && header.descriptors.size() != header.count)
            std::abort();
        stream->~PStream();

        // Every id the header names, and one it may not.
        uint32_t ids[4] = {0, 1001, 1002, 7};
        uint32_t idCount = 4;
        for (uint32_t i = 0; i < header.descriptors.size() && i < 4; ++i)
            ids[i] = header.descriptors[i].id;
        for (uint32_t i = 0; i < idCount; ++i)
        {
            stream = make(data, size, storage);
            DAZE::PMemoryStream* block = Korrin::uioSFBCFile::s_openBlock(stream, ids[i]);
            if (block != nullptr && block->size() > size)
                std::abort();
            delete block;
            stream->~PStream();
        }

        stream = make(data, size, storage);
        Korrin::uioSFBCFile file;
        if (file.loadAll(stream) != 0)
        {
            // What was loaded is written and read again to the same content.
            DAZE::PMemoryStream out(0, false);
            if (!file.write(&out))
                std::abort();
            DAZE::PMemoryStream again(out.getBuffer(), out.size(), false, true);
            Korrin::uioSFBCFile reloaded;
            if (reloaded.loadAll(&again) == 0 || reloaded.getBlockCount() != file.getBlockCount())
                std::abort();
            for (uint32_t i = 0; i < file.getBlockCount(); ++i)
            {
                const uint64_t blockSize = file.getDescriptor(i).size;
                if (reloaded.getDescriptor(i).size != blockSize ||
                    std::memcmp(reloaded.getBlockData(i), file.getBlockData(i), blockSize) != 0)
                    std::abort();
            }
        }
        stream->~PStream();
    }

    DAZE::PStream* makeMemory(const uint8_t* data, size_t size, void* storage)
    {
        return new (storage) DAZE::PMemoryStream(const_cast<uint8_t*>(data), size, false, true);
    }

    DAZE::PStream* makeForward(const uint8_t* data, size_t size, void* storage) { return new (storage) ForwardStream(data, size); }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInputSize)
        return 0;
    readOneWay(&makeMemory, data, size);
    readOneWay(&makeForward, data, size);
    return 0;
}
