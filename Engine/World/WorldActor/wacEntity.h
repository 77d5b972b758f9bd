// wacEntity: a thing of the world, a scene object with a root node that places it in the scene graph,
// an ordered chain of components and, optionally, the game object that the game module binds to it.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"
#include "Game/GameCore/ginGameObjectHandle.h"
#include "SceneCore/Core/PObject.h"

namespace DAZE
{
    class PFreeList;
    class PMatrix4;
    class PNode;
}

namespace Korrin
{
    class wacComponent;

    class KORRIN_API wacEntity : public DAZE::PObject
    {
    public:
        // "ACTOR"; registered without its scene-file name until the entity reads its attributes.
        static DAZE::PElement s_element;

        wacEntity(DAZE::PDatabase* database, const char* name);
        // Detaches every component (the components stay objects of their database).
        ~wacEntity() override;
        static DAZE::PObject* s_create(DAZE::PFreeList* pool, DAZE::PElement* element, DAZE::PDatabase* database, const char* name);

        DAZE::PElement* getElement() const override;
        bool isTypeOf(const DAZE::PElement* element) const override;

        // Appends the component at the tail of the chain, taking it from another entity first. False
        // for null, for a component of another database, and for this entity's own components.
        bool addComponent(wacComponent* component);
        // False when the component is not in this entity's chain.
        bool removeComponent(wacComponent* component);
        // The first component in chain order of that element type or a derived one, or null.
        wacComponent* getComponent(const DAZE::PElement* element) const;
        wacComponent* getFirstComponent() const { return m_firstComponent; }
        wacComponent* getNextComponent(const wacComponent* component) const;

        // The entity does not own its root node.
        void setRootNode(DAZE::PNode* node) { m_rootNode = node; }
        DAZE::PNode* getRootNode() const { return m_rootNode; }

        // The game-object query: false without a game object, else the game module's answer (false
        // while no game module is loaded).
        virtual bool queryGameObject() const;

        // ---- The game-facing part ----
        // The address of the stored handle of the game object bound to the entity (empty when none).
        ginGameObjectHandle* getGameObjectHandle() { return &m_gameObject; }
        const ginGameObjectHandle* getGameObjectHandle() const { return &m_gameObject; }
        // The root node's world matrix as last computed, or a shared identity matrix without root node.
        const DAZE::PMatrix4& getWorldMatrix() const;

    private:
        DAZE::PNode* m_rootNode = nullptr;
        ginGameObjectHandle m_gameObject;
        wacComponent* m_firstComponent = nullptr;
    };
}
