// PObject: the base class of every named piece of scene data. An object belongs to one database,
// is filed there under a unique name and in its type's list, carries an ordered list of user-data
// links, loads and saves itself through the scene file parsers and clones itself.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PBase.h"
#include "SceneCore/Core/PResult.h"

#include <cstddef>
#include <cstdint>

namespace CommonCore
{
    class ccReflectedTypeBuilder;
}

namespace DAZE
{
    class PDatabase;
    class PFreeList;
    class PFreeListThreadSafe;
    class PLinkHandler;
    class PLinkProxyBase;
    class PObject;
    class PParser;

    // An object's entry in its database's name index. While the entry is in no index its left link
    // points to the entry itself.
    struct PObjectHashEntry
    {
        PObjectHashEntry* left;
        PObjectHashEntry* right;
        // The parent entry; the lowest bit holds the balance.
        uintptr_t parentAndBalance;
        uint32_t hash;
        const char* name;

        PObjectHashEntry* getParent() const { return reinterpret_cast<PObjectHashEntry*>(parentAndBalance & ~uintptr_t(1)); }
        void setParent(PObjectHashEntry* parent) { parentAndBalance = reinterpret_cast<uintptr_t>(parent) | (parentAndBalance & 1u); }
        bool isInTree() const { return left != this; }
    };

    // Links of the database's chain of type sentinels and objects.
    struct PListableLinks
    {
        PListableLinks* next;
        PListableLinks* previous;
        // True for a type sentinel of the database, false for the links inside an object.
        bool isSentinel;
    };

    // One user-data link of an object.
    struct PUserDataListElement
    {
        PUserDataListElement* next;
        PObject* target;
    };

    class DAZE_API PObject : public PBase
    {
    public:
        static PElement s_element;
        // Global identifier of the attribute "id".
        static int32_t s_idAttributeId;
        // Bytes of the inline name buffer (47 characters and the terminator).
        static constexpr uint32_t kInlineNameSize = 48;
        // Bytes of the header in front of every object built by an element factory; its first word is
        // the pool the storage came from, null for the general allocator.
        static constexpr std::size_t kHeaderSize = 16;

        // Start-up: creates the process-wide user-data pool (13 when it cannot be created).
        static PResult s_initialize();
        // Shut-down: destroys the user-data pool.
        static void s_terminate();
        static PFreeListThreadSafe* s_getUserDataPool();

        // Named when the database holds no object of that name; unnamed otherwise. Not yet filed in
        // the database (PDatabase::addObject does that).
        PObject(PDatabase* database, const char* name);
        // Removes every user-data link, takes the object out of its database, frees a heap name.
        ~PObject() override;
        PObject(const PObject&) = delete;
        PObject& operator=(const PObject&) = delete;

        // Storage behind a 16-byte header naming its pool (pool may be null: the general allocator).
        static void* operator new(std::size_t size, PFreeList* pool) noexcept;
        static void* operator new(std::size_t size);
        // Gives the storage back where the header says it came from.
        static void operator delete(void* object);
        // Storage of a constructor that threw (never happens here: nothing throws).
        static void operator delete(void* object, PFreeList* pool);

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;

        // ---- Virtual operations ----
        // Reads the object from the parser's current element.
        virtual PResult load(PParser* parser);
        // Writes "id" and one "USERDATA" element per user-data link.
        virtual PResult save(PParser* writer);
        // Copies this object's data into a fresh clone: user-data links and the transient flag.
        virtual PResult cloneInto(PObject* clone, PLinkHandler* handler);
        // The class's reflection record and identifier (filled when the reflected types are registered).
        virtual const void* getReflectedClass() const;
        virtual uint32_t getReflectedClassId() const;
        virtual bool isCameraOrLightType() const;
        // Removes every user-data link.
        virtual void releaseLinks();
        // Clones into a database (null: the own one) with the default link handler.
        virtual PObject* clone(PDatabase* database, PResult* result);
        virtual PResult resetState();
        virtual PResult fixup();

        // ---- Names ----
        const char* getName() const { return m_hashEntry.name; }
        PObjectHashEntry& getHashEntry() { return m_hashEntry; }
        const PObjectHashEntry& getHashEntry() const { return m_hashEntry; }
        // 1 null name, 0 already this object's name, 18 another object's; otherwise renames and refiles.
        PResult setName(const char* name);
        // For an object not yet filed: 5 when filed, 1 null name, 18 (with check) name taken.
        PResult setNameUnlinked(const char* name, bool check);
        static const char* getObjectBeingLoadedName();
        // True when the name lives in the inline buffer.
        bool hasInlineName() const { return m_hashEntry.name == m_inlineName; }

        PDatabase* getDatabase() const { return m_database; }
        PObject* getOwnerObject() const { return m_ownerObject; }
        void setOwnerObject(PObject* owner) { m_ownerObject = owner; }
        bool isTransient() const { return m_isTransient; }
        void setIsTransient(bool transient) { m_isTransient = transient; }
        PListableLinks& getListableLinks() { return m_listable; }
        bool isListed() const { return m_listable.next != nullptr; }
        // The object whose listable links or name entry these are.
        static PObject* s_fromListableLinks(PListableLinks* links);
        static PObject* s_fromHashEntry(PObjectHashEntry* entry);

        // ---- User data ----
        // 13 when no node can be had; otherwise the handler's link result.
        PResult addUserData(PObject* target, PLinkHandler* handler);
        // 19 when no node holds target; otherwise the clear-link result.
        PResult removeUserData(PObject* target);
        PObject* getUserData(const PElement* element) const;
        PObject* getFirstUserData() const;
        PObject* getNextUserData(const PObject* target) const;
        // Removes every node whose target is unresolved.
        void pruneUserData();
        PUserDataListElement* getUserDataList() const { return m_userData; }

        // Clears a link through the link resolver: for a target in another database drops one
        // dependency reference each way; empties the proxy. 1 for a null object.
        static PResult clearLink(PObject* object, PLinkProxyBase* proxy);

        // ---- Cloning and saving ----
        PObject* cloneToDatabase(PDatabase* database, PLinkHandler* handler, PResult* result, const char* name);
        // Nothing for a transient object; otherwise begin, save, end.
        PResult saveElement(PParser* writer);
        // Declares the elements of PObject and "USERDATA" in a writer schema.
        template <typename Schema>
        static PResult addToSchema(Schema* schema);

        // ---- Memory accounting ----
        void addMemoryUsage(uint64_t instanceSize, uint64_t& total) const;
        static void addStringMemoryUsage(const char* text, uint64_t& total);

        // Reflection records, set by the registration of the reflected scene types.
        static const void* s_reflectedClass;
        static uint32_t s_reflectedClassId;
        // Files the reflected class of scene objects with its fields (defined with the reflected types).
        static void s_registerReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    protected:
        // Stores a name (inline, in the string heap or the placeholder by pointer); 13 when the
        // heap refuses. The old name is not freed.
        PResult storeName(const char* name, const char* tag);

    private:
        friend class PDatabase;
        void freeHeapName(const char* name);
        bool isHeapName(const char* name) const;

        PObjectHashEntry m_hashEntry;
        PListableLinks m_listable;
        PDatabase* m_database;
        PUserDataListElement* m_userData = nullptr;
        PObject* m_ownerObject = nullptr;
        char m_inlineName[kInlineNameSize];
        bool m_isTransient = false;
    };

    // The user-data element "USERDATA" with its attribute "object".
    struct DAZE_API PUserDataElement
    {
        static PElement s_element;
        static int32_t s_objectAttributeId;
    };

    template <typename Schema>
    PResult PObject::addToSchema(Schema* schema)
    {
        PResult result = schema->addElement(&s_element);
        if (result == PE_NO_ERROR)
            result = schema->addElement(&PUserDataElement::s_element);
        return result;
    }
}
