// PBase: the root of every scene-core class that has an element type (scene objects, the database,
// the file parsers, link requests). It holds nothing but its virtual table.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

namespace DAZE
{
    class PElement;

    class DAZE_API PBase
    {
    public:
        // The root element type: no name, no parent.
        static PElement s_element;

        PBase() = default;
        PBase(const PBase&) = default;
        PBase& operator=(const PBase&) = default;

        // The class's element type (its static s_element).
        virtual PElement* getElement() const;
        // True when the class's element type is the given type or derives from it.
        virtual bool isTypeOf(const PElement* element) const;
        virtual ~PBase();
    };
}
