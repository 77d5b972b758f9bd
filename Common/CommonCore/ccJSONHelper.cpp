// JSON helper: the allocator over the common library's hooks and the member setters and getters.
#include "Common/CommonCore/ccJSONHelper.h"

#include "Common/CommonCore/ccCommon.h"

namespace CommonCore
{
    namespace
    {
        const char* const kSourceFile = "Common/CommonCore/ccJSONHelper";

        // Per thread, so that concurrent look-ups of missing members do not race on its reset.
        thread_local ccJSONValue t_nullValue;
    }

    const bool ccJSONAllocator::kNeedFree;

    void* ccJSONAllocator::Malloc(size_t size)
    {
        if (size == 0)
            return nullptr;
        return memoryAlloc(size, kSourceFile, __LINE__, kSourceFile);
    }

    void* ccJSONAllocator::Realloc(void* originalPtr, size_t originalSize, size_t newSize)
    {
        if (newSize == 0)
        {
            memoryFree(originalPtr, kSourceFile, __LINE__);
            return nullptr;
        }
        return memoryRealloc(originalPtr, newSize, kSourceFile, __LINE__, kSourceFile);
    }

    void ccJSONAllocator::Free(void* ptr) { memoryFree(ptr, kSourceFile, __LINE__); }

    bool ccJSONHelper::hasMember(const ccJSONValue& object, const char* name)
    {
        if (name == nullptr || !object.IsObject())
            return false;
        return object.HasMember(name);
    }

    ccJSONValue& ccJSONHelper::getMember(ccJSONValue& object, const char* name)
    {
        if (name != nullptr && object.IsObject())
        {
            ccJSONValue::MemberIterator it = object.FindMember(name);
            if (it != object.MemberEnd())
                return it->value;
        }
        t_nullValue.SetNull();
        return t_nullValue;
    }

    const ccJSONValue& ccJSONHelper::getMember(const ccJSONValue& object, const char* name)
    {
        return getMember(const_cast<ccJSONValue&>(object), name);
    }

    ccJSONValue* ccJSONHelper::findOrAdd(ccJSONValue& object, const char* name)
    {
        if (name == nullptr || !object.IsObject())
            return nullptr;
        ccJSONValue::MemberIterator it = object.FindMember(name);
        if (it != object.MemberEnd())
            return &it->value;
        ccJSONMemoryPoolAllocator& allocator = m_document->GetAllocator();
        ccJSONValue key(name, allocator);
        ccJSONValue value;
        object.AddMember(key, value, allocator);
        return &(object.MemberEnd() - 1)->value;
    }

    void ccJSONHelper::setFloat(ccJSONValue& object, const char* name, float value)
    {
        if (ccJSONValue* member = findOrAdd(object, name))
            member->SetDouble(static_cast<double>(value));
    }

    void ccJSONHelper::setDouble(ccJSONValue& object, const char* name, double value)
    {
        if (ccJSONValue* member = findOrAdd(object, name))
            member->SetDouble(value);
    }

    void ccJSONHelper::setInt(ccJSONValue& object, const char* name, int32_t value)
    {
        if (ccJSONValue* member = findOrAdd(object, name))
            member->SetInt(value);
    }

    void ccJSONHelper::setUint(ccJSONValue& object, const char* name, uint32_t value)
    {
        if (ccJSONValue* member = findOrAdd(object, name))
            member->SetUint(value);
    }

    void ccJSONHelper::setBool(ccJSONValue& object, const char* name, bool value)
    {
        if (ccJSONValue* member = findOrAdd(object, name))
            member->SetBool(value);
    }

    void ccJSONHelper::setString(ccJSONValue& object, const char* name, const char* value)
    {
        if (ccJSONValue* member = findOrAdd(object, name))
            member->SetString(value ? value : "", m_document->GetAllocator());
    }

    float ccJSONHelper::getFloat(const ccJSONValue& value, float defaultValue)
    {
        return value.IsDouble() ? static_cast<float>(value.GetDouble()) : defaultValue;
    }

    double ccJSONHelper::getDouble(const ccJSONValue& value, double defaultValue)
    {
        return value.IsDouble() ? value.GetDouble() : defaultValue;
    }

    int32_t ccJSONHelper::getInt(const ccJSONValue& value, int32_t defaultValue) { return value.IsInt() ? value.GetInt() : defaultValue; }

    uint32_t ccJSONHelper::getUint(const ccJSONValue& value, uint32_t defaultValue)
    {
        return value.IsUint() ? value.GetUint() : defaultValue;
    }

    bool ccJSONHelper::getBool(const ccJSONValue& value, bool defaultValue) { return value.IsBool() ? value.GetBool() : defaultValue; }

    const char* ccJSONHelper::getString(const ccJSONValue& value, const char* defaultValue)
    {
        return value.IsString() ? value.GetString() : defaultValue;
    }
}
