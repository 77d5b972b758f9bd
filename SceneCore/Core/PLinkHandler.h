// Link handlers: an object does not set a link to another object itself but asks a handler.
// PLinkHandlerLinkResolver passes links to the link resolver, PLinkHandlerDirect sets them on the
// spot, and PCloneLinkHandler defers the links of a tree being cloned until every clone exists.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace DAZE
{
    class PCloneLinkRequestBase;
    class PDatabase;
    class PElement;
    class PFreeList;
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

        uintptr_t getValue() const { return m_value; }

    protected:
        uintptr_t m_value = 0;
    };

    // The default handler: every link goes to PLinkResolver::requestLink.
    class DAZE_API PLinkHandlerLinkResolver : public PLinkHandler
    {
    public:
        static PLinkHandlerLinkResolver s_singleton;
        PResult link(PLinkProxyBase* proxy, PObject* owner, PObject* target) override;
    };

    // Sets each link on the spot through the proxy, without the resolver and without dependency
    // records: for copies of one object's contents into another existing object.
    class PLinkHandlerDirect : public PLinkHandler
    {
    public:
        static PLinkHandlerDirect s_singleton;
        // Always 0.
        PResult link(PLinkProxyBase* proxy, PObject* owner, PObject* target) override;
    };

    // What object was cloned into which.
    struct PClonedObjectRecord
    {
        PClonedObjectRecord* next;
        PObject* source;
        PObject* clone;
    };

    // The handler of a tree being cloned from one database into another: links to objects of the
    // source database wait until the clone is complete and then point at the clones of their targets.
    class DAZE_API PCloneLinkHandler : public PLinkHandler
    {
    public:
        static constexpr uint32_t kRecordsPerBlock = 100;

        PCloneLinkHandler(PDatabase* source, PDatabase* target);
        ~PCloneLinkHandler() override;

        PResult link(PLinkProxyBase* proxy, PObject* owner, PObject* target) override;
        PResult addClonedObject(PObject* source, PObject* clone) override;
        PObject* cloneObject(PObject* object, PDatabase* database, const char* name) override;
        // Whether a target of this type is cloned along with the objects that link to it.
        virtual bool shouldClone(const PElement* element) = 0;

        // Points every deferred link at the clone of its target, then runs every clone's fix-up.
        PResult resolveLinks();

        void setCloning(bool cloning) { m_cloning = cloning ? 1 : 0; }
        bool isCloning() const { return m_cloning != 0; }
        PDatabase* getSourceDatabase() const { return m_source; }
        PDatabase* getTargetDatabase() const { return m_target; }
        // A database clone makes its target after the context: the clone records it here.
        void setTargetDatabase(PDatabase* target) { m_target = target; }
        // The clone recorded for an object; null when none.
        PObject* findClone(const PObject* source) const;
        uint32_t getPendingCount() const;

    private:
        PFreeList* m_records;
        PDatabase* m_source;
        PDatabase* m_target;
        PCloneLinkRequestBase* m_pending = nullptr;
        PClonedObjectRecord* m_first = nullptr;
        PClonedObjectRecord* m_last = nullptr;
        uint8_t m_cloning = 0;
    };
}
