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

    private:
        PTexture* m_companion = nullptr;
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
