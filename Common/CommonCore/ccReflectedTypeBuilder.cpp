// The registration builders: every step is checked, and what the registry or the class refuses is
// destroyed without a report.
#include "Common/CommonCore/ccReflectedTypeBuilder.h"

namespace CommonCore
{
    // ---- Class builder ----

    void ccReflectionBuilder::begin(ccReflectedTypeRegistry* registry, ccReflectedClassType* classType)
    {
        m_registry = registry;
        m_class = classType;
        m_lastField = nullptr;
        m_lastFieldFailed = 0;
    }

    void ccReflectionBuilder::dropFailedField()
    {
        if (m_lastFieldFailed != 0)
            ccReflection::s_delete(m_lastField);
        m_lastField = nullptr;
        m_lastFieldFailed = 0;
    }

    void ccReflectionBuilder::end()
    {
        if (m_lastFieldFailed != 0)
        {
            ccReflection::s_delete(m_lastField);
            m_lastField = nullptr;
            m_lastFieldFailed = 0;
        }
        if (m_class != nullptr)
        {
            // Serial indices follow the parent's: a parent's registration ends before a child's begins.
            uint32_t next = m_class->parent != nullptr ? m_class->parent->serializedFieldCount : 0;
            for (ccReflectedField* field : m_class->fields)
            {
                if (field->isSerialized != 0)
                    field->serializationIndex = int32_t(next++);
            }
            m_class->serializedFieldCount = next;
        }
        m_registry = nullptr;
        m_class = nullptr;
        m_lastField = nullptr;
    }

    ccReflectionBuilder& ccReflectionBuilder::setVersion(uint32_t version, ccReflectedClassType::ConversionHook conversionHook)
    {
        if (m_class != nullptr && m_lastField == nullptr)
        {
            m_class->version = version;
            m_class->conversionHook = conversionHook;
        }
        return *this;
    }

    ccReflectionBuilder& ccReflectionBuilder::addField(const ccQualifiedTypeDescription& description, const char* fieldName,
                                                       uint32_t offset)
    {
        dropFailedField();
        if (m_class == nullptr || m_registry == nullptr)
            return *this;

        ccQualifiedReflectedType resolved;
        bool ok = ccReflection::s_resolveQualifiedType(resolved, description, *m_registry);
        if (ok && m_class->findField(fieldName, true) != nullptr)
            ok = false;
        if (ok && m_class->findFieldByOffset(offset) != nullptr)
            ok = false;

        // The record is made in any case: a refused one stays the last field until the next step.
        ccReflectedField* field = ccReflection::s_new<ccReflectedField>();
        if (field == nullptr)
            return *this;
        field->name = fieldName;
        field->type = std::move(resolved);
        field->offset = offset;

        if (ok)
        {
            field->ownerClass = m_class;
            field->index = int32_t(m_class->fields.size());
            if (m_class->fields.push_back(field) == nullptr)
            {
                field->ownerClass = nullptr;
                field->index = -1;
                ok = false;
            }
        }
        m_lastField = field;
        m_lastFieldFailed = ok ? 0 : 1;
        return *this;
    }

    ccReflectionBuilder& ccReflectionBuilder::setNotSerialized()
    {
        if (m_lastField != nullptr)
            m_lastField->isSerialized = 0;
        return *this;
    }

    // ---- Type builder ----

    ccReflectedTypeBuilder::ccReflectedTypeBuilder(ccReflectedTypeRegistry& registry) : m_registry(&registry) {}

    ccReflectedTypeBuilder::~ccReflectedTypeBuilder() { finish(); }

    void ccReflectedTypeBuilder::finish()
    {
        if (m_pendingFundamental != nullptr)
        {
            if (m_pendingFundamental->codec == nullptr || !m_registry->registerType(m_pendingFundamental))
                m_failed = 1;
        }
        m_pendingFundamental = nullptr;
        if (m_classBuilder != nullptr)
        {
            m_classBuilder->end();
            m_classBuilder = nullptr;
        }
        if (m_failed != 0)
            ccReflection::s_delete(m_currentType);
        m_currentType = nullptr;
        m_failed = 0;
    }

    void ccReflectedTypeBuilder::registerFundamentalType(uint32_t typeId, const char* typeName, const ccValueCodec* codec)
    {
        finish();
        ccReflectedFundamentalType* type = ccReflection::s_new<ccReflectedFundamentalType>(typeId, typeName);
        if (type == nullptr)
            return;
        type->codec = codec;
        m_pendingFundamental = type;
        m_currentType = type;
    }

    void ccReflectedTypeBuilder::registerContainerType(uint32_t typeId, const char* typeName)
    {
        finish();
        ccReflectedContainerType* type = ccReflection::s_new<ccReflectedContainerType>(typeId, typeName);
        if (type == nullptr)
            return;
        m_currentType = type;
        m_failed = m_registry->registerType(type) ? 0 : 1;
    }

    ccReflectionBuilder& ccReflectedTypeBuilder::beginClassType(uint32_t parentId, uint32_t typeId, const char* typeName,
                                                                const ccReflectedClassFactory* factory,
                                                                const ccReflectedClassInfo* classInfo)
    {
        finish();
        ccReflectedClassType* parent = parentId != 0 ? m_registry->findType(parentId) : nullptr;
        ccReflectedClassType* classType = ccReflection::s_new<ccReflectedClassType>(typeId, typeName);
        if (classType != nullptr)
        {
            classType->parent = parent;
            classType->factory = factory;
            classType->classInfo = classInfo;
            m_currentType = classType;
            m_failed = m_registry->registerType(classType) ? 0 : 1;
        }
        m_classBuilderState.begin(m_registry, classType);
        m_classBuilder = &m_classBuilderState;
        return *m_classBuilder;
    }
}
