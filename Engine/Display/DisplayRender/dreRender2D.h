// dreRender2D: the 2D renderer of textured screen-space quads, used by the splash screen. It keeps a
// scene database (its own, or one it is given) and, for each of the ten techniques of its shader file,
// a pool of instances that drawing fills from a quad item. Here an instance holds the item it was
// filled from, so that what was drawn can be read back; no render interface exists to hand it to.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DAZE
{
    class PTexture;
}

namespace Korrin
{
    class urmResourceContext;

    // A quad: three textures (image, mask, parent mask; or the three video planes), four corner
    // positions, four texture-coordinate sets, a colour and a threshold.
    struct KORRIN_API dreRender2DItem
    {
        DAZE::PTexture* textures[3] = {nullptr, nullptr, nullptr};
        float corners[4][3] = {};
        float uvs[4][4] = {};
        float colour[4] = {};
        float threshold = 0.0f;

        // An axis-aligned quad: the corners (left, top), (right, top), (right, bottom), (left, bottom) at
        // depth 0, with the texture coordinates (u0, v0), (u1, v0), (u1, v1), (u0, v1) and the colour
        // (red, green, blue, alpha). The textures, the corners' other texture coordinates and the
        // threshold are left as they are.
        void setRectangle(float left, float top, float right, float bottom, float u0, float v0, float u1, float v1, float red, float green,
                          float blue, float alpha);
    };

    class KORRIN_API dreRender2D
    {
    public:
        static constexpr uint32_t kTechniqueCount = 10;
        static constexpr const char* kShaderFile = "unl_render2d.pgz";
        // "TechMain", "TechOpaque", "TechMask", "TechMaskThreshold", "TechParentMask",
        // "TechParentMaskThreshold", "TechMap", "TechVideoYUV", "TechBlit", "TechBlitHDR".
        static const char* const kTechniqueNames[kTechniqueCount];

        // Ten empty pools, no database.
        dreRender2D();
        dreRender2D(const dreRender2D&) = delete;
        dreRender2D& operator=(const dreRender2D&) = delete;
        // Unloads the database when the renderer created it.
        virtual ~dreRender2D();

        // Adds "unl_render2d.pgz" to the locked resource context; the context's result (PE_NULL_POINTER
        // for a null context).
        static DAZE::PResult addResources(urmResourceContext* context);

        // With databaseId 0 creates and owns a database named databaseName (its creation error is
        // returned), otherwise uses the given one. Every pool then takes its first instance, which stays
        // in use. The owner of the render interface is kept; 0 on success.
        DAZE::PResult initialise(void* renderInterfaceOwner, const char* databaseName, const char* shaderFile, uint32_t databaseId);

        // Takes the technique's next instance (the pool grows to count + 10 instances when all are in
        // use, to 1 when empty) and fills it from the item; the instance stays taken until resetPools.
        // Null for a technique out of range.
        const dreRender2DItem* prepareInstance(const dreRender2DItem& item, uint32_t technique);
        // Every pool's count in use back to 0.
        void resetPools();

        uint32_t getDatabaseId() const { return m_databaseId; }
        bool ownsDatabase() const { return m_ownsDatabase != 0; }
        const char* getShaderFile() const { return m_shaderFile.c_str(); }
        // A pool's instances in use and instances made; 0 for a technique out of range.
        uint32_t getPreparedCount(uint32_t technique) const;
        uint32_t getPoolCapacity(uint32_t technique) const;
        // The item an instance in use was filled from; null past the count in use.
        const dreRender2DItem* getPreparedItem(uint32_t technique, uint32_t index) const;

    private:
        struct Pool
        {
            std::vector<dreRender2DItem> instances;
            uint32_t inUse = 0;
        };

        dreRender2DItem* takeInstance(Pool& pool);

        uint32_t m_databaseId = 0;
        uint8_t m_ownsDatabase = 0;
        void* m_renderInterfaceOwner = nullptr;
        std::string m_shaderFile;
        Pool m_pools[kTechniqueCount];
    };
}
