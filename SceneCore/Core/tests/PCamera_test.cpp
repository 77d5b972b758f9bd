// Cameras: defaults, projection matrices, camera node attributes, copies, modes and jitter.
#include "SceneCore/Core/PCamera.h"

#include "SceneCore/Core/tests/PNodeTestSupport.h"

#include <bit>
#include <cmath>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace PCamera_test
{
    using namespace DAZE;
    using namespace NodeTestSupport;

    class CameraTest : public NodeFixture
    {
    };

    // The 16 elements M[row][column] of a matrix in the row-vector convention.
    std::vector<float> elements(const PMatrix4& matrix)
    {
        std::vector<float> out;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                out.push_back(PCamera::s_element(matrix, row, column));
        return out;
    }

    void expectMatrixNear(const PMatrix4& matrix, const std::vector<float>& expected, float tolerance, const std::string& label)
    {
        const std::vector<float> actual = elements(matrix);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(actual[i], expected[i], tolerance) << label << " element " << i / 4 << "," << i % 4;
    }

    const std::vector<float> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    TEST_F(CameraTest, CameraNodeRegisteredWithItsFourteenAttributes)
    {
        EXPECT_EQ(PElement::tokeniseElement("CAMERANODE"), &PCameraNode::s_element);
        EXPECT_EQ(PCameraNode::s_element.getParent(), &PNode::s_element);
        EXPECT_EQ(PCameraNode::s_element.getInstanceSize(), 0u);
        const struct
        {
            const char* name;
            uint32_t type;
        } expected[] = {{"isPerspective", PAT_INT32}, {"isSymmetric", PAT_INT32}, {"nearPlane", PAT_FLOAT}, {"farPlane", PAT_FLOAT},
                        {"top", PAT_FLOAT},           {"bottom", PAT_FLOAT},      {"left", PAT_FLOAT},      {"right", PAT_FLOAT},
                        {"aspect", PAT_FLOAT},        {"FOV", PAT_FLOAT},         {"FOVRight", PAT_FLOAT},  {"FOVLeft", PAT_FLOAT},
                        {"FOVTop", PAT_FLOAT},        {"FOVBottop", PAT_FLOAT}};
        ASSERT_EQ(PCameraNode::s_element.getAttributeCount(), 14);
        for (int i = 0; i < 14; ++i)
        {
            EXPECT_STREQ(PCameraNode::s_element.getAttributes()[i].name, expected[i].name);
            EXPECT_EQ(PCameraNode::s_element.getAttributes()[i].type, expected[i].type) << expected[i].name;
        }
        PDatabase database("kind");
        auto* camera = make<PCameraNode>(database, "camera", &PCameraNode::s_element);
        EXPECT_TRUE(camera->isCameraOrLightType());
        EXPECT_TRUE(camera->isTypeOf(&PNode::s_element));
        EXPECT_EQ(camera->getElement(), &PCameraNode::s_element);
    }

    TEST_F(CameraTest, DefaultCameraIsA45DegreeSymmetricPerspective)
    {
        const PCamera camera;
        const SCameraParameters& parameters = camera.getParameters();
        EXPECT_FLOAT_EQ(parameters.nearPlane, 0.1f);
        EXPECT_FLOAT_EQ(parameters.farPlane, 10000.0f);
        EXPECT_EQ(parameters.isPerspective, 1u);
        EXPECT_TRUE(parameters.isSymmetric());
        EXPECT_EQ(parameters.words[0], 1u);
        EXPECT_FLOAT_EQ(parameters.getWord(2), 45.0f);
        EXPECT_FLOAT_EQ(parameters.getWord(3), 1.0f);
        const float c = 2.4142135f;
        const float n = 0.1f, f = 10000.0f;
        expectMatrixNear(camera.getProjectionMatrix(), {c, 0, 0, 0, 0, c, 0, 0, 0, 0, n / (f - n), -1, 0, 0, f * n / (f - n), 0}, 1e-5f,
                         "default");
        expectMatrixNear(camera.getWorldMatrix(), kIdentity, 0, "world");
        expectMatrixNear(camera.getViewMatrix(), kIdentity, 0, "view");
        expectMatrixNear(camera.getViewProjectionMatrix(), kIdentity, 0, "view-projection");
    }

    // Sets the projection kind and its words: perspective symmetric (fov, aspect), asymmetric
    // (right, left, top, bottom angles) or orthographic (top, bottom, left, right).
    struct SProjectionCase
    {
        const char* label;
        bool perspective;
        bool symmetric;
        float nearPlane, farPlane;
        float words[4];
        std::vector<float> expected;
    };

    TEST_F(CameraTest, ProjectionFormulas)
    {
        const SProjectionCase cases[] = {
            {"symmetric 90 aspect 2", true, true, 1, 11, {90, 2, 0, 0}, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.1f, -1, 0, 0, 1.1f, 0}},
            {"asymmetric 45 each", true, false, 1, 3, {45, 45, 45, 45}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0}},
            {"asymmetric right only", true, false, 1, 3, {45, 0, 45, 0}, {2, 0, 0, 0, 0, 2, 0, 0, 1, 1, -2, -1, 0, 0, -3, 0}},
            {"orthographic centred", false, false, 0, 10, {2, -2, -4, 4}, {0.25f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 1, 1}},
            {"orthographic off centre", false, false, 2, 6, {3, 1, 1, 5}, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.25f, 0, -1.5f, -2, 1.5f, 1}},
        };
        for (const SProjectionCase& c : cases)
        {
            PCamera camera;
            SCameraParameters& parameters = camera.getParameters();
            parameters.nearPlane = c.nearPlane;
            parameters.farPlane = c.farPlane;
            parameters.isPerspective = c.perspective ? 1 : 0;
            if (c.perspective)
            {
                parameters.setSymmetric(c.symmetric);
                for (uint32_t i = 0; i < (c.symmetric ? 2u : 4u); ++i)
                    parameters.setWord(i + 2, c.words[i]);
            }
            else
            {
                for (uint32_t i = 0; i < 4; ++i)
                    parameters.setWord(i + 1, c.words[i]);
            }
            camera.updateProjection();
            expectMatrixNear(camera.getProjectionMatrix(), c.expected, 1e-5f, c.label);
            if (!c.perspective)
            {
                EXPECT_FLOAT_EQ(parameters.getWord(5), (c.words[3] - c.words[2]) / (c.words[0] - c.words[1])) << c.label;
            }
        }
    }

    TEST_F(CameraTest, SetFOVRecomputesOnlyOnAChange)
    {
        const PMatrix4 marker = translation(7, 8, 9);
        PCamera camera;
        camera.setProjectionMatrix(marker);
        camera.setFOV(45.0f);
        expectMatrixNear(camera.getProjectionMatrix(), elements(marker), 0, "same field of view");
        camera.setFOV(90.0f);
        EXPECT_FLOAT_EQ(camera.getParameters().getWord(2), 90.0f);
        EXPECT_NEAR(PCamera::s_element(camera.getProjectionMatrix(), 1, 1), 1.0f, 1e-6f);

        PDatabase database("fov");
        auto* node = make<PCameraNode>(database, "camera", &PCameraNode::s_element);
        node->setFOV(90.0f);
        EXPECT_NEAR(PCamera::s_element(node->getProjectionMatrix(), 0, 0), 1.0f, 1e-6f);
    }

    TEST_F(CameraTest, NewCameraNodeBoundsModeAndParameterBlocks)
    {
        PDatabase database("blocks");
        auto* node = make<PCameraNode>(database, "camera", &PCameraNode::s_element);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(node->getBoundsMin()[i], -20.0f);
            EXPECT_EQ(node->getBoundsMax()[i], 20.0f);
        }
        EXPECT_EQ(node->getMode(), 0u);
        EXPECT_EQ(node->getSavedNearPlane(), 20.0f);
        EXPECT_FLOAT_EQ(node->getParameters().nearPlane, 0.1f);
        EXPECT_NEAR(PCamera::s_element(node->getProjectionMatrix(), 1, 1), 2.4142135f, 1e-5f);
        EXPECT_FALSE(node->isSelected());

        const float quarter = std::bit_cast<float>(0x3E800001u);
        EXPECT_EQ(std::bit_cast<uint32_t>(node->getModeBlock(1)[1]), 0x3E800001u);
        const std::vector<float> expected[9] = {
            {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
            {1, quarter, quarter, 100, 250, 16.666667f, 2000, 8000, 0, 0, 0, 0, 0, 0, 1, 0},
            {1, quarter, quarter, 30, 40, 3.3333333f, 500, 2000, 0, 0, 0, 0, 0, 0, 1, 0},
            {1, 0.5f, 0.5f, 50, 200, 13.333333f, 2000, 2000, 0, 0, 0, 0, 0, 0, 1, 0},
            {1, 0.4f, 0.4f, 5, 15, 13.333333f, 100, 1, 0, 0, 0, 0, 0, 0, 1, 0},
            {1, 0.4f, 0.4f, 5, 15, 13.333333f, 100, 1, 0, 0, 0, 0, 0, 0, 1, 0},
            {1, -1, -1, 1.1f, -1, -1, -1, 0, 0, 0, 0, 0, 0, 1, 0, 0},
            {1, -1, -1, 1.1f, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
            {1, -1, -1, 1.1f, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
        };
        for (uint32_t block = 0; block < 9; ++block)
            for (uint32_t field = 0; field < 16; ++field)
                EXPECT_EQ(node->getModeBlock(block)[field], expected[block][field]) << "block " << block << " field " << field;

        node->setModeBlocksValue(3.5f);
        for (uint32_t block = 0; block < 9; ++block)
            EXPECT_EQ(node->getModeBlock(block)[7], block >= 6 ? 3.5f : expected[block][7]) << "block " << block;
    }

    TEST_F(CameraTest, CloseModesHoldTheNearPlaneAtTwo)
    {
        PDatabase database("modes");
        auto* node = make<PCameraNode>(database, "camera", &PCameraNode::s_element);
        node->getParameters().nearPlane = 0.5f;
        node->updateProjection();
        const struct
        {
            uint32_t mode;
            float nearPlane;
            float saved;
        } steps[] = {{4, 2.0f, 0.5f}, {4, 2.0f, 0.5f}, {5, 2.0f, 0.5f}, {0, 0.5f, 0.5f}, {3, 0.5f, 0.5f}};
        for (const auto& step : steps)
        {
            node->setMode(step.mode);
            EXPECT_EQ(node->getMode(), step.mode);
            EXPECT_EQ(node->getParameters().nearPlane, step.nearPlane) << "mode " << step.mode;
            EXPECT_EQ(node->getSavedNearPlane(), step.saved) << "mode " << step.mode;
            const float n = step.nearPlane, f = 10000.0f;
            EXPECT_NEAR(PCamera::s_element(node->getProjectionMatrix(), 2, 2), n / (f - n), 1e-7f) << "mode " << step.mode;
        }

        // A near plane already at 2 is saved as 2 and left alone.
        node->getParameters().nearPlane = 2.0f;
        node->setMode(5);
        EXPECT_EQ(node->getSavedNearPlane(), 2.0f);
        EXPECT_EQ(node->getParameters().nearPlane, 2.0f);
    }

    TEST_F(CameraTest, ViewMatricesAndProjectedDepth)
    {
        PDatabase database("depth");
        auto* node = make<PCameraNode>(database, "camera", &PCameraNode::s_element);
        node->setLocalMatrix(translation(0, 0, 10));
        node->updateGlobalMatrix();
        node->updateInverseGlobalMatrix();
        expectMatrixNear(node->getViewMatrix(), elements(translation(0, 0, -10)), 1e-6f, "view");
        // Depth maps the near plane to 1 and the far plane to 0.
        EXPECT_NEAR(node->getProjectedDepth(0, 0, 10 - 0.1f), 1.0f, 1e-4f);
        EXPECT_NEAR(node->getProjectedDepth(3, -2, 10 - 10000.0f), 0.0f, 1e-6f);

        PCamera camera(*node);
        expectMatrixNear(camera.getWorldMatrix(), elements(translation(0, 0, 10)), 0, "world copied");
        expectMatrixNear(camera.getViewProjectionMatrix(), elements(node->getViewProjectionMatrix()), 0, "view-projection copied");
        EXPECT_NEAR(camera.getProjectedDepth(0, 0, 10 - 0.1f), 1.0f, 1e-4f);

        // Orthographic: z without the division (near 0, far 10: z' = z / 10 + 1 in view space).
        node->getParameters().isPerspective = 0;
        node->getParameters().nearPlane = 0.0f;
        node->getParameters().farPlane = 10.0f;
        for (uint32_t word = 1; word <= 4; ++word)
            node->getParameters().setWord(word, word % 2 == 1 ? 1.0f : -1.0f);
        node->updateProjection();
        node->updateInverseGlobalMatrix();
        EXPECT_NEAR(node->getProjectedDepth(0, 0, 5), 0.5f, 1e-6f);
        camera.assignFromNode(*node);
        EXPECT_EQ(camera.getParameters().isPerspective, 0u);
        EXPECT_NEAR(camera.getProjectedDepth(0, 0, 5), 0.5f, 1e-6f);
    }

    TEST_F(CameraTest, CopyCameraFromAndCloneCarryTheCameraPart)
    {
        PDatabase database("copy");
        auto* source = make<PCameraNode>(database, "source", &PCameraNode::s_element);
        source->setLocalMatrix(translation(1, 2, 3));
        source->updateGlobalMatrix();
        source->getParameters().farPlane = 500.0f;
        source->updateProjection();
        source->updateInverseGlobalMatrix();
        source->getModeBlock(8)[15] = 42.0f;
        source->setMode(2);

        auto* target = make<PCameraNode>(database, "target", &PCameraNode::s_element);
        target->copyCameraFrom(*source);
        PDatabase other("other");
        PResult result = PE_FUNCTION_FAILED;
        auto* clone = static_cast<PCameraNode*>(source->clone(&other, &result));
        ASSERT_EQ(result, PE_NO_ERROR);
        ASSERT_NE(clone, nullptr);
        for (const PCameraNode* copy : {target, clone})
        {
            EXPECT_EQ(copy->getParameters().farPlane, 500.0f);
            EXPECT_EQ(copy->getMode(), 2u);
            EXPECT_EQ(copy->getModeBlock(8)[15], 42.0f);
            expectMatrixNear(copy->getLocalMatrix(), elements(translation(1, 2, 3)), 0, "local");
            expectMatrixNear(copy->getProjectionMatrix(), elements(source->getProjectionMatrix()), 0, "projection");
            expectMatrixNear(copy->getViewMatrix(), elements(source->getViewMatrix()), 0, "view");
            expectMatrixNear(copy->getViewProjectionMatrix(), elements(source->getViewProjectionMatrix()), 0, "view-projection");
        }
        expectMatrixNear(target->getGlobalMatrix(), elements(translation(1, 2, 3)), 0, "world");
        // Copying onto itself changes nothing.
        target->copyCameraFrom(*target);
        EXPECT_EQ(target->getModeBlock(8)[15], 42.0f);
    }

    int32_t floatBits(float value) { return std::bit_cast<int32_t>(value); }

    TEST_F(CameraTest, LoadDefaultsToSymmetricPerspective)
    {
        PDatabase database("load");
        const struct
        {
            const char* label;
            std::vector<std::pair<int32_t, int32_t>> attributes;
            bool perspective, symmetric;
            std::vector<float> words; // words 2 and up (perspective) or 1 and up (orthographic)
        } cases[] = {
            {"no flags",
             {{PCameraNode::s_fovAttributeId, floatBits(60)}, {PCameraNode::s_aspectAttributeId, floatBits(1.5f)}},
             true,
             true,
             {60, 1.5f}},
            {"asymmetric",
             {{PCameraNode::s_isSymmetricAttributeId, 0},
              {PCameraNode::s_fovRightAttributeId, floatBits(10)},
              {PCameraNode::s_fovLeftAttributeId, floatBits(20)},
              {PCameraNode::s_fovTopAttributeId, floatBits(30)},
              {PCameraNode::s_fovBottomAttributeId, floatBits(40)}},
             true,
             false,
             {10, 20, 30, 40}},
            {"orthographic",
             {{PCameraNode::s_isPerspectiveAttributeId, 0},
              {PCameraNode::s_topAttributeId, floatBits(2)},
              {PCameraNode::s_bottomAttributeId, floatBits(-2)},
              {PCameraNode::s_leftAttributeId, floatBits(-6)},
              {PCameraNode::s_rightAttributeId, floatBits(6)},
              {PCameraNode::s_aspectAttributeId, floatBits(9)}},
             false,
             false,
             {2, -2, -6, 6, 3}},
        };
        int index = 0;
        for (const auto& c : cases)
        {
            auto attributes = c.attributes;
            attributes.emplace_back(PCameraNode::s_nearPlaneAttributeId, floatBits(0.25f));
            attributes.emplace_back(PCameraNode::s_farPlaneAttributeId, floatBits(100.0f));
            const std::string name = "camera" + std::to_string(index++);
            NodeScriptReader reader(&database, nodeScript(&PCameraNode::s_element, name, {}, attributes));
            PObject* loaded = nullptr;
            ASSERT_EQ(database.loadObject(&reader, &loaded), PE_NO_ERROR) << c.label;
            ASSERT_NE(loaded, nullptr);
            auto* camera = static_cast<PCameraNode*>(loaded);
            const SCameraParameters& parameters = camera->getParameters();
            EXPECT_EQ(parameters.isPerspective != 0, c.perspective) << c.label;
            EXPECT_EQ(parameters.nearPlane, 0.25f) << c.label;
            EXPECT_EQ(parameters.farPlane, 100.0f) << c.label;
            const uint32_t first = c.perspective ? 2 : 1;
            if (c.perspective)
            {
                EXPECT_EQ(parameters.isSymmetric(), c.symmetric) << c.label;
            }
            for (size_t i = 0; i < c.words.size(); ++i)
                EXPECT_EQ(parameters.getWord(first + uint32_t(i)), c.words[i]) << c.label << " word " << first + i;
            // The projection follows the loaded parameters.
            PCamera expected;
            expected.getParameters() = parameters;
            expected.updateProjection();
            expectMatrixNear(camera->getProjectionMatrix(), elements(expected.getProjectionMatrix()), 0, c.label);
        }
    }

    TEST_F(CameraTest, LoadReturnsTheNodeFailure)
    {
        PDatabase database("broken");
        std::vector<SNodeItem> items = nodeScript(&PCameraNode::s_element, "broken");
        items.erase(items.begin() + 1, items.begin() + 3); // no transform
        NodeScriptReader reader(&database, items);
        PObject* loaded = nullptr;
        EXPECT_NE(database.loadObject(&reader, &loaded), PE_NO_ERROR);
    }

    // The attribute names written before the object's own attributes.
    std::vector<std::string> cameraLines(const NodeScriptWriter& writer)
    {
        std::vector<std::string> names;
        for (size_t i = 1; i < writer.lines.size() && writer.lines[i].rfind("id=", 0) != 0; ++i)
            names.push_back(writer.lines[i].substr(0, writer.lines[i].find('=')));
        return names;
    }

    TEST_F(CameraTest, SaveWritesTheAttributesOfItsKindAndReadsBack)
    {
        PDatabase database("save");
        auto* symmetric = make<PCameraNode>(database, "symmetric", &PCameraNode::s_element);
        auto* asymmetric = make<PCameraNode>(database, "asymmetric", &PCameraNode::s_element);
        asymmetric->getParameters().setSymmetric(false);
        for (uint32_t word = 2; word <= 5; ++word)
            asymmetric->getParameters().setWord(word, float(word * 10));
        auto* orthographic = make<PCameraNode>(database, "orthographic", &PCameraNode::s_element);
        orthographic->getParameters().isPerspective = 0;
        for (uint32_t word = 1; word <= 4; ++word)
            orthographic->getParameters().setWord(word, word % 2 == 1 ? float(word) : -float(word));
        orthographic->updateProjection();

        const struct
        {
            PCameraNode* camera;
            std::vector<std::string> names;
        } cases[] = {
            {symmetric, {"isPerspective", "nearPlane", "farPlane", "isSymmetric", "FOV", "aspect"}},
            {asymmetric, {"isPerspective", "nearPlane", "farPlane", "isSymmetric", "FOVRight", "FOVLeft", "FOVTop", "FOVBottop"}},
            {orthographic, {"isPerspective", "nearPlane", "farPlane", "top", "bottom", "left", "right", "aspect"}},
        };
        PDatabase other("reload");
        for (const auto& c : cases)
        {
            NodeScriptWriter writer;
            ASSERT_EQ(c.camera->saveElement(&writer), PE_NO_ERROR);
            EXPECT_EQ(writer.lines[0], "<CAMERANODE");
            EXPECT_EQ(cameraLines(writer), c.names) << c.camera->getName();

            NodeScriptReader reader(&other, writer.items);
            PObject* loaded = nullptr;
            ASSERT_EQ(other.loadObject(&reader, &loaded), PE_NO_ERROR);
            ASSERT_NE(loaded, nullptr);
            const SCameraParameters& read = static_cast<PCameraNode*>(loaded)->getParameters();
            const SCameraParameters& written = c.camera->getParameters();
            EXPECT_EQ(read.isPerspective, written.isPerspective);
            EXPECT_EQ(read.nearPlane, written.nearPlane);
            EXPECT_EQ(read.farPlane, written.farPlane);
            for (uint32_t i = 0; i < 5; ++i)
                EXPECT_EQ(read.words[i], written.words[i]) << c.camera->getName() << " word " << i + 1;
        }

        NodeScriptWriter failing;
        failing.failBegin = "TRANSFORM";
        EXPECT_EQ(symmetric->saveElement(&failing), PE_FUNCTION_FAILED);
    }

    TEST_F(CameraTest, HaltonSequencesAndJitter)
    {
        const float base2[] = {0.5f, 0.25f, 0.75f, 0.125f, 0.625f};
        const float base3[] = {1.0f / 3, 2.0f / 3, 1.0f / 9, 4.0f / 9, 7.0f / 9};
        for (uint32_t i = 0; i < 5; ++i)
        {
            EXPECT_FLOAT_EQ(PCameraSet::s_halton2(i), base2[i]) << i;
            EXPECT_FLOAT_EQ(PCameraSet::s_halton3(i), base3[i]) << i;
        }

        PCameraSet set;
        set.setScale(2.0f);
        const struct
        {
            uint8_t length;
            uint32_t frame;
            uint32_t index;
        } cases[] = {{72, 0, 0}, {72, 1, 1}, {72, 72, 0}, {72, 75, 3}, {255, 73, 1}, {4, 5, 1}, {0, 9, 0}};
        for (const auto& c : cases)
        {
            set.setSequenceLength(c.length);
            const PCameraSet::SJitter jitter = set.getJitter(c.frame, 100.0f, 50.0f);
            EXPECT_FLOAT_EQ(jitter.x, (2 * base2[c.index] - 1) * 2.0f / 100.0f) << "frame " << c.frame << " length " << int(c.length);
            EXPECT_FLOAT_EQ(jitter.y, (2 * base3[c.index] - 1) * 2.0f / 50.0f) << "frame " << c.frame << " length " << int(c.length);
        }
        EXPECT_EQ(set.getSequenceLength(), 1u);

        // A target without pixels gets no offset instead of an infinite one.
        const PCameraSet::SJitter none = set.getJitter(1, 0.0f, 0.0f);
        EXPECT_EQ(none.x, 0.0f);
        EXPECT_EQ(none.y, 0.0f);
    }

    TEST_F(CameraTest, ApplyJitterOffsetsEachCamera)
    {
        PCameraSet set;
        set.setScale(1.0f);
        set.setSequenceLength(72);
        PCamera perspective;
        PCamera orthographic;
        orthographic.getParameters().isPerspective = 0;
        orthographic.getParameters().nearPlane = 0.0f;
        orthographic.getParameters().farPlane = 10.0f;
        const float bounds[4] = {2, -2, -4, 4};
        for (uint32_t word = 1; word <= 4; ++word)
            orthographic.getParameters().setWord(word, bounds[word - 1]);
        orthographic.updateProjection();
        ASSERT_TRUE(set.addCamera(perspective));
        ASSERT_TRUE(set.addCamera(orthographic));
        EXPECT_FALSE(set.isJittered());

        const uint32_t frame = 1; // offsets (2 * 0.25 - 1) / 8 and (2 * 2/3 - 1) / 4
        const PCameraSet::SJitter jitter = set.getJitter(frame, 8.0f, 4.0f);
        EXPECT_FLOAT_EQ(jitter.x, -0.0625f);
        EXPECT_FLOAT_EQ(jitter.y, 1.0f / 12.0f);
        set.applyJitter(frame, 8.0f, 4.0f);
        EXPECT_TRUE(set.isJittered());

        std::vector<float> expected = elements(perspective.getProjectionMatrix());
        expected[8] += jitter.x;
        expected[9] += jitter.y;
        expectMatrixNear(set.getCamera(0).getProjectionMatrix(), expected, 1e-7f, "perspective");
        expectMatrixNear(set.getCamera(0).getViewProjectionMatrix(), expected, 1e-7f, "perspective view-projection");

        // Width 8 and height 4: x shifts by -0.25, y by 1/6.
        const SCameraParameters& shifted = set.getCamera(1).getParameters();
        EXPECT_FLOAT_EQ(shifted.getWord(1), 2 + 1.0f / 6);
        EXPECT_FLOAT_EQ(shifted.getWord(2), -2 + 1.0f / 6);
        EXPECT_FLOAT_EQ(shifted.getWord(3), -4.25f);
        EXPECT_FLOAT_EQ(shifted.getWord(4), 3.75f);
        EXPECT_NEAR(PCamera::s_element(set.getCamera(1).getProjectionMatrix(), 3, 0), 0.0625f, 1e-6f);
        EXPECT_NEAR(PCamera::s_element(set.getCamera(1).getViewProjectionMatrix(), 3, 1), -1.0f / 12.0f, 1e-6f);

        for (uint32_t i = 2; i < PCameraSet::kMaxCameras; ++i)
            EXPECT_TRUE(set.addCamera(perspective));
        EXPECT_FALSE(set.addCamera(perspective));
        EXPECT_EQ(set.getCameraCount(), 19u);
    }
}
