/*
 * Decodes a stream of uniform values and sends them to GL uniforms or into constant buffers. A
 * section is a run of entries, each a header word and its values, closed by an end marker;
 * ReadUniformEntry decodes one header and ApplyUniformSectionGLES walks them all. Global values
 * are compared with a cache and sent only when changed, while global matrices bypass the cache and
 * are flagged in the recorded offsets. Those offsets later let IsSameUniformSectionGLES compare
 * two sections and ResendUniformMatricesGLES send the matrices alone.
 */
#include "Runtime/GfxDevice/opengles/GlslUniformsGLES.h"

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"

#include <cstring>
#include <limits>

namespace
{
// Compared with the low 16 bits of a header, so no parameter at position 65535 can be addressed.
const uint32_t kSectionEnd = 0xFFFF;
// Runs longer than this are sent without comparing them with the cache first.
const uint32_t kMaxCachedComponents = 64;

// The two codes that need their own GL calls; any other code is handled as a signed integer.
enum ValueTypeCode
{
    kFloatValue = 0,
    kUnsignedValue = 5,
};

// Scratch words on the stack up to about 2 KB, else from the temporary label.
class ScratchWords
{
public:
    explicit ScratchWords(size_t count) : m_Heap(kMemTempAlloc)
    {
        if (count <= kStackWords)
            m_Data = m_Stack;
        else
        {
            m_Heap.resize_uninitialized(count);
            m_Data = m_Heap.data();
        }
    }
    // m_Data may point into the object's own m_Stack, so a copy would point into the original. The
    // words start out uninitialized and must be filled before they are read.
    ScratchWords(const ScratchWords&) = delete;
    ScratchWords& operator=(const ScratchWords&) = delete;

    uint32_t* Data() { return m_Data; }
    float* Floats() { return reinterpret_cast<float*>(m_Data); }

private:
    static const size_t kStackWords = 496;
    uint32_t m_Stack[kStackWords];
    dynamic_array<uint32_t> m_Heap;
    uint32_t* m_Data;
};

// The copy avoids reading a float through a byte pointer that may not be aligned for it.
float ReadFloat(const uint8_t* at)
{
    float value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// One component as the parameter's type stores it: float bits, or the converted integer.
uint32_t ComponentBits(float value, int valueType)
{
    uint32_t bits;
    if (valueType == kFloatValue)
        std::memcpy(&bits, &value, sizeof(bits));
    else if (valueType == kUnsignedValue)
        bits = ConvertUniformFloatToUInt(value);
    else
    {
        const int32_t converted = ConvertUniformFloatToInt(value);
        std::memcpy(&bits, &converted, sizeof(bits));
    }
    return bits;
}

// Gathers count elements of columns components (stream stride in bytes) into packed words.
void Pack(const uint8_t* data, uint32_t count, uint32_t columns, uint32_t stride, int valueType,
          uint32_t* out)
{
    for (uint32_t e = 0; e < count; ++e)
        for (uint32_t c = 0; c < columns; ++c)
            out[e * columns + c] = ComponentBits(ReadFloat(data + e * stride + c * 4), valueType);
}

// Compares with the cache and refreshes it; answers whether the values must be sent.
bool UpdateCache(float* cache, const void* values, uint32_t components)
{
    const size_t bytes = components * sizeof(float);
    if (components <= kMaxCachedComponents && std::memcmp(cache, values, bytes) == 0)
        return false;
    std::memcpy(cache, values, bytes);
    return true;
}

void SendVectors(EntryPointsGLES& gl, int valueType, uint32_t columns, GLint location, GLsizei count,
                 const void* values)
{
    const GLfloat* f = static_cast<const GLfloat*>(values);
    const GLint* i = static_cast<const GLint*>(values);
    const GLuint* u = static_cast<const GLuint*>(values);
    switch (columns)
    {
    case 1:
        if (valueType == kFloatValue)
            gl.glUniform1fv(location, count, f);
        else if (valueType == kUnsignedValue)
            gl.glUniform1uiv(location, count, u);
        else
            gl.glUniform1iv(location, count, i);
        break;
    case 2:
        if (valueType == kFloatValue)
            gl.glUniform2fv(location, count, f);
        else if (valueType == kUnsignedValue)
            gl.glUniform2uiv(location, count, u);
        else
            gl.glUniform2iv(location, count, i);
        break;
    case 3:
        if (valueType == kFloatValue)
            gl.glUniform3fv(location, count, f);
        else if (valueType == kUnsignedValue)
            gl.glUniform3uiv(location, count, u);
        else
            gl.glUniform3iv(location, count, i);
        break;
    default:
        if (valueType == kFloatValue)
            gl.glUniform4fv(location, count, f);
        else if (valueType == kUnsignedValue)
            gl.glUniform4uiv(location, count, u);
        else
            gl.glUniform4iv(location, count, i);
        break;
    }
}

// 3 x 3 matrices keep the upper-left block of each 4 x 4 one, column by column.
void ReduceTo3x3(const uint8_t* data, uint32_t count, float* out)
{
    for (uint32_t m = 0; m < count; ++m)
        for (int column = 0; column < 3; ++column)
            std::memcpy(out + m * 9 + column * 3, data + m * 64 + column * 16, 12);
}

// Here the parameter's index is a uniform location. Shapes other than 4 x 4 and 3 x 3 send
// nothing.
void UploadGlobalMatrix(EntryPointsGLES& gl, const ValueParameter& parameter, uint32_t count,
                        const uint8_t* data)
{
    const bool rows = (parameter.flags & ValueParameter::kMatrixAsRows) != 0;
    const GLsizei n = static_cast<GLsizei>(count);
    if (parameter.rowCount == 4 && parameter.columnCount == 4)
    {
        const GLfloat* values = reinterpret_cast<const GLfloat*>(data);
        // Matrices declared as vector arrays take one vector per column, hence four times the
        // count.
        if (rows)
            gl.glUniform4fv(parameter.index, n * 4, values);
        else
            gl.glUniformMatrix4fv(parameter.index, n, GL_FALSE, values);
    }
    else if (parameter.rowCount == 3 && parameter.columnCount == 3)
    {
        ScratchWords reduced(count * 9);
        ReduceTo3x3(data, count, reduced.Floats());
        if (rows)
            gl.glUniform3fv(parameter.index, n * 3, reduced.Floats());
        else
            gl.glUniformMatrix3fv(parameter.index, n, GL_FALSE, reduced.Floats());
    }
}

// Streams of four-component and single floats have no gaps and go out as they are. Everything else
// is packed first: two 3-component vectors fill 32 bytes in the stream but 6 words for GL. The
// cache holds the words in the form they are sent.
void UploadGlobalValue(EntryPointsGLES& gl, const ValueParameter& parameter, uint32_t count,
                       const uint8_t* data, float* cache)
{
    const uint32_t columns = parameter.columnCount;
    const uint32_t components = count * columns;
    const GLsizei n = static_cast<GLsizei>(count);
    if (columns == 4 && parameter.valueType == kFloatValue)
    {
        if (UpdateCache(cache, data, components))
            gl.glUniform4fv(parameter.index, n, reinterpret_cast<const GLfloat*>(data));
        return;
    }
    if (columns == 1 && parameter.valueType == kFloatValue)
    {
        if (UpdateCache(cache, data, components))
            gl.glUniform1fv(parameter.index, n, reinterpret_cast<const GLfloat*>(data));
        return;
    }
    ScratchWords packed(components);
    Pack(data, count, columns, columns == 1 ? 4 : 16, parameter.valueType, packed.Data());
    if (UpdateCache(cache, packed.Data(), components))
        SendVectors(gl, parameter.valueType, columns, parameter.index, n, packed.Data());
}

void WriteBufferValue(ConstantBufferSetGLES& buffers, int bufferIndex, const ValueParameter& parameter,
                      uint32_t count, const uint8_t* data)
{
    // For buffer parameters the index is a byte offset inside the buffer, not a location.
    const int offset = parameter.index;
    if ((parameter.flags & ValueParameter::kMatrix) != 0)
    {
        if (parameter.rowCount == 4 && parameter.columnCount == 4)
            buffers.SetConstantBufferData(bufferIndex, offset, data, static_cast<int>(count * 64));
        else if (parameter.rowCount == 3 && parameter.columnCount == 3)
        {
            ScratchWords reduced(count * 9);
            ReduceTo3x3(data, count, reduced.Floats());
            buffers.SetConstantBufferData(bufferIndex, offset, reduced.Data(), static_cast<int>(count * 36));
        }
        return;
    }
    const uint32_t columns = parameter.columnCount;
    const uint32_t stride = columns == 1 ? 4 : 16;
    if (parameter.arraySize > 0)
    {
        // Array elements each take a 16-byte slot, the unused components zero.
        ScratchWords slots(count * 4);
        std::memset(slots.Data(), 0, count * 16);
        // Three single floats, 4 bytes apart in the stream, land at bytes 0, 16 and 32 of a
        // 48-byte write. Pack fills only the used words of a slot, which is why the slots were
        // cleared.
        for (uint32_t e = 0; e < count; ++e)
            Pack(data + e * stride, 1, columns, stride, parameter.valueType, slots.Data() + e * 4);
        buffers.SetConstantBufferData(bufferIndex, offset, slots.Data(), static_cast<int>(count * 16));
        return;
    }
    // A value that is no array writes just its own components, so a 3-component vector covers 12
    // bytes and leaves a neighbour in the same 16-byte slot alone.
    uint32_t words[4];
    Pack(data, 1, columns, stride, parameter.valueType, words);
    buffers.SetConstantBufferData(bufferIndex, offset, words, static_cast<int>(columns * 4));
}
// One entry of a values section: its parameter (null at the end marker), how many elements are sent
// and how many bytes of values follow the header.
struct UniformEntryGLES
{
    const ValueParameter* parameter;
    uint32_t position;
    uint32_t count;
    uint32_t bytes;
    bool matrix;
};

// Reads the entry whose header is at the given address; false when it names a parameter the list does
// not hold, so the rest of the buffer cannot be trusted.
bool ReadUniformEntry(const dynamic_array<ValueParameter>& parameters, const uint8_t* at, UniformEntryGLES& entry)
{
    uint32_t header;
    std::memcpy(&header, at, sizeof(header));
    // The low half is the parameter's position and the high half the element count. 0x00030002
    // means three elements for parameter 2; if that has three columns, 48 bytes follow and the
    // next header is 52 bytes on.
    const uint32_t position = header & 0xFFFF;
    entry = UniformEntryGLES{nullptr, position, 0, 0, false};
    if (position == kSectionEnd)
        return true;
    if (position >= parameters.size())
        return false;
    // The entry keeps a pointer into the list, so the list must not change while the entry is in
    // use.
    const ValueParameter& parameter = parameters[position];
    entry.parameter = &parameter;
    entry.matrix = (parameter.flags & ValueParameter::kMatrix) != 0;
    const uint32_t elementBytes = entry.matrix ? 64 : parameter.columnCount == 1 ? 4 : 16;
    const uint32_t written = header >> 16;
    // The values buffer never holds more than the parameter has; the cache is sized to that.
    const uint32_t elements = parameter.GetElementCount();
    entry.count = written < elements ? written : elements;
    // Uses the count as written, not the limited one, so the walk still reaches the next header:
    // five 4-component vectors for a parameter of three send three but step over 80 bytes.
    entry.bytes = written * elementBytes;
    return true;
}
} // namespace

// Truncates toward zero and saturates, because casting a float outside the integer's range is
// undefined in C++. So -3.9 gives -3 and 3e9 gives 2147483647.
int32_t ConvertUniformFloatToInt(float value)
{
    if (value != value)
        return 0;
    // The bound is 2 to the power 31, which a float holds exactly; the largest int32_t has no
    // exact float.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

uint32_t ConvertUniformFloatToUInt(float value)
{
    // NaN and everything below 1 truncate (or saturate) to 0.
    if (!(value >= 1.0f))
        return 0;
    if (value >= 4294967296.0f)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value);
}

// Returns the address just after the end marker, where a following section could start, or null at
// an unknown parameter. Entries before that one have already been applied by then.
const uint8_t* ApplyUniformSectionGLES(CallLayerGLES& layer, ConstantBufferSetGLES& buffers,
                                       UniformSectionTargetGLES& target, const uint8_t* section)
{
    const dynamic_array<ValueParameter>& parameters = *target.parameters;
    const uint8_t* const start = section;
    for (;;)
    {
        UniformEntryGLES entry;
        if (!ReadUniformEntry(parameters, section, entry))
            return nullptr;
        if (entry.parameter == nullptr)
            return section + sizeof(uint32_t);
        const ValueParameter& parameter = *entry.parameter;
        const uint8_t* data = section + sizeof(uint32_t);
        uint32_t offset = static_cast<uint32_t>(section - start);
        if (entry.count != 0)
        {
            if (!target.globals)
            {
                // With no buffer to write to, the values are stepped over but the entry is still
                // recorded.
                if (target.bufferIndex >= 0)
                    WriteBufferValue(buffers, target.bufferIndex, parameter, entry.count, data);
            }
            else if (entry.matrix)
            {
                UploadGlobalMatrix(layer.GL(), parameter, entry.count, data);
                // The flag shares the word with the offset, so offsets must stay below its bit for
                // the masking in the functions below to recover them.
                offset += kUniformEntrySentMatrixGLES;
            }
            else
                UploadGlobalValue(layer.GL(), parameter, entry.count, data,
                                  target.cache + target.cacheOffsets[entry.position]);
        }
        if (target.entryOffsets != nullptr)
        {
            // Entries with a count of zero are recorded too, since the section comparison needs
            // the place of every header.
            target.entryOffsets->push_back(offset);
            ++target.entriesSeen;
        }
        section = data + entry.bytes;
    }
}

// The offsets must have been recorded from the earlier section. Headers are checked first because
// the new section may be shorter: its end marker then differs from the header at that place, and
// the function returns before reading past it.
bool IsSameUniformSectionGLES(const uint8_t* section, const dynamic_array<uint8_t>& earlier,
                              const dynamic_array<uint32_t>& entryOffsets)
{
    // Equal headers give equal entry sizes, so the next header sits at the same offset in both; after
    // the last one the end marker follows at the same place, and the whole section may be compared.
    const uint8_t* const before = earlier.data();
    for (const uint32_t entry : entryOffsets)
    {
        const uint32_t offset = entry & ~kUniformEntrySentMatrixGLES;
        if (std::memcmp(section + offset, before + offset, sizeof(uint32_t)) != 0)
            return false;
    }
    return std::memcmp(section, before, earlier.size()) == 0;
}

// Covers what the value cache does not: only entries flagged as sent matrices are decoded and
// uploaded again. The section must have the layout the offsets were recorded from, and the upload
// goes to whatever program is current.
void ResendUniformMatricesGLES(CallLayerGLES& layer, const dynamic_array<ValueParameter>& parameters,
                               const uint8_t* section, const dynamic_array<uint32_t>& entryOffsets)
{
    for (const uint32_t entry : entryOffsets)
    {
        if ((entry & kUniformEntrySentMatrixGLES) == 0)
            continue;
        const uint8_t* at = section + (entry & ~kUniformEntrySentMatrixGLES);
        UniformEntryGLES decoded;
        // An entry that does not decode to a parameter means the offsets do not fit this section,
        // so the remaining ones are dropped as well.
        if (!ReadUniformEntry(parameters, at, decoded) || decoded.parameter == nullptr)
            return;
        UploadGlobalMatrix(layer.GL(), *decoded.parameter, decoded.count, at + sizeof(uint32_t));
    }
}
