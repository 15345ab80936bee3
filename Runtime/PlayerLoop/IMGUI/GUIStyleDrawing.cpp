/*
 * Paints a style: a state is chosen from the control's flags, its background is drawn, then any
 * selection or cursor, and the text and image go on top. The clip matrix is shared state behind
 * these steps. DrawBackground loads it for the visible rectangle, and the later steps rely on
 * that; a step that narrows it for text clipping loads the visible rectangle again before it ends.
 * Positions of cursor and selection come from the same text layout that measuring uses, so they
 * follow the drawn characters.
 */
#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Rendering/MeshDrawing.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/GUIContent.h"
#include "Runtime/PlayerLoop/IMGUI/GUIResources.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"
#include "Runtime/RenderLoops/GUI/GUITexture.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/TextMeshGenerator.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <algorithm>
#include <cmath>

using TextRendering::TextMeshGenerator;

namespace
{
// An ID that resolves to nothing, or to an object that is not a texture, gives null just as 0
// does, so callers need a single check.
Texture* BackgroundOf(const GUIStyleState& state)
{
    Object* object = state.m_Background != 0 ? Object::IDToPointer(state.m_Background) : nullptr;
    return object != nullptr && object->Is<Texture>() ? static_cast<Texture*>(object) : nullptr;
}

// SelectState passes over a state for which this is false, so a hover, active or focused state
// that sets nothing but a text colour does not show.
bool HasBackground(const GUIStyleState& state)
{
    return BackgroundOf(state) != nullptr;
}

ColorRGBA8 ToBytes(const ColorRGBA& color)
{
    ColorRGBA8 bytes;
    ColorRGBAToColorRGBA8(bytes, color);
    return bytes;
}

Rectf Moved(const Rectf& r, const Vector2f& by)
{
    return Rectf(r.x + by.x, r.y + by.y, r.width, r.height);
}

// The UV rectangle covers the whole texture. Masking is left to the clip material, so what appears
// depends on the clip matrix loaded last.
void DrawTextureWithBorder(const Rectf& rect, Texture* texture, const ColorRGBA& color, int left, int right,
                           int top, int bottom)
{
    DrawGUITexture(rect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), left, right, top, bottom, ToBytes(color),
                   1.0f, 0.0f, 0.0f, GetGUITextureClipMaterial(), -1);
}

// Tinting a white texture yields the plain colour while still going through the clip material, so
// cursors, selections and underlines are masked like the rest.
void DrawSolidRect(const Rectf& rect, const ColorRGBA& color)
{
    DrawTextureWithBorder(rect, GetWhiteTexture(), color, 0, 0, 0, 0);
}

// Position, colour and first UV: the channels a text mesh has.
const uint32_t kTextVertexChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);

// The text colour travels in the vertices; the material's colour stays white.
void DrawText(const GUIStyle& style, const Rectf& rect, const TextMeshGenerator& generator)
{
    Material* material = GetGUITextClipMaterial();
    if (material == nullptr)
        return;
    if (material->GetShader() == nullptr)
        material->BuildProperties();
    material->UnshareMaterialData();
    material->SetColor(FastPropertyName::IDFromString("_Color"), ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f));
    // The text material is one cached object shared by all styles, so the font's texture has to be
    // set again for each draw.
    if (TextRendering::Font* font = style.GetFont())
        material->SetTexture(FastPropertyName::IDFromString("_MainTex"),
                             Object::IDToPointer(font->ResolveTexture()));
    if (!IsGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    // Both matrices are saved before the view is replaced and put back after the last pass. The
    // return for a null mesh comes before the replacement, so it has nothing to undo.
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    Mesh* mesh = generator.GetMesh();
    if (mesh == nullptr)
        return;
    // The mesh's vertices are relative to the text origin, which the view matrix moves to.
    const Vector2f position = TextMeshGenerator::Origin(generator, rect);
    // An identity matrix with the origin in its last column: with the origin at (40, 12), a vertex
    // at (3, 5) lands at (43, 17).
    Matrix4x4f translation;
    translation.SetIdentity();
    translation.Get(0, 3) = position.x;
    translation.Get(1, 3) = position.y;
    device.SetViewMatrix(translation);
    if (ShaderPassContext* context = GetDefaultPassContext())
    {
        const int passes = material->GetPassCount();
        for (int pass = 0; pass < passes; ++pass)
        {
            // The pass has to be set before the submeshes are drawn; every submesh is drawn once
            // per pass.
            material->SetPass(pass, *context, 0);
            for (int subMesh = 0; subMesh < mesh->GetSubMeshCount(); ++subMesh)
                DrawMeshSubMeshNow(kTextVertexChannels, *mesh, subMesh);
        }
    }
    // This stays outside the context check, because the view was already replaced whether or not
    // anything was drawn.
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

void DrawBackground(const GUIStyle& style, const DisplayGUIState& S, const Rectf& r,
                    const GUIStyleState& state)
{
    // Loaded before the early return below: a state without a background must still leave the
    // right clip for the selection and content drawn next.
    LoadClipTextureMatrix(S.clip.visibleRect);
    Texture* texture = BackgroundOf(state);
    if (texture == nullptr)
        return;
    ColorRGBA color = MultiplyGUIColors(S.color, S.backgroundColor);
    if (S.enabled == 0)
        color.a *= 0.5f;
    // The overflow grows the rectangle, the reverse of RectOffset::Remove: left 2 and right 3 turn
    // x 10, width 100 into x 8, width 105. The border does not move the rectangle; it is handed on
    // with the texture.
    const RectOffset& o = style.m_Overflow;
    const Rectf grown(r.x - static_cast<float>(o.m_Left), r.y - static_cast<float>(o.m_Top),
                      r.width + static_cast<float>(o.m_Left + o.m_Right),
                      r.height + static_cast<float>(o.m_Top + o.m_Bottom));
    const RectOffset& b = style.m_Border;
    DrawTextureWithBorder(grown, texture, color, b.m_Left, b.m_Right, b.m_Top, b.m_Bottom);
}

void DrawContent(const GUIStyle& style, const DisplayGUIState& S, const Rectf& r, const GUIContent& content,
                 const GUIStyleState& state)
{
    ColorRGBA contentColor = MultiplyGUIColors(S.color, S.contentColor);
    // The text takes the state's own colour times the GUI's colours, while the image takes the
    // GUI's colours alone. A disabled GUI halves the alpha of both.
    ColorRGBA textColor = MultiplyGUIColors(state.m_TextColor, contentColor);
    if (S.enabled == 0)
    {
        contentColor.a *= 0.5f;
        textColor.a *= 0.5f;
    }
    const TextMeshGenerator* generator = nullptr;
    Vector2f textSize(0.0f, 0.0f);
    // Image position 2 shows the image alone and 3 the text alone, the values that the layout code
    // names kImageOnly and kTextOnly. The numbers here must stay in step with those.
    if (style.m_ImagePosition != 2 && content.m_Text.length > 0)
    {
        // The generator gets the unpadded rectangle since it removes the padding itself; passing
        // contentRect would take the padding off twice.
        generator = style.GetGeneratorForDraw(r, content, ToBytes(textColor));
        if (generator != nullptr)
            textSize = Vector2f(generator->GetRect().width, generator->GetRect().height);
    }
    Vector2f imageSize = style.m_ImagePosition != 3 ? GUIContentImageSize(content) : Vector2f(0.0f, 0.0f);
    const Rectf contentRect = style.m_Padding.Remove(r);
    GUIContentLayout layout;
    // The image size is passed by reference and comes back scaled to fit. Parts that are absent
    // get a rectangle of zero width, which the drawing below tests for.
    LayoutGUIContent(contentRect, imageSize, textSize, style.m_ImagePosition, style.m_Alignment,
                     style.m_ContentOffset, layout);
    layout.textRect = PixelSnapRect(layout.textRect);

    const Rectf& visible = S.clip.visibleRect;
    bool narrowed = false;
    // The clip is narrowed only when the content overflows: content of 80 x 20 in a 100 x 30 area
    // keeps the outer clip, while a width of 120 narrows it.
    if (style.m_TextClipping != 0 &&
        (contentRect.width < layout.totalWidth || contentRect.height < layout.totalHeight))
    {
        // The clip follows the content offset, as the text does, and then the clip offset on top.
        // Intersecting with the visible rectangle keeps it from reaching outside the GUI's own
        // clip.
        Rectf clip = Moved(contentRect, style.m_ContentOffset + style.m_ClipOffset);
        IntersectRect(clip, visible);
        // Nothing would show. The matrix has not been changed yet, so this return needs no
        // restore.
        if (clip.width <= 0.0f || clip.height <= 0.0f)
            return;
        LoadClipTextureMatrix(clip);
        narrowed = true;
    }
    if (generator != nullptr && layout.textRect.width != 0.0f)
        DrawText(style, layout.textRect, *generator);
    if (layout.imageRect.width != 0.0f)
    {
        // The cast needs no type check here: the image rectangle has a width only if
        // GUIContentImageSize found a texture under this ID earlier in the call.
        Texture* image = static_cast<Texture*>(Object::IDToPointer(content.m_Image));
        DrawTextureWithBorder(layout.imageRect, image, contentColor, 0, 0, 0, 0);
    }
    if (narrowed)
        LoadClipTextureMatrix(visible);
}

// The style's snapped drawing rectangle: fixed sizes replace the given ones.
Rectf DrawingRect(const GUIStyle& style, const Rectf& position)
{
    Rectf r = position;
    if (style.m_FixedWidth != 0.0f)
        r.width = style.m_FixedWidth;
    if (style.m_FixedHeight != 0.0f)
        r.height = style.m_FixedHeight;
    // Snapping comes last so that fixed sizes are put on the pixel grid too. A fixed size of 0
    // means the given size is kept.
    return PixelSnapRect(r);
}

// Cursor positions as the text's drawing sees them: without the clip offset.
Vector2f DrawnCursorPosition(const GUIStyle& style, const Rectf& r, const GUIContent& content, int32_t index)
{
    // GetCursorPixelPosition adds both the content offset and the clip offset, but DrawContent
    // places text with the content offset alone, so the clip offset is taken off again.
    return style.GetCursorPixelPosition(r, content, index) - style.m_ClipOffset;
}

// The padded area the cursor and selection are clipped to; narrows the clip with text clipping.
Rectf SelectionArea(const GUIStyle& style, const DisplayGUIState& S, const Rectf& r)
{
    LoadClipTextureMatrix(S.clip.visibleRect);
    Rectf area = style.m_Padding.Remove(r);
    if (style.m_TextClipping != 0)
    {
        // Moved first and then intersected, the same order as in DrawContent, so the selection is
        // cut where the text is cut. The caller restores the clip when it has finished.
        area = Moved(area, style.m_ContentOffset + style.m_ClipOffset);
        IntersectRect(area, S.clip.visibleRect);
        LoadClipTextureMatrix(area);
    }
    return area;
}

void DrawSelection(const GUIStyle& style, const DisplayGUIState& S, const Rectf& r, const GUIContent& content,
                   int32_t firstIndex, int32_t lastIndex, const ColorRGBA& cursorColor,
                   const ColorRGBA& selectionColor)
{
    if (S.enabled == 0)
        return;
    const float K = style.GetLineHeight();
    const Rectf area = SelectionArea(style, S, r);
    // Equal indices mean an empty selection, which is drawn as a cursor one pixel wide and one
    // line high.
    if (firstIndex == lastIndex)
    {
        Vector2f p = DrawnCursorPosition(style, r, content, firstIndex);
        // At the end of the text the cursor may fall on or past the right edge. It moves back one
        // pixel: with r.x 10 and width 100, a cursor at 110 is drawn at 109.
        if (firstIndex == content.m_Text.length && p.x >= r.x + r.width)
            p.x -= 1.0f;
        DrawSolidRect(Rectf(p.x, p.y, 1.0f, K), MultiplyGUIColors(cursorColor, S.color));
    }
    else
    {
        const ColorRGBA color = MultiplyGUIColors(selectionColor, S.color);
        // The selection may have been dragged backwards, so the ends are ordered by index before a
        // rectangle is built from them.
        const Vector2f a = DrawnCursorPosition(style, r, content, std::min(firstIndex, lastIndex));
        const Vector2f b = DrawnCursorPosition(style, r, content, std::max(firstIndex, lastIndex));
        // Equal heights mean that both ends are on one line. The extra pixel covers the column of
        // the end position: from 20 to 50 the width is 31.
        if (a.y == b.y)
            DrawSolidRect(Rectf(a.x, a.y, b.x - a.x + 1.0f, K), color);
        else
        {
            // A selection over several lines takes three pieces: the first line up to the right
            // edge, the full lines between, and the start of the last line. With K 16, a.y 0 and
            // b.y 48 they start at 0, 16 and 48, the middle one 32 high. On neighbouring lines the
            // middle height is 0.
            DrawSolidRect(Rectf(a.x, a.y, area.x + area.width - a.x, K), color);
            DrawSolidRect(Rectf(area.x, a.y + K, area.width, b.y - a.y - K), color);
            // A selection that ends at the very start of a line covers nothing there, and without
            // this test the extra pixel would still show.
            if (b.x != area.x)
                DrawSolidRect(Rectf(area.x, b.y, b.x - area.x + 1.0f, K), color);
        }
    }
    if (style.m_TextClipping != 0)
        LoadClipTextureMatrix(S.clip.visibleRect);
}

void DrawCompositionUnderline(const GUIStyle& style, const DisplayGUIState& S, const Rectf& r,
                              const GUIContent& content, const GUIStyleState& state, int32_t firstIndex,
                              int32_t lastIndex)
{
    if (S.enabled == 0)
        return;
    const float K = style.GetLineHeight();
    // Without a line height the underline would never leave its first line.
    if (!(K > 0.0f))
        return;
    Rectf area = style.m_Padding.Remove(r);
    if (style.m_TextClipping != 0)
    {
        IntersectRect(area, S.clip.visibleRect);
        area = Moved(area, style.m_ContentOffset + style.m_ClipOffset);
        LoadClipTextureMatrix(area);
    }
    const ColorRGBA color = MultiplyGUIColors(MultiplyGUIColors(state.m_TextColor, S.color), S.contentColor);
    Vector2f a = DrawnCursorPosition(style, r, content, std::min(firstIndex, lastIndex));
    Vector2f b = DrawnCursorPosition(style, r, content, std::max(firstIndex, lastIndex));
    // The small step up keeps rounding from adding a line. With K 16, a.y 0 and b.y 32 the loop
    // draws the lines at 0 and 16, then stops at 32, where the last piece is drawn.
    b.y -= 0.01f;
    // The underline is 3% of the line height but at least one pixel, and its lower edge lies at
    // 95% of the line. K 16 gives thickness 1 and drop 14.2; K 100 gives 3 and 92.
    const float thickness = std::max(K * 0.03f, 1.0f);
    const float drop = K * 0.95f - thickness;
    float x = a.x;
    while (a.y < b.y)
    {
        DrawSolidRect(Rectf(x, a.y + drop, area.x + area.width - x + 1.0f, thickness), color);
        // Steps by whole pixels, so a line height of 15.4 advances by 16. After the first line the
        // underline starts at the area's left edge instead of the first character.
        a.y += std::ceil(K);
        x = area.x;
    }
    // When the composition fits on one line the loop does not run, x is still a.x, and this piece
    // is the whole underline.
    DrawSolidRect(Rectf(x, a.y + drop, b.x - x + 1.0f, thickness), color);
    if (style.m_TextClipping != 0)
        LoadClipTextureMatrix(S.clip.visibleRect);
}
} // namespace

// Active wins over focused, and focused over hover, but a state counts only if it has a
// background. Active also needs the hover flag. A disabled GUI ignores all three and shows the
// normal look, or the "on" normal look.
const GUIStyleState& GUIStyle::SelectState(const DisplayGUIState& state, bool isHover, bool isActive, bool on,
                                           bool hasKeyboardFocus) const
{
    const bool disabled = state.enabled == 0;
    const GUIStyleState& hover = on ? m_OnHover : m_Hover;
    const GUIStyleState& focused = on ? m_OnFocused : m_Focused;
    const GUIStyleState& active = on ? m_OnActive : m_Active;
    const GUIStyleState* c = isHover && HasBackground(hover) ? &hover : nullptr;
    if (hasKeyboardFocus)
    {
        // A focused control without a focused background borrows the hover look, even when the
        // mouse is elsewhere.
        if (HasBackground(focused))
            c = &focused;
        else if (HasBackground(hover))
            c = &hover;
    }
    if (isHover && isActive && HasBackground(active))
        c = &active;
    // The "on" side has one more fallback: without a usable state it tries m_OnNormal, and if that
    // has no background either it ends at m_Normal. The text colour then comes from m_Normal too.
    if (on)
    {
        if (disabled || c == nullptr || !HasBackground(*c))
            c = &m_OnNormal;
        return HasBackground(*c) ? *c : m_Normal;
    }
    if (disabled || c == nullptr)
        return m_Normal;
    return HasBackground(*c) ? *c : m_Normal;
}

void GUIStyle::Draw(DisplayGUIState& state, const Rectf& position, const GUIContent& content, bool isHover,
                    bool isActive, bool on, bool hasKeyboardFocus) const
{
    const Rectf r = DrawingRect(*this, position);
    // Without interaction data hovering is allowed. The gate affects the hover flag alone, but an
    // active look goes with it, since SelectState asks for both.
    const bool hoverAllowed = state.interaction == nullptr || state.interaction->hoverAllowed != 0;
    const GUIStyleState& look = SelectState(state, isHover && hoverAllowed, isActive, on, hasKeyboardFocus);
    DrawBackground(*this, state, r, look);
    DrawContent(*this, state, r, content, look);
}

void GUIStyle::DrawWithControlID(DisplayGUIState& state, const Rectf& position, const GUIContent& content,
                                 int32_t controlID, bool on) const
{
    const int32_t hot = state.interaction != nullptr ? state.interaction->hotControl : 0;
    const bool over = state.event != nullptr &&
                      position.Contains(state.event->mousePosition.x, state.event->mousePosition.y);
    bool hoverLook = false;
    bool tipFromMouse = false;
    if (over && state.clip.mouseInsideClip != 0)
    {
        state.mouseUsed = 1;
        // While another control is hot, this one shows no hover look: with control 7 hot, control
        // 5 under the mouse stays plain. Its tooltip is still offered, because tipFromMouse does
        // not depend on the hot control.
        hoverLook = controlID == hot || hot == 0;
        tipFromMouse = true;
    }
    const bool hasKeyboardFocus =
        controlID == state.keyboardControl && state.enabled != 0 && state.focusAllowed != 0;
    // The pressed look needs the mouse over the control, so dragging off a hot control releases
    // the look while the control stays hot.
    Draw(state, position, content, hoverLook, controlID == hot && over && state.enabled != 0, on,
         hasKeyboardFocus);
    if (content.m_Tooltip.length == 0)
        return;
    // A hot control keeps offering its tooltip after the mouse has left it.
    if (controlID == hot || tipFromMouse)
        state.SetMouseTooltip(content.m_Tooltip, position);
    if (hasKeyboardFocus)
        state.SetKeyboardTooltip(content.m_Tooltip);
}

void GUIStyle::DrawWithTextSelection(DisplayGUIState& state, const Rectf& position, const GUIContent& content,
                                     bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                                     bool drawSelectionAsComposition, int32_t firstPosition,
                                     int32_t lastPosition, const ColorRGBA& cursorColor,
                                     const ColorRGBA& selectionColor) const
{
    const Rectf r = DrawingRect(*this, position);
    // The text field's own hover: the windows' hover gate does not apply.
    const GUIStyleState& look = SelectState(state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(*this, state, r, look);
    if (hasKeyboardFocus)
    {
        // During composition the range is underlined instead of highlighted. Collapsing it to its
        // last position then makes DrawSelection draw a cursor there.
        if (drawSelectionAsComposition)
        {
            DrawCompositionUnderline(*this, state, r, content, look, firstPosition, lastPosition);
            firstPosition = lastPosition;
        }
        // Drawn after the background and before the content, so the text stays readable on top of
        // the highlight.
        DrawSelection(*this, state, r, content, firstPosition, lastPosition, cursorColor, selectionColor);
    }
    DrawContent(*this, state, r, content, look);
}

void GUIStyle::DrawCursor(DisplayGUIState& state, const Rectf& position, const GUIContent& content,
                          int32_t index, const ColorRGBA& cursorColor) const
{
    if (state.enabled == 0)
        return;
    const Vector2f p = DrawnCursorPosition(*this, position, content, index);
    DrawSolidRect(Rectf(p.x, p.y, 1.0f, GetLineHeight()), MultiplyGUIColors(cursorColor, state.color));
}
