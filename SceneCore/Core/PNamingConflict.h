// PNamingConflict: records that an object read from a file could not keep its name: the name read
// from the file and the name the object was given instead.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PObject.h"

namespace DAZE
{
    class DAZE_API PNamingConflict : public PObject
    {
    public:
        static PElement s_element;
        static int32_t s_currentNameAttributeId;
        static int32_t s_originalNameAttributeId;

        PNamingConflict(PDatabase* database, const char* name);
        ~PNamingConflict() override;
        static PObject* s_create(PFreeList* pool, PElement* element, PDatabase* database, const char* name);

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;

        // Replace the name with a copy in the string heap, or clear it (null). 13 when the heap refuses.
        PResult setCurrentName(const char* name);
        PResult setOriginalName(const char* name);
        const char* getCurrentName() const { return m_currentName; }
        const char* getOriginalName() const { return m_originalName; }
        // The objects the two names name in the conflict's database.
        PObject* getCurrentObject() const;
        PObject* getOriginalObject() const;

        // Both names are required (9 when one is missing or its attribute is not registered as
        // text); then the record takes a free name made from "NamingConflict".
        PResult load(PParser* parser) override;
        // "currentName" and "originalName", then the PObject attributes.
        PResult save(PParser* writer) override;
        // A conflict record is not cloned: 9.
        PResult cloneInto(PObject* clone, PLinkHandler* handler) override;

    private:
        static PResult replace(char*& slot, const char* name);
        char* m_currentName = nullptr;
        char* m_originalName = nullptr;
    };
}
