// Root nodes: registration, version, load, save and clone, and the database's list of root nodes.
#include "SceneCore/Core/PRootNode.h"

#include "SceneCore/Core/tests/PNodeTestSupport.h"

#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace PRootNode_test
{
    using namespace DAZE;
    using namespace NodeTestSupport;

    class RootNodeTest : public NodeFixture
    {
    };

    TEST_F(RootNodeTest, RegisteredUnderNodeWithVersionAttribute)
    {
        EXPECT_EQ(PElement::tokeniseElement("ROOTNODE"), &PRootNode::s_element);
        EXPECT_EQ(PRootNode::s_element.getParent(), &PNode::s_element);
        ASSERT_EQ(PRootNode::s_element.getAttributeCount(), 1);
        EXPECT_STREQ(PRootNode::s_element.getAttributes()[0].name, "Version");
        EXPECT_EQ(PRootNode::s_element.getAttributes()[0].type, uint32_t(PAT_INT32));
        EXPECT_TRUE(PRootNode::s_element.isTypeOf(&PNode::s_element));
    }

    TEST_F(RootNodeTest, NewRootHasVersion1AndLoadWithoutVersionGives0)
    {
        PDatabase database("version");
        auto* root = make<PRootNode>(database, "fresh", &PRootNode::s_element);
        EXPECT_EQ(root->getVersion(), 1u);

        const struct
        {
            std::vector<std::pair<int32_t, int32_t>> integers;
            uint32_t version;
        } cases[] = {{{}, 0u}, {{{PRootNode::s_versionAttributeId, 7}}, 7u}};
        int index = 0;
        for (const auto& c : cases)
        {
            const std::string name = "loaded" + std::to_string(index++);
            NodeScriptReader reader(&database, nodeScript(&PRootNode::s_element, name, {}, c.integers));
            PObject* loaded = nullptr;
            ASSERT_EQ(database.loadObject(&reader, &loaded), PE_NO_ERROR);
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(static_cast<PRootNode*>(loaded)->getVersion(), c.version) << name;
        }
    }

    TEST_F(RootNodeTest, SaveWritesVersionFirstAndCloneCopiesIt)
    {
        PDatabase database("save");
        auto* root = make<PRootNode>(database, "scene", &PRootNode::s_element);
        root->setVersion(42);
        root->addChild(node(database, "child"));
        NodeScriptWriter writer;
        ASSERT_EQ(root->saveElement(&writer), PE_NO_ERROR);
        ASSERT_GE(writer.lines.size(), 3u);
        EXPECT_EQ(writer.lines[0], "<ROOTNODE");
        EXPECT_EQ(writer.lines[1], "Version=42");
        EXPECT_EQ(writer.lines[2], "id=scene");

        PDatabase other("other");
        PResult result = PE_FUNCTION_FAILED;
        PObject* copy = root->clone(&other, &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getElement(), &PRootNode::s_element);
        EXPECT_EQ(static_cast<PRootNode*>(copy)->getVersion(), 42u);
        EXPECT_EQ(childNames(static_cast<PRootNode*>(copy)), (std::vector<std::string>{"child"}));
    }

    TEST_F(RootNodeTest, DatabaseListsRootNodesAndADeletedRootLeavesTheList)
    {
        PDatabase database("roots");
        auto* first = make<PRootNode>(database, "first", &PRootNode::s_element);
        auto* second = make<PRootNode>(database, "second", &PRootNode::s_element);
        EXPECT_EQ(database.addRootNode(first), PE_NO_ERROR);
        EXPECT_EQ(database.addRootNode(second), PE_NO_ERROR);
        ASSERT_EQ(database.getRootNodeCount(), 2u);
        EXPECT_EQ(database.getRootNode(0), first);
        EXPECT_EQ(database.getRootNode(1), second);
        EXPECT_EQ(database.getRootNode(2), nullptr);

        delete first;
        ASSERT_EQ(database.getRootNodeCount(), 1u);
        EXPECT_EQ(database.getRootNode(0), second);
        EXPECT_EQ(database.removeRootNode(second), PE_NO_ERROR);
        EXPECT_EQ(database.getRootNodeCount(), 0u);
        EXPECT_EQ(database.removeRootNode(second), PE_INVALID_VALUE);

        // A root kept in the list until the database goes is deleted with it.
        EXPECT_EQ(database.addRootNode(second), PE_NO_ERROR);
    }
}
