// The naming-conflict record.
#include "SceneCore/Core/PNamingConflict.h"

#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PParser.h"
#include "SceneCore/Core/PStringHeap2.h"

#include <cstring>

namespace DAZE
{
    int32_t PNamingConflict::s_currentNameAttributeId = 0;
    int32_t PNamingConflict::s_originalNameAttributeId = 0;

    namespace
    {
        PAttributeDefinition s_conflictAttributes[] = {
            {"currentName", &PNamingConflict::s_currentNameAttributeId, PAT_STRING},
            {"originalName", &PNamingConflict::s_originalNameAttributeId, PAT_STRING},
        };
    }

    PElement PNamingConflict::s_element("NAMINGCONFLICT", &PNamingConflict::s_create, &PObject::s_element, s_conflictAttributes, 2, 0);

    PNamingConflict::PNamingConflict(PDatabase* database, const char* name) : PObject(database, name) {}

    PNamingConflict::~PNamingConflict()
    {
        replace(m_currentName, nullptr);
        replace(m_originalName, nullptr);
    }

    PObject* PNamingConflict::s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
    {
        return new (pool) PNamingConflict(database, name);
    }

    PElement* PNamingConflict::getElement() const { return &s_element; }

    bool PNamingConflict::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    PResult PNamingConflict::replace(char*& slot, const char* name) { return PStringHeap2::s_replaceText(slot, name, "PNamingConflict", __LINE__); }

    PResult PNamingConflict::setCurrentName(const char* name) { return replace(m_currentName, name); }

    PResult PNamingConflict::setOriginalName(const char* name) { return replace(m_originalName, name); }

    PObject* PNamingConflict::getCurrentObject() const { return getDatabase()->link(m_currentName); }

    PObject* PNamingConflict::getOriginalObject() const { return getDatabase()->link(m_originalName); }

    PResult PNamingConflict::load(PParser* parser)
    {
        const char* current = nullptr;
        const char* original = nullptr;
        for (const int32_t id : {s_currentNameAttributeId, s_originalNameAttributeId})
        {
            const PAttributeDefinition* definition = PElement::s_getAttribute(id);
            if (definition == nullptr || definition->type != PAT_STRING)
                return PE_FUNCTION_FAILED;
        }
        if (!parser->getAttribute(s_currentNameAttributeId, &current) || current == nullptr)
            return PE_FUNCTION_FAILED;
        if (!parser->getAttribute(s_originalNameAttributeId, &original) || original == nullptr)
            return PE_FUNCTION_FAILED;
        // Both texts live in the parser's slots until the next element: copy them first.
        PResult result = setCurrentName(current);
        if (result == PE_NO_ERROR)
            result = setOriginalName(original);
        if (result != PE_NO_ERROR)
            return result;
        PDatabaseUniqueNameHelper unique(getDatabase(), "NamingConflict");
        return unique.getName() != nullptr ? PObject::setName(unique) : PE_RESOURCE_UNAVAILABLE;
    }

    PResult PNamingConflict::save(PParser* writer)
    {
        PResult result = writer->writeAttribute(s_currentNameAttributeId, PAT_STRING, m_currentName != nullptr ? m_currentName : "");
        if (result == PE_NO_ERROR)
            result = writer->writeAttribute(s_originalNameAttributeId, PAT_STRING, m_originalName != nullptr ? m_originalName : "");
        if (result == PE_NO_ERROR)
            result = PObject::save(writer);
        return result;
    }

    PResult PNamingConflict::cloneInto(PObject*, PLinkHandler*) { return PE_FUNCTION_FAILED; }
}
