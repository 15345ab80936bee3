/*
 * Turns one serialized shader variant into a live sub-program for the current device, or null when
 * the variant does not fit it. CreateSubProgram filters by hardware tier, then looks up the
 * variant's compiled record in the owner's program blob and calls itself with that record; if none
 * can be read, it builds from the parsed form it was given. Building fills the vertex channel map
 * first, then registers values, constant buffers, textures, random write targets, samplers and
 * buffers in one parameter set. Property names met on the way are gathered and handed to the pass
 * at the very end.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Logging/LogMessageOnce.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramFactory.h"
#include "Runtime/GfxDevice/GpuPrograms/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Serialized/ProgramBlob.h"
#include "Runtime/Shaders/Serialized/SerializedSubProgram.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"

#include <cstring>

namespace
{
enum
{
    kFirstVertexInputTarget = 12,
    kLastVertexInputTarget = 27,
    // Tiers above this match every device.
    kHighestSpecificTier = 2,
    kMatrixColumns = 4,
};

// Renderer kinds with stereo constant buffers; no device of this program reports them.
bool HasStereoBuffers(int renderer)
{
    return renderer == 2 || renderer == 13;
}

struct StereoBuffer
{
    const char* name;
    int32_t size;
};
// A buffer counts as stereo only when its name and its size in bytes both equal one row.
const StereoBuffer kStereoBuffers[] = {
    {"PlimoStereoGlobals", 1088},
    {"PlimoStereoEyeIndex", 16},
    {"PlimoStereoEyeIndices", 32},
    {"PlimoDrawCallInfo", 16},
};

const char* ShaderName(const Shader* shader)
{
    return shader != nullptr ? shader->GetName() : "<unknown shader>";
}

int ShaderInstanceID(const Shader* shader)
{
    return shader != nullptr ? shader->GetInstanceID() : 0;
}

// The format needs exactly one %s, which receives the shader's name. A null shader is allowed and
// gives the placeholder name and instance ID 0.
void ReportBlobProblem(const char* format, const Shader* shader)
{
    LogReport(kLogModeWarning, ShaderInstanceID(shader), format, ShaderName(shader));
}

// The instancing name is tested before the renderer, so it counts on every device. A stereo name
// with the wrong size is demoted, not refused: PlimoStereoEyeIndices with 48 bytes instead of 32
// logs a warning and becomes an ordinary buffer.
int32_t ConstantBufferKind(const SerializedSubProgram::ConstantBuffer& buffer, const Shader* shader)
{
    if (ConstantBuffer::IsInstancingName(buffer.m_Name.c_str()))
        return ConstantBuffer::kInstancing;
    if (!HasStereoBuffers(CurrentGfxDevice().GetRenderer()))
        return ConstantBuffer::kOrdinary;
    for (const StereoBuffer& stereo : kStereoBuffers)
    {
        if (buffer.m_Name != stereo.name)
            continue;
        if (buffer.m_Size == stereo.size)
            return ConstantBuffer::kStereo;
        LogReport(
            kLogModeWarning, ShaderInstanceID(shader),
            "Expected size of %s constant buffer is %i, but found %i in shader '%s'. Stereo rendering may "
            "not work.",
            stereo.name, stereo.size, buffer.m_Size, ShaderName(shader));
        return ConstantBuffer::kOrdinary;
    }
    return ConstantBuffer::kOrdinary;
}

// An index of -1 stands for parameters outside any constant buffer; otherwise it is the position
// in the parameter set's buffer list. Each call also receives names, so that the pass can learn
// which properties the variant refers to.
void RegisterValueParams(GpuProgramParameters& parameters,
                         const dynamic_array<SerializedSubProgram::MatrixParameter>& matrices,
                         const dynamic_array<SerializedSubProgram::VectorParameter>& vectors,
                         int constantBufferIndex, ReferencedPropertyNames& names)
{
    for (const SerializedSubProgram::VectorParameter& vector : vectors)
        parameters.AddValueParam(vector.m_Name.c_str(), vector.m_Index, vector.m_ArraySize, vector.m_Type,
                                 vector.m_Dim, constantBufferIndex, &names);
    for (const SerializedSubProgram::MatrixParameter& matrix : matrices)
        parameters.AddMatrixParamDefault(matrix.m_Name.c_str(), matrix.m_Index, matrix.m_ArraySize,
                                         matrix.m_Type, matrix.m_RowCount, kMatrixColumns,
                                         constantBufferIndex, &names);
}

bool WithinLimit(const Shader* shader, size_t count, int32_t limit, const char* what)
{
    // The clamp to 0 must come before the cast: a limit of -1 turned straight into size_t would be
    // huge and let every count through. With the clamp, a limit of -1 or 0 accepts only a count of
    // 0.
    if (count <= static_cast<size_t>(limit > 0 ? limit : 0))
        return true;
    LogMessageOnce(
        Format("Shader '%s' uses %d %s, more than the %d supported by the current graphics device.",
               ShaderName(shader), static_cast<int>(count), what, limit),
        kLogModeWarning, ShaderInstanceID(shader));
    return false;
}

// Sub-programs are released through the device, unlike the temporary blob record, which is freed
// with PLIMO_DELETE.
void DestroySubProgram(ShaderLab::SubProgram* subProgram)
{
    CurrentGfxDevice().DestroySubProgram(subProgram);
}
} // namespace

bool Shader::IsGpuProgramTypeUsable(int32_t programType)
{
    return ClassifyGpuProgramType(programType) == kGpuProgramCreate;
}

ShaderLab::SubProgram* Shader::CreateSubProgram(const SerializedSubProgram& serialized,
                                                dynamic_array<int32_t>* passProgramPropertyIDs, Shader* owner,
                                                SerializedSubProgram* entryStorage)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // With active tier 2, a variant of tier 1 is dropped here, while one of tier 3 goes on
    // whatever the active tier is.
    if (serialized.m_ShaderHardwareTier <= kHighestSpecificTier &&
        serialized.m_ShaderHardwareTier != caps.activeTier)
        return nullptr;

    // The blob record takes precedence over the parsed form. An unusable program type ends the
    // attempt with null, but a missing or unreadable entry only logs and falls through to the
    // parsed form.
    if (serialized.m_BlobIndex != SerializedSubProgram::kNoBlobEntry)
    {
        // Type 0 is let through here because the entry carries a type of its own, which is checked
        // below.
        if (serialized.m_GpuProgramType != 0 && !IsGpuProgramTypeUsable(serialized.m_GpuProgramType))
            return nullptr;
        const uint8_t* start = nullptr;
        const uint8_t* end = nullptr;
        const ProgramBlob::EntryLookup lookup =
            owner != nullptr
                ? ProgramBlob::FindEntry(owner->GetProgramBlob().data(), owner->GetProgramBlob().size(),
                                         serialized.m_BlobIndex, &start, &end)
                : ProgramBlob::kEntryMissing;
        if (lookup == ProgramBlob::kEntryFound)
        {
            // Peeking at the type rejects an unusable entry before the whole record is read.
            const uint32_t type = ProgramBlob::PeekProgramBlobEntryType(start, end);
            if (type != 0 && !IsGpuProgramTypeUsable(static_cast<int32_t>(type)))
                return nullptr;
            // A caller that supplies storage has the record read into it and keeps it; otherwise a
            // record is allocated for this call and freed once the sub-program is built.
            if (entryStorage != nullptr)
            {
                // Entries carry no blob index, so the record is never read into again below.
                if (ProgramBlob::ReadProgramBlobEntry(start, end, *entryStorage))
                    return CreateSubProgram(*entryStorage, passProgramPropertyIDs, owner);
            }
            else if (SerializedSubProgram* entry = ProgramBlob::ReadProgramBlobEntry(start, end))
            {
                ShaderLab::SubProgram* result = CreateSubProgram(*entry, passProgramPropertyIDs, owner);
                PLIMO_DELETE(entry, kMemShader);
                return result;
            }
        }
        // A damaged table or entry reads as unparsable: the variant goes on with what the parsed form holds.
        if (lookup != ProgramBlob::kEntryMissing)
            ReportBlobProblem("Failed to load GpuProgram from binary shader data in '%s'.", owner);
        else if (CurrentGfxDevice().GetRenderer() != kGfxRendererNull)
            ReportBlobProblem("Failed to find expected binary shader data in '%s'.", owner);
    }

    // Type 0 gets no exemption here: from this point the program is built from this very record,
    // so its type has to be usable.
    if (!IsGpuProgramTypeUsable(serialized.m_GpuProgramType))
        return nullptr;

    ShaderLab::SubProgram* subProgram = PLIMO_NEW(ShaderLab::SubProgram, kMemShader)(
        owner != nullptr ? owner->GetNameString().c_str() : "",
        static_cast<uint32_t>(serialized.m_GpuProgramType),
        reinterpret_cast<const char*>(serialized.m_Code.data()), serialized.m_Code.size(),
        passProgramPropertyIDs, serialized.m_KeywordSet);

    for (const ShaderBindChannel& channel : serialized.m_Channels.m_Channels)
    {
        // Targets 12 to 27 become vertex inputs 0 to 15, so target 14 is stored as 2. Channels
        // outside either range are skipped, which also keeps a bad source from indexing past
        // channelRemap.
        const bool mapped =
            channel.source >= 0 && channel.source < static_cast<int32_t>(sizeof(subProgram->channelRemap)) &&
            channel.target >= kFirstVertexInputTarget && channel.target <= kLastVertexInputTarget;
        if (mapped)
            subProgram->channelRemap[channel.source] =
                static_cast<uint8_t>(channel.target - kFirstVertexInputTarget);
    }
    // A map already present after construction is kept. Otherwise the stored one is used, and a
    // stored 0 becomes 1, so the map is not left at zero.
    if (subProgram->GetChannelSourceMap() == 0)
        subProgram->SetChannelSourceMap(
            serialized.m_Channels.m_SourceMap != 0 ? serialized.m_Channels.m_SourceMap : 1);

    // The set is attached before it is filled, so the failure path below has only the sub-program
    // to destroy.
    GpuProgramParameters* parameters = PLIMO_NEW(GpuProgramParameters, kMemGfxDevice)();
    subProgram->SetParameters(parameters);
    ReferencedPropertyNames names(kMemTempAlloc);
    RegisterValueParams(*parameters, serialized.m_MatrixParams, serialized.m_VectorParams, -1, names);

    for (size_t i = 0; i < serialized.m_ConstantBuffers.size(); ++i)
    {
        const SerializedSubProgram::ConstantBuffer& source = serialized.m_ConstantBuffers[i];
        // Each round appends exactly one buffer to a list that starts out empty, so i is also this
        // buffer's position, as RegisterValueParams needs. The reference is used only until the
        // next append.
        ConstantBuffer& buffer = *parameters->GetConstantBuffers().emplace_back();
        buffer.name = FastPropertyName::IDFromString(source.m_Name.c_str());
        // Rounds up to a multiple of 16 bytes: 20 gives 35 and then 32, while 16 gives 31 and then
        // 16 again.
        buffer.size = static_cast<int32_t>((static_cast<uint32_t>(source.m_Size) + 15u) & ~15u);
        // The first binding with the buffer's name wins; without a match bindIndex keeps its
        // initial value.
        for (const SerializedSubProgram::BufferBinding& binding : serialized.m_ConstantBufferBindings)
        {
            if (binding.m_Name == source.m_Name)
            {
                buffer.bindIndex = binding.m_Index;
                break;
            }
        }
        // The kind is judged from the source record, whose size has not been rounded.
        buffer.kind = ConstantBufferKind(source, owner);
        RegisterValueParams(*parameters, source.m_MatrixParams, source.m_VectorParams, static_cast<int>(i),
                            names);
    }

    for (const SerializedSubProgram::TextureParameter& texture : serialized.m_TextureParams)
        parameters->AddTextureParam(texture.m_Name.c_str(), texture.m_Index, texture.m_SamplerIndex,
                                    texture.m_Dim, &names);
    bool usable =
        WithinLimit(owner, parameters->GetTextureParams().size(), caps.maxTexUnits, "texture parameters");
    // Random write targets are added and counted only if the textures fit, so a variant over both
    // limits reports just the textures.
    if (usable)
    {
        for (const SerializedSubProgram::UAVParameter& uav : serialized.m_UAVParams)
            parameters->AddUAVParam(uav.m_Name.c_str(), uav.m_Index, uav.m_OriginalIndex, &names);
        usable = WithinLimit(owner, parameters->GetUAVParams().size(), caps.maxRandomWriteTargets,
                             "random write textures");
    }
    // Leaving here skips AddReferencedNames, so the names gathered for a refused variant are not
    // merged into the pass's list.
    if (!usable)
    {
        DestroySubProgram(subProgram);
        return nullptr;
    }

    // The sampler goes in the upper 32 bits and the bind point in the lower: sampler 5 at point 2
    // gives 0x0000000500000002. The cast to uint32_t keeps a negative bind point from spilling
    // sign bits into the sampler half.
    for (const SerializedSubProgram::SamplerParameter& sampler : serialized.m_Samplers)
        parameters->GetSamplers().push_back((uint64_t(sampler.sampler) << 32) |
                                            static_cast<uint32_t>(sampler.bindPoint));
    for (const SerializedSubProgram::BufferBinding& buffer : serialized.m_BufferParams)
        parameters->AddBufferParam(buffer.m_Name.c_str(), buffer.m_Index, &names);
    // Runs after the last parameter has been added; nothing is registered past this point.
    parameters->Finalize();
    if (passProgramPropertyIDs != nullptr)
        ShaderLab::SubProgram::AddReferencedNames(*passProgramPropertyIDs, names);
    return subProgram;
}
