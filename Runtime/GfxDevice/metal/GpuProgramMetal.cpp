#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/PipelinesMetal.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
const uint32_t kSectionEnd = 0x0000FFFF;
const uint32_t kBufferBlockEnd = 0xFFFFFFFF;
const size_t kStackScratchBytes = 2000;

uint32_t ReadWord(const uint8_t*& at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    at += 4;
    return value;
}

enum ValueType
{
    kTypeFloat = 0,
    kTypeInt = 1,
    kTypeBool = 2,
    kTypeHalf = 3,
    kTypeShort = 4,
    kTypeUInt = 5,
};

// A vector's components are its column count (one row), as the parameter list records them and as the
// values buffer sizes its records: one component is a 4-byte scalar, more a 16-byte vector.
inline uint32_t Components(const ValueParameter& parameter)
{
    return parameter.columnCount;
}

uint32_t StreamElementBytes(const ValueParameter& parameter)
{
    if ((parameter.flags & ValueParameter::kMatrix) != 0)
        return 64;
    return Components(parameter) <= 1 ? 4 : 16;
}

// Converts count values of a record into out; the number of bytes written.
size_t ConvertValues(int type, const float* values, size_t count, uint8_t* out)
{
    switch (type)
    {
    case kTypeInt:
    case kTypeUInt:
        for (size_t i = 0; i < count; ++i)
        {
            const int32_t v = ConvertFloatToInt(values[i]);
            std::memcpy(out + 4 * i, &v, 4);
        }
        return 4 * count;
    case kTypeBool:
        for (size_t i = 0; i < count; ++i)
            out[i] = values[i] != 0.0f ? 1 : 0;
        return count;
    case kTypeHalf:
        for (size_t i = 0; i < count; ++i)
        {
            const uint16_t v = FloatToHalf(values[i]);
            std::memcpy(out + 2 * i, &v, 2);
        }
        return 2 * count;
    case kTypeShort:
        for (size_t i = 0; i < count; ++i)
        {
            const uint16_t v =
                static_cast<uint16_t>(static_cast<uint32_t>(ConvertFloatToInt(values[i])) & 0xFFFF);
            std::memcpy(out + 2 * i, &v, 2);
        }
        return 2 * count;
    default:
        std::memcpy(out, values, 4 * count);
        return 4 * count;
    }
}

// Values that need no conversion: floats other than two-row vectors, stored exactly as the stream holds them.
inline bool IsPlainCopy(const ValueParameter& parameter)
{
    return parameter.valueType == kTypeFloat &&
           ((parameter.flags & ValueParameter::kMatrix) != 0 || Components(parameter) != 2);
}

// Plain records copied in fixed-size pieces the compiler turns into vector moves; vectors and matrices,
// the usual records, take one branch each.
inline void CopyPlainRecord(uint8_t* target, const uint8_t* record, size_t bytes)
{
    if (bytes == 16)
    {
        std::memcpy(target, record, 16);
        return;
    }
    if (bytes == 64)
    {
        std::memcpy(target, record, 64);
        return;
    }
    size_t offset = 0;
    for (; offset + 16 <= bytes; offset += 16)
        std::memcpy(target + offset, record + offset, 16);
    for (; offset < bytes; offset += 4)
        std::memcpy(target + offset, record + offset, 4);
}

// Records that convert (ints, bools, halves, shorts) or gather (two-row vectors); kept out of line so the
// plain path stays small.
__attribute__((noinline)) void WriteConvertedRecord(const ValueParameter& parameter, uint32_t count,
                                                    const uint8_t* record, uint8_t* destination)
{
    const float* values = reinterpret_cast<const float*>(record);
    const bool matrix = (parameter.flags & ValueParameter::kMatrix) != 0;
    const bool twoRows = !matrix && Components(parameter) == 2;
    const size_t floats = matrix                        ? 16u * count
                          : Components(parameter) <= 1 ? count
                          : twoRows                 ? 2u * count
                                                    : 4u * count;
    uint8_t* target = destination + parameter.index;
    // Gathered two-row values and the converted ones are built in one scratch area.
    const size_t areaBytes = 8 * floats;
    uint8_t stackArea[kStackScratchBytes];
    uint8_t* area = areaBytes < kStackScratchBytes
                        ? stackArea
                        : static_cast<uint8_t*>(AllocateWithLabel(areaBytes, 16, kMemTempAlloc));
    const float* source = values;
    if (twoRows)
    {
        // Two-row arrays: the first two floats of each 16-byte element of the buffer.
        float* gathered = reinterpret_cast<float*>(area + 4 * floats);
        for (uint32_t e = 0; e < count; ++e)
            std::memcpy(gathered + 2 * e, values + 4 * e, 8);
        source = gathered;
    }
    const size_t bytes = ConvertValues(parameter.valueType, source, floats, area);
    std::memcpy(target, area, bytes);
    if (area != stackArea)
        FreeWithLabel(area, kMemTempAlloc);
}

// Writes one record of count elements of a parameter at its byte offset.
inline void WriteRecord(const ValueParameter& parameter, uint32_t count, const uint8_t* record,
                        uint32_t elementBytes, uint8_t* destination)
{
    if (IsPlainCopy(parameter))
        CopyPlainRecord(destination + parameter.index, record, size_t(elementBytes) * count);
    else
        WriteConvertedRecord(parameter, count, record, destination);
}

// Writes the records of one group of a finalized list (scalars, vectors or matrices: one element size)
// while the buffer holds them in list order, one element each; false, with at on the first record that is
// not so (an array of more than one element, or a value the buffer lacks). Single records have one size, so
// each record's place is known without reading the ones before it. A draw's values are plain floats, so the
// loop is kept to a header compare, a kind test and one copy per record; conversions go out of line.
template <uint32_t kElementBytes>
inline bool WriteGroup(const uint8_t*& at, const ValueParameter* list, uint32_t begin, uint32_t end,
                       uint8_t* destination)
{
    const size_t kRecordBytes = 4 + kElementBytes;
    const uint8_t* record = at;
    uint32_t expected = (1u << 16) | begin;
    const ValueParameter* const stop = list + end;
    for (const ValueParameter* parameter = list + begin; parameter != stop;
         ++parameter, record += kRecordBytes, ++expected)
    {
        uint32_t header;
        std::memcpy(&header, record, 4);
        if (header != expected)
        {
            at = record;
            return false;
        }
        if (__builtin_expect(parameter->valueType == kTypeFloat &&
                                 (kElementBytes != 16 || Components(*parameter) != 2),
                             1))
            std::memcpy(destination + parameter->index, record + 4, kElementBytes);
        else
            WriteConvertedRecord(*parameter, 1, record + 4, destination);
    }
    at = record;
    return true;
}

// Walks one value section; with a destination, writes each record at its parameter's byte offset. A
// finalized list (its group counts add up to its size) is sorted into scalars, vectors and matrices, and a
// buffer prepared for all of it holds every record in that order: those are copied group by group, with no
// per-parameter size decisions. Whatever follows is walked by its headers.
const uint8_t* WriteSection(const uint8_t* at, const dynamic_array<ValueParameter>& parameters, uint32_t scalars,
                            uint32_t vectors, uint32_t matrices, uint8_t* destination)
{
    const ValueParameter* list = parameters.data();
    const uint32_t listSize = uint32_t(parameters.size());
    // Positions are 16 bits in a header: longer lists are walked by their headers only.
    if (destination != nullptr && scalars + vectors + matrices == listSize && listSize <= 0xFFFF)
    {
        const uint32_t matricesStart = scalars + vectors;
        (void)(WriteGroup<4>(at, list, 0, scalars, destination) &&
               WriteGroup<16>(at, list, scalars, matricesStart, destination) &&
               WriteGroup<64>(at, list, matricesStart, listSize, destination));
    }
    for (;;)
    {
        const uint32_t header = ReadWord(at);
        if (header == kSectionEnd)
            return at;
        const uint32_t index = header & 0xFFFF;
        const uint32_t count = header >> 16;
        if (index >= listSize)
            return at; // a buffer that does not match its program: stop rather than read on blindly
        const ValueParameter& parameter = list[index];
        const uint32_t elementBytes = StreamElementBytes(parameter);
        if (destination != nullptr)
            WriteRecord(parameter, count, at, elementBytes, destination);
        at += size_t(elementBytes) * count;
    }
}
} // namespace

int32_t ConvertFloatToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

GpuProgramMetal::GpuProgramMetal() : GpuProgram(kMemGfxDevice)
{
    m_ProgramForm = 2;
}

GpuProgramMetal::~GpuProgramMetal()
{
    mtl::Release(m_Function);
    mtl::Release(m_Name);
}

void GpuProgramMetal::SetName(const char* name)
{
    mtl::Release(m_Name);
    m_Name = name != nullptr ? new mtl::String(name) : nullptr;
}

mtl::Library* CompileMetalLibrary(const char* source, size_t length, bool fastMath)
{
    mtl::Device* device = GetMetalPlatformDevice();
    if (device == nullptr)
        return nullptr;
    mtl::AutoreleasePool pool;
    mtl::CompileOptions* options = NewMetalDescriptor<mtl::CompileOptions>(kMetalCompileOptionsClass);
    if (options != nullptr)
        options->setFastMathEnabled(fastMath);
    mtl::String* text = mtl::String::initWithBytes(source, length, mtl::kASCIIStringEncoding);
    mtl::Error* error = nullptr;
    mtl::Library* library = text != nullptr ? device->newLibraryWithSource(text, options, &error) : nullptr;
    if (error != nullptr)
    {
        const mtl::String* description = error->localizedDescription();
        const mtl::String* reason = error->localizedFailureReason();
        ConsolePrintf("%s\n%s\n\n", description != nullptr ? description->UTF8String() : "<unknown>",
                      reason != nullptr ? reason->UTF8String() : "");
        const std::string whole(source, length);
        PrintLongTextToConsole(whole.c_str());
    }
    mtl::Release(text);
    mtl::Release(options);
    return library;
}

bool GpuProgramMetal::CreateFromSourceWithStage(int stage, const char* source, size_t sourceLength,
                                                const char* entryPoint)
{
    m_Stage = stage;
    m_StageKind = stage;
    mtl::Library* library = CompileMetalLibrary(source, sourceLength, true);
    bool ok = false;
    if (library != nullptr)
    {
        mtl::AutoreleasePool pool;
        mtl::Clear(m_Function);
        m_Function = library->newFunctionWithName(mtl::String::stringWithUTF8String(entryPoint));
        if (m_Function == nullptr)
            ConsolePrintf("Metal: Failed to get shader entry point '%s'\n", entryPoint);
        ok = m_Function != nullptr;
        library->release();
    }
    if (!ok)
        m_NotSupported = 1;
    return ok;
}

GpuProgramMetal* CreateGpuProgramMetal(int programType, const uint8_t* blob, size_t blobLength)
{
    GpuProgramMetal* program = PLIMO_NEW(GpuProgramMetal, kMemGfxDevice)();
    const int stage = programType == 23 ? 1 : 2;
    program->m_StageKind = stage;
    if (blob == nullptr || blobLength < 4)
    {
        program->m_NotSupported = 1;
        return program;
    }
    uint32_t sourceOffset;
    std::memcpy(&sourceOffset, blob, 4);
    if (sourceOffset >= blobLength)
        return program;
    // The entry-point name must end before the source starts.
    const uint8_t* nameEnd =
        sourceOffset > 4 ? static_cast<const uint8_t*>(std::memchr(blob + 4, 0, sourceOffset - 4)) : nullptr;
    if (nameEnd == nullptr)
    {
        program->m_NotSupported = 1;
        return program;
    }
    program->CreateFromSourceWithStage(stage, reinterpret_cast<const char*>(blob + sourceOffset),
                                       blobLength - sourceOffset, reinterpret_cast<const char*>(blob + 4));
    return program;
}

const uint8_t* WriteProgramConstants(GfxDeviceMetal& device, const GpuProgramMetal& program,
                                     const GpuProgramParameters& parameters, const uint8_t* values)
{
    MetalConstantRing& ring = device.GetConstantRing();
    const int stage = program.GetStage();
    // Metal programs keep every value in a constant buffer: the global section is passed over.
    const uint8_t* at = WriteSection(values, parameters.GetValueParams(), parameters.GetScalarCount(),
                                     parameters.GetVectorCount(), parameters.GetMatrixCount(), nullptr);
    for (const ConstantBuffer& buffer : parameters.GetConstantBuffers())
    {
        uint8_t* destination = nullptr;
        if (ring.GetCpuBase() != nullptr && buffer.bindIndex >= 0 &&
            buffer.bindIndex < MetalConstantRing::kSlotCount)
            destination = ring.GetSlotData(stage, buffer.bindIndex);
        at = WriteSection(at, buffer.parameters, buffer.scalarCount, buffer.vectorCount, buffer.matrixCount,
                          destination);
    }
    const uint32_t textureCount = ReadWord(at);
    for (uint32_t i = 0; i < textureCount; ++i)
    {
        const int32_t index = static_cast<int32_t>(ReadWord(at));
        const int32_t sampler = static_cast<int32_t>(ReadWord(at));
        const TextureID texture = ReadWord(at);
        if (texture != 0)
            device.BindTexture(stage, texture, index, sampler);
    }
    // Program buffers are bound with the compute buffers, which are not on this device yet.
    for (uint32_t position = ReadWord(at); position != kBufferBlockEnd; position = ReadWord(at))
        ReadWord(at);
    const uint32_t samplerCount = ReadWord(at);
    return at + 8 * size_t(samplerCount);
}
