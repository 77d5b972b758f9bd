// amaCameraManager: the per-session camera manager, one in each session, reached through the calling
// thread's current session. It knows the session's main camera (the camera node "MainCamera" of the
// active level), a default camera of its own, the editor's saved camera snapshots and the focus state.
#pragma once

#include "Engine/World/WorldGame/wgaEventListener.h"
#include "Platform/Vectormath/Vectormath.h"
#include "SceneCore/Core/PCamera.h"

#include <cstdint>

namespace DAZE
{
    class PDatabase;
    class PObject;
    class PTextureReadback;
}

namespace Korrin
{
    class wacEntity;
    class wgaLevel;

    // Camera control modes of a camera node (what each mode does is the camera control's).
    enum ECameraMode : uint32_t
    {
        ECameraMode_NoControl = 0,
        ECameraMode_Orbit = 1,
        ECameraMode_Orbit2 = 2,
        ECameraMode_Fly = 3,
        ECameraMode_Target = 4,
        ECameraMode_Focus = 5,
        ECameraMode_OrthographicZ = 6,
        ECameraMode_OrthographicY = 7,
        ECameraMode_OrthographicX = 8,
    };

    class KORRIN_API amaCameraManager : public wgaEventReceiver
    {
    public:
        // The mode reported when the session has no main camera.
        static constexpr uint32_t kNoMainCameraMode = 9;
        static constexpr uint32_t kSavedCameraCount = 4;
        // Names of the cameras and objects the manager makes.
        static constexpr const char* kMainCameraName = "MainCamera";
        static constexpr const char* kDefaultCameraName = "defaultCamera";
        static constexpr const char* kInternalDatabasePrefix = "cameraInternal";
        static constexpr const char* kMainCameraEntityName = "entityMainCamera";
        static constexpr const char* kZoneTargetName = "ambientZoneTargetMainCamera";
        static constexpr const char* kCameraEntityBaseName = "camera";
        static constexpr const char* kCameraEntityName = "entityCamera";
        // Degrees per radian and radians per degree as the camera interface converts its angles.
        static constexpr float kRadiansToDegrees = 57.29578f;
        static constexpr float kDegreesToRadians = 0.0174533f;

        // One camera snapshot of the save and go-to commands.
        struct SSavedCamera
        {
            bool valid = false;
            DAZE::PCamera snapshot;
        };

        // Every pointer and id null, every snapshot a default camera marked invalid.
        explicit amaCameraManager(uint32_t sessionId);
        // Unloads the internal database (and with it the default camera) and drops the main camera.
        ~amaCameraManager() override;

        // ---- Instances ----
        // The camera manager of the calling thread's current session, null when there is none.
        static amaCameraManager* s_getInstance();
        static const amaCameraManager* s_getConstInstance();
        // Null for id 0 and unknown ids.
        static amaCameraManager* s_getInstanceFromSession(uint32_t sessionId);
        // The manager of the session that owns the level (of the database, of the object's database).
        static amaCameraManager* s_getInstanceFromLevel(uint32_t levelId);
        static amaCameraManager* s_getInstanceFromLevel(const wgaLevel* level);
        static amaCameraManager* s_getInstanceFromLevel(const DAZE::PDatabase* database);
        static amaCameraManager* s_getInstanceFromObject(const DAZE::PObject* object);

        // Creates the internal database "cameraInternal<session id>" (reusing one of that name) with its
        // camera "defaultCamera" and marks the saved cameras invalid. Called once by the session, with
        // the session current. Without a scene core nothing is created.
        void initialize();
        bool isInitialized() const { return m_initialized; }
        uint32_t getSessionId() const { return m_sessionId; }

        // Object removal (3/5), level made active (2/7), activated (2/11) and deactivated (2/12).
        void onEvent(const kriEvent& event) override;
        // Direct calls of a level of the session, made with the level locked.
        void onLevelActivated(wgaLevel* level);
        void onLevelDeactivated(wgaLevel* level);

        // ---- Main camera (each does nothing, or answers zero, without one) ----
        Vectormath::Aos::Vector3 getMainCameraPosition() const;
        void setMainCameraPosition(const Vectormath::Aos::Vector3& position);
        // The normalised negative Z axis of the world matrix.
        Vectormath::Aos::Vector3 getMainCameraDirection() const;
        // Looks along the direction from where the camera is, keeping its target distance.
        void setMainCameraDirection(const Vectormath::Aos::Vector3& direction);
        // Euler angles of the local matrix in degrees.
        Vectormath::Aos::Vector3 getMainCameraRotation() const;
        void setMainCameraRotation(const Vectormath::Aos::Vector3& degrees);
        // The target of the current mode's control record.
        Vectormath::Aos::Vector3 getMainCameraTarget() const;
        void setMainCameraTarget(const Vectormath::Aos::Vector3& target);
        float getMainCameraTargetDistance() const;
        void setMainCameraTargetDistance(float distance);
        // The main camera's local matrix, or the default camera's without a main camera (identity
        // when neither exists).
        DAZE::PMatrix4 getMainCameraMatrix() const;
        void setMainCameraMatrix(const DAZE::PMatrix4& matrix);
        float getMainCameraNear() const;
        void setMainCameraNear(float value);
        float getMainCameraFar() const;
        void setMainCameraFar(float value);
        // kNoMainCameraMode without a main camera.
        uint32_t getMainCameraMode() const;
        void setMainCameraMode(ECameraMode mode);
        void resetMainCamera(const DAZE::PCamera& snapshot);
        void resetMainCameraRoll();

        DAZE::PCameraNode* getMainCamera() const { return m_mainCamera; }
        DAZE::PCameraNode* getDefaultCamera() const { return m_defaultCamera; }
        uint32_t getInternalDatabase() const { return m_internalDatabase; }
        DAZE::PObject* getFocusObject() const { return m_focusObject; }
        const Vectormath::Aos::Vector4& getFocusOffset() const { return m_focusOffset; }
        const SSavedCamera& getSavedCamera(uint32_t index) const { return m_savedCameras[index]; }

        // ---- Camera helpers ----
        // The world position of the current session's main camera, read without any lock (a
        // concurrent writer may be seen half-way); zero without a session or a main camera.
        static Vectormath::Aos::Vector3 s_getCameraPositionUnsafeThread();
        // Clears the rotation about the local X axis, keeping the other two angles.
        static void s_resetCameraRoll(DAZE::PCameraNode* camera);
        // Modes 6, 7 and 8.
        static bool s_isOrthographicMode(uint32_t mode) { return mode >= ECameraMode_OrthographicZ && mode <= ECameraMode_OrthographicX; }
        // The level's "MainCamera"; without one a new transient camera in mode 3 with its entity and
        // sound-zone target. Null without a level database or when the camera cannot be made.
        static DAZE::PCameraNode* s_getOrCreateMainCamera(wgaLevel* level);
        // The level's "MainCamera" when it is a camera node (never creates), found under the database's
        // write lock.
        static DAZE::PCameraNode* s_findMainCamera(uint32_t levelId);
        static DAZE::PCameraNode* s_findMainCamera(wgaLevel* level);
        // A transient camera "camera..." under the level's transient root with far 1000000 and near 20,
        // carried by a transient entity "entityCamera"; null on failure.
        static wacEntity* s_createCameraEntity(wgaLevel* level);
        // A transient camera node in mode 3 under a name made unique from the given one; not yet added
        // to the database. Null on failure.
        static DAZE::PCameraNode* s_createCameraNode(DAZE::PDatabase* database, const char* name);
        // Makes the camera look from eye at target (its -Z towards the target, up giving its Y axis).
        static void s_setCameraLookAt(DAZE::PCameraNode* camera, const Vectormath::Aos::Vector3& eye,
                                      const Vectormath::Aos::Vector3& target, const Vectormath::Aos::Vector3& up);
        // Moves the camera along its line to the current record's target to the distance and stores it.
        static void s_setCameraTargetDistance(DAZE::PCameraNode* camera, float distance);
        // The snapshot's world matrix becomes the local matrix; near, far and projection are copied.
        static void s_applyCameraSnapshot(const DAZE::PCamera& snapshot, DAZE::PCameraNode* camera);
        // The control record of the camera's current mode.
        static float* s_getCurrentRecord(DAZE::PCameraNode* camera);

    private:
        // Hands the main camera to the render manager, or takes it back.
        void bindMainCamera();
        void releaseMainCamera();
        void onObjectRemoved(DAZE::PObject* object);
        void onLevelStopsBeingActive(wgaLevel* level);
        void clearEditorCameraOfLevel(const wgaLevel* level);

        uint32_t m_sessionId = 0;
        DAZE::PCameraNode* m_defaultCamera = nullptr;
        DAZE::PCameraNode* m_mainCamera = nullptr;
        uint32_t m_internalDatabase = 0;
        DAZE::PObject* m_focusObject = nullptr;
        DAZE::PCameraNode* m_pickCamera = nullptr;
        int32_t m_pickX = 0;
        int32_t m_pickY = 0;
        // Owned; made and released by the focus-picking command of the camera control.
        DAZE::PTextureReadback* m_depthReadback = nullptr;
        Vectormath::Aos::Vector4 m_focusOffset;
        SSavedCamera m_savedCameras[kSavedCameraCount];
        float m_zoomAnchor = 0.0f;
        uint32_t m_savedMode = 0;
        uint8_t m_savedRenderFlag = 0;
        bool m_initialized = false;
    };
}
