#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"

class GfxDevice;
class Material;

// One immediate-mode quad with a colour and texture coordinates: (x, y) at (u, v), (x, y + h) at
// (u, v + vh), (x + w, y + h) at (u + uw, v + vh), (x + w, y) at (u + uw, v). The caller has applied a pass
// and gives the vertex channels it reads (what applying it answered): devices bind only those.
void DrawImmediateQuad(GfxDevice& device, const Rectf& rect, const Rectf& uv, const ColorRGBA& color,
                       int channels);

// The material's pass drawn over the whole active target, with unit matrices that are put back after.
void BlitWithMaterial(Material& material, int pass);
