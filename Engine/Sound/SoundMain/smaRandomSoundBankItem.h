// smaRandomSoundBankItem: the random sound item of a sound bank ("RANDOMSOUNDBANKITEM"), a scene object
// that describes how a zone's random sounds are spawned around the listener. The element type is
// registered with the scene core from static initialisation on, and the application orders it after
// its siblings in the listable table.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PObject.h"

#include <cstdint>

namespace DAZE
{
    class PDatabase;
    class PFreeList;
}

namespace Korrin
{
    class KORRIN_API smaRandomSoundBankItem : public DAZE::PObject
    {
    public:
        // "RANDOMSOUNDBANKITEM", parent the base element of scene objects, with a factory and nine
        // attributes.
        static DAZE::PElement s_element;
        static constexpr int32_t kAttributeCount = 9;
        // Global ids of "minDelay", "maxDelay", "overlapSounds", "spawnRadiusMin", "spawnRadiusMax",
        // "spawnAngleMin", "spawnAngleMax", "nightDayChannel" and "soundEntryCount", in that order.
        static int32_t s_attributeIds[kAttributeCount];

        smaRandomSoundBankItem(DAZE::PDatabase* database, const char* name);
        // The element's factory: the object from the database's pool of the type, or from the core
        // allocator.
        static DAZE::PObject* s_create(DAZE::PFreeList* pool, DAZE::PElement* element, DAZE::PDatabase* database, const char* name);

        DAZE::PElement* getElement() const override;
        bool isTypeOf(const DAZE::PElement* element) const override;

        // The item's description: seconds between two spawns, distance and angle of a spawn from the
        // listener, whether sounds may overlap, the night-day channel and the number of entries.
        float minDelay = 0.0f;
        float maxDelay = 0.0f;
        float spawnRadiusMin = 0.0f;
        float spawnRadiusMax = 0.0f;
        float spawnAngleMin = 0.0f;
        float spawnAngleMax = 0.0f;
        uint8_t overlapSounds = 0;
        uint32_t nightDayChannel = 0;
        uint32_t entryCount = 0;
    };
}
