// Scene traversal: depth-first and sibling-group walks with their continue codes, node contexts,
// world-matrix update, camera matching, point-in-bounds test and point collection.
#include "SceneCore/Core/PTraversal.h"

#include "SceneCore/Core/PCamera.h"

#include "SceneCore/Core/tests/PNodeTestSupport.h"

#include <map>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace PTraversal_test
{
    using namespace DAZE;
    using namespace NodeTestSupport;

    // A node that hands its children a context of its own and logs its visits.
    class ContextNode : public PNode
    {
    public:
        static PElement s_element;
        static inline std::vector<std::string>* s_log = nullptr;
        ContextNode(PDatabase* database, const char* name) : PNode(database, name) {}
        static PObject* s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
        {
            return new (pool) ContextNode(database, name);
        }
        PElement* getElement() const override { return &s_element; }
        bool isTypeOf(const PElement* element) const override { return s_element.isTypeOf(element); }
        PTraversalContext* getChildContext(PTraversalContext*, uint32_t flag) override
        {
            EXPECT_EQ(flag, 0u);
            return reinterpret_cast<PTraversalContext*>(this);
        }
        PTraversalContext* onTraversed(PTraversal*, PTraversalContext* context) override
        {
            if (s_log != nullptr)
                s_log->push_back(std::string("on ") + getName());
            return context;
        }
    };
    PElement ContextNode::s_element("TESTCONTEXTNODE", &ContextNode::s_create, &PNode::s_element, nullptr, 0, 0);

    // Logs pre and post calls with the context's node name and answers scripted codes.
    class ScriptedTraversal : public PTraversal
    {
    public:
        std::vector<std::string> log;
        std::map<std::string, PTraversalContinueType> preCodes;
        std::map<std::string, PTraversalContinueType> postCodes;

        PTraversalContinueType preTraversalCallback(PNode* node, PTraversalContext* context) override
        {
            log.push_back(std::string("pre ") + node->getName() + contextName(context));
            auto found = preCodes.find(node->getName());
            return found != preCodes.end() ? found->second : PTC_CONTINUE;
        }
        PTraversalContinueType postTraversalCallback(PNode* node, PTraversalContext*) override
        {
            log.push_back(std::string("post ") + node->getName());
            auto found = postCodes.find(node->getName());
            return found != postCodes.end() ? found->second : PTC_CONTINUE;
        }
        PTraversalContinueType depthFirst(PNode* node) { return traverseDepthFirstRecurse(node, nullptr); }
        PTraversalContinueType breadthFirst(PNode* node) { return traverseBreadthFirstRecurse(node, nullptr); }

    private:
        static std::string contextName(PTraversalContext* context)
        {
            return context != nullptr ? std::string(" in ") + reinterpret_cast<PNode*>(context)->getName() : std::string();
        }
    };

    // root1 (a (a1, a2), b (b1)), root2 as its following sibling.
    class TraversalTest : public NodeFixture
    {
    protected:
        void SetUp() override
        {
            NodeFixture::SetUp();
            m_database = new PDatabase("walk");
            PNode* holder = node(*m_database, "holder", &ContextNode::s_element);
            root1 = node(*m_database, "root1", &ContextNode::s_element);
            PNode* root2 = node(*m_database, "root2", &ContextNode::s_element);
            holder->addChild(root2);
            holder->addChild(root1);
            PNode* a = node(*m_database, "a", &ContextNode::s_element);
            PNode* b = node(*m_database, "b", &ContextNode::s_element);
            root1->addChild(b);
            root1->addChild(a);
            a->addChild(node(*m_database, "a2", &ContextNode::s_element));
            a->addChild(node(*m_database, "a1", &ContextNode::s_element));
            b->addChild(node(*m_database, "b1", &ContextNode::s_element));
        }
        void TearDown() override
        {
            ContextNode::s_log = nullptr;
            delete m_database;
            NodeFixture::TearDown();
        }
        PDatabase* m_database = nullptr;
        PNode* root1 = nullptr;
    };

    TEST_F(TraversalTest, DepthFirstVisitsPreChildrenPostThenSiblings)
    {
        ScriptedTraversal traversal;
        std::vector<std::string> visits;
        ContextNode::s_log = &traversal.log;
        EXPECT_EQ(traversal.depthFirst(root1), PTC_CONTINUE);
        const std::vector<std::string> expected = {"pre root1", "on root1",    "pre a in root1", "on a",    "pre a1 in a", "on a1",
                                                   "post a1",   "pre a2 in a", "on a2",          "post a2", "post a",      "pre b in root1",
                                                   "on b",      "pre b1 in b", "on b1",          "post b1", "post b",      "post root1",
                                                   "pre root2", "on root2",    "post root2"};
        EXPECT_EQ(traversal.log, expected);
    }

    TEST_F(TraversalTest, DepthFirstContinueCodes)
    {
        const struct
        {
            const char* name;
            bool pre;
            PTraversalContinueType code;
            PTraversalContinueType result;
            std::vector<std::string> expected;
        } cases[] = {
            // Skip children: the root's siblings are visited, its post callback still runs.
            {"root1", true, PTC_SKIP_CHILDREN, PTC_CONTINUE, {"pre root1", "post root1", "pre root2", "post root2"}},
            // Stop after children: the subtree and its post callback, then nothing more.
            {"a",
             true,
             PTC_STOP_AFTER_CHILDREN,
             PTC_STOP,
             {"pre root1", "pre a in root1", "pre a1 in a", "post a1", "pre a2 in a", "post a2", "post a"}},
            {"a1", true, PTC_STOP, PTC_STOP, {"pre root1", "pre a in root1", "pre a1 in a"}},
            {"a", false, PTC_STOP, PTC_STOP, {"pre root1", "pre a in root1", "pre a1 in a", "post a1", "pre a2 in a", "post a2", "post a"}},
        };
        for (const auto& c : cases)
        {
            ScriptedTraversal traversal;
            (c.pre ? traversal.preCodes : traversal.postCodes)[c.name] = c.code;
            EXPECT_EQ(traversal.depthFirst(root1), c.result) << c.name;
            EXPECT_EQ(traversal.log, c.expected) << c.name;
        }
    }

    TEST_F(TraversalTest, BreadthFirstVisitsEverySiblingBeforeAnyChild)
    {
        ScriptedTraversal traversal;
        EXPECT_EQ(traversal.breadthFirst(root1), PTC_CONTINUE);
        const std::vector<std::string> expected = {"pre root1",   "pre root2", "pre a in root1", "pre b in root1", "pre a1 in a",
                                                   "pre a2 in a", "post a1",   "post a2",        "post a",         "pre b1 in b",
                                                   "post b1",     "post b",    "post root1",     "post root2"};
        EXPECT_EQ(traversal.log, expected);
    }

    TEST_F(TraversalTest, BreadthFirstCodes)
    {
        const struct
        {
            const char* name;
            bool pre;
            PTraversalContinueType code;
            PTraversalContinueType result;
            std::vector<std::string> expected;
        } cases[] = {
            {"root1", true, PTC_SKIP_CHILDREN, PTC_CONTINUE, {"pre root1", "pre root2", "post root1", "post root2"}},
            // Stop in the pre pass: the rest of the group is not visited.
            {"a", true, PTC_STOP, PTC_STOP, {"pre root1", "pre root2", "pre a in root1"}},
            // 3 has no meaning of its own here.
            {"a",
             true,
             PTC_STOP_AFTER_CHILDREN,
             PTC_CONTINUE,
             {"pre root1", "pre root2", "pre a in root1", "pre b in root1", "pre a1 in a", "pre a2 in a", "post a1", "post a2", "post a",
              "pre b1 in b", "post b1", "post b", "post root1", "post root2"}},
            {"a1",
             false,
             PTC_STOP,
             PTC_STOP,
             {"pre root1", "pre root2", "pre a in root1", "pre b in root1", "pre a1 in a", "pre a2 in a", "post a1"}},
            // The group's answer is its last post callback's.
            {"root2",
             false,
             PTC_SKIP_CHILDREN,
             PTC_SKIP_CHILDREN,
             {"pre root1", "pre root2", "pre a in root1", "pre b in root1", "pre a1 in a", "pre a2 in a", "post a1", "post a2", "post a",
              "pre b1 in b", "post b1", "post b", "post root1", "post root2"}},
        };
        for (const auto& c : cases)
        {
            ScriptedTraversal traversal;
            (c.pre ? traversal.preCodes : traversal.postCodes)[c.name] = c.code;
            EXPECT_EQ(traversal.breadthFirst(root1), c.result) << c.name;
            EXPECT_EQ(traversal.log, c.expected) << c.name;
        }
    }

    TEST_F(TraversalTest, BreadthFirstHandlesGroupsLargerThanTheStackReserve)
    {
        PNode* wide = node(*m_database, "wide");
        for (int i = 0; i < 40; ++i)
            wide->addChild(node(*m_database, ("w" + std::to_string(i)).c_str()));
        ScriptedTraversal traversal;
        EXPECT_EQ(traversal.breadthFirst(wide->getFirstChild()), PTC_CONTINUE);
        ASSERT_EQ(traversal.log.size(), 80u);
        EXPECT_EQ(traversal.log[39], "pre w0");
        EXPECT_EQ(traversal.log[40], "post w39");
        EXPECT_EQ(traversal.log[79], "post w0");
    }

    TEST_F(TraversalTest, EveryTraversalTakesTheNextIdentifier)
    {
        const uint32_t next = PTraversal::s_nextTraversalID.load();
        ScriptedTraversal first;
        ScriptedTraversal second;
        EXPECT_EQ(first.getTraversalId(), next);
        EXPECT_EQ(second.getTraversalId(), next + 1);
        EXPECT_EQ(PTraversal::s_nextTraversalID.load(), next + 2);
        EXPECT_EQ(first.getPhase(), 0u);
        EXPECT_EQ(first.depthFirst(nullptr), PTC_CONTINUE);
    }

    TEST_F(TraversalTest, UpdateGlobalMatrixUsesParentWorldOrLocalAlone)
    {
        root1->setLocalMatrix(translation(1, 2, 3));
        EXPECT_EQ(PTraversal::updateGlobalMatrix(nullptr, root1->getParent()), 1u);
        root1->getParent()->setGlobalMatrix(translation(10, 0, 0));
        EXPECT_EQ(PTraversal::updateGlobalMatrix(nullptr, root1), 1u);
        EXPECT_EQ(root1->getGlobalPositionEditor().x, 11.0f);
        PNode* single = node(*m_database, "single");
        single->setLocalMatrix(translation(4, 5, 6));
        PTraversal::updateGlobalMatrix(nullptr, single);
        EXPECT_EQ(single->getGlobalPositionEditor().y, 5.0f);
    }

    TEST_F(TraversalTest, PointInsideIsInclusiveInTheNodesLocalSpace)
    {
        PNode* box = node(*m_database, "box");
        const float minimum[3] = {-1, -1, -1};
        const float maximum[3] = {1, 1, 1};
        box->setBounds(minimum, maximum);
        // World: scale 2 and translation (10, 0, 0): the box spans x 8 to 12.
        const PEditorMatrix world = {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 0, 0, 1}};
        box->setGlobalMatrixEditor(world);
        const struct
        {
            float point[3];
            bool inside;
        } cases[] = {{{10, 0, 0}, true},      {{12, 2, -2}, true}, {{8, 0, 0}, true},
                     {{12.01f, 0, 0}, false}, {{0, 0, 0}, false},  {{10, 0, 2.5f}, false}};
        for (const auto& c : cases)
            EXPECT_EQ(PTraversal::isPointInside(box, c.point), c.inside) << c.point[0] << " " << c.point[1] << " " << c.point[2];
    }

    TEST_F(TraversalTest, PointCollectorGathersNodesHoldingThePoint)
    {
        const float unit[3] = {1, 1, 1};
        const float negative[3] = {-1, -1, -1};
        const float small[3] = {0.1f, 0.1f, 0.1f};
        for (PNode* n = root1; n != nullptr; n = n->getNextSibling())
            n->setBounds(negative, unit);
        PNode* a = root1->getFirstChild();
        a->setBounds(negative, unit);
        a->getFirstChild()->setBounds(negative, small);
        const float point[3] = {0.5f, 0.5f, 0.5f};
        PPointCollector collector(point);
        EXPECT_EQ(collector.collectIfInside(root1), 0u);
        EXPECT_EQ(collector.collectIfInside(a->getFirstChild()), 1u);
        EXPECT_EQ(collector.getCount(), 1u);
        EXPECT_EQ(collector.walk(a, nullptr), PTC_CONTINUE);
        std::vector<std::string> found;
        for (const PPointCollector::SEntry* entry = collector.getFirst(); entry != nullptr; entry = entry->next)
        {
            EXPECT_EQ(entry->list, &collector);
            found.push_back(entry->node->getName());
        }
        EXPECT_EQ(found, (std::vector<std::string>{"root1", "a"}));
        EXPECT_EQ(collector.getResult(), PE_NO_ERROR);
    }

    TEST_F(TraversalTest, CameraMatchNeedsEnabledAndSelectedUnlessAcceptAny)
    {
        auto* camera = node(*m_database, "camera", &PCameraNode::s_element);
        auto* cameraNode = static_cast<PCameraNode*>(camera);
        PNode* plain = node(*m_database, "plain", &ContextNode::s_element);
        const struct
        {
            PNode* node;
            bool enabled, selected, acceptAny, accepted;
        } cases[] = {
            {camera, true, true, false, true},  {camera, true, false, false, false}, {camera, false, true, false, false},
            {camera, false, false, true, true}, {plain, true, true, false, false},   {plain, true, true, true, false},
        };
        for (const auto& c : cases)
        {
            c.node->setEnabled(c.enabled);
            cameraNode->setSelected(c.node == camera && c.selected);
            PCameraFinder finder(c.acceptAny);
            EXPECT_EQ(finder.acceptCamera(c.node), c.accepted) << c.node->getName() << " " << c.enabled << c.selected << c.acceptAny;
            EXPECT_EQ(finder.getMatch(), c.accepted ? cameraNode : nullptr);
        }
    }

    TEST_F(TraversalTest, CameraFinderStopsAtTheFirstMatch)
    {
        // root1 > (a > (a1, a2), b > b1): cameras below a2, b1 and after root1.
        auto* first = static_cast<PCameraNode*>(node(*m_database, "first", &PCameraNode::s_element));
        auto* second = static_cast<PCameraNode*>(node(*m_database, "second", &PCameraNode::s_element));
        auto* third = static_cast<PCameraNode*>(node(*m_database, "third", &PCameraNode::s_element));
        PNode* a = root1->getFirstChild();
        a->getFirstChild()->getNextSibling()->addChild(first);
        a->getNextSibling()->getFirstChild()->addChild(second);
        root1->getParent()->insertChildAfter(root1, third);

        std::vector<std::string> log;
        ContextNode::s_log = &log;
        PCameraFinder finder;
        EXPECT_EQ(finder.find(root1), nullptr);
        second->setSelected(true);
        third->setSelected(true);
        log.clear();
        EXPECT_EQ(finder.find(root1), second);
        // The walk ended at the match: root1's sibling "third" was never visited.
        EXPECT_EQ(log.back(), "on b1");

        PCameraFinder any(true);
        EXPECT_EQ(any.find(root1), first);
        first->setEnabled(false);
        EXPECT_EQ(any.find(root1), first);
        EXPECT_EQ(finder.find(root1->getNextSibling()), third);
    }
}
