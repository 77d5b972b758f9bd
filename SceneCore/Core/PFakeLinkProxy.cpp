// The fake link proxy.
#include "SceneCore/Core/PFakeLinkProxy.h"

#include "SceneCore/Core/PElement.h"

#include <cstring>

namespace DAZE
{
    PElement PFakeLinkProxy::s_element("PFAKELINKPROXY", &PFakeLinkProxy::s_create, &PObject::s_element, nullptr, 0, 0);

    PFakeLinkProxy::PFakeLinkProxy(PDatabase* database, const char* name) : PObject(database, name)
    {
        m_lowerCaseName[0] = '\0';
        m_name[0] = '\0';
    }

    PFakeLinkProxy::~PFakeLinkProxy() = default;

    PObject* PFakeLinkProxy::s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
    {
        return new (pool) PFakeLinkProxy(database, name);
    }

    void PFakeLinkProxy::s_enablePooledAllocation() { s_element.enablePooledAllocation(sizeof(PFakeLinkProxy), kInstancesPerBlock); }

    PElement* PFakeLinkProxy::getElement() const { return &s_element; }

    bool PFakeLinkProxy::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    void PFakeLinkProxy::setLowerCaseName(const char* text)
    {
        uint32_t length = 0;
        if (text != nullptr)
            for (; length < kNameSize - 1 && text[length] != '\0'; ++length)
            {
                const unsigned char c = static_cast<unsigned char>(text[length]);
                // C locale rules: only 'A' to 'Z' change.
                m_lowerCaseName[length] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
            }
        m_lowerCaseName[length] = '\0';
    }

    void PFakeLinkProxy::setName(const char* text)
    {
        uint32_t length = 0;
        if (text != nullptr)
            while (length < kNameSize - 1 && text[length] != '\0')
                ++length;
        // memmove: the text may be this object's own buffer.
        if (length != 0)
            std::memmove(m_name, text, length);
        m_name[length] = '\0';
    }
}
