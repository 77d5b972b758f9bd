// Animations and animation sets.
#include "SceneCore/Core/PAnimationBase.h"

#include "Platform/RenderDevice/pltRenderDevice.h"

namespace DAZE
{
    // The class holds only what binding uses, so it takes no element name: a scene file's element of
    // this kind is not read into it until the class reads and writes its own attributes.
    PElement PAnimationBase::s_element(nullptr, nullptr, &PObject::s_element, nullptr, 0, 0);
    PElement PAnimationHierarchyNode::s_element(nullptr, nullptr, &PObject::s_element, nullptr, 0, 0);
    PElement PAnimationSet::s_element(nullptr, &PAnimationSet::s_create, &PAnimationHierarchyNode::s_element, nullptr, 0, 0);

    PAnimationBase::PAnimationBase(PDatabase* database, const char* name) : PObject(database, name) {}

    PAnimationBase::~PAnimationBase() { releaseDeviceData(); }

    PElement* PAnimationBase::getElement() const { return &s_element; }

    bool PAnimationBase::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    void PAnimationBase::releaseDeviceData()
    {
        void* data = m_deviceData;
        m_deviceData = nullptr;
        Platform::renderDeviceReleaseResource(Platform::kPltResourceAnimation, this, data);
    }

    PAnimationHierarchyNode::PAnimationHierarchyNode(PDatabase* database, const char* name) : PObject(database, name) {}

    PElement* PAnimationHierarchyNode::getElement() const { return &s_element; }

    bool PAnimationHierarchyNode::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    PAnimationSet::PAnimationSet(PDatabase* database, const char* name) : PAnimationHierarchyNode(database, name) {}

    PObject* PAnimationSet::s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
    {
        return new (pool) PAnimationSet(database, name);
    }

    PElement* PAnimationSet::getElement() const { return &s_element; }

    bool PAnimationSet::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }
}
