/*
 * Measures and places what a style shows. The measuring methods ask for a text generator, which is
 * built from the style's font, its settings and the scale of the current GUI state by the text
 * rendering module, and combine its size with the image size and the padding. LayoutGUIContent
 * does the placing from sizes alone and reads no GUI state. Without the module or a generator,
 * text sizes are zero and cursor queries answer with zero. The cursor methods use the same
 * generator as measuring, so positions and indices agree with the measured text.
 */
#include "Runtime/Core/Containers/UTF16String.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/GUIContent.h"
#include "Runtime/PlayerLoop/IMGUI/GUIResources.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/RenderLoops/GUI/GUITexture.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/TextMeshGenerator.h"
#include "Runtime/Sprites/Text/TextRenderingInterface.h"
#include "Runtime/Textures/Base/Texture.h"

#include <algorithm>
#include <cmath>

using TextRendering::Font;
using TextRendering::TextMeshGenerator;
using TextRendering::TextMeshSettings;

namespace
{
// The index runs along rows of three, from upper left to lower right: alignment 5 is row 1, column
// 2 and gives (1, 0.5), the right edge at middle height.
const float kAlignmentX[9] = {0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f};
const float kAlignmentY[9] = {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f};
const float kMaxLineHeightFontSize = 500.0f;
// A word-wrapped style can always be squeezed to this width.
const float kWrappedMinWidth = 32.0f;

// The values of a style's m_ImagePosition. The drawing code compares with 2 and 3 directly, so
// these numbers cannot be changed here alone.
enum
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3
};

// Gives null for 0, for an ID without an object and for an object of another type, which lets
// GetFont go on to its next choice.
Font* ResolveFont(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<Font>() ? static_cast<Font*>(object) : nullptr;
}

// The scale text is laid out at: points to pixels times the clip's transform.
float MeasureScale(const DisplayGUIState& state)
{
    // The last clip entry supplies the transform; with no entries it counts as 1. Two pixels per
    // point under a transform of 1.5 give a scale of 3.
    const float transform = state.clip.entries.empty() ? 1.0f : state.clip.entries.back().transformScale;
    return state.pixelsPerPoint * transform;
}

// What the GUI lays its labels out with: the style's anchor, alignment from it, on the pixel grid.
TextMeshSettings GUITextSettings(int32_t alignment, bool richText, const ColorRGBA8& color, float wrapWidth,
                                 float scale, int32_t fontSize, int32_t fontStyle)
{
    TextMeshSettings settings;
    settings.anchor = alignment;
    settings.alignment = 3;
    settings.richText = richText;
    settings.pixelCorrect = true;
    settings.color = color;
    settings.wrapWidth = wrapWidth;
    settings.tabSize = 16;
    settings.lineSpacing = 1;
    settings.pixelsPerPoint = scale;
    settings.size = fontSize;
    settings.style = fontStyle;
    return settings;
}

const TextMeshGenerator* MakeTextGenerator(const Rectf& rect, const GUIContent& content, Font* font,
                                           int32_t alignment, bool wordWrap, bool richText,
                                           const ColorRGBA8& color, int32_t fontSize, float scale,
                                           int32_t fontStyle, int32_t imagePosition)
{
    TextRendering::ITextRenderingModule* module = TextRendering::GetTextRenderingModule();
    if (module == nullptr)
        return nullptr;
    // The width stays 0 for a style without word wrap.
    float wrapWidth = 0.0f;
    if (wordWrap)
    {
        if (imagePosition == kImageOnly)
            return nullptr;
        wrapWidth = rect.width;
        const Vector2f image = GUIContentImageSize(content);
        // An image on the left takes its fitted width from the wrap width. In a 200 x 20 rectangle
        // a 40 x 40 image is scaled by 0.5, so the text wraps at 180. The text's width is not
        // known yet, so the image is fitted to the whole rectangle here, unlike in
        // LayoutGUIContent.
        if (imagePosition == kImageLeft && image.x > 0.0f)
        {
            const float k = std::clamp(std::min(rect.height / image.y, rect.width / image.x), 0.0f, 1.0f);
            wrapWidth -= std::floor(image.x * k + 0.5f);
        }
    }
    return module->AcquireGenerator(
        content.m_Text.text, content.m_Text.length, font,
        GUITextSettings(alignment, richText, color, wrapWidth, scale, fontSize, fontStyle));
}

// A null generator measures as (0, 0), so the callers can add sizes without testing for a missing
// module.
Vector2f GeneratorSize(const TextMeshGenerator* generator)
{
    return generator != nullptr ? Vector2f(generator->GetRect().width, generator->GetRect().height)
                                : Vector2f(0.0f, 0.0f);
}

bool HasText(const GUIContent& content)
{
    return content.m_Text.length > 0;
}

// The factor that fits a length into a limit, at most 1 (never scales up); a missing limit is no limit.
float FitFactor(float length, float limit)
{
    // A length of 64 with limit 32 gives 0.5, while a length of 20 gives 1. A limit of 0 or less
    // is ignored.
    return limit > 0.0f && length > limit ? std::max(limit, 0.0f) / length : 1.0f;
}
} // namespace

Vector2f GUIAlignmentFactors(int32_t alignment)
{
    // Keeps values outside the tables from being used as an index; they behave like upper left.
    if (alignment < 0 || alignment > 8)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(kAlignmentX[alignment], kAlignmentY[alignment]);
}

Vector2f GUIContentImageSize(const GUIContent& content)
{
    Object* object = content.m_Image != 0 ? Object::IDToPointer(content.m_Image) : nullptr;
    if (object == nullptr || !object->Is<Texture>())
        return Vector2f(0.0f, 0.0f);
    const Texture* texture = static_cast<const Texture*>(object);
    const float w = static_cast<float>(texture->GetDataWidth());
    const float h = static_cast<float>(texture->GetDataHeight());
    // A zero side would divide by zero wherever the image is fitted: such an image is none.
    return w > 0.0f && h > 0.0f ? Vector2f(w, h) : Vector2f(0.0f, 0.0f);
}

void LayoutGUIContent(const Rectf& R, Vector2f& I, const Vector2f& T, int32_t imagePosition,
                      int32_t alignment, const Vector2f& offset, GUIContentLayout& layout)
{
    layout.imageRect = layout.textRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    layout.totalWidth = layout.totalHeight = 0.0f;
    // Written as a negated test so that a size that is not a number is dropped as well as a zero
    // or negative one. This also protects the divisions below.
    if (!(I.x > 0.0f && I.y > 0.0f))
        I = Vector2f(0.0f, 0.0f);
    if (I.x > 0.0f)
    {
        float k = 1.0f;
        switch (imagePosition)
        {
        case kImageLeft:
            // The image may use the full height but only the width the text leaves. For R 100 x
            // 20, T 70 x 16 and I 40 x 40 the factors are 0.5 and 0.75, so the image becomes 20 x
            // 20. Text wider than R makes the second factor negative, and the clamp turns it into
            // no image.
            k = std::clamp(std::min(R.height / I.y, (R.width - T.x) / I.x), 0.0f, 1.0f);
            break;
        case kImageAbove:
            k = std::clamp(std::min(R.width / I.x, (R.height - T.y) / I.y), 0.0f, 1.0f);
            break;
        case kImageOnly:
            k = std::min(std::min(R.height / I.y, R.width / I.x), 1.0f);
            break;
        default:
            break;
        }
        // Rounds to the nearest whole pixel. A very small width can become 0 here, after which the
        // image counts as absent.
        I = Vector2f(std::floor(I.x * k + 0.5f), std::floor(I.y * k + 0.5f));
    }
    float tw = 0.0f, th = 0.0f;
    switch (imagePosition)
    {
    case kImageLeft:
        tw = I.x + T.x;
        th = std::max(I.y, T.y);
        break;
    case kImageAbove:
        tw = std::max(I.x, T.x);
        th = I.y + T.y;
        break;
    case kImageOnly:
        tw = I.x;
        th = I.y;
        break;
    case kTextOnly:
        tw = T.x;
        th = T.y;
        break;
    default:
        // An unknown image position leaves both rectangles empty and the totals at 0, so nothing
        // is drawn for it.
        return;
    }
    layout.totalWidth = tw;
    layout.totalHeight = th;
    const Vector2f factors = GUIAlignmentFactors(alignment);
    // The factor shares out the free space. It may be negative: content 120 wide, centred in 100,
    // starts 10 to the left of the rectangle and so overflows evenly on both sides.
    const float x = offset.x + R.x + factors.x * (R.width - tw);
    const float y = offset.y + R.y + factors.y * (R.height - th);
    const bool hasImage = I.x > 0.0f;
    switch (imagePosition)
    {
    case kImageLeft:
        if (hasImage)
            layout.imageRect = Rectf(x, y + (th - I.y) * 0.5f, I.x, I.y);
        // Text beside an image starts one pixel after it, and that pixel is not part of
        // totalWidth. Image and text are each centred in the taller one's height: a 20 high image
        // with 16 high text puts the text 2 lower.
        if (T.x > 0.0f)
            layout.textRect = Rectf(hasImage ? x + I.x + 1.0f : x, y + (th - T.y) * 0.5f, T.x, T.y);
        break;
    case kImageAbove:
    case kImageOnly:
        // The image's left edge is rounded to a whole pixel, since centring under a wider text can
        // give a half. For an image alone tw equals its width, so centring adds nothing.
        if (hasImage)
            layout.imageRect = Rectf(std::floor(x + (tw - I.x) * 0.5f + 0.5f), y, I.x, I.y);
        if (imagePosition == kImageAbove && T.x > 0.0f)
            layout.textRect = Rectf(x + (tw - T.x) * 0.5f, y + I.y, T.x, T.y);
        break;
    default:
        if (T.x > 0.0f)
            layout.textRect = Rectf(x, y, T.x, T.y);
        break;
    }
}

Font* GUIStyle::GetFont() const
{
    if (Font* font = ResolveFont(m_Font))
        return font;
    if (Font* font = ResolveFont(GetGUIDefaultFont()))
        return font;
    return GetBuiltinDefaultFont();
}

float GUIStyle::GetLineHeight() const
{
    const Font* font = GetFont();
    if (font == nullptr)
        return 0.0f;
    // The font's line spacing belongs to its own size and is scaled to the style's: spacing 18 at
    // size 16 becomes 36 at size 32. Sizes above 500 count as 500. If either size is 0, the
    // spacing is used unscaled.
    if (m_FontSize != 0 && font->GetFontSize() != 0)
        return std::min(static_cast<float>(m_FontSize), kMaxLineHeightFontSize) * font->GetLineSpacing() /
               static_cast<float>(font->GetFontSize());
    return font->GetLineSpacing();
}

const TextMeshGenerator* GUIStyle::GetGeneratorForDraw(const Rectf& rect, const GUIContent& content,
                                                       const ColorRGBA8& color) const
{
    // The scale comes from the current GUI state and not from an argument. The rectangle must
    // still include the padding, which is removed here before snapping.
    const DisplayGUIState& state = GetCurrentGUIState();
    return MakeTextGenerator(PixelSnapRect(m_Padding.Remove(rect)), content, GetFont(), m_Alignment,
                             m_WordWrap, m_RichText, color, m_FontSize, MeasureScale(state), m_FontStyle,
                             m_ImagePosition);
}

const TextMeshGenerator* GUIStyle::GetGeneratorForMeasure(const Rectf& rect, const GUIContent& content) const
{
    const DisplayGUIState& state = GetCurrentGUIState();
    // The same colour product, and the same halving when disabled, that DrawContent uses for the
    // normal state; a change to one belongs in the other too.
    ColorRGBA color =
        MultiplyGUIColors(MultiplyGUIColors(state.color, state.contentColor), m_Normal.m_TextColor);
    if (state.enabled == 0)
        color.a *= 0.5f;
    ColorRGBA8 color8;
    ColorRGBAToColorRGBA8(color8, color);
    return GetGeneratorForDraw(rect, content, color8);
}

Vector2f GUIStyle::CalcSize(const GUIContent& content) const
{
    // Constraints of 0 mean no limit, so this gives the natural size.
    return CalcSizeWithConstraints(content, Vector2f(0.0f, 0.0f));
}

Vector2f GUIStyle::CalcSizeWithConstraints(const GUIContent& content, const Vector2f& constraints) const
{
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    Vector2f T(0.0f, 0.0f);
    if (HasText(content) && m_ImagePosition != kImageOnly)
        T = GeneratorSize(GetGeneratorForMeasure(Rectf(0.0f, 0.0f, 0.0f, 0.0f), content));
    Vector2f I = m_ImagePosition != kTextOnly ? GUIContentImageSize(content) : Vector2f(0.0f, 0.0f);
    const float cw = constraints.x, ch = constraints.y;
    Vector2f size(0.0f, 0.0f);
    switch (m_ImagePosition)
    {
    case kImageLeft:
        // Fitted by whichever constraint is tighter, keeping the image's proportions.
        if (I.x > 0.0f)
        {
            // The height limit applies to the image alone, the width limit to text and image
            // together. With limits 100 x 20, text 70 wide and a 40 x 40 image the factors are
            // 0.75 and 0.5; the image becomes 20 x 20 and the width 90. The result is not rounded
            // to pixels as it is in LayoutGUIContent.
            const float k = std::min(FitFactor(I.y, ch),
                                     cw > 0.0f && T.x + I.x > cw ? std::max(cw - T.x, 0.0f) / I.x : 1.0f);
            I = Vector2f(I.x * k, I.y * k);
        }
        size = Vector2f(T.x + I.x, std::max(I.y, T.y));
        break;
    case kImageAbove:
        if (I.y > 0.0f)
        {
            // The same fit with the axes exchanged: the text now uses up height, and the width
            // limit applies to the image alone.
            const float k = std::min(ch > 0.0f && T.y + I.y > ch ? std::max(ch - T.y, 0.0f) / I.y : 1.0f,
                                     FitFactor(I.x, cw));
            I = Vector2f(I.x * k, I.y * k);
        }
        size = Vector2f(std::max(I.x, T.x), T.y + I.y);
        break;
    case kImageOnly:
        // The constraints are not applied to an image shown alone.
        size = I;
        break;
    case kTextOnly:
        size = T;
        break;
    default:
        break;
    }
    // Content with neither text nor image still gets the height of one line, so an empty text
    // field does not collapse to its padding.
    if (m_ImagePosition != kImageOnly && !HasText(content) && GUIContentImageSize(content).x <= 0.0f)
        size.y = GetLineHeight();
    // A fixed size already includes the padding: a fixed width of 120 with padding 4 and 4 gives
    // 120, not 128. Each axis is decided separately.
    size.x = m_FixedWidth != 0.0f ? m_FixedWidth
                                  : size.x + static_cast<float>(m_Padding.m_Left + m_Padding.m_Right);
    size.y = m_FixedHeight != 0.0f ? m_FixedHeight
                                   : size.y + static_cast<float>(m_Padding.m_Top + m_Padding.m_Bottom);
    return size;
}

float GUIStyle::CalcHeight(const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    const float ih = GUIContentImageSize(content).y;
    // The text is wrapped to the given width less the padding. The height of 1000 is there to
    // leave room: a low rectangle would shrink an image on the left and so change the wrap width.
    // The image's own height is counted unscaled.
    const float th = GeneratorSize(GetGeneratorForMeasure(Rectf(0.0f, 0.0f, width, 1000.0f), content)).y;
    float height = 0.0f;
    switch (m_ImagePosition)
    {
    case kImageLeft:
        height = std::max(ih, th);
        break;
    case kImageAbove:
        height = ih + th;
        break;
    case kImageOnly:
        height = ih;
        break;
    case kTextOnly:
        height = th;
        break;
    default:
        break;
    }
    return height + static_cast<float>(m_Padding.m_Top + m_Padding.m_Bottom);
}

void GUIStyle::CalcMinMaxWidth(const GUIContent& content, float* minWidth, float* maxWidth) const
{
    if (m_FixedWidth != 0.0f)
    {
        *minWidth = *maxWidth = m_FixedWidth;
        return;
    }
    TextRendering::ITextRenderingModule* module = TextRendering::GetTextRenderingModule();
    // Both outputs keep their earlier values in this case, so the caller has to set them
    // beforehand.
    if (module == nullptr)
        return;
    // A wrap width of 0 measures the text unwrapped even for a word-wrapped style. The scale is
    // pixelsPerPoint alone, without the clip's transform.
    const TextMeshSettings settings =
        GUITextSettings(m_Alignment, m_RichText, ColorRGBA8(255, 255, 255, 255), 0.0f,
                        GetCurrentGUIState().pixelsPerPoint, m_FontSize, m_FontStyle);
    const float g = GeneratorSize(module->AcquireGenerator(content.m_Text.text, content.m_Text.length,
                                                           GetFont(), settings))
                        .x;
    // A wrapped text of width 200 may shrink to 32, but one of width 20 keeps 20 as its minimum.
    // Without word wrap minimum and maximum are equal.
    float low = m_WordWrap ? std::min(g, kWrappedMinWidth) : g;
    float high = g;
    const float iw = GUIContentImageSize(content).x;
    // An image on the left adds its width to both bounds: wrapped text of 200 with a 24 wide image
    // gives 56 and 224. An image above raises each bound to at least its width. A style that shows
    // text only ignores the image.
    if (iw > 0.0f)
    {
        if (m_ImagePosition == kImageOnly)
            low = high = iw;
        else if (m_ImagePosition == kImageAbove)
        {
            low = std::max(low, iw);
            high = std::max(high, iw);
        }
        else if (m_ImagePosition == kImageLeft)
        {
            low += iw;
            high += iw;
        }
    }
    const float padding = static_cast<float>(m_Padding.m_Left + m_Padding.m_Right);
    *minWidth = low + padding;
    *maxWidth = high + padding;
}

Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& position, const GUIContent& content,
                                          int32_t index) const
{
    const TextMeshGenerator* generator = GetGeneratorForMeasure(position, content);
    TextRendering::ITextRenderingModule* module = TextRendering::GetTextRenderingModule();
    // The answer is then the plain origin, not a point relative to the position.
    if (generator == nullptr || module == nullptr)
        return Vector2f(0.0f, 0.0f);
    // The module works on the unshifted, padded rectangle, so the offsets are added afterwards.
    // The generator above was given the rectangle with its padding, because it removes the padding
    // itself.
    return module->CaretPosition(*generator, m_Padding.Remove(position), index) + m_ContentOffset +
           m_ClipOffset;
}

int32_t GUIStyle::GetCursorStringIndex(const Rectf& position, const GUIContent& content,
                                       const Vector2f& point) const
{
    const TextMeshGenerator* generator = GetGeneratorForMeasure(position, content);
    TextRendering::ITextRenderingModule* module = TextRendering::GetTextRenderingModule();
    if (generator == nullptr || module == nullptr)
        return 0;
    // The reverse of GetCursorPixelPosition: the offsets are taken off the point before the
    // lookup. With a content offset of 5 and a clip offset of -20, a point at x 100 is looked up
    // at 115. Both methods must treat the offsets alike, or clicks would miss the drawn cursor.
    return module->CaretIndexAt(*generator, m_Padding.Remove(position),
                                point - (m_ContentOffset + m_ClipOffset));
}

int32_t GUIStyle::GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width) const
{
    TextRendering::ITextRenderingModule* module = TextRendering::GetTextRenderingModule();
    if (module == nullptr)
        return 0;
    // The given width includes the padding: 100 with padding 4 and 6 leaves 90 for the characters.
    return module->CharactersFittingWidth(GetFont(), text.text, text.length, m_FontSize, m_FontStyle,
                                          width - static_cast<float>(m_Padding.m_Left + m_Padding.m_Right));
}
