// PElement: the element type of a scene-core class and scene-file tag, with the process-wide
// registry of element types (name index, prime type identifiers, listable table, attribute table).
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace DAZE
{
    class PDatabase;
    class PElement;
    class PFreeList;
    class PObject;

    // Value types of element attributes.
    enum PAttributeType : uint32_t
    {
        PAT_INT32 = 1,  // 32-bit signed integer
        PAT_STRING = 2, // text
        PAT_FLOAT = 3,  // 32-bit float
        PAT_FLOAT2 = 4, // two 32-bit floats (8 bytes)
        PAT_FLOAT3 = 5, // three 32-bit floats (12 bytes)
        PAT_FLOAT4 = 6, // four 32-bit floats (16 bytes)
        PAT_LINK = 7,   // the name of another object, resolved through a link handler
        PAT_INT64 = 8,  // 64-bit integer
    };

    // One attribute of a class's file format, in the class's static array. Registration writes the
    // attribute's global identifier into the variable that id points to.
    struct PAttributeDefinition
    {
        const char* name;
        int32_t* id;
        uint32_t type;
    };

    // One entry of the listable table: a type derived from PObject and its depth in the type tree.
    struct PListableEntry
    {
        PElement* element;
        uint32_t depth;
    };

    class DAZE_API PElement
    {
    public:
        // Builds an object of the element's type for a database; pool is the database's pool for
        // the type or null. Returns the object or null.
        using Factory = PObject* (*)(PFreeList* pool, PElement* element, PDatabase* database, const char* name);

        // Objects per pool block unless set otherwise.
        static constexpr uint32_t kDefaultInstancesPerBlock = 20;
        // Most entries of the placed-last list.
        static constexpr uint32_t kMaxPlacedLast = 10;

        // Registers a type: gives its attributes their global identifiers, files a new name in the
        // name index (the first registration of a name keeps it) and links the type into the registry.
        // classSize is the size of the type's class (0: not given), the instance size its objects
        // need when the type is given a pool by name.
        PElement(const char* name, Factory factory, PElement* parent, PAttributeDefinition* attributes, int32_t attributeCount,
                 uint32_t flags, uint32_t classSize = 0);
        // A type without name, factory or attributes (the root type and internal record types).
        explicit PElement(PElement* parent);
        // Takes the type out of the name index and the registry.
        ~PElement();
        PElement(const PElement&) = delete;
        PElement& operator=(const PElement&) = delete;

        // Builds an object of this type for a database through the factory, in the database's pool
        // of the type when the type is pooled. 7 without a factory, 13 when the factory fails.
        PObject* createObject(PDatabase* database, const char* name, PResult* result);
        // Adds one block of count objects to the database's pool of this pooled type (not for ".sle"
        // databases). 13 when the pool or the block cannot be had.
        PResult reservePool(PDatabase* database, uint32_t count);

        // Start-up only: objects of this type come from pools of instanceSize bytes each,
        // instancesPerBlock to a block. Registers the type again when it is not registered.
        void enablePooledAllocation(uint32_t instanceSize, uint32_t instancesPerBlock);
        // Files the type in the name index and the registry list where it is missing.
        void registerElement();

        // True when this type is the other or derives from it: one modulo of the type product by
        // the other's prime. A type without a prime (registry not initialised) is no type of anything.
        bool isTypeOf(const PElement* other) const;
        // The first definition named exactly name in this type's array, then the parent's, up the
        // chain; null when none or name is null.
        const PAttributeDefinition* findAttribute(const char* name) const;
        // False when another definition of this type or an ancestor has the same name as the given
        // one (each clash is reported to the debug trace).
        bool checkAttributeInheritance(const PAttributeDefinition& definition) const;

        // The element registered under name; the end tag "/" for any name beginning with '/'; null
        // for a null or unknown name.
        static PElement* tokeniseElement(const char* name);
        // The definition of a global attribute identifier; null outside the attribute table.
        static const PAttributeDefinition* s_getAttribute(int32_t id);
        // The number of global attribute identifiers given so far (identifiers 1 to this count).
        static int32_t s_getAttributeCount();
        // The number of registered elements that have a name.
        static uint32_t countNamedElements();
        // Checks every definition of every type; also false when a definition has no name.
        static bool checkAllAttributeInheritance();

        // Start-up steps, in this order; each may run again after further registrations. Result 13
        // when a table cannot be allocated.
        static PResult assignTypeIds();
        static PResult buildListableTable();
        static PResult buildAttributeTable();
        // Shut-down: frees the attribute table and the listable table.
        static void freeTables();

        // Orders a type after its siblings in the listable table (taking effect at the next
        // buildListableTable). False when the list is full or the type is null or already listed.
        static bool addPlacedLast(PElement* element);

        // The name hash of element and object names: h = 1973, then h = h * 33 + (c & 31) per byte.
        static uint32_t hashName(const char* name);

        // Registry state.
        static PElement* getFirstElement();
        static uint32_t getElementCount();
        static const PListableEntry* getListableTable();
        static uint32_t getListableCount();
        // The end-tag element "/".
        static PElement* getEndTagElement();

        PElement* getNext() const { return m_next; }
        PElement* getParent() const { return m_parent; }
        Factory getFactory() const { return m_factory; }
        uint32_t getInstanceSize() const { return m_instanceSize; }
        // The size of the type's class as registered; 0 when the registration did not give it.
        uint32_t getClassSize() const { return m_classSize; }
        uint32_t getInstancesPerBlock() const { return m_instancesPerBlock; }
        const PAttributeDefinition* getAttributes() const { return m_attributes; }
        int32_t getAttributeCount() const { return m_attributeCount; }
        uint32_t getFlags() const { return m_flags; }
        int32_t getListableIndex() const { return m_listableIndex; }
        uint32_t getPoolIndex() const { return m_poolIndex; }
        const char* getPoolName() const { return m_poolName; }
        uint32_t getPrime() const { return m_prime; }
        uint64_t getTypeProduct() const { return m_typeProduct; }
        uint32_t getNameHash() const { return m_nameEntry.hash; }
        const char* getName() const { return m_nameEntry.name; }

    private:
        // Entry of the name index (a balanced tree ordered by hash, then by the name's bytes).
        struct NameEntry
        {
            PElement* left;
            PElement* right;
            int32_t height; // of the subtree; 0 while the element is in no index
            uint32_t hash;
            const char* name;
        };

        friend struct PElementNameIndex;
        void linkIntoRegistry();

        PElement* m_next = nullptr;
        PElement* m_parent = nullptr;
        Factory m_factory = nullptr;
        uint32_t m_instanceSize = 0;
        uint32_t m_classSize = 0;
        uint32_t m_instancesPerBlock = kDefaultInstancesPerBlock;
        PAttributeDefinition* m_attributes = nullptr;
        int32_t m_attributeCount = 0;
        uint32_t m_flags = 0;
        int32_t m_listableIndex = -1;
        uint32_t m_poolIndex = UINT32_MAX;
        const char* m_poolName = nullptr;
        uint32_t m_prime = 0;
        // The product of the primes of this type and its ancestors; the type's height during assignTypeIds.
        uint64_t m_typeProduct = 0;
        NameEntry m_nameEntry{};
    };
}
