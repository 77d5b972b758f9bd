// Tests of prototype diffs and patches.
#include "Engine/World/WorldCore/wcoPrototypeDiff.h"

#include "Engine/World/WorldCore/tests/wcoPrototypeTestTypes.h"
#include "Engine/World/WorldCore/wcoPrototype.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace wcoPrototypeDiff_test
{
using namespace Korrin;
using namespace PrototypeTest;

class PrototypeDiffTests : public PrototypeFixture
{
protected:
    Prototype* prototypeOf(const Holder& holder) { return Prototype::s_createFromObject(&holder, cls(kHolderId)); }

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

    // The Holder a prototype instantiates into.
    static Holder* instantiateHolder(const Prototype& prototype)
    {
        PrototypeInstantiationContext context;
        void* object = nullptr;
        EXPECT_TRUE(prototype.instantiate(context, object));
        return static_cast<Holder*>(object);
    }
};

TEST_F(PrototypeDiffTests, DiffOfEqualPrototypesHasNoRootAndPatchingWithItChangesNothing)
{
    Holder holder;
    fillHolder(holder);
    Prototype* source = prototypeOf(holder);
    Prototype* reference = prototypeOf(holder);
    PrototypeDiff diff(*source, *reference);
    Prototype* result = diff.compute();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getRoot(), nullptr);
    EXPECT_EQ(result->declaredClass(), &cls(kHolderId));

    std::vector<uint8_t> before = contentOf(*reference->getData());
    PrototypePatch patch(*reference, *result);
    EXPECT_TRUE(patch.apply());
    EXPECT_EQ(contentOf(*reference->getData()), before);
    delete result;
    delete source;
    delete reference;
}

TEST_F(PrototypeDiffTests, DiffHoldsOnlyWhatDiffersAtItsPlaceInTheTree)
{
    Holder referenceHolder;
    fillHolder(referenceHolder);
    Holder sourceHolder;
    fillHolder(sourceHolder);
    sourceHolder.count = 43;
    sourceHolder.leaf.name = "changed";
    static_cast<Circle*>(sourceHolder.shape)->radius = 9.0f;
    sourceHolder.numbers[1] = 21;

    Prototype* source = prototypeOf(sourceHolder);
    Prototype* reference = prototypeOf(referenceHolder);
    Prototype* result = PrototypeDiff(*source, *reference).compute();
    ASSERT_NE(result, nullptr);
    const ClassPrototype* root = result->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getDynamicClass(), &cls(kHolderId));
    EXPECT_EQ(childNames(*root), (std::vector<std::string>{"count", "leaf", "shape", "numbers"}));
    EXPECT_EQ(getValue<int>(root->findValue("count")), 43);
    EXPECT_EQ(childNames(*root->findClass("leaf")), (std::vector<std::string>{"name"}));
    EXPECT_STREQ(getValue<ccString>(root->findClass("leaf")->findValue("name")).c_str(), "changed");
    const ClassPrototype* shape = root->findClass("shape");
    EXPECT_EQ(shape->getDynamicClass(), &cls(kCircleId)) << "the pointer keeps its class above the change";
    EXPECT_EQ(childNames(*shape), (std::vector<std::string>{"radius"}));
    EXPECT_EQ(entryIds(*root->findContainer("numbers")), (std::vector<uint32_t>{1}));
    EXPECT_EQ(getValue<int>(root->findContainer("numbers")->findValue(1)), 21);

    // Patching the reference with the diff gives the source's state.
    ASSERT_TRUE(PrototypePatch(*reference, *result).apply());
    Holder* patched = instantiateHolder(*reference);
    ASSERT_NE(patched, nullptr);
    EXPECT_EQ(patched->count, 43);
    EXPECT_STREQ(patched->leaf.name.c_str(), "changed");
    EXPECT_EQ(patched->leaf.value, 7);
    EXPECT_EQ(static_cast<Circle*>(patched->shape)->radius, 9.0f);
    EXPECT_EQ(static_cast<Circle*>(patched->shape)->sides, 1);
    EXPECT_EQ(patched->numbers[1], 21);
    EXPECT_EQ(patched->numbers[2], 30);
    destroyObject(patched);
    delete result;
    delete source;
    delete reference;
}

TEST_F(PrototypeDiffTests, DiffIgnoresWhatOnlyTheReferenceHasAndPatchRemovesNothing)
{
    Holder referenceHolder;
    fillHolder(referenceHolder);
    referenceHolder.numbers.push_back(40);
    Holder sourceHolder;
    fillHolder(sourceHolder);
    sourceHolder.numbers.clear();
    sourceHolder.numbers.push_back(11);

    Prototype* source = prototypeOf(sourceHolder);
    Prototype* reference = prototypeOf(referenceHolder);
    source->getRoot()->removeChild("label");
    Prototype* result = PrototypeDiff(*source, *reference).compute();
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result->getRoot(), nullptr);
    EXPECT_EQ(childNames(*result->getRoot()), (std::vector<std::string>{"numbers"}));
    EXPECT_EQ(entryIds(*result->getRoot()->findContainer("numbers")), (std::vector<uint32_t>{0}));

    ASSERT_TRUE(PrototypePatch(*reference, *result).apply());
    const ContainerPrototype* numbers = reference->getRoot()->findContainer("numbers");
    EXPECT_EQ(entryIds(*numbers), (std::vector<uint32_t>{0, 1, 2, 3})) << "entries only the target has stay";
    EXPECT_EQ(getValue<int>(numbers->findValue(0)), 11);
    EXPECT_NE(reference->getRoot()->findValue("label"), nullptr);
    delete result;
    delete source;
    delete reference;
}

TEST_F(PrototypeDiffTests, DifferentRootClassesGiveABareRootThatSwitchesTheTarget)
{
    Circle circle;
    circle.radius = 3.0f;
    Square square;
    square.edge = 4.0f;
    square.sides = 4;
    Prototype* source = Prototype::s_createFromObject(&circle, cls(kShapeId));
    Prototype* reference = Prototype::s_createFromObject(&square, cls(kShapeId));
    Prototype* result = PrototypeDiff(*source, *reference).compute();
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result->getRoot(), nullptr);
    EXPECT_EQ(result->getRoot()->getDynamicClass(), &cls(kCircleId));
    EXPECT_EQ(result->getRoot()->getChildCount(), 0u);

    ASSERT_TRUE(PrototypePatch(*reference, *result).apply());
    EXPECT_EQ(reference->getRoot()->getDynamicClass(), &cls(kCircleId));
    EXPECT_EQ(reference->getRoot()->getChildCount(), 0u) << "the square's nodes are gone";
    delete result;
    delete source;
    delete reference;
}

TEST_F(PrototypeDiffTests, APointerNullInTheSourceBecomesANullNodeThatClearsTheTarget)
{
    Holder referenceHolder;
    fillHolder(referenceHolder);
    Holder sourceHolder;
    fillHolder(sourceHolder);
    destroyObject(sourceHolder.shape);
    sourceHolder.shape = nullptr;

    Prototype* source = prototypeOf(sourceHolder);
    Prototype* reference = prototypeOf(referenceHolder);
    Prototype* result = PrototypeDiff(*source, *reference).compute();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(childNames(*result->getRoot()), (std::vector<std::string>{"shape"}));
    const ClassPrototype* shape = result->getRoot()->findClass("shape");
    EXPECT_TRUE(shape->isNullPointer());

    ASSERT_TRUE(PrototypePatch(*reference, *result).apply());
    const ClassPrototype* target = reference->getRoot()->findClass("shape");
    EXPECT_EQ(target->getDynamicClass(), nullptr);
    EXPECT_EQ(target->getChildCount(), 0u);
    Holder* patched = instantiateHolder(*reference);
    ASSERT_NE(patched, nullptr);
    EXPECT_EQ(patched->shape, nullptr);
    destroyObject(patched);
    delete result;
    delete source;
    delete reference;
}

TEST_F(PrototypeDiffTests, DiffAndPatchFailAcrossRegistriesAndWithoutRoots)
{
    ccReflectedTypeRegistry other;
    ccReflectedTypeBuilder builder(other);
    Korrin::registerCommonCoreReflectedTypes(builder);
    registerTestTypes(builder);

    Leaf leaf;
    Prototype* mine = Prototype::s_createFromObject(&leaf, cls(kLeafId));
    Prototype* foreign = Prototype::s_createFromObject(&leaf, *other.findType(kLeafId));
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(PrototypeDiff(*mine, *foreign).compute(), nullptr);
    EXPECT_FALSE(PrototypePatch(*mine, *foreign).apply());

    Prototype withoutRoot(*m_registry, &cls(kLeafId));
    Prototype* nullRoot = Prototype::s_createFromObject(nullptr, cls(kLeafId));
    EXPECT_EQ(PrototypeDiff(withoutRoot, *mine).compute(), nullptr);
    EXPECT_EQ(PrototypeDiff(*mine, withoutRoot).compute(), nullptr);
    EXPECT_EQ(PrototypeDiff(*nullRoot, *mine).compute(), nullptr) << "a root without dynamic class";
    EXPECT_EQ(PrototypeDiff(*mine, *nullRoot).compute(), nullptr);
    EXPECT_FALSE(PrototypePatch(withoutRoot, *mine).apply()) << "the target has no root";
    EXPECT_TRUE(PrototypePatch(*mine, withoutRoot).apply()) << "a patch without root changes nothing";
    delete nullRoot;
    delete foreign;
    delete mine;
}

TEST_F(PrototypeDiffTests, PatchingWithAValueNodeWithoutValueFails)
{
    Leaf leaf;
    leaf.value = 1;
    Prototype* target = Prototype::s_createFromObject(&leaf, cls(kLeafId));
    Prototype patch(*m_registry, &cls(kLeafId));
    ClassPrototype* root = patch.createRoot(&cls(kLeafId));
    ASSERT_NE(root->addValue("value"), nullptr);
    EXPECT_FALSE(PrototypePatch(*target, patch).apply());
    EXPECT_EQ(getValue<int>(target->getRoot()->findValue("value")), 1);
    delete target;
}

TEST_F(PrototypeDiffTests, ADiffFailsWhenADifferingValueHasNoBytes)
{
    Leaf leaf;
    leaf.value = 1;
    Prototype* reference = Prototype::s_createFromObject(&leaf, cls(kLeafId));
    Prototype source(*m_registry, &cls(kLeafId));
    ASSERT_NE(source.createRoot(&cls(kLeafId))->addValue("value"), nullptr);
    EXPECT_EQ(PrototypeDiff(source, *reference).compute(), nullptr) << "the empty value cannot be copied into the result";
    delete reference;
}

TEST_F(PrototypeDiffTests, PatchAddsFieldsEntriesAndPointedObjectsTheTargetLacks)
{
    Holder sourceHolder;
    fillHolder(sourceHolder);
    Prototype* source = prototypeOf(sourceHolder);
    Holder emptyHolder;
    Prototype* reference = prototypeOf(emptyHolder);
    Prototype* result = PrototypeDiff(*source, *reference).compute();
    ASSERT_NE(result, nullptr);

    // A third prototype that holds only a root gets everything the diff carries.
    Prototype target(*m_registry, &cls(kHolderId));
    ASSERT_NE(target.createRoot(&cls(kHolderId)), nullptr);
    ASSERT_TRUE(PrototypePatch(target, *result).apply());
    Holder* patched = instantiateHolder(target);
    ASSERT_NE(patched, nullptr);
    EXPECT_EQ(patched->count, 42);
    EXPECT_STREQ(patched->label.c_str(), "label");
    EXPECT_EQ(patched->leaf.value, 7);
    ASSERT_NE(dynamic_cast<Circle*>(patched->shape), nullptr);
    EXPECT_EQ(static_cast<Circle*>(patched->shape)->radius, 2.5f);
    ASSERT_EQ(patched->numbers.size(), 3u);
    EXPECT_EQ(patched->numbers[2], 30);
    EXPECT_EQ(patched->pair.second, 6.5f);
    ASSERT_EQ(patched->leaves.size(), 2u);
    EXPECT_EQ(patched->leaves[1]->value, 200);
    destroyObject(patched);

    // A target whose pointer holds another class is switched, and the old class's nodes are dropped.
    Prototype squareTarget(*m_registry, &cls(kHolderId));
    ClassPrototype* shape = squareTarget.createRoot(&cls(kHolderId))->addClass("shape");
    ASSERT_TRUE(shape->setDynamicClass(&cls(kSquareId)));
    ASSERT_TRUE(setValue(shape->addValue("edge"), 1.0f));
    ASSERT_TRUE(PrototypePatch(squareTarget, *result).apply());
    EXPECT_EQ(shape->getDynamicClass(), &cls(kCircleId));
    EXPECT_EQ(shape->findChild("edge"), nullptr);
    EXPECT_NE(shape->findValue("radius"), nullptr);
    delete result;
    delete source;
    delete reference;
}
} // namespace wcoPrototypeDiff_test
