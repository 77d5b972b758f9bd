// PRenderDeviceBound: the base of scene objects that own a resource on the render device (textures,
// data blocks, index sources, shader passes and instances): their lock, platform resource, change
// count, upload mask and option flags, and the release of their device and CPU-side data.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PObject.h"

#include <atomic>
#include <cstdint>

namespace DAZE
{
    class DAZE_API PRenderDeviceBound : public PObject
    {
    public:
        // "RENDERINTERFACEBOUND": the four option attributes, no factory.
        static PElement s_element;
        static int32_t s_localDataAttributeId;
        static int32_t s_automaticBindAttributeId;
        static int32_t s_discardLocalAfterBindAttributeId;
        static int32_t s_keepLocalAfterBindEditorAttributeId;

        // Option flags.
        enum EFlags : uint16_t
        {
            FLAG_LOCAL_DATA = 1,                   // CPU-side data present
            FLAG_AUTOMATIC_BIND = 2,               // bound to the device automatically
            FLAG_DISCARD_LOCAL_AFTER_BIND = 4,     // release the CPU-side data after upload
            FLAG_KEEP_LOCAL_AFTER_BIND_EDITOR = 8, // release only when source data is not kept
            FLAG_UPLOAD_OPTION = 16,
        };
        // The flags from this bit up are handed to the release of the CPU-side data.
        static constexpr uint32_t kReleasePartShift = 3;
        // Both parts of an upload.
        static constexpr uint8_t kAllParts = 3;

        // Flags "localData" and "automaticBind"; no platform resource; resourceKind names the
        // device's kind of platform resource for the object.
        PRenderDeviceBound(PDatabase* database, const char* name, uint32_t resourceKind);
        // Releases the platform resource and deletes the lock before the object part goes.
        ~PRenderDeviceBound() override;

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;

        // Frees the CPU-side data (the parts are the flags shifted right by 3); the kinds that keep
        // such data free it, the base has none.
        virtual void releaseData(uint32_t parts, uint16_t flags);
        // Releases the platform resource bound to the object, raises its change count and marks both
        // parts for upload again.
        virtual void releaseBoundData();
        // Bytes the object takes on the device.
        virtual uint32_t getDeviceMemorySize() const { return m_deviceMemorySize; }
        void setDeviceMemorySize(uint32_t bytes) { m_deviceMemorySize = bytes; }

        PCriticalSection& getLock() { return m_lock; }
        void* getPlatformResource() const { return m_platformResource; }
        void setPlatformResource(void* resource) { m_platformResource = resource; }
        uint32_t getResourceKind() const { return m_resourceKind; }
        uint32_t getChangeCount() const { return m_changeCount.load(std::memory_order_acquire); }
        void raiseChangeCount() { m_changeCount.fetch_add(1, std::memory_order_acq_rel); }
        uint8_t getUploadMask() const { return m_uploadMask; }
        void setUploadMask(uint8_t mask) { m_uploadMask = mask; }
        uint16_t getFlags() const { return m_flags; }
        void setFlags(uint16_t flags) { m_flags = flags; }

        // The process-wide keep-source-data setting: when set, bound objects keep their CPU copies.
        static void s_setKeepSourceData(bool keep) { s_keepSourceData.store(keep ? 1 : 0, std::memory_order_release); }
        static bool s_getKeepSourceData() { return s_keepSourceData.load(std::memory_order_acquire) != 0; }

    private:
        static std::atomic<uint8_t> s_keepSourceData;

        PCriticalSection m_lock;
        void* m_platformResource = nullptr;
        std::atomic<uint32_t> m_changeCount{0};
        uint8_t m_uploadMask = 0;
        uint16_t m_flags = FLAG_LOCAL_DATA | FLAG_AUTOMATIC_BIND;
        uint32_t m_resourceKind;
        uint32_t m_deviceMemorySize = 0;
    };
}
