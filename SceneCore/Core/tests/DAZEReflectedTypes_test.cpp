// The scene core's reflected types: the name-hash entry's registration and its name codec.
#include "SceneCore/Core/DAZEReflectedTypes.h"

#include "Common/CommonCore/ccReflectedTypeBuilder.h"
#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccReflectionTypeTraits.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PNode.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/PStringHeap2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace DAZEReflectedTypes_test
{
    using namespace DAZE;
    using namespace CommonCore;

    PObjectHashEntry emptyEntry()
    {
        PObjectHashEntry entry{};
        entry.left = &entry;
        return entry;
    }

    void freeName(PObjectHashEntry& entry)
    {
        if (entry.name != nullptr)
            PStringHeap2::s_get()->free(const_cast<char*>(entry.name));
        entry.name = nullptr;
    }

    TEST(DAZEReflectedTypes, RegistersTheNameHashEntryWithItsCodec)
    {
        ccReflectedTypeRegistry registry;
        {
            ccReflectedTypeBuilder builder(registry);
            registerDAZEReflectedTypes(builder);
        }
        EXPECT_EQ(kObjectHashEntryTypeId, 368701818u);
        ccReflectedType* type = registry.getType(0x15F9F17Au);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->getKind(), ccEReflectedTypeKind_Fundamental);
        EXPECT_STREQ(type->name.c_str(), "DAZE::PObjectHashEntry");
        EXPECT_EQ(static_cast<ccReflectedFundamentalType*>(type)->codec, &getObjectHashEntryCodec());
        // The entry and the classes of scene objects and nodes.
        EXPECT_EQ(registry.getTypeCount(), 3u);
    }

    // Stands in for the value operations of the common types that the scene classes' fields use.
    class NoCodec final : public ccValueCodec
    {
    public:
        bool read(void*, const ccQualifiedReflectedType&, void*, PMemoryStream*) const override { return false; }
        bool write(const void*, const ccQualifiedReflectedType&, PMemoryStream*) const override { return false; }
        bool transfer(PMemoryStream*, PMemoryStream*, const ccQualifiedReflectedType&, uint32_t*) const override { return false; }
        bool getValue(void*, const ccQualifiedReflectedType&, const void*) const override { return false; }
        bool setValue(const void*, const ccQualifiedReflectedType&, void*) const override { return false; }
    };
    const NoCodec s_noCodec;

    struct SField
    {
        const char* name;
        uint32_t typeId;
        bool pointer;
        int32_t serialIndex; // -1: not numbered
    };

    void expectFields(const ccReflectedClassType& type, const std::vector<SField>& expected)
    {
        ASSERT_EQ(type.fields.size(), expected.size()) << type.name.c_str();
        for (size_t f = 0; f < expected.size(); ++f)
        {
            const ccReflectedField* field = type.fields[uint32_t(f)];
            EXPECT_STREQ(field->name.c_str(), expected[f].name);
            ASSERT_NE(field->type.type, nullptr) << expected[f].name;
            EXPECT_EQ(field->type.type->id, expected[f].typeId) << expected[f].name;
            EXPECT_EQ(field->type.isPointer != 0, expected[f].pointer) << expected[f].name;
            EXPECT_EQ(field->serializationIndex, expected[f].serialIndex) << expected[f].name;
            EXPECT_EQ(field->isSerialized != 0, expected[f].serialIndex >= 0) << expected[f].name;
        }
    }

    TEST(DAZEReflectedTypes, SceneObjectAndNodeClassesWithTheirFields)
    {
        ccReflectedTypeRegistry registry;
        {
            ccReflectedTypeBuilder builder(registry);
            for (auto [id, name] : {std::pair<uint32_t, const char*>{ccReflectedTypeIds::kBool, "bool"},
                                    {ccReflectedTypeIds::kUnsignedInt, "unsigned int"},
                                    {ccReflectedTypeIds::kVector3, "Vector3"},
                                    {ccReflectedTypeIds::kPMatrix4, "DAZE::PMatrix4"}})
                builder.registerFundamentalType(id, name, &s_noCodec);
            registerDAZEReflectedTypes(builder);
        }
        auto* object = static_cast<ccReflectedClassType*>(registry.getType(562301475u));
        auto* node = static_cast<ccReflectedClassType*>(registry.getType(253329172u));
        ASSERT_NE(object, nullptr);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(object->getKind(), ccEReflectedTypeKind_Class);
        ASSERT_EQ(node->getKind(), ccEReflectedTypeKind_Class);
        EXPECT_STREQ(object->name.c_str(), "PObject");
        EXPECT_STREQ(node->name.c_str(), "PNode");
        EXPECT_EQ(object->parent, nullptr);
        EXPECT_EQ(node->parent, object);
        EXPECT_EQ(object->classInfo, &getObjectClassRecord());
        EXPECT_EQ(node->classInfo, &getNodeClassRecord());
        EXPECT_EQ(object->factory, nullptr);
        EXPECT_NE(node->factory, nullptr);

        expectFields(*object, {{"hashEntry", kObjectHashEntryTypeId, false, 0},
                               {"ownerObject", kObjectClassId, true, -1},
                               {"isTransient", ccReflectedTypeIds::kBool, false, -1}});
        expectFields(*node, {{"firstChild", kNodeClassId, true, -1},
                             {"nextSibling", kNodeClassId, true, -1},
                             {"nodeMask", ccReflectedTypeIds::kUnsignedInt, false, 1},
                             {"isEnabled", ccReflectedTypeIds::kBool, false, 2},
                             {"isSocketed", ccReflectedTypeIds::kBool, false, -1},
                             {"matrix", ccReflectedTypeIds::kPMatrix4, false, 3},
                             {"globalMatrix", ccReflectedTypeIds::kPMatrix4, false, -1},
                             {"boundsMin", ccReflectedTypeIds::kVector3, false, 4},
                             {"boundsMax", ccReflectedTypeIds::kVector3, false, 5}});
        EXPECT_EQ(object->serializedFieldCount, 1u);
        EXPECT_EQ(node->serializedFieldCount, 6u);
    }

    TEST(DAZEReflectedTypes, ClassRecordsAreListedNodeFirstWithTheirBases)
    {
        const PReflectedClassRecord& object = getObjectClassRecord();
        const PReflectedClassRecord& node = getNodeClassRecord();
        EXPECT_EQ(object.id, 562301475u);
        EXPECT_EQ(node.id, 253329172u);
        EXPECT_EQ(object.getBase(), nullptr);
        EXPECT_EQ(node.getBase(), &object);
        // Each record went to the front of the list: the node's was made last.
        EXPECT_EQ(node.getNext(), &object);
        bool listed = false;
        for (const PReflectedClassRecord* record = PReflectedClassRecord::s_getFirst(); record != nullptr; record = record->getNext())
            listed = listed || record == &node;
        EXPECT_TRUE(listed);
        EXPECT_EQ(PObject::s_reflectedClass, &object);
        EXPECT_EQ(PObject::s_reflectedClassId, 562301475u);
        EXPECT_EQ(PNode::s_reflectedClass, &node);
        EXPECT_EQ(PNode::s_reflectedClassId, 253329172u);
    }

    TEST(DAZEReflectedTypes, ARecordAsksTheObjectForItsOwnClass)
    {
        ASSERT_EQ(PObject::s_initialize(), PE_NO_ERROR);
        ASSERT_EQ(PDatabase::s_initialize(), PE_NO_ERROR);
        PDatabase database("reflectionRecordDatabase");
        PNode node(&database, "node");
        const PObject& asObject = node;
        EXPECT_EQ(asObject.getReflectedClass(), &getNodeClassRecord());
        EXPECT_EQ(asObject.getReflectedClassId(), kNodeClassId);
        // Asked through the object class's record, a node answers the node's record.
        EXPECT_EQ(getObjectClassRecord().resolve(&asObject), &getNodeClassRecord());
        EXPECT_EQ(getObjectClassRecord().resolve(nullptr), nullptr);
    }

    TEST(DAZEReflectedTypes, NameIsWrittenAsLengthAndBytesAndReadBack)
    {
        PObjectHashEntry entry = emptyEntry();
        entry.name = "crate";
        PMemoryStream output(uint64_t(0), false);
        ASSERT_TRUE(writeObjectHashEntryName(entry, &output));
        ASSERT_EQ(output.size(), 9u);
        uint32_t length = 0;
        std::memcpy(&length, output.getBuffer(), 4);
        EXPECT_EQ(length, 5u);
        EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(output.getBuffer()) + 4, "crate", 5), 0);

        PMemoryStream input(output.getBuffer(), output.size(), false, true);
        PObjectHashEntry read = emptyEntry();
        ASSERT_TRUE(readObjectHashEntryName(read, &input));
        EXPECT_STREQ(read.name, "crate");
        freeName(read);
    }

    TEST(DAZEReflectedTypes, EmptyNameIsALengthOfZeroAndLeavesTheNameUnset)
    {
        PObjectHashEntry entry = emptyEntry();
        PMemoryStream output(uint64_t(0), false);
        ASSERT_TRUE(writeObjectHashEntryName(entry, &output));
        EXPECT_EQ(output.size(), 4u);

        PMemoryStream input(output.getBuffer(), output.size(), false, true);
        PObjectHashEntry read = emptyEntry();
        read.name = "kept";
        ASSERT_TRUE(readObjectHashEntryName(read, &input));
        EXPECT_STREQ(read.name, "kept");
    }

    TEST(DAZEReflectedTypes, ShortOrOversizedInputIsRefused)
    {
        struct SCase
        {
            const char* what;
            std::vector<unsigned char> bytes;
        };
        const SCase cases[] = {
            {"short length", {3, 0}},
            {"short name", {4, 0, 0, 0, 'a', 'b'}},
            // A length of four gigabytes with two bytes behind it: refused before any buffer is taken.
            {"length beyond the stream", {0xff, 0xff, 0xff, 0xff, 'a', 'b'}},
        };
        for (const SCase& c : cases)
        {
            std::vector<unsigned char> bytes = c.bytes;
            PMemoryStream input(bytes.data(), bytes.size(), false, true);
            PObjectHashEntry read = emptyEntry();
            EXPECT_FALSE(readObjectHashEntryName(read, &input)) << c.what;
            EXPECT_EQ(read.name, nullptr) << c.what;
        }
    }

    TEST(DAZEReflectedTypes, RefusedWriteFails)
    {
        PObjectHashEntry entry = emptyEntry();
        entry.name = "too long";
        unsigned char buffer[6];
        PMemoryStream output(buffer, sizeof(buffer), false, false);
        EXPECT_FALSE(writeObjectHashEntryName(entry, &output));
    }

    TEST(DAZEReflectedTypes, TransferCopiesTheStoredName)
    {
        const unsigned char stored[] = {3, 0, 0, 0, 'a', 'b', 'c'};
        PMemoryStream input(const_cast<unsigned char*>(stored), sizeof(stored), false, true);
        PMemoryStream output(uint64_t(0), false);
        const ccQualifiedReflectedType type;
        uint32_t byteCount = 0;
        ASSERT_TRUE(getObjectHashEntryCodec().transfer(&output, &input, type, &byteCount));
        EXPECT_EQ(byteCount, 7u);
        ASSERT_EQ(output.size(), 7u);
        EXPECT_EQ(std::memcmp(output.getBuffer(), stored, 7), 0);
    }
}
