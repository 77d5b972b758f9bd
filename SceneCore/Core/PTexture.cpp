// Textures bound to the render device.
#include "SceneCore/Core/PTexture.h"

#include "Platform/RenderDevice/pltRenderDevice.h"

namespace DAZE
{
    // The class holds only what binding uses, so it takes no element name: a scene file's element of
    // this kind is not read into it until the class reads and writes its own attributes.
    PElement PTexture::s_element(nullptr, &PTexture::s_create, &PRenderDeviceBound::s_element, nullptr, 0, 0);
    PElement PCubeMapTexture::s_element(nullptr, &PCubeMapTexture::s_create, &PTexture::s_element, nullptr, 0, 0);

    PTexture::PTexture(PDatabase* database, const char* name) : PRenderDeviceBound(database, name, Platform::kPltResourceTexture)
    {
        setFlags(uint16_t(getFlags() | FLAG_DISCARD_LOCAL_AFTER_BIND));
    }

    PObject* PTexture::s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
    {
        return new (pool) PTexture(database, name);
    }

    PElement* PTexture::getElement() const { return &s_element; }

    bool PTexture::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    PCubeMapTexture::PCubeMapTexture(PDatabase* database, const char* name) : PTexture(database, name) {}

    PObject* PCubeMapTexture::s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
    {
        return new (pool) PCubeMapTexture(database, name);
    }

    PElement* PCubeMapTexture::getElement() const { return &s_element; }

    bool PCubeMapTexture::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    void PTexture::setSize(uint32_t width, uint32_t height, uint32_t mipCount)
    {
        m_width = width;
        m_height = height;
        m_mipCount = width == 0 || height == 0 ? 0 : (mipCount == 0 ? 1 : mipCount);
    }
}
