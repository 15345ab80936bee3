// The values buffer: what a program reads, gathered from the property sheets, the device's built-in
// values and the defaults into one flat block (layout in GpuProgramParameters.h).
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuPrograms/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuPrograms/DefaultTextures.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

namespace
{
// Tells where a looked-up value came from, which decides whether a patch record is kept for
// replay. Unset means the parameter has no name at all, while default means a name that no source
// could supply.
enum ValueSource
{
    // The first two numbers equal the positions in the {material, global} arrays of the lookups,
    // which cast the loop index straight to this type.
    kSourceMaterial = 0,
    kSourceGlobal = 1,
    kSourceBuiltin = 2,
    kSourceUnset = 3,
    kSourceDefault = 4,
};

// The value kinds share their numbering with the property sheet's float, vector and matrix kinds.
enum ValueKind
{
    // These numbers also index the element sizes and the value lists of GpuProgramPatchList, so
    // all of them have to change together.
    kScalar = 0,
    kVector = 1,
    kMatrix = 2,
};

// These sizes must agree with those FinalizeValueList uses for the bound, since the writer does
// not check for room.
constexpr uint32_t kElementBytes[3] = {4, 16, 64};
// Stands where a value header would be; read as one, it would mean zero elements at position
// 65535.
const uint32_t kSectionEnd = 0x0000FFFF;
const uint32_t kBufferBlockEnd = 0xFFFFFFFF;
// Five 32-bit words per built-in texture, matching the step of 5 used to index the texture table.
const uint32_t kBuiltinTextureBytes = 20;

// Sixteen floats, so that one default element of the largest kind can be read from either array.
const float kZeros[16] = {};
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Result of a value lookup. The data is borrowed from a sheet, the built-in block or the constants
// above, so it is to be copied before any of them changes.
struct FoundValue
{
    const void* data;
    // Byte offset in the sheet's value data, index in the built-in table, or -1 for a default.
    int32_t sourceIndex;
    // Elements available at the data pointer, which can be fewer or more than the program asks
    // for.
    uint32_t count;
    ValueSource source;
};

// Result of a texture lookup. An id of 0 comes only with the default source, and the caller then
// picks a texture for the dimension.
struct FoundTexture
{
    uint32_t textureID;
    int32_t dimension;
    // The name a replay has to look up. It differs from the parameter's name when a sheet's slot
    // led to a built-in texture.
    int32_t patchName;
    int32_t sourceIndex;
    ValueSource source;
};

bool IsTagged(int32_t name)
{
    return (static_cast<uint32_t>(name) & kBuiltinTagMask) != 0;
}

FoundValue DefaultValue(ValueKind kind, ValueSource source)
{
    // Only one element is offered, so an array parameter gets this element first and WriteValueRun
    // fills the rest with zeros.
    return {kind == kMatrix ? kIdentity : kZeros, -1, 1, source};
}

// A built-in value with its table's element count; never more elements than the block holds from that
// index on, so a name of one table read as another kind cannot run past the device's block.
FoundValue LookupBuiltinValue(const BuiltinShaderValues& builtins, int32_t name, ValueKind kind)
{
    const uint32_t tag = static_cast<uint32_t>(name) & kBuiltinTagMask;
    const int index = static_cast<int>(static_cast<uint32_t>(name) & kBuiltinIndexMask);
    const uint8_t* data = nullptr;
    uint32_t bytesLeft = 0;
    uint32_t count = 1;
    if (tag == kBuiltinVectorTag && index < kBuiltinVectorParamCount)
    {
        // Vectors lie four floats apart, matrices sixteen floats apart and texture records five
        // words apart, and the bytes left are counted from the chosen entry to the end of its
        // table.
        data = reinterpret_cast<const uint8_t*>(builtins.vectors + 4 * index);
        bytesLeft = 16 * (kBuiltinVectorParamCount - index);
        count = GetBuiltinVectorArraySize(index);
    }
    else if (tag == kBuiltinMatrixTag && index < kBuiltinMatrixParamCount)
    {
        data = reinterpret_cast<const uint8_t*>(builtins.matrices + 16 * index);
        bytesLeft = 64 * (kBuiltinMatrixParamCount - index);
        count = GetBuiltinMatrixArraySize(index);
    }
    else if (tag == kBuiltinTexTag && index < kBuiltinTexParamCount)
    {
        data = reinterpret_cast<const uint8_t*>(builtins.textures + 5 * index);
        bytesLeft = kBuiltinTextureBytes * (kBuiltinTexParamCount - index);
    }
    // The table's own count is cut to whole elements of the requested kind. The third vector from
    // the end, read as a matrix, has 48 bytes left, and 48 / 64 is 0, so it falls to the default.
    count = std::min(count, bytesLeft / kElementBytes[kind]);
    // An unknown tag or an index past its table also ends here, as no bytes were counted, so a
    // null data pointer is never returned.
    if (count == 0)
        return DefaultValue(kind, kSourceDefault);
    return {data, index, count, kSourceBuiltin};
}

// Searches the built-ins for a tagged name, otherwise the material sheet and then the global one.
// The first sheet that has the property wins outright: a material array of 2 hides a global array
// of 4, and the two are not merged.
FoundValue LookupValue(const BuiltinShaderValues& builtins, const ShaderPropertySheet* material,
                       const ShaderPropertySheet* global, int32_t name, ValueKind kind)
{
    // Has to come before the tag test, because -1 has every bit set and would pass for a built-in
    // name.
    if (name == -1)
        return DefaultValue(kind, kSourceUnset);
    if (IsTagged(name))
        return LookupBuiltinValue(builtins, name, kind);
    const ShaderPropertySheet* sheets[2] = {material, global};
    for (int s = 0; s < 2; ++s)
    {
        // Either sheet may be null; the replay functions pass no global sheet.
        if (sheets[s] == nullptr)
            continue;
        const int property = sheets[s]->FindPropertyIndex(name, ShaderPropertySheet::PropertyKind(kind));
        if (property < 0)
            continue;
        const int offset = sheets[s]->GetValueOffset(property);
        // The byte offset doubles as the source index, so a patch record can tell where in the
        // sheet the value was found.
        return {sheets[s]->GetValueData() + offset, offset, static_cast<uint32_t>(sheets[s]->GetArraySize(property)),
                static_cast<ValueSource>(s)};
    }
    return DefaultValue(kind, kSourceDefault);
}

// The device's built-in texture of a tagged name, when it has one that fits the dimension.
bool LookupBuiltinTexture(const BuiltinShaderValues& builtins, int32_t name, int32_t dimension, FoundTexture* found)
{
    // The tag must match exactly here, since vector and matrix ids are tagged too but do not index
    // the texture table.
    if ((static_cast<uint32_t>(name) & kBuiltinTagMask) != kBuiltinTexTag)
        return false;
    const int index = static_cast<int>(static_cast<uint32_t>(name) & kBuiltinIndexMask);
    if (index >= kBuiltinTexParamCount)
        return false;
    const int32_t* record = builtins.textures + 5 * index;
    // The first word is the texture id, with 0 for none, and the second its dimension. On failure
    // the caller's result is left unwritten.
    if (record[0] == 0 || (record[1] != dimension && dimension != 1))
        return false;
    *found = {static_cast<uint32_t>(record[0]), record[1], static_cast<int32_t>(kBuiltinTexTag | index), index,
              kSourceBuiltin};
    return true;
}

bool FitsDimension(const ShaderPropertySheet::TexEnv& slot, int32_t dimension)
{
    // A wanted dimension of 1 takes any texture, but a slot without an id never fits.
    return slot.textureID != 0 && (slot.dimension == dimension || dimension == 1);
}

// Tries the built-in of a tagged name, then each sheet's own texture, then the built-in that the
// sheet's slot names as its default. Unlike a value, a tagged texture name that finds no built-in
// still goes on to the sheets.
FoundTexture LookupTexture(const BuiltinShaderValues& builtins, const ShaderPropertySheet* material,
                           const ShaderPropertySheet* global, int32_t name, int32_t dimension)
{
    FoundTexture found;
    if (LookupBuiltinTexture(builtins, name, dimension, &found))
        return found;
    const ShaderPropertySheet* sheets[2] = {material, global};
    for (int s = 0; s < 2; ++s)
    {
        if (sheets[s] == nullptr)
            continue;
        const int offset = sheets[s]->FindTextureValueOffset(name);
        if (offset < 0)
            continue;
        const ShaderPropertySheet::TexEnv& slot = *sheets[s]->GetValueAt<ShaderPropertySheet::TexEnv>(offset);
        if (FitsDimension(slot, dimension))
            return {static_cast<uint32_t>(slot.textureID), slot.dimension, name, offset, static_cast<ValueSource>(s)};
        // An empty or unfitting slot can still name a built-in texture. If that does not fit
        // either, the search moves on to the next sheet.
        if (LookupBuiltinTexture(builtins, slot.defaultTextureName, dimension, &found))
            return found;
    }
    // The wanted dimension is kept, so that PrepareValues can choose a default texture by it.
    return {0, dimension, name, -1, kSourceDefault};
}

// Writes in place into the caller's array, grown once by the size bound and cut to what was written at
// the end; the bound is never below what is written.
class ValuesWriter
{
public:
    // Appends behind what the array already holds. If it cannot grow, the base stays null, and
    // callers have to test IsValid before writing.
    ValuesWriter(dynamic_array<uint8_t>& output, size_t bound) : m_Output(output)
    {
        const size_t start = output.size();
        if (!output.resize_uninitialized(start + bound))
            return;
        // Taken after the resize, which may have moved the storage. For the same reason nothing
        // else may resize the array while the writer lives.
        m_Base = output.data();
        m_At = m_Base + start;
    }
    // The array has its final size only once the writer is gone; until then it still includes the
    // unused part of the bound.
    ~ValuesWriter()
    {
        if (m_Base != nullptr)
            m_Output.resize_uninitialized(static_cast<size_t>(m_At - m_Base));
    }
    // A copy would cut the array a second time, at its own write position.
    ValuesWriter(const ValuesWriter&) = delete;
    ValuesWriter& operator=(const ValuesWriter&) = delete;

    bool IsValid() const { return m_Base != nullptr; }
    // Counted from the start of the whole array, not from where this writer began, so patch
    // offsets include bytes that were there before.
    size_t Position() const { return static_cast<size_t>(m_At - m_Base); }
    void Word(uint32_t value)
    {
        // Copying by memcpy puts no alignment demand on the write position.
        std::memcpy(m_At, &value, 4);
        m_At += 4;
    }
    void Bytes(const void* data, size_t bytes)
    {
        std::memcpy(m_At, data, bytes);
        m_At += bytes;
    }
    // Whole elements of a fixed size, so that the common single value is a few moves, not a library call.
    template <size_t ElementBytes>
    void Elements(const void* data, uint32_t count)
    {
        const uint8_t* from = static_cast<const uint8_t*>(data);
        for (uint32_t i = 0; i < count; ++i, from += ElementBytes, m_At += ElementBytes)
            std::memcpy(m_At, from, ElementBytes);
    }
    void Zeros(size_t bytes)
    {
        if (bytes == 0)
            return;
        std::memset(m_At, 0, bytes);
        m_At += bytes;
    }
    // Overwrites a word written earlier and leaves the write position alone.
    void PatchWord(size_t at, uint32_t value) { std::memcpy(m_Base + at, &value, 4); }

private:
    dynamic_array<uint8_t>& m_Output;
    uint8_t* m_Base = nullptr;
    uint8_t* m_At = nullptr;
};

// Adds one replay record. The offset names the first byte that a replay rewrites: the elements of
// a value, the whole record of a texture, the handle of a buffer.
void AppendPatch(dynamic_array<GpuProgramPatchRecord>& records, uint64_t offset, int32_t name, int32_t sourceIndex,
                 int32_t textureIndex, uint16_t samplerIndex, uint16_t foundCount, uint16_t elementCount)
{
    // Only the first 26 bytes are written: readers never look at the rest.
    records.resize_uninitialized(records.size() + 1);
    GpuProgramPatchRecord& record = records.back();
    record.streamOffset = offset;
    record.name = name;
    record.sourceIndex = sourceIndex;
    record.textureIndex = textureIndex;
    record.samplerIndex = samplerIndex;
    record.foundCount = foundCount;
    record.elementCount = elementCount;
}

// Valid only for a list sorted by Finalize. With 2 scalars and 3 vectors, positions 0 and 1 are
// scalars, 2 to 4 vectors, and 5 onwards matrices.
ValueKind KindAt(uint32_t i, uint32_t scalars, uint32_t vectors)
{
    return i < scalars ? kScalar : i < scalars + vectors ? kVector : kMatrix;
}

// What stays the same for each value of one PrepareValues call. It owns nothing, and null patches
// mean that no replay records are kept.
struct PrepareContext
{
    const BuiltinShaderValues& builtins;
    const ShaderPropertySheet* material;
    const ShaderPropertySheet* global;
    uint64_t streamBaseOffset;
    GpuProgramPatchList* patches;
};

// One kind's run of a value list; the kind is fixed at compile time so element copies are plain moves.
template <ValueKind Kind>
void WriteValueRun(ValuesWriter& writer, const PrepareContext& context, const dynamic_array<ValueParameter>& list,
                   uint32_t begin, uint32_t end)
{
    const uint32_t elementBytes = kElementBytes[Kind];
    for (uint32_t i = begin; i < end; ++i)
    {
        const ValueParameter& parameter = list[i];
        const uint32_t elementCount = parameter.GetElementCount();
        // An array of 3 at position 5 gets the header 0x00030005.
        writer.Word((elementCount << 16) | (i & 0xFFFF));
        const FoundValue found = LookupValue(context.builtins, context.material, context.global, parameter.name, Kind);
        const uint32_t copied = std::min(elementCount, found.count);
        // Taken after the header, because a replay refreshes only the elements.
        const size_t start = writer.Position();
        writer.Elements<kElementBytes[Kind]>(found.data, copied);
        // The section always holds as many elements as the header says. If a program wants 4
        // vectors and 2 are found, 32 bytes are copied and 32 zeroed.
        writer.Zeros((elementCount - copied) * elementBytes);
        // Material values are left out, as are nameless ones, which no lookup could fill. Defaults
        // are recorded, since the replay's sheet may have the value.
        if (context.patches != nullptr && found.source != kSourceMaterial && found.source != kSourceUnset)
        {
            AppendPatch(context.patches->values[Kind], context.streamBaseOffset + start, parameter.name,
                        found.sourceIndex, 0, 0, static_cast<uint16_t>(found.count),
                        static_cast<uint16_t>(elementCount));
            context.patches->valueElementCounts[Kind] += elementCount;
        }
    }
}

void WriteValueSection(ValuesWriter& writer, const PrepareContext& context, const dynamic_array<ValueParameter>& list,
                       uint32_t scalars, uint32_t vectors)
{
    const uint32_t count = static_cast<uint32_t>(list.size());
    // The three runs share one position count over the whole list, so a header's position is
    // enough to find its parameter again.
    WriteValueRun<kScalar>(writer, context, list, 0, scalars);
    WriteValueRun<kVector>(writer, context, list, scalars, scalars + vectors);
    WriteValueRun<kMatrix>(writer, context, list, scalars + vectors, count);
    writer.Word(kSectionEnd);
}

// Writes only what the sheet holds. A missing value gets no header at all, and a short array is
// not padded, so the header's count can be lower than the declared one and the section stays
// within the bound.
void WriteSheetValueSection(ValuesWriter& writer, const ShaderPropertySheet& sheet,
                            const dynamic_array<ValueParameter>& list, uint32_t scalars, uint32_t vectors)
{
    for (uint32_t i = 0; i < list.size(); ++i)
    {
        const ValueParameter& parameter = list[i];
        // The kind has to come from the position, as the property search and the element size both
        // depend on it.
        const ValueKind kind = KindAt(i, scalars, vectors);
        const int property = sheet.FindPropertyIndex(parameter.name, ShaderPropertySheet::PropertyKind(kind));
        if (property < 0)
            continue;
        const uint32_t count = std::min(static_cast<uint32_t>(sheet.GetArraySize(property)), parameter.GetElementCount());
        writer.Word((count << 16) | (i & 0xFFFF));
        writer.Bytes(sheet.GetValueData() + sheet.GetValueOffset(property), count * kElementBytes[kind]);
    }
    writer.Word(kSectionEnd);
}

void WriteSamplers(ValuesWriter& writer, const dynamic_array<uint64_t>& samplers)
{
    writer.Word(static_cast<uint32_t>(samplers.size()));
    // An empty list leaves just the count of 0 and skips the copy.
    if (!samplers.empty())
        writer.Bytes(samplers.data(), 8 * samplers.size());
}
} // namespace

void GpuProgramParameters::PrepareValues(const ShaderPropertySheet* materialSheet, const ShaderPropertySheet* globalSheet,
                                         dynamic_array<uint8_t>& output, uint64_t streamBaseOffset,
                                         GpuProgramPatchList* patches, bool* outTextureFallback) const
{
    PrepareValues(GetBuiltinShaderValues(CurrentGfxDevice()), materialSheet, globalSheet, output, streamBaseOffset,
                  patches, outTextureFallback);
}

// Writes the full block in the fixed order of value sections, textures, buffers and samplers.
// Finalize must have run, because the group counts and the size bound come from there.
void GpuProgramParameters::PrepareValues(const BuiltinShaderValues& builtins, const ShaderPropertySheet* materialSheet,
                                         const ShaderPropertySheet* globalSheet, dynamic_array<uint8_t>& output,
                                         uint64_t streamBaseOffset, GpuProgramPatchList* patches,
                                         bool* outTextureFallback) const
{
    ValuesWriter writer(output, m_ValuesSizeBound);
    // When the array cannot grow, nothing is written and neither the patches nor the fallback flag
    // are touched.
    if (!writer.IsValid())
        return;
    const PrepareContext context = {builtins, materialSheet, globalSheet, streamBaseOffset, patches};

    WriteValueSection(writer, context, m_ValueParams, m_ScalarCount, m_VectorCount);
    for (const ConstantBuffer& buffer : m_ConstantBuffers)
    {
        // These buffers still get an empty section, so that the following sections keep lining up
        // with their constant buffers.
        if (buffer.kind == ConstantBuffer::kInstancing || buffer.kind == ConstantBuffer::kStereo)
            writer.Word(kSectionEnd);
        else
            WriteValueSection(writer, context, buffer.parameters, buffer.scalarCount, buffer.vectorCount);
    }

    // The count can go first because each texture parameter writes a record here, found or not.
    writer.Word(static_cast<uint32_t>(m_TextureParams.size()));
    for (const TextureParameter& parameter : m_TextureParams)
    {
        const FoundTexture found = LookupTexture(builtins, materialSheet, globalSheet, parameter.name, parameter.dimension);
        // The flag is only ever raised, so the caller has to clear it beforehand and can gather it
        // over several calls.
        if (found.source == kSourceDefault && outTextureFallback != nullptr)
            *outTextureFallback = true;
        const uint32_t textureID =
            found.textureID != 0 ? found.textureID : GetDefaultTextureIdForDimension(found.dimension);
        const size_t start = writer.Position();
        writer.Word(static_cast<uint32_t>(parameter.index));
        writer.Word(static_cast<uint32_t>(parameter.samplerIndex));
        writer.Word(textureID);
        // A default texture gets no record, unlike a default value. A sampler index of -1 is
        // stored as 0xFFFF, which WritePatchedTexture turns back.
        if (patches != nullptr && (found.source == kSourceGlobal || found.source == kSourceBuiltin))
        {
            AppendPatch(patches->textures, streamBaseOffset + start, found.patchName, found.sourceIndex,
                        parameter.index, static_cast<uint16_t>(parameter.samplerIndex), 1, 1);
            ++patches->textureCount;
        }
    }

    for (uint32_t j = 0; j < m_BufferParams.size(); ++j)
    {
        const int32_t name = m_BufferParams[j].name;
        uint32_t handle = 0;
        int32_t sourceIndex = -1;
        ValueSource source = kSourceUnset;
        const ShaderPropertySheet* sheets[2] = {materialSheet, globalSheet};
        for (int s = 0; s < 2 && source == kSourceUnset; ++s)
        {
            const int offset = sheets[s] != nullptr ? sheets[s]->FindBufferValueOffset(name) : -1;
            // A zero handle counts as not found, so an empty material entry lets the global sheet
            // supply the buffer.
            if (offset >= 0 && *sheets[s]->GetValueAt<uint32_t>(offset) != 0)
            {
                handle = *sheets[s]->GetValueAt<uint32_t>(offset);
                sourceIndex = offset;
                source = static_cast<ValueSource>(s);
            }
        }
        // The position is written even when no sheet has the buffer, and the handle is then 0.
        writer.Word(j);
        const size_t start = writer.Position();
        writer.Word(handle);
        // The offset was taken after the position word, because a replay rewrites only the four
        // bytes of the handle.
        if (patches != nullptr && source == kSourceGlobal)
        {
            AppendPatch(patches->buffers, streamBaseOffset + start, name, sourceIndex, 0, 0, 1, 1);
            ++patches->bufferCount;
        }
    }
    writer.Word(kBufferBlockEnd);
    WriteSamplers(writer, m_Samplers);
}

// Same layout as PrepareValues, but with no built-ins, defaults or samplers: what the sheet lacks
// is left out, not filled in.
void GpuProgramParameters::PrepareValuesFromSheet(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& output) const
{
    ValuesWriter writer(output, m_ValuesSizeBound);
    if (!writer.IsValid())
        return;
    WriteSheetValueSection(writer, sheet, m_ValueParams, m_ScalarCount, m_VectorCount);
    for (const ConstantBuffer& buffer : m_ConstantBuffers)
    {
        // Only stereo buffers are passed over here; instancing buffers are filled from the sheet,
        // unlike in PrepareValues.
        if (buffer.kind == ConstantBuffer::kStereo)
            writer.Word(kSectionEnd);
        else
            WriteSheetValueSection(writer, sheet, buffer.parameters, buffer.scalarCount, buffer.vectorCount);
    }

    // How many textures the sheet can supply is known only after the loop, so a zero holds the
    // place. If 2 of 3 parameters are found, it is overwritten with 2.
    const size_t countAt = writer.Position();
    writer.Word(0);
    uint32_t written = 0;
    for (const TextureParameter& parameter : m_TextureParams)
    {
        const int offset = sheet.FindTextureValueOffset(parameter.name);
        if (offset < 0)
            continue;
        const ShaderPropertySheet::TexEnv& slot = *sheet.GetValueAt<ShaderPropertySheet::TexEnv>(offset);
        if (!FitsDimension(slot, parameter.dimension))
            continue;
        writer.Word(static_cast<uint32_t>(parameter.index));
        writer.Word(static_cast<uint32_t>(parameter.samplerIndex));
        writer.Word(static_cast<uint32_t>(slot.textureID));
        ++written;
    }
    writer.PatchWord(countAt, written);

    for (uint32_t j = 0; j < m_BufferParams.size(); ++j)
    {
        const int offset = sheet.FindBufferValueOffset(m_BufferParams[j].name);
        // Skipping is possible because each entry carries its position. A handle of 0 that the
        // sheet does hold is written as it is.
        if (offset < 0)
            continue;
        writer.Word(j);
        writer.Word(*sheet.GetValueAt<uint32_t>(offset));
    }
    writer.Word(kBufferBlockEnd);
    // The sampler count of 0 completes the layout, so a reader finds all its parts.
    writer.Word(0);
}

void WritePatchedValues(int kind, const GpuProgramPatchRecord& record, const BuiltinShaderValues& builtins,
                        const ShaderPropertySheet* sheet, uint8_t* out)
{
    const ValueKind valueKind = static_cast<ValueKind>(kind);
    const uint32_t elementBytes = kElementBytes[valueKind];
    // The replay's sheet takes the material's place, so a hit in it reports the material source.
    const FoundValue found = LookupValue(builtins, sheet, nullptr, record.name, valueKind);
    const bool present = found.source == kSourceMaterial || found.source == kSourceBuiltin;
    // Defaults do not count as present, so nothing is copied for them and the loop below fills
    // every element.
    const uint32_t copied = present ? std::min<uint32_t>(record.elementCount, found.count) : 0;
    std::memcpy(out, found.data, size_t(copied) * elementBytes);
    // Fills up to the recorded count, so the caller must provide room for that many elements. With
    // 4 scalars recorded and 1 found, three zeros follow.
    for (uint32_t i = copied; i < record.elementCount; ++i)
        std::memcpy(out + size_t(i) * elementBytes, valueKind == kMatrix ? kIdentity : kZeros, elementBytes);
}

void WritePatchedTexture(const GpuProgramPatchRecord& record, const BuiltinShaderValues& builtins,
                         const ShaderPropertySheet* sheet, uint8_t* out)
{
    // Any dimension: the record keeps the slot, the found texture its own dimension.
    const FoundTexture found = LookupTexture(builtins, sheet, nullptr, record.name, 1);
    // The slot and sampler come from the record, as only the texture can change between replays. A
    // sampler of 0xFFFF widens to -1 again, and a texture that is not found gives id 0.
    const uint32_t words[3] = {static_cast<uint32_t>(record.textureIndex),
                               record.samplerIndex == 0xFFFF ? 0xFFFFFFFFu : record.samplerIndex,
                               found.source == kSourceDefault ? 0u : found.textureID};
    std::memcpy(out, words, sizeof(words));
}

void WritePatchedBuffer(const GpuProgramPatchRecord& record, const ShaderPropertySheet* sheet, uint8_t* out)
{
    // A null sheet and a missing buffer both end as handle 0, so the four bytes are always
    // rewritten.
    const int offset = sheet != nullptr ? sheet->FindBufferValueOffset(record.name) : -1;
    const uint32_t handle = offset >= 0 ? *sheet->GetValueAt<uint32_t>(offset) : 0u;
    std::memcpy(out, &handle, 4);
}
