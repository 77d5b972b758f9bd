// PStream: the scene core's abstract byte stream (read, skip, write, peek, close, size, position,
// seek), with its name and path, and PStream::readAll, which reads a whole stream into one block.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PStream
    {
    public:
        // Chunk size of readAll.
        static constexpr uint32_t kReadAllChunkSize = 2048;

        PStream(const PStream&) = delete;
        PStream& operator=(const PStream&) = delete;
        // Returns the name and path copies to the string heap.
        virtual ~PStream();

        // Copies up to count bytes; returns the number copied, 0 at the end.
        virtual uint64_t read(void* buffer, uint64_t count) = 0;
        // Moves forward by count bytes; false when that many could not be skipped.
        virtual bool skip(uint64_t count) = 0;
        virtual bool write(const void* data, uint64_t count) = 0;
        // Copies up to count bytes without moving; reports the number copied. PE_INSUFFICIENT_DATA
        // when fewer than count bytes were available.
        virtual PResult peek(void* buffer, uint64_t count, uint64_t* copied) = 0;
        virtual bool close() = 0;
        // Whether the stream is usable.
        virtual bool isOpen() = 0;
        virtual uint64_t getSize() = 0;
        virtual uint64_t getPosition() = 0;
        // Origin 0: from the start, 1: from the position, 2: back from the end. The new position is
        // stored at the address when one is given.
        virtual bool seek(int64_t offset, uint64_t* newPosition, uint32_t origin) = 0;

        // Null when no name (or path) was given or it was empty.
        const char* getName() const { return m_name; }
        const char* getPath() const { return m_path; }
        bool isReadStream() const { return m_readFlag != 0; }

        // Replaces the name with a string-heap copy of the text (null for a null or empty text).
        void setName(const char* name);

        // Reads the rest of the stream in 2048-byte chunks into one PMalloc block, which the caller frees
        // with PFree. With addTerminator one zero byte follows the data, two when wide is set as well.
        // The size, terminators included, is stored at the address when one is given. Null when memory
        // runs out (every chunk is then freed); an empty stream still gives a block.
        static void* readAll(PStream* stream, uint64_t* size, bool addTerminator, bool wide);

    protected:
        PStream();
        PStream(const char* name, const char* path, bool readFlag);

    private:
        static char* copyText(const char* text);
        static void freeText(char* text);

        char* m_name = nullptr;
        char* m_path = nullptr;
        uint8_t m_readFlag = 0;
    };
}
