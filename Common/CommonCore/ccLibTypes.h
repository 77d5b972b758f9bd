// ccLibTypes: the run-time descriptions of game-data library classes (ccLibType) and of their stored
// members (ccLibField), the value-kind record every field points to (ccLibFieldType), and the registries.
#pragma once

#include "Common/CommonCore/ccAVLTree.h"
#include "Common/CommonCore/ccExport.h"

#include <cstdint>

namespace CommonCore
{
    class ccLibField;
    class ccLibFieldType;
    class ccLibType;
    class ccLibXmlDeserializer;
    class ccLibXmlSerializer;
    class ccLinearAllocator;
    struct ccLibFieldAttributes;
    struct ccLibGatherContext;
    class ccLibSwap;
    struct ccLibTypeHookRecord;
    template <typename T>
    struct ccTokenDictionaryBase;

    // Versions a class or a field is read and written for. 0 in any member means no limit there.
    struct ccLibVersionRange
    {
        int32_t m_maxVersion;
        int32_t m_minVersion;
        int32_t m_versionMask;

        // False when the maximum is set and below the version, the minimum is set and above it, or the
        // mask is set and does not contain every bit of the version.
        bool isAccepted(int32_t version) const
        {
            if (m_maxVersion != 0 && m_maxVersion < version)
                return false;
            if (m_minVersion != 0 && m_minVersion > version)
                return false;
            if (m_versionMask != 0 && (m_versionMask & version) != version)
                return false;
            return true;
        }
    };

    // What a library read or an image build works with: the load image into which objects and texts are
    // placed (its string pool interns the texts), the image's gather context and its byte-swap table.
    struct ccLibLoadState
    {
        ccLinearAllocator* m_image;
        ccLibGatherContext* m_gather;
        ccLibSwap* m_swap;
    };

    // What the write walk hands to every field write: the writer and the version being written.
    struct ccLibWriteContext
    {
        ccLibXmlSerializer* m_writer;
        int32_t m_version;
    };

    // Builds an instance in place (type header included) in a buffer of the class's size.
    using ccLibConstructFunc = void (*)(void* buffer);
    // Called by the library manager with a root object and the load state while it prepares an image.
    using ccLibBinaryLoadHook = void (*)(void* rootObject, ccLibLoadState* loadState);
    // Called by the library manager with a library's data block once it is loaded.
    using ccLibAfterLoadHook = void (*)(void* data);
    // Writes a field's default into the value's storage and returns null; text kinds instead return the
    // default text and write nothing.
    using ccLibSetDefaultFunc = const char* (*)(void* value);
    // Tells whether the value equals the field's default.
    using ccLibIsDefaultFunc = bool (*)(const void* value);
    // Maps an item of a named or keyed collection to its embedded name (or key) node.
    using ccLibNameAccessor = ccAVLTreeNode* (*)(void* item);

    // The value kind of a field: one static record per kind whose operations serve every field of that
    // kind; each receives the field last and reads the sub-type, the callbacks and the flags from it.
    // Layout: the table of operations, then the kind code.
    class CC_API ccLibFieldType
    {
    public:
        // Kind codes of the kinds of the common library; scalar and enumeration kinds carry their own.
        static constexpr uint32_t kKindText = 0;
        static constexpr uint32_t kKindKey = 2;
        static constexpr uint32_t kKindObject = 13;

        explicit constexpr ccLibFieldType(uint32_t kind) : m_kind(kind) {}
        ccLibFieldType(const ccLibFieldType&) = delete;
        ccLibFieldType& operator=(const ccLibFieldType&) = delete;

        virtual bool read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const = 0;
        virtual bool write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField* field) const = 0;
        virtual void gatherPointers(void* value, ccLibGatherContext* context, const ccLibField* field) const = 0;
        virtual void afterLoad(void* value, void* passObject, ccLibLoadState* context, const ccLibField* field) const = 0;
        virtual void construct(void* value, const ccLibField* field) const = 0;
        virtual void reset(void* value, const ccLibField* field) const = 0;
        virtual void destroy(void* value, const ccLibField* field) const = 0;
        virtual void copy(const void* source, void* destination, const ccLibField* field) const = 0;
        // The first reserved query: the flag-set byte of the enumeration kinds, false for every other kind.
        virtual bool isFlagSet(const ccLibField* field) const;
        virtual bool isArray(const ccLibField* field) const;
        // Element count of an array-like value (its first 32-bit word); 0 for other kinds.
        virtual uint32_t getCount(const void* value, const ccLibField* field) const;
        // The second reserved query: the token dictionary of the enumeration kinds, null otherwise.
        virtual const ccTokenDictionaryBase<unsigned int>* getTokenDictionary(const ccLibField* field) const;

        uint32_t getKind() const { return m_kind; }

    protected:
        ~ccLibFieldType() = default;

    private:
        uint32_t m_kind;
    };

    // Node by which a type hangs in the name registry (ordered by name hash), with its key and name.
    struct ccLibTypeNameNode : ccAVLTreeNode
    {
        uint32_t m_nameHash;
        const char* m_name;
    };

    // Node by which a constructible type hangs in the type-id registry, with its key.
    struct ccLibTypeIdNode : ccAVLTreeNode
    {
        uint64_t m_typeId;
    };

    // One static record per library class. Constructing it registers the class: it links itself into the
    // registries and nothing else, so static initialisers may run in any order. Never destroyed.
    class CC_API ccLibType : public ccLibTypeNameNode, public ccLibTypeIdNode
    {
    public:
        // Bytes of the stack area in which registration builds one instance to learn the type id; a
        // larger class is built in a block of its own size.
        static constexpr uint32_t kScratchSize = 2048;

        ccLibType(const char* name, const char* xmlName, uint32_t size, ccLibConstructFunc construct, ccLibType* parent,
                  uint8_t abstract, const ccLibVersionRange& versionRange, const char* fileExtension,
                  ccLibBinaryLoadHook binaryLoadHook, ccLibTypeHookRecord* hookRecord, ccLibAfterLoadHook afterLoadHook);
        ccLibType(const ccLibType&) = delete;
        ccLibType& operator=(const ccLibType&) = delete;

        // The registered type of that name (ASCII case ignored), or null. Types are filed by the name hash
        // of ccHashedString.
        static ccLibType* s_findByName(const char* name);
        static ccLibType* s_findByHash(uint32_t hash);
        // The type whose type id is the object's first machine word, or null.
        static ccLibType* s_findByInstance(const void* object);

        // Depth-first over this type and its descendants (children in child-list order): the first type
        // whose XML name equals xmlName ignoring case.
        ccLibType* findDerivedByXmlName(const char* xmlName);
        // True when this type is other or derives from it.
        bool isKindOf(const ccLibType* other) const;

        // Allocates and constructs an instance field by field; null for an abstract type.
        void* createInstance(const char* sourceFile, uint32_t line) const;
        // Destroys the fields of the object's most derived type (own fields first, up to the root) and
        // frees the object.
        void destroyInstance(void* object, const char* sourceFile, uint32_t line) const;
        // Copies the fields, parent's first; filtered skips own fields whose flag bit 0 is set.
        void copyInstance(const void* source, void* destination, bool filtered) const;
        // Resets every field of the object's most derived type, root class first.
        void resetInstance(void* object, const char* sourceFile, uint32_t line) const;

        bool readInstance(void* object, ccLibXmlDeserializer* reader) const;
        bool writeInstance(const void* object, ccLibWriteContext* writer, bool ownElement) const;
        void gatherInstancePointers(void* object, ccLibGatherContext* context, bool recordType) const;
        void afterLoadInstance(void* object, void* passObject, ccLibLoadState* context) const;

        // Field walks without allocating or freeing the object. constructFields and resetFields go root
        // class first; destroyFields goes own fields first, then each ancestor's.
        void constructFields(void* object) const;
        void resetFields(void* object) const;
        void destroyFields(void* object) const;

        // Stores the type id in the object's first machine word.
        void setTypeHeader(void* object) const;
        // The object's most derived registered type, starting from this type.
        const ccLibType* findMostDerived(const void* object) const;

        // Links a field into the offset-sorted list; returns the field already linked at that offset
        // (the new one is then left out), else null.
        ccLibField* insertField(ccLibField* field);
        // Prepends a child to the child list.
        void addChild(ccLibType* child);
        uint32_t getAttributedFieldCount() const;
        ccLibField* getAttributedField(uint32_t index) const;
        // First field with an attribute record and that name, in this type and then its ancestors.
        ccLibField* findAttributedField(const char* name) const;
        // False when a field of a kind created with exactly its sub-type has an abstract sub-type.
        bool canInstantiateEmbedded() const;
        bool checkAllowedLinkTypes() const;
        static bool s_checkAllTypes();
        // Links every type to its parent's child list, once.
        static void s_finalizeHierarchy();

        // Makes record the type's hook record; before the type has registered, the record is kept aside
        // and the registration takes it (unless the registration is given a record of its own).
        static void s_attachHookRecord(ccLibType* type, ccLibTypeHookRecord* record);

        // The hook record's value registered under id; 0 without record, entries or such an id.
        static uint64_t getHookValue(const ccLibType* type, uint32_t id);

        bool isVersionAccepted(int32_t version) const { return m_versionRange.isAccepted(version); }

        uint32_t getNameHash() const { return m_nameHash; }
        const char* getName() const { return m_name; }
        uint64_t getTypeId() const { return m_typeId; }
        const char* getXmlName() const { return m_xmlName; }
        uint32_t getSize() const { return m_size; }
        ccLibConstructFunc getConstruct() const { return m_construct; }
        ccLibBinaryLoadHook getBinaryLoadHook() const { return m_binaryLoadHook; }
        ccLibAfterLoadHook getAfterLoadHook() const { return m_afterLoadHook; }
        ccLibField* getFields() const { return m_fields; }
        ccLibType* getParent() const { return m_parent; }
        ccLibType* getFirstChild() const { return m_firstChild; }
        ccLibType* getNextSibling() const { return m_nextSibling; }
        bool isAbstract() const { return m_abstract != 0; }
        const ccLibVersionRange& getVersionRange() const { return m_versionRange; }
        const char* getFileExtension() const { return m_fileExtension; }
        ccLibTypeHookRecord* getHookRecord() const { return m_hookRecord; }
        void setHookRecord(ccLibTypeHookRecord* record) { m_hookRecord = record; }
        void* getLoadedData() const { return m_loadedData; }
        void setLoadedData(void* data) { m_loadedData = data; }

    private:
        friend class ccLibField;

        const char* m_xmlName;
        uint32_t m_size;
        ccLibConstructFunc m_construct;
        ccLibBinaryLoadHook m_binaryLoadHook;
        ccLibAfterLoadHook m_afterLoadHook;
        ccLibField* m_fields;
        ccLibType* m_parent;
        ccLibType* m_firstChild;
        ccLibType* m_nextSibling;
        uint8_t m_abstract;
        // Set at the end of registration; fields and hook records constructed earlier wait aside.
        uint8_t m_registered;
        ccLibVersionRange m_versionRange;
        const char* m_fileExtension;
        ccLibTypeHookRecord* m_hookRecord;
        void* m_loadedData;
    };

    // One static record per stored member of a library class. Constructing it links it into its owner's
    // field list. Each operation forwards to the field type with the field itself as last argument.
    class CC_API ccLibField
    {
    public:
        // Flag bit 0: left out of a filtered ccLibType::copyInstance.
        static constexpr uint32_t kFlagNoFilteredCopy = 1;

        ccLibField(ccLibType* owner, const char* name, const ccLibFieldType* fieldType, ccLibType* subType, ccLibField* keyField,
                   uint32_t offset, uint8_t required, const ccLibVersionRange& versionRange, ccLibSetDefaultFunc setDefault,
                   ccLibIsDefaultFunc isDefault, const ccLibNameAccessor* nameAccessor, const ccLibFieldAttributes* attributes,
                   uint32_t flags);
        ccLibField(const ccLibField&) = delete;
        ccLibField& operator=(const ccLibField&) = delete;
        virtual ~ccLibField() = default;

        // Reads the value; a field out of range for the reader's version may be missing.
        virtual bool read(void* value, ccLibXmlDeserializer* reader) const;
        // Writes the value unless it is out of range or an optional field at its default.
        virtual bool write(const void* value, ccLibWriteContext* writer) const;
        virtual void gatherPointers(void* value, ccLibGatherContext* context) const;
        virtual void afterLoad(void* value, void* passObject, ccLibLoadState* context) const;
        virtual void construct(void* value) const;
        virtual void reset(void* value) const;
        virtual void destroy(void* value) const;
        virtual void copy(const void* source, void* destination) const;

        void* getValueAddress(void* object) const { return static_cast<uint8_t*>(object) + m_offset; }
        const void* getValueAddress(const void* object) const { return static_cast<const uint8_t*>(object) + m_offset; }
        void* getObjectAddress(void* value) const { return static_cast<uint8_t*>(value) - m_offset; }

        // The attribute record's element name of item index for array and collection fields that have
        // one, else the field's name.
        const char* getElementName(const void* object, uint32_t index) const;
        bool isVersionAccepted(const ccLibXmlDeserializer* reader) const;
        bool isVersionAccepted(int32_t version) const { return m_versionRange.isAccepted(version); }
        // False for a kind created with exactly its sub-type whose sub-type is abstract.
        bool isEmbeddedSubTypeInstantiable() const;
        // Pointer arrays: whether the named type exists and is a kind of the sub-type.
        bool isAllowedLinkType(const char* typeName) const;
        // Pointer arrays: whether every allowed type name of the attribute record is acceptable.
        bool checkAllowedLinkTypes() const;

        uint32_t getFlags() const { return m_flags; }
        ccLibField* getNext() const { return m_next; }
        ccLibType* getOwner() const { return m_owner; }
        ccLibType* getSubType() const { return m_subType; }
        ccLibField* getKeyField() const { return m_keyField; }
        const ccLibNameAccessor* getNameAccessor() const { return m_nameAccessor; }
        const char* getName() const { return m_name; }
        const ccLibVersionRange& getVersionRange() const { return m_versionRange; }
        const ccLibFieldType* getFieldType() const { return m_fieldType; }
        // The registered required byte. A read asks isRequired(reader) instead.
        bool isRequired() const { return m_required != 0; }
        // Whether this reader must find the value: the required byte, unless the reader reads the field out
        // of its version range, where the field may be missing (ccLibField::read tells the reader so).
        bool isRequired(const ccLibXmlDeserializer* reader) const;
        ccLibSetDefaultFunc getSetDefault() const { return m_setDefault; }
        ccLibIsDefaultFunc getIsDefault() const { return m_isDefault; }
        uint32_t getOffset() const { return m_offset; }
        const ccLibFieldAttributes* getAttributes() const { return m_attributes; }

    private:
        friend class ccLibType;

        ccLibField* m_next;
        ccLibType* m_owner;
        ccLibType* m_subType;
        ccLibField* m_keyField;
        const ccLibNameAccessor* m_nameAccessor;
        const char* m_name;
        ccLibVersionRange m_versionRange;
        const ccLibFieldType* m_fieldType;
        // Never changed after registration: readers on several threads share the record.
        uint8_t m_required;
        ccLibSetDefaultFunc m_setDefault;
        ccLibIsDefaultFunc m_isDefault;
        uint32_t m_offset;
        const ccLibFieldAttributes* m_attributes;
        uint32_t m_flags;
    };
}
