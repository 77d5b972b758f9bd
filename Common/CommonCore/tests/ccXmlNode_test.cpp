// Tests of ccXmlNode and ccXmlVariableReference: links and kinds, lookups by name and path, variables
// and their lookup order, conditions, deep copies and the resolution pass.
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "Common/CommonCore/ccXmlNode.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace ccXmlNode_test
{
using namespace CommonCore;

namespace
{
    class XmlNodeTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_live = ccTestHost::liveBlocks(); }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_live) << "a node leaked or was freed twice"; }

        int64_t m_live = 0;
    };

    ccXmlElement* addElement(ccXmlNode* parent, const char* name)
    {
        ccXmlElement* element = new ccXmlElement(name);
        EXPECT_TRUE(parent->appendChild(element));
        return element;
    }

    // The names of the children, joined by spaces.
    std::string childNames(const ccXmlNode* node)
    {
        std::string names;
        for (const ccXmlNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        {
            if (!names.empty())
                names += ' ';
            names += child->getName() != nullptr ? child->getName() : "-";
        }
        return names;
    }

    // The sibling links seen backwards must mirror the forward ones.
    void expectConsistentLinks(const ccXmlNode* node)
    {
        uint32_t count = 0;
        const ccXmlNode* previous = nullptr;
        for (const ccXmlNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
        {
            EXPECT_EQ(child->getParent(), node);
            EXPECT_EQ(child->getPreviousSibling(), previous);
            previous = child;
            ++count;
        }
        EXPECT_EQ(node->getLastChild(), previous);
        EXPECT_EQ(node->getChildCount(), count);
    }
}

TEST_F(XmlNodeTest, KindsAndDefaults)
{
    ccXmlNode node;
    EXPECT_EQ(node.getKind(), 0u);
    EXPECT_EQ(node.getName(), nullptr);
    EXPECT_EQ(node.getParent(), nullptr);
    EXPECT_EQ(node.getFirstChild(), nullptr);
    EXPECT_EQ(node.getInheritanceSource(), nullptr);
    EXPECT_EQ(node.getInheritanceMode(), 0u);
    EXPECT_TRUE(node.getStringVariables().empty());
    EXPECT_TRUE(node.getConditions().isEmpty());
    EXPECT_FALSE(node.isElement() || node.isDocument() || node.isVariableReference());

    ccXmlElement element("E");
    ccXmlDocument document(ccFileName("main.xml"));
    ccXmlVariableReference reference("V");
    EXPECT_EQ(element.getKind(), 1u);
    EXPECT_EQ(document.getKind(), 3u);
    EXPECT_EQ(reference.getKind(), 4u);
    EXPECT_EQ(element.asElement(), &element);
    EXPECT_EQ(element.asDocument(), nullptr);
    EXPECT_EQ(document.asDocument(), &document);
    EXPECT_EQ(document.asVariableReference(), nullptr);
    EXPECT_EQ(reference.asVariableReference(), &reference);
    EXPECT_EQ(reference.asElement(), nullptr);
    EXPECT_STREQ(reference.getVariableName(), "V");
}

TEST_F(XmlNodeTest, NodesComeFromTheMemoryHooks)
{
    ccTestHost::reset();
    ccXmlNode* node = new ccXmlElement("E");
    ASSERT_NE(node, nullptr);
    auto records = ccTestHost::allocations();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().file, "Common/CommonCore/ccXmlNode");
    EXPECT_EQ(records.front().size, sizeof(ccXmlElement));
    delete node;

    ccTestHost::failNextAllocations(1);
    EXPECT_EQ(new ccXmlElement("E"), nullptr);
}

TEST_F(XmlNodeTest, AppendInsertAndUnlinkKeepTheLinks)
{
    ccXmlElement root("root");
    ccXmlElement* b = addElement(&root, "b");
    ccXmlElement* d = addElement(&root, "d");
    EXPECT_EQ(childNames(&root), "b d");

    ccXmlElement* a = new ccXmlElement("a");
    EXPECT_TRUE(root.insertChildAfter(nullptr, a));
    ccXmlElement* c = new ccXmlElement("c");
    EXPECT_TRUE(root.insertChildAfter(b, c));
    ccXmlElement* e = new ccXmlElement("e");
    EXPECT_TRUE(root.insertChildAfter(d, e));
    EXPECT_EQ(childNames(&root), "a b c d e");
    expectConsistentLinks(&root);

    c->unlink();
    EXPECT_EQ(c->getParent(), nullptr);
    EXPECT_EQ(c->getNextSibling(), nullptr);
    EXPECT_EQ(childNames(&root), "a b d e");
    expectConsistentLinks(&root);
    a->unlink();
    e->unlink();
    EXPECT_EQ(childNames(&root), "b d");
    expectConsistentLinks(&root);

    // Appending a linked node moves it.
    ccXmlElement other("other");
    EXPECT_TRUE(other.appendChild(b));
    EXPECT_EQ(childNames(&root), "d");
    EXPECT_EQ(childNames(&other), "b");
    expectConsistentLinks(&root);

    delete a;
    delete c;
    delete e;
}

TEST_F(XmlNodeTest, RefusedLinks)
{
    ccXmlElement root("root");
    ccXmlElement* child = addElement(&root, "child");
    ccXmlElement* grandChild = addElement(child, "grandChild");
    ccXmlElement stranger("stranger");

    EXPECT_FALSE(root.appendChild(nullptr));
    EXPECT_FALSE(root.insertChildAfter(nullptr, nullptr));
    // A node cannot be linked below itself or below one of its descendants.
    EXPECT_FALSE(root.appendChild(&root));
    EXPECT_FALSE(grandChild->appendChild(child));
    // "after" must be a child of the node.
    ccXmlElement* loose = new ccXmlElement("loose");
    EXPECT_FALSE(root.insertChildAfter(&stranger, loose));
    EXPECT_FALSE(root.insertChildAfter(grandChild, loose));
    EXPECT_EQ(loose->getParent(), nullptr);
    delete loose;
    EXPECT_EQ(childNames(&root), "child");
    EXPECT_EQ(childNames(child), "grandChild");
}

TEST_F(XmlNodeTest, RootDocumentAndElementNavigation)
{
    ccXmlDocument* document = new ccXmlDocument(ccFileName("main.xml"));
    ccXmlElement* top = addElement(document, "top");
    ccXmlVariableReference* reference = new ccXmlVariableReference("V");
    top->appendChild(reference);
    ccXmlElement* leaf = addElement(top, "leaf");
    ccXmlElement* second = addElement(top, "second");

    EXPECT_EQ(leaf->getRoot(), document);
    EXPECT_EQ(leaf->getDocument(), document);
    EXPECT_EQ(document->getRoot(), document);
    EXPECT_EQ(top->getFirstElementChild(), leaf);
    EXPECT_EQ(leaf->getNextElementSibling(), second);
    EXPECT_EQ(second->getNextElementSibling(), nullptr);
    EXPECT_EQ(top->findFirstChildOfKind(4), reference);
    EXPECT_EQ(top->findFirstChildOfKind(3), nullptr);

    ccXmlElement detached("detached");
    EXPECT_EQ(detached.getRoot(), &detached);
    EXPECT_EQ(detached.getDocument(), nullptr);
    delete document;
}

TEST_F(XmlNodeTest, PathLookups)
{
    ccXmlElement root("root");
    ccXmlElement* a = addElement(&root, "A");
    ccXmlElement* b = addElement(a, "B");
    ccXmlElement* c = addElement(b, "Leaf");
    ccXmlElement* a2 = addElement(&root, "a");
    addElement(a2, "Other");

    struct Case
    {
        const char* path;
        const ccXmlNode* node;
    };
    const Case nodes[] = {
        {"A", a},
        {"a/b", b},
        {"A/B/LEAF", c},
        // The first child of each name is taken: the second "a" is never reached.
        {"a/Other", nullptr},
        {"A/missing", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
        {"A//B", nullptr},
    };
    for (const Case& item : nodes)
        EXPECT_EQ(root.findNode(item.path), item.node) << (item.path ? item.path : "<null>");

    EXPECT_EQ(root.findChild("a"), a);
    EXPECT_EQ(root.findChild("leaf", "A/B"), c);
    EXPECT_EQ(root.findChild("leaf", ""), nullptr);
    EXPECT_EQ(root.findChild(nullptr), nullptr);
    EXPECT_EQ(root.findChild("leaf", "A/X"), nullptr);
    EXPECT_EQ(root.findChildElement("LEAF", "a/B"), c);

    // A segment is cut to 255 characters.
    std::string longName(300, 'n');
    ccXmlElement* cut = addElement(&root, std::string(255, 'n').c_str());
    EXPECT_EQ(root.findNode(longName.c_str()), cut);
}

TEST_F(XmlNodeTest, FindChildElementDoesNotLookPastANonElementOfThatName)
{
    ccXmlElement root("root");
    ccXmlNode* plain = new ccXmlNode();
    plain->setName("b");
    root.appendChild(plain);
    ccXmlElement* element = addElement(&root, "B");

    EXPECT_EQ(root.findChild("B"), plain);
    EXPECT_EQ(root.findChildElement("B"), nullptr);
    EXPECT_EQ(root.countChildren("b"), 2u);
    EXPECT_EQ(root.countChildren(nullptr), 0u);
    EXPECT_EQ(plain->findNextSibling("b"), element);
    EXPECT_EQ(plain->findNextSiblingElement("B"), element);
    EXPECT_EQ(element->findNextSibling("B"), nullptr);

    ccXmlNode* third = new ccXmlNode();
    third->setName("C");
    root.appendChild(third);
    addElement(&root, "c");
    EXPECT_EQ(element->findNextSiblingElement("c"), nullptr);
}

TEST_F(XmlNodeTest, VariableNamesAndValuesAreCutTo511Characters)
{
    ccXmlElement node("node");
    std::string longName(600, 'v');
    std::string longValue(700, 'x');
    ASSERT_TRUE(node.addStringVariable(longName.c_str(), longValue.c_str()));
    const ccXmlStringVariable& variable = node.getStringVariables()[0];
    EXPECT_EQ(std::string(variable.name), longName.substr(0, 511));
    EXPECT_EQ(std::string(variable.value), longValue.substr(0, 511));
    EXPECT_NE(node.findStringVariable(longName.substr(0, 511).c_str()), nullptr);

    ccXmlElement* content = new ccXmlElement("content");
    ASSERT_TRUE(node.addNodeVariable(longName.c_str(), content));
    EXPECT_EQ(std::string(node.getNodeVariables()[0].name), longName.substr(0, 511));

    EXPECT_FALSE(node.addStringVariable(nullptr, "x"));
    EXPECT_TRUE(node.addStringVariable("empty", nullptr));
    EXPECT_STREQ(node.findStringVariable("empty")->value, "");
}

TEST_F(XmlNodeTest, VariableLookupOrder)
{
    // own -> parent chain (each with its inheritance chain) -> own inheritance chain; the first entry wins.
    ccXmlDocument document(ccFileName("main.xml"));
    ccXmlElement* sourceParent = addElement(&document, "sourceParent");
    ccXmlElement* source = addElement(sourceParent, "source");
    ccXmlElement* sourceOfSource = addElement(&document, "sourceOfSource");
    ccXmlElement* parent = addElement(&document, "parent");
    ccXmlElement* node = addElement(parent, "node");
    node->setInheritance(source, 0);
    source->setInheritance(sourceOfSource, 1);

    node->addStringVariable("own", "1");
    node->addStringVariable("own", "2");
    parent->addStringVariable("own", "parent");
    parent->addStringVariable("fromParent", "parent");
    source->addStringVariable("fromParent", "source");
    source->addStringVariable("fromSource", "source");
    sourceOfSource->addStringVariable("deep", "sourceOfSource");
    sourceParent->addStringVariable("sourceParentOnly", "x");
    document.addStringVariable("top", "document");

    EXPECT_STREQ(node->findStringVariable("own")->value, "1");
    EXPECT_STREQ(node->findStringVariable("fromParent")->value, "parent");
    EXPECT_STREQ(node->findStringVariable("fromSource")->value, "source");
    EXPECT_STREQ(node->findStringVariable("deep")->value, "sourceOfSource");
    EXPECT_STREQ(node->findStringVariable("top")->value, "document");
    // The sources' parents are not searched, and names are case-sensitive.
    EXPECT_EQ(node->findStringVariable("sourceParentOnly"), nullptr);
    EXPECT_EQ(node->findStringVariable("OWN"), nullptr);
    EXPECT_EQ(node->findStringVariable(nullptr), nullptr);
    EXPECT_EQ(node->findNodeVariable("own"), nullptr);
}

TEST_F(XmlNodeTest, LookupsEndOnInheritanceLoops)
{
    ccXmlElement a("a");
    ccXmlElement b("b");
    ccXmlElement c("c");
    ccXmlElement start("start");
    start.setInheritance(&a, 0);
    a.setInheritance(&b, 0);
    b.setInheritance(&c, 0);
    c.setInheritance(&b, 0);
    c.addStringVariable("inLoop", "c");
    EXPECT_STREQ(start.findStringVariable("inLoop")->value, "c");
    EXPECT_EQ(start.findStringVariable("missing"), nullptr);

    ccXmlElement self("self");
    self.setInheritance(&self, 0);
    EXPECT_EQ(self.findStringVariable("missing"), nullptr);
}

TEST_F(XmlNodeTest, NodeVariablesBelongToTheirOwner)
{
    ccXmlElement owner("owner");
    owner.addStringVariable("X", "1");
    ccXmlElement* content = new ccXmlElement("V");
    ASSERT_TRUE(owner.addNodeVariable("V", content));
    EXPECT_EQ(content->getParent(), &owner);
    EXPECT_EQ(owner.getFirstChild(), nullptr);
    EXPECT_EQ(owner.findNodeVariable("V")->node, content);
    // Lookups from inside the variable reach the owner's variables.
    EXPECT_STREQ(content->findStringVariable("X")->value, "1");
    // The content is not a child: unlinking it does nothing, and it cannot be moved.
    content->unlink();
    EXPECT_EQ(content->getParent(), &owner);
    ccXmlElement elsewhere("elsewhere");
    EXPECT_FALSE(elsewhere.appendChild(content));

    ccXmlElement* attached = addElement(&owner, "child");
    EXPECT_FALSE(owner.addNodeVariable("W", attached));
    EXPECT_FALSE(owner.addNodeVariable("W", nullptr));
    ccXmlElement lost("lost");
    EXPECT_FALSE(owner.addNodeVariable(nullptr, &lost));
    EXPECT_EQ(lost.getParent(), nullptr);
}

TEST_F(XmlNodeTest, ConditionsAreOrderedFlagSets)
{
    ccXmlElement element("element");
    EXPECT_EQ(element.getCondition("A"), 0u);
    EXPECT_TRUE(element.addConditionFlags("B", 1));
    EXPECT_TRUE(element.addConditionFlags("A", 2));
    EXPECT_TRUE(element.addConditionFlags("B", 2));
    EXPECT_TRUE(element.addConditionFlags("a", 0));
    EXPECT_EQ(element.getCondition("B"), 3u);
    EXPECT_EQ(element.getCondition("A"), 2u);
    EXPECT_EQ(element.getCondition("a"), 0u);
    EXPECT_EQ(element.getCondition(nullptr), 0u);
    EXPECT_FALSE(element.addConditionFlags(nullptr, 1));

    std::string order;
    for (const auto& entry : element.getConditions())
        order += entry.key.c_str();
    EXPECT_EQ(order, "ABa");
}

TEST_F(XmlNodeTest, ConditionEntriesComeFromBlocksOf73)
{
    ccXmlElement element("element");
    ccTestHost::reset();
    element.addConditionFlags("first", 1);
    for (int i = 1; i < 73; ++i)
        element.addConditionFlags(("name" + std::to_string(i)).c_str(), 1);
    // Further entries of the first block allocate nothing but their own long names.
    std::size_t blockAllocations = 0;
    for (const auto& record : ccTestHost::allocations())
        blockAllocations += record.size >= 73 * sizeof(ccXmlNode::ConditionEntry) ? 1 : 0;
    EXPECT_EQ(blockAllocations, 1u);
    element.addConditionFlags("overflow", 1);
    blockAllocations = 0;
    for (const auto& record : ccTestHost::allocations())
        blockAllocations += record.size >= 73 * sizeof(ccXmlNode::ConditionEntry) ? 1 : 0;
    EXPECT_EQ(blockAllocations, 2u);
}

TEST_F(XmlNodeTest, ElementConditionsAgainstVariables)
{
    struct Case
    {
        uint32_t flags;
        bool defined;
        bool kept;
    };
    const Case cases[] = {
        {1, true, true}, {1, false, false}, {2, true, false}, {2, false, true}, {3, true, false}, {3, false, false}, {0, false, true},
    };
    for (const Case& c : cases)
    {
        ccXmlElement parent("parent");
        ccXmlElement* element = addElement(&parent, "element");
        if (c.defined)
            parent.addStringVariable("DEMO", "1");
        element->addConditionFlags("DEMO", c.flags);
        EXPECT_EQ(element->checkConditions(), c.kept) << c.flags << " " << c.defined;
    }
    // Nodes other than elements always hold.
    ccXmlDocument document(ccFileName("d.xml"));
    document.addConditionFlags("DEMO", 1);
    EXPECT_TRUE(document.checkConditions());
}

TEST_F(XmlNodeTest, CloneIsDeepAndDetached)
{
    ccXmlDocument document(ccFileName("main.xml"));
    ccXmlElement* source = addElement(&document, "source");
    ccXmlElement* element = addElement(&document, "element");
    element->setSourceFile("dir/file.xml");
    element->setSourceLine(12);
    element->setInheritance(source, 1);
    element->setComparedAttribute("id");
    element->addStringVariable("X", "1");
    element->addConditionFlags("C", 2);
    element->addNodeVariable("V", new ccXmlElement("V"));
    element->addAttribute("a", "1");
    element->addAttribute("b", "2");
    element->addAttribute("c", "3");
    element->addText("text");
    ccXmlElement* child = addElement(element, "child");
    addElement(child, "grandChild");
    element->appendChild(new ccXmlVariableReference("V"));

    ccXmlNode* copy = element->clone();
    ASSERT_NE(copy, nullptr);
    ccXmlElement* clone = copy->asElement();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getParent(), nullptr);
    EXPECT_STREQ(clone->getName(), "element");
    EXPECT_STREQ(clone->getSourceFile().c_str(), "dir/file.xml");
    EXPECT_EQ(clone->getSourceLine(), 12u);
    EXPECT_EQ(clone->getInheritanceSource(), source);
    EXPECT_EQ(clone->getInheritanceMode(), 1u);
    EXPECT_STREQ(clone->findStringVariable("X")->value, "1");
    EXPECT_EQ(clone->getCondition("C"), 2u);
    // Node variables and the compared-attribute name are not copied.
    EXPECT_TRUE(clone->getNodeVariables().empty());
    EXPECT_TRUE(clone->getComparedAttribute().isEmpty());
    // Attributes come out in reverse order.
    std::string attributes;
    for (const ccXmlAttribute* attribute = clone->getFirstAttribute(); attribute != nullptr; attribute = attribute->getNextAttribute())
        attributes += attribute->getName();
    EXPECT_EQ(attributes, "cba");
    EXPECT_STREQ(clone->getText(), "text");
    EXPECT_EQ(childNames(clone), "child -");
    EXPECT_NE(clone->getFirstChild(), child);
    EXPECT_EQ(childNames(clone->getFirstChild()), "grandChild");
    ccXmlVariableReference* reference = clone->getLastChild()->asVariableReference();
    ASSERT_NE(reference, nullptr);
    EXPECT_STREQ(reference->getVariableName(), "V");
    expectConsistentLinks(clone);
    delete copy;
}

TEST_F(XmlNodeTest, CloneFailsCleanlyWhenMemoryRunsOut)
{
    ccXmlElement element("element");
    ccXmlElement* child = addElement(&element, "child");
    addElement(child, "grandChild");
    ccTestHost::failNextAllocations(1);
    EXPECT_EQ(element.clone(), nullptr);
    ccTestHost::failNextAllocations(0);
}

TEST_F(XmlNodeTest, ResolveDropsConditionalNodesAndExpandsReferences)
{
    ccXmlDocument document(ccFileName("main.xml"));
    ccXmlElement* root = addElement(&document, "root");
    root->addStringVariable("DEMO", "1");
    ccXmlElement* content = new ccXmlElement("Items");
    addElement(content, "first");
    ccXmlElement* second = addElement(content, "second");
    second->addAttribute("value", "%DEMO%");
    ASSERT_TRUE(root->addNodeVariable("Items", content));

    ccXmlElement* dropped = addElement(root, "dropped");
    dropped->addConditionFlags("DEMO", 2);
    ccXmlElement* kept = addElement(root, "kept");
    kept->addConditionFlags("OTHER", 2);
    kept->appendChild(new ccXmlVariableReference("Items"));
    addElement(kept, "last");
    ccXmlElement* needsOther = addElement(kept, "needsOther");
    needsOther->addConditionFlags("OTHER", 1);

    EXPECT_TRUE(document.resolve());
    EXPECT_EQ(childNames(root), "kept");
    EXPECT_EQ(childNames(kept), "first second last");
    expectConsistentLinks(kept);
    // The variable's content was resolved before it was copied.
    EXPECT_STREQ(kept->findChildElement("second")->findAttribute("value")->getText(), "1");
}

TEST_F(XmlNodeTest, ResolveVisitsEverythingAndCombinesTheResults)
{
    ccXmlDocument document(ccFileName("main.xml"));
    ccXmlElement* root = addElement(&document, "root");
    ccXmlElement* bad = addElement(root, "bad");
    bad->appendChild(new ccXmlVariableReference("Missing"));
    ccXmlElement* later = addElement(root, "later");
    later->addAttribute("a", "%X%");
    later->addStringVariable("X", "done");

    EXPECT_FALSE(document.resolve());
    // The later sibling was still expanded.
    EXPECT_STREQ(later->findAttribute("a")->getText(), "done");
    EXPECT_TRUE(bad->getFirstChild()->isVariableReference());
}

TEST_F(XmlNodeTest, AReferenceInsideItsOwnVariableFails)
{
    ccXmlElement owner("owner");
    ccXmlElement* content = new ccXmlElement("V");
    content->appendChild(new ccXmlVariableReference("V"));
    ASSERT_TRUE(owner.addNodeVariable("V", content));
    ccXmlElement* user = addElement(&owner, "user");
    user->appendChild(new ccXmlVariableReference("V"));
    EXPECT_FALSE(owner.resolve());
}

TEST_F(XmlNodeTest, VariableReferenceCopiesCarryTheVariableName)
{
    ccXmlVariableReference reference("Name");
    reference.setSourceLine(3);
    ccXmlNode* empty = reference.createEmpty();
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->asVariableReference()->getVariableName(), "Name");
    EXPECT_EQ(empty->getSourceLine(), 0u);
    delete empty;

    ccXmlVariableReference target("Other");
    EXPECT_TRUE(reference.copyFrom(&target));
    EXPECT_STREQ(target.getVariableName(), "Name");
    EXPECT_EQ(target.getSourceLine(), 3u);
    EXPECT_FALSE(reference.copyFrom(nullptr));
}

// ---- Copies and expansions drawing on a budget ----

TEST_F(XmlNodeTest, ABudgetedCloneTakesTheUnitsOfEveryNodeItCopies)
{
    ccXmlDocument document(ccFileName("budget.xml"));
    ccXmlElement* root = addElement(&document, "root");
    ASSERT_TRUE(root->addAttribute("name", "value"));
    ASSERT_TRUE(root->addText("text"));
    ccXmlElement* child = addElement(root, "child");
    ASSERT_TRUE(child->addStringVariable("V", "1"));
    uint64_t units = ccXmlCopyBudget::s_nodeUnits(*root) + ccXmlCopyBudget::s_nodeUnits(*child);
    EXPECT_EQ(ccXmlCopyBudget::s_nodeUnits(*child), sizeof(ccXmlElement) + 5 + sizeof(ccXmlStringVariable));
    EXPECT_EQ(ccXmlCopyBudget::s_nodeUnits(*root), sizeof(ccXmlElement) + 4 + sizeof(ccXmlAttribute) + 4 + 5 + sizeof(ccXmlValue) + 4);

    // Exactly enough units: the copy is made and the budget is empty.
    ccXmlCopyBudget exact(units, 16);
    ccXmlNode* copy = root->clone(&exact, 2);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(childNames(copy), "child");
    EXPECT_EQ(exact.getUnits(), 0u);
    EXPECT_FALSE(exact.isSpent());
    delete copy;

    // One unit short: nothing is copied, nothing leaks, and the budget stays spent.
    ccXmlCopyBudget shortBy1(units - 1, 16);
    EXPECT_EQ(root->clone(&shortBy1, 2), nullptr);
    EXPECT_TRUE(shortBy1.isSpent());
    EXPECT_FALSE(shortBy1.isTooDeep());
    EXPECT_FALSE(shortBy1.take(0)) << "a spent budget refuses even nothing";
    shortBy1.grant(1000);
    EXPECT_FALSE(shortBy1.take(1)) << "a spent budget is not refilled";

    // Too high: the subtree is two levels, one is allowed.
    ccXmlCopyBudget shallow(units * 10, 16);
    EXPECT_EQ(root->clone(&shallow, 1), nullptr);
    EXPECT_TRUE(shallow.isTooDeep());
}

TEST_F(XmlNodeTest, NodeVariablesThatDoubleAtEachStepSpendTheBudgetOfTheResolution)
{
    // V0 holds one element; every further variable holds two references to the one before: expanding V30
    // would make 2^30 copies.
    ccXmlDocument document(ccFileName("double.xml"));
    ccXmlElement* root = addElement(&document, "root");
    ccXmlElement* first = new ccXmlElement("V0");
    addElement(first, "leaf");
    ASSERT_TRUE(root->addNodeVariable("V0", first));
    for (int i = 1; i <= 30; ++i)
    {
        std::string name = "V" + std::to_string(i);
        std::string previous = "V" + std::to_string(i - 1);
        ccXmlElement* variable = new ccXmlElement(name.c_str());
        ASSERT_TRUE(variable->appendChild(new ccXmlVariableReference(previous.c_str())));
        ASSERT_TRUE(variable->appendChild(new ccXmlVariableReference(previous.c_str())));
        ASSERT_TRUE(root->addNodeVariable(name.c_str(), variable));
    }
    ccXmlElement* use = addElement(root, "use");
    ASSERT_TRUE(use->appendChild(new ccXmlVariableReference("V30")));

    ccXmlCopyBudget budget(1 << 18, 1024);
    EXPECT_FALSE(document.resolve(&budget, 0));
    EXPECT_TRUE(budget.isSpent());

    // Without the doubling, the same budget resolves the references.
    ccXmlDocument small(ccFileName("small.xml"));
    ccXmlElement* smallRoot = addElement(&small, "root");
    ccXmlElement* content = new ccXmlElement("V");
    addElement(content, "a");
    addElement(content, "b");
    ASSERT_TRUE(smallRoot->addNodeVariable("V", content));
    ASSERT_TRUE(addElement(smallRoot, "use")->appendChild(new ccXmlVariableReference("V")));
    ccXmlCopyBudget enough(1 << 20, 1024);
    EXPECT_TRUE(small.resolve(&enough, 0));
    EXPECT_EQ(childNames(smallRoot->findChild("use")), "a b");
}

TEST_F(XmlNodeTest, ExpansionsMayNotNestDeeperThanTheBudgetAllows)
{
    ccXmlDocument document(ccFileName("deep.xml"));
    ccXmlElement* root = addElement(&document, "root");
    ccXmlElement* content = new ccXmlElement("V");
    ccXmlElement* at = addElement(content, "l1");
    at = addElement(at, "l2");
    addElement(at, "l3");
    ASSERT_TRUE(root->addNodeVariable("V", content));
    ccXmlElement* use = addElement(addElement(root, "a"), "b");
    ASSERT_TRUE(use->appendChild(new ccXmlVariableReference("V")));
    // "b" lies at depth 3; its copies l1/l2/l3 would reach depth 6.
    ccXmlCopyBudget tight(1 << 20, 5);
    EXPECT_FALSE(document.resolve(&tight, 0));
    EXPECT_TRUE(tight.isTooDeep());
}

TEST_F(XmlNodeTest, VariableLookupsOfTheResolutionDrawOnTheBudget)
{
    // A thousand variables on the root and an attribute that looks the last of them up a hundred times:
    // each lookup looks at every variable before it.
    auto build = [](ccXmlDocument& document)
    {
        ccXmlElement* root = new ccXmlElement("root");
        EXPECT_TRUE(document.appendChild(root));
        for (int i = 0; i < 1000; ++i)
            EXPECT_TRUE(root->addStringVariable(("V" + std::to_string(i)).c_str(), "x"));
        std::string value;
        for (int i = 0; i < 100; ++i)
            value += "%V999%.";
        ccXmlElement* child = new ccXmlElement("child");
        EXPECT_TRUE(child->addAttribute("a", value.c_str()));
        EXPECT_TRUE(child->addConditionFlags("V999", ccEXmlNodeVariableCondition_IgnoreIfUndefined));
        EXPECT_TRUE(root->appendChild(child));
        return child;
    };
    ccXmlDocument tight(ccFileName("tight.xml"));
    build(tight);
    ccXmlCopyBudget few(50000, 1024);
    EXPECT_FALSE(tight.resolve(&few, 0));
    EXPECT_TRUE(few.isSpent());

    ccXmlDocument ample(ccFileName("ample.xml"));
    ccXmlElement* child = build(ample);
    ccXmlCopyBudget enough(1 << 20, 1024);
    EXPECT_TRUE(ample.resolve(&enough, 0));
    EXPECT_EQ(std::string(child->findAttribute("a")->getText()).substr(0, 6), "x.x.x.");
}
} // namespace ccXmlNode_test
