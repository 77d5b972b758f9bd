// Placing nodes in world space: the local matrix under a parent follows from the wanted world matrix,
// the position keeps the rotation, and a node without a parent takes the world matrix as its local one.
#include "Engine/World/WorldExtra/wexNodeHelpers.h"

#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PNode.h"

#include <gtest/gtest.h>

namespace wexNodeHelpers_test
{
    using namespace Korrin;
    using DAZE::PMatrix4;
    using DAZE::PNode;
    using Vectormath::Aos::Vector3;

    class NodeHelpers : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(DAZE::initializeCore(), 0u);
            m_database = new DAZE::PDatabase("wexNodeHelpers");
            m_parent = make("parent");
            m_child = make("child");
            ASSERT_EQ(m_parent->addChild(m_child), 0u);
        }
        void TearDown() override
        {
            delete m_database;
            DAZE::terminateCore();
        }

        PNode* make(const char* name)
        {
            auto* node = static_cast<PNode*>(m_database->createObject(&PNode::s_element, name, nullptr));
            EXPECT_EQ(m_database->addObject(node), 0u);
            return node;
        }

        DAZE::PDatabase* m_database = nullptr;
        PNode* m_parent = nullptr;
        PNode* m_child = nullptr;
    };

    // A rotation of 90 degrees about Z with a translation.
    PMatrix4 turnedAndMoved(float x, float y, float z)
    {
        using Vectormath::Aos::Vector4;
        return PMatrix4(Vector4(0.0f, 1.0f, 0.0f, 0.0f), Vector4(-1.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 1.0f, 0.0f),
                        Vector4(x, y, z, 1.0f));
    }

    TEST_F(NodeHelpers, WorldMatrixUnderAParentGivesTheLocalMatrixThatComposesBackToIt)
    {
        m_parent->setLocalMatrix(turnedAndMoved(10.0f, 0.0f, 0.0f));
        m_parent->updateGlobalMatrix();
        const PMatrix4 wanted = turnedAndMoved(10.0f, 5.0f, 2.0f);
        EXPECT_EQ(WorldExtra::setWorldMatrix(m_child, wanted), m_parent);
        EXPECT_EQ(m_child->getGlobalMatrix().getElem(3, 1), 5.0f);
        // Local: the parent's turn undone, the offset (0, 5, 2) seen from the parent is (5, 0, 2).
        EXPECT_NEAR(m_child->getLocalMatrix().getElem(3, 0), 5.0f, 1e-5f);
        EXPECT_NEAR(m_child->getLocalMatrix().getElem(3, 1), 0.0f, 1e-5f);
        EXPECT_NEAR(m_child->getLocalMatrix().getElem(3, 2), 2.0f, 1e-5f);
        EXPECT_NEAR(m_child->getLocalMatrix().getElem(0, 0), 1.0f, 1e-5f);
        m_child->updateGlobalMatrix();
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                EXPECT_NEAR(m_child->getGlobalMatrix().getElem(column, row), wanted.getElem(column, row), 1e-5f);
        // Without a parent the local matrix is the world matrix.
        EXPECT_EQ(WorldExtra::setWorldMatrix(m_parent, wanted), nullptr);
        EXPECT_EQ(m_parent->getLocalMatrix().getElem(3, 1), 5.0f);
        EXPECT_EQ(WorldExtra::setWorldMatrix(nullptr, wanted), nullptr);
    }

    TEST_F(NodeHelpers, WorldPositionKeepsTheRotationAndTheTranslationsW)
    {
        m_parent->setLocalMatrix(turnedAndMoved(0.0f, 0.0f, 3.0f));
        m_child->setLocalMatrix(turnedAndMoved(1.0f, 1.0f, 1.0f));
        // The ancestors first, then the node.
        m_child->updateGlobalMatrixRecursive();
        EXPECT_NEAR(m_child->getGlobalMatrix().getElem(3, 2), 4.0f, 1e-6f);
        const float axisX = m_child->getGlobalMatrix().getElem(0, 0);
        WorldExtra::setWorldPosition(m_child, Vector3(7.0f, 8.0f, 9.0f));
        EXPECT_EQ(m_child->getGlobalMatrix().getElem(3, 0), 7.0f);
        EXPECT_EQ(m_child->getGlobalMatrix().getElem(3, 1), 8.0f);
        EXPECT_EQ(m_child->getGlobalMatrix().getElem(3, 2), 9.0f);
        EXPECT_EQ(m_child->getGlobalMatrix().getElem(3, 3), 1.0f);
        EXPECT_EQ(m_child->getGlobalMatrix().getElem(0, 0), axisX);
        m_child->updateGlobalMatrix();
        EXPECT_NEAR(m_child->getGlobalMatrix().getElem(3, 0), 7.0f, 1e-5f);
        EXPECT_NEAR(m_child->getGlobalMatrix().getElem(3, 2), 9.0f, 1e-5f);
    }
}
