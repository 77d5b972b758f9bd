// ccLibValueKinds: the field-type records of the library value forms: one static record per form,
// whose operations read, write, gather, construct, reset, destroy and copy the values of every field
// of that form.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccLibTypes.h"

#include <cstdint>

namespace CommonCore
{
// The eight value operations every record below implements.
#define CC_LIB_FIELD_TYPE_OPERATIONS                                                                                          \
    bool read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const override;    \
    bool write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField* field) const override; \
    void gatherPointers(void* value, ccLibGatherContext* context, const ccLibField* field) const override;                  \
    void afterLoad(void* value, void* passObject, ccLibLoadState* context, const ccLibField* field) const override;         \
    void construct(void* value, const ccLibField* field) const override;                                                    \
    void reset(void* value, const ccLibField* field) const override;                                                        \
    void destroy(void* value, const ccLibField* field) const override;                                                      \
    void copy(const void* source, void* destination, const ccLibField* field) const override;

#define CC_LIB_FIELD_TYPE_ARRAY_QUERIES                          \
    bool isArray(const ccLibField* field) const override;         \
    uint32_t getCount(const void* value, const ccLibField* field) const override;

// A record class with its singleton s_instance.
#define CC_LIB_DECLARE_FIELD_TYPE(NAME, KIND, QUERIES)            \
    class CC_API NAME final : public ccLibFieldType                \
    {                                                              \
    public:                                                        \
        constexpr NAME() : ccLibFieldType(KIND) {}                 \
        static const NAME s_instance;                              \
        CC_LIB_FIELD_TYPE_OPERATIONS                               \
        QUERIES                                                    \
    };

    // Texts: ccLibString, ccLibFileName, ccLibTag, ccLibName.
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypeString, kKindText, )
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypeFileName, kKindText, )
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypeTag, kKindText, )
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypeName, kKindText, )
    // ccLibKey: the key class's fields read from and written to the owner's element.
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypeKey, kKindKey, )
    // An instance of the sub-type stored inline.
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypeObject, kKindObject, )
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypePtr, kKindObject, )
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypePolyPtr, kKindObject, )
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypeLinkOrPtr, kKindObject, )
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypeLinkOrPolyPtr, kKindObject, )
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypeArray, kKindObject, CC_LIB_FIELD_TYPE_ARRAY_QUERIES)
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypePointerArray, kKindObject, CC_LIB_FIELD_TYPE_ARRAY_QUERIES)
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypeLinkOrPolyArray, kKindObject, CC_LIB_FIELD_TYPE_ARRAY_QUERIES)
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypeCollection, kKindObject, CC_LIB_FIELD_TYPE_ARRAY_QUERIES)
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypePointerCollection, kKindObject, CC_LIB_FIELD_TYPE_ARRAY_QUERIES)
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypeKeyedCollection, kKindObject, CC_LIB_FIELD_TYPE_ARRAY_QUERIES)
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypeKeyedPointerCollection, kKindObject, CC_LIB_FIELD_TYPE_ARRAY_QUERIES)
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypeIndex, kKindObject, )
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypeRawPointerArray, kKindObject, )
    CC_LIB_DECLARE_FIELD_TYPE(ccLibFieldTypeRuntimePtr, kKindObject, )

#undef CC_LIB_DECLARE_FIELD_TYPE

    // Turns a text into a new object (for example by parsing an expression); null when it cannot.
    using ccLibResolveFunc = void* (*)(const char* text, ccLibLoadState* loadState);

    // ccLibResolvedPtr: the record belongs to the subsystem that supplies the resolver, which builds
    // one static record per resolver.
    class CC_API ccLibFieldTypeResolvedPtr final : public ccLibFieldType
    {
    public:
        explicit constexpr ccLibFieldTypeResolvedPtr(ccLibResolveFunc resolver) : ccLibFieldType(kKindObject), m_resolver(resolver) {}
        CC_LIB_FIELD_TYPE_OPERATIONS

        ccLibResolveFunc getResolver() const { return m_resolver; }

    private:
        ccLibResolveFunc m_resolver;
    };

#undef CC_LIB_FIELD_TYPE_OPERATIONS
#undef CC_LIB_FIELD_TYPE_ARRAY_QUERIES

    class CC_API ccLibFieldTypes
    {
    public:
        // The kinds whose values are created with exactly the field's sub-type: embedded object, owned
        // object, link-or-object, array and the inline collections.
        static bool s_createsExactSubType(const ccLibFieldType* fieldType);
    };
}
