// PAnimationBase: the base of animations, which may hold data on the render device; and the
// animation hierarchy node with its animation set kind.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PObject.h"

namespace DAZE
{
    class DAZE_API PAnimationBase : public PObject
    {
    public:
        // "ANIMATIONBASE", derived from the scene object; not created by name.
        static PElement s_element;

        PAnimationBase(PDatabase* database, const char* name);
        // Releases the device data.
        ~PAnimationBase() override;

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;

        // The animation's data on the render device, or null.
        void* getDeviceData() const { return m_deviceData; }
        void setDeviceData(void* data) { m_deviceData = data; }
        // Gives the device data back to the device and clears it.
        void releaseDeviceData();

    private:
        void* m_deviceData = nullptr;
    };

    class DAZE_API PAnimationHierarchyNode : public PObject
    {
    public:
        // "ANIMATIONHIERARCHYNODE", derived from the scene object; not created by name.
        static PElement s_element;

        PAnimationHierarchyNode(PDatabase* database, const char* name);

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;
    };

    class DAZE_API PAnimationSet : public PAnimationHierarchyNode
    {
    public:
        // "ANIMATIONSET", derived from "ANIMATIONHIERARCHYNODE".
        static PElement s_element;

        PAnimationSet(PDatabase* database, const char* name);
        static PObject* s_create(PFreeList* pool, PElement* element, PDatabase* database, const char* name);

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;
    };
}
