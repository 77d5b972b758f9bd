// PBinaryObject: the scene object that carries an opaque block of bytes through a scene database (stored,
// cloned, saved and loaded like every other object). Classes of other subsystems derive from it and add
// their own attributes and a type label.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PBinaryObject : public PObject
    {
    public:
        static PElement s_element;
        static int32_t s_binaryDataSizeAttributeId;
        // Objects per pool block.
        static constexpr uint32_t kInstancesPerBlock = 100;
        // The data type id of "uchar": raw bytes.
        static constexpr uint32_t kUCharDataType = 16;
        // Bytes read per step while loading: the buffer grows with the bytes actually read.
        static constexpr uint32_t kLoadChunkSize = 64 * 1024;
        static constexpr const char* kDefaultTypeLabel = "PBinaryObject";
        // The label of the object that wraps a whole file that is no scene file.
        static constexpr const char* kDatabaseTypeLabel = "PBinaryObjectDB";

        // No data, not owned, label "PBinaryObject".
        PBinaryObject(PDatabase* database, const char* name);
        // Frees owned data, then the object part.
        ~PBinaryObject() override;
        static PObject* s_create(PFreeList* pool, PElement* element, PDatabase* database, const char* name);
        // Start-up: objects come from the element's pools, 100 to a pool block.
        static void s_enablePooledAllocation();

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;
        PResult load(PParser* parser) override;
        PResult save(PParser* writer) override;
        PResult cloneInto(PObject* clone, PLinkHandler* handler) override;

        // Frees owned data; with data given takes the pointer and the owns flag, with null data allocates
        // size bytes (contents undefined) and owns them. 13 when that allocation fails.
        PResult setData(uint32_t size, void* data, bool ownsData);
        // Frees owned data; no data, size 0, not owned.
        void clearData();

        void* getData() const { return m_data; }
        uint32_t getSize() const { return m_size; }
        bool ownsData() const { return m_ownsData; }
        const char* getTypeLabel() const { return m_typeLabel; }
        // The label is a static text; the scene core never reads it.
        void setTypeLabel(const char* label) { m_typeLabel = label; }

        // Declares "BINARYOBJECT" and "BINARYDATA" in the schema of a binary writer.
        template <typename Schema>
        static PResult addToSchema(Schema* schema);

        // The element of the data block.
        struct DAZE_API BinaryDataElement
        {
            static PElement s_element;
        };

    private:
        // Reads size bytes of "uchar" data in chunks, growing the buffer with what was read.
        PResult readBytes(PParser* parser);

        void* m_data = nullptr;
        uint32_t m_size = 0;
        bool m_ownsData = false;
        const char* m_typeLabel = kDefaultTypeLabel;
    };

    template <typename Schema>
    PResult PBinaryObject::addToSchema(Schema* schema)
    {
        PResult result = schema->addElement(&s_element);
        if (result == PE_NO_ERROR)
            result = schema->addElement(&BinaryDataElement::s_element);
        return result;
    }
}
