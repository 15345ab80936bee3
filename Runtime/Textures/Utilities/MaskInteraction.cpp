#include "Runtime/Textures/Utilities/MaskInteraction.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"

namespace
{
// Compare functions of the mask test: pass where the mask wrote (less-equal) or where it did not
// (greater).
const uint8_t kCompareAlways = 8;
const uint8_t kCompareInside = 4;
const uint8_t kCompareOutside = 5;
} // namespace

const DeviceStencilState* CreateMaskInteractionStencilState(int mode)
{
    if (mode < 0 || mode > 2)
        return nullptr;
    GfxStencilState state = {};
    state.readMask = 255;
    state.writeMask = 255;
    state.front = {kCompareAlways, 0, 0, 0};
    state.back = {kCompareAlways, 0, 0, 0};
    if (mode != 0)
    {
        const uint8_t compare = mode == 1 ? kCompareInside : kCompareOutside;
        state.enabled = 1;
        state.writeMask = 0;
        state.front.func = compare;
        state.back.func = compare;
    }
    return CurrentGfxDevice().CreateStencilState(state);
}
