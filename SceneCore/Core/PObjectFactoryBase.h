// PObjectFactoryBase: the create function through which reflected scene classes make their objects
// in the database that the reflection reader loads into.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

namespace DAZE
{
    class PDatabase;
    class PElement;
    class PObject;

    class DAZE_API PObjectFactoryBase
    {
    public:
        // The record the factory context's first member points to; its first member is the target database.
        struct SDatabaseRecord
        {
            PDatabase* database;
        };
        // What the reflection reader passes to a create function.
        struct SFactoryContext
        {
            SDatabaseRecord* record;
        };

        // Creates an object of the element in the context's database under the name of the object
        // being loaded; null without a database record or database, or when creation fails.
        static PObject* createPObject(PElement* element, const SFactoryContext* context);
    };
}
