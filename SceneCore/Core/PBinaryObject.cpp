// Binary objects: an opaque block of bytes, its ownership, and its file form ("binaryDataSize" and one
// "BINARYDATA" block of bytes).
#include "SceneCore/Core/PBinaryObject.h"

#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PParser.h"

#include <cstring>
#include <new>

namespace DAZE
{
    int32_t PBinaryObject::s_binaryDataSizeAttributeId = 0;

    namespace
    {
        PAttributeDefinition s_binaryObjectAttributes[] = {
            {"binaryDataSize", &PBinaryObject::s_binaryDataSizeAttributeId, PAT_INT32},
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
    }

    PElement PBinaryObject::s_element("BINARYOBJECT", &PBinaryObject::s_create, &PObject::s_element, s_binaryObjectAttributes, 1, 0);
    PElement PBinaryObject::BinaryDataElement::s_element("BINARYDATA", nullptr, nullptr, nullptr, 0, 0);

    PBinaryObject::PBinaryObject(PDatabase* database, const char* name) : PObject(database, name) {}

    PBinaryObject::~PBinaryObject() { clearData(); }

    PObject* PBinaryObject::s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
    {
        return new (pool) PBinaryObject(database, name);
    }

    void PBinaryObject::s_enablePooledAllocation() { s_element.enablePooledAllocation(sizeof(PBinaryObject), kInstancesPerBlock); }

    PElement* PBinaryObject::getElement() const { return &s_element; }

    bool PBinaryObject::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    void PBinaryObject::clearData()
    {
        if (m_ownsData)
            PFree(m_data);
        m_data = nullptr;
        m_size = 0;
        m_ownsData = false;
    }

    PResult PBinaryObject::setData(uint32_t size, void* data, bool ownsData)
    {
        // Giving the object its own owned buffer again keeps it.
        if (data != nullptr && data == m_data)
        {
            m_size = size;
            m_ownsData = ownsData;
            return PE_NO_ERROR;
        }
        clearData();
        if (data != nullptr)
        {
            m_data = data;
            m_size = size;
            m_ownsData = ownsData;
            return PE_NO_ERROR;
        }
        if (size == 0)
            return PE_NO_ERROR;
        m_data = PMalloc(size);
        if (m_data == nullptr)
            return PE_OUT_OF_MEMORY;
        m_size = size;
        m_ownsData = true;
        return PE_NO_ERROR;
    }

    PResult PBinaryObject::readBytes(PParser* parser)
    {
        const uint32_t size = m_size;
        uint32_t capacity = 0;
        uint32_t done = 0;
        while (done < size)
        {
            const uint32_t step = size - done < kLoadChunkSize ? size - done : kLoadChunkSize;
            if (done + step > capacity)
            {
                // Doubling, capped at the size: the buffer stays within twice the bytes read.
                uint64_t grown = capacity == 0 ? step : uint64_t(capacity) * 2;
                if (grown < uint64_t(done) + step)
                    grown = uint64_t(done) + step;
                if (grown > size)
                    grown = size;
                void* buffer = PRealloc(m_data, static_cast<std::size_t>(grown));
                if (buffer == nullptr)
                    return PE_OUT_OF_MEMORY;
                m_data = buffer;
                capacity = static_cast<uint32_t>(grown);
            }
            const PResult result = parser->readData(kUCharDataType, static_cast<unsigned char*>(m_data) + done, step);
            if (result != PE_NO_ERROR)
                return result;
            done += step;
        }
        return PE_NO_ERROR;
    }

    PResult PBinaryObject::load(PParser* parser)
    {
        int32_t storedSize = 0;
        if (!parser->getAttribute(s_binaryDataSizeAttributeId, &storedSize))
            return PE_CORRUPT_DATA;
        clearData();
        const uint32_t size = static_cast<uint32_t>(storedSize);
        // Every byte takes at least one byte of the file: a size beyond what is left is corrupt.
        if (size > bytesLeft(parser->getStream()))
            return PE_CORRUPT_DATA;

        PResult result = PObject::load(parser);
        if (result != PE_NO_ERROR)
            return result;
        if (size == 0)
            return PE_NO_ERROR;
        if (parser->getCurrentElement() != &BinaryDataElement::s_element)
            return PE_CORRUPT_DATA;
        // The buffer is owned from the start and grows while the bytes are read.
        m_ownsData = true;
        m_size = size;
        result = readBytes(parser);
        if (result != PE_NO_ERROR)
        {
            clearData();
            return result;
        }
        parser->nextElement(true);
        parser->nextElement(true);
        return PE_NO_ERROR;
    }

    PResult PBinaryObject::save(PParser* writer)
    {
        const int32_t size = static_cast<int32_t>(m_size);
        PResult result = writer->writeAttribute(s_binaryDataSizeAttributeId, PAT_INT32, &size);
        if (result != PE_NO_ERROR)
            return result;
        result = PObject::save(writer);
        if (result != PE_NO_ERROR || m_size == 0)
            return result;
        result = writer->beginElement(&BinaryDataElement::s_element);
        if (result == PE_NO_ERROR)
            result = writer->writeData(kUCharDataType, m_data, m_size);
        if (result == PE_NO_ERROR)
            result = writer->endElement();
        return result;
    }

    PResult PBinaryObject::cloneInto(PObject* clone, PLinkHandler* handler)
    {
        PResult result = PObject::cloneInto(clone, handler);
        if (result != PE_NO_ERROR)
            return result;
        auto* target = static_cast<PBinaryObject*>(clone);
        if (target == this)
            return PE_NO_ERROR;
        target->clearData();
        if (m_size == 0)
            return PE_NO_ERROR;
        result = target->setData(m_size, nullptr, true);
        if (result != PE_NO_ERROR)
            return result;
        std::memcpy(target->m_data, m_data, m_size);
        return PE_NO_ERROR;
    }
}
