// The viewport-parameters object and its process-wide instance.
#include "Engine/Appli/AppliInterface/appViewportParameters.h"
#include "Engine/Appli/AppliMain/amaMainThread.h"

#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/Display/DisplayRender/dreViewOutputProperties.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"

namespace Korrin
{
    namespace
    {
        // The single instance; read and written on the main thread only.
        appViewportParameters* s_viewportParameters = nullptr;
    }

    DAZE::PElement appViewportParameters::s_element("ViewParameters", &appViewportParameters::s_create, &dreViewOutputProperties::s_element,
                                                    nullptr, 0, 0, sizeof(appViewportParameters));
    const void* appViewportParameters::s_reflectedClass = nullptr;
    uint32_t appViewportParameters::s_reflectedClassId = 0;

    appViewportParameters::appViewportParameters(DAZE::PDatabase* database, const char* name)
        : dreViewOutputRenderParameters(database, name)
    {
    }

    appViewportParameters::~appViewportParameters()
    {
        // The internal database deletes its objects when the scene core stops: a later request then
        // makes a new object instead of handing out this one.
        if (s_viewportParameters == this)
            s_viewportParameters = nullptr;
    }

    DAZE::PObject* appViewportParameters::s_create(DAZE::PFreeList* pool, DAZE::PElement*, DAZE::PDatabase* database, const char* name)
    {
        return new (pool) appViewportParameters(database, name);
    }

    DAZE::PElement* appViewportParameters::getElement() const { return &s_element; }

    bool appViewportParameters::isTypeOf(const DAZE::PElement* element) const { return s_element.isTypeOf(element); }

    DAZE::PResult appViewportParameters::cloneInto(DAZE::PObject* clone, DAZE::PLinkHandler* handler)
    {
        return dreViewOutputRenderParameters::cloneInto(clone, handler);
    }

    const void* appViewportParameters::getReflectedClass() const { return s_reflectedClass; }

    uint32_t appViewportParameters::getReflectedClassId() const { return s_reflectedClassId; }

    DAZE::PObject* appViewportParameters::clone(DAZE::PDatabase* database, DAZE::PResult* result)
    {
        return DAZE::PObject::clone(database, result);
    }

    appViewportParameters* getViewportParameters()
    {
        if (!amaIsMainThread())
            return nullptr;
        if (s_viewportParameters != nullptr)
            return s_viewportParameters;
        DAZE::PDatabase* database = DAZE::PDatabase::s_getInternalDatabasePointer();
        database->getLock().writeLock();
        DAZE::PDatabaseUniqueNameHelper name(database, appViewportParameters::kBaseName);
        DAZE::PObject* object =
            name.getName() != nullptr ? database->createObject(&appViewportParameters::s_element, name.getName(), nullptr) : nullptr;
        if (object != nullptr && (object->getName() == nullptr || database->addObject(object) != DAZE::PE_NO_ERROR))
        {
            delete object;
            object = nullptr;
        }
        database->getLock().releaseWriteLock();
        s_viewportParameters = static_cast<appViewportParameters*>(object);
        return s_viewportParameters;
    }
}
