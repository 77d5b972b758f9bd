// Link handlers: the default handler and the name-based handler of the scene file readers.
#include "SceneCore/Core/PLinkHandler.h"

#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkProxy.h"
#include "SceneCore/Core/PObject.h"

namespace DAZE
{
    PLinkHandlerLinkResolver PLinkHandlerLinkResolver::s_singleton;

    PLinkHandler::~PLinkHandler() { m_value = 0; }

    PResult PLinkHandler::addClonedObject(PObject*, PObject*) { return PE_NO_ERROR; }

    PObject* PLinkHandler::cloneObject(PObject* object, PDatabase* database, const char* name)
    {
        return object != nullptr ? object->cloneToDatabase(database, this, nullptr, name) : nullptr;
    }

    PResult PLinkHandlerLinkResolver::link(PLinkProxyBase* proxy, PObject* owner, PObject* target)
    {
        if (owner == nullptr || proxy == nullptr)
            return PE_NULL_POINTER;
        if (proxy->get() == target)
            return PE_NO_ERROR;
        // The link the proxy held goes first, with its dependency references.
        PObject::clearLink(owner, proxy);
        proxy->set(target);
        if (target != nullptr)
        {
            PDatabase* own = owner->getDatabase();
            PDatabase* other = target->getDatabase();
            if (own != nullptr && other != nullptr && own != other)
            {
                PResult result = own->addDependency(other->getId());
                if (result == PE_NO_ERROR)
                    result = other->addDependent(own->getId());
                if (result != PE_NO_ERROR)
                    return result;
            }
        }
        return PE_NO_ERROR;
    }

    PLinkResolverLoadHandler::~PLinkResolverLoadHandler() = default;

    PResult PLinkResolverLoadHandler::link(PObject* requester, const char* targetName, PLinkProxyBase* proxy)
    {
        if (requester == nullptr || targetName == nullptr || proxy == nullptr)
            return PE_NULL_POINTER;
        const char* name = targetName[0] == '#' ? targetName + 1 : targetName;
        PObject* target = requester->getDatabase()->link(name);
        if (target == nullptr)
            return PE_NO_ERROR;
        if (!target->isTypeOf(proxy->getTargetElement()))
            return PE_WRONG_TYPE;
        return PLinkHandlerLinkResolver::s_singleton.link(proxy, requester, target);
    }
}
