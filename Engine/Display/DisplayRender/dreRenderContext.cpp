// dreRenderContext: the draw lists of a render context.
#include "Engine/Display/DisplayRender/dreRenderContext.h"

namespace Korrin
{
    bool dreRenderContext::addQuad(uint32_t list, const dreScreenQuad& quad)
    {
        if (list >= s_drawListCount)
            return false;
        m_lists[list].push_back(quad);
        return true;
    }

    const std::vector<dreScreenQuad>& dreRenderContext::getDrawList(uint32_t list) const
    {
        static const std::vector<dreScreenQuad> s_empty;
        return list < s_drawListCount ? m_lists[list] : s_empty;
    }

    void dreRenderContext::clearDrawLists()
    {
        for (std::vector<dreScreenQuad>& list : m_lists)
            list.clear();
    }
}
