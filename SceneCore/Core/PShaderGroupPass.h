// PShaderGroupPass: one pass of a shader group, bound to the render device; and PShaderGroup, the
// scene object that owns the passes.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PRenderDeviceBound.h"

namespace DAZE
{
    class DAZE_API PShaderGroup : public PObject
    {
    public:
        // "SHADERGROUP", derived from the scene object.
        static PElement s_element;

        PShaderGroup(PDatabase* database, const char* name);
        static PObject* s_create(PFreeList* pool, PElement* element, PDatabase* database, const char* name);

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;
    };

    class DAZE_API PShaderGroupPass : public PRenderDeviceBound
    {
    public:
        // "SHADERGROUPPASS", derived from "RENDERINTERFACEBOUND".
        static PElement s_element;

        PShaderGroupPass(PDatabase* database, const char* name);
        static PObject* s_create(PFreeList* pool, PElement* element, PDatabase* database, const char* name);

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;

        // The shader group the pass belongs to, or null.
        PShaderGroup* getOwner() const { return m_owner; }
        void setOwner(PShaderGroup* owner) { m_owner = owner; }

    private:
        PShaderGroup* m_owner = nullptr;
    };
}
