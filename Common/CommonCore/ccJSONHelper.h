// JSON helper: RapidJSON documents whose memory comes from the common library's allocation
// hooks, with add-or-replace setters and defaulting getters for named members of an object.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>

namespace CommonCore
{
    // The base allocator of RapidJSON's memory-pool allocator, and usable wherever RapidJSON asks
    // for an allocator class. No state: every block goes to memoryAlloc, memoryRealloc and memoryFree.
    class CC_API ccJSONAllocator
    {
    public:
        // As for RapidJSON's own allocator over the C runtime: blocks must be freed.
        static const bool kNeedFree = true;

        // Null for size 0.
        void* Malloc(size_t size);
        // A new size of 0 frees the block and gives null; the old size is not used.
        void* Realloc(void* originalPtr, size_t originalSize, size_t newSize);
        static void Free(void* ptr);
    };

    using ccJSONMemoryPoolAllocator = rapidjson::MemoryPoolAllocator<ccJSONAllocator>;
    using ccJSONValue = rapidjson::GenericValue<rapidjson::UTF8<>, ccJSONMemoryPoolAllocator>;
    using ccJSONDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, ccJSONMemoryPoolAllocator, ccJSONAllocator>;

    // Named-member access on JSON objects. The setters allocate names and texts with the
    // document's allocator, so the objects they change must belong to that document.
    class CC_API ccJSONHelper
    {
    public:
        explicit ccJSONHelper(ccJSONDocument* document) : m_document(document) {}

        // Arrays and objects may nest this deep in a parsed text; the document's own recursive
        // operations (copying, comparing, writing) then stay within the stack.
        static constexpr uint32_t kMaxParseDepth = 256;

        // Reads length bytes of JSON text into the document, replacing its content. The nesting is checked
        // before the parse, and its memory is a small multiple of the text's size. False, with a warning naming
        // the source (a file name, or null) and the reason, when the text is not JSON or nests deeper
        // than kMaxParseDepth.
        static bool parse(ccJSONDocument& document, const char* text, size_t length, const char* sourceName);

        // False when the value is not an object or the name is null.
        static bool hasMember(const ccJSONValue& object, const char* name);
        // The member's value; when there is none, a shared value reset to null on every such call
        // (one per thread): do not keep or change it.
        static ccJSONValue& getMember(ccJSONValue& object, const char* name);
        static const ccJSONValue& getMember(const ccJSONValue& object, const char* name);

        // Replace an existing member's value in place (whatever its type) or append a new member
        // under a copy of the name. Nothing happens when the value is not an object or the name is
        // null. A float is stored as a double; a text is copied (a null text as "").
        void setFloat(ccJSONValue& object, const char* name, float value);
        void setDouble(ccJSONValue& object, const char* name, double value);
        void setInt(ccJSONValue& object, const char* name, int32_t value);
        void setUint(ccJSONValue& object, const char* name, uint32_t value);
        void setBool(ccJSONValue& object, const char* name, bool value);
        void setString(ccJSONValue& object, const char* name, const char* value);

        // The value when it is of the matching kind, else the default.
        static float getFloat(const ccJSONValue& value, float defaultValue);      // a double
        static double getDouble(const ccJSONValue& value, double defaultValue);   // a double
        static int32_t getInt(const ccJSONValue& value, int32_t defaultValue);    // fits signed 32 bits
        static uint32_t getUint(const ccJSONValue& value, uint32_t defaultValue); // fits unsigned 32 bits
        static bool getBool(const ccJSONValue& value, bool defaultValue);
        static const char* getString(const ccJSONValue& value, const char* defaultValue);

    private:
        // The member's value, or null after appending a null member (null for a non-object or name).
        ccJSONValue* findOrAdd(ccJSONValue& object, const char* name);

        ccJSONDocument* m_document;
    };
}
