// PCamera: a projection (symmetric or asymmetric perspective, or orthographic) with its matrices;
// PCameraNode: the scene node that carries a camera and its per-mode parameter blocks; PCameraSet:
// a group of cameras that share one sub-pixel jitter sequence.
#pragma once

#include "Platform/Vectormath/Vectormath.h"
#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PNode.h"

#include <cstdint>

namespace DAZE
{
    class PCameraNode;

    // The parameters of a projection. The five words mean, by kind of projection:
    //   word  symmetric perspective   asymmetric perspective   orthographic
    //   1     symmetric flag (true)   symmetric flag (false)   top
    //   2     field of view (deg)     right angle (deg)        bottom
    //   3     aspect ratio            left angle (deg)         left
    //   4     -                       top angle (deg)          right
    //   5     -                       bottom angle (deg)       aspect ratio (computed)
    // Each word is 32 bits; the symmetric flag is its low byte.
    struct DAZE_API SCameraParameters
    {
        float nearPlane = 0.1f;
        float farPlane = 10000.0f;
        uint8_t isPerspective = 1;
        uint32_t words[5] = {1u, 0x42340000u /* 45.0f */, 0x3F800000u /* 1.0f */, 0u, 0u};

        // Word n (1 to 5) as a float.
        float getWord(uint32_t n) const;
        void setWord(uint32_t n, float value);
        bool isSymmetric() const { return (words[0] & 0xFFu) != 0; }
        // Word 1 becomes the flag byte alone.
        void setSymmetric(bool symmetric) { words[0] = symmetric ? 1u : 0u; }
    };

    class DAZE_API PCamera
    {
    public:
        // Near 0.1, far 10000, symmetric perspective of 45 degrees and aspect 1; projection
        // computed, the other matrices identity.
        PCamera();
        // Copies the node's camera parameters, projection, world, view and view-projection matrices.
        explicit PCamera(const PCameraNode& node);
        void assignFromNode(const PCameraNode& node);

        // Nothing when degrees equals the stored field of view (word 2); else stores it and
        // recomputes the projection.
        void setFOV(float degrees);
        void updateProjection();
        // Depth of the point after the view-projection: z / w for a perspective camera, z for an
        // orthographic one.
        float getProjectedDepth(float x, float y, float z) const;
        // View-projection = view times projection (row vectors).
        void updateViewProjection();

        // Computes the projection of the parameters (orthographic: also word 5, the aspect).
        static void s_computeProjection(SCameraParameters& parameters, PMatrix4& projection);
        // The depth of a point after a view-projection matrix (see getProjectedDepth).
        static float s_projectedDepth(const PMatrix4& viewProjection, bool isPerspective, float x, float y, float z);
        // Element M[row][column] of a matrix in the row-vector convention (row 3 the translation).
        static float s_element(const PMatrix4& matrix, int row, int column);
        static void s_setElement(PMatrix4& matrix, int row, int column, float value);

        SCameraParameters& getParameters() { return m_parameters; }
        const SCameraParameters& getParameters() const { return m_parameters; }
        const PMatrix4& getProjectionMatrix() const { return m_projection; }
        void setProjectionMatrix(const PMatrix4& matrix) { m_projection = matrix; }
        const PMatrix4& getWorldMatrix() const { return m_world; }
        void setWorldMatrix(const PMatrix4& matrix) { m_world = matrix; }
        const PMatrix4& getViewMatrix() const { return m_view; }
        void setViewMatrix(const PMatrix4& matrix) { m_view = matrix; }
        const PMatrix4& getViewProjectionMatrix() const { return m_viewProjection; }

    private:
        SCameraParameters m_parameters;
        PMatrix4 m_projection;
        PMatrix4 m_world;
        PMatrix4 m_view;
        PMatrix4 m_viewProjection;
    };

    class DAZE_API PCameraNode : public PNode
    {
    public:
        static PElement s_element;
        static int32_t s_isPerspectiveAttributeId;
        static int32_t s_isSymmetricAttributeId;
        static int32_t s_nearPlaneAttributeId;
        static int32_t s_farPlaneAttributeId;
        static int32_t s_topAttributeId;
        static int32_t s_bottomAttributeId;
        static int32_t s_leftAttributeId;
        static int32_t s_rightAttributeId;
        static int32_t s_aspectAttributeId;
        static int32_t s_fovAttributeId;
        static int32_t s_fovRightAttributeId;
        static int32_t s_fovLeftAttributeId;
        static int32_t s_fovTopAttributeId;
        static int32_t s_fovBottomAttributeId;

        static constexpr uint32_t kModeBlockCount = 9;
        static constexpr uint32_t kModeBlockSize = 16;
        // The near plane of modes 4 and 5.
        static constexpr float kCloseModeNearPlane = 2.0f;

        // Default camera, mode 0, saved near plane 20, bounds (-20, -20, -20) to (20, 20, 20) and
        // the initial parameter blocks.
        PCameraNode(PDatabase* database, const char* name);
        ~PCameraNode() override;
        static PObject* s_create(PFreeList* pool, PElement* element, PDatabase* database, const char* name);

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;
        // The camera attributes, then the node; the projection is recomputed.
        PResult load(PParser* parser) override;
        // The camera attributes, then the node. The first failure is returned.
        PResult save(PParser* writer) override;
        // The object and node parts, then the camera part.
        PResult cloneInto(PObject* clone, PLinkHandler* handler) override;
        bool isCameraOrLightType() const override;

        void setFOV(float degrees);
        void updateProjection();
        // View = inverse of the world matrix; view-projection = view times projection.
        void updateInverseGlobalMatrix();
        float getProjectedDepth(float x, float y, float z) const;
        // Modes 4 and 5 keep the near plane at 2; leaving them puts the saved near plane back.
        void setMode(uint32_t mode);
        uint32_t getMode() const { return m_mode; }
        float getSavedNearPlane() const { return m_savedNearPlane; }
        // Field 7 of blocks 6, 7 and 8.
        void setModeBlocksValue(float value);
        // Local and world matrices, view and view-projection, then the camera part of cloning.
        void copyCameraFrom(const PCameraNode& other);

        SCameraParameters& getParameters() { return m_parameters; }
        const SCameraParameters& getParameters() const { return m_parameters; }
        const PMatrix4& getProjectionMatrix() const { return m_projection; }
        const PMatrix4& getViewMatrix() const { return m_view; }
        const PMatrix4& getViewProjectionMatrix() const { return m_viewProjection; }
        float* getModeBlock(uint32_t block) { return m_modeBlocks[block]; }
        const float* getModeBlock(uint32_t block) const { return m_modeBlocks[block]; }

        // Marks the camera as the one a camera finder picks (not stored in files, not cloned).
        void setSelected(bool selected) { m_isSelected = selected ? 1 : 0; }
        bool isSelected() const { return m_isSelected != 0; }

    private:
        void copyCameraPart(PCameraNode& target) const;

        PMatrix4 m_view;
        PMatrix4 m_viewProjection;
        SCameraParameters m_parameters;
        PMatrix4 m_projection;
        float m_modeBlocks[kModeBlockCount][kModeBlockSize];
        uint32_t m_mode = 0;
        float m_savedNearPlane = 20.0f;
        uint8_t m_isSelected = 0;
    };

    // Cameras that are jittered together by a sub-pixel offset taken from Halton sequences of
    // base 2 and 3.
    class DAZE_API PCameraSet
    {
    public:
        static constexpr uint32_t kMaxCameras = 19;
        static constexpr uint32_t kMaxSequenceLength = 72;

        struct SJitter
        {
            float x;
            float y;
        };

        PCameraSet() = default;

        // False when the set is full.
        bool addCamera(const PCamera& camera);
        uint32_t getCameraCount() const { return m_cameraCount; }
        PCamera& getCamera(uint32_t index) { return m_cameras[index]; }
        const PCamera& getCamera(uint32_t index) const { return m_cameras[index]; }

        void setScale(float scale) { m_scale = scale; }
        float getScale() const { return m_scale; }
        // At least 1: a length of 0 is stored as 1.
        void setSequenceLength(uint8_t length) { m_sequenceLength = length != 0 ? length : 1; }
        uint8_t getSequenceLength() const { return m_sequenceLength; }
        bool isJittered() const { return m_isJittered != 0; }

        // The clip-space offset of a frame for a target of width by height pixels. A zero width or
        // height gives no offset along that axis.
        SJitter getJitter(uint32_t frame, float width, float height) const;
        // Offsets every camera of the set by the frame's jitter and marks the set jittered.
        void applyJitter(uint32_t frame, float width, float height);

        // Element index of the Halton sequences of base 2 and 3 (index 0 is 1/2 and 1/3).
        static float s_halton2(uint32_t index);
        static float s_halton3(uint32_t index);

    private:
        uint32_t m_cameraCount = 0;
        PCamera m_cameras[kMaxCameras];
        float m_scale = 1.0f;
        uint8_t m_sequenceLength = kMaxSequenceLength;
        uint8_t m_isJittered = 0;
    };
}
