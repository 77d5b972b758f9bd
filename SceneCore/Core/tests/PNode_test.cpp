// Scene-graph nodes: registration, defaults, attaching and detaching, texts, loading, saving,
// cloning, destruction and the editor accessors.
#include "SceneCore/Core/PNode.h"

#include "SceneCore/Core/tests/PNodeTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace PNode_test
{
    using namespace DAZE;
    using namespace NodeTestSupport;

    class NodeTest : public NodeFixture
    {
    };

    // A node type without a factory.
    PElement s_abstractNodeElement("TESTABSTRACTNODE", nullptr, &PNode::s_element, nullptr, 0, 0);

    TEST_F(NodeTest, ElementsAreRegisteredWithTheirAttributes)
    {
        EXPECT_EQ(PElement::tokeniseElement("NODE"), &PNode::s_element);
        EXPECT_EQ(PNode::s_element.getParent(), &PObject::s_element);
        EXPECT_NE(PNode::s_element.getFactory(), nullptr);
        EXPECT_EQ(PNode::s_element.getInstancesPerBlock(), 20u);
        const struct
        {
            const char* name;
            uint32_t type;
        } expected[] = {{"nodeMask", PAT_INT32}, {"nickname", PAT_STRING}, {"userProperties", PAT_STRING}, {"isEnabled", PAT_INT32}};
        ASSERT_EQ(PNode::s_element.getAttributeCount(), 4);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_STREQ(PNode::s_element.getAttributes()[i].name, expected[i].name);
            EXPECT_EQ(PNode::s_element.getAttributes()[i].type, expected[i].type);
        }
        EXPECT_EQ(PElement::tokeniseElement("TRANSFORM"), &PNode::s_transformElement);
        EXPECT_EQ(PElement::tokeniseElement("BOUNDINGBOX"), &PNode::s_boundingBoxElement);
        EXPECT_TRUE(PNode::s_element.isTypeOf(&PObject::s_element));
        EXPECT_EQ(PNode::s_getRootNodeElement(), PElement::tokeniseElement("ROOTNODE"));
    }

    TEST_F(NodeTest, SchemaDeclaresNodeTransformBoundingBoxAndRootNode)
    {
        struct SSchema
        {
            std::vector<std::string> names;
            PResult addElement(PElement* element)
            {
                names.push_back(element->getName());
                return names.size() == failAt ? PE_OUT_OF_MEMORY : PE_NO_ERROR;
            }
            size_t failAt = 0;
        };
        SSchema schema;
        EXPECT_EQ(PNode::addToSchema(&schema), PE_NO_ERROR);
        EXPECT_EQ(schema.names, (std::vector<std::string>{"NODE", "TRANSFORM", "BOUNDINGBOX", "ROOTNODE"}));
        SSchema failing;
        failing.failAt = 2;
        EXPECT_EQ(PNode::addToSchema(&failing), PE_OUT_OF_MEMORY);
        EXPECT_EQ(failing.names.size(), 2u);
    }

    TEST_F(NodeTest, NewNodeIsEnabledUnsocketedWithIdentityMatricesAndZeroBounds)
    {
        PDatabase database("fresh");
        PNode* fresh = node(database, "fresh", &PNode::s_element);
        EXPECT_TRUE(fresh->isEnabled());
        EXPECT_FALSE(fresh->isSocketed());
        EXPECT_EQ(fresh->getNodeMask(), 0u);
        EXPECT_EQ(fresh->getParent(), nullptr);
        EXPECT_EQ(fresh->getFirstChild(), nullptr);
        EXPECT_EQ(fresh->getNextSibling(), nullptr);
        EXPECT_EQ(fresh->getNickname(), nullptr);
        EXPECT_EQ(fresh->getUserProperties(), nullptr);
        const PEditorMatrix local = fresh->getLocalMatrixEditor();
        const PEditorMatrix world = fresh->getGlobalMatrixEditor();
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(local.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
            EXPECT_EQ(world.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
        }
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(fresh->getBoundsMin()[i], 0.0f);
            EXPECT_EQ(fresh->getBoundsMax()[i], 0.0f);
        }
    }

    TEST_F(NodeTest, AddChildPutsAtHeadAndMovesBetweenParentsWithNotifications)
    {
        PDatabase database("attach");
        PNode* root = node(database, "root");
        PNode* left = node(database, "left");
        PNode* right = node(database, "right");
        PNode* leaf = node(database, "leaf");
        ASSERT_EQ(root->addChild(left), PE_NO_ERROR);
        ASSERT_EQ(root->addChild(right), PE_NO_ERROR);
        EXPECT_EQ(childNames(root), (std::vector<std::string>{"right", "left"}));
        ASSERT_EQ(left->addChild(leaf), PE_NO_ERROR);

        std::vector<std::string> log;
        RecordingNode::s_log = &log;
        const PResult moved = right->addChild(leaf);
        RecordingNode::s_log = nullptr;
        ASSERT_EQ(moved, PE_NO_ERROR);
        EXPECT_EQ(log, (std::vector<std::string>{"left removed leaf from left", "root removed leaf from left",
                                                 "right added leaf below right", "root added leaf below right"}));
        EXPECT_EQ(leaf->getParent(), right);
        EXPECT_EQ(leaf->getOwnerObject(), right);
        EXPECT_EQ(left->getFirstChild(), nullptr);
        EXPECT_EQ(childNames(right), (std::vector<std::string>{"leaf"}));
    }

    TEST_F(NodeTest, AttachRefusalsChangeNothing)
    {
        PDatabase database("refuse");
        PDatabase other("other");
        PNode* root = node(database, "root");
        PNode* child = node(database, "child");
        PNode* stranger = node(other, "stranger");
        ASSERT_EQ(root->addChild(child), PE_NO_ERROR);
        // Another database, null, the node itself and an ancestor of the parent: 5.
        EXPECT_EQ(root->addChild(stranger), PE_INVALID_VALUE);
        EXPECT_EQ(root->addChild(nullptr), PE_INVALID_VALUE);
        EXPECT_EQ(root->addChild(root), PE_INVALID_VALUE);
        EXPECT_EQ(child->addChild(root), PE_INVALID_VALUE);
        EXPECT_EQ(stranger->getParent(), nullptr);
        EXPECT_EQ(root->getParent(), nullptr);
        EXPECT_EQ(childNames(root), (std::vector<std::string>{"child"}));
        EXPECT_EQ(child->getFirstChild(), nullptr);
    }

    TEST_F(NodeTest, InsertChildAfterPlacesAfterSiblingOrRefuses)
    {
        PDatabase database("insert");
        PNode* root = node(database, "root");
        PNode* a = node(database, "a");
        PNode* b = node(database, "b");
        PNode* c = node(database, "c");
        PNode* loose = node(database, "loose");
        root->addChild(b);
        root->addChild(a);
        EXPECT_EQ(root->insertChildAfter(a, c), PE_NO_ERROR);
        EXPECT_EQ(childNames(root), (std::vector<std::string>{"a", "c", "b"}));
        EXPECT_EQ(c->getParent(), root);
        // Moving an existing child after another one.
        EXPECT_EQ(root->insertChildAfter(b, a), PE_NO_ERROR);
        EXPECT_EQ(childNames(root), (std::vector<std::string>{"c", "b", "a"}));
        EXPECT_EQ(root->insertChildAfter(loose, c), PE_INVALID_VALUE);
        EXPECT_EQ(root->insertChildAfter(b, b), PE_INVALID_VALUE);
        EXPECT_EQ(childNames(root), (std::vector<std::string>{"c", "b", "a"}));
    }

    TEST_F(NodeTest, DetachAndMoveResults)
    {
        PDatabase database("move");
        PNode* root = node(database, "root");
        PNode* a = node(database, "a");
        PNode* b = node(database, "b");
        PNode* c = node(database, "c");
        root->addChild(c);
        root->addChild(b);
        root->addChild(a);
        EXPECT_EQ(c->moveToFront(), PE_NO_ERROR);
        EXPECT_EQ(childNames(root), (std::vector<std::string>{"c", "a", "b"}));
        EXPECT_EQ(c->moveToBack(), PE_NO_ERROR);
        EXPECT_EQ(childNames(root), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(root->moveToFront(), PE_NO_ERROR);

        EXPECT_EQ(b->detach(), 1u);
        EXPECT_EQ(b->getParent(), nullptr);
        EXPECT_EQ(b->getNextSibling(), nullptr);
        EXPECT_EQ(childNames(root), (std::vector<std::string>{"a", "c"}));
        EXPECT_EQ(b->detach(), 0u);

        // A parent set without a place in the parent's list: detach does nothing, moves give 17.
        b->setParent(root);
        EXPECT_EQ(b->detach(), 0u);
        EXPECT_EQ(b->moveToFront(), PE_INSUFFICIENT_DATA);
        EXPECT_EQ(b->moveToBack(), PE_INSUFFICIENT_DATA);
        b->setParent(nullptr);
        EXPECT_EQ(childNames(root), (std::vector<std::string>{"a", "c"}));
    }

    TEST_F(NodeTest, TextsAreCopiedClearedAndSurviveSelfAssignment)
    {
        PDatabase database("texts");
        PNode* n = node(database, "n");
        std::string nickname = "walker";
        ASSERT_EQ(n->setNickname(nickname.c_str()), PE_NO_ERROR);
        nickname[0] = 'X';
        EXPECT_STREQ(n->getNickname(), "walker");
        ASSERT_EQ(n->setNickname(n->getNickname()), PE_NO_ERROR);
        EXPECT_STREQ(n->getNickname(), "walker");
        ASSERT_EQ(n->setUserProperties("a=1"), PE_NO_ERROR);
        ASSERT_EQ(n->setUserProperties(n->getUserProperties()), PE_NO_ERROR);
        EXPECT_STREQ(n->getUserProperties(), "a=1");
        EXPECT_EQ(n->setNickname(nullptr), PE_NO_ERROR);
        EXPECT_EQ(n->getNickname(), nullptr);
        EXPECT_EQ(n->setSocketed(true), PE_NO_ERROR);
        EXPECT_TRUE(n->isSocketed());
    }

    TEST_F(NodeTest, SaveWritesOptionalAttributesTransformBoundsAndChildrenInListOrder)
    {
        PDatabase database("save");
        PNode* root = node(database, "root", &PNode::s_element);
        PNode* first = node(database, "first", &PNode::s_element);
        PNode* hidden = node(database, "hidden", &PNode::s_element);
        root->addChild(hidden);
        root->addChild(first);
        hidden->setIsTransient(true);
        root->setLocalMatrix(translation(4, 5, 6));
        const float minimum[3] = {-1, -2, -3};
        const float maximum[3] = {7, 8, 9};
        root->setBounds(minimum, maximum);
        root->setNodeMask(0x4000001u);
        root->setNickname("nick");
        root->setUserProperties("props");
        root->setEnabled(false);

        NodeScriptWriter writer;
        ASSERT_EQ(root->saveElement(&writer), PE_NO_ERROR);
        const std::vector<std::string> expected = {"<NODE", "nodeMask=67108865", "nickname=nick", "userProperties=props", "isEnabled=0",
                                                   "id=root", "<TRANSFORM", "data 0 1 0 0 0 0 1 0 0 0 0 1 0 4 5 6 1", ">", "<BOUNDINGBOX",
                                                   "data 0 -1 -2 -3", "data 0 7 8 9", ">",
                                                   // The child: defaults leave out every optional attribute.
                                                   "<NODE", "id=first", "<TRANSFORM", "data 0 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", ">",
                                                   "<BOUNDINGBOX", "data 0 0 0 0", "data 0 0 0 0", ">", ">", ">"};
        EXPECT_EQ(writer.lines, expected);

        NodeScriptWriter failing;
        failing.failBegin = "BOUNDINGBOX";
        EXPECT_EQ(root->saveElement(&failing), PE_FUNCTION_FAILED);
    }

    TEST_F(NodeTest, LoadBackReversesChildrenAndKeepsOnlyMaskBit26)
    {
        PDatabase source("source");
        PNode* root = node(source, "root", &PNode::s_element);
        for (const char* name : {"C", "B", "A"})
            root->addChild(node(source, name, &PNode::s_element));
        root->setNodeMask(0x4000001u);
        root->setNickname("nick");
        root->setEnabled(false);
        root->setLocalMatrix(translation(1, 2, 3));
        const float minimum[3] = {-1, -1, -1};
        const float maximum[3] = {2, 2, 2};
        root->getFirstChild()->setBounds(minimum, maximum);
        NodeScriptWriter writer;
        ASSERT_EQ(root->saveElement(&writer), PE_NO_ERROR);
        EXPECT_EQ(childNames(root), (std::vector<std::string>{"A", "B", "C"}));

        PDatabase target("target");
        NodeScriptReader reader(&target, writer.items);
        PObject* loaded = nullptr;
        ASSERT_EQ(target.loadObject(&reader, &loaded), PE_NO_ERROR);
        ASSERT_NE(loaded, nullptr);
        auto* copy = static_cast<PNode*>(loaded);
        EXPECT_STREQ(copy->getName(), "root");
        EXPECT_EQ(childNames(copy), (std::vector<std::string>{"C", "B", "A"}));
        EXPECT_EQ(copy->getNodeMask(), 0x4000000u);
        EXPECT_STREQ(copy->getNickname(), "nick");
        EXPECT_FALSE(copy->isEnabled());
        EXPECT_EQ(copy->getLocalPositionEditor().x, 1.0f);
        EXPECT_EQ(copy->getLocalPositionEditor().z, 3.0f);
        PNode* a = static_cast<PNode*>(target.link("A"));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getParent(), copy);
        EXPECT_EQ(a->getBoundsMax()[1], 2.0f);
        EXPECT_EQ(a->getBoundsMin()[0], -1.0f);
        EXPECT_TRUE(a->isEnabled());
        EXPECT_EQ(reader.getPosition(), writer.items.size() - 1);
    }

    TEST_F(NodeTest, LoadFailsWithoutTransformOrBoundingBox)
    {
        struct SCase
        {
            const char* what;
            size_t dropIndex;
        } cases[] = {{"no TRANSFORM", 1}, {"no BOUNDINGBOX", 3}};
        for (const SCase& c : cases)
        {
            PDatabase database("broken");
            std::vector<SNodeItem> items = nodeScript(&PNode::s_element, "broken");
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(c.dropIndex),
                        items.begin() + static_cast<std::ptrdiff_t>(c.dropIndex) + 2);
            NodeScriptReader reader(&database, items);
            PObject* loaded = nullptr;
            EXPECT_EQ(database.loadObject(&reader, &loaded), PE_CORRUPT_DATA) << c.what;
            EXPECT_EQ(loaded, nullptr);
            EXPECT_EQ(database.link("broken"), nullptr) << c.what;
        }
    }

    TEST_F(NodeTest, LoadStopsAtNonNodeElementsAndSkipsUnbuiltNodes)
    {
        PDatabase database("mixed");
        // A node type without factory is skipped whole; a plain object ends the children.
        std::vector<SNodeItem> children = concat({nodeScript(&s_abstractNodeElement, "inner", nodeScript(&PNode::s_element, "innerChild")),
                                                  nodeScript(&PNode::s_element, "kept"),
                                                  {{&TestPlain::s_element, {}, {}, {}}, endTag()},
                                                  nodeScript(&PNode::s_element, "afterPlain")});
        std::vector<SNodeItem> items = nodeScript(&PNode::s_element, "parent", children);
        NodeScriptReader reader(&database, items);
        PObject* loaded = nullptr;
        ASSERT_EQ(database.loadObject(&reader, &loaded), PE_NO_ERROR);
        auto* parent = static_cast<PNode*>(loaded);
        EXPECT_EQ(childNames(parent), (std::vector<std::string>{"kept"}));
        EXPECT_EQ(reader.getCurrentElement(), &TestPlain::s_element);
        EXPECT_EQ(database.link("inner"), nullptr);
        EXPECT_EQ(database.link("innerChild"), nullptr);
        EXPECT_EQ(database.link("afterPlain"), nullptr);

        // An element whose type has no factory: loadObject gives 0 and nothing.
        std::vector<SNodeItem> abstractItems = {{&s_abstractNodeElement, {}, {}, {}}, endTag()};
        NodeScriptReader abstractReader(&database, abstractItems);
        loaded = reinterpret_cast<PObject*>(1);
        EXPECT_EQ(database.loadObject(&abstractReader, &loaded), PE_NO_ERROR);
        EXPECT_EQ(loaded, nullptr);
    }

    TEST_F(NodeTest, LoadObjectStopsWhileLoadingIsAborted)
    {
        PDatabase database("abort");
        NodeScriptReader reader(&database, nodeScript(&PNode::s_element, "n"));
        PDatabase::s_setAbortLoading(true);
        PObject* loaded = nullptr;
        EXPECT_EQ(database.loadObject(&reader, &loaded), PE_FUNCTION_FAILED);
        PDatabase::s_setAbortLoading(false);
        EXPECT_EQ(loaded, nullptr);
        EXPECT_EQ(database.link("n"), nullptr);
        EXPECT_EQ(database.loadObject(&reader, &loaded), PE_NO_ERROR);
        EXPECT_NE(database.link("n"), nullptr);
    }

    TEST_F(NodeTest, NestingDeeperThanTheLimitIsCorruptAndLeavesNothing)
    {
        const struct
        {
            uint32_t depth;
            PResult result;
        } cases[] = {{PNode::kMaxLoadDepth, PE_NO_ERROR}, {PNode::kMaxLoadDepth + 1, PE_CORRUPT_DATA}};
        for (const auto& c : cases)
        {
            PDatabase database("deep");
            // Each level's start, transform and bounds, then every level's end tag.
            std::vector<SNodeItem> items;
            for (uint32_t level = 0; level < c.depth; ++level)
            {
                std::vector<SNodeItem> single = nodeScript(&RecordingNode::s_element, "n" + std::to_string(level));
                single.pop_back();
                for (auto& item : single)
                    items.push_back(std::move(item));
            }
            items.resize(items.size() + c.depth, endTag());
            NodeScriptReader reader(&database, items);
            RecordingNode::s_deleted = 0;
            PObject* loaded = nullptr;
            EXPECT_EQ(database.loadObject(&reader, &loaded), c.result) << c.depth;
            if (c.result != PE_NO_ERROR)
            {
                // Every node built before the failure was deleted once.
                EXPECT_EQ(RecordingNode::s_deleted, int(PNode::kMaxLoadDepth) + 1);
                EXPECT_EQ(database.link("n0"), nullptr);
            }
        }
    }

    TEST_F(NodeTest, ResetStateKeepsOnlyBit26)
    {
        PDatabase database("reset");
        PNode* n = node(database, "n");
        n->setNodeMask(0xFFFFFFFFu);
        EXPECT_EQ(n->resetState(), PE_NO_ERROR);
        EXPECT_EQ(n->getNodeMask(), 0x4000000u);
    }

    TEST_F(NodeTest, CloneCopiesTheSubtreeInOrderIntoAnotherDatabase)
    {
        PDatabase source("source");
        PDatabase target("target");
        PNode* root = node(source, "root");
        PNode* a = node(source, "a");
        PNode* b = node(source, "b");
        PNode* grandchild = node(source, "grandchild");
        root->addChild(b);
        root->addChild(a);
        b->addChild(grandchild);
        root->setLocalMatrix(translation(3, 2, 1));
        root->setGlobalMatrix(translation(9, 9, 9));
        const float minimum[3] = {-4, -5, -6};
        const float maximum[3] = {4, 5, 6};
        root->setBounds(minimum, maximum);
        root->setNickname("nick");
        root->setUserProperties("props");
        root->setEnabled(false);
        root->setNodeMask(0x81u);

        PResult result = PE_FUNCTION_FAILED;
        PNode* copy = root->clone(&target, &result, "copy");
        ASSERT_EQ(result, PE_NO_ERROR);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getDatabase(), &target);
        EXPECT_STREQ(copy->getName(), "copy");
        EXPECT_EQ(copy->getElement(), &RecordingNode::s_element);
        EXPECT_EQ(childNames(copy), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(childNames(copy->getFirstChild()->getNextSibling()), (std::vector<std::string>{"grandchild"}));
        EXPECT_EQ(copy->getLocalPositionEditor().x, 3.0f);
        // The world matrix is not copied.
        EXPECT_EQ(copy->getGlobalPositionEditor().x, 0.0f);
        EXPECT_EQ(copy->getBoundsMax()[2], 6.0f);
        EXPECT_STREQ(copy->getNickname(), "nick");
        EXPECT_STREQ(copy->getUserProperties(), "props");
        EXPECT_FALSE(copy->isEnabled());
        EXPECT_EQ(copy->getNodeMask(), 0x81u);
        // The source is unchanged.
        EXPECT_EQ(childNames(root), (std::vector<std::string>{"a", "b"}));

        // Bit 26: no children are cloned.
        root->setNodeMask(0x4000000u);
        PObject* bare = root->clone(nullptr, &result);
        ASSERT_NE(bare, nullptr);
        EXPECT_EQ(bare->getDatabase(), &source);
        EXPECT_EQ(static_cast<PNode*>(bare)->getFirstChild(), nullptr);
    }

    TEST_F(NodeTest, CloneRedirectsLinksBetweenClonedNodesOnly)
    {
        PDatabase source("source");
        PNode* root = node(source, "root");
        PNode* a = node(source, "a");
        PNode* b = node(source, "b");
        PNode* outside = node(source, "outside");
        root->addChild(b);
        root->addChild(a);
        // a links to b (cloned after a) and to a node outside the tree; b links back to a.
        ASSERT_EQ(a->addUserData(b, nullptr), PE_NO_ERROR);
        ASSERT_EQ(a->addUserData(outside, nullptr), PE_NO_ERROR);
        ASSERT_EQ(b->addUserData(a, nullptr), PE_NO_ERROR);

        PResult result = PE_FUNCTION_FAILED;
        PNode* copy = root->clone(nullptr, &result, nullptr);
        ASSERT_EQ(result, PE_NO_ERROR);
        ASSERT_NE(copy, nullptr);
        PNode* aCopy = copy->getFirstChild();
        PNode* bCopy = aCopy->getNextSibling();
        ASSERT_NE(bCopy, nullptr);
        EXPECT_NE(aCopy, a);
        EXPECT_EQ(aCopy->getFirstUserData(), bCopy);
        EXPECT_EQ(aCopy->getNextUserData(bCopy), outside);
        EXPECT_EQ(bCopy->getFirstUserData(), aCopy);
        // The originals keep their links.
        EXPECT_EQ(a->getFirstUserData(), b);
    }

    TEST_F(NodeTest, DeletingARootWithADeepSubtreeDeletesEveryNodeOnce)
    {
        PDatabase database("delete");
        PNode* root = node(database, "root");
        // A chain of 200 with two leaves on each link.
        PNode* parent = root;
        int created = 1;
        for (int level = 0; level < 200; ++level)
        {
            PNode* next = node(database, ("chain" + std::to_string(level)).c_str());
            parent->addChild(node(database, ("leafA" + std::to_string(level)).c_str()));
            parent->addChild(next);
            parent->addChild(node(database, ("leafB" + std::to_string(level)).c_str()));
            created += 3;
            parent = next;
        }
        // Links out of the subtree are released before the nodes go.
        PNode* survivor = node(database, "survivor");
        ASSERT_EQ(static_cast<PNode*>(database.link("chain150"))->addUserData(survivor, nullptr), PE_NO_ERROR);
        RecordingNode::s_deleted = 0;
        delete root;
        EXPECT_EQ(RecordingNode::s_deleted, created);
        EXPECT_EQ(database.link("root"), nullptr);
        EXPECT_EQ(database.link("chain199"), nullptr);
        EXPECT_NE(database.link("survivor"), nullptr);
    }

    TEST_F(NodeTest, DeletingAChildDetachesItFromItsParent)
    {
        PDatabase database("child");
        PNode* root = node(database, "root");
        PNode* a = node(database, "a");
        PNode* b = node(database, "b");
        root->addChild(b);
        root->addChild(a);
        std::vector<std::string> log;
        RecordingNode::s_log = &log;
        delete a;
        RecordingNode::s_log = nullptr;
        EXPECT_EQ(childNames(root), (std::vector<std::string>{"b"}));
        EXPECT_EQ(log, (std::vector<std::string>{"root removed a from root"}));
    }

    TEST_F(NodeTest, DatabaseDeletesNodeTreesOnce)
    {
        RecordingNode::s_deleted = 0;
        {
            PDatabase database("owner");
            PNode* root = node(database, "root");
            for (const char* name : {"x", "y", "z"})
                root->addChild(node(database, name));
            root->getFirstChild()->addChild(node(database, "w"));
        }
        EXPECT_EQ(RecordingNode::s_deleted, 5);
    }

    TEST_F(NodeTest, WorldMatrixIsLocalTimesParentWorldInRowVectorForm)
    {
        PDatabase database("world");
        PNode* parent = node(database, "parent");
        PNode* child = node(database, "child");
        PNode* grandchild = node(database, "grandchild");
        parent->addChild(child);
        child->addChild(grandchild);
        // Parent: translation (10, 0, 0). Child: a quarter turn about z (x axis to y) and translation (1, 0, 0).
        parent->setLocalMatrix(translation(10, 0, 0));
        parent->updateGlobalMatrix();
        PEditorMatrix turn = {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}};
        child->setLocalMatrixEditor(turn);
        EXPECT_EQ(child->getGlobalPositionEditor().x, 0.0f);
        child->updateGlobalMatrix();
        const PEditorMatrix world = child->getGlobalMatrixEditor();
        const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 11, 0, 0, 1};
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(world.m[i], expected[i]) << i;

        // A grandchild at (2, 0, 0) lies on the child's turned x axis: world (11, 2, 0).
        grandchild->setLocalPositionEditor({2, 0, 0});
        EXPECT_FLOAT_EQ(grandchild->getGlobalPositionEditor().x, 11.0f);
        EXPECT_FLOAT_EQ(grandchild->getGlobalPositionEditor().y, 2.0f);

        // Moving the child leaves the grandchild's world matrix alone.
        child->setLocalPositionEditor({5, 0, 0});
        EXPECT_FLOAT_EQ(child->getGlobalPositionEditor().x, 15.0f);
        EXPECT_FLOAT_EQ(grandchild->getGlobalPositionEditor().x, 11.0f);
        // Without a parent the world matrix is the local one.
        PNode* single = node(database, "single");
        single->setLocalPositionEditor({1, 2, 3});
        EXPECT_EQ(single->getGlobalPositionEditor().z, 3.0f);
    }

    TEST_F(NodeTest, EditorAccessorsCopyFloatsAndInverseUndoesTheWorldMatrix)
    {
        PDatabase database("editor");
        PNode* n = node(database, "n");
        const float minimum[3] = {-1, -2, -3};
        const float maximum[3] = {1, 2, 3};
        n->setBounds(minimum, maximum);
        PEditorVector3 low{};
        PEditorVector3 high{};
        n->getBoundingBoxEditor(low, high);
        EXPECT_EQ(low.y, -2.0f);
        EXPECT_EQ(high.z, 3.0f);

        // Rotation about z by 30 degrees, scale 2, translation (4, -5, 6).
        const float c = std::cos(0.5235988f) * 2.0f;
        const float s = std::sin(0.5235988f) * 2.0f;
        const PEditorMatrix world = {{c, s, 0, 0, -s, c, 0, 0, 0, 0, 2, 0, 4, -5, 6, 1}};
        n->setGlobalMatrixEditor(world);
        // The local matrix is untouched.
        EXPECT_EQ(n->getLocalMatrixEditor().m[12], 0.0f);
        const PMatrix4 product = n->getGlobalMatrix() * PNode::s_affineInverse(n->getGlobalMatrix());
        const PEditorMatrix inverse = n->getInverseGlobalMatrixEditor();
        EXPECT_EQ(inverse.m[3], 0.0f);
        EXPECT_EQ(inverse.m[15], 1.0f);
        const float* values = reinterpret_cast<const float*>(&product);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(values[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << i;
        // The inverse takes the world translation back to the origin (row vector times the inverse).
        const float x = 4 * inverse.m[0] + -5 * inverse.m[4] + 6 * inverse.m[8] + inverse.m[12];
        const float y = 4 * inverse.m[1] + -5 * inverse.m[5] + 6 * inverse.m[9] + inverse.m[13];
        EXPECT_NEAR(x, 0.0f, 1e-5f);
        EXPECT_NEAR(y, 0.0f, 1e-5f);
    }
}
