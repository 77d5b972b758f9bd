// The light node: its element, its defaults, its culling bounds and the clearing of its shadows.
#include "Engine/Display/DisplayNode/dnoLight.h"

#include "SceneCore/Core/PElement.h"

#include <algorithm>

namespace Korrin
{
    int32_t dnoLight::s_uidAttributeId = 0;
    int32_t dnoLight::s_invalidateLayerAttributeId = 0;

    namespace
    {
        DAZE::PAttributeDefinition s_lightAttributes[] = {
            {"uid", &dnoLight::s_uidAttributeId, DAZE::PAT_INT32},
            {"invalidateLayer", &dnoLight::s_invalidateLayerAttributeId, DAZE::PAT_INT32},
        };

        // Smallest half-extent of a light with extent, and half-size of the box of one without.
        constexpr float kMinimumHalfExtent = 5.0f;
        constexpr float kDefaultHalfSize = 20.0f;
    }

    DAZE::PElement dnoLight::s_element("Light", &dnoLight::s_create, &DAZE::PNode::s_element, s_lightAttributes,
                                       int32_t(sizeof(s_lightAttributes) / sizeof(s_lightAttributes[0])), 0, sizeof(dnoLight));

    dnoLight::dnoLight(DAZE::PDatabase* database, const char* name) : PNode(database, name) {}

    DAZE::PObject* dnoLight::s_create(DAZE::PFreeList* pool, DAZE::PElement*, DAZE::PDatabase* database, const char* name)
    {
        return new (pool) dnoLight(database, name);
    }

    DAZE::PElement* dnoLight::getElement() const { return &s_element; }

    bool dnoLight::isTypeOf(const DAZE::PElement* element) const { return s_element.isTypeOf(element); }

    void dnoLight::setColor(float red, float green, float blue, float alpha)
    {
        m_color[0] = red;
        m_color[1] = green;
        m_color[2] = blue;
        m_color[3] = alpha;
    }

    bool dnoLight::updateBounds()
    {
        const bool hasExtent = m_radius > 0.0f || m_length > 0.0f;
        if (hasExtent && (m_type == LightType_Point || m_type == LightType_Spot))
        {
            const float e = std::max(kMinimumHalfExtent, m_radius);
            // A tube light's length lies along its local Y axis.
            const float ez = e + m_length * 0.5f;
            const float minimum[3] = {-e, -ez, -e};
            const float maximum[3] = {e, ez, e};
            setBounds(minimum, maximum);
        }
        else
        {
            const float minimum[3] = {-kDefaultHalfSize, -kDefaultHalfSize, -kDefaultHalfSize};
            const float maximum[3] = {kDefaultHalfSize, kDefaultHalfSize, kDefaultHalfSize};
            setBounds(minimum, maximum);
        }
        return hasExtent;
    }

    void dnoLight::clearShadowSettings()
    {
        m_shadowType = ShadowType_None;
        m_isCascaded = false;
        m_enableCloudShadows = false;
    }
}
