// dreRenderContext: a render context's draw lists of screen quads, which the render manager's queue
// operation fills during a frame and the renderer draws and empties.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>
#include <vector>

namespace Korrin
{
    // One screen quad: four corners in normalised screen coordinates (0 to 1), their texture
    // coordinates and one colour (red, green, blue, alpha; 0 to 1).
    struct dreScreenQuad
    {
        float positions[4][2];
        float texCoords[4][2];
        float colour[4];
    };

    class KORRIN_API dreRenderContext
    {
    public:
        // The number of draw lists of a context (list 7 holds the splash).
        static constexpr uint32_t s_drawListCount = 8;

        // Appends the quad to the list; false (nothing queued) for a list number out of range.
        bool addQuad(uint32_t list, const dreScreenQuad& quad);
        // The quads queued into a list; an empty list for a number out of range.
        const std::vector<dreScreenQuad>& getDrawList(uint32_t list) const;
        // Empties every list (the renderer, once it has drawn them).
        void clearDrawLists();

    private:
        std::vector<dreScreenQuad> m_lists[s_drawListCount];
    };
}
