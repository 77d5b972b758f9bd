// JSON helper: the allocator over the common library's hooks and the member setters and getters.
#include "Common/CommonCore/ccJSONHelper.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccStd.h"

#include <rapidjson/reader.h>

#include <cstring>
#include <utility>
#include <vector>

namespace CommonCore
{
    namespace
    {
        const char* const kSourceFile = "Common/CommonCore/ccJSONHelper";

        // Per thread, so that concurrent look-ups of missing members do not race on its reset.
        thread_local ccJSONValue t_nullValue;

        // Whether a member look-up found one. RapidJSON's iterator comparisons are ambiguous in C++20 (their
        // reversed forms match as well), so the distance to the end is taken instead.
        bool isFound(const ccJSONValue& object, ccJSONValue::ConstMemberIterator member) { return object.MemberEnd() - member != 0; }
    }

    const bool ccJSONAllocator::kNeedFree;

    namespace
    {
        // Builds the values of a parse straight into a value of the document's allocator. The reader is
        // run in place over a copy of the text, so neither it nor this builder uses RapidJSON's lazily
        // started stack (whose first push offsets a null pointer).
        class ccJSONBuilder
        {
        public:
            explicit ccJSONBuilder(ccJSONMemoryPoolAllocator& allocator) : m_allocator(allocator) {}

            bool Null() { return add(ccJSONValue()); }
            bool Bool(bool value) { return add(ccJSONValue(value)); }
            bool Int(int value) { return add(ccJSONValue(value)); }
            bool Uint(unsigned value) { return add(ccJSONValue(value)); }
            bool Int64(int64_t value) { return add(ccJSONValue(value)); }
            bool Uint64(uint64_t value) { return add(ccJSONValue(value)); }
            bool Double(double value) { return add(ccJSONValue(value)); }
            bool RawNumber(const char* text, rapidjson::SizeType length, bool) { return String(text, length, true); }
            bool String(const char* text, rapidjson::SizeType length, bool)
            {
                ccJSONValue value;
                value.SetString(text, length, m_allocator);
                return add(std::move(value));
            }
            bool StartObject() { return open(rapidjson::kObjectType); }
            bool Key(const char* text, rapidjson::SizeType length, bool)
            {
                if (m_frames.empty())
                    return false;
                m_frames.back().key.SetString(text, length, m_allocator);
                return true;
            }
            bool EndObject(rapidjson::SizeType) { return close(); }
            bool StartArray() { return open(rapidjson::kArrayType); }
            bool EndArray(rapidjson::SizeType) { return close(); }

            ccJSONValue& result() { return m_root; }

        private:
            struct SFrame
            {
                ccJSONValue container;
                ccJSONValue key;
            };

            bool add(ccJSONValue&& value)
            {
                if (m_frames.empty())
                {
                    m_root = std::move(value);
                    return true;
                }
                SFrame& frame = m_frames.back();
                if (frame.container.IsArray())
                    frame.container.PushBack(value, m_allocator);
                else
                    frame.container.AddMember(frame.key, value, m_allocator);
                return true;
            }

            bool open(rapidjson::Type type)
            {
                m_frames.push_back(SFrame{ccJSONValue(type), ccJSONValue()});
                return true;
            }

            bool close()
            {
                if (m_frames.empty())
                    return false;
                ccJSONValue value(std::move(m_frames.back().container));
                m_frames.pop_back();
                return add(std::move(value));
            }

            ccJSONMemoryPoolAllocator& m_allocator;
            std::vector<SFrame, ccStdAllocator<SFrame>> m_frames;
            ccJSONValue m_root;
        };
    }

    bool ccJSONHelper::parse(ccJSONDocument& document, const char* text, size_t length, const char* sourceName)
    {
        const char* reason = nullptr;
        if (text == nullptr)
        {
            reason = "there is no text";
        }
        else
        {
            // The nesting, found by one pass over the text that skips strings.
            uint32_t depth = 0;
            bool inString = false;
            for (size_t i = 0; i < length && reason == nullptr; ++i)
            {
                char c = text[i];
                if (c == 0)
                {
                    reason = "it holds a zero byte";
                }
                else if (inString)
                {
                    if (c == '\\')
                        ++i;
                    else if (c == '"')
                        inString = false;
                }
                else if (c == '"')
                {
                    inString = true;
                }
                else if (c == '[' || c == '{')
                {
                    if (++depth > kMaxParseDepth)
                        reason = "its arrays and objects nest too deep";
                }
                else if ((c == ']' || c == '}') && depth > 0)
                {
                    --depth;
                }
            }
        }
        if (reason == nullptr)
        {
            // The nesting is bounded above, so the recursive parse stays within the stack. Strings are decoded
            // in place in a terminated copy of the text.
            char* copy = static_cast<char*>(memoryAlloc(uint64_t(length) + 1, kSourceFile, __LINE__, kSourceFile));
            if (copy == nullptr)
            {
                reason = "the memory to read it could not be had";
            }
            else
            {
                std::memcpy(copy, text, length);
                copy[length] = 0;
                document.SetNull();
                ccJSONBuilder builder(document.GetAllocator());
                rapidjson::GenericInsituStringStream<rapidjson::UTF8<>> stream(copy);
                rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>> reader;
                if (reader.Parse<rapidjson::kParseInsituFlag>(stream, builder).IsError())
                    reason = "it is not JSON";
                else
                    static_cast<ccJSONValue&>(document) = std::move(builder.result());
                memoryFree(copy, kSourceFile, __LINE__);
            }
        }
        if (reason == nullptr)
            return true;
        document.SetNull();
        bool enabled = true;
        errorMsg(ccEErrorType_Warning, ccEErrorCategory_Common, kSourceFile, __LINE__, __func__, nullptr,
                 formatErrorMessage("JSON text \"%s\" is refused: %s", sourceName != nullptr ? sourceName : "", reason), enabled, nullptr);
        return false;
    }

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
            if (isFound(object, it))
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
        if (isFound(object, it))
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
