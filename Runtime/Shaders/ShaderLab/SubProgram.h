#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Threads/SpinReaderWriterLock.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"

#include <atomic>
#include <cstdint>

class GpuProgram;
class GpuProgramParameters;

namespace ShaderLab
{
// Seed of every hash the shader-lab objects compute.
constexpr uint32_t kShaderLabHashSeed = 0x8F37154Bu;

// One keyword variant of one stage: its code until the device program exists, then the device program.
class SubProgram
{
public:
    // programPropertyIDs: the pass's sorted list that receives what the device reports; may be null.
    SubProgram(const core::string& shaderName, uint32_t programType, const core::string& code,
               dynamic_array<int32_t>* programPropertyIDs, const ShaderKeywordSet& keywords);
    // The same from the stored bytes as they are: name and code are copied once, into the sub-program.
    SubProgram(const char* shaderName, uint32_t programType, const char* code, size_t codeLength,
               dynamic_array<int32_t>* programPropertyIDs, const ShaderKeywordSet& keywords);
    // Through the device's destroy-sub-program operation only.
    ~SubProgram();
    // What the devices run when they are done with a sub-program: it is destroyed and freed.
    static void Destroy(SubProgram* subProgram);
    // What the threaded device client records of a sub-program.
    static void GetDeviceProgram(const SubProgram* subProgram, const GpuProgram*& program,
                                 const GpuProgramParameters*& parameters);
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Creates the device program when missing; of racing threads the first stored wins.
    void EnsureGpuProgram();
    void CreateGpuProgram();
    void ReleaseGpuProgram();

    GpuProgram* GetGpuProgram() const { return m_GpuProgram.load(std::memory_order_acquire); }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    uint32_t GetProgramType() const { return m_ProgramType; }
    int GetChannelSourceMap() const { return m_ChannelSourceMap; }
    void SetChannelSourceMap(int map) { m_ChannelSourceMap = map; }
    GpuProgramParameters* GetParameters() const { return m_Parameters; }
    // Takes ownership of a record allocated under the device's label.
    void SetParameters(GpuProgramParameters* parameters);
    bool HasCode() const { return !m_Code.empty(); }
    // Adds names into a pass's sorted property list, which sub-programs made on render jobs share.
    static void AddReferencedNames(dynamic_array<int32_t>& list, const dynamic_array<int32_t>& names);
    const core::string& GetShaderName() const { return m_ShaderName; }

    uint8_t channelRemap[16];
    uint8_t secondChannelTable[16];

private:
    GpuProgramParameters* m_Parameters = nullptr;
    int m_ChannelSourceMap = 0;
    std::atomic<GpuProgram*> m_GpuProgram{nullptr};
    ShaderKeywordSet m_Keywords;
    uint32_t m_ProgramType;
    core::string m_Code;
    core::string m_ShaderName;
    dynamic_array<int32_t>* m_ProgramPropertyIDs;
    // Creation reads code and name while the winner of a race frees them.
    SpinReaderWriterLock m_SourceLock;
};
} // namespace ShaderLab
