#include "SceneCore/Core/PElement.h"

#include "SceneCore/Core/PBase.h"
#include "SceneCore/Core/PObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace PElement_test
{
using namespace DAZE;

namespace
{
    int32_t s_nodeMaskId = 0;
    int32_t s_nicknameId = 0;
    int32_t s_fovId = 0;
    int32_t s_vertexCountId = 0;
    int32_t s_libraryTypeId = 0;

    PAttributeDefinition s_nodeAttributes[] = {{"nodeMask", &s_nodeMaskId, PAT_INT32}, {"nickname", &s_nicknameId, PAT_STRING}};
    PAttributeDefinition s_cameraAttributes[] = {{"FOV", &s_fovId, PAT_FLOAT}};
    PAttributeDefinition s_meshAttributes[] = {{"vertexCount", &s_vertexCountId, PAT_INT32}};
    PAttributeDefinition s_libraryAttributes[] = {{"type", &s_libraryTypeId, PAT_STRING}};

    PObject* noObject(PFreeList*, PElement*, PDatabase*, const char*) { return nullptr; }

    // A small type tree under PObject, a placed-last type, a pure file tag and a second
    // registration of a name that is already taken.
    PElement s_node("HOSTESTNODE", &noObject, &PObject::s_element, s_nodeAttributes, 2, 0);
    PElement s_soundBank("HOSTESTSOUNDBANK", &noObject, &PObject::s_element, nullptr, 0, 0);
    PElement s_camera("HOSTESTCAMERA", &noObject, &s_node, s_cameraAttributes, 1, 0);
    PElement s_mesh("HOSTESTMESH", &noObject, &PObject::s_element, s_meshAttributes, 1, 0);
    PElement s_light("HOSTESTLIGHT", &noObject, &s_node, nullptr, 0, 0);
    PElement s_library("HOSTESTLIBRARY", nullptr, nullptr, s_libraryAttributes, 1, 0);
    PElement s_secondNode("HOSTESTNODE", nullptr, nullptr, nullptr, 0, 0);

    // Runs the start-up steps of the registry for each test and frees the tables after it.
    class PElementTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PElement::addPlacedLast(&s_soundBank);
            ASSERT_EQ(PElement::assignTypeIds(), PE_NO_ERROR);
            ASSERT_EQ(PElement::buildListableTable(), PE_NO_ERROR);
            ASSERT_EQ(PElement::buildAttributeTable(), PE_NO_ERROR);
        }
        void TearDown() override { PElement::freeTables(); }

        static bool isRegistered(const PElement* element)
        {
            for (const PElement* e = PElement::getFirstElement(); e != nullptr; e = e->getNext())
                if (e == element)
                    return true;
            return false;
        }

        static bool isPrime(uint32_t n)
        {
            if (n < 2)
                return false;
            for (uint32_t d = 2; d * d <= n; ++d)
                if (n % d == 0)
                    return false;
            return true;
        }
    };
}

TEST_F(PElementTest, NameHashIsExact)
{
    struct Case
    {
        const char* name;
        uint32_t hash;
    };
    const Case cases[] = {{"", 1973u},        {"A", 65110u},         {"a", 65110u},
                          {"XXX", 70930653u}, {"NODE", 2340341723u}, {"objectBeingLoaded", 1220337626u}};
    for (const Case& c : cases)
        EXPECT_EQ(PElement::hashName(c.name), c.hash) << c.name;
    EXPECT_EQ(PElement::hashName(nullptr), 1973u);
    EXPECT_EQ(s_node.getNameHash(), PElement::hashName("HOSTESTNODE"));
}

TEST_F(PElementTest, TokeniseFindsNamesTheEndTagAndNothingElse)
{
    EXPECT_EQ(PElement::tokeniseElement("HOSTESTCAMERA"), &s_camera);
    EXPECT_EQ(PElement::tokeniseElement("XXX"), &PObject::s_element);
    EXPECT_EQ(PElement::tokeniseElement("HOSTESTLIBRARY"), &s_library);
    PElement* endTag = PElement::getEndTagElement();
    EXPECT_STREQ(endTag->getName(), "/");
    EXPECT_EQ(PElement::tokeniseElement("/"), endTag);
    EXPECT_EQ(PElement::tokeniseElement("/HOSTESTNODE"), endTag);
    EXPECT_EQ(PElement::tokeniseElement(nullptr), nullptr);
    EXPECT_EQ(PElement::tokeniseElement(""), nullptr);
    EXPECT_EQ(PElement::tokeniseElement("HOSTESTNOSUCH"), nullptr);
    EXPECT_EQ(PElement::tokeniseElement("hostestnode"), nullptr);
}

TEST_F(PElementTest, FirstRegistrationKeepsTheName)
{
    EXPECT_EQ(PElement::tokeniseElement("HOSTESTNODE"), &s_node);
    // The second type is still registered, under its name.
    EXPECT_TRUE(isRegistered(&s_secondNode));
    EXPECT_STREQ(s_secondNode.getName(), "HOSTESTNODE");
    uint32_t named = 0;
    uint32_t all = 0;
    for (const PElement* e = PElement::getFirstElement(); e != nullptr; e = e->getNext())
    {
        ++all;
        if (e->getName() != nullptr)
            ++named;
    }
    EXPECT_EQ(PElement::countNamedElements(), named);
    EXPECT_EQ(PElement::getElementCount(), all);
    EXPECT_LT(named, all); // PBase has no name
}

TEST_F(PElementTest, RegistrationStoresItsFields)
{
    EXPECT_EQ(s_camera.getParent(), &s_node);
    EXPECT_EQ(s_camera.getFactory(), &noObject);
    EXPECT_EQ(s_camera.getInstanceSize(), 0u);
    EXPECT_EQ(s_camera.getInstancesPerBlock(), 20u);
    EXPECT_EQ(s_camera.getAttributeCount(), 1);
    EXPECT_EQ(s_camera.getAttributes(), s_cameraAttributes);
    EXPECT_EQ(s_camera.getFlags(), 0u);
    EXPECT_EQ(PBase::s_element.getName(), nullptr);
    EXPECT_EQ(PBase::s_element.getParent(), nullptr);
    EXPECT_EQ(PObject::s_element.getParent(), &PBase::s_element);
    EXPECT_EQ(PObject::s_element.getFactory(), nullptr);
}

TEST_F(PElementTest, IsTypeOfFollowsTheParentChain)
{
    struct Case
    {
        const PElement* type;
        const PElement* other;
        bool expected;
    };
    const Case cases[] = {
        {&s_camera, &s_camera, true},
        {&s_camera, &s_node, true},
        {&s_camera, &PObject::s_element, true},
        {&s_camera, &PBase::s_element, true},
        {&s_node, &s_camera, false},
        {&PObject::s_element, &s_node, false},
        {&s_mesh, &s_node, false},
        {&s_light, &s_camera, false},
        {&PObject::s_element, &PBase::s_element, true},
        {&PBase::s_element, &PObject::s_element, false},
        {&s_library, &PObject::s_element, false},
        {&s_library, &s_library, true},
        {&s_node, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type->isTypeOf(c.other), c.expected) << (c.type->getName() ? c.type->getName() : "(root)") << " / "
                                                         << (c.other && c.other->getName() ? c.other->getName() : "(none)");

    PBase base;
    EXPECT_EQ(base.getElement(), &PBase::s_element);
    EXPECT_TRUE(base.isTypeOf(&PBase::s_element));
    EXPECT_FALSE(base.isTypeOf(&PObject::s_element));
}

TEST_F(PElementTest, GeneralTypesTakeTheSmallestPrimes)
{
    EXPECT_EQ(PBase::s_element.getPrime(), 2u);
    std::set<uint32_t> primes;
    for (const PElement* e = PElement::getFirstElement(); e != nullptr; e = e->getNext())
    {
        EXPECT_TRUE(isPrime(e->getPrime())) << e->getPrime();
        primes.insert(e->getPrime());
        uint64_t product = 1;
        for (const PElement* a = e; a != nullptr; a = a->getParent())
            product *= a->getPrime();
        EXPECT_EQ(e->getTypeProduct(), product);
        if (e->getParent() != nullptr)
        {
            EXPECT_LT(e->getParent()->getPrime(), e->getPrime());
        }
    }
    EXPECT_EQ(primes.size(), PElement::getElementCount());
    EXPECT_EQ(s_camera.getTypeProduct(), uint64_t(2) * PObject::s_element.getPrime() * s_node.getPrime() * s_camera.getPrime());
}

TEST_F(PElementTest, TypeWithoutPrimeIsNoTypeOfAnything)
{
    // Registered after the identifiers were given out: no prime until the next assignTypeIds.
    PElement late("HOSTESTLATE", &noObject, &s_node, nullptr, 0, 0);
    EXPECT_EQ(late.getPrime(), 0u);
    EXPECT_FALSE(late.isTypeOf(&late));
    EXPECT_FALSE(late.isTypeOf(&s_node));
    EXPECT_FALSE(s_node.isTypeOf(&late));
    ASSERT_EQ(PElement::assignTypeIds(), PE_NO_ERROR);
    EXPECT_TRUE(late.isTypeOf(&s_node));
    EXPECT_TRUE(late.isTypeOf(&PObject::s_element));
}

TEST_F(PElementTest, AttributesGetConsecutiveGlobalIdentifiers)
{
    EXPECT_EQ(s_nicknameId, s_nodeMaskId + 1);
    EXPECT_GT(s_nodeMaskId, 0);
    int32_t count = PElement::s_getAttributeCount();
    std::set<int32_t> ids;
    for (const PElement* e = PElement::getFirstElement(); e != nullptr; e = e->getNext())
        for (int32_t i = 0; i < e->getAttributeCount(); ++i)
        {
            const PAttributeDefinition& definition = e->getAttributes()[i];
            ASSERT_NE(definition.id, nullptr);
            EXPECT_GE(*definition.id, 1);
            EXPECT_LE(*definition.id, count);
            ids.insert(*definition.id);
            EXPECT_EQ(PElement::s_getAttribute(*definition.id), &definition);
        }
    // The first attribute registered has identifier 1.
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(PElement::s_getAttribute(0), nullptr);
    EXPECT_EQ(PElement::s_getAttribute(-3), nullptr);
    EXPECT_EQ(PElement::s_getAttribute(count + 1), nullptr);
    EXPECT_EQ(PElement::s_getAttribute(PObject::s_idAttributeId)->type, uint32_t(PAT_STRING));
    EXPECT_STREQ(PElement::s_getAttribute(PObject::s_idAttributeId)->name, "id");
}

TEST_F(PElementTest, FindAttributeSearchesUpTheChain)
{
    EXPECT_EQ(s_camera.findAttribute("FOV"), &s_cameraAttributes[0]);
    EXPECT_EQ(s_camera.findAttribute("nickname"), &s_nodeAttributes[1]);
    const PAttributeDefinition* id = s_camera.findAttribute("id");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(*id->id, PObject::s_idAttributeId);
    EXPECT_EQ(s_node.findAttribute("FOV"), nullptr);
    EXPECT_EQ(s_camera.findAttribute(nullptr), nullptr);
    EXPECT_EQ(s_camera.findAttribute("fov"), nullptr);
    EXPECT_EQ(s_library.findAttribute("type"), &s_libraryAttributes[0]);
}

TEST_F(PElementTest, AttributeNamesMustNotRepeatABaseClassName)
{
    EXPECT_TRUE(PElement::checkAllAttributeInheritance());
    EXPECT_TRUE(s_camera.checkAttributeInheritance(s_cameraAttributes[0]));

    int32_t clashId = 0;
    PAttributeDefinition clash[] = {{"nickname", &clashId, PAT_STRING}};
    {
        PElement derived("HOSTESTCLASH", &noObject, &s_camera, clash, 1, 0);
        EXPECT_FALSE(derived.checkAttributeInheritance(clash[0]));
        EXPECT_FALSE(PElement::checkAllAttributeInheritance());
    }
    EXPECT_TRUE(PElement::checkAllAttributeInheritance());

    int32_t unnamedId = 0;
    PAttributeDefinition unnamed[] = {{nullptr, &unnamedId, PAT_INT32}};
    {
        PElement derived("HOSTESTUNNAMED", nullptr, &s_mesh, unnamed, 1, 0);
        EXPECT_FALSE(PElement::checkAllAttributeInheritance());
    }
    EXPECT_TRUE(PElement::checkAllAttributeInheritance());
}

TEST_F(PElementTest, ListableTableIsADepthFirstPreOrderUnderPObject)
{
    const PListableEntry* table = PElement::getListableTable();
    uint32_t count = PElement::getListableCount();
    ASSERT_NE(table, nullptr);
    ASSERT_GE(count, 6u);
    EXPECT_EQ(table[0].element, &PObject::s_element);
    EXPECT_EQ(table[0].depth, 0u);

    uint32_t listable = 0;
    for (const PElement* e = PElement::getFirstElement(); e != nullptr; e = e->getNext())
        if (e->isTypeOf(&PObject::s_element))
        {
            ++listable;
            ASSERT_GE(e->getListableIndex(), 0);
            EXPECT_EQ(table[e->getListableIndex()].element, e);
            EXPECT_EQ(e->getPoolIndex(), uint32_t(e->getListableIndex()));
            EXPECT_EQ(e->getPoolName(), e->getName());
        }
        else
        {
            EXPECT_EQ(e->getListableIndex(), -1);
        }
    EXPECT_EQ(listable, count);

    for (uint32_t i = 0; i < count; ++i)
    {
        // The subtypes of a type follow it up to the next slot whose depth is not greater.
        uint32_t end = i + 1;
        while (end < count && table[end].depth > table[i].depth)
            ++end;
        for (uint32_t j = 0; j < count; ++j)
        {
            if (j != i)
            {
                EXPECT_EQ(table[j].element->isTypeOf(table[i].element), j > i && j < end) << i << " " << j;
            }
        }
        if (i > 0)
        {
            const PElement* parent = table[i].element->getParent();
            EXPECT_EQ(table[i].depth, table[parent->getListableIndex()].depth + 1);
        }
    }
    EXPECT_EQ(table[s_camera.getListableIndex()].depth, 2u);
}

TEST_F(PElementTest, PlacedLastTypeFollowsAllItsSiblings)
{
    int32_t bank = s_soundBank.getListableIndex();
    ASSERT_GT(bank, 0);
    for (const PElement* e = PElement::getFirstElement(); e != nullptr; e = e->getNext())
    {
        if (e != &s_soundBank && e->getParent() == &PObject::s_element)
        {
            EXPECT_LT(e->getListableIndex(), bank) << e->getName();
        }
    }
    EXPECT_FALSE(PElement::addPlacedLast(&s_soundBank));
    EXPECT_FALSE(PElement::addPlacedLast(nullptr));
}

TEST_F(PElementTest, EnablePooledAllocationKeepsOneRegistration)
{
    uint32_t count = PElement::getElementCount();
    s_mesh.enablePooledAllocation(96, 100);
    EXPECT_EQ(s_mesh.getInstanceSize(), 96u);
    EXPECT_EQ(s_mesh.getInstancesPerBlock(), 100u);
    EXPECT_EQ(PElement::getElementCount(), count);
    EXPECT_EQ(PElement::tokeniseElement("HOSTESTMESH"), &s_mesh);
    s_mesh.enablePooledAllocation(0, 20);
}

TEST_F(PElementTest, DestroyedTypesLeaveTheNameIndexAndRegistry)
{
    uint32_t count = PElement::getElementCount();
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.push_back("HOSTESTMANY" + std::to_string(i * 7919 % 1000));
    std::vector<std::unique_ptr<PElement>> elements;
    for (const std::string& name : names)
        elements.push_back(std::make_unique<PElement>(name.c_str(), nullptr, &s_mesh, nullptr, 0, 0));
    EXPECT_EQ(PElement::getElementCount(), count + 200);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(PElement::tokeniseElement(names[i].c_str()), elements[i].get());
    // Remove every other one, then check what is left.
    for (size_t i = 0; i < elements.size(); i += 2)
        elements[i].reset();
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(PElement::tokeniseElement(names[i].c_str()), i % 2 == 0 ? nullptr : elements[i].get()) << names[i];
    EXPECT_EQ(PElement::tokeniseElement("HOSTESTNODE"), &s_node);
    elements.clear();
    EXPECT_EQ(PElement::getElementCount(), count);
    EXPECT_EQ(PElement::tokeniseElement(names[1].c_str()), nullptr);
    EXPECT_EQ(PElement::tokeniseElement("HOSTESTCAMERA"), &s_camera);
}

TEST_F(PElementTest, FreeTablesEmptiesTheLookUps)
{
    PElement::freeTables();
    EXPECT_EQ(PElement::getListableCount(), 0u);
    EXPECT_EQ(PElement::getListableTable(), nullptr);
    EXPECT_EQ(PElement::s_getAttribute(s_fovId), nullptr);
    // The start-up steps may run again.
    ASSERT_EQ(PElement::buildListableTable(), PE_NO_ERROR);
    ASSERT_EQ(PElement::buildAttributeTable(), PE_NO_ERROR);
    EXPECT_EQ(PElement::s_getAttribute(s_fovId), &s_cameraAttributes[0]);
}
} // namespace PElement_test
