// PFakeLinkProxy: a placeholder scene object that occupies a name in a database and carries the
// two name texts of a link target that is not resolved through the link resolver. It reads, writes
// and clones only its PObject part.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PObject.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PFakeLinkProxy : public PObject
    {
    public:
        static PElement s_element;
        // Bytes of each name text, terminator included.
        static constexpr uint32_t kNameSize = 256;
        // Objects per pool block.
        static constexpr uint32_t kInstancesPerBlock = 20;

        PFakeLinkProxy(PDatabase* database, const char* name);
        ~PFakeLinkProxy() override;
        static PObject* s_create(PFreeList* pool, PElement* element, PDatabase* database, const char* name);
        // Start-up: objects of this type come from pools of 20.
        static void s_enablePooledAllocation();

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;

        // Copies the text in lower case (C locale), at most 255 characters; empty for null.
        void setLowerCaseName(const char* text);
        // Copies the text, at most 255 characters; empty for null. The object's own name is set
        // through PObject::setName.
        void setName(const char* text);

        bool getFlag() const { return m_flag; }
        const char* getLowerCaseName() const { return m_lowerCaseName; }
        const char* getFakeName() const { return m_name; }

    private:
        bool m_flag = true;
        char m_lowerCaseName[kNameSize];
        char m_name[kNameSize];
    };
}
