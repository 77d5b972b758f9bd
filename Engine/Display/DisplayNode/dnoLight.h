// dnoLight: the engine's light object in a level ("Light"): the light's kind, colour, intensity, reach,
// size and shadow settings, with the bounds used to cull it.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"
#include "SceneCore/Core/PNode.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API dnoLight : public DAZE::PNode
    {
    public:
        // "Light" with its attributes "uid" and "invalidateLayer" (which the light does not read or write).
        static DAZE::PElement s_element;
        static int32_t s_uidAttributeId;
        static int32_t s_invalidateLayerAttributeId;

        // Light kinds.
        enum ELightType : uint32_t
        {
            LightType_Point = 0,
            LightType_Spot = 1,
            LightType_DirectionalCull = 2,
            LightType_Directional = 3,
            LightType_Ambient = 4,
        };
        // Shadow kinds; 0 casts no shadow.
        enum EShadowType : uint32_t
        {
            ShadowType_None = 0,
            ShadowType_Perspective = 1,
            ShadowType_Orthogonal = 2,
            ShadowType_OmnidirTetra = 3,
            ShadowType_OmnidirCube = 4,
        };

        // A white point light of intensity 10 and reach 10 with cloud shadows on and no shadow kind.
        dnoLight(DAZE::PDatabase* database, const char* name);
        static DAZE::PObject* s_create(DAZE::PFreeList* pool, DAZE::PElement* element, DAZE::PDatabase* database, const char* name);

        DAZE::PElement* getElement() const override;
        bool isTypeOf(const DAZE::PElement* element) const override;

        // The light has extent when its radius or length is positive. A point or spot light with extent
        // gets the box of half-size e = max(5, radius) across and e + length / 2 along its local Y axis;
        // every other light the cube of half-size 20. Answers whether the light has extent.
        bool updateBounds();

        // Turns every shadow of the light off: no shadow kind, no cascades, no cloud shadows.
        void clearShadowSettings();

        // ---- Fields ----
        const float* getColor() const { return m_color; }
        void setColor(float red, float green, float blue, float alpha);
        float getIntensity() const { return m_intensity; }
        void setIntensity(float intensity) { m_intensity = intensity; }
        // The light's reach.
        float getAttenuation() const { return m_attenuation; }
        void setAttenuation(float attenuation) { m_attenuation = attenuation; }
        uint32_t getType() const { return m_type; }
        void setType(uint32_t type) { m_type = type; }
        float getRadius() const { return m_radius; }
        void setRadius(float radius) { m_radius = radius; }
        float getLength() const { return m_length; }
        void setLength(float length) { m_length = length; }
        uint32_t getShadowType() const { return m_shadowType; }
        bool isCascaded() const { return m_isCascaded; }
        bool getEnableCloudShadows() const { return m_enableCloudShadows; }

    private:
        float m_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float m_intensity = 10.0f;
        float m_attenuation = 10.0f;
        uint32_t m_type = LightType_Point;
        float m_radius = 0.0f;
        float m_length = 0.0f;
        uint32_t m_shadowType = ShadowType_None;
        bool m_enableCloudShadows = true;
        bool m_isCascaded = false;
    };
}
