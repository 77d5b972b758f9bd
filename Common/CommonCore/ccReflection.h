// Run-time reflection: the type records (fundamental, container and class types with their fields),
// qualified types, value codecs, container accessors, the registry that files types by fixed id, and the
// visitor that walks an object through its reflected layout.
#pragma once

#include "Common/CommonCore/ccBufferedString.h"
#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/ccTypeName.h"
#include "Common/CommonCore/ccVector.h"

#include <cstdint>
#include <new>
#include <utility>

namespace DAZE
{
    class PMemoryStream;
}

namespace Korrin
{
    class ClassPrototype;
}

namespace CommonCore
{
    class ccContainerAccessor;
    class ccQualifiedReflectedType;
    class ccReflectedClassType;
    class ccReflectedField;
    class ccReflectedType;
    class ccReflectedTypeRegistry;

    // Source path of every allocation of the reflection records and of the instances class factories make.
    inline constexpr const char* kReflectionSourceFile = "Common/CommonCore/ccReflection";

    // A type id is a constant chosen for the type in its declaration, the same in every run and build
    // (archives name types by it); it is never computed from the name. 0 means no type.
    using ccReflectedTypeId = uint32_t;

    enum ccEReflectedTypeKind : uint32_t
    {
        ccEReflectedTypeKind_Fundamental = 0,
        ccEReflectedTypeKind_Class = 1,
        ccEReflectedTypeKind_Container = 2,
    };

    // The dictionary of an integer stored by its token names (enumerations and flag sets).
    using ccReflectionDictionary = ccTokenDictionaryBase<unsigned int>;

    // The static description of a field's type, resolved against a registry into a qualified type. The
    // name is a label only: resolution goes by id.
    struct ccQualifiedTypeDescription
    {
        uint32_t typeId;
        const char* typeName;
        uint8_t isConst;                              // the value itself (for a pointer: the pointer) is const
        uint8_t isPointer;                            // a pointer to an instance of the type
        uint8_t isPointeeConst;                       // the pointed value is const
        const ccContainerAccessor* containerAccessor; // null for every type but a container instantiation
        uint8_t enumSavedAsString;
        uint8_t bitfieldSavedAsString;
        const ccReflectionDictionary* dictionary;
    };

    // A field's type resolved against a registry: the type plus qualifiers, the container's element types
    // and the enumeration settings. Copies are deep (the template arguments are copied element by element).
    class CC_API ccQualifiedReflectedType
    {
    public:
        using TemplateArguments = ccVector<ccQualifiedReflectedType>;

        // Empty: no type, all flags clear, no accessor, no template arguments, no dictionary.
        ccQualifiedReflectedType();
        ccQualifiedReflectedType(const ccQualifiedReflectedType& other);
        ccQualifiedReflectedType(ccQualifiedReflectedType&& other) noexcept;
        ccQualifiedReflectedType& operator=(const ccQualifiedReflectedType& other);
        ccQualifiedReflectedType& operator=(ccQualifiedReflectedType&& other) noexcept;
        // Frees the template arguments recursively.
        ~ccQualifiedReflectedType();

        // One per template argument of a container; slot i of a container has argument (i modulo count).
        TemplateArguments& templateArguments();
        const TemplateArguments& templateArguments() const;

        // The type reached by following a pointer whose object has the given dynamic class: that class,
        // const as the pointee was, not a pointer, accessor and enumeration settings kept, no arguments.
        ccQualifiedReflectedType getDereferencedType(const ccReflectedClassType* dynamicClass) const;

        // Back to the empty state.
        void reset();

        const ccReflectedType* type;
        uint8_t isConst;
        uint8_t isPointer;
        uint8_t isPointeeConst;
        const ccContainerAccessor* containerAccessor;

    private:
        // The ccVector of template arguments, built in place: a ccVector member of its own element type
        // cannot be declared while this class is incomplete.
        alignas(8) unsigned char m_templateArguments[16];

    public:
        uint8_t enumSavedAsString;
        uint8_t bitfieldSavedAsString;
        const ccReflectionDictionary* dictionary;
    };

    // The static value operations of one fundamental type. Streams are the scene core's memory streams;
    // a codec treats fewer bytes read than asked, or a failed write, as failure. Every operation returns
    // true on success.
    class CC_API ccValueCodec
    {
    public:
        ccValueCodec() = default;
        ccValueCodec(const ccValueCodec&) = delete;
        ccValueCodec& operator=(const ccValueCodec&) = delete;

        // Reads one stored value into the destination. The read context is opaque here: the reference
        // codec takes it as the address of an optional list that collects the references read.
        virtual bool read(void* destination, const ccQualifiedReflectedType& type, void* readContext, DAZE::PMemoryStream* input) const = 0;
        // Writes one value at the stream's position.
        virtual bool write(const void* source, const ccQualifiedReflectedType& type, DAZE::PMemoryStream* output) const = 0;
        // Copies one stored value from the input to the output without decoding it; reports its stored size.
        virtual bool transfer(DAZE::PMemoryStream* output, DAZE::PMemoryStream* input, const ccQualifiedReflectedType& type,
                              uint32_t* byteCount) const = 0;
        // Copies the value found at the field address into the destination.
        virtual bool getValue(void* destination, const ccQualifiedReflectedType& type, const void* fieldAddress) const = 0;
        // Copies the source value into the field.
        virtual bool setValue(const void* source, const ccQualifiedReflectedType& type, void* fieldAddress) const = 0;

    protected:
        ~ccValueCodec() = default;
    };

    // Called for each element slot, in slot order; false stops the iteration.
    using ccContainerElementCallback = bool (*)(void* context, void* slot, const ccQualifiedReflectedType& slotType);
    using ccConstContainerElementCallback = bool (*)(void* context, const void* slot, const ccQualifiedReflectedType& slotType);

    // The element access of one container instantiation (one static object each), holding the
    // descriptions of its template arguments. The qualified type passed in is the container's own, whose
    // template arguments give the slot types.
    class CC_API ccContainerAccessor
    {
    public:
        ccContainerAccessor() = default;
        ccContainerAccessor(const ccContainerAccessor&) = delete;
        ccContainerAccessor& operator=(const ccContainerAccessor&) = delete;

        // 1 for ccVector and ccStaticArray, 2 for the standard pair.
        virtual uint32_t templateArgumentCount() const = 0;
        // The caller keeps the index below templateArgumentCount.
        virtual const ccQualifiedTypeDescription& templateArgument(uint32_t index) const = 0;
        // Calls the callback with each slot and its type, in slot order; false at the first false.
        virtual bool forEachElement(const void* container, const ccQualifiedReflectedType& type, ccConstContainerElementCallback callback,
                                    void* context) const = 0;
        virtual bool forEachElement(void* container, const ccQualifiedReflectedType& type, ccContainerElementCallback callback,
                                    void* context) const = 0;
        // Number of slots: the element count of a ccVector, N for a static array, 2 for a pair.
        virtual uint32_t size(const void* container) const = 0;
        // False for ccVector, true for static arrays and pairs.
        virtual bool isFixedSize() const = 0;
        // Every slot can be reached by its index: true for all three container kinds.
        virtual bool isIndexable() const = 0;
        // Address of a slot (element i; the first or second member of a pair); null for an index out of range.
        virtual void* elementAt(void* container, uint32_t index) const = 0;
        virtual const void* elementAt(const void* container, uint32_t index) const = 0;
        // A ccVector is emptied and, when its capacity is below n, reallocated to exactly n elements
        // (false when that fails); fixed containers do nothing.
        virtual bool prepare(void* container, uint32_t n) const = 0;
        // A ccVector grows when full (to max(2 x capacity, 8)), value-initialises one new element at the
        // end and returns it (null when the growth fails); fixed containers return null.
        virtual void* append(void* container) const = 0;
        // Ends the filling of one slot; nothing to do for the three container kinds.
        virtual void commit(void* container, void* slot) const = 0;

    protected:
        ~ccContainerAccessor() = default;
    };

    // The static class information of a polymorphic class: resolve asks an instance (given at the address
    // of the declared class) for the information of its own class, whose id names the dynamic class.
    class CC_API ccReflectedClassInfo
    {
    public:
        explicit constexpr ccReflectedClassInfo(uint32_t classId) : id(classId) {}
        ccReflectedClassInfo(const ccReflectedClassInfo&) = delete;
        ccReflectedClassInfo& operator=(const ccReflectedClassInfo&) = delete;

        virtual const ccReflectedClassInfo* resolve(const void* instance) const = 0;

        const uint32_t id;

    protected:
        ~ccReflectedClassInfo() = default;
    };

    // The class information of a polymorphic class T whose instances answer `getReflectedClass() const`
    // with the information of their own class (PObject and the reflected polymorphic classes do).
    template <typename T>
    class ccReflectedClassInfoOf final : public ccReflectedClassInfo
    {
    public:
        explicit constexpr ccReflectedClassInfoOf(uint32_t classId) : ccReflectedClassInfo(classId) {}

        const ccReflectedClassInfo* resolve(const void* instance) const override
        {
            return instance != nullptr ? static_cast<const T*>(instance)->getReflectedClass() : nullptr;
        }
    };

    // Handed to class factories: the address of a variable holding the target scene database (read by
    // scene-object factories), then a pointer of the caller's.
    struct ccFactoryContext
    {
        void* database;
        void* userData;
    };

    // The static factory of a class: creates a new, default-initialised instance.
    class CC_API ccReflectedClassFactory
    {
    public:
        ccReflectedClassFactory() = default;
        ccReflectedClassFactory(const ccReflectedClassFactory&) = delete;
        ccReflectedClassFactory& operator=(const ccReflectedClassFactory&) = delete;

        virtual void* create(const ccReflectedClassType& classType, const ccFactoryContext& context) const = 0;

    protected:
        ~ccReflectedClassFactory() = default;
    };

    // The factory of a default-constructible class T: the instance is allocated with memoryAlloc under the
    // reflection source path. Null when the allocation fails.
    template <typename T>
    class ccReflectedClassFactoryOf final : public ccReflectedClassFactory
    {
    public:
        constexpr ccReflectedClassFactoryOf() = default;

        void* create(const ccReflectedClassType&, const ccFactoryContext&) const override
        {
            static_assert(alignof(T) <= 16, "the memory hooks return 16-byte aligned blocks");
            void* block = memoryAlloc(sizeof(T), kReflectionSourceFile, __LINE__, nullptr);
            return block != nullptr ? static_cast<void*>(::new (block) T()) : nullptr;
        }
    };

    // Base of every type record. Records are allocated with memoryAlloc under the reflection source path
    // and destroyed by the registry that files them (or by the builder when they are refused).
    class CC_API ccReflectedType
    {
    public:
        ccReflectedType(const ccReflectedType&) = delete;
        ccReflectedType& operator=(const ccReflectedType&) = delete;
        virtual ~ccReflectedType();

        virtual ccEReflectedTypeKind getKind() const = 0;

        uint32_t id;
        ccBufferedString<32> name;
        // Set once, when the type is filed.
        ccReflectedTypeRegistry* registry;
        int32_t registryIndex;

    protected:
        ccReflectedType(uint32_t typeId, const char* typeName);
    };

    class CC_API ccReflectedFundamentalType final : public ccReflectedType
    {
    public:
        ccReflectedFundamentalType(uint32_t typeId, const char* typeName);
        ccEReflectedTypeKind getKind() const override { return ccEReflectedTypeKind_Fundamental; }

        // Static; several types may share one codec. A fundamental type without codec is never filed.
        const ccValueCodec* codec;
    };

    // A container family ("ccVector" stands for every ccVector instantiation): the element types and the
    // element access come with each qualified type that uses it.
    class CC_API ccReflectedContainerType final : public ccReflectedType
    {
    public:
        ccReflectedContainerType(uint32_t typeId, const char* typeName);
        ccEReflectedTypeKind getKind() const override { return ccEReflectedTypeKind_Container; }
    };

    class CC_API ccReflectedField
    {
    public:
        ccReflectedField();
        ccReflectedField(const ccReflectedField&) = delete;
        ccReflectedField& operator=(const ccReflectedField&) = delete;
        ~ccReflectedField();

        void* getFieldAddress(void* object) const { return static_cast<unsigned char*>(object) + offset; }
        const void* getFieldAddress(const void* object) const { return static_cast<const unsigned char*>(object) + offset; }

        ccBufferedString<32> name;
        ccQualifiedReflectedType type;
        // Byte offset of the field within an instance of its owner class.
        uint32_t offset;
        // 0 marks a field that archives and serialized walks skip.
        uint8_t isSerialized;
        ccReflectedClassType* ownerClass;
        // Position in the owner's field vector; -1 until added.
        int32_t index;
        // Number among the serializable fields of the whole hierarchy, ancestors first; -1 until the owner's
        // registration ends, and for a field that is not serializable.
        int32_t serializationIndex;
    };

    class CC_API ccReflectedClassType final : public ccReflectedType
    {
    public:
        // Called by the versioned readers when stored data of an older version is read.
        using ConversionHook = void (*)(uint32_t storedVersion, Korrin::ClassPrototype* current, Korrin::ClassPrototype* stored);

        ccReflectedClassType(uint32_t typeId, const char* typeName);
        // Destroys every field, then frees the field vector; the name goes last.
        ~ccReflectedClassType() override;
        ccEReflectedTypeKind getKind() const override { return ccEReflectedTypeKind_Class; }

        // The first field, in field order, whose name equals the text exactly; with searchParents, then the
        // parent's fields and so on up the chain. A null text matches only a field with an empty name.
        ccReflectedField* findField(const char* fieldName, bool searchParents) const;
        // The first field with that offset in the class, then in the parent, and so on up the chain.
        ccReflectedField* findFieldByOffset(uint32_t fieldOffset) const;
        ccReflectedField* findFieldBySerialIndex(int32_t serialIndex) const;
        // The other class is this class or has it among its ancestors; false for null.
        bool isBaseOf(const ccReflectedClassType* other) const;
        // This class or one of its ancestors has the id.
        bool isKindOf(uint32_t typeId) const;

        uint32_t version;
        ConversionHook conversionHook;
        // In the order the fields were added; owned.
        ccVector<ccReflectedField*> fields;
        ccReflectedClassType* parent;
        // Set for a polymorphic class: the class of an instance is asked from the instance.
        const ccReflectedClassInfo* classInfo;
        const ccReflectedClassFactory* factory;
        // Serializable fields of this class and its ancestors; set when the class's registration ends.
        uint32_t serializedFieldCount;
    };

    using ccReflectedTypeEntry = std::pair<unsigned int, ccReflectedType*>;

    // The registry's entry vector tags its blocks with this element type name.
    template <>
    struct ccTypeName<ccReflectedTypeEntry>
    {
        static const char* name_() { return "std::pair<unsigned int,struct CommonCore::ccReflectedType *>"; }
    };

    // The (id, type) pairs in registration order; the first pair with the id decides. An index by id beside
    // the pairs keeps lookups and filing at constant cost, so that registries read from archives of any size
    // are filled and searched in time proportional to their size. The registry owns every type filed in it.
    // Filled on one thread, then read without locks.
    class CC_API ccReflectedTypeRegistry
    {
    public:
        ccReflectedTypeRegistry();
        ccReflectedTypeRegistry(const ccReflectedTypeRegistry&) = delete;
        ccReflectedTypeRegistry& operator=(const ccReflectedTypeRegistry&) = delete;
        // Destroys and frees every type filed, then the entry vector.
        ~ccReflectedTypeRegistry();

        // Files the type: false for id 0, for an id already held by a type, or when the entry vector
        // cannot grow. On success the registry owns the type.
        bool registerType(ccReflectedType* type);
        // The type under the id when it is a class; null otherwise.
        ccReflectedClassType* findType(uint32_t typeId) const;
        // The type under the id, of any kind; null when absent.
        ccReflectedType* getType(uint32_t typeId) const;
        // The class itself when it has no class information; otherwise the class registered in the class's
        // own registry under the id that the object's class information resolves to (null when that id is
        // 0, absent, or not a class).
        ccReflectedClassType* resolveDynamicClass(const ccReflectedClassType* classType, const void* object) const;

        uint32_t getTypeCount() const { return m_entries.size(); }
        const ccVector<ccReflectedTypeEntry>& getEntries() const { return m_entries; }

    private:
        // The entry of the id; -1 when absent.
        int32_t findEntry(uint32_t typeId) const;
        // Makes room in the index for one more entry; false when it cannot grow.
        bool reserveIndex();

        ccVector<ccReflectedTypeEntry> m_entries;
        // Open addressing by id: entry index + 1 per slot, 0 for a free slot; the slot count is a power of two
        // and at least twice the entry count.
        ccVector<uint32_t> m_index;
    };

    // Base of the reflection walks (writers, collectors, readers). Every operation returns true to go on;
    // false stops the walk. The base versions all return true.
    class CC_API ccReflectionVisitor
    {
    public:
        // serializedOnly: fields whose isSerialized flag is 0 are skipped.
        explicit ccReflectionVisitor(bool serializedOnly);
        ccReflectionVisitor(const ccReflectionVisitor&) = delete;
        ccReflectionVisitor& operator=(const ccReflectionVisitor&) = delete;
        virtual ~ccReflectionVisitor();

        virtual bool visitFundamental(void* value, const ccQualifiedReflectedType& type);
        virtual bool endFundamental(void* value, const ccQualifiedReflectedType& type);
        virtual bool beginClass(void* object, const ccQualifiedReflectedType& type);
        virtual bool endClass(void* object, const ccQualifiedReflectedType& type);
        virtual bool beginContainer(void* container, const ccQualifiedReflectedType& type);
        virtual bool endContainer(void* container, const ccQualifiedReflectedType& type);
        virtual bool beginField(void* fieldAddress, const ccReflectedField& field, void* owner, const ccReflectedClassType& classType);
        virtual bool endField(void* fieldAddress, const ccReflectedField& field, void* owner, const ccReflectedClassType& classType);
        // object: the pointed object or null; dynamicClass: its class, null for a null pointer.
        virtual bool visitPointer(void* object, const ccQualifiedReflectedType& pointerType, const ccReflectedClassType* dynamicClass);

        // Walks an object given as a pointer to the class, so the walk starts with visitPointer and the
        // object's dynamic class.
        bool visit(void* object, const ccReflectedClassType& classType);
        // Walks any value.
        bool visitValue(void* value, const ccQualifiedReflectedType& type);
        // Walks the fields of a class value, ancestors' fields first.
        bool visitFields(void* object, const ccReflectedClassType& classType);

        bool isSerializedOnly() const { return m_serializedOnly != 0; }

    private:
        uint8_t m_serializedOnly;
    };

    class CC_API ccReflection
    {
    public:
        // Resolves the description against the registry (see the algorithm in the source). On failure the
        // output holds what was resolved before it.
        static bool s_resolveQualifiedType(ccQualifiedReflectedType& out, const ccQualifiedTypeDescription& description,
                                           const ccReflectedTypeRegistry& registry);

        // The description of a C++ type (defined in ccReflectionTypeTraits.h).
        template <typename T>
        static ccQualifiedTypeDescription s_describeType();

        // A record allocated with memoryAlloc under the reflection source path and constructed in place;
        // null when the allocation fails.
        template <typename T, typename... Args>
        static T* s_new(Args&&... args)
        {
            static_assert(alignof(T) <= 16, "the memory hooks return 16-byte aligned blocks");
            void* block = memoryAlloc(sizeof(T), kReflectionSourceFile, __LINE__, nullptr);
            return block != nullptr ? ::new (block) T(std::forward<Args>(args)...) : nullptr;
        }

        // Destroys and frees a record of s_new; null is ignored.
        template <typename T>
        static void s_delete(T* record)
        {
            if (record != nullptr)
            {
                record->~T();
                memoryFree(record, kReflectionSourceFile, __LINE__);
            }
        }
    };

    // Qualified types hold no pointer into themselves: containers may move them as plain bytes.
    template <>
    struct ccTriviallyMovable<ccQualifiedReflectedType> : std::true_type
    {
    };

    inline ccQualifiedReflectedType::TemplateArguments& ccQualifiedReflectedType::templateArguments()
    {
        return *std::launder(reinterpret_cast<TemplateArguments*>(m_templateArguments));
    }

    inline const ccQualifiedReflectedType::TemplateArguments& ccQualifiedReflectedType::templateArguments() const
    {
        return *std::launder(reinterpret_cast<const TemplateArguments*>(m_templateArguments));
    }

    static_assert(sizeof(ccQualifiedReflectedType::TemplateArguments) == 16 && alignof(ccQualifiedReflectedType::TemplateArguments) == 8,
                  "the template arguments are built in a 16-byte slot");
}
