/*
 * Keeps a shared list of generators, each holding the mesh, bounds and carets of one text with one
 * group of settings. Acquire returns a matching generator or builds one by running TextLayout and
 * copying its result into a mesh, and notes the current frame. SweepUnused deletes generators that
 * have not been acquired for more than five frames, and DiscardAll deletes the whole list. Origin
 * places the text in a rectangle, and the caret functions use it to convert between text indices
 * and points.
 */
#include "Runtime/Sprites/Text/TextMeshGenerator.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace TextRendering
{
namespace
{
constexpr uint32_t kUnusedFramesKept = 5;
constexpr uint32_t kGeneratorMeshHideFlags = 61;
constexpr uint32_t kMaxMeshVertices = 65532;

dynamic_array<TextMeshGenerator*>& Generators()
{
    static dynamic_array<TextMeshGenerator*> s_Generators(kMemUtility);
    return s_Generators;
}

// The font is looked up again when the remembered object no longer exists. The result can still be
// null, which Acquire checks.
Font* BuiltinFont()
{
    static PPtr<Font> s_Arial;
    if (s_Arial.GetInstanceID() == 0 || Object::IDToPointer(s_Arial.GetInstanceID()) == nullptr)
        s_Arial = GetBuiltinResourceManager().GetResource<Font>("Arial.ttf");
    return static_cast<Font*>(Object::IDToPointer(s_Arial.GetInstanceID()));
}

uint32_t CurrentFrame()
{
    return uint32_t(GetGameFrameCount());
}

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
float PixelRound(bool pixelCorrect, float value)
{
    return pixelCorrect ? std::floor(value + 0.5f) : value;
}
} // namespace

TextMeshGenerator::TextMeshGenerator(Font& font, const uint16_t* text, int32_t length,
                                     const TextMeshSettings& settings)
    : m_Font(font.GetInstanceID()), m_Settings(settings), m_Text(kMemFont), m_Carets(kMemFont)
{
    // The text is copied because Matches compares it with later requests, long after the caller's
    // buffer may be gone.
    m_Text.assign(text, text + length);
}

// The generator owns its mesh but holds it by instance ID, so a mesh already destroyed elsewhere
// resolves to null and is not destroyed twice.
TextMeshGenerator::~TextMeshGenerator()
{
    if (Mesh* mesh = GetMesh())
        Object::DestroyAndFree(mesh);
}

Mesh* TextMeshGenerator::GetMesh() const
{
    Object* object = m_Mesh != 0 ? Object::IDToPointer(m_Mesh) : nullptr;
    return object != nullptr && object->Is<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
}

// A requested anchor of 9 accepts a generator with any anchor and alignment. The other settings
// must be equal, colour included, since it is written into the vertices. Acquire adjusts the
// settings before storing and comparing them, so unadjusted ones could miss an existing generator.
bool TextMeshGenerator::Matches(int32_t font, const uint16_t* text, int32_t length,
                                const TextMeshSettings& settings) const
{
    const TextMeshSettings& own = m_Settings;
    if (m_Font != font ||
        (settings.anchor != 9 && (own.anchor != settings.anchor || own.alignment != settings.alignment)))
        return false;
    if (own.wrapWidth != settings.wrapWidth || own.tabSize != settings.tabSize ||
        own.lineSpacing != settings.lineSpacing || own.size != settings.size ||
        own.pixelsPerPoint != settings.pixelsPerPoint || own.style != settings.style ||
        own.richText != settings.richText || own.pixelCorrect != settings.pixelCorrect ||
        !(own.color == settings.color))
        return false;
    return int32_t(m_Text.size()) == length &&
           (length == 0 || std::memcmp(m_Text.data(), text, sizeof(uint16_t) * size_t(length)) == 0);
}

// The list keeps ownership of the returned generator, and the pointer is valid until SweepUnused
// or DiscardAll deletes it. Returns null if neither the given nor the built-in font is available.
TextMeshGenerator* TextMeshGenerator::Acquire(const uint16_t* text, int32_t length, Font* font,
                                              const TextMeshSettings& requested)
{
    if (font == nullptr)
        font = BuiltinFont();
    if (font == nullptr)
        return nullptr;
    length = std::max(length, 0);
    TextMeshSettings settings = requested;
    // Noted before the values are reset below. The reset lets requests that differ only in size or
    // style share one generator for a font that is not dynamic, and the warning is given only when
    // a new one is built.
    const bool overridden = !font->IsDynamic() && (settings.size != 0 || settings.style != 0);
    if (!font->IsDynamic())
        settings.size = settings.style = 0;
    else
        settings.size = std::min(settings.size, kMaxFontSize);
    // Alignment 3 takes the anchor's column: anchor 5 gives 5 % 3 = 2, right.
    if (settings.alignment == 3 && settings.anchor >= 0 && settings.anchor <= 8)
        settings.alignment = settings.anchor % 3;

    const int32_t fontID = font->GetInstanceID();
    for (TextMeshGenerator* generator : Generators())
        if (generator->Matches(fontID, text, length, settings))
        {
            generator->m_LastUsedFrame = CurrentFrame();
            return generator;
        }

    if (overridden)
        LogReport(kLogModeWarning, fontID,
                  "Font size and style overrides are only supported for dynamic fonts.");
    // This has to follow the search, where 9 still stands for any anchor; a newly built generator
    // needs a real one.
    if (settings.anchor == 9)
        settings.anchor = 0;
    TextMeshGenerator* generator = PLIMO_NEW(TextMeshGenerator, kMemFont)(*font, text, length, settings);
    generator->Generate(*font);
    generator->m_LastUsedFrame = CurrentFrame();
    Generators().push_back(generator);
    return generator;
}

// Lays out the stored text and fills the mesh, reusing the mesh if it still exists. The TextLayout
// is local, so what is needed later, the bounds and the carets, is copied into members.
void TextMeshGenerator::Generate(Font& font)
{
    TextLayoutSettings layout;
    layout.color = m_Settings.color;
    layout.size = m_Settings.size;
    layout.wrapWidth = m_Settings.wrapWidth;
    layout.richText = m_Settings.richText;
    layout.style = m_Settings.style;
    layout.lineSpacing = m_Settings.lineSpacing;
    layout.pixelsPerPoint = m_Settings.pixelsPerPoint;
    layout.tabSize = m_Settings.tabSize;
    layout.alignment = m_Settings.alignment;
    layout.pixelCorrect = m_Settings.pixelCorrect;
    TextLayout text(font, m_Text.data(), int32_t(m_Text.size()), layout);
    text.Prepare();
    text.Run();
    m_Rect = text.Bounds();

    Mesh* mesh = GetMesh();
    if (mesh != nullptr)
        mesh->Clear(false);
    else
    {
        mesh = Mesh::CreateFromCode(kMemBaseObject, kPostLoadCloned);
        mesh->SetHideFlags(kGeneratorMeshHideFlags);
        m_Mesh = mesh->GetInstanceID();
    }
    // The layout's vertices are the mesh's own interleaved layout of these channels: one copy.
    static_assert(sizeof(UIVertex) == 24 && offsetof(UIVertex, color) == 12 && offsetof(UIVertex, uv) == 16,
                  "a text vertex is packed as a mesh vertex of position, colour and first UV");
    const dynamic_array<UIVertex>& vertices = text.GetVertices();
    // TextLayout yields at most 4 * (16382 + 1) = 65532 vertices, exactly this limit, so whole
    // quads are kept.
    const uint32_t count = uint32_t(std::min<size_t>(vertices.size(), kMaxMeshVertices));
    mesh->SetPackedVertices((1u << kVertexChannelPosition) | (1u << kVertexChannelColor) |
                                (1u << kVertexChannelTexCoord0),
                            vertices.data(), count, false);
    mesh->ResizeSubMeshList(uint32_t(text.GetMaterialCount()), false);
    // The layout's quads index its own vertices: unchecked, and each sub-mesh spans the whole vertex
    // range without a scan of its indices, unless the mesh had to cut them off.
    uint32_t flags = Mesh::kIndices16Bit | Mesh::kIndicesMarkCollisionStale | Mesh::kIndicesKeepBounds;
    if (count == vertices.size())
        flags |= Mesh::kIndicesInRange | Mesh::kIndicesWholeMeshRange;
    for (int32_t material = 0; material < text.GetMaterialCount(); ++material)
    {
        const dynamic_array<uint16_t>& indices = text.GetIndices(material);
        // A material used only by tags without drawn characters has no indices, and its sub-mesh
        // stays empty.
        if (!indices.empty())
            mesh->SetSubMeshIndices(indices.data(), uint32_t(indices.size()), material, kPrimitiveTriangles, flags);
    }
    // The box takes a centre and half sizes: a rectangle from x -20 with width 40 gives centre 0
    // and extent 20.
    mesh->AssignBounds(AABB(Vector3f(m_Rect.x + m_Rect.width / 2, m_Rect.y + m_Rect.height / 2, 0),
                            Vector3f(m_Rect.width / 2, m_Rect.height / 2, 0)));
    m_Carets.assign(text.GetCarets().begin(), text.GetCarets().end());
}

// Anchors count in rows of three, so 7 is row 2, column 1: bottom centre. The text's width is not
// needed because its lines already lie around x = 0, but its height is, as y starts at the top: a
// text 40 high in a rectangle 100 high starts at 0, 30 or 60.
Vector2f TextMeshGenerator::Origin(const TextMeshGenerator& generator, const Rectf& rect)
{
    const int32_t anchor = generator.m_Settings.anchor;
    if (anchor < 0 || anchor > 8)
        return Vector2f(0, 0);
    const int32_t column = anchor % 3, row = anchor / 3;
    const float x = column == 0 ? rect.x : column == 1 ? rect.x + rect.width / 2 : rect.x + rect.width;
    const float textHeight = generator.m_Rect.height;
    const float y = row == 0   ? rect.y
                    : row == 1 ? rect.y + (rect.height - textHeight) / 2
                               : rect.y + rect.height - textHeight;
    const bool snap = generator.m_Settings.pixelCorrect;
    return Vector2f(PixelRound(snap, x), PixelRound(snap, y));
}

Vector2f TextMeshGenerator::CaretPosition(const TextMeshGenerator& generator, const Rectf& rect,
                                          int32_t index)
{
    const Vector2f origin = Origin(generator, rect);
    if (generator.m_Carets.empty())
        return origin;
    // Indices outside the text go to the first or the last caret, the last being the position
    // after the final character.
    index =
        std::clamp(index, 0, std::min(TextLayout::kMaxCharacters, int32_t(generator.m_Carets.size()) - 1));
    return generator.m_Carets[size_t(index)] + origin;
}

// Finds the caret nearest to a point by binary search, first by row and then by x. If the font is
// gone the line height stays 0, no row contains the point, and the result comes from the clamp at
// the end.
int32_t TextMeshGenerator::CaretIndexAt(const TextMeshGenerator& generator, const Rectf& rect,
                                        const Vector2f& point)
{
    const dynamic_array<Vector2f>& carets = generator.m_Carets;
    if (carets.empty())
        return 0;
    const Vector2f p = point - Origin(generator, rect);
    const Font* font = static_cast<const Font*>(Object::IDToPointer(generator.m_Font));
    float lineHeight = 0;
    if (font != nullptr)
    {
        const int32_t size = generator.m_Settings.size;
        lineHeight = font->GetLineSpacing();
        if (size != 0 && font->GetFontSize() != 0)
            lineHeight *= float(std::min(size, kMaxFontSize)) / float(font->GetFontSize());
        if (generator.m_Settings.pixelCorrect)
            lineHeight = std::floor(lineHeight + 0.5f);
    }
    // Carets are sorted by row, then by x; a row spans [y, y + line height).
    int32_t low = 0, high = int32_t(carets.size()) - 1;
    while (low <= high)
    {
        const int32_t k = (low + high) / 2;
        const Vector2f& caret = carets[size_t(k)];
        // With line height 18 and p.y 20, a caret at y 2 or less lies on a row above, one beyond
        // 20 on a row below, and a caret at 18 is on the right row.
        if (caret.y <= p.y - lineHeight)
        {
            low = k + 1;
            continue;
        }
        if (caret.y > p.y)
        {
            high = k - 1;
            continue;
        }
        const bool nextOnRow = k + 1 < int32_t(carets.size()) && carets[size_t(k + 1)].y == caret.y;
        const bool previousOnRow = k > 0 && carets[size_t(k - 1)].y == caret.y;
        // Neighbours on a row share the boundary halfway between them: with carets at 10 and 20, x
        // 14 belongs to the first and x 16 to the second. The first and last caret of a row have a
        // far limit instead, so points beside the line find its ends.
        const float right = nextOnRow ? (caret.x + carets[size_t(k + 1)].x) / 2 : 10000.0f;
        const float left = previousOnRow ? (caret.x + carets[size_t(k - 1)].x) / 2 : -10000.0f;
        if (p.x > right)
            low = k + 1;
        else if (p.x < left)
            high = k - 1;
        else
            return k;
    }
    // Without a hit, low is where the search closed in: a point above all rows gives 0, and one
    // below them gives the last caret.
    return std::max(std::min(low, int32_t(carets.size()) - 1), 0);
}

// Pointers handed out by Acquire are invalid after this call. Each generator leaves the list
// before it is deleted, so the list never holds a deleted one.
void TextMeshGenerator::DiscardAll()
{
    dynamic_array<TextMeshGenerator*>& generators = Generators();
    while (!generators.empty())
    {
        TextMeshGenerator* last = generators.back();
        generators.pop_back();
        PLIMO_DELETE(last, kMemFont);
    }
    // The list outlives the memory manager as a static: it holds no memory once discarded.
    generators.clear_dealloc();
}

void TextMeshGenerator::SweepUnused()
{
    dynamic_array<TextMeshGenerator*>& generators = Generators();
    const uint32_t frame = CurrentFrame();
    // Going backwards, an erase moves only entries that were already visited. A generator last
    // used in frame 100 is kept through frame 105 and deleted at 106. The unsigned difference also
    // holds when the counter wraps: last use 4294967294 and frame 3 are 5 apart.
    for (size_t i = generators.size(); i-- > 0;)
        if (frame - generators[i]->m_LastUsedFrame > kUnusedFramesKept)
        {
            TextMeshGenerator* unused = generators[i];
            generators.erase(generators.begin() + i);
            PLIMO_DELETE(unused, kMemFont);
        }
}

int32_t TextMeshGenerator::GetGeneratorCount()
{
    return int32_t(Generators().size());
}
} // namespace TextRendering
