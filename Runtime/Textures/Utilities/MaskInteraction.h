#pragma once

struct DeviceStencilState;

// The stencil state of a sprite-mask interaction: 0 none, 1 visible inside the mask, 2 visible outside
// it. Null, without asking the device, for any other mode.
const DeviceStencilState* CreateMaskInteractionStencilState(int mode);
