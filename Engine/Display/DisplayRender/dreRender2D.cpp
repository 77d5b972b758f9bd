// The 2D renderer: its database, its technique pools and the filling of instances from quad items.
#include "Engine/Display/DisplayRender/dreRender2D.h"

#include "Common/CommonCore/ccFileName.h"
#include "Common/UtilityResourceManager/urmResourceManager.h"
#include "SceneCore/Core/PLinkResolver.h"

namespace Korrin
{
    const char* const dreRender2D::kTechniqueNames[kTechniqueCount] = {
        "TechMain", "TechOpaque",   "TechMask", "TechMaskThreshold", "TechParentMask", "TechParentMaskThreshold",
        "TechMap",  "TechVideoYUV", "TechBlit", "TechBlitHDR",
    };

    void dreRender2DItem::setRectangle(float left, float top, float right, float bottom, float u0, float v0, float u1, float v1, float red,
                                       float green, float blue, float alpha)
    {
        const float positions[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        const float coordinates[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        for (int i = 0; i < 4; ++i)
        {
            corners[i][0] = positions[i][0];
            corners[i][1] = positions[i][1];
            corners[i][2] = 0.0f;
            uvs[i][0] = coordinates[i][0];
            uvs[i][1] = coordinates[i][1];
        }
        colour[0] = red;
        colour[1] = green;
        colour[2] = blue;
        colour[3] = alpha;
    }

    dreRender2D::dreRender2D() = default;

    dreRender2D::~dreRender2D()
    {
        if (m_ownsDatabase != 0 && m_databaseId != 0)
            DAZE::PLinkResolver::unload(m_databaseId);
    }

    DAZE::PResult dreRender2D::addResources(urmResourceContext* context)
    {
        if (context == nullptr)
            return DAZE::PE_NULL_POINTER;
        return context->addResource(CommonCore::ccFileName(kShaderFile));
    }

    DAZE::PResult dreRender2D::initialise(void* renderInterfaceOwner, const char* databaseName, const char* shaderFile, uint32_t databaseId)
    {
        m_renderInterfaceOwner = renderInterfaceOwner;
        m_shaderFile = shaderFile != nullptr ? shaderFile : "";
        if (databaseId == 0)
        {
            DAZE::PResult result = DAZE::PE_NO_ERROR;
            const uint32_t id = DAZE::PLinkResolver::createDatabase(databaseName, nullptr, &result);
            if (result != DAZE::PE_NO_ERROR)
                return result;
            m_databaseId = id;
            m_ownsDatabase = 1;
        }
        else
        {
            m_databaseId = databaseId;
            m_ownsDatabase = 0;
        }
        // Each pool takes its first instance, which stays counted as in use.
        for (Pool& pool : m_pools)
            takeInstance(pool);
        return DAZE::PE_NO_ERROR;
    }

    dreRender2DItem* dreRender2D::takeInstance(Pool& pool)
    {
        if (pool.inUse == pool.instances.size())
            pool.instances.resize(pool.instances.empty() ? 1 : pool.inUse + 10);
        return &pool.instances[pool.inUse++];
    }

    const dreRender2DItem* dreRender2D::prepareInstance(const dreRender2DItem& item, uint32_t technique)
    {
        if (technique >= kTechniqueCount)
            return nullptr;
        // The item may be an instance of this very pool: it is copied before taking the next instance
        // may regrow the pool and free the storage it lives in.
        const dreRender2DItem source = item;
        dreRender2DItem* instance = takeInstance(m_pools[technique]);
        *instance = source;
        return instance;
    }

    void dreRender2D::resetPools()
    {
        for (Pool& pool : m_pools)
            pool.inUse = 0;
    }

    uint32_t dreRender2D::getPreparedCount(uint32_t technique) const { return technique < kTechniqueCount ? m_pools[technique].inUse : 0; }

    uint32_t dreRender2D::getPoolCapacity(uint32_t technique) const
    {
        return technique < kTechniqueCount ? uint32_t(m_pools[technique].instances.size()) : 0;
    }

    const dreRender2DItem* dreRender2D::getPreparedItem(uint32_t technique, uint32_t index) const
    {
        if (technique >= kTechniqueCount || index >= m_pools[technique].inUse)
            return nullptr;
        return &m_pools[technique].instances[index];
    }
}
