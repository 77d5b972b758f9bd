// Support for the archive reading tests: registries of an earlier and the current build, archives written by a
// build, hand-made type tables, and the read-back set-up (stored registry, type table, match table).
#pragma once

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccReflectedTypeBuilder.h"
#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccReflectionTypeTraits.h"
#include "Engine/World/WorldCore/wcoCommonCoreReflectedTypes.h"
#include "Engine/World/WorldCore/wcoPrototype.h"
#include "Engine/World/WorldCore/wcoReflectionArchive.h"
#include "Engine/World/WorldCore/wcoReflectionDeserializer.h"
#include "SceneCore/Core/DAZEMemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace ReadingTest
{
    using namespace CommonCore;
    using Bytes = std::vector<uint8_t>;

    template <typename T>
    T* createObject()
    {
        void* block = memoryAlloc(sizeof(T), kReflectionSourceFile, __LINE__, nullptr);
        return ::new (block) T();
    }

    template <typename T>
    void destroyObject(T* object)
    {
        if (object != nullptr)
        {
            object->~T();
            memoryFree(object, kReflectionSourceFile, __LINE__);
        }
    }

    // The description of a field whose type is a class of the test (by value, or a pointer to it).
    inline ccQualifiedTypeDescription classField(uint32_t classId, bool pointer = false)
    {
        return ccQualifiedTypeDescription{classId, "class", 0, uint8_t(pointer ? 1 : 0), 0, nullptr, 0, 0, nullptr};
    }

    template <typename T>
    ccQualifiedTypeDescription fieldOf()
    {
        return ccReflection::s_describeType<T>();
    }

    // The byte offset of a member, measured on a live object (polymorphic classes have no standard layout).
    template <typename C, typename M>
    uint32_t offsetOf(M C::*member)
    {
        C object;
        return uint32_t(reinterpret_cast<const unsigned char*>(&(object.*member)) - reinterpret_cast<const unsigned char*>(&object));
    }

    // A registry holding the common value types, to which a test adds the classes of one build.
    class BuildRegistry
    {
    public:
        BuildRegistry()
        {
            ccReflectedTypeBuilder builder(m_registry);
            Korrin::registerCommonCoreReflectedTypes(builder);
        }

        template <typename F>
        void add(F&& registration)
        {
            ccReflectedTypeBuilder builder(m_registry);
            registration(builder);
            builder.finish();
        }

        ccReflectedTypeRegistry& registry() { return m_registry; }
        const ccReflectedClassType& cls(uint32_t id) const { return *m_registry.findType(id); }

    private:
        ccReflectedTypeRegistry m_registry;
    };

    inline Bytes contentOf(const DAZE::PMemoryStream& stream)
    {
        const uint8_t* begin = stream.getBuffer();
        return begin != nullptr ? Bytes(begin, begin + stream.size()) : Bytes();
    }

    // The type table of a class and every type it uses, written by a build.
    inline Bytes typeTable(const ccReflectedClassType& classType)
    {
        Korrin::ReflectionTypeCollector collector;
        EXPECT_TRUE(collector.collectType(&classType));
        DAZE::PMemoryStream output(uint64_t(0), false);
        EXPECT_TRUE(Korrin::ReflectionTypeTableWriter(output, collector).write());
        return contentOf(output);
    }

    // An object archive written by a build.
    inline Bytes objectArchive(const void* object, const ccReflectedClassType& classType)
    {
        DAZE::PMemoryStream output(uint64_t(0), false);
        EXPECT_TRUE(Korrin::writeReflectedObject(object, classType, output));
        return contentOf(output);
    }

    // A prototype archive of an object, written by a build.
    inline Bytes prototypeArchive(const void* object, const ccReflectedClassType& classType)
    {
        Korrin::Prototype* prototype = Korrin::Prototype::s_createFromObject(object, classType);
        EXPECT_NE(prototype, nullptr);
        if (prototype == nullptr)
            return Bytes();
        DAZE::PMemoryStream output(uint64_t(0), false);
        EXPECT_TRUE(Korrin::writePrototypeArchive(*prototype, output));
        delete prototype;
        return contentOf(output);
    }

    // Little-endian bytes built piece by piece, for hand-made type tables.
    struct Writer
    {
        Bytes data;

        Writer& u32(uint32_t value)
        {
            for (int shift = 0; shift < 32; shift += 8)
                data.push_back(uint8_t(value >> shift));
            return *this;
        }
        Writer& u8(uint8_t value)
        {
            data.push_back(value);
            return *this;
        }
        Writer& name(const char* text)
        {
            const uint32_t length = uint32_t(std::strlen(text));
            u32(length);
            data.insert(data.end(), text, text + length);
            return *this;
        }
        // A qualified type record without template arguments.
        Writer& type(uint32_t id, bool pointer = false, bool enumAsName = false)
        {
            return u32(id).u8(0).u8(pointer ? 1 : 0).u8(0).u32(0).u8(enumAsName ? 1 : 0).u8(0);
        }
        // A class record whose fields follow: name, serial index, qualified type.
        Writer& classRecord(uint32_t id, const char* className, uint32_t version, uint32_t parentId, uint32_t serializedCount, uint32_t fieldCount)
        {
            return u32(id).name(className).u32(version).u32(parentId).u32(serializedCount).u32(fieldCount);
        }
    };

    // An archive read back against a current registry: the stored registry, its type table and the match.
    // The bytes are copied, so that the stream never reads past what it was given.
    class StoredArchive
    {
    public:
        StoredArchive(const Bytes& bytes, const ccReflectedTypeRegistry& current)
            : m_bytes(bytes.empty() ? Bytes(1, 0) : bytes),
              m_stream(m_bytes.data(), bytes.size(), false, true),
              m_table(m_stored, current)
        {
        }

        // Reads the type table and builds the match.
        bool open()
        {
            Korrin::ReflectionDeserializer deserializer(m_stream, m_stored);
            if (!deserializer.readTypes())
                return false;
            m_table.build();
            return true;
        }

        DAZE::PMemoryStream& stream() { return m_stream; }
        ccReflectedTypeRegistry& stored() { return m_stored; }
        const Korrin::ReflectionMatchTable& table() const { return m_table; }
        const ccReflectedClassType* storedClass(uint32_t id) const { return m_stored.findType(id); }
        const Korrin::ClassMatch* match(uint32_t id) const { return m_table.findClassMatch(m_stored.getType(id)); }

        // The field match of the stored field of that name in the stored class; null when either is absent.
        const Korrin::FieldMatch* fieldMatch(uint32_t classId, const char* fieldName) const
        {
            const ccReflectedClassType* storedType = storedClass(classId);
            const Korrin::ClassMatch* classMatch = match(classId);
            if (storedType == nullptr || classMatch == nullptr)
                return nullptr;
            const ccReflectedField* field = storedType->findField(fieldName, false);
            return field != nullptr ? &classMatch->fieldMatches[field->index] : nullptr;
        }

    private:
        Bytes m_bytes;
        ccReflectedTypeRegistry m_stored;
        DAZE::PMemoryStream m_stream;
        Korrin::ReflectionMatchTable m_table;
    };

    // The prototype node pools for the duration of a test; every node must be back when it ends.
    class ReadingFixture : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE(Korrin::PrototypeNode::s_createNodePools()); }

        void TearDown() override
        {
            EXPECT_EQ(Korrin::PrototypeNode::s_reportUnfreedNodes(), 0u) << "every prototype node is back in its pool";
            Korrin::PrototypeNode::s_destroyNodePools();
        }
    };
}
