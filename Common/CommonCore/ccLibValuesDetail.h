// ccLibValuesDetail: helpers shared by the sources of the library value forms and their field-type
// records (text copies, scratch texts, placing objects in the load image, reading object elements).
// Not for use outside those sources.
#pragma once

#include "Common/CommonCore/ccLibTypes.h"

#include <cstdint>

namespace CommonCore
{
    class ccLinearAllocator;

    namespace ccLibValuesDetail
    {
        inline constexpr const char* kSourceFile = "Common/CommonCore/ccLibTypes";
        // Attribute of an element that stands for a link to an object of another library.
        inline constexpr const char* kLibraryLinkAttribute = "libraryLink";

        // A copy of text (length + 1 bytes from the library allocation hook), or null for a null text.
        char* copyText(const char* text);
        // Frees text through the library free hook and clears the slot.
        void freeText(char*& text);
        // CRC-32 of the text, 0 for a null text.
        uint32_t computeTextCRC(const char* text);

        // A text buffer of a given size: on the stack when small, else from memoryAlloc.
        class ScratchText
        {
        public:
            explicit ScratchText(uint64_t size);
            ~ScratchText();
            ScratchText(const ScratchText&) = delete;
            ScratchText& operator=(const ScratchText&) = delete;

            // Null when the memory could not be had.
            char* data() { return m_text; }

        private:
            char m_local[256];
            char* m_text;
            char* m_block;
        };

        // Reads the attribute's text into the load image's string pool. False when the attribute is
        // missing or unreadable (found tells which) or the text cannot be interned.
        bool readPooledText(ccLibXmlDeserializer* reader, const char* name, const char*& pooled, bool& found);

        ccLinearAllocator* imageOf(ccLibXmlDeserializer* reader);
        // An object of the class placed in the reader's image (16-byte aligned), with its type header when
        // the class has one; null when the image is full.
        void* placeObject(ccLibXmlDeserializer* reader, const ccLibType* objectClass);
        // The class of an object held by a field whose sub-type is itemClass: from its type header when
        // the item class has one (null when the header is not registered), else the item class.
        const ccLibType* objectClass(const ccLibType* itemClass, const void* object);
        // The non-abstract class among itemClass and its descendants named by an element; null for none.
        const ccLibType* findElementClass(ccLibType* itemClass, const char* elementName);

        enum class ChildResult
        {
            Absent,
            Failed,
            Read,
        };
        // Reads the only child element of the current element as an object of a class derived from
        // itemClass into the image (no child: Absent; more than one: Failed).
        ChildResult readPolymorphicChild(ccLibXmlDeserializer* reader, ccLibType* itemClass, void*& object);

        // Writes object inside an element fieldName: its fields directly (fixed class) or inside an element
        // of its own class (polymorphic). Nothing for a null object.
        bool writeObjectElement(ccLibWriteContext* writer, const char* fieldName, const ccLibType* itemClass, const void* object,
                                bool polymorphic);
        // Writes a link: an element carrying the linked name in its "libraryLink" attribute.
        bool writeLinkElement(ccLibWriteContext* writer, const char* elementName, const char* linkName);

        // A new instance of the source object's class holding a copy of it; null for a null source.
        void* cloneObject(const ccLibType* itemClass, const void* source);

        // Items of an array field read from the field's element into the image: inline items of exactly
        // itemClass, or owned objects of itemClass and its descendants. An absent element gives no items
        // (present false); the field's element is left.
        bool readInlineItems(ccLibXmlDeserializer* reader, const char* fieldName, ccLibType* itemClass, uint32_t& count, void*& items,
                             bool& present);
        bool readPointerItems(ccLibXmlDeserializer* reader, const char* fieldName, ccLibType* itemClass, uint32_t& count, void**& items,
                              bool& present);
        bool writeInlineItems(ccLibWriteContext* writer, const char* fieldName, const ccLibType* itemClass, uint32_t count,
                              const void* items);
        bool writePointerItems(ccLibWriteContext* writer, const char* fieldName, const ccLibType* itemClass, uint32_t count,
                               void* const* items);
        void gatherInlineItems(ccLibGatherContext* context, const ccLibType* itemClass, uint32_t& count, void*& items);
        void gatherPointerItems(ccLibGatherContext* context, const ccLibType* itemClass, uint32_t& count, void**& items);
        void afterLoadInlineItems(const ccLibType* itemClass, uint32_t count, void* items, void* passObject, ccLibLoadState* context);
        void afterLoadPointerItems(const ccLibType* itemClass, uint32_t count, void** items, void* passObject, ccLibLoadState* context);
        void resetInlineItems(const ccLibType* itemClass, uint32_t count, void* items);
        void resetPointerItems(const ccLibType* itemClass, uint32_t count, void** items);
        // Destroy every item (fields, or the owned objects), free the buffer and leave no items.
        void destroyInlineItems(const ccLibType* itemClass, uint32_t& count, void*& items);
        void destroyPointerItems(const ccLibType* itemClass, uint32_t& count, void**& items);
        // Inline items resized (cut items destroyed, new ones constructed) or one removed; unchanged when the
        // buffer cannot be allocated (false) or the index is out of range.
        bool resizeInlineItems(uint32_t& count, void*& items, uint32_t newCount, const ccLibType* itemClass);
        void removeInlineItem(uint32_t& count, void*& items, uint32_t index, const ccLibType* itemClass);
        // A new inline item: its type header, then its field constructors.
        void constructItem(void* item, const ccLibType* itemClass);
        // The destination receives a copy of every source item; its own items are destroyed once the copies
        // are made (the source may share them). False, with the destination unchanged, when a buffer or an
        // object cannot be had.
        bool copyInlineItems(const ccLibType* itemClass, uint32_t sourceCount, const void* sourceItems, uint32_t& count, void*& items);
        bool copyPointerItems(const ccLibType* itemClass, uint32_t sourceCount, void* const* sourceItems, uint32_t& count,
                              void**& items);

        // The item's name or key node: through the field's name accessor, else at the key field's offset,
        // else the item itself.
        ccAVLTreeNode* nodeOf(void* item, const ccLibField* field);
    }
}
