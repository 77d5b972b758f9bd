// ccLibValues: the memory forms of library object members (texts, names, keys, owned and linked objects,
// arrays, collections with their name or key index) and the operations that edit them at run time.
#pragma once

#include "Common/CommonCore/ccAVLTree.h"
#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccLibTypes.h"

#include <cstdint>

namespace CommonCore
{
    class ccLinearAllocator;
    class ccStringPool;

    // ---- Texts ----

    // A text owned by the value unless it lies in a load image.
    struct CC_API ccLibString
    {
        char* m_text = nullptr;

        const char* c_str() const { return m_text; }
    };

    // A lower-case bare file name.
    struct CC_API ccLibFileName
    {
        char* m_text = nullptr;

        const char* c_str() const { return m_text; }
    };

    // A text with its CRC-32 (0 for no text).
    struct CC_API ccLibTag
    {
        char* m_text = nullptr;
        uint32_t m_crc = 0;

        const char* c_str() const { return m_text; }
    };

    // A name by which a collection indexes its items: the index node, the name hash and the text.
    struct CC_API ccLibName : ccAVLTreeNode
    {
        uint32_t m_hash = 0;
        char* m_text = nullptr;

        ccLibName() = default;
        ccLibName(const ccLibName&) = delete;
        ccLibName& operator=(const ccLibName&) = delete;

        // Frees the old text, stores a copy of text and its hash (0 for a null text).
        void set(const char* text);
        // The text is neither null nor empty.
        bool isValid() const { return m_text != nullptr && m_text[0] != 0; }
        const char* c_str() const { return m_text; }
    };

    // A 32-bit key by which a keyed collection indexes its items.
    struct CC_API ccLibKey : ccAVLTreeNode
    {
        uint32_t m_key = 0;

        ccLibKey() = default;
        ccLibKey(const ccLibKey&) = delete;
        ccLibKey& operator=(const ccLibKey&) = delete;
    };

    // The setters of the text forms. Old texts are freed through the library free hook, new copies come
    // from the library allocation hook.
    class CC_API ccLibTypes
    {
    public:
        // Stores a copy of text (null for a null text).
        static void s_setString(ccLibString* value, const char* text);
        // Stores the pool's interned copy of text.
        static void s_setPooledString(ccLibString* value, ccStringPool* pool, const char* text);
        // As the string setters; the stored text is then lower-cased up to its first separator. False when
        // the text holds a separator.
        static bool s_setFileName(ccLibFileName* value, const char* text);
        static bool s_setPooledFileName(ccLibFileName* value, ccStringPool* pool, const char* text);
        // Stores a copy of text and its CRC.
        static void s_setTag(ccLibTag* value, const char* text);
        static void s_updateTagCRC(ccLibTag* value);
        // The destination takes the source's text and the source becomes null; with freeDestination the
        // destination's old text is freed first (otherwise it is simply dropped).
        static void s_moveString(ccLibString* destination, ccLibString* source, bool freeDestination = false);
    };

    // ---- Objects ----

    // An owned object: of exactly the item class (ccLibPtr) or of any class derived from it (ccLibPolyPtr).
    struct ccLibPtrBase
    {
        void* m_object = nullptr;
    };

    template <typename T>
    struct ccLibPtr : ccLibPtrBase
    {
        T* get() const { return static_cast<T*>(m_object); }
        T* operator->() const { return get(); }
    };

    template <typename T>
    struct ccLibPolyPtr : ccLibPtrBase
    {
        T* get() const { return static_cast<T*>(m_object); }
        T* operator->() const { return get(); }
    };

    // Either an owned object (link flag 0; null allowed) or the interned name of an object of another
    // library (link flag 1).
    struct ccLibLinkOrPtrBase
    {
        void* m_pointer = nullptr;
        uint32_t m_isLink = 0;

        bool isLink() const { return m_isLink != 0; }
        const char* getLink() const { return m_isLink != 0 ? static_cast<const char*>(m_pointer) : nullptr; }
    };

    template <typename T>
    struct ccLibLinkOrPtr : ccLibLinkOrPtrBase
    {
        T* getObject() const { return m_isLink != 0 ? nullptr : static_cast<T*>(m_pointer); }
    };

    template <typename T>
    struct ccLibLinkOrPolyPtr : ccLibLinkOrPtrBase
    {
        T* getObject() const { return m_isLink != 0 ? nullptr : static_cast<T*>(m_pointer); }
    };

    // An owned object of the item class or a derived class, which data may also give as a text that the
    // kind's resolver turns into an object. The second word holds the load state while a default is set.
    struct ccLibResolvedPtrBase
    {
        void* m_object = nullptr;
        ccLibLoadState* m_loadState = nullptr;
    };

    template <typename T>
    struct ccLibResolvedPtr : ccLibResolvedPtrBase
    {
        T* get() const { return static_cast<T*>(m_object); }
    };

    // A pointer to another object, owned by no one and never read or written.
    template <typename T>
    struct ccLibRuntimePtr
    {
        T* m_pointer = nullptr;
    };

    // ---- Arrays: exactly count items, no spare capacity; items are moved byte for byte ----

    // Items of the item class stored inline.
    struct CC_API ccLibArrayBase
    {
        uint32_t m_count = 0;
        void* m_items = nullptr;

        // Keeps the first items, destroys the fields of the items cut off and constructs the new ones.
        void resize(uint32_t count, const ccLibType* itemClass);
        // Destroys the fields of the item and closes the gap; nothing for an index out of range.
        void removeAt(uint32_t index, const ccLibType* itemClass);
        // Constructs a new item at index (clamped to the count).
        bool insertAt(uint32_t index, const ccLibType* itemClass);
        // Exchanges item index with item index + offset; false when either lies outside the array.
        bool move(uint32_t index, int32_t offset, const ccLibType* itemClass);
        void* getItem(uint32_t index, const ccLibType* itemClass) const;
    };

    template <typename T>
    struct ccLibArray : ccLibArrayBase
    {
        uint32_t size() const { return m_count; }
        T* data() const { return static_cast<T*>(m_items); }
        T& operator[](uint32_t index) const { return data()[index]; }
        T* begin() const { return data(); }
        T* end() const { return data() + m_count; }
    };

    // Owned objects of the item class or derived classes; null entries allowed.
    struct CC_API ccLibPointerArrayBase
    {
        uint32_t m_count = 0;
        void** m_items = nullptr;

        // Keeps the first pointers, destroys the objects cut off, adds null entries.
        void resize(uint32_t count, const ccLibType* itemClass);
        void push_back(void* object, const ccLibType* itemClass);
        // Moves the non-null entries to the front in order and drops the rest.
        void compact(const ccLibType* itemClass);
        // Inserts a new instance of the item class at index (clamped); false when none can be created.
        bool insertNew(uint32_t index, const ccLibType* itemClass);
        bool move(uint32_t index, int32_t offset);
    };

    template <typename T>
    struct ccLibPointerArray : ccLibPointerArrayBase
    {
        uint32_t size() const { return m_count; }
        T* operator[](uint32_t index) const { return static_cast<T*>(m_items[index]); }
    };

    // Entries that are owned objects of the item class or derived classes, or links.
    struct CC_API ccLibLinkOrPolyArrayBase
    {
        uint32_t m_count = 0;
        ccLibLinkOrPtrBase* m_entries = nullptr;

        // Keeps the first entries, destroys the owned objects cut off, adds empty entries.
        void resize(uint32_t count, const ccLibType* itemClass);
        void push_back(void* object, const ccLibType* itemClass);
        // Drops the entries whose pointer is null.
        void compact(const ccLibType* itemClass);
    };

    template <typename T>
    struct ccLibLinkOrPolyArray : ccLibLinkOrPolyArrayBase
    {
        uint32_t size() const { return m_count; }
        ccLibLinkOrPtrBase& operator[](uint32_t index) const { return m_entries[index]; }
        T* getObject(uint32_t index) const { return m_entries[index].m_isLink != 0 ? nullptr : static_cast<T*>(m_entries[index].m_pointer); }
    };

    // Plain pointers to things that are not library objects; only the buffer is owned.
    struct CC_API ccLibRawPointerArrayBase
    {
        uint32_t m_count = 0;
        void** m_items = nullptr;

        void resize(uint32_t count);
        // The new buffer comes from the image; the old one goes to the library free hook.
        void resizeInImage(ccLinearAllocator* image, uint32_t count);
    };

    template <typename T>
    struct ccLibRawPointerArray : ccLibRawPointerArrayBase
    {
        uint32_t size() const { return m_count; }
        T* operator[](uint32_t index) const { return static_cast<T*>(m_items[index]); }
    };

    // ---- Indexes ----

    // A name lookup key: hash, text and an explicit length (0: the text runs to its terminator).
    struct ccLibNameKey
    {
        uint32_t m_hash;
        const char* m_text;
        uint32_t m_length;
    };

    // Name order: hash (unsigned), then the texts byte by byte as unsigned characters (over the explicit
    // length when one is given).
    struct CC_API ccLibNameIndexTraits
    {
        using Node = ccLibName;
        static ccLibNameKey key(const ccLibName& node) { return {node.m_hash, node.m_text, 0}; }
        static bool less(const ccLibNameKey& a, const ccLibNameKey& b);
    };

    // Key order: the 32-bit key as a signed integer.
    struct ccLibKeyIndexTraits
    {
        using Node = ccLibKey;
        static int32_t key(const ccLibKey& node) { return int32_t(node.m_key); }
        static bool less(int32_t a, int32_t b) { return a < b; }
    };

    using ccLibNameIndex = ccAVLTree<ccLibNameIndexTraits>;
    using ccLibKeyIndex = ccAVLTree<ccLibKeyIndexTraits>;

    // A tree header alone, filled by run-time code.
    struct ccLibIndex
    {
        ccAVLTreeBase m_tree;
    };

    // ---- Collections: arrays whose items are also filed in an index ----

    // Inline items indexed by their name nodes. The accessor maps an item to its name node.
    struct CC_API ccLibCollectionBase
    {
        uint32_t m_count = 0;
        void* m_items = nullptr;
        ccLibNameIndex m_index;

        void* findByName(const char* name, const ccLibType* itemClass, ccLibNameAccessor accessor) const;
        // The name is compared over length bytes.
        void* findByName(const char* name, uint32_t length, const ccLibType* itemClass, ccLibNameAccessor accessor) const;
        // Appends a new item under a copy of name; null when the name is present (nothing changes).
        void* addNamed(const char* name, const ccLibType* itemClass, ccLibNameAccessor accessor);
        void removeAt(uint32_t index, const ccLibType* itemClass, ccLibNameAccessor accessor);
        void removeNamed(const char* name, const ccLibType* itemClass, ccLibNameAccessor accessor);
        // False when the new name is null or present (or the index or old name is unknown).
        bool renameAt(uint32_t index, const char* newName, const ccLibType* itemClass, ccLibNameAccessor accessor);
        bool rename(const char* oldName, const char* newName, const ccLibType* itemClass, ccLibNameAccessor accessor);
        // Files an item's name node; false for an item without a name or with a name already present.
        bool insertItem(void* item, ccLibNameAccessor accessor);
        // Take a node out of the index only.
        void unlinkItem(void* item, ccLibNameAccessor accessor);
        void unlinkNamed(const char* name, const ccLibType* itemClass, ccLibNameAccessor accessor);
        // Empties the index and files every item again, in item order; duplicates are skipped.
        void rebuildIndex(const ccLibType* itemClass, ccLibNameAccessor accessor);
    };

    template <typename T>
    struct ccLibCollection : ccLibCollectionBase
    {
        uint32_t size() const { return m_count; }
        T* data() const { return static_cast<T*>(m_items); }
        T& operator[](uint32_t index) const { return data()[index]; }
    };

    // Owned objects of the item class or derived classes, indexed by their name nodes. The objects never
    // move, so the index is never rebuilt.
    struct CC_API ccLibPointerCollectionBase
    {
        uint32_t m_count = 0;
        void** m_items = nullptr;
        ccLibNameIndex m_index;

        void* findByName(const char* name, ccLibNameAccessor accessor) const;
        void* findByName(const char* name, uint32_t length, ccLibNameAccessor accessor) const;
        // Creates an instance of objectClass under a copy of name; null when the name is present.
        void* addNew(const char* name, const ccLibType* objectClass, ccLibNameAccessor accessor);
        // Appends an existing object under a copy of name; false when the name is present.
        bool addNamed(const char* name, void* object, ccLibNameAccessor accessor);
        // Unlinks the item and destroys its object.
        void removeAt(uint32_t index, const ccLibType* itemClass, ccLibNameAccessor accessor);
        void removeNamed(const char* name, const ccLibType* itemClass, ccLibNameAccessor accessor);
        bool renameAt(uint32_t index, const char* newName, ccLibNameAccessor accessor);
        bool rename(const char* oldName, const char* newName, ccLibNameAccessor accessor);
        // Renames the item whose pointer is object; false when it is no item or the name is null or present.
        bool renameObject(void* object, const char* newName, ccLibNameAccessor accessor);
    };

    template <typename T>
    struct ccLibPointerCollection : ccLibPointerCollectionBase
    {
        uint32_t size() const { return m_count; }
        T* operator[](uint32_t index) const { return static_cast<T*>(m_items[index]); }
    };

    // Inline items indexed by their key nodes.
    struct ccLibKeyedCollectionBase
    {
        uint32_t m_count = 0;
        void* m_items = nullptr;
        ccLibKeyIndex m_index;
    };

    template <typename T>
    struct ccLibKeyedCollection : ccLibKeyedCollectionBase
    {
        uint32_t size() const { return m_count; }
        T& operator[](uint32_t index) const { return static_cast<T*>(m_items)[index]; }
    };

    // Owned objects indexed by their key nodes.
    struct ccLibKeyedPointerCollectionBase
    {
        uint32_t m_count = 0;
        void** m_items = nullptr;
        ccLibKeyIndex m_index;
    };

    template <typename T>
    struct ccLibKeyedPointerCollection : ccLibKeyedPointerCollectionBase
    {
        uint32_t size() const { return m_count; }
        T* operator[](uint32_t index) const { return static_cast<T*>(m_items[index]); }
    };
}
