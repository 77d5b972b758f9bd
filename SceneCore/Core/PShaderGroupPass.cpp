// Shader groups and their device-bound passes.
#include "SceneCore/Core/PShaderGroupPass.h"

#include "Platform/RenderDevice/pltRenderDevice.h"

namespace DAZE
{
    // The class holds only what binding uses, so it takes no element name: a scene file's element of
    // this kind is not read into it until the class reads and writes its own attributes.
    PElement PShaderGroup::s_element(nullptr, &PShaderGroup::s_create, &PObject::s_element, nullptr, 0, 0);
    PElement PShaderGroupPass::s_element(nullptr, &PShaderGroupPass::s_create, &PRenderDeviceBound::s_element, nullptr, 0, 0);

    PShaderGroup::PShaderGroup(PDatabase* database, const char* name) : PObject(database, name) {}

    PObject* PShaderGroup::s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
    {
        return new (pool) PShaderGroup(database, name);
    }

    PElement* PShaderGroup::getElement() const { return &s_element; }

    bool PShaderGroup::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    PShaderGroupPass::PShaderGroupPass(PDatabase* database, const char* name)
        : PRenderDeviceBound(database, name, Platform::kPltResourceShaderGroupPass)
    {
    }

    PObject* PShaderGroupPass::s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
    {
        return new (pool) PShaderGroupPass(database, name);
    }

    PElement* PShaderGroupPass::getElement() const { return &s_element; }

    bool PShaderGroupPass::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }
}
