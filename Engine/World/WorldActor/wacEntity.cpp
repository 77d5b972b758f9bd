// Entities: the root node, the component chain and the link to the game object.
#include "Engine/World/WorldActor/wacEntity.h"

#include "Engine/World/WorldActor/wacComponent.h"
#include "Engine/World/WorldGame/wgaGameManager.h"
#include "Game/GameCore/gcoGameInterface.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PNode.h"

namespace Korrin
{
    DAZE::PElement wacEntity::s_element(nullptr, &wacEntity::s_create, &DAZE::PObject::s_element, nullptr, 0, 0);

    wacEntity::wacEntity(DAZE::PDatabase* database, const char* name) : DAZE::PObject(database, name) {}

    wacEntity::~wacEntity()
    {
        while (m_firstComponent != nullptr)
            removeComponent(m_firstComponent);
    }

    DAZE::PObject* wacEntity::s_create(DAZE::PFreeList* pool, DAZE::PElement*, DAZE::PDatabase* database, const char* name)
    {
        return new (pool) wacEntity(database, name);
    }

    DAZE::PElement* wacEntity::getElement() const { return &s_element; }

    bool wacEntity::isTypeOf(const DAZE::PElement* element) const { return s_element.isTypeOf(element); }

    bool wacEntity::addComponent(wacComponent* component)
    {
        if (component == nullptr || component->getDatabase() != getDatabase() || component->m_entity == this)
            return false;
        if (component->m_entity != nullptr)
            component->m_entity->removeComponent(component);
        wacComponent** tail = &m_firstComponent;
        while (*tail != nullptr)
            tail = &(*tail)->m_nextComponent;
        *tail = component;
        component->m_nextComponent = nullptr;
        component->m_entity = this;
        return true;
    }

    bool wacEntity::removeComponent(wacComponent* component)
    {
        if (component == nullptr || component->m_entity != this)
            return false;
        for (wacComponent** link = &m_firstComponent; *link != nullptr; link = &(*link)->m_nextComponent)
        {
            if (*link == component)
            {
                *link = component->m_nextComponent;
                component->m_nextComponent = nullptr;
                component->m_entity = nullptr;
                return true;
            }
        }
        return false;
    }

    wacComponent* wacEntity::getComponent(const DAZE::PElement* element) const
    {
        for (wacComponent* component = m_firstComponent; component != nullptr; component = component->getNextComponent())
            if (component->isTypeOf(element))
                return component;
        return nullptr;
    }

    wacComponent* wacEntity::getNextComponent(const wacComponent* component) const
    {
        return component != nullptr && component->getEntity() == this ? component->getNextComponent() : nullptr;
    }

    bool wacEntity::queryGameObject() const
    {
        if (!m_gameObject.isValid())
            return false;
        gcoGameInterface* game = wgaGameManager::s_getGameInterface();
        return game != nullptr && game->objectFlagQuery3(static_cast<gcoGameObject*>(m_gameObject.getPtr()));
    }

    const DAZE::PMatrix4& wacEntity::getWorldMatrix() const
    {
        static const DAZE::PMatrix4 s_identity = DAZE::PMatrix4::identity();
        return m_rootNode != nullptr ? m_rootNode->getGlobalMatrix() : s_identity;
    }
}
