// Link handlers: an object does not set a link to another object itself but asks a handler.
// PLinkHandlerLinkResolver is the default handler; PLinkResolverLoadHandler links by name while a
// scene file is read.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace DAZE
{
    class PDatabase;
    class PLinkProxyBase;
    class PObject;

    class DAZE_API PLinkHandler
    {
    public:
        PLinkHandler() = default;
        PLinkHandler(const PLinkHandler&) = delete;
        PLinkHandler& operator=(const PLinkHandler&) = delete;
        virtual ~PLinkHandler();

        // Links the proxy owned by an object to a target.
        virtual PResult link(PLinkProxyBase* proxy, PObject* owner, PObject* target) = 0;
        // Told that source was cloned into clone; 0 here.
        virtual PResult addClonedObject(PObject* source, PObject* clone);
        // Clones the object into the database with this handler.
        virtual PObject* cloneObject(PObject* object, PDatabase* database, const char* name);

    protected:
        uintptr_t m_value = 0;
    };

    // The default handler: sets the link and, for a target in another database, records the
    // dependency both ways (the dependent database holds a reference on its target).
    class DAZE_API PLinkHandlerLinkResolver : public PLinkHandler
    {
    public:
        static PLinkHandlerLinkResolver s_singleton;
        PResult link(PLinkProxyBase* proxy, PObject* owner, PObject* target) override;
    };

    // The link handler of the scene file readers: links by the name of the target. A name
    // beginning with '#' names an object of the requesting object's database by the rest of the text.
    class DAZE_API PLinkResolverLoadHandler
    {
    public:
        PLinkResolverLoadHandler() = default;
        PLinkResolverLoadHandler(const PLinkResolverLoadHandler&) = delete;
        PLinkResolverLoadHandler& operator=(const PLinkResolverLoadHandler&) = delete;
        virtual ~PLinkResolverLoadHandler();
        // A target that is not there yet leaves the proxy empty (result 0).
        virtual PResult link(PObject* requester, const char* targetName, PLinkProxyBase* proxy);
    };
}
