/*
 * Keeps the screen list, one density shared by all screens and a refresh counter in a single
 * static record that the setters change and the getters read.
 */
#include "Platform/Display/PlatformDisplay.h"

namespace
{
struct Screens
{
    int32_t sizes[kPlatformMaxScreens][2] = {{1136, 640}};
    int count = 1;
    float dpi = 326.0f;
    int orientationRefreshes = 0;
};

Screens s_Screens;
} // namespace

void SetPlatformScreens(const int32_t (*sizes)[2], int count)
{
    if (count < 0)
        count = 0;
    // A count of 10 becomes 8, and a negative one becomes 0, in which case sizes is never read.
    if (count > kPlatformMaxScreens)
        count = kPlatformMaxScreens;
    for (int i = 0; i < count; ++i)
    {
        s_Screens.sizes[i][0] = sizes[i][0];
        s_Screens.sizes[i][1] = sizes[i][1];
    }
    s_Screens.count = count;
}

void SetPlatformScreenDPI(float dpi)
{
    s_Screens.dpi = dpi;
}

int GetPlatformScreenCount()
{
    return s_Screens.count;
}

bool GetPlatformScreenSize(int index, int32_t* width, int32_t* height)
{
    // Sizes left over from a longer list stay in the array, but this check hides them; on false
    // the outputs are untouched.
    if (index < 0 || index >= s_Screens.count)
        return false;
    *width = s_Screens.sizes[index][0];
    *height = s_Screens.sizes[index][1];
    return true;
}

float GetPlatformScreenDPI()
{
    return s_Screens.dpi;
}

void PlatformRefreshSupportedOrientations()
{
    ++s_Screens.orientationRefreshes;
}

int GetPlatformOrientationRefreshCount()
{
    return s_Screens.orientationRefreshes;
}
