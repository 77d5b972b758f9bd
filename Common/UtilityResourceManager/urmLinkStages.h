// urmLoadListener: the link handler that a database load hands every link attribute to while the
// resource link resolver parses it. Links inside the database resolve at once or wait for the
// internal stage; links to other databases wait for the outgoing stage.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/UtilityResourceManager/urmLinkResolver.h"
#include "SceneCore/Core/PLinkResolver.h"

namespace Korrin
{
    class CC_API urmLoadListener : public DAZE::PLinkResolverLoadHandler
    {
    public:
        explicit urmLoadListener(urmDatabaseRecord* record);
        ~urmLoadListener() override;

        // 1 without object, text or proxy; 0 for an empty text (nothing filed); 13 when no request can
        // be made; else 0.
        virtual DAZE::PResult onLink(DAZE::PObject* object, const char* linkText, DAZE::PLinkProxyBase* proxy);
        DAZE::PResult link(DAZE::PObject* requester, const char* targetName, DAZE::PLinkProxyBase* proxy) override;

        urmDatabaseRecord* getRecord() const { return m_record; }

    private:
        urmDatabaseRecord* m_record;
        urmLoadCallback m_beforeLoad;
        urmLoadCallback m_afterLoad;
    };
}
