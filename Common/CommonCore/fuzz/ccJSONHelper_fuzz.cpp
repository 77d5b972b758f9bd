// libFuzzer target of JSON texts read into a document over the common library's allocator: the
// helper's bounded parse, then its getters over every member and its setters on the root object.
#include "Common/CommonCore/ccJSONHelper.h"

#include <cstddef>
#include <cstdint>

using CommonCore::ccJSONDocument;
using CommonCore::ccJSONHelper;
using CommonCore::ccJSONValue;

namespace
{
    constexpr size_t kMaxInputSize = 1 << 16;

    uint64_t countValues(const ccJSONValue& value)
    {
        uint64_t count = 1;
        if (value.IsArray())
        {
            for (const ccJSONValue& item : value.GetArray())
                count += countValues(item);
        }
        else if (value.IsObject())
        {
            for (auto member = value.MemberBegin(); value.MemberEnd() - member > 0; ++member)
                count += countValues(member->value);
        }
        return count;
    }

    void readMembers(const ccJSONValue& object)
    {
        for (auto member = object.MemberBegin(); object.MemberEnd() - member > 0; ++member)
        {
            const ccJSONValue& value = member->value;
            const char* name = member->name.GetString();
            ccJSONHelper::hasMember(object, name);
            ccJSONHelper::getMember(object, name);
            ccJSONHelper::getFloat(value, 1.0f);
            ccJSONHelper::getDouble(value, 1.0);
            ccJSONHelper::getInt(value, 1);
            ccJSONHelper::getUint(value, 1u);
            ccJSONHelper::getBool(value, true);
            ccJSONHelper::getString(value, "default");
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInputSize)
        return 0;
    ccJSONDocument document;
    if (!ccJSONHelper::parse(document, reinterpret_cast<const char*>(data), size, "fuzz.json") || !document.IsObject())
        return 0;
    readMembers(document);
    ccJSONHelper::getMember(document, "missing");
    // The settings a game writes back, over whatever the text held.
    ccJSONHelper helper(&document);
    helper.setBool(document, "autosave", true);
    helper.setInt(document, "difficulty", 2);
    helper.setFloat(document, "volumeMaster", 0.5f);
    helper.setDouble(document, "cameraSensitivity", 1.25);
    helper.setUint(document, "resolutionX", 1920u);
    helper.setString(document, "displayMode", "windowed");
    readMembers(document);
    // A walk over every value is recursive, as a writer's is: the parse's depth bound keeps it within the stack.
    countValues(document);
    return 0;
}
