/*
 * Draws a texture into a GUI rectangle as nine slices, and offers the pixel snapping and rectangle
 * clipping that go with it. DrawGUITexture checks the texture and hands everything to
 * s_DrawFunction, by default DrawWithDevice, which picks a material, writes the texture and border
 * values into it and emits the slices once for each pass drawn. The drawing scale is shared state:
 * SetGUIDrawingScale stores it and the snapping functions read it, so it has to be set before they
 * are called.
 */
#include "Runtime/RenderLoops/GUI/GUITexture.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/Base/Texture.h"

#include <algorithm>
#include <cmath>

namespace
{
float s_GUIScale = 1.0f;

// Rounds to the nearest whole pixel and converts back to GUI units: at scale 2, 10.3 becomes 20.6,
// then 21, then 10.5. A scale of zero or below counts as 1, which also avoids dividing by zero.
float Snap(float value)
{
    const float scale = s_GUIScale > 0.0f ? s_GUIScale : 1.0f;
    return std::floor(value * scale + 0.5f) / scale;
}

// One quad with its texture coordinates; the colour is set once per draw.
void EmitQuad(GfxDevice& device, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
              float v1)
{
    // Slices without area are dropped. Zero borders leave just the middle quad, and side borders
    // that together exceed the width invert the middle column, so it is not drawn.
    if (x1 <= x0 || y1 <= y0)
        return;
    device.ImmediateTexCoordAll(u0, v0, 0.0f);
    device.ImmediateVertex(x0, y0, 0.0f);
    device.ImmediateTexCoordAll(u1, v0, 0.0f);
    device.ImmediateVertex(x1, y0, 0.0f);
    device.ImmediateTexCoordAll(u1, v1, 0.0f);
    device.ImmediateVertex(x1, y1, 0.0f);
    device.ImmediateTexCoordAll(u0, v1, 0.0f);
    device.ImmediateVertex(x0, y1, 0.0f);
}

// Nine slices: the borders keep their pixel size, the middle stretches. GUI y grows downwards while
// texture v grows upwards.
void DrawSlices(GfxDevice& device, const Rectf& rect, const Texture& texture, const Rectf& source, int left,
                int right, int top, int bottom)
{
    // At least 1, so that dividing the border sizes by it is defined for a texture that reports no
    // size.
    const float tw = static_cast<float>(std::max(texture.GetDataWidth(), 1));
    const float th = static_cast<float>(std::max(texture.GetDataHeight(), 1));
    // A rectangle from 10 to 110 with side borders of 8 is cut at 10, 18, 102 and 110. On a
    // texture 64 wide with a source from 0 to 1, the matching u values are 0, 0.125, 0.875 and 1.
    const float xs[4] = {rect.x, rect.x + static_cast<float>(left),
                         rect.GetXMax() - static_cast<float>(right), rect.GetXMax()};
    const float ys[4] = {rect.y, rect.y + static_cast<float>(top),
                         rect.GetYMax() - static_cast<float>(bottom), rect.GetYMax()};
    const float us[4] = {source.x, source.x + static_cast<float>(left) / tw,
                         source.GetXMax() - static_cast<float>(right) / tw, source.GetXMax()};
    // Listed from the highest v to the lowest, so that row 0, the top row on screen, takes the top
    // of the source.
    const float vs[4] = {source.GetYMax(), source.GetYMax() - static_cast<float>(top) / th,
                         source.y + static_cast<float>(bottom) / th, source.y};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EmitQuad(device, xs[column], ys[row], xs[column + 1], ys[row + 1], us[column], vs[row],
                     us[column + 1], vs[row + 1]);
}

// What a draw without a material of its own uses: hidden, made once from the shader the player found by
// name. Held by ID so that a material destroyed with the scene's objects is made again.
Material* DefaultGUITextureMaterial()
{
    static PPtr<Material> s_Default;
    if (Material* material = s_Default)
        return material;
    ScriptMapper* shaders = GetScriptMapperIfExists();
    Shader* shader =
        shaders != nullptr ? shaders->FindShader(core::string("Hidden/Internal-GUITexture", kMemTempAlloc)) : nullptr;
    // Nothing is stored on this path, so the next draw looks the shader up again and succeeds once
    // it can be found.
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, 61);
    s_Default = material;
    return material;
}

void DrawWithDevice(const Rectf& rect, Texture* texture, const Rectf& sourceRect, int left, int right,
                    int top, int bottom, ColorRGBA8 color, float, float borderWidth, float cornerRadius,
                    Material* material, int pass)
{
    if (!IsGfxDevice())
        return;
    if (material == nullptr)
        material = DefaultGUITextureMaterial();
    if (material == nullptr)
        return;
    ShaderPassContext* context = GetDefaultPassContext();
    if (context == nullptr)
        return;
    static const int32_t mainTex = FastPropertyName::IDFromString("_MainTex");
    static const int32_t borderWidthName = FastPropertyName::IDFromString("_BorderWidth");
    static const int32_t cornerRadiusName = FastPropertyName::IDFromString("_CornerRadius");
    // These values are written before SetPass below and stay in the material after the draw,
    // including a material the caller passed in.
    material->SetTexture(mainTex, texture);
    material->SetFloat(borderWidthName, std::max(borderWidth, 0.0f));
    // Never more than half the shorter side.
    const float radiusLimit = std::min(std::floor(rect.height / 2.0f + 0.5f), std::floor(rect.width / 2.0f + 0.5f));
    // Half of each side is rounded to a whole number and the radius loses its fraction: a 40 by 21
    // rectangle allows 11, so a radius of 12.7 becomes 12 and then 11.
    material->SetFloat(cornerRadiusName, std::min(radiusLimit, std::trunc(cornerRadius)));
    const int passCount = material->GetPassCount();
    // With 2 passes, 1 is the last valid index and 2 is refused. A negative pass gets through here
    // and selects the whole range below.
    if (pass >= passCount)
    {
        LogReport(kLogModeError, material->GetInstanceID(),
                  "Invalid pass number (%d) for Graphics.DrawTexture. Material=%s, npasses=%d", pass,
                  material->GetName(), passCount);
        return;
    }
    GfxDevice& device = CurrentGfxDevice();
    const int first = pass < 0 ? 0 : pass;
    const int end = pass < 0 ? material->GetPassCount() : pass + 1;
    for (int p = first; p < end; ++p)
    {
        // The device binds only the channels the pass reads.
        const int channels = material->SetPass(p, *context, 0);
        // A negative result leaves out this pass's quads, and the loop goes on with the next pass.
        if (channels < 0)
            continue;
        device.ImmediateBegin(kPrimitiveQuads, channels);
        device.ImmediateColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
        DrawSlices(device, rect, *texture, sourceRect, left, right, top, bottom);
        device.ImmediateEnd();
    }
}

// Never null: it starts as DrawWithDevice and the setter puts that in place of null, so
// DrawGUITexture calls it without a check.
GUITextureDrawFunction s_DrawFunction = &DrawWithDevice;
} // namespace

void DrawGUITexture(const Rectf& rect, Texture* texture, const Rectf& sourceRect, int left, int right,
                    int top, int bottom, ColorRGBA8 color, float scale, float borderWidth, float cornerRadius,
                    Material* material, int pass)
{
    if (texture == nullptr)
    {
        LogReport(kLogModeError, 0, "DrawGUITexture: texture is null");
        return;
    }
    s_DrawFunction(rect, texture, sourceRect, left, right, top, bottom, color, scale, borderWidth, cornerRadius,
                   material, pass);
}

GUITextureDrawFunction SetGUITextureDrawFunction(GUITextureDrawFunction function)
{
    GUITextureDrawFunction previous = s_DrawFunction;
    s_DrawFunction = function != nullptr ? function : &DrawWithDevice;
    return previous;
}

void SetGUIDrawingScale(float scale)
{
    s_GUIScale = scale;
}

float GetGUIDrawingScale()
{
    return s_GUIScale;
}

Rectf PixelSnapRect(const Rectf& rect)
{
    // The edges are snapped and the size follows from them. At scale 1, x 0.4 with width 1.2 runs
    // to 1.6 and becomes 0 to 2, so the width is 2, where rounding the width alone would give 1.
    // Rectangles that share an edge still meet after snapping.
    const float x = Snap(rect.x);
    const float y = Snap(rect.y);
    return Rectf(x, y, Snap(rect.GetXMax()) - x, Snap(rect.GetYMax()) - y);
}

Vector2f PixelSnapPoint(const Vector2f& point)
{
    return Vector2f(Snap(point.x), Snap(point.y));
}

void IntersectRect(Rectf& rect, const Rectf& other)
{
    const float x0 = std::max(rect.x, other.x);
    const float y0 = std::max(rect.y, other.y);
    const float x1 = std::min(rect.GetXMax(), other.GetXMax());
    const float y1 = std::min(rect.GetYMax(), other.GetYMax());
    // Rectangles that do not overlap keep a position but lose their size: 0 to 10 against 20 to 25
    // gives x 20 with width 0.
    rect = Rectf(x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f));
}
