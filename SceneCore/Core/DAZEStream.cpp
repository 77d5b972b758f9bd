// The abstract stream's name handling and the whole-stream read.
#include "SceneCore/Core/DAZEStream.h"

#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PStringHeap2.h"

#include <cstring>

namespace DAZE
{
    namespace
    {
        // One chunk of a whole-stream read: the next chunk, the bytes it holds, then the bytes.
        struct SReadChunk
        {
            SReadChunk* next;
            uint64_t count;
            uint8_t data[PStream::kReadAllChunkSize];
        };

        void freeChunks(SReadChunk* chunk)
        {
            while (chunk != nullptr)
            {
                SReadChunk* next = chunk->next;
                PFree(chunk);
                chunk = next;
            }
        }
    }

    PStream::PStream() = default;

    PStream::PStream(const char* name, const char* path, bool readFlag)
        : m_name(copyText(name)), m_path(copyText(path)), m_readFlag(readFlag ? 1 : 0)
    {
    }

    PStream::~PStream()
    {
        freeText(m_name);
        freeText(m_path);
    }

    void PStream::setName(const char* name)
    {
        char* copy = copyText(name);
        freeText(m_name);
        m_name = copy;
    }

    char* PStream::copyText(const char* text)
    {
        if (text == nullptr || text[0] == 0)
            return nullptr;
        std::size_t length = std::strlen(text);
        char* copy = static_cast<char*>(PStringHeap2::s_allocate(length + 1, "SceneCore/Core/DAZEStream", __LINE__));
        if (copy != nullptr)
            std::memcpy(copy, text, length + 1);
        return copy;
    }

    void PStream::freeText(char* text)
    {
        if (text != nullptr && PStringHeap2::s_get() != nullptr)
            PStringHeap2::s_get()->free(text);
    }

    void* PStream::readAll(PStream* stream, uint64_t* size, bool addTerminator, bool wide)
    {
        if (size != nullptr)
            *size = 0;
        if (stream == nullptr)
            return nullptr;

        SReadChunk* first = nullptr;
        SReadChunk* last = nullptr;
        uint64_t total = 0;
        for (;;)
        {
            SReadChunk* chunk = static_cast<SReadChunk*>(PMalloc(sizeof(SReadChunk)));
            if (chunk == nullptr)
            {
                freeChunks(first);
                return nullptr;
            }
            chunk->next = nullptr;
            chunk->count = stream->read(chunk->data, kReadAllChunkSize);
            if (chunk->count == 0)
            {
                PFree(chunk);
                break;
            }
            if (last != nullptr)
                last->next = chunk;
            else
                first = chunk;
            last = chunk;
            total += chunk->count;
        }

        uint64_t terminators = addTerminator ? (wide ? 2 : 1) : 0;
        uint8_t* block = static_cast<uint8_t*>(PMalloc(total + terminators));
        if (block == nullptr)
        {
            freeChunks(first);
            return nullptr;
        }
        uint64_t at = 0;
        for (SReadChunk* chunk = first; chunk != nullptr; chunk = chunk->next)
        {
            std::memcpy(block + at, chunk->data, chunk->count);
            at += chunk->count;
        }
        std::memset(block + total, 0, terminators);
        freeChunks(first);
        if (size != nullptr)
            *size = total + terminators;
        return block;
    }
}
