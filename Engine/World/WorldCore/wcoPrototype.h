// Prototypes: detached, typed snapshots of a reflected object's serialized state, as a tree of class,
// container and value nodes over one append-only store of serialized value bytes.
#pragma once

#include "Common/CommonCore/ccBufferedVector.h"
#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstddef>
#include <cstdint>

namespace DAZE
{
    class PMemoryStream;
}

namespace Korrin
{
    class ClassPrototype;
    class ContainerPrototype;
    class Prototype;
    class PrototypeValueNode;

    // What instantiation hands to class factories, and what it hands back: the objects that applying a
    // prototype took out of pointers, those of the fields it set and those held anywhere in the elements of
    // containers it refilled. The caller owns those objects and destroys them.
    struct KORRIN_API PrototypeInstantiationContext
    {
        struct ReplacedObject
        {
            void* object;
            // The object's dynamic class; null when it could not be resolved.
            const CommonCore::ccReflectedClassType* objectClass;
        };

        // Takes the object out of a pointer of that type (a pointer to a class) and lists it with its
        // dynamic class; nothing for a null pointer or a pointer to another kind. False (nothing changed)
        // when the list cannot grow.
        bool takeObject(void*& pointer, const CommonCore::ccQualifiedReflectedType& pointerType);
        // Takes out and lists every object held within a value: its own pointer, the pointers among the
        // serializable fields of a class (ancestors' included) and among the slots of a container,
        // recursively through classes and containers held by value, but not into the objects taken, which
        // their new owner disposes of. False (nothing changed) when the list cannot grow or the value nests
        // deeper than the readers go.
        bool takeHeldObjects(void* value, const CommonCore::ccQualifiedReflectedType& type);

        CommonCore::ccFactoryContext factoryContext{nullptr, nullptr};
        CommonCore::ccVector<ReplacedObject> replacedObjects;
    };

    // Base of the three node kinds. Nodes come from pools of their own kind and are destroyed only by their
    // owner (parent node or prototype).
    class KORRIN_API PrototypeNode
    {
    public:
        PrototypeNode(const PrototypeNode&) = delete;
        PrototypeNode& operator=(const PrototypeNode&) = delete;
        virtual ~PrototypeNode();

        // A copy owned by the target prototype (deep: with all children or entries); null when the target's
        // registry differs or copying fails.
        virtual PrototypeNode* clone(Prototype& target, bool deep) const = 0;
        // Moves the node's value bytes from the old data into the prototype's current data.
        virtual bool rebase(const DAZE::PMemoryStream& oldData) = 0;

        Prototype& getPrototype() const { return *m_prototype; }
        const CommonCore::ccQualifiedReflectedType& getType() const { return *m_type; }
        // Null for the root and for container entries.
        const CommonCore::ccReflectedField* getField() const { return m_field; }

        // The node itself when its type is of that kind, else null.
        PrototypeValueNode* asValue();
        const PrototypeValueNode* asValue() const;
        ClassPrototype* asClass();
        const ClassPrototype* asClass() const;
        ContainerPrototype* asContainer();
        const ContainerPrototype* asContainer() const;

        // A new node of the kind of the type (value, class or container); null for an empty type or when
        // the pool is exhausted.
        static PrototypeNode* s_create(Prototype& prototype, const CommonCore::ccQualifiedReflectedType& type,
                                       const CommonCore::ccReflectedField* field);

        // The three node pools, created together once (nothing happens when they exist); nodes cannot be
        // made without them. At shutdown each pool reports its unfreed nodes, then all are destroyed.
        static bool s_createNodePools();
        static void s_destroyNodePools();
        // Reports every pool that still has nodes in use ("Freelist for type %s has %d unfreed elements")
        // and returns the total number of such nodes.
        static uint32_t s_reportUnfreedNodes();

    protected:
        PrototypeNode(Prototype& prototype, const CommonCore::ccQualifiedReflectedType& type, const CommonCore::ccReflectedField* field);

        Prototype* m_prototype;
        // Records of the registry (a field's type, a template argument) or the prototype's root type.
        const CommonCore::ccQualifiedReflectedType* m_type;
        const CommonCore::ccReflectedField* m_field;
    };

    // A fundamental value, kept as the bytes its codec writes, in the prototype's data.
    class KORRIN_API PrototypeValueNode final : public PrototypeNode
    {
    public:
        ~PrototypeValueNode() override;

        static void* operator new(std::size_t size) noexcept;
        static void operator delete(void* block) noexcept;

        PrototypeNode* clone(Prototype& target, bool deep) const override;
        bool rebase(const DAZE::PMemoryStream& oldData) override;

        // Reads the stored value into the destination with the codec (the read context goes to the codec
        // unchanged). False without a value, without codec, or when the stored range lies outside the data.
        bool getValue(void* destination, void* readContext) const;
        // The codec copies one serialized value from the stream to the end of the data; the node then holds it.
        bool setValueFromStream(DAZE::PMemoryStream& stream);
        // Appends the other node's bytes to this prototype's data; false when the other holds no value, its
        // type id differs or its range lies outside its data.
        bool setFrom(const PrototypeValueNode& other);
        void setRaw(uint32_t size, uint32_t offset);
        // Equal sizes and, when not empty, equal bytes. A range outside the data equals nothing.
        bool equals(const PrototypeValueNode& other) const;

        bool hasValue() const { return m_size != 0; }
        uint32_t getSize() const { return m_size; }
        uint32_t getOffset() const { return m_offset; }
        // The stored bytes; null without a value or when the range lies outside the data.
        const uint8_t* getBytes() const;

    private:
        friend class PrototypeNode;
        PrototypeValueNode(Prototype& prototype, const CommonCore::ccQualifiedReflectedType& type,
                           const CommonCore::ccReflectedField* field);

        // 0: no value.
        uint32_t m_size = 0;
        uint32_t m_offset = 0;
    };

    // A class value, or a pointer to one (its dynamic class then set, or null for a null pointer), with one
    // child per serializable field it holds.
    class KORRIN_API ClassPrototype final : public PrototypeNode
    {
    public:
        using Children = CommonCore::ccBufferedVector<PrototypeNode*, 3>;

        // Destroys the children first.
        ~ClassPrototype() override;

        static void* operator new(std::size_t size) noexcept;
        static void operator delete(void* block) noexcept;

        PrototypeNode* clone(Prototype& target, bool deep) const override;
        bool rebase(const DAZE::PMemoryStream& oldData) override;

        // Adding by field name: the field of the effective class or a base, serializable, without a child
        // yet; the typed forms also require the field's type to be of their kind. Null on refusal.
        PrototypeNode* addChild(const char* fieldName);
        PrototypeValueNode* addValue(const char* fieldName);
        ClassPrototype* addClass(const char* fieldName);
        ContainerPrototype* addContainer(const char* fieldName);

        // Finding by exact field name; a child of another kind gives null for the typed forms.
        PrototypeNode* findChild(const char* fieldName);
        const PrototypeNode* findChild(const char* fieldName) const;
        PrototypeValueNode* findValue(const char* fieldName);
        const PrototypeValueNode* findValue(const char* fieldName) const;
        ClassPrototype* findClass(const char* fieldName);
        const ClassPrototype* findClass(const char* fieldName) const;
        ContainerPrototype* findContainer(const char* fieldName);
        const ContainerPrototype* findContainer(const char* fieldName) const;

        // Found, else added; a found child of another kind gives null.
        PrototypeValueNode* findOrAddValue(const char* fieldName);
        ClassPrototype* findOrAddClass(const char* fieldName);
        ContainerPrototype* findOrAddContainer(const char* fieldName);

        // A child for a field whose owner is the effective class or a base of it.
        PrototypeNode* addChildForField(const CommonCore::ccReflectedField& field);
        // Takes a node of this prototype whose field belongs to the effective class or a base and has no
        // child yet. On refusal the caller keeps the node.
        bool addChildNode(PrototypeNode* node);
        bool reserveChildren(uint32_t count);
        // Destroys the child and closes the gap; false when there is none.
        bool removeChild(const char* fieldName);
        void clearChildren();

        // Pointer nodes only: a class of the prototype's registry deriving from the type's class, or null.
        // Clears every child first.
        bool setDynamicClass(const CommonCore::ccReflectedClassType* dynamicClass);
        // An unknown id or a type that is not a class sets null.
        bool setDynamicClassById(uint32_t typeId);

        const CommonCore::ccReflectedClassType* getDynamicClass() const { return m_dynamicClass; }
        // The dynamic class when set, otherwise the class of the type; null for a null pointer.
        const CommonCore::ccReflectedClassType* getEffectiveClass() const;
        // The effective class, or the declared class of a null pointer.
        const CommonCore::ccReflectedClassType* getClass() const;
        // A pointer node without dynamic class: it has no effective class and takes no children.
        bool isNullPointer() const { return m_type->isPointer != 0 && m_dynamicClass == nullptr; }

        const Children& getChildren() const { return m_children; }
        uint32_t getChildCount() const { return m_children.size(); }
        PrototypeNode* getChild(uint32_t index) const { return m_children[index]; }

    private:
        friend class PrototypeNode;
        friend class PrototypeBuilder;
        friend class PrototypeReader;
        ClassPrototype(Prototype& prototype, const CommonCore::ccQualifiedReflectedType& type, const CommonCore::ccReflectedField* field);

        // A child for a field that the caller knows to be a serializable field of the effective class or a
        // base, without a child yet: the readers add every child of a node this way, at constant cost, and
        // check for repeated fields in one pass of their own.
        PrototypeNode* appendChildForField(const CommonCore::ccReflectedField& field);
        int32_t findChildIndex(const char* fieldName) const;
        bool hasChildForField(const CommonCore::ccReflectedField& field) const;
        const CommonCore::ccReflectedField* findAddableField(const char* fieldName, uint32_t kind) const;

        const CommonCore::ccReflectedClassType* m_dynamicClass = nullptr;
        Children m_children;
    };

    // A container: entries by slot id, sorted and unique. Slot id i has template argument (i modulo count).
    class KORRIN_API ContainerPrototype final : public PrototypeNode
    {
    public:
        struct KORRIN_API Entry
        {
            uint32_t id;
            PrototypeNode* node;

            PrototypeValueNode* asValue() const;
            ClassPrototype* asClass() const;
            ContainerPrototype* asContainer() const;
        };
        using Entries = CommonCore::ccVector<Entry>;

        // Destroys the entries first.
        ~ContainerPrototype() override;

        static void* operator new(std::size_t size) noexcept;
        static void operator delete(void* block) noexcept;

        PrototypeNode* clone(Prototype& target, bool deep) const override;
        bool rebase(const DAZE::PMemoryStream& oldData) override;

        // Adding by id (a node for the slot's template argument, inserted in id order); null on a duplicate
        // id or, for the typed forms, when the slot's type is of another kind.
        PrototypeNode* addEntry(uint32_t id);
        PrototypeValueNode* addValue(uint32_t id);
        ClassPrototype* addClass(uint32_t id);
        ContainerPrototype* addContainer(uint32_t id);

        Entry* findEntry(uint32_t id);
        const Entry* findEntry(uint32_t id) const;
        PrototypeNode* findNode(uint32_t id) const;
        PrototypeValueNode* findValue(uint32_t id) const;
        ClassPrototype* findClass(uint32_t id) const;
        ContainerPrototype* findContainer(uint32_t id) const;

        PrototypeValueNode* findOrAddValue(uint32_t id);
        ClassPrototype* findOrAddClass(uint32_t id);
        ContainerPrototype* findOrAddContainer(uint32_t id);

        // Takes a node of this prototype whose type is the slot's template argument; false on a duplicate
        // id (the caller then keeps the node).
        bool insertEntry(uint32_t id, PrototypeNode* node);
        bool removeEntry(uint32_t id);
        // Removes every entry of the element group that holds the id; true when any was removed.
        bool removeElement(uint32_t id);
        void clearEntries();

        const Entries& getEntries() const { return m_entries; }
        uint32_t getTemplateArgumentCount() const;
        // The qualified type of a slot; null when the container type has no template arguments.
        const CommonCore::ccQualifiedReflectedType* getSlotType(uint32_t id) const;

    private:
        friend class PrototypeNode;
        ContainerPrototype(Prototype& prototype, const CommonCore::ccQualifiedReflectedType& type,
                           const CommonCore::ccReflectedField* field);

        // Index of the first entry whose id is not below the id.
        uint32_t lowerBound(uint32_t id) const;

        Entries m_entries;
    };

    class KORRIN_API Prototype
    {
    public:
        // The root type is a pointer to the declared class.
        Prototype(const CommonCore::ccReflectedTypeRegistry& registry, const CommonCore::ccReflectedClassType* declaredClass);
        Prototype(const Prototype&) = delete;
        Prototype& operator=(const Prototype&) = delete;
        // Destroys the root tree, then the data.
        ~Prototype();

        static void* operator new(std::size_t size) noexcept;
        static void operator delete(void* block) noexcept;

        const CommonCore::ccReflectedClassType* declaredClass() const;
        const CommonCore::ccReflectedTypeRegistry& getRegistry() const { return *m_registry; }
        const CommonCore::ccQualifiedReflectedType& getRootType() const { return m_rootType; }

        // Null when a root exists, or when the class is not of the registry or does not derive from the
        // declared class.
        ClassPrototype* createRoot(const CommonCore::ccReflectedClassType* dynamicClass);
        ClassPrototype* getRoot() { return m_root; }
        const ClassPrototype* getRoot() const { return m_root; }

        // The value store (null only when it could not be allocated).
        DAZE::PMemoryStream* getData() { return m_data; }
        const DAZE::PMemoryStream* getData() const { return m_data; }
        uint64_t getDataSize() const;

        // A new prototype of the same registry and declared class with a deep copy of the tree.
        Prototype* clone() const;
        // Rewrites the data so that it holds each live value once, in tree order. False (nothing changed)
        // when a value range lies outside the data or memory runs out.
        bool compact();

        // A prototype of the object taken as a pointer to the class; null when the object cannot be written
        // or read back.
        static Prototype* s_createFromObject(const void* object, const CommonCore::ccReflectedClassType& classType);

        // A new object of the root's dynamic class (null for a root without one). The out pointer is cleared
        // first; after a failure it holds what was built so far, which the caller owns.
        bool instantiate(PrototypeInstantiationContext& context, void*& object) const;
        // The same, once the class with the id is known to be the declared class or one of its bases.
        bool instantiateAs(PrototypeInstantiationContext& context, void*& object, uint32_t classId) const;
        // Onto an existing object whose class is exactly the root's dynamic class.
        bool applyTo(PrototypeInstantiationContext& context, void* object, const CommonCore::ccReflectedClassType& classType) const;

        // Appends bytes to the data and reports where they went; false when the data would pass 4 GiB or
        // cannot grow.
        bool appendData(const void* bytes, uint32_t size, uint32_t& offset);
        // Appends a range of a prototype's data (this prototype's own included).
        bool appendDataFrom(const DAZE::PMemoryStream& source, uint32_t sourceOffset, uint32_t size, uint32_t& offset);

    private:
        const CommonCore::ccReflectedTypeRegistry* m_registry;
        DAZE::PMemoryStream* m_data;
        CommonCore::ccQualifiedReflectedType m_rootType;
        ClassPrototype* m_root = nullptr;
    };
}
