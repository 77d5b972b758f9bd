// PTexture: a texture bound to the render device, with the companion texture it may refer to; and
// PCubeMapTexture, its six-faced kind.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PRenderDeviceBound.h"

namespace DAZE
{
    class DAZE_API PTexture : public PRenderDeviceBound
    {
    public:
        // "TEXTURE", derived from "RENDERINTERFACEBOUND".
        static PElement s_element;

        // Flags "localData", "automaticBind" and "discardLocalAfterBind": a new texture drops its
        // CPU-side data after its first upload unless told otherwise.
        PTexture(PDatabase* database, const char* name);
        static PObject* s_create(PFreeList* pool, PElement* element, PDatabase* database, const char* name);

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;

        // A second texture this texture refers to, or null; made resident before this one.
        PTexture* getCompanionTexture() const { return m_companion; }
        void setCompanionTexture(PTexture* companion) { m_companion = companion; }

        // The size of mip level 0 in pixels and the number of mip levels; 0 while unknown.
        void setSize(uint32_t width, uint32_t height, uint32_t mipCount);
        // The size at a mip level: level 0 halved per level, at least 1; 0 when the size is unknown or
        // the level is past the last one.
        uint32_t getWidth(uint32_t mip = 0) const { return mipSize(m_width, mip); }
        uint32_t getHeight(uint32_t mip = 0) const { return mipSize(m_height, mip); }
        uint32_t getMipCount() const { return m_mipCount; }

    private:
        uint32_t mipSize(uint32_t size, uint32_t mip) const
        {
            if (size == 0 || mip >= m_mipCount || mip >= 32)
                return 0;
            const uint32_t scaled = size >> mip;
            return scaled == 0 ? 1 : scaled;
        }

        PTexture* m_companion = nullptr;
        uint32_t m_width = 0;
        uint32_t m_height = 0;
        uint32_t m_mipCount = 0;
    };

    class DAZE_API PCubeMapTexture : public PTexture
    {
    public:
        // "CUBEMAPTEXTURE", derived from "TEXTURE".
        static PElement s_element;

        PCubeMapTexture(PDatabase* database, const char* name);
        static PObject* s_create(PFreeList* pool, PElement* element, PDatabase* database, const char* name);

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;
    };
}
