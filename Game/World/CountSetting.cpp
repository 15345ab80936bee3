/*
 * Describes CountSetting to the managed runtime, exposing its one integer as a public field.
 */
#include "Game/World/CountSetting.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using Marrowtide::CountSetting;
PLIMO_DESCRIBE(CountSetting, kMarrowtideImage, "", "CountSetting")
{
    d.Field("value", &CountSetting::value, brenic::kFieldPublic);
}
