// Tests of prototypes: creation from objects, editing, cloning, compaction, instantiation and application.
#include "Engine/World/WorldCore/wcoPrototype.h"

#include "Engine/World/WorldCore/tests/wcoPrototypeTestTypes.h"
#include "Engine/World/WorldCore/wcoReflectionArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace wcoPrototype_test
{

using namespace Korrin;
using namespace PrototypeTest;

class PrototypeTests : public PrototypeFixture
{
protected:
    // The field names of a class node's children, in order.
    static std::vector<std::string> childNames(const ClassPrototype& node)
    {
        std::vector<std::string> names;
        for (const PrototypeNode* child : node.getChildren())
            names.emplace_back(child->getField()->name.c_str());
        return names;
    }

    static std::vector<uint32_t> entryIds(const ContainerPrototype& node)
    {
        std::vector<uint32_t> ids;
        for (const ContainerPrototype::Entry& entry : node.getEntries())
            ids.push_back(entry.id);
        return ids;
    }
};

// ---- Creation from objects ----

TEST_F(PrototypeTests, CreateFromObjectMirrorsTheSerializableLayout)
{
    Holder holder;
    fillHolder(holder);
    Prototype* prototype = Prototype::s_createFromObject(&holder, cls(kHolderId));
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->declaredClass(), &cls(kHolderId));
    EXPECT_EQ(&prototype->getRegistry(), m_registry);

    const ClassPrototype* root = prototype->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getDynamicClass(), &cls(kHolderId));
    EXPECT_EQ(root->getField(), nullptr);
    EXPECT_EQ(childNames(*root),
              (std::vector<std::string>{"count", "ratio", "label", "leaf", "shape", "numbers", "fixed", "pair", "leaves"}));

    EXPECT_EQ(getValue<int>(root->findValue("count")), 42);
    EXPECT_EQ(getValue<float>(root->findValue("ratio")), 1.5f);
    EXPECT_STREQ(getValue<ccString>(root->findValue("label")).c_str(), "label");
    EXPECT_EQ(root->findChild("hidden"), nullptr);

    const ClassPrototype* leaf = root->findClass("leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->getDynamicClass(), nullptr);
    EXPECT_EQ(leaf->getClass(), &cls(kLeafId));
    EXPECT_EQ(getValue<int>(leaf->findValue("value")), 7);

    const ClassPrototype* shape = root->findClass("shape");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->getDynamicClass(), &cls(kCircleId));
    EXPECT_EQ(childNames(*shape), (std::vector<std::string>{"sides", "radius"}));
    EXPECT_EQ(getValue<float>(shape->findValue("radius")), 2.5f);

    const ContainerPrototype* numbers = root->findContainer("numbers");
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(entryIds(*numbers), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(getValue<int>(numbers->findValue(2)), 30);

    const ContainerPrototype* pair = root->findContainer("pair");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->getTemplateArgumentCount(), 2u);
    EXPECT_EQ(getValue<int>(pair->findValue(0)), 5);
    EXPECT_EQ(getValue<float>(pair->findValue(1)), 6.5f);

    const ContainerPrototype* leaves = root->findContainer("leaves");
    ASSERT_NE(leaves, nullptr);
    ASSERT_NE(leaves->findClass(1), nullptr);
    EXPECT_EQ(leaves->findClass(1)->getDynamicClass(), &cls(kLeafId));
    EXPECT_EQ(getValue<int>(leaves->findClass(1)->findValue("value")), 200);
    delete prototype;
}

TEST_F(PrototypeTests, NullObjectGivesARootWithoutDynamicClass)
{
    Prototype* prototype = Prototype::s_createFromObject(nullptr, cls(kHolderId));
    ASSERT_NE(prototype, nullptr);
    ASSERT_NE(prototype->getRoot(), nullptr);
    EXPECT_EQ(prototype->getRoot()->getDynamicClass(), nullptr);
    EXPECT_TRUE(prototype->getRoot()->isNullPointer());
    EXPECT_EQ(prototype->getRoot()->getClass(), &cls(kHolderId));

    PrototypeInstantiationContext context;
    void* object = reinterpret_cast<void*>(uintptr_t(0x1234));
    EXPECT_TRUE(prototype->instantiate(context, object));
    EXPECT_EQ(object, nullptr);

    Holder holder;
    EXPECT_FALSE(prototype->applyTo(context, &holder, cls(kHolderId)));
    delete prototype;
}

// ---- Instantiation and application ----

TEST_F(PrototypeTests, InstantiateBuildsAnEqualObject)
{
    Holder source;
    fillHolder(source);
    Prototype* prototype = Prototype::s_createFromObject(&source, cls(kHolderId));
    ASSERT_NE(prototype, nullptr);

    PrototypeInstantiationContext context;
    void* object = nullptr;
    ASSERT_TRUE(prototype->instantiate(context, object));
    Holder* copy = static_cast<Holder*>(object);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count, 42);
    EXPECT_EQ(copy->ratio, 1.5f);
    EXPECT_STREQ(copy->label.c_str(), "label");
    EXPECT_EQ(copy->hidden, 0) << "a field that is not serialized keeps its default";
    EXPECT_EQ(copy->leaf.value, 7);
    EXPECT_STREQ(copy->leaf.name.c_str(), "ab");
    Circle* circle = dynamic_cast<Circle*>(copy->shape);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->sides, 1);
    EXPECT_EQ(circle->radius, 2.5f);
    ASSERT_EQ(copy->numbers.size(), 3u);
    EXPECT_EQ(copy->numbers[0], 10);
    EXPECT_EQ(copy->numbers[2], 30);
    EXPECT_EQ(copy->fixed[3], 4);
    EXPECT_EQ(copy->pair.first, 5);
    EXPECT_EQ(copy->pair.second, 6.5f);
    ASSERT_EQ(copy->leaves.size(), 2u);
    EXPECT_EQ(copy->leaves[1]->value, 200);
    EXPECT_TRUE(context.replacedObjects.empty());
    destroyObject(copy);
    delete prototype;
}

TEST_F(PrototypeTests, ApplyingOntoAPointerFieldHandsBackTheObjectItReplaces)
{
    Holder source;
    fillHolder(source);
    Prototype* prototype = Prototype::s_createFromObject(&source, cls(kHolderId));
    ASSERT_NE(prototype, nullptr);

    Holder target;
    Square* square = createObject<Square>();
    square->edge = 3.0f;
    target.shape = square;
    Leaf* oldLeaf = createObject<Leaf>();
    target.leaves.push_back(oldLeaf);

    PrototypeInstantiationContext context;
    ASSERT_TRUE(prototype->applyTo(context, &target, cls(kHolderId)));
    ASSERT_NE(dynamic_cast<Circle*>(target.shape), nullptr);
    ASSERT_EQ(target.leaves.size(), 2u);

    // The square held by the pointer field and the leaf of the refilled vector come back to the caller.
    ASSERT_EQ(context.replacedObjects.size(), 2u);
    EXPECT_EQ(context.replacedObjects[0].object, square);
    EXPECT_EQ(context.replacedObjects[0].objectClass, &cls(kSquareId));
    EXPECT_EQ(context.replacedObjects[1].object, oldLeaf);
    EXPECT_EQ(context.replacedObjects[1].objectClass, &cls(kLeafId));
    destroyReplaced(context);
    delete prototype;
}

TEST_F(PrototypeTests, ApplyingANullPointerHandsBackTheObjectAndClearsThePointer)
{
    Holder empty;
    Prototype* prototype = Prototype::s_createFromObject(&empty, cls(kHolderId));
    ASSERT_NE(prototype, nullptr);
    ASSERT_NE(prototype->getRoot()->findClass("shape"), nullptr);
    EXPECT_TRUE(prototype->getRoot()->findClass("shape")->isNullPointer());

    Holder target;
    Circle* circle = createObject<Circle>();
    target.shape = circle;
    PrototypeInstantiationContext context;
    ASSERT_TRUE(prototype->applyTo(context, &target, cls(kHolderId)));
    EXPECT_EQ(target.shape, nullptr);
    ASSERT_EQ(context.replacedObjects.size(), 1u);
    EXPECT_EQ(context.replacedObjects[0].object, circle);
    EXPECT_EQ(context.replacedObjects[0].objectClass, &cls(kCircleId));
    destroyReplaced(context);
    delete prototype;
}

TEST_F(PrototypeTests, ApplyingHandsBackObjectsHeldWithinTheElementsOfRefilledContainers)
{
    // A vector of structs that point at leaves, and a vector of vectors of leaves: refilling either drops its
    // elements, and the leaves they held went with them.
    Nest source;
    source.slots.push_back(Slot{createObject<Leaf>()});
    source.slots[0].leaf->value = 5;
    ccVector<Leaf*>* sourceGroup = source.groups.append();
    ASSERT_NE(sourceGroup, nullptr);
    sourceGroup->push_back(createObject<Leaf>());
    (*sourceGroup)[0]->value = 6;
    Prototype* prototype = Prototype::s_createFromObject(&source, cls(kNestId));
    ASSERT_NE(prototype, nullptr);

    Nest target;
    Leaf* inSlot = createObject<Leaf>();
    Leaf* inGroup = createObject<Leaf>();
    Leaf* alsoInGroup = createObject<Leaf>();
    target.slots.push_back(Slot{inSlot});
    target.slots.push_back(Slot{nullptr});
    ccVector<Leaf*>* targetGroup = target.groups.append();
    ASSERT_NE(targetGroup, nullptr);
    targetGroup->push_back(inGroup);
    targetGroup->push_back(alsoInGroup);

    PrototypeInstantiationContext context;
    ASSERT_TRUE(prototype->applyTo(context, &target, cls(kNestId)));
    ASSERT_EQ(target.slots.size(), 1u);
    ASSERT_NE(target.slots[0].leaf, nullptr);
    EXPECT_EQ(target.slots[0].leaf->value, 5);
    ASSERT_EQ(target.groups.size(), 1u);
    ASSERT_EQ(target.groups[0].size(), 1u);
    EXPECT_EQ(target.groups[0][0]->value, 6);

    ASSERT_EQ(context.replacedObjects.size(), 3u);
    const void* expected[] = {inSlot, inGroup, alsoInGroup};
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(context.replacedObjects[i].object, expected[i]) << i;
        EXPECT_EQ(context.replacedObjects[i].objectClass, &cls(kLeafId)) << i;
    }
    destroyReplaced(context);
    delete prototype;
}

TEST_F(PrototypeTests, TakingHeldObjectsStopsAtPointersAndNullsWhatItTakes)
{
    // A Nest held by pointer is taken whole; its leaves stay with it, for its new owner to dispose of.
    Nest* nest = createObject<Nest>();
    nest->slots.push_back(Slot{createObject<Leaf>()});
    ccQualifiedReflectedType pointerType;
    pointerType.type = &cls(kNestId);
    pointerType.isPointer = 1;
    void* pointer = nest;
    PrototypeInstantiationContext context;
    ASSERT_TRUE(context.takeHeldObjects(&pointer, pointerType));
    EXPECT_EQ(pointer, nullptr);
    ASSERT_EQ(context.replacedObjects.size(), 1u);
    EXPECT_EQ(context.replacedObjects[0].object, nest);
    EXPECT_EQ(context.replacedObjects[0].objectClass, &cls(kNestId));
    EXPECT_NE(nest->slots[0].leaf, nullptr);

    // Held by value, the same Nest gives up its leaf and keeps its slot.
    ccQualifiedReflectedType valueType;
    valueType.type = &cls(kNestId);
    Leaf* leaf = nest->slots[0].leaf;
    ASSERT_TRUE(context.takeHeldObjects(nest, valueType));
    EXPECT_EQ(nest->slots[0].leaf, nullptr);
    ASSERT_EQ(context.replacedObjects.size(), 2u);
    EXPECT_EQ(context.replacedObjects[1].object, leaf);
    destroyObject(leaf);
    destroyObject(nest);
}

TEST_F(PrototypeTests, ApplyToRequiresTheRootsExactDynamicClass)
{
    Circle circle;
    circle.radius = 4.0f;
    Prototype* prototype = Prototype::s_createFromObject(&circle, cls(kShapeId));
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->declaredClass(), &cls(kShapeId));
    EXPECT_EQ(prototype->getRoot()->getDynamicClass(), &cls(kCircleId));

    PrototypeInstantiationContext context;
    Circle target;
    EXPECT_FALSE(prototype->applyTo(context, &target, cls(kShapeId)));
    EXPECT_TRUE(prototype->applyTo(context, &target, cls(kCircleId)));
    EXPECT_EQ(target.radius, 4.0f);
    delete prototype;
}

TEST_F(PrototypeTests, InstantiateAsAcceptsTheDeclaredClassAndItsBasesOnly)
{
    Circle circle;
    Prototype* prototype = Prototype::s_createFromObject(&circle, cls(kCircleId));
    ASSERT_NE(prototype, nullptr);
    PrototypeInstantiationContext context;

    struct Case
    {
        uint32_t classId;
        bool accepted;
    };
    const Case cases[] = {{kCircleId, true}, {kShapeId, true}, {kSquareId, false}, {kLeafId, false}, {0xDEAD, false}};
    for (const Case& test : cases)
    {
        void* object = nullptr;
        EXPECT_EQ(prototype->instantiateAs(context, object, test.classId), test.accepted) << test.classId;
        EXPECT_EQ(object != nullptr, test.accepted);
        destroyObject(static_cast<Shape*>(object));
    }
    delete prototype;
}

TEST_F(PrototypeTests, InstantiateFailsWithoutRootOrFactory)
{
    Prototype withoutRoot(*m_registry, &cls(kHolderId));
    PrototypeInstantiationContext context;
    void* object = nullptr;
    EXPECT_FALSE(withoutRoot.instantiate(context, object));

    // Secret has no factory: there is no object to fill.
    Prototype noFactory(*m_registry, &cls(kSecretId));
    ASSERT_NE(noFactory.createRoot(&cls(kSecretId)), nullptr);
    EXPECT_FALSE(noFactory.instantiate(context, object));
    EXPECT_EQ(object, nullptr);
}

TEST_F(PrototypeTests, ContainerEntriesInstantiateIntoGrowableAndFixedContainers)
{
    Prototype prototype(*m_registry, &cls(kHolderId));
    ClassPrototype* root = prototype.createRoot(&cls(kHolderId));
    ASSERT_NE(root, nullptr);
    ContainerPrototype* numbers = root->addContainer("numbers");
    ContainerPrototype* fixed = root->addContainer("fixed");
    ASSERT_NE(numbers, nullptr);
    ASSERT_NE(fixed, nullptr);
    for (uint32_t id : {0u, 5u})
    {
        ASSERT_TRUE(setValue(numbers->addValue(id), int(id + 1)));
        ASSERT_TRUE(setValue(fixed->addValue(id), int(id + 1)));
    }

    Holder target;
    target.numbers.push_back(77);
    target.fixed[1] = 8;
    target.fixed[3] = 9;
    PrototypeInstantiationContext context;
    ASSERT_TRUE(prototype.applyTo(context, &target, cls(kHolderId)));

    // Six slots; 1 to 4 keep what the container made them (zero).
    ASSERT_EQ(target.numbers.size(), 6u);
    const int expectedNumbers[] = {1, 0, 0, 0, 0, 6};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(target.numbers[i], expectedNumbers[i]) << i;
    // Four fixed slots: slot 0 filled, entry 5 ignored, the others untouched.
    const int expectedFixed[] = {1, 8, 0, 9};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(target.fixed[i], expectedFixed[i]) << i;
}

TEST_F(PrototypeTests, ApplicationFailsOnAValueNodeWithoutValue)
{
    Prototype prototype(*m_registry, &cls(kLeafId));
    ClassPrototype* root = prototype.createRoot(&cls(kLeafId));
    ASSERT_NE(root->addValue("value"), nullptr);
    Leaf leaf;
    PrototypeInstantiationContext context;
    EXPECT_FALSE(prototype.applyTo(context, &leaf, cls(kLeafId)));
}

// ---- Editing ----

TEST_F(PrototypeTests, AddOperationsRefuseWhatTheClassDoesNotAllow)
{
    Prototype prototype(*m_registry, &cls(kHolderId));
    ClassPrototype* root = prototype.createRoot(&cls(kHolderId));
    ASSERT_NE(root, nullptr);

    EXPECT_NE(root->addValue("count"), nullptr);
    EXPECT_EQ(root->addValue("count"), nullptr) << "a field has at most one child";
    EXPECT_EQ(root->addChild("count"), nullptr);
    EXPECT_EQ(root->addChild("hidden"), nullptr) << "not serializable";
    EXPECT_EQ(root->addChild("missing"), nullptr);
    EXPECT_EQ(root->addChild("Count"), nullptr) << "names compare exactly";
    EXPECT_EQ(root->addValue("leaf"), nullptr) << "kind mismatch";
    EXPECT_EQ(root->addContainer("leaf"), nullptr);
    EXPECT_EQ(root->addClass("numbers"), nullptr);

    ClassPrototype* leaf = root->addClass("leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(root->findOrAddValue("leaf"), nullptr) << "the child is a class node";
    EXPECT_EQ(root->findOrAddClass("leaf"), leaf);
    ContainerPrototype* numbers = root->findOrAddContainer("numbers");
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(root->findContainer("numbers"), numbers);
    EXPECT_EQ(root->findOrAddContainer("numbers"), numbers);
    EXPECT_EQ(root->findValue("leaf"), nullptr);

    // A pointer without dynamic class accepts no children.
    ClassPrototype* shape = root->addClass("shape");
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->isNullPointer());
    EXPECT_EQ(shape->getEffectiveClass(), nullptr);
    EXPECT_EQ(shape->getClass(), &cls(kShapeId));
    EXPECT_EQ(shape->addValue("sides"), nullptr);
    ASSERT_TRUE(shape->setDynamicClass(&cls(kCircleId)));
    EXPECT_NE(shape->addValue("sides"), nullptr) << "a base class's field";
    EXPECT_NE(shape->addValue("radius"), nullptr);

    const ccReflectedField* edge = cls(kSquareId).findField("edge", false);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(shape->addChildForField(*edge), nullptr) << "a field of another class";

    EXPECT_TRUE(root->removeChild("leaf"));
    EXPECT_FALSE(root->removeChild("leaf"));
    EXPECT_EQ(root->findChild("leaf"), nullptr);
    EXPECT_NE(root->addClass("leaf"), nullptr);
}

TEST_F(PrototypeTests, DynamicClassMustDeriveFromTheDeclaredClassAndBelongToTheRegistry)
{
    Prototype prototype(*m_registry, &cls(kHolderId));
    ClassPrototype* root = prototype.createRoot(&cls(kHolderId));
    ClassPrototype* shape = root->addClass("shape");
    ClassPrototype* leaf = root->addClass("leaf");
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(leaf, nullptr);

    EXPECT_FALSE(leaf->setDynamicClass(&cls(kLeafId))) << "not a pointer";
    EXPECT_FALSE(shape->setDynamicClass(&cls(kLeafId))) << "does not derive from Shape";
    ASSERT_TRUE(shape->setDynamicClass(&cls(kSquareId)));
    ASSERT_TRUE(setValue(shape->addValue("edge"), 2.0f));
    ASSERT_TRUE(shape->setDynamicClass(&cls(kCircleId)));
    EXPECT_EQ(shape->getChildCount(), 0u) << "setting the class clears the children";

    EXPECT_TRUE(shape->setDynamicClassById(kSquareId));
    EXPECT_EQ(shape->getDynamicClass(), &cls(kSquareId));
    EXPECT_TRUE(shape->setDynamicClassById(0xDEAD));
    EXPECT_EQ(shape->getDynamicClass(), nullptr) << "an unknown id sets null";
    EXPECT_TRUE(shape->setDynamicClassById(ccReflectedTypeIds::kInt));
    EXPECT_EQ(shape->getDynamicClass(), nullptr) << "a type that is not a class sets null";

    ccReflectedTypeRegistry other;
    ccReflectedTypeBuilder builder(other);
    Korrin::registerCommonCoreReflectedTypes(builder);
    registerTestTypes(builder);
    EXPECT_FALSE(shape->setDynamicClass(other.findType(kCircleId))) << "a class of another registry";
    EXPECT_EQ(prototype.getRoot()->getDynamicClass(), &cls(kHolderId));
}

TEST_F(PrototypeTests, CreateRootChecksTheClass)
{
    ccReflectedTypeRegistry other;
    ccReflectedTypeBuilder builder(other);
    Korrin::registerCommonCoreReflectedTypes(builder);
    registerTestTypes(builder);

    Prototype prototype(*m_registry, &cls(kShapeId));
    EXPECT_EQ(prototype.createRoot(&cls(kLeafId)), nullptr);
    EXPECT_EQ(prototype.createRoot(other.findType(kCircleId)), nullptr);
    ClassPrototype* root = prototype.createRoot(&cls(kCircleId));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(prototype.createRoot(&cls(kCircleId)), nullptr) << "a root exists";
    EXPECT_EQ(prototype.getRoot(), root);
    EXPECT_TRUE(root->getType().isPointer != 0);
}

TEST_F(PrototypeTests, ContainerEntriesStaySortedAndUnique)
{
    Prototype prototype(*m_registry, &cls(kHolderId));
    ClassPrototype* root = prototype.createRoot(&cls(kHolderId));
    ContainerPrototype* numbers = root->addContainer("numbers");
    ASSERT_NE(numbers, nullptr);
    for (uint32_t id : {4u, 1u, 9u, 0u})
        ASSERT_NE(numbers->addEntry(id), nullptr) << id;
    EXPECT_EQ(numbers->addEntry(4), nullptr) << "duplicate id";
    EXPECT_EQ(entryIds(*numbers), (std::vector<uint32_t>{0, 1, 4, 9}));
    EXPECT_EQ(numbers->addClass(3), nullptr) << "the slot holds ints";
    EXPECT_EQ(numbers->findOrAddValue(4), numbers->findValue(4));
    EXPECT_NE(numbers->findOrAddValue(7), nullptr);
    EXPECT_EQ(numbers->findOrAddClass(7), nullptr);
    EXPECT_EQ(numbers->findNode(5), nullptr);
    EXPECT_TRUE(numbers->removeEntry(1));
    EXPECT_FALSE(numbers->removeEntry(1));
    EXPECT_EQ(entryIds(*numbers), (std::vector<uint32_t>{0, 4, 7, 9}));

    ContainerPrototype* leaves = root->addContainer("leaves");
    ClassPrototype* leaf = leaves->findOrAddClass(2);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaves->findEntry(2)->asClass(), leaf);
    EXPECT_EQ(leaves->findEntry(2)->asValue(), nullptr);
    EXPECT_TRUE(leaf->getType().isPointer != 0);
    numbers->clearEntries();
    EXPECT_TRUE(numbers->getEntries().empty());
}

TEST_F(PrototypeTests, RemoveElementRemovesTheWholeGroupOfAPair)
{
    Prototype prototype(*m_registry, &cls(kHolderId));
    ClassPrototype* root = prototype.createRoot(&cls(kHolderId));
    ContainerPrototype* pair = root->addContainer("pair");
    ASSERT_NE(pair, nullptr);
    for (uint32_t id : {0u, 1u, 4u, 5u, 6u})
        ASSERT_NE(pair->addEntry(id), nullptr);
    EXPECT_NE(pair->findValue(4), nullptr);
    EXPECT_EQ(pair->getSlotType(5)->type->id, ccReflectedTypeIds::kFloat);
    EXPECT_TRUE(pair->removeElement(5));
    EXPECT_EQ(entryIds(*pair), (std::vector<uint32_t>{0, 1, 6}));
    EXPECT_FALSE(pair->removeElement(2));
    EXPECT_TRUE(pair->removeElement(7));
    EXPECT_EQ(entryIds(*pair), (std::vector<uint32_t>{0, 1}));
}

TEST_F(PrototypeTests, AddChildNodeTakesOnlyNodesOfItsOwnPrototypeAndClass)
{
    Prototype prototype(*m_registry, &cls(kHolderId));
    ClassPrototype* root = prototype.createRoot(&cls(kHolderId));
    const ccReflectedField* count = cls(kHolderId).findField("count", false);
    const ccReflectedField* radius = cls(kCircleId).findField("radius", false);

    PrototypeNode* node = PrototypeNode::s_create(prototype, count->type, count);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(root->addChildNode(node));
    PrototypeNode* duplicate = PrototypeNode::s_create(prototype, count->type, count);
    EXPECT_FALSE(root->addChildNode(duplicate));
    delete duplicate;

    PrototypeNode* foreignField = PrototypeNode::s_create(prototype, radius->type, radius);
    EXPECT_FALSE(root->addChildNode(foreignField));
    delete foreignField;

    Prototype other(*m_registry, &cls(kHolderId));
    PrototypeNode* otherNode = PrototypeNode::s_create(other, count->type, count);
    root->removeChild("count");
    EXPECT_FALSE(root->addChildNode(otherNode)) << "the node's bytes would live in another prototype";
    delete otherNode;
    EXPECT_FALSE(root->addChildNode(nullptr));
}

// ---- Values and the data store ----

TEST_F(PrototypeTests, ReplacedValuesStayUntilCompactWhichKeepsLiveValuesInTreeOrder)
{
    Prototype prototype(*m_registry, &cls(kLeafId));
    ClassPrototype* root = prototype.createRoot(&cls(kLeafId));
    PrototypeValueNode* name = root->addValue("name");
    PrototypeValueNode* value = root->addValue("value");
    ASSERT_TRUE(setValue(name, ccString("xyz")));
    ASSERT_TRUE(setValue(value, 5));
    ASSERT_TRUE(setValue(value, 5));
    ASSERT_TRUE(setValue(value, 6));
    // "xyz" (4 + 3 bytes) then three ints.
    EXPECT_EQ(prototype.getDataSize(), 7u + 12u);
    EXPECT_EQ(name->getOffset(), 0u);
    EXPECT_EQ(value->getOffset(), 15u);
    EXPECT_EQ(value->getSize(), 4u);

    ASSERT_TRUE(prototype.compact());
    EXPECT_EQ(prototype.getDataSize(), 11u);
    EXPECT_EQ(name->getOffset(), 0u);
    EXPECT_EQ(value->getOffset(), 7u);
    const uint8_t expected[] = {3, 0, 0, 0, 'x', 'y', 'z', 6, 0, 0, 0};
    EXPECT_EQ(contentOf(*prototype.getData()), std::vector<uint8_t>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(getValue<int>(value), 6);
    EXPECT_STREQ(getValue<ccString>(name).c_str(), "xyz");
}

TEST_F(PrototypeTests, SetFromCopiesBytesOfTheSameTypeOnly)
{
    Prototype prototype(*m_registry, &cls(kHolderId));
    ClassPrototype* root = prototype.createRoot(&cls(kHolderId));
    PrototypeValueNode* count = root->addValue("count");
    PrototypeValueNode* ratio = root->addValue("ratio");
    ASSERT_TRUE(setValue(count, 12));

    Prototype other(*m_registry, &cls(kHolderId));
    PrototypeValueNode* otherCount = other.createRoot(&cls(kHolderId))->addValue("count");
    EXPECT_FALSE(otherCount->setFrom(*ratio)) << "the other holds no value";
    EXPECT_FALSE(ratio->setFrom(*count)) << "float and int";
    ASSERT_TRUE(otherCount->setFrom(*count));
    EXPECT_EQ(getValue<int>(otherCount), 12);
    EXPECT_TRUE(otherCount->equals(*count));

    // Copying within the same data appends a second copy.
    PrototypeValueNode* again = root->findOrAddValue("count");
    ASSERT_TRUE(again->setFrom(*count));
    EXPECT_EQ(prototype.getDataSize(), 8u);
    EXPECT_EQ(getValue<int>(again), 12);
}

TEST_F(PrototypeTests, EqualsComparesSizesAndBytes)
{
    Prototype prototype(*m_registry, &cls(kHolderId));
    ClassPrototype* root = prototype.createRoot(&cls(kHolderId));
    PrototypeValueNode* count = root->addValue("count");
    ContainerPrototype* numbers = root->addContainer("numbers");
    PrototypeValueNode* first = numbers->addValue(0);
    PrototypeValueNode* second = numbers->addValue(1);
    EXPECT_TRUE(first->equals(*second)) << "two empty values";
    ASSERT_TRUE(setValue(first, 3));
    EXPECT_FALSE(first->equals(*second));
    ASSERT_TRUE(setValue(second, 3));
    EXPECT_TRUE(first->equals(*second));
    ASSERT_TRUE(setValue(count, 4));
    EXPECT_FALSE(count->equals(*first));
}

TEST_F(PrototypeTests, AValueRangeOutsideTheDataIsRefusedEverywhere)
{
    Prototype prototype(*m_registry, &cls(kLeafId));
    ClassPrototype* root = prototype.createRoot(&cls(kLeafId));
    PrototypeValueNode* value = root->addValue("value");
    ASSERT_TRUE(setValue(value, 9));

    struct Range
    {
        uint32_t size;
        uint32_t offset;
    };
    const Range ranges[] = {{4, 1}, {8, 0}, {4, 0xFFFFFFFE}, {0xFFFFFFFF, 0xFFFFFFFF}};
    for (const Range& range : ranges)
    {
        value->setRaw(range.size, range.offset);
        int read = 0;
        EXPECT_FALSE(value->getValue(&read, nullptr)) << range.offset;
        EXPECT_EQ(value->getBytes(), nullptr);
        EXPECT_EQ(prototype.clone(), nullptr);
        EXPECT_FALSE(prototype.compact());
        EXPECT_EQ(prototype.getDataSize(), 4u) << "a refused compaction changes nothing";

        Prototype other(*m_registry, &cls(kLeafId));
        PrototypeValueNode* otherValue = other.createRoot(&cls(kLeafId))->addValue("value");
        EXPECT_FALSE(otherValue->setFrom(*value));
        EXPECT_FALSE(value->equals(*value));

        Leaf leaf;
        PrototypeInstantiationContext context;
        EXPECT_FALSE(prototype.applyTo(context, &leaf, cls(kLeafId)));
    }
    value->setRaw(4, 0);
    EXPECT_TRUE(prototype.compact());
}

TEST_F(PrototypeTests, ATypeWithoutCodecFailsInsteadOfCallingIt)
{
    // A registry whose "int" has no codec, as the stored registry of an archive reader has before matching.
    ccReflectedTypeRegistry stored;
    ccReflectedFundamentalType* bare = ccReflection::s_new<ccReflectedFundamentalType>(ccReflectedTypeIds::kInt, "int");
    bare->codec = nullptr;
    ASSERT_TRUE(stored.registerType(bare));
    {
        ccReflectedTypeBuilder builder(stored);
        builder.registerFundamentalType(
            ccReflectedTypeIds::kString, "ccString",
            static_cast<const ccReflectedFundamentalType*>(m_registry->getType(ccReflectedTypeIds::kString))->codec);
        builder.beginClassType(0, kLeafId, "Leaf", &s_leafFactory, nullptr)
            .addField<int>("value", fieldOffset(&Leaf::value))
            .addField<ccString>("name", fieldOffset(&Leaf::name));
        builder.finish();
    }
    const ccReflectedClassType* leafClass = stored.findType(kLeafId);
    ASSERT_NE(leafClass, nullptr);
    ASSERT_EQ(leafClass->fields.size(), 2u);

    Prototype prototype(stored, leafClass);
    PrototypeValueNode* value = prototype.createRoot(leafClass)->addValue("value");
    ASSERT_NE(value, nullptr);
    const uint8_t four[] = {1, 0, 0, 0};
    DAZE::PMemoryStream input(const_cast<uint8_t*>(four), sizeof four, false, true);
    EXPECT_FALSE(value->setValueFromStream(input));
    uint32_t offset = 0;
    ASSERT_TRUE(prototype.appendData(four, sizeof four, offset));
    value->setRaw(4, offset);
    int read = 0;
    EXPECT_FALSE(value->getValue(&read, nullptr));

    Leaf leaf;
    PrototypeInstantiationContext context;
    EXPECT_FALSE(prototype.applyTo(context, &leaf, *leafClass));
    EXPECT_EQ(Prototype::s_createFromObject(&leaf, *leafClass), nullptr);

    // The builder meets the codec-less type in a value stream and refuses it.
    std::vector<uint8_t> stream = Bytes().u32(kLeafId).u32(1).name("a").data;
    DAZE::PMemoryStream streamInput(stream.data(), stream.size(), false, true);
    Prototype built(stored, leafClass);
    PrototypeBuilder builder(built, streamInput);
    EXPECT_FALSE(builder.build());
    DAZE::PMemoryStream archive(uint64_t(0), true);
    EXPECT_FALSE(writeReflectedObject(&leaf, *leafClass, archive));
}

// ---- Cloning ----

TEST_F(PrototypeTests, CloneIsADeepCopyWithItsOwnData)
{
    Holder holder;
    fillHolder(holder);
    Prototype* prototype = Prototype::s_createFromObject(&holder, cls(kHolderId));
    ASSERT_NE(prototype, nullptr);
    Prototype* copy = prototype->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->declaredClass(), prototype->declaredClass());
    EXPECT_EQ(&copy->getRootType(), &copy->getRoot()->getType()) << "the clone's root takes the target's root type";
    EXPECT_EQ(contentOf(*copy->getData()), contentOf(*prototype->getData()));
    delete prototype;

    // The copy stands alone once the original is gone.
    PrototypeInstantiationContext context;
    void* object = nullptr;
    ASSERT_TRUE(copy->instantiate(context, object));
    Holder* built = static_cast<Holder*>(object);
    EXPECT_EQ(built->count, 42);
    EXPECT_EQ(static_cast<Circle*>(built->shape)->radius, 2.5f);
    EXPECT_EQ(built->leaves[0]->value, 100);
    destroyObject(built);
    delete copy;
}

TEST_F(PrototypeTests, CloneFailsOnAnEmptyValueNodeAndAcrossRegistries)
{
    Prototype prototype(*m_registry, &cls(kLeafId));
    ClassPrototype* root = prototype.createRoot(&cls(kLeafId));
    PrototypeValueNode* value = root->addValue("value");
    EXPECT_EQ(prototype.clone(), nullptr) << "a value node without value";
    ASSERT_TRUE(setValue(value, 1));
    Prototype* copy = prototype.clone();
    ASSERT_NE(copy, nullptr);
    delete copy;

    ccReflectedTypeRegistry other;
    ccReflectedTypeBuilder builder(other);
    Korrin::registerCommonCoreReflectedTypes(builder);
    registerTestTypes(builder);
    Prototype foreign(other, other.findType(kLeafId));
    EXPECT_EQ(root->clone(foreign, true), nullptr);
    EXPECT_EQ(value->clone(foreign, false), nullptr);

    // Shallow clones carry the dynamic class but no children.
    PrototypeNode* shallow = root->clone(prototype, false);
    ASSERT_NE(shallow, nullptr);
    EXPECT_EQ(shallow->asClass()->getChildCount(), 0u);
    EXPECT_EQ(shallow->asClass()->getDynamicClass(), &cls(kLeafId));
    delete shallow;
}

// ---- Node pools ----

TEST_F(PrototypeTests, NodesComeFromThePoolsAndAreCountedUntilFreed)
{
    EXPECT_TRUE(PrototypeNode::s_createNodePools()) << "creating again keeps the pools";
    Prototype* prototype = new Prototype(*m_registry, &cls(kHolderId));
    ClassPrototype* root = prototype->createRoot(&cls(kHolderId));
    root->addValue("count");
    root->addContainer("numbers")->addValue(0);
    EXPECT_EQ(PrototypeNode::s_reportUnfreedNodes(), 4u);
    delete prototype;
    EXPECT_EQ(PrototypeNode::s_reportUnfreedNodes(), 0u);

    PrototypeNode::s_destroyNodePools();
    Prototype withoutPools(*m_registry, &cls(kHolderId));
    EXPECT_EQ(withoutPools.createRoot(&cls(kHolderId)), nullptr) << "no node without the pools";
    ASSERT_TRUE(PrototypeNode::s_createNodePools());
}
} // namespace wcoPrototype_test
