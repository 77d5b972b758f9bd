// The scene core's part in reflection: the name-hash entry of scene objects as a reflected type with its
// value codec.
#include "SceneCore/Core/DAZEReflectedTypes.h"

#include "Common/CommonCore/ccReflectedTypeBuilder.h"
#include "Common/CommonCore/ccReflection.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/PStringHeap2.h"

#include <cstring>

namespace DAZE
{
    namespace
    {
        uint64_t bytesLeft(const PMemoryStream* stream) { return stream->tell() < stream->size() ? stream->size() - stream->tell() : 0; }

        class ObjectHashEntryCodec final : public CommonCore::ccValueCodec
        {
        public:
            bool read(void* destination, const CommonCore::ccQualifiedReflectedType&, void*, PMemoryStream* input) const override
            {
                return destination != nullptr && readObjectHashEntryName(*static_cast<PObjectHashEntry*>(destination), input);
            }

            bool write(const void* source, const CommonCore::ccQualifiedReflectedType&, PMemoryStream* output) const override
            {
                return source != nullptr && writeObjectHashEntryName(*static_cast<const PObjectHashEntry*>(source), output);
            }

            // Copies the stored length and name in steps of a local buffer; reports 4 + length.
            bool transfer(PMemoryStream* output, PMemoryStream* input, const CommonCore::ccQualifiedReflectedType&,
                          uint32_t* byteCount) const override
            {
                uint32_t length = 0;
                if (input == nullptr || output == nullptr || input->read(&length, sizeof(length)) != sizeof(length) ||
                    length > bytesLeft(input) || !output->write(&length, sizeof(length)))
                    return false;
                char chunk[256];
                for (uint32_t done = 0; done < length;)
                {
                    const uint32_t step = length - done < sizeof(chunk) ? length - done : uint32_t(sizeof(chunk));
                    if (input->read(chunk, step) != step || !output->write(chunk, step))
                        return false;
                    done += step;
                }
                if (byteCount != nullptr)
                    *byteCount = uint32_t(sizeof(length) + uint64_t(length));
                return true;
            }

            // The value of the entry is its name.
            bool getValue(void* destination, const CommonCore::ccQualifiedReflectedType&, const void* fieldAddress) const override
            {
                if (destination == nullptr || fieldAddress == nullptr)
                    return false;
                *static_cast<const char**>(destination) = static_cast<const PObjectHashEntry*>(fieldAddress)->name;
                return true;
            }

            bool setValue(const void* source, const CommonCore::ccQualifiedReflectedType&, void* fieldAddress) const override
            {
                if (source == nullptr || fieldAddress == nullptr)
                    return false;
                static_cast<PObjectHashEntry*>(fieldAddress)->name = *static_cast<const char* const*>(source);
                return true;
            }
        };

        const ObjectHashEntryCodec s_objectHashEntryCodec;
    }

    const CommonCore::ccValueCodec& getObjectHashEntryCodec() { return s_objectHashEntryCodec; }

    bool writeObjectHashEntryName(const PObjectHashEntry& entry, PMemoryStream* output)
    {
        if (output == nullptr)
            return false;
        const uint32_t length = entry.name != nullptr ? static_cast<uint32_t>(std::strlen(entry.name)) : 0;
        if (!output->write(&length, sizeof(length)))
            return false;
        return length == 0 || output->write(entry.name, length);
    }

    bool readObjectHashEntryName(PObjectHashEntry& entry, PMemoryStream* input)
    {
        uint32_t length = 0;
        if (input == nullptr || input->read(&length, sizeof(length)) != sizeof(length))
            return false;
        if (length == 0)
            return true;
        // The bytes must be in the stream before the buffer is taken.
        if (length > bytesLeft(input))
            return false;
        char* name = static_cast<char*>(PStringHeap2::s_allocate(std::size_t(length) + 1, "PObjectHashEntry", __LINE__));
        if (name == nullptr)
            return false;
        if (input->read(name, length) != length)
        {
            PStringHeap2::s_get()->free(name);
            return false;
        }
        name[length] = '\0';
        entry.name = name;
        return true;
    }

    void registerDAZEReflectedTypes(CommonCore::ccReflectedTypeBuilder& builder)
    {
        builder.registerFundamentalType(kObjectHashEntryTypeId, "DAZE::PObjectHashEntry", &s_objectHashEntryCodec);
        builder.finish();
    }
}
