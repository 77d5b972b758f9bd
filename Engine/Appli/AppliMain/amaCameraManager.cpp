// The per-session camera manager: the session's main camera and default camera, the level events
// that bind the main camera to the render manager's main view, and the camera helpers (look-at,
// target distance, snapshots) that the camera operations share.
#include "Engine/Appli/AppliMain/amaCameraManager.h"

#include "Common/CommonCore/ccString.h"
#include "Engine/Appli/AppliInterface/kriEvent.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/Display/DisplayRender/dreRenderManager.h"
#include "Engine/Sound/SoundMusic/smuSoundZoneTarget.h"
#include "Engine/World/WorldActor/wacEntity.h"
#include "Engine/World/WorldActor/wacEntityManager.h"
#include "Engine/World/WorldExtra/wexNodeHelpers.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"

#include <cmath>

namespace Korrin
{
    using DAZE::PCameraNode;
    using DAZE::PDatabase;
    using DAZE::PMatrix4;
    using DAZE::PObject;
    using Vectormath::Aos::Vector3;

    namespace
    {
        // Squared lengths at or below the smallest normal float count as zero.
        constexpr float kTinySquaredLength = 1.1754944e-38f;
        // Fields of a camera node's control record.
        constexpr uint32_t kRecordDistance = 7;
        constexpr uint32_t kRecordTarget = 8;
        constexpr uint32_t kRecordUp = 12;

        Vector3 recordVector(const float* record, uint32_t field) { return Vector3(record[field], record[field + 1], record[field + 2]); }

        void storeRecordVector(float* record, uint32_t field, const Vector3& value)
        {
            record[field] = value.getX();
            record[field + 1] = value.getY();
            record[field + 2] = value.getZ();
        }

        Vector3 worldPosition(const PCameraNode* camera) { return camera->getGlobalMatrix().getTranslation(); }

        bool differsInXYZ(const Vector3& a, const Vector3& b)
        {
            return a.getX() != b.getX() || a.getY() != b.getY() || a.getZ() != b.getZ();
        }

        // The camera looks at the point with the up vector of its current record.
        void lookAtWithRecordUp(PCameraNode* camera, const Vector3& target)
        {
            const float* record = amaCameraManager::s_getCurrentRecord(camera);
            amaCameraManager::s_setCameraLookAt(camera, worldPosition(camera), target, recordVector(record, kRecordUp));
        }

        wgaLevel* findLevel(uint32_t levelId)
        {
            wgaLevelManager* levels = wgaLevelManager::s_instance;
            return levels != nullptr && levelId != 0 ? levels->getLevel(levelId) : nullptr;
        }

        PCameraNode* asCameraNode(PObject* object)
        {
            return object != nullptr && object->isTypeOf(&PCameraNode::s_element) ? static_cast<PCameraNode*>(object) : nullptr;
        }

        // Builds an object of the element under the name and adds it to the database; a half-made
        // object is deleted and null returned.
        PObject* createAndAdd(PDatabase* database, DAZE::PElement* element, const char* name)
        {
            PObject* object = database->createObject(element, name, nullptr);
            if (object == nullptr)
                return nullptr;
            if (object->getName() == nullptr || database->addObject(object) != DAZE::PE_NO_ERROR)
            {
                delete object;
                return nullptr;
            }
            return object;
        }

        // The database of the level, write-locked for the scope; null without one.
        class SLevelDatabaseWriteLock
        {
        public:
            explicit SLevelDatabaseWriteLock(const wgaLevel* level)
                : m_database(level != nullptr && level->getDatabaseId() != 0 ? DAZE::PLinkResolver::writeLock(level->getDatabaseId(), false)
                                                                             : nullptr)
            {
            }
            ~SLevelDatabaseWriteLock() { DAZE::PLinkResolver::releaseWriteLock(m_database); }
            SLevelDatabaseWriteLock(const SLevelDatabaseWriteLock&) = delete;
            SLevelDatabaseWriteLock& operator=(const SLevelDatabaseWriteLock&) = delete;
            PDatabase* get() const { return m_database; }

        private:
            PDatabase* m_database;
        };
    }

    amaCameraManager::amaCameraManager(uint32_t sessionId) : m_sessionId(sessionId) {}

    amaCameraManager::~amaCameraManager()
    {
        releaseMainCamera();
        m_mainCamera = nullptr;
        m_defaultCamera = nullptr;
        // The internal database and its default camera belong to this manager alone: a destroyed
        // session leaves no database behind.
        if (m_internalDatabase != 0 && DAZE::isCoreInitialized())
            DAZE::PLinkResolver::unload(m_internalDatabase);
        m_internalDatabase = 0;
    }

    // ---- Instances ----

    amaCameraManager* amaCameraManager::s_getInstance()
    {
        amaSession* session = amaSessionManager::getThreadCurrentSession();
        return session != nullptr ? session->cameraManager : nullptr;
    }

    const amaCameraManager* amaCameraManager::s_getConstInstance() { return s_getInstance(); }

    amaCameraManager* amaCameraManager::s_getInstanceFromSession(uint32_t sessionId)
    {
        amaSessionManager* sessions = amaSessionManager::s_instance;
        amaSession* session = sessions != nullptr && sessionId != 0 ? sessions->getSession(sessionId) : nullptr;
        return session != nullptr ? session->cameraManager : nullptr;
    }

    amaCameraManager* amaCameraManager::s_getInstanceFromLevel(uint32_t levelId) { return s_getInstanceFromLevel(findLevel(levelId)); }

    amaCameraManager* amaCameraManager::s_getInstanceFromLevel(const wgaLevel* level)
    {
        return level != nullptr ? s_getInstanceFromSession(level->getSessionId()) : nullptr;
    }

    amaCameraManager* amaCameraManager::s_getInstanceFromLevel(const PDatabase* database)
    {
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        if (database == nullptr || levels == nullptr)
            return nullptr;
        return s_getInstanceFromLevel(levels->getLevelFromDatabase(database->getId()));
    }

    amaCameraManager* amaCameraManager::s_getInstanceFromObject(const PObject* object)
    {
        return object != nullptr ? s_getInstanceFromLevel(object->getDatabase()) : nullptr;
    }

    // ---- Life ----

    void amaCameraManager::initialize()
    {
        m_initialized = true;
        for (SSavedCamera& saved : m_savedCameras)
            saved.valid = false;
        if (!DAZE::isCoreInitialized())
            return;
        CommonCore::ccString id;
        id.format("%i", static_cast<int>(m_sessionId));
        CommonCore::ccString name(kInternalDatabasePrefix);
        name += id;
        DAZE::PResult result = DAZE::PE_NO_ERROR;
        // A database of that name already registered is reused (result 18).
        m_internalDatabase = DAZE::PLinkResolver::createDatabase(name.c_str(), nullptr, &result);
        PDatabase* database = m_internalDatabase != 0 ? DAZE::PLinkResolver::writeLock(m_internalDatabase, false) : nullptr;
        if (database == nullptr)
            return;
        PObject* existing = database->link(kDefaultCameraName);
        m_defaultCamera = existing != nullptr
                              ? asCameraNode(existing)
                              : static_cast<PCameraNode*>(createAndAdd(database, &PCameraNode::s_element, kDefaultCameraName));
        DAZE::PLinkResolver::releaseWriteLock(database);
    }

    // ---- Events ----

    void amaCameraManager::onEvent(const kriEvent& event)
    {
        if (event.kind == 3 && event.subKind == 5)
        {
            onObjectRemoved(static_cast<PObject*>(event.object));
        }
        else if (event.kind == 2 && (event.subKind == 7 || event.subKind == 11))
        {
            // The level travels as its id in the event's argument.
            wgaLevelLock lock(event.value);
            if (wgaLevel* level = lock.getLevel())
                onLevelActivated(level);
        }
        else if (event.kind == 2 && event.subKind == 12)
        {
            wgaLevelLock lock(event.value);
            onLevelStopsBeingActive(lock.getLevel());
        }
    }

    void amaCameraManager::onObjectRemoved(PObject* object)
    {
        if (object == nullptr)
            return;
        amaGameApplication* application = amaGameApplication::s_getInstance();
        if (application != nullptr && application->getEditorCamera() == object)
            application->setEditorCamera(nullptr);
        if (amaEnvironmentBootConfig::getApplicationType() == CommonCore::ccEApplicationType_Tool && m_focusObject == object)
        {
            m_focusObject = nullptr;
            m_focusOffset = Vectormath::Aos::Vector4(0.0f);
        }
        // The cameras this manager points at must not outlive their objects.
        if (m_mainCamera == object)
        {
            releaseMainCamera();
            m_mainCamera = nullptr;
        }
        if (m_pickCamera == object)
            m_pickCamera = nullptr;
        if (m_defaultCamera == object)
            m_defaultCamera = nullptr;
    }

    void amaCameraManager::onLevelActivated(wgaLevel* level)
    {
        if (level == nullptr)
            return;
        PCameraNode* camera = s_getOrCreateMainCamera(level);
        if (camera != m_mainCamera)
            releaseMainCamera();
        m_mainCamera = camera;
        bindMainCamera();
    }

    void amaCameraManager::onLevelDeactivated(wgaLevel* level)
    {
        clearEditorCameraOfLevel(level);
        releaseMainCamera();
        m_mainCamera = nullptr;
    }

    void amaCameraManager::onLevelStopsBeingActive(wgaLevel* level)
    {
        clearEditorCameraOfLevel(level);
        releaseMainCamera();
        m_mainCamera = nullptr;
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        if (levels == nullptr)
            return;
        wgaLevelLock activeLock(levels->getActiveLevel(m_sessionId));
        m_mainCamera = s_findMainCamera(activeLock.getLevel());
        bindMainCamera();
    }

    void amaCameraManager::clearEditorCameraOfLevel(const wgaLevel* level)
    {
        amaGameApplication* application = amaGameApplication::s_getInstance();
        PCameraNode* editorCamera = application != nullptr ? application->getEditorCamera() : nullptr;
        if (level == nullptr || editorCamera == nullptr || editorCamera->getDatabase() == nullptr)
            return;
        if (level->getDatabaseId() != 0 && editorCamera->getDatabase()->getId() == level->getDatabaseId())
            application->setEditorCamera(nullptr);
    }

    void amaCameraManager::bindMainCamera()
    {
        if (dreRenderManager::s_instance != nullptr && m_mainCamera != nullptr)
            dreRenderManager::s_instance->setMainCamera(m_mainCamera);
    }

    void amaCameraManager::releaseMainCamera()
    {
        if (dreRenderManager::s_instance != nullptr && m_mainCamera != nullptr)
            dreRenderManager::s_instance->releaseMainCamera(m_mainCamera);
    }

    // ---- Main camera ----

    Vector3 amaCameraManager::getMainCameraPosition() const { return m_mainCamera != nullptr ? worldPosition(m_mainCamera) : Vector3(); }

    void amaCameraManager::setMainCameraPosition(const Vector3& position)
    {
        if (m_mainCamera != nullptr)
            WorldExtra::setWorldPosition(m_mainCamera, position);
    }

    Vector3 amaCameraManager::getMainCameraDirection() const
    {
        if (m_mainCamera == nullptr)
            return Vector3();
        const Vector3 z = m_mainCamera->getGlobalMatrix().getCol2().getXYZ();
        const Vector3 forward(-z.getX(), -z.getY(), -z.getZ());
        return lengthSqr(forward) > kTinySquaredLength ? normalize(forward) : Vector3();
    }

    void amaCameraManager::setMainCameraDirection(const Vector3& direction)
    {
        // A direction without length names no way to look.
        const Vector3 d(direction.getX(), direction.getY(), direction.getZ());
        if (m_mainCamera == nullptr || !(lengthSqr(d) > kTinySquaredLength))
            return;
        const Vector3 position = worldPosition(m_mainCamera);
        const Vector3 target = position + normalize(d) * getMainCameraTargetDistance();
        if (!differsInXYZ(target, position))
            return;
        storeRecordVector(s_getCurrentRecord(m_mainCamera), kRecordTarget, target);
        lookAtWithRecordUp(m_mainCamera, target);
    }

    Vector3 amaCameraManager::getMainCameraRotation() const
    {
        if (m_mainCamera == nullptr)
            return Vector3();
        const Vector3 radians = DAZE::eulerAnglesFromMatrix(m_mainCamera->getLocalMatrix());
        return Vector3(radians.getX() * kRadiansToDegrees, radians.getY() * kRadiansToDegrees, radians.getZ() * kRadiansToDegrees);
    }

    void amaCameraManager::setMainCameraRotation(const Vector3& degrees)
    {
        if (m_mainCamera == nullptr)
            return;
        m_mainCamera->setLocalMatrixFromEulerAngles(
            Vector3(degrees.getX() * kDegreesToRadians, degrees.getY() * kDegreesToRadians, degrees.getZ() * kDegreesToRadians));
        m_mainCamera->updateGlobalMatrix();
    }

    Vector3 amaCameraManager::getMainCameraTarget() const
    {
        return m_mainCamera != nullptr ? recordVector(s_getCurrentRecord(m_mainCamera), kRecordTarget) : Vector3();
    }

    void amaCameraManager::setMainCameraTarget(const Vector3& target)
    {
        if (m_mainCamera == nullptr || !differsInXYZ(target, worldPosition(m_mainCamera)))
            return;
        storeRecordVector(s_getCurrentRecord(m_mainCamera), kRecordTarget, target);
        lookAtWithRecordUp(m_mainCamera, target);
    }

    float amaCameraManager::getMainCameraTargetDistance() const
    {
        if (m_mainCamera == nullptr)
            return 0.0f;
        const Vector3 offset = recordVector(s_getCurrentRecord(m_mainCamera), kRecordTarget) - worldPosition(m_mainCamera);
        const float squared = lengthSqr(offset);
        return squared > kTinySquaredLength ? std::sqrt(squared) : 0.0f;
    }

    void amaCameraManager::setMainCameraTargetDistance(float distance)
    {
        if (m_mainCamera != nullptr)
            s_setCameraTargetDistance(m_mainCamera, distance);
    }

    PMatrix4 amaCameraManager::getMainCameraMatrix() const
    {
        if (m_mainCamera != nullptr)
            return m_mainCamera->getLocalMatrix();
        return m_defaultCamera != nullptr ? m_defaultCamera->getLocalMatrix() : PMatrix4::identity();
    }

    void amaCameraManager::setMainCameraMatrix(const PMatrix4& matrix)
    {
        if (m_mainCamera == nullptr)
            return;
        m_mainCamera->setLocalMatrix(matrix);
        m_mainCamera->updateGlobalMatrix();
    }

    float amaCameraManager::getMainCameraNear() const { return m_mainCamera != nullptr ? m_mainCamera->getParameters().nearPlane : 0.0f; }

    void amaCameraManager::setMainCameraNear(float value)
    {
        if (m_mainCamera == nullptr)
            return;
        if (m_mainCamera->getParameters().nearPlane != value)
        {
            m_mainCamera->getParameters().nearPlane = value;
            m_mainCamera->updateProjection();
        }
        m_mainCamera->updateInverseGlobalMatrix();
    }

    float amaCameraManager::getMainCameraFar() const { return m_mainCamera != nullptr ? m_mainCamera->getParameters().farPlane : 0.0f; }

    void amaCameraManager::setMainCameraFar(float value)
    {
        if (m_mainCamera == nullptr)
            return;
        if (m_mainCamera->getParameters().farPlane != value)
        {
            m_mainCamera->getParameters().farPlane = value;
            m_mainCamera->updateProjection();
        }
        m_mainCamera->updateInverseGlobalMatrix();
    }

    uint32_t amaCameraManager::getMainCameraMode() const { return m_mainCamera != nullptr ? m_mainCamera->getMode() : kNoMainCameraMode; }

    void amaCameraManager::setMainCameraMode(ECameraMode mode)
    {
        // The mode indexes the node's nine control records: a value from outside beyond them is refused.
        if (m_mainCamera != nullptr && static_cast<uint32_t>(mode) < PCameraNode::kModeBlockCount)
            m_mainCamera->setMode(mode);
    }

    void amaCameraManager::resetMainCamera(const DAZE::PCamera& snapshot)
    {
        if (m_mainCamera != nullptr)
            s_applyCameraSnapshot(snapshot, m_mainCamera);
    }

    void amaCameraManager::resetMainCameraRoll() { s_resetCameraRoll(m_mainCamera); }

    // ---- Camera helpers ----

    Vector3 amaCameraManager::s_getCameraPositionUnsafeThread()
    {
        const amaCameraManager* manager = s_getConstInstance();
        return manager != nullptr ? manager->getMainCameraPosition() : Vector3();
    }

    void amaCameraManager::s_resetCameraRoll(PCameraNode* camera)
    {
        if (camera == nullptr)
            return;
        Vector3 angles = DAZE::eulerAnglesFromMatrix(camera->getLocalMatrix());
        angles.setX(0.0f);
        camera->setLocalMatrixFromEulerAngles(angles);
        camera->updateGlobalMatrix();
    }

    float* amaCameraManager::s_getCurrentRecord(PCameraNode* camera)
    {
        // setMode keeps the mode within the records; a loaded or foreign value is clamped all the same.
        const uint32_t mode = camera->getMode();
        return camera->getModeBlock(mode < PCameraNode::kModeBlockCount ? mode : 0);
    }

    void amaCameraManager::s_setCameraLookAt(PCameraNode* camera, const Vector3& eye, const Vector3& target, const Vector3& up)
    {
        if (camera == nullptr)
            return;
        const Vector3 back = Vector3(eye.getX() - target.getX(), eye.getY() - target.getY(), eye.getZ() - target.getZ());
        if (!(lengthSqr(back) > kTinySquaredLength))
            return;
        const Vector3 z = normalize(back);
        Vector3 upAxis(up.getX(), up.getY(), up.getZ());
        Vector3 x = cross(upAxis, z);
        if (!(lengthSqr(x) > kTinySquaredLength))
        {
            // Looking along the up vector: another up keeps the axes defined.
            upAxis = std::fabs(z.getZ()) < 0.9f ? Vector3(0.0f, 0.0f, 1.0f) : Vector3(0.0f, 1.0f, 0.0f);
            x = cross(upAxis, z);
        }
        x = normalize(x);
        const Vector3 y = cross(z, x);
        const PMatrix4 world(Vectormath::Aos::Vector4(x, 0.0f), Vectormath::Aos::Vector4(y, 0.0f), Vectormath::Aos::Vector4(z, 0.0f),
                             Vectormath::Aos::Vector4(eye.getX(), eye.getY(), eye.getZ(), 1.0f));
        if (DAZE::PNode* parent = camera->getParent())
        {
            parent->updateGlobalMatrixRecursive();
            DAZE::PNode::setLocalMatrixFromGlobal(camera, world, parent->getGlobalMatrix());
        }
        else
        {
            camera->setLocalMatrix(world);
        }
        camera->updateGlobalMatrix();
    }

    void amaCameraManager::s_setCameraTargetDistance(PCameraNode* camera, float distance)
    {
        if (camera == nullptr)
            return;
        float* record = s_getCurrentRecord(camera);
        const Vector3 target = recordVector(record, kRecordTarget);
        const Vector3 offset = worldPosition(camera) - target;
        const float length = std::sqrt(lengthSqr(offset));
        const Vector3 position = length > 0.0f ? target + offset / length * distance : target + Vector3(0.0f, distance, 0.0f);
        WorldExtra::setWorldPosition(camera, position);
        if (differsInXYZ(position, target))
            s_setCameraLookAt(camera, position, target, recordVector(record, kRecordUp));
        record[kRecordDistance] = distance;
    }

    void amaCameraManager::s_applyCameraSnapshot(const DAZE::PCamera& snapshot, PCameraNode* camera)
    {
        if (camera == nullptr)
            return;
        camera->setLocalMatrix(snapshot.getWorldMatrix());
        camera->updateGlobalMatrix();
        const DAZE::SCameraParameters& source = snapshot.getParameters();
        DAZE::SCameraParameters& target = camera->getParameters();
        target.nearPlane = source.nearPlane;
        target.farPlane = source.farPlane;
        target.isPerspective = source.isPerspective;
        for (uint32_t word = 0; word < 5; ++word)
            target.words[word] = source.words[word];
        camera->updateProjection();
        camera->updateInverseGlobalMatrix();
    }

    PCameraNode* amaCameraManager::s_createCameraNode(PDatabase* database, const char* name)
    {
        if (database == nullptr || name == nullptr)
            return nullptr;
        // The name goes in as an argument, so that a '%' in it is never read as a format.
        DAZE::PDatabaseUniqueNameHelper unique(database, "%s", name);
        if (unique.getName() == nullptr)
            return nullptr;
        PObject* object = database->createObject(&PCameraNode::s_element, unique.getName(), nullptr);
        if (object == nullptr)
            return nullptr;
        if (object->getName() == nullptr)
        {
            delete object;
            return nullptr;
        }
        auto* camera = static_cast<PCameraNode*>(object);
        camera->setIsTransient(true);
        camera->setMode(ECameraMode_Fly);
        return camera;
    }

    PCameraNode* amaCameraManager::s_getOrCreateMainCamera(wgaLevel* level)
    {
        SLevelDatabaseWriteLock lock(level);
        PDatabase* database = lock.get();
        if (database == nullptr)
            return nullptr;
        // An existing object of that name is kept whatever it is; only a camera node serves.
        if (PObject* existing = database->link(kMainCameraName))
            return asCameraNode(existing);

        auto* camera = static_cast<PCameraNode*>(createAndAdd(database, &PCameraNode::s_element, kMainCameraName));
        if (camera == nullptr)
            return nullptr;
        camera->setIsTransient(true);
        camera->setMode(ECameraMode_Fly);

        wacEntity* entity = wacEntityManager::s_createEntity(*database, kMainCameraEntityName);
        if (entity == nullptr)
            return camera;
        entity->setRootNode(camera);
        entity->setIsTransient(true);

        if (PObject* zone = createAndAdd(database, &smuSoundZoneTarget::s_element, kZoneTargetName))
        {
            auto* target = static_cast<smuSoundZoneTarget*>(zone);
            entity->addComponent(target);
            target->setZoneTargetEnabled(true);
        }
        return camera;
    }

    PCameraNode* amaCameraManager::s_findMainCamera(uint32_t levelId) { return s_findMainCamera(findLevel(levelId)); }

    PCameraNode* amaCameraManager::s_findMainCamera(wgaLevel* level)
    {
        SLevelDatabaseWriteLock lock(level);
        return lock.get() != nullptr ? asCameraNode(lock.get()->link(kMainCameraName)) : nullptr;
    }

    wacEntity* amaCameraManager::s_createCameraEntity(wgaLevel* level)
    {
        SLevelDatabaseWriteLock lock(level);
        PDatabase* database = lock.get();
        DAZE::PNode* root = level != nullptr ? level->getTransientRoot() : nullptr;
        if (database == nullptr || root == nullptr)
            return nullptr;
        DAZE::PDatabaseUniqueNameHelper cameraName(database, kCameraEntityBaseName);
        if (cameraName.getName() == nullptr)
            return nullptr;
        PObject* object = createAndAdd(database, &PCameraNode::s_element, cameraName.getName());
        if (object == nullptr)
            return nullptr;
        auto* camera = static_cast<PCameraNode*>(object);
        if (root->addChild(camera) != DAZE::PE_NO_ERROR)
        {
            delete camera;
            return nullptr;
        }
        camera->setIsTransient(true);
        camera->getParameters().farPlane = 1000000.0f;
        camera->getParameters().nearPlane = 20.0f;
        camera->updateProjection();
        // Each camera entity gets a name of its own ("entityCamera" first), so that a second one can
        // be made at all.
        DAZE::PDatabaseUniqueNameHelper entityName(database, kCameraEntityName);
        wacEntity* entity = entityName.getName() != nullptr ? wacEntityManager::s_createEntity(*database, entityName.getName()) : nullptr;
        if (entity == nullptr)
        {
            delete camera;
            return nullptr;
        }
        entity->setRootNode(camera);
        entity->setIsTransient(true);
        return entity;
    }
}
