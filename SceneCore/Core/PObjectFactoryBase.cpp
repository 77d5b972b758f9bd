// The create function of reflected scene classes.
#include "SceneCore/Core/PObjectFactoryBase.h"

#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PObject.h"

namespace DAZE
{
    PObject* PObjectFactoryBase::createPObject(PElement* element, const SFactoryContext* context)
    {
        if (context == nullptr || context->record == nullptr || context->record->database == nullptr)
            return nullptr;
        return context->record->database->createObject(element, PObject::getObjectBeingLoadedName(), nullptr);
    }
}
