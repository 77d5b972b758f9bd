// PDisplaySettings and PGraphicConfig: the player's display choices and the text file
// "graphicconfig.txt" in the application's user folder that keeps them between runs.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

#include <cstdint>
#include <string>

namespace DAZE
{
    // The display state of a window, copied by value.
    struct DAZE_API PDisplaySettings
    {
        int32_t x = 0;
        int32_t y = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t windowMode = 2; // 0 full screen, 1 windowed, 2 windowed full screen
        int32_t refreshNumerator = 0;
        uint32_t refreshDenominator = 1; // 0/1: detect automatically
        float outputRange[3] = {0.0f, 10000.0f, 600.0f};
        uint32_t vsync = 1; // 0 none, 1 to 4 vertical blanks to wait
        uint32_t monitor = 0;
        uint8_t flags[3] = {0, 0, 0};
    };

    class DAZE_API PGraphicConfig : public PDisplaySettings
    {
    public:
        static constexpr const char* kFileName = "graphicconfig.txt";
        // Bytes of the file that are searched.
        static constexpr uint32_t kMaxFileBytes = 16384;
        // Longest path, in UTF-16 units.
        static constexpr uint32_t kMaxPathUnits = 512;

        PGraphicConfig() = default;

        // The defaults of every field except the adapter list text.
        void reset();
        // Reads "graphicconfig.txt" of the user folder (UTF-8, without trailing separator). False, the
        // fields read so far changed, when the file is missing, a key is missing, or the width or the
        // height is 0. adapterListPresent (optional) tells whether the adapter list text occurs in it.
        bool read(const std::string& userFolder, bool* adapterListPresent = nullptr);
        // Reads the fields from the file's text (at most kMaxFileBytes of it are searched, up to the
        // first zero byte); the same results as read.
        bool readText(std::string text, bool* adapterListPresent = nullptr);
        // Writes the file (replacing it), creating the folders of the path first; the result of closing
        // it, false when it cannot be created.
        bool write(const std::string& userFolder) const;
        // When width, height, window mode, vsync or monitor differ from the settings', copies exactly
        // those five and answers true; otherwise false and nothing changes.
        bool applyDisplaySettings(const PDisplaySettings& settings);

        // The fraction of a refresh rate, the denominator at most 10000 (60 gives 60/1, 59.94 598381/9983).
        static void s_refreshRateToFraction(float value, int32_t& numerator, uint32_t& denominator);

        std::string adapterList;  // appended to the comment of the adapter line
        uint32_t adapter = 0;     // 0: detect automatically
        uint32_t videoMemory = 0; // MiB, 0: detect automatically
    };
}
