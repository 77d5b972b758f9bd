// The 2D renderer's database ownership and the growth and reuse of its technique pools.
#include "Engine/Display/DisplayRender/dreRender2D.h"

#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/PLinkResolver.h"

#include <gtest/gtest.h>

namespace dreRender2D_test
{
    using namespace Korrin;

    dreRender2DItem item(float alpha)
    {
        dreRender2DItem quad;
        quad.colour[3] = alpha;
        quad.corners[2][0] = 1.0f;
        return quad;
    }

    TEST(dreRender2D, PoolsStartWithOneInstanceInUseAndGrowByTen)
    {
        dreRender2D renderer;
        ASSERT_EQ(renderer.initialise(nullptr, nullptr, dreRender2D::kShaderFile, 7), DAZE::PE_NO_ERROR);
        EXPECT_FALSE(renderer.ownsDatabase());
        EXPECT_EQ(renderer.getDatabaseId(), 7u);
        EXPECT_STREQ(renderer.getShaderFile(), "unl_render2d.pgz");
        for (uint32_t t = 0; t < dreRender2D::kTechniqueCount; ++t)
        {
            EXPECT_EQ(renderer.getPreparedCount(t), 1u);
            EXPECT_EQ(renderer.getPoolCapacity(t), 1u);
        }
        // Before any reset the first prepare grows the pool to 11 and takes the second instance.
        const dreRender2DItem* second = renderer.prepareInstance(item(0.5f), 0);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(renderer.getPoolCapacity(0), 11u);
        EXPECT_EQ(renderer.getPreparedCount(0), 2u);
        EXPECT_EQ(renderer.getPreparedItem(0, 1)->colour[3], 0.5f);
        EXPECT_EQ(renderer.getPreparedItem(0, 2), nullptr);

        // After a reset the first prepare takes the first instance, the second one grows nothing.
        renderer.resetPools();
        EXPECT_EQ(renderer.getPreparedCount(0), 0u);
        renderer.prepareInstance(item(0.25f), 0);
        renderer.prepareInstance(item(0.75f), 0);
        EXPECT_EQ(renderer.getPoolCapacity(0), 11u);
        EXPECT_EQ(renderer.getPreparedItem(0, 0)->colour[3], 0.25f);
        EXPECT_EQ(renderer.getPreparedItem(0, 0)->corners[2][0], 1.0f);
        EXPECT_EQ(renderer.prepareInstance(item(1.0f), dreRender2D::kTechniqueCount), nullptr);
        EXPECT_EQ(renderer.getPreparedCount(dreRender2D::kTechniqueCount), 0u);
    }

    // An instance in use passed back as the item to copy: the pool is full, so taking the next instance
    // regrows it, and the item must be read before that, not from the storage the growth frees.
    TEST(dreRender2D, AnInstanceInUseCanBePreparedAgainWhenThePoolGrows)
    {
        dreRender2D renderer;
        ASSERT_EQ(renderer.initialise(nullptr, nullptr, dreRender2D::kShaderFile, 7), DAZE::PE_NO_ERROR);
        // One instance made and in use: the next prepare grows the pool from 1 to 11.
        ASSERT_EQ(renderer.getPreparedCount(3), renderer.getPoolCapacity(3));
        const dreRender2DItem* first = renderer.getPreparedItem(3, 0);
        ASSERT_NE(first, nullptr);
        const dreRender2DItem* copy = renderer.prepareInstance(*first, 3);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(renderer.getPoolCapacity(3), 11u);
        EXPECT_EQ(copy->colour[3], 0.0f);

        // The same with a filled instance, at the next growth (11 in use, to 21).
        renderer.resetPools();
        for (uint32_t i = 0; i < 11; ++i)
            renderer.prepareInstance(item(float(i) + 1.0f), 3);
        ASSERT_EQ(renderer.getPreparedCount(3), renderer.getPoolCapacity(3));
        copy = renderer.prepareInstance(*renderer.getPreparedItem(3, 10), 3);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(renderer.getPoolCapacity(3), 21u);
        EXPECT_EQ(renderer.getPreparedCount(3), 12u);
        EXPECT_EQ(copy->colour[3], 11.0f);
        EXPECT_EQ(copy->corners[2][0], 1.0f);
        EXPECT_EQ(renderer.getPreparedItem(3, 11)->colour[3], 11.0f);
    }

    // The corners go clockwise from the top left, each with its texture coordinates; what the setter
    // does not name keeps its value.
    TEST(dreRender2D, SetRectangleFillsCornersCoordinatesAndColour)
    {
        dreRender2DItem quad;
        quad.corners[1][2] = 9.0f;
        quad.uvs[2][3] = 7.0f;
        quad.threshold = 0.5f;
        quad.setRectangle(0.25f, 0.5f, 0.75f, 1.0f, 0.1f, 0.2f, 0.3f, 0.4f, 1.0f, 0.8f, 0.6f, 0.4f);

        const float corners[4][3] = {{0.25f, 0.5f, 0.0f}, {0.75f, 0.5f, 0.0f}, {0.75f, 1.0f, 0.0f}, {0.25f, 1.0f, 0.0f}};
        const float uvs[4][4] = {{0.1f, 0.2f, 0.0f, 0.0f}, {0.3f, 0.2f, 0.0f, 0.0f}, {0.3f, 0.4f, 0.0f, 7.0f}, {0.1f, 0.4f, 0.0f, 0.0f}};
        for (int i = 0; i < 4; ++i)
        {
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(quad.corners[i][j], corners[i][j]) << "corner " << i << ", " << j;
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(quad.uvs[i][j], uvs[i][j]) << "uv " << i << ", " << j;
        }
        EXPECT_EQ(quad.colour[0], 1.0f);
        EXPECT_EQ(quad.colour[1], 0.8f);
        EXPECT_EQ(quad.colour[2], 0.6f);
        EXPECT_EQ(quad.colour[3], 0.4f);
        EXPECT_EQ(quad.threshold, 0.5f);
        EXPECT_EQ(quad.textures[0], nullptr);
    }

    TEST(dreRender2D, TechniqueNamesInIndexOrder)
    {
        EXPECT_STREQ(dreRender2D::kTechniqueNames[0], "TechMain");
        EXPECT_STREQ(dreRender2D::kTechniqueNames[5], "TechParentMaskThreshold");
        EXPECT_STREQ(dreRender2D::kTechniqueNames[7], "TechVideoYUV");
        EXPECT_STREQ(dreRender2D::kTechniqueNames[9], "TechBlitHDR");
        EXPECT_EQ(dreRender2D::addResources(nullptr), DAZE::PE_NULL_POINTER);
    }

    TEST(dreRender2D, AnOwnDatabaseIsUnloadedWithTheRenderer)
    {
        ASSERT_EQ(DAZE::initializeCore(), 0u);
        uint32_t id = 0;
        {
            dreRender2D renderer;
            ASSERT_EQ(renderer.initialise(nullptr, "dreRender2D_test_db", dreRender2D::kShaderFile, 0), DAZE::PE_NO_ERROR);
            EXPECT_TRUE(renderer.ownsDatabase());
            id = renderer.getDatabaseId();
            ASSERT_NE(id, 0u);
            EXPECT_NE(DAZE::PLinkResolver::findDatabase(id), nullptr);
        }
        EXPECT_EQ(DAZE::PLinkResolver::findDatabase(id), nullptr);
        DAZE::terminateCore();
    }
}
