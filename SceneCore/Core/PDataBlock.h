// PDataBlock: a block of vertex or other stream data bound to the render device.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PRenderDeviceBound.h"

namespace DAZE
{
    class DAZE_API PDataBlock : public PRenderDeviceBound
    {
    public:
        // "DATABLOCK", derived from "RENDERINTERFACEBOUND".
        static PElement s_element;

        PDataBlock(PDatabase* database, const char* name);
        static PObject* s_create(PFreeList* pool, PElement* element, PDatabase* database, const char* name);

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;

        // The block's label: "PDataBlock" from construction; owners that sort their blocks retag them
        // with a text that lives as long as the block (a string literal).
        const char* getLabel() const { return m_label; }
        void setLabel(const char* label) { m_label = label; }

    private:
        const char* m_label = "PDataBlock";
    };
}
