// The random sound item's element type and factory.
#include "Engine/Sound/SoundMain/smaRandomSoundBankItem.h"

namespace Korrin
{
    int32_t smaRandomSoundBankItem::s_attributeIds[kAttributeCount] = {};

    namespace
    {
        DAZE::PAttributeDefinition s_attributes[smaRandomSoundBankItem::kAttributeCount] = {
            {"minDelay", &smaRandomSoundBankItem::s_attributeIds[0], DAZE::PAT_FLOAT},
            {"maxDelay", &smaRandomSoundBankItem::s_attributeIds[1], DAZE::PAT_FLOAT},
            {"overlapSounds", &smaRandomSoundBankItem::s_attributeIds[2], DAZE::PAT_INT32},
            {"spawnRadiusMin", &smaRandomSoundBankItem::s_attributeIds[3], DAZE::PAT_FLOAT},
            {"spawnRadiusMax", &smaRandomSoundBankItem::s_attributeIds[4], DAZE::PAT_FLOAT},
            {"spawnAngleMin", &smaRandomSoundBankItem::s_attributeIds[5], DAZE::PAT_FLOAT},
            {"spawnAngleMax", &smaRandomSoundBankItem::s_attributeIds[6], DAZE::PAT_FLOAT},
            {"nightDayChannel", &smaRandomSoundBankItem::s_attributeIds[7], DAZE::PAT_INT32},
            {"soundEntryCount", &smaRandomSoundBankItem::s_attributeIds[8], DAZE::PAT_INT32},
        };
    }

    DAZE::PElement smaRandomSoundBankItem::s_element("RANDOMSOUNDBANKITEM", &smaRandomSoundBankItem::s_create, &DAZE::PObject::s_element,
                                                     s_attributes, kAttributeCount, 0, sizeof(smaRandomSoundBankItem));

    smaRandomSoundBankItem::smaRandomSoundBankItem(DAZE::PDatabase* database, const char* name) : DAZE::PObject(database, name) {}

    DAZE::PObject* smaRandomSoundBankItem::s_create(DAZE::PFreeList* pool, DAZE::PElement*, DAZE::PDatabase* database, const char* name)
    {
        return new (pool) smaRandomSoundBankItem(database, name);
    }

    DAZE::PElement* smaRandomSoundBankItem::getElement() const { return &s_element; }

    bool smaRandomSoundBankItem::isTypeOf(const DAZE::PElement* element) const { return s_element.isTypeOf(element); }
}
