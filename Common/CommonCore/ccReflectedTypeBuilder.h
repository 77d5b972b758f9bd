// Registration of reflected types: ccReflectedTypeBuilder, handed to every registration function, files
// fundamental, container and class types in a registry; ccReflectionBuilder adds the fields of one class.
// Every step is checked and whatever does not fit is silently discarded.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccReflectionTypeTraits.h"

#include <cstdint>

namespace CommonCore
{
    // The state of one class registration. Calls chain: each step returns the builder.
    class CC_API ccReflectionBuilder
    {
    public:
        ccReflectionBuilder(const ccReflectionBuilder&) = delete;
        ccReflectionBuilder& operator=(const ccReflectionBuilder&) = delete;

        // Sets the class's version and conversion hook; ignored once a field step has been made.
        ccReflectionBuilder& setVersion(uint32_t version, ccReflectedClassType::ConversionHook conversionHook);

        // Adds a field of type T at the byte offset. Refused (the class is left unchanged) when T's
        // description does not resolve in the registry, or when the class or an ancestor already has a
        // field of that name or at that offset.
        template <typename T>
        ccReflectionBuilder& addField(const char* fieldName, uint32_t offset)
        {
            return addField(ccReflection::s_describeType<T>(), fieldName, offset);
        }
        ccReflectionBuilder& addField(const ccQualifiedTypeDescription& description, const char* fieldName, uint32_t offset);

        // Marks the field of the last step (added or refused) as skipped by archives and serialized walks.
        ccReflectionBuilder& setNotSerialized();

        // Null when the class could not be created.
        ccReflectedClassType* getClass() const { return m_class; }
        // The field of the last step, added or refused; null before the first step.
        ccReflectedField* getLastField() const { return m_lastField; }
        bool lastFieldFailed() const { return m_lastFieldFailed != 0; }

    private:
        friend class ccReflectedTypeBuilder;

        ccReflectionBuilder() = default;
        ~ccReflectionBuilder() = default;
        void begin(ccReflectedTypeRegistry* registry, ccReflectedClassType* classType);
        // Ends the class registration: frees a refused last field and numbers the serializable fields.
        void end();
        void dropFailedField();

        ccReflectedTypeRegistry* m_registry = nullptr;
        ccReflectedClassType* m_class = nullptr;
        ccReflectedField* m_lastField = nullptr;
        uint8_t m_lastFieldFailed = 0;
    };

    // The registration state over one registry. A registration function registers any number of types
    // in a row; each step first ends the pending one, and the owner calls finish once after the last.
    class CC_API ccReflectedTypeBuilder
    {
    public:
        explicit ccReflectedTypeBuilder(ccReflectedTypeRegistry& registry);
        ccReflectedTypeBuilder(const ccReflectedTypeBuilder&) = delete;
        ccReflectedTypeBuilder& operator=(const ccReflectedTypeBuilder&) = delete;
        // Finishes whatever is pending.
        ~ccReflectedTypeBuilder();

        // Ends the pending registration: a pending fundamental type is filed when it has a codec; a class
        // registration ends (its serial indices are numbered); a type that was refused is destroyed.
        void finish();

        // A fundamental type, filed at the next finish; without codec (or with an id the registry refuses)
        // it is destroyed then instead.
        void registerFundamentalType(uint32_t typeId, const char* typeName, const ccValueCodec* codec);
        // A container type, filed at once.
        void registerContainerType(uint32_t typeId, const char* typeName);
        // A class, filed at once (before its fields exist). A parent id that is not a registered class
        // leaves the class without parent. The returned builder adds the fields until the next finish.
        ccReflectionBuilder& beginClassType(uint32_t parentId, uint32_t typeId, const char* typeName,
                                            const ccReflectedClassFactory* factory, const ccReflectedClassInfo* classInfo);

        ccReflectedTypeRegistry& getRegistry() const { return *m_registry; }

    private:
        ccReflectedTypeRegistry* m_registry;
        ccReflectedFundamentalType* m_pendingFundamental = nullptr;
        // Null when no class is being registered; otherwise the builder kept inline below.
        ccReflectionBuilder* m_classBuilder = nullptr;
        ccReflectedType* m_currentType = nullptr;
        uint8_t m_failed = 0;
        ccReflectionBuilder m_classBuilderState;
    };
}
