#include "Common/CommonCore/ccReflection.h"

#include "Common/CommonCore/ccReflectedTypeBuilder.h"
#include "Common/CommonCore/ccReflectionTypeTraits.h"
#include "Common/CommonCore/ccStaticArray.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccReflection_test
{
using namespace CommonCore;

namespace ReflectionTest
{
    struct Obj
    {
        int value;
    };

    struct SimpleStruct
    {
        int i;
        float f;
    };

    // Laid out as a SimpleStruct followed by its own field (a standard-layout stand-in for a derived record).
    struct DerivedStruct
    {
        SimpleStruct base;
        int iderived;
    };

    class Base
    {
    public:
        virtual ~Base() = default;
        virtual const ccReflectedClassInfo* getReflectedClass() const;
        int parentMember = 1;
    };

    class Derived : public Base
    {
    public:
        const ccReflectedClassInfo* getReflectedClass() const override;
        int derivedMember = 2;
    };

    // An object whose class information names a class the registry does not hold.
    class Stranger : public Base
    {
    public:
        const ccReflectedClassInfo* getReflectedClass() const override;
    };

    constexpr uint32_t kObjId = 0x0A64E1E9;
    constexpr uint32_t kSimpleId = 0x0A7EF989;
    constexpr uint32_t kDerivedStructId = 0x11BB1452;
    constexpr uint32_t kBaseId = 0x07A7AAA1;
    constexpr uint32_t kDerivedId = 0x31943127;
    constexpr uint32_t kStrangerId = 0x12345678;
    constexpr uint32_t kHolderId = 0x2BC0FFEE;

    const ccReflectedClassInfoOf<Base> s_baseInfo(kBaseId);
    const ccReflectedClassInfoOf<Base> s_derivedInfo(kDerivedId);
    const ccReflectedClassInfoOf<Base> s_strangerInfo(kStrangerId);

    const ccReflectedClassInfo* Base::getReflectedClass() const { return &s_baseInfo; }
    const ccReflectedClassInfo* Derived::getReflectedClass() const { return &s_derivedInfo; }
    const ccReflectedClassInfo* Stranger::getReflectedClass() const { return &s_strangerInfo; }

    struct Holder
    {
        Base* pointer = nullptr;
        int hidden = 7;
        std::pair<int, float> pair{3, 4.5f};
        ccVector<int> numbers;
        SimpleStruct aggregate{8, 9.5f};
    };

    enum class Colour : int32_t
    {
        Red = 0,
        Green = 1,
    };
    enum class Plain : int32_t
    {
        A,
    };
    enum class Flags : uint32_t
    {
        One = 1,
        Two = 2,
    };

    const ccTokenDictionaryBase<unsigned int> kColourTokens[] = {{"Red", 0}, {"Green", 1}, {nullptr, 0}};
    const ccTokenDictionaryBase<unsigned int> kFlagTokens[] = {{"One", 1}, {"Two", 2}, {nullptr, 0}};

    // A codec that does nothing: the registry only needs a codec to be present.
    class NullCodec final : public ccValueCodec
    {
    public:
        bool read(void*, const ccQualifiedReflectedType&, void*, DAZE::PMemoryStream*) const override { return true; }
        bool write(const void*, const ccQualifiedReflectedType&, DAZE::PMemoryStream*) const override { return true; }
        bool transfer(DAZE::PMemoryStream*, DAZE::PMemoryStream*, const ccQualifiedReflectedType&, uint32_t*) const override
        {
            return true;
        }
        bool getValue(void*, const ccQualifiedReflectedType&, const void*) const override { return true; }
        bool setValue(const void*, const ccQualifiedReflectedType&, void*) const override { return true; }
    };
    const NullCodec s_nullCodec;

    void conversion(uint32_t, Korrin::ClassPrototype*, Korrin::ClassPrototype*) {}
}

} // namespace ccReflection_test

CC_DECLARE_REFLECTED_TYPE(ccReflection_test::ReflectionTest::Obj, ccReflection_test::ReflectionTest::kObjId, "Obj");
CC_DECLARE_REFLECTED_TYPE(ccReflection_test::ReflectionTest::SimpleStruct, ccReflection_test::ReflectionTest::kSimpleId, "SimpleStruct");
CC_DECLARE_REFLECTED_TYPE(ccReflection_test::ReflectionTest::DerivedStruct, ccReflection_test::ReflectionTest::kDerivedStructId, "DerivedStruct");
CC_DECLARE_REFLECTED_TYPE(ccReflection_test::ReflectionTest::Base, ccReflection_test::ReflectionTest::kBaseId, "Base");
CC_DECLARE_REFLECTED_TYPE(ccReflection_test::ReflectionTest::Derived, ccReflection_test::ReflectionTest::kDerivedId, "Derived");
CC_DECLARE_REFLECTED_ENUM(ccReflection_test::ReflectionTest::Colour, ccReflection_test::ReflectionTest::kColourTokens, false);
CC_DECLARE_REFLECTED_ENUM(ccReflection_test::ReflectionTest::Flags, ccReflection_test::ReflectionTest::kFlagTokens, true);

namespace ccReflection_test
{
using namespace ReflectionTest;

class Reflection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ccTestHost::reset();
        m_liveBefore = ccTestHost::liveBlocks();
        m_registry = new ccReflectedTypeRegistry();
        m_builder = new ccReflectedTypeBuilder(*m_registry);
    }

    void TearDown() override
    {
        delete m_builder;
        delete m_registry;
        EXPECT_EQ(ccTestHost::liveBlocks(), m_liveBefore) << "every record is freed with its registry";
    }

    // The value types the tests use, with the common ids.
    void registerValueTypes()
    {
        m_builder->registerFundamentalType(ccReflectedTypeIds::kInt, "int", &s_nullCodec);
        m_builder->registerFundamentalType(ccReflectedTypeIds::kFloat, "float", &s_nullCodec);
        m_builder->registerFundamentalType(ccReflectedTypeIds::kString, "ccString", &s_nullCodec);
        m_builder->registerContainerType(ccReflectedTypeIds::kVector, "ccVector");
        m_builder->registerContainerType(ccReflectedTypeIds::kStdPair, "stdPair");
        m_builder->registerContainerType(ccReflectedTypeIds::kStaticArray, "ccStaticArray");
        m_builder->finish();
    }

    // SimpleStruct {i, f}, DerivedStruct {iderived}, Base {parentMember}, Derived {derivedMember}.
    void registerClasses()
    {
        m_builder->beginClassType(0, kSimpleId, "SimpleStruct", nullptr, nullptr)
            .addField<int>("i", offsetof(SimpleStruct, i))
            .addField<float>("f", offsetof(SimpleStruct, f));
        m_builder->beginClassType(kSimpleId, kDerivedStructId, "DerivedStruct", nullptr, nullptr)
            .addField<int>("iderived", offsetof(DerivedStruct, iderived));
        m_builder->beginClassType(0, kBaseId, "Base", nullptr, &s_baseInfo).addField<int>("parentMember", 8);
        m_builder->beginClassType(kBaseId, kDerivedId, "Derived", nullptr, &s_derivedInfo).addField<int>("derivedMember", 12);
        m_builder->finish();
    }

    ccReflectedClassType* cls(uint32_t id) { return m_registry->findType(id); }

    ccReflectedTypeRegistry* m_registry = nullptr;
    ccReflectedTypeBuilder* m_builder = nullptr;
    int64_t m_liveBefore = 0;
};

// Records every walk event as text.
class RecordingVisitor : public ccReflectionVisitor
{
public:
    explicit RecordingVisitor(bool serializedOnly) : ccReflectionVisitor(serializedOnly) {}

    bool visitFundamental(void*, const ccQualifiedReflectedType& type) override { return note("value " + name(type)); }
    bool endFundamental(void*, const ccQualifiedReflectedType&) override { return true; }
    bool beginClass(void*, const ccQualifiedReflectedType& type) override { return note("class " + name(type)); }
    bool endClass(void*, const ccQualifiedReflectedType& type) override { return note("/class " + name(type)); }
    bool beginContainer(void*, const ccQualifiedReflectedType& type) override { return note("container " + name(type)); }
    bool endContainer(void*, const ccQualifiedReflectedType& type) override { return note("/container " + name(type)); }
    bool beginField(void*, const ccReflectedField& field, void*, const ccReflectedClassType&) override
    {
        return note(std::string("field ") + field.name.c_str());
    }
    bool visitPointer(void* object, const ccQualifiedReflectedType&, const ccReflectedClassType* dynamicClass) override
    {
        return note(object == nullptr ? "pointer null" : std::string("pointer ") + dynamicClass->name.c_str());
    }

    std::vector<std::string> log;
    std::string stopAt;

private:
    static std::string name(const ccQualifiedReflectedType& type) { return type.type != nullptr ? type.type->name.c_str() : "?"; }
    bool note(const std::string& event)
    {
        log.push_back(event);
        return event != stopAt;
    }
};

// ---- Type ids and descriptions ----

TEST(ReflectionTypeIds, CommonTypesDescribeThemselvesWithTheirFixedIds)
{
    struct Case
    {
        ccQualifiedTypeDescription description;
        uint32_t id;
        const char* name;
    };
    const Case cases[] = {
        {ccReflection::s_describeType<bool>(), 963466040u, "bool"},
        {ccReflection::s_describeType<char>(), 561209411u, "char"},
        {ccReflection::s_describeType<int8_t>(), 561209411u, "char"},
        {ccReflection::s_describeType<unsigned char>(), 590213246u, "unsigned char"},
        {ccReflection::s_describeType<short>(), 215296444u, "short"},
        {ccReflection::s_describeType<unsigned short>(), 434700857u, "unsigned short"},
        {ccReflection::s_describeType<int>(), 459131415u, "int"},
        {ccReflection::s_describeType<unsigned int>(), 530233473u, "unsigned int"},
        {ccReflection::s_describeType<int64_t>(), 626258493u, "int64_t"},
        {ccReflection::s_describeType<uint64_t>(), 608394000u, "uint64_t"},
        {ccReflection::s_describeType<float>(), 913333340u, "float"},
        {ccReflection::s_describeType<double>(), 351293205u, "double"},
        {ccReflection::s_describeType<char16_t>(), 488941420u, "wchar_t"},
        {ccReflection::s_describeType<Vectormath::Aos::Vector3>(), 926780302u, "Vector3"},
        {ccReflection::s_describeType<Vectormath::Aos::Vector4>(), 676449822u, "Vector4"},
        {ccReflection::s_describeType<Vectormath::Aos::Point3>(), 125906713u, "Point3"},
        {ccReflection::s_describeType<Vectormath::Aos::Quat>(), 240090114u, "Quat"},
        {ccReflection::s_describeType<Vectormath::Aos::Matrix3>(), 810986061u, "Matrix3"},
        {ccReflection::s_describeType<Vectormath::Aos::Matrix4>(), 565259338u, "Matrix4"},
        {ccReflection::s_describeType<Vectormath::Aos::Transform3>(), 993477895u, "Transform3"},
        {ccReflection::s_describeType<DAZE::PMatrix4>(), 706603263u, "DAZE::PMatrix4"},
        {ccReflection::s_describeType<ccString>(), 844400552u, "ccString"},
        {ccReflection::s_describeType<ccUniString>(), 932339097u, "ccUniString"},
        {ccReflection::s_describeType<ccFileName>(), 478225872u, "ccFileName"},
        {ccReflection::s_describeType<ccTagBase<ccString>>(), 714586819u, "ccTag"},
        {ccReflection::s_describeType<ccTagBase<ccBufferedString<32>>>(), 714586820u, "ccBufferedTag32"},
        {ccReflection::s_describeType<ccTagBase<ccBufferedString<64>>>(), 714586821u, "ccBufferedTag64"},
        {ccReflection::s_describeType<ccReference>(), 340653290u, "ccReference"},
        {ccReflection::s_describeType<ccVector<int>>(), 124519837u, "ccVector"},
        {ccReflection::s_describeType<std::pair<int, float>>(), 633572347u, "stdPair"},
        {ccReflection::s_describeType<ccStaticArray<int, 3>>(), 225180221u, "ccStaticArray"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.description.typeId, c.id) << c.name;
        EXPECT_STREQ(c.description.typeName, c.name);
        EXPECT_EQ(c.description.isConst | c.description.isPointer | c.description.isPointeeConst, 0) << c.name;
        EXPECT_EQ(c.description.dictionary, nullptr);
    }
    // The same ids in the hexadecimal form archives show.
    EXPECT_EQ(ccReflectedTypeIds::kInt, 0x1B5DCA17u);
    EXPECT_EQ(ccReflectedTypeIds::kReference, 0x144DF4EAu);
    EXPECT_EQ(ccReflectedTypeIds::kStdPair, 0x25C38BFBu);
    EXPECT_EQ(ccReflectedTypeIds::kColor, 509062661u);
    EXPECT_EQ(ccReflectedTypeIds::kColorRGBA, 946904645u);
}

TEST(ReflectionTypeIds, QualifiersAreDescribedAndVolatileIsDropped)
{
    struct Case
    {
        ccQualifiedTypeDescription description;
        uint8_t isConst, isPointer, isPointeeConst;
    };
    const Case cases[] = {
        {ccReflection::s_describeType<Obj>(), 0, 0, 0},
        {ccReflection::s_describeType<const Obj>(), 1, 0, 0},
        {ccReflection::s_describeType<volatile Obj>(), 0, 0, 0},
        {ccReflection::s_describeType<const volatile Obj>(), 1, 0, 0},
        {ccReflection::s_describeType<Obj*>(), 0, 1, 0},
        {ccReflection::s_describeType<const Obj*>(), 0, 1, 1},
        {ccReflection::s_describeType<volatile Obj*>(), 0, 1, 0},
        {ccReflection::s_describeType<Obj* const>(), 1, 1, 0},
        {ccReflection::s_describeType<const Obj* const>(), 1, 1, 1},
        {ccReflection::s_describeType<Obj* volatile>(), 0, 1, 0},
        {ccReflection::s_describeType<const volatile Obj* const volatile>(), 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.description.typeId, kObjId);
        EXPECT_EQ(c.description.isConst, c.isConst);
        EXPECT_EQ(c.description.isPointer, c.isPointer);
        EXPECT_EQ(c.description.isPointeeConst, c.isPointeeConst);
    }
}

TEST(ReflectionTypeIds, EnumerationsAreIntsWithTheirStorageSettings)
{
    ccQualifiedTypeDescription named = ccReflection::s_describeType<Colour>();
    EXPECT_EQ(named.typeId, ccReflectedTypeIds::kInt);
    EXPECT_EQ(named.enumSavedAsString, 1);
    EXPECT_EQ(named.bitfieldSavedAsString, 0);
    EXPECT_EQ(named.dictionary, kColourTokens);

    ccQualifiedTypeDescription flags = ccReflection::s_describeType<Flags>();
    EXPECT_EQ(flags.typeId, ccReflectedTypeIds::kInt);
    EXPECT_EQ(flags.enumSavedAsString, 0);
    EXPECT_EQ(flags.bitfieldSavedAsString, 1);
    EXPECT_EQ(flags.dictionary, kFlagTokens);

    ccQualifiedTypeDescription plain = ccReflection::s_describeType<Plain>();
    EXPECT_EQ(plain.typeId, ccReflectedTypeIds::kInt);
    EXPECT_STREQ(plain.typeName, "int");
    EXPECT_EQ(plain.enumSavedAsString | plain.bitfieldSavedAsString, 0);
    EXPECT_EQ(plain.dictionary, nullptr);
}

TEST(ReflectionTypeIds, ContainerDescriptionsListTheirArguments)
{
    ccQualifiedTypeDescription vectorOfPairs = ccReflection::s_describeType<ccVector<std::pair<ccString, bool>>>();
    ASSERT_NE(vectorOfPairs.containerAccessor, nullptr);
    ASSERT_EQ(vectorOfPairs.containerAccessor->templateArgumentCount(), 1u);
    const ccQualifiedTypeDescription& pair = vectorOfPairs.containerAccessor->templateArgument(0);
    EXPECT_EQ(pair.typeId, ccReflectedTypeIds::kStdPair);
    ASSERT_NE(pair.containerAccessor, nullptr);
    ASSERT_EQ(pair.containerAccessor->templateArgumentCount(), 2u);
    EXPECT_EQ(pair.containerAccessor->templateArgument(0).typeId, ccReflectedTypeIds::kString);
    EXPECT_EQ(pair.containerAccessor->templateArgument(1).typeId, ccReflectedTypeIds::kBool);

    // A pointer to a container keeps its accessor; one accessor per instantiation.
    ccQualifiedTypeDescription pointerToVector = ccReflection::s_describeType<ccVector<int>*>();
    EXPECT_EQ(pointerToVector.isPointer, 1);
    EXPECT_EQ(pointerToVector.containerAccessor, ccReflection::s_describeType<ccVector<int>>().containerAccessor);
    const ccContainerAccessor* twoInts = ccReflection::s_describeType<ccStaticArray<int, 2>>().containerAccessor;
    const ccContainerAccessor* threeInts = ccReflection::s_describeType<ccStaticArray<int, 3>>().containerAccessor;
    EXPECT_NE(twoInts, threeInts);
}

// ---- Registry ----

TEST_F(Reflection, RegistryFilesTypesInOrderUnderTheirIds)
{
    registerValueTypes();
    ASSERT_EQ(m_registry->getTypeCount(), 6u);
    const auto& entries = m_registry->getEntries();
    EXPECT_EQ(entries[0].first, ccReflectedTypeIds::kInt);
    EXPECT_EQ(entries[3].first, ccReflectedTypeIds::kVector);
    for (uint32_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(entries[i].second->registry, m_registry);
        EXPECT_EQ(entries[i].second->registryIndex, int32_t(i));
        EXPECT_EQ(entries[i].second->id, entries[i].first);
    }
    EXPECT_EQ(m_registry->getType(ccReflectedTypeIds::kFloat)->getKind(), ccEReflectedTypeKind_Fundamental);
    EXPECT_EQ(m_registry->getType(ccReflectedTypeIds::kVector)->getKind(), ccEReflectedTypeKind_Container);
    EXPECT_STREQ(m_registry->getType(ccReflectedTypeIds::kString)->name.c_str(), "ccString");
    // findType answers classes only.
    EXPECT_EQ(m_registry->findType(ccReflectedTypeIds::kInt), nullptr);
    EXPECT_EQ(m_registry->findType(ccReflectedTypeIds::kVector), nullptr);
    EXPECT_EQ(m_registry->findType(12345), nullptr);
}

TEST_F(Reflection, RegistryRefusesIdZeroAndHeldIds)
{
    auto* zero = ccReflection::s_new<ccReflectedContainerType>(0u, "zero");
    EXPECT_FALSE(m_registry->registerType(zero));
    EXPECT_EQ(zero->registry, nullptr);
    EXPECT_EQ(zero->registryIndex, -1);
    ccReflection::s_delete(zero);
    EXPECT_FALSE(m_registry->registerType(nullptr));

    auto* first = ccReflection::s_new<ccReflectedContainerType>(77u, "first");
    auto* second = ccReflection::s_new<ccReflectedContainerType>(77u, "second");
    EXPECT_TRUE(m_registry->registerType(first));
    EXPECT_FALSE(m_registry->registerType(second));
    EXPECT_EQ(m_registry->getType(77), first);
    EXPECT_EQ(m_registry->getTypeCount(), 1u);
    ccReflection::s_delete(second);
}

TEST_F(Reflection, RecordsAndEntriesUseTheReflectionSourceAndTag)
{
    registerValueTypes();
    bool sawEntryVector = false;
    for (const ccTestHost::Allocation& allocation : ccTestHost::allocations())
    {
        if (allocation.tag == "std::pair<unsigned int,struct CommonCore::ccReflectedType *>")
        {
            sawEntryVector = true;
        }
        else if (allocation.file == kReflectionSourceFile)
        {
            EXPECT_TRUE(allocation.tag.empty());
        }
    }
    EXPECT_TRUE(sawEntryVector);
    EXPECT_STREQ(kReflectionSourceFile, "Common/CommonCore/ccReflection");
}

TEST_F(Reflection, RegistryFindsEachOfManyTypesByItsIdAtConstantCost)
{
    // Registries read from archives hold as many types as the archive lists: filing and finding go through an
    // index by id, so 20,000 types file and are found at once where searching the entries took seconds.
    const uint32_t count = 20000;
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* type = ccReflection::s_new<ccReflectedContainerType>(0x9E3779B1u * (i + 1), "c");
        ASSERT_TRUE(m_registry->registerType(type)) << i;
    }
    ASSERT_EQ(m_registry->getTypeCount(), count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const ccReflectedType* type = m_registry->getType(0x9E3779B1u * (i + 1));
        ASSERT_NE(type, nullptr) << i;
        EXPECT_EQ(type->registryIndex, int32_t(i));
        EXPECT_EQ(m_registry->getEntries()[i].second, type);
    }
    // Held ids are still refused and absent ones still not found.
    auto* again = ccReflection::s_new<ccReflectedContainerType>(0x9E3779B1u * 5, "again");
    EXPECT_FALSE(m_registry->registerType(again));
    ccReflection::s_delete(again);
    EXPECT_EQ(m_registry->getTypeCount(), count);
    EXPECT_EQ(m_registry->getType(0x9E3779B1u * (count + 1)), nullptr);
    EXPECT_EQ(m_registry->getType(0), nullptr);
}

// ---- Builder refusals ----

TEST_F(Reflection, SecondTypeWithTheSameIdIsDestroyedAndTheFirstKept)
{
    registerValueTypes();
    int64_t live = ccTestHost::liveBlocks();
    m_builder->registerFundamentalType(ccReflectedTypeIds::kInt, "another int", &s_nullCodec);
    m_builder->registerContainerType(ccReflectedTypeIds::kVector, "another vector");
    m_builder->beginClassType(0, ccReflectedTypeIds::kFloat, "NotAFloat", nullptr, nullptr).addField<int>("a", 0);
    m_builder->finish();
    EXPECT_EQ(m_registry->getTypeCount(), 6u);
    EXPECT_STREQ(m_registry->getType(ccReflectedTypeIds::kInt)->name.c_str(), "int");
    EXPECT_STREQ(m_registry->getType(ccReflectedTypeIds::kVector)->name.c_str(), "ccVector");
    EXPECT_EQ(ccTestHost::liveBlocks(), live) << "each refused record, with its fields, is freed";
}

TEST_F(Reflection, FundamentalTypeWithoutCodecIsNotFiled)
{
    m_builder->registerFundamentalType(ccReflectedTypeIds::kInt, "int", nullptr);
    // Pending until the next step ends it.
    EXPECT_EQ(m_registry->getTypeCount(), 0u);
    m_builder->registerFundamentalType(ccReflectedTypeIds::kFloat, "float", &s_nullCodec);
    EXPECT_EQ(m_registry->getTypeCount(), 0u);
    m_builder->finish();
    EXPECT_EQ(m_registry->getTypeCount(), 1u);
    EXPECT_EQ(m_registry->getType(ccReflectedTypeIds::kInt), nullptr);
    EXPECT_NE(m_registry->getType(ccReflectedTypeIds::kFloat), nullptr);
}

TEST_F(Reflection, FundamentalTypeWithIdZeroIsNotFiled)
{
    m_builder->registerFundamentalType(0, "nothing", &s_nullCodec);
    m_builder->registerContainerType(0, "no container");
    m_builder->finish();
    EXPECT_EQ(m_registry->getTypeCount(), 0u);
}

TEST_F(Reflection, ClassWithUnregisteredParentIsARootClass)
{
    registerValueTypes();
    m_builder->beginClassType(0x7777, kSimpleId, "SimpleStruct", nullptr, nullptr).addField<int>("i", 0);
    // A registered id that is not a class is no parent either.
    m_builder->beginClassType(ccReflectedTypeIds::kInt, kDerivedStructId, "DerivedStruct", nullptr, nullptr);
    m_builder->finish();
    ASSERT_NE(cls(kSimpleId), nullptr);
    EXPECT_EQ(cls(kSimpleId)->parent, nullptr);
    EXPECT_EQ(cls(kSimpleId)->fields.size(), 1u);
    ASSERT_NE(cls(kDerivedStructId), nullptr);
    EXPECT_EQ(cls(kDerivedStructId)->parent, nullptr);
}

TEST_F(Reflection, ClassIsFiledAtOnceWithItsSettings)
{
    registerValueTypes();
    static const ccReflectedClassFactoryOf<SimpleStruct> s_factory;
    ccReflectionBuilder& builder = m_builder->beginClassType(0, kSimpleId, "SimpleStruct", &s_factory, &s_baseInfo);
    ccReflectedClassType* classType = cls(kSimpleId);
    ASSERT_NE(classType, nullptr);
    EXPECT_EQ(builder.getClass(), classType);
    EXPECT_EQ(classType->version, 1u);
    EXPECT_EQ(classType->conversionHook, nullptr);
    EXPECT_EQ(classType->factory, &s_factory);
    EXPECT_EQ(classType->classInfo, &s_baseInfo);
    EXPECT_EQ(classType->getKind(), ccEReflectedTypeKind_Class);
    EXPECT_STREQ(classType->name.c_str(), "SimpleStruct");
    m_builder->finish();
}

TEST_F(Reflection, FieldsGetOwnerIndexOffsetAndResolvedType)
{
    registerValueTypes();
    registerClasses();
    ccReflectedClassType* simple = cls(kSimpleId);
    ASSERT_NE(simple, nullptr);
    ASSERT_EQ(simple->fields.size(), 2u);
    const ccReflectedField* f = simple->fields[1];
    EXPECT_STREQ(f->name.c_str(), "f");
    EXPECT_EQ(f->offset, offsetof(SimpleStruct, f));
    EXPECT_EQ(f->ownerClass, simple);
    EXPECT_EQ(f->index, 1);
    EXPECT_EQ(f->isSerialized, 1);
    EXPECT_EQ(f->serializationIndex, 1);
    EXPECT_EQ(f->type.type, m_registry->getType(ccReflectedTypeIds::kFloat));
    EXPECT_EQ(cls(kDerivedStructId)->parent, simple);
    EXPECT_EQ(cls(kDerivedStructId)->serializedFieldCount, 3u);
    EXPECT_EQ(cls(kDerivedStructId)->fields[0]->serializationIndex, 2);
}

TEST_F(Reflection, FieldRepeatingANameOrOffsetOfTheClassOrABaseIsRefused)
{
    registerValueTypes();
    registerClasses();
    int64_t live = ccTestHost::liveBlocks();
    ccReflectionBuilder& builder = m_builder->beginClassType(kDerivedStructId, kHolderId, "Holder", nullptr, nullptr);
    builder.addField<int>("own", 100);
    struct Case
    {
        const char* name;
        uint32_t offset;
    };
    // A base's name, a base's offset, the class's own name, the class's own offset.
    for (const Case& c : {Case{"i", 200}, Case{"fresh", 4}, Case{"own", 300}, Case{"other", 100}})
    {
        builder.addField<float>(c.name, c.offset);
        EXPECT_TRUE(builder.lastFieldFailed()) << c.name;
        ASSERT_NE(builder.getLastField(), nullptr);
        EXPECT_EQ(builder.getLastField()->ownerClass, nullptr);
        EXPECT_EQ(builder.getLastField()->index, -1);
        EXPECT_EQ(cls(kHolderId)->fields.size(), 1u);
    }
    // A refused step followed by a good one: the refused record is freed.
    builder.addField<int>("I", 104);
    EXPECT_FALSE(builder.lastFieldFailed());
    EXPECT_EQ(cls(kHolderId)->fields.size(), 2u) << "names are compared exactly";
    EXPECT_EQ(cls(kHolderId)->fields[1]->index, 1);
    m_builder->finish();
    delete m_builder;
    m_builder = new ccReflectedTypeBuilder(*m_registry);
    // The class and its two fields (records, names inline, one field vector) are all that is left.
    EXPECT_EQ(ccTestHost::liveBlocks(), live + 4);
}

TEST_F(Reflection, UnsupportedFieldTypesAreRefused)
{
    registerValueTypes();
    registerClasses();
    ccReflectionBuilder& builder = m_builder->beginClassType(0, kHolderId, "Holder", nullptr, nullptr);
    ccQualifiedTypeDescription containerWithoutElements = ccReflection::s_describeType<ccVector<int>>();
    containerWithoutElements.containerAccessor = nullptr;
    ccQualifiedTypeDescription unregistered = ccReflection::s_describeType<int>();
    unregistered.typeId = 0x5EADBEEF;

    struct Case
    {
        const char* what;
        ccQualifiedTypeDescription description;
    };
    const Case refused[] = {
        {"pointer to int", ccReflection::s_describeType<int*>()},
        {"pointer to container", ccReflection::s_describeType<ccVector<int>*>()},
        {"container without element type", containerWithoutElements},
        {"vector of pointers to int", ccReflection::s_describeType<ccVector<int*>>()},
        {"vector of pointers to vectors", ccReflection::s_describeType<ccVector<ccVector<int>*>>()},
        {"unregistered id", unregistered},
        {"unregistered element", ccReflection::s_describeType<ccVector<double>>()},
    };
    uint32_t offset = 0;
    for (const Case& c : refused)
    {
        builder.addField(c.description, c.what, offset);
        offset += 16;
        EXPECT_TRUE(builder.lastFieldFailed()) << c.what;
    }
    EXPECT_EQ(cls(kHolderId)->fields.size(), 0u);

    builder.addField<Base*>("basePointer", 200).addField<ccVector<SimpleStruct*>>("pointers", 208);
    builder.addField<ccVector<ccVector<int>>>("nested", 224).addField<std::pair<int, ccVector<SimpleStruct>>>("pairs", 240);
    EXPECT_EQ(cls(kHolderId)->fields.size(), 4u);
    m_builder->finish();

    const ccQualifiedReflectedType& nested = cls(kHolderId)->findField("nested", false)->type;
    ASSERT_EQ(nested.templateArguments().size(), 1u);
    ASSERT_EQ(nested.templateArguments()[0].templateArguments().size(), 1u);
    EXPECT_EQ(nested.templateArguments()[0].templateArguments()[0].type, m_registry->getType(ccReflectedTypeIds::kInt));
    const ccQualifiedReflectedType& pointer = cls(kHolderId)->findField("basePointer", false)->type;
    EXPECT_EQ(pointer.isPointer, 1);
    EXPECT_EQ(pointer.type, cls(kBaseId));
}

TEST_F(Reflection, SerialIndicesFollowTheParentsCount)
{
    registerValueTypes();
    ccReflectionBuilder& parent = m_builder->beginClassType(0, kSimpleId, "Parent", nullptr, nullptr);
    parent.addField<int>("p0", 0).addField<int>("p1", 4).addField<int>("p2", 8);
    m_builder->beginClassType(kSimpleId, kDerivedStructId, "Child", nullptr, nullptr)
        .addField<int>("a", 12)
        .addField<int>("b", 16)
        .setNotSerialized()
        .addField<int>("c", 20);
    m_builder->finish();

    ccReflectedClassType* child = cls(kDerivedStructId);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->findField("a", false)->serializationIndex, 3);
    EXPECT_EQ(child->findField("b", false)->serializationIndex, -1);
    EXPECT_EQ(child->findField("b", false)->isSerialized, 0);
    EXPECT_EQ(child->findField("c", false)->serializationIndex, 4);
    EXPECT_EQ(child->serializedFieldCount, 5u);
    EXPECT_EQ(child->findFieldBySerialIndex(4), child->findField("c", false));
    EXPECT_EQ(child->findFieldBySerialIndex(1), cls(kSimpleId)->findField("p1", false));
    EXPECT_EQ(child->findFieldBySerialIndex(5), nullptr);
    EXPECT_EQ(child->findFieldBySerialIndex(-1), nullptr);
}

TEST_F(Reflection, SetVersionOnlyBeforeTheFirstField)
{
    registerValueTypes();
    m_builder->beginClassType(0, kSimpleId, "Early", nullptr, nullptr).setVersion(3, &conversion).addField<int>("i", 0);
    m_builder->beginClassType(0, kDerivedStructId, "Late", nullptr, nullptr).addField<int>("i", 0).setVersion(3, &conversion);
    m_builder->finish();
    EXPECT_EQ(cls(kSimpleId)->version, 3u);
    EXPECT_EQ(cls(kSimpleId)->conversionHook, &conversion);
    EXPECT_EQ(cls(kDerivedStructId)->version, 1u);
    EXPECT_EQ(cls(kDerivedStructId)->conversionHook, nullptr);
}

TEST_F(Reflection, RefusedLastFieldIsFreedWhenTheClassEnds)
{
    registerValueTypes();
    int64_t live = ccTestHost::liveBlocks();
    m_builder->beginClassType(0, kSimpleId, "Simple", nullptr, nullptr).addField<int>("i", 0).addField<int>("j", 0).setNotSerialized();
    m_builder->finish();
    EXPECT_EQ(cls(kSimpleId)->fields.size(), 1u);
    EXPECT_EQ(cls(kSimpleId)->fields[0]->isSerialized, 1) << "marking hit the refused record only";
    // The class record, its field vector and its one field remain.
    EXPECT_EQ(ccTestHost::liveBlocks(), live + 3);
}

// ---- Lookups ----

TEST_F(Reflection, LookupsByNameOffsetAndKinship)
{
    registerValueTypes();
    registerClasses();
    ccReflectedClassType* simple = cls(kSimpleId);
    ccReflectedClassType* derived = cls(kDerivedStructId);

    EXPECT_EQ(derived->findField("i", false), nullptr);
    EXPECT_EQ(derived->findField("i", true), simple->fields[0]);
    EXPECT_EQ(derived->findField("F", true), nullptr);
    EXPECT_EQ(derived->findField(nullptr, true), nullptr);
    EXPECT_EQ(derived->findFieldByOffset(4), simple->fields[1]);
    EXPECT_EQ(derived->findFieldByOffset(8), derived->fields[0]);
    EXPECT_EQ(derived->findFieldByOffset(9), nullptr);

    EXPECT_TRUE(simple->isBaseOf(derived));
    EXPECT_TRUE(simple->isBaseOf(simple));
    EXPECT_FALSE(derived->isBaseOf(simple));
    EXPECT_FALSE(simple->isBaseOf(nullptr));
    EXPECT_TRUE(derived->isKindOf(kSimpleId));
    EXPECT_TRUE(derived->isKindOf(kDerivedStructId));
    EXPECT_FALSE(simple->isKindOf(kDerivedStructId));

    SimpleStruct value{1, 2.0f};
    EXPECT_EQ(simple->fields[1]->getFieldAddress(&value), &value.f);
}

TEST_F(Reflection, DynamicClassComesFromTheInstance)
{
    registerValueTypes();
    registerClasses();
    Base base;
    Derived derived;
    Stranger stranger;
    EXPECT_EQ(m_registry->resolveDynamicClass(cls(kBaseId), &base), cls(kBaseId));
    EXPECT_EQ(m_registry->resolveDynamicClass(cls(kBaseId), static_cast<Base*>(&derived)), cls(kDerivedId));
    EXPECT_EQ(m_registry->resolveDynamicClass(cls(kBaseId), static_cast<Base*>(&stranger)), nullptr);
    // Without class information every instance is of the declared class.
    EXPECT_EQ(m_registry->resolveDynamicClass(cls(kSimpleId), &base), cls(kSimpleId));
}

// ---- Qualified types ----

TEST_F(Reflection, QualifiedTypesCopyTheirArgumentsDeeply)
{
    registerValueTypes();
    int64_t live = ccTestHost::liveBlocks();
    {
        ccQualifiedReflectedType original;
        ASSERT_TRUE(
            ccReflection::s_resolveQualifiedType(original, ccReflection::s_describeType<ccVector<std::pair<int, float>>>(), *m_registry));
        ccQualifiedReflectedType copy(original);
        ccQualifiedReflectedType assigned;
        assigned = original;
        ASSERT_EQ(copy.templateArguments().size(), 1u);
        ASSERT_EQ(copy.templateArguments()[0].templateArguments().size(), 2u);
        EXPECT_NE(copy.templateArguments().data(), original.templateArguments().data());
        EXPECT_NE(assigned.templateArguments()[0].templateArguments().data(), original.templateArguments()[0].templateArguments().data());
        EXPECT_EQ(assigned.templateArguments()[0].templateArguments()[1].type, m_registry->getType(ccReflectedTypeIds::kFloat));

        // Assigning one of its own arguments to a type is safe.
        assigned = assigned.templateArguments()[0];
        EXPECT_EQ(assigned.type, m_registry->getType(ccReflectedTypeIds::kStdPair));
        EXPECT_EQ(assigned.templateArguments().size(), 2u);

        original.reset();
        EXPECT_EQ(original.type, nullptr);
        EXPECT_EQ(original.templateArguments().size(), 0u);
    }
    EXPECT_EQ(ccTestHost::liveBlocks(), live);
}

TEST_F(Reflection, ResolutionCopiesQualifiersAndEnumerationSettings)
{
    registerValueTypes();
    ccQualifiedReflectedType type;
    ASSERT_TRUE(ccReflection::s_resolveQualifiedType(type, ccReflection::s_describeType<const Flags>(), *m_registry));
    EXPECT_EQ(type.type, m_registry->getType(ccReflectedTypeIds::kInt));
    EXPECT_EQ(type.isConst, 1);
    EXPECT_EQ(type.bitfieldSavedAsString, 1);
    EXPECT_EQ(type.dictionary, kFlagTokens);
    EXPECT_EQ(type.containerAccessor, nullptr);
}

TEST_F(Reflection, DereferencedTypeIsTheDynamicClass)
{
    registerValueTypes();
    registerClasses();
    ccQualifiedReflectedType pointer;
    ASSERT_TRUE(ccReflection::s_resolveQualifiedType(pointer, ccReflection::s_describeType<const Base* const>(), *m_registry));
    ccQualifiedReflectedType dereferenced = pointer.getDereferencedType(cls(kDerivedId));
    EXPECT_EQ(dereferenced.type, cls(kDerivedId));
    EXPECT_EQ(dereferenced.isConst, 1);
    EXPECT_EQ(dereferenced.isPointer, 0);
    EXPECT_EQ(dereferenced.isPointeeConst, 0);
    EXPECT_EQ(dereferenced.templateArguments().size(), 0u);
}

// ---- Container accessors ----

TEST(ReflectionContainers, VectorAccessor)
{
    const ccContainerAccessor* accessor = ccReflection::s_describeType<ccVector<int>>().containerAccessor;
    ccVector<int> vector;
    EXPECT_FALSE(accessor->isFixedSize());
    EXPECT_TRUE(accessor->isIndexable());
    EXPECT_TRUE(accessor->prepare(&vector, 3));
    EXPECT_EQ(vector.capacity(), 3u);
    for (int i = 0; i < 4; ++i)
    {
        int* slot = static_cast<int*>(accessor->append(&vector));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(*slot, 0);
        *slot = 10 + i;
        accessor->commit(&vector, slot);
    }
    EXPECT_EQ(vector.capacity(), 8u) << "a full vector grows to max(2 x capacity, 8)";
    EXPECT_EQ(accessor->size(&vector), 4u);
    EXPECT_EQ(*static_cast<int*>(accessor->elementAt(&vector, 3)), 13);
    EXPECT_EQ(accessor->elementAt(&vector, 4), nullptr);
    EXPECT_TRUE(accessor->prepare(&vector, 2));
    EXPECT_EQ(vector.size(), 0u);
    EXPECT_EQ(vector.capacity(), 8u);
}

TEST(ReflectionContainers, FixedAccessors)
{
    const ccContainerAccessor* array = ccReflection::s_describeType<ccStaticArray<float, 3>>().containerAccessor;
    ccStaticArray<float, 3> values = {{1.0f, 2.0f, 3.0f}};
    EXPECT_TRUE(array->isFixedSize());
    EXPECT_TRUE(array->isIndexable());
    EXPECT_EQ(array->size(&values), 3u);
    EXPECT_EQ(array->elementAt(&values, 2), &values[2]);
    EXPECT_EQ(array->append(&values), nullptr);
    EXPECT_TRUE(array->prepare(&values, 9));
    EXPECT_EQ(values[0], 1.0f);

    const ccContainerAccessor* pair = ccReflection::s_describeType<std::pair<int, float>>().containerAccessor;
    std::pair<int, float> both{1, 2.0f};
    EXPECT_TRUE(pair->isFixedSize());
    EXPECT_EQ(pair->size(&both), 2u);
    EXPECT_EQ(pair->elementAt(&both, 0), &both.first);
    EXPECT_EQ(pair->elementAt(&both, 1), &both.second);
    EXPECT_EQ(pair->elementAt(&both, 2), nullptr);
    EXPECT_EQ(pair->append(&both), nullptr);
}

// ---- Walk ----

TEST_F(Reflection, WalkVisitsAncestorsFirstAndFollowsPointersToTheirDynamicClass)
{
    registerValueTypes();
    registerClasses();
    m_builder->beginClassType(0, kHolderId, "Holder", nullptr, nullptr)
        .addField<Base*>("pointer", offsetof(Holder, pointer))
        .addField<int>("hidden", offsetof(Holder, hidden))
        .setNotSerialized()
        .addField<std::pair<int, float>>("pair", offsetof(Holder, pair))
        .addField<ccVector<int>>("numbers", offsetof(Holder, numbers))
        .addField<SimpleStruct>("aggregate", offsetof(Holder, aggregate));
    m_builder->finish();

    Derived derived;
    Holder holder;
    holder.pointer = &derived;
    holder.numbers.push_back(5);

    RecordingVisitor all(false);
    ASSERT_TRUE(all.visit(&holder, *cls(kHolderId)));
    const std::vector<std::string> expected = {
        "pointer Holder",      "class Holder",
        "field pointer",       "pointer Derived",
        "class Derived",       "field parentMember",
        "value int",           "field derivedMember",
        "value int",           "/class Derived",
        "field hidden",        "value int",
        "field pair",          "container stdPair",
        "value int",           "value float",
        "/container stdPair",  "field numbers",
        "container ccVector",  "value int",
        "/container ccVector", "field aggregate",
        "class SimpleStruct",  "field i",
        "value int",           "field f",
        "value float",         "/class SimpleStruct",
        "/class Holder",
    };
    EXPECT_EQ(all.log, expected);

    RecordingVisitor serialized(true);
    ASSERT_TRUE(serialized.visit(&holder, *cls(kHolderId)));
    for (const std::string& event : serialized.log)
        EXPECT_NE(event, "field hidden");
    EXPECT_EQ(serialized.log.size(), expected.size() - 2);
}

TEST_F(Reflection, WalkOfANullPointerVisitsNothingElse)
{
    registerValueTypes();
    registerClasses();
    m_builder->beginClassType(0, kHolderId, "Holder", nullptr, nullptr).addField<Base*>("pointer", offsetof(Holder, pointer));
    m_builder->finish();
    Holder holder;
    RecordingVisitor visitor(true);
    ASSERT_TRUE(visitor.visit(&holder, *cls(kHolderId)));
    EXPECT_EQ(visitor.log, (std::vector<std::string>{"pointer Holder", "class Holder", "field pointer", "pointer null", "/class Holder"}));

    RecordingVisitor root(true);
    EXPECT_TRUE(root.visit(nullptr, *cls(kHolderId)));
    EXPECT_EQ(root.log, (std::vector<std::string>{"pointer null"}));
}

TEST_F(Reflection, WalkFailsOnAnObjectOfAnUnregisteredClass)
{
    registerValueTypes();
    registerClasses();
    Stranger stranger;
    RecordingVisitor visitor(true);
    EXPECT_FALSE(visitor.visit(static_cast<Base*>(&stranger), *cls(kBaseId)));
    EXPECT_TRUE(visitor.log.empty());
}

TEST_F(Reflection, WalkStopsAtTheFirstFalse)
{
    registerValueTypes();
    registerClasses();
    DerivedStruct value{};
    for (const char* stop : {"field i", "value float", "class DerivedStruct"})
    {
        RecordingVisitor visitor(true);
        visitor.stopAt = stop;
        EXPECT_FALSE(visitor.visit(&value, *cls(kDerivedStructId))) << stop;
        EXPECT_EQ(visitor.log.back(), stop);
    }
}

TEST_F(Reflection, WalkOfAPairVisitsTwoSlotsWithTheirTypes)
{
    registerValueTypes();
    ccQualifiedReflectedType pairType;
    ASSERT_TRUE(ccReflection::s_resolveQualifiedType(pairType, ccReflection::s_describeType<std::pair<int, float>>(), *m_registry));
    std::pair<int, float> pair{1, 2.0f};
    RecordingVisitor visitor(true);
    ASSERT_TRUE(visitor.visitValue(&pair, pairType));
    EXPECT_EQ(visitor.log, (std::vector<std::string>{"container stdPair", "value int", "value float", "/container stdPair"}));
}

// ---- Factories ----

TEST_F(Reflection, FactoryCreatesDefaultInstancesWithTheReflectionSource)
{
    registerValueTypes();
    static const ccReflectedClassFactoryOf<Holder> s_factory;
    m_builder->beginClassType(0, kHolderId, "Holder", &s_factory, nullptr);
    m_builder->finish();
    ccTestHost::reset();
    ccFactoryContext context{nullptr, nullptr};
    auto* holder = static_cast<Holder*>(cls(kHolderId)->factory->create(*cls(kHolderId), context));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->hidden, 7);
    ASSERT_FALSE(ccTestHost::allocations().empty());
    EXPECT_EQ(ccTestHost::allocations().back().file, "Common/CommonCore/ccReflection");
    holder->~Holder();
    memoryFree(holder, __FILE__, __LINE__);

    ccTestHost::failNextAllocations(1);
    EXPECT_EQ(s_factory.create(*cls(kHolderId), context), nullptr);
}

TEST_F(Reflection, RegistrationSurvivesRefusedAllocations)
{
    ccTestHost::failNextAllocations(1);
    m_builder->registerFundamentalType(ccReflectedTypeIds::kInt, "int", &s_nullCodec);
    m_builder->finish();
    EXPECT_EQ(m_registry->getTypeCount(), 0u);
    registerValueTypes();
    ccTestHost::failNextAllocations(1);
    ccReflectionBuilder& builder = m_builder->beginClassType(0, kSimpleId, "Simple", nullptr, nullptr);
    EXPECT_EQ(builder.getClass(), nullptr);
    builder.addField<int>("i", 0).setVersion(2, nullptr).setNotSerialized();
    m_builder->finish();
    EXPECT_EQ(cls(kSimpleId), nullptr);
}
} // namespace ccReflection_test
