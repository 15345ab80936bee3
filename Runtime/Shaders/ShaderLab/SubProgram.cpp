/*
 * Holds one compiled variant of a shader stage and turns its stored source into a device program
 * on first demand. EnsureGpuProgram calls CreateGpuProgram when the atomic program slot is empty.
 * That copies the source under a read lock, compiles outside it, and publishes the result with a
 * compare-exchange. The thread that stores a program then merges the reported property names into
 * the pass's shared list, takes over the parameters and frees the source under the write lock.
 */
#include "Runtime/Shaders/ShaderLab/SubProgram.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"

#include <algorithm>
#include <cstring>

namespace ShaderLab
{
namespace
{
// Sub-programs of one pass share its property list and may get their device programs on several render
// jobs at once.
Mutex s_PropertyListMutex;
} // namespace

SubProgram::SubProgram(const core::string& shaderName, uint32_t programType, const core::string& code,
                       dynamic_array<int32_t>* programPropertyIDs, const ShaderKeywordSet& keywords)
    : SubProgram(shaderName.c_str(), programType, code.c_str(), code.size(), programPropertyIDs, keywords)
{
}

SubProgram::SubProgram(const char* shaderName, uint32_t programType, const char* code, size_t codeLength,
                       dynamic_array<int32_t>* programPropertyIDs, const ShaderKeywordSet& keywords)
    : m_Keywords(keywords), m_ProgramType(programType), m_Code(code, codeLength, kMemShader),
      m_ShaderName(shaderName, kMemShader), m_ProgramPropertyIDs(programPropertyIDs)
{
    // 0xFF marks a channel as having no remapping; CreateGpuProgram turns it into -1.
    std::memset(channelRemap, 0xFF, sizeof(channelRemap));
    std::memset(secondChannelTable, 0xFF, sizeof(secondChannelTable));
}

SubProgram::~SubProgram()
{
    ReleaseGpuProgram();
    if (m_Parameters != nullptr)
        PLIMO_DELETE(m_Parameters, kMemGfxDevice);
}

void SubProgram::Destroy(SubProgram* subProgram)
{
    PLIMO_DELETE(subProgram, kMemShader);
}

void SubProgram::GetDeviceProgram(const SubProgram* subProgram, const GpuProgram*& program,
                                  const GpuProgramParameters*& parameters)
{
    program = subProgram->GetGpuProgram();
    parameters = program != nullptr ? subProgram->GetParameters() : nullptr;
}

void SubProgram::SetParameters(GpuProgramParameters* parameters)
{
    if (m_Parameters != nullptr)
        PLIMO_DELETE(m_Parameters, kMemGfxDevice);
    m_Parameters = parameters;
}

void SubProgram::AddReferencedNames(dynamic_array<int32_t>& list, const dynamic_array<int32_t>& names)
{
    // One mutex guards every pass's list, so it is held for the whole merge: an insert may move
    // the storage under another thread's search.
    Mutex::AutoLock lock(s_PropertyListMutex);
    for (int32_t id : names)
    {
        int32_t* position = std::lower_bound(list.begin(), list.end(), id);
        // Keeps the list sorted and free of duplicates. Merging {9, 5} into {3, 9} skips 9 and
        // puts 5 before 9, giving {3, 5, 9}.
        if (position == list.end() || *position != id)
            list.insert(position, id);
    }
}

void SubProgram::EnsureGpuProgram()
{
    if (GetGpuProgram() == nullptr)
        CreateGpuProgram();
}

void SubProgram::ReleaseGpuProgram()
{
    // The exchange hands the pointer to a single caller, so a repeated or concurrent release finds
    // null and destroys nothing.
    GpuProgram* program = m_GpuProgram.exchange(nullptr, std::memory_order_acq_rel);
    if (program != nullptr)
        CurrentGfxDevice().DestroyGpuProgram(program);
}

void SubProgram::CreateGpuProgram()
{
    GfxDevice& device = CurrentGfxDevice();
    CreateGpuProgramOutput output;
    ReferencedPropertyNames reported(kMemTempAlloc);
    output.referencedNames = &reported;
    core::string name(kMemTempAlloc);
    core::string code(kMemTempAlloc);
    m_SourceLock.LockRead();
    // Must be tested while the read lock is held. The winner stores its program before it takes
    // the write lock to clear the source, so an empty slot seen here means the text is still whole
    // and stays so until the unlock.
    if (GetGpuProgram() != nullptr)
    {
        // Another thread finished while this one waited; its program stands.
        m_SourceLock.UnlockRead();
        return;
    }
    name = m_ShaderName;
    code = m_Code;
    m_SourceLock.UnlockRead();
    output.shaderName = &name;
    for (int i = 0; i < GpuProgram::kChannelCount; ++i)
        output.channelMap[i] = channelRemap[i] == 0xFF ? -1 : channelRemap[i];

    GpuProgram* program =
        device.CreateGpuProgram(static_cast<ShaderGpuProgramType>(m_ProgramType), code, output);
    if (program != nullptr && program->IsSupported())
    {
        device.SetGpuProgramName(program, name.c_str());
        for (int i = 0; i < GpuProgram::kChannelCount; ++i)
            program->m_ChannelMap[i] = channelRemap[i] == 0xFF ? -1 : channelRemap[i];
    }

    // A failed compile leaves the slot null and keeps the source, so a later EnsureGpuProgram
    // tries again. A program that exists but is unsupported is still stored and is not compiled
    // again.
    GpuProgram* expected = nullptr;
    if (!m_GpuProgram.compare_exchange_strong(expected, program, std::memory_order_acq_rel))
    {
        device.DestroyGpuProgram(program);
        return;
    }
    if (program == nullptr)
        return;
    if (m_ProgramPropertyIDs != nullptr)
        AddReferencedNames(*m_ProgramPropertyIDs, reported);
    if (output.parameters != nullptr)
    {
        SetParameters(output.parameters);
        output.parameters = nullptr;
    }
    // -1 means the device reported no mask, and the present channel source map stays.
    if (output.vertexChannelMask != -1)
        m_ChannelSourceMap = output.vertexChannelMask;
    m_SourceLock.LockWrite();
    m_Code.clear();
    m_ShaderName.clear();
    m_SourceLock.UnlockWrite();
}
} // namespace ShaderLab
