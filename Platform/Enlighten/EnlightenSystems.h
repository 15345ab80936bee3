#pragma once

#include "Platform/Enlighten/EnlightenForward.h"
#include "Platform/Enlighten/EnlightenOutput.h"

#include <cstddef>
#include <cstdint>

// The kit's solver objects: systems with their solution spaces, and probe sets. They are made by the
// update manager, held by its worker once added and released by it.
namespace Enlighten
{
class CpuWorker;

// The albedo and emission a system's solution takes, owned by whoever set them.
struct AlbedoBuffer;
struct EmissiveBuffer;
struct SystemAlbedoData
{
    const void* reserved0;
    const void* reserved1;
    const AlbedoBuffer* albedoBuffer;
    const EmissiveBuffer* emissionBuffer;
    const void* reserved4;
    uintptr_t version;
};
static_assert(sizeof(SystemAlbedoData) == 6 * sizeof(void*));

// A system's output of one solve: linear RGB per output texel, written into its textures on commit.
class SolutionSpace
{
public:
    static SolutionSpace* Create(const RadSystemCore& core, IGpuTexture* const textures[kSolutionSpaceTextureSlots],
                                 uint32_t irradianceFormat);
    // Releases the output textures too.
    void Release();

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    // Linear RGBA per texel; the solver writes here and marks the output new.
    float* GetIrradiance() { return m_Irradiance; }
    float* GetDirections() { return m_Directions; }
    void MarkNewOutput() { m_HasNewOutput = true; }
    bool HasNewOutput() const { return m_HasNewOutput; }
    // Writes the output through the textures that take the kind's format; clears the new-output mark.
    void Commit();
    bool WroteOutput(int32_t kind) const { return m_Wrote[kind]; }
    // The core the space was made for: its texels' clusters and the form factors between clusters.
    const RadSystemCore* GetCore() const { return m_Core; }

private:
    SolutionSpace() = default;
    void WriteKind(int32_t kind, int32_t format, const float* values);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint32_t m_IrradianceFormat = 0;
    const RadSystemCore* m_Core = nullptr;
    IGpuTexture* m_Textures[kSolutionSpaceTextureSlots] = {};
    float* m_Irradiance = nullptr;
    float* m_Directions = nullptr;
    bool m_HasNewOutput = false;
    bool m_Wrote[kOutputKindCount] = {};
};

// What systems and probe sets share: their identifier, environment and when they solve again.
class SolvedObject
{
public:
    const Geo::GeoGuid& GetId() const { return m_Id; }
    void SetEnvironmentId(const Geo::GeoGuid& environment)
    {
        m_EnvironmentId = environment;
        m_NeedsSolve = true;
    }
    const Geo::GeoGuid& GetEnvironmentId() const { return m_EnvironmentId; }
    // -1 solves on every update that has something new, n > 0 on the next n, 0 never.
    void SetUpdateCounter(int32_t counter) { m_UpdateCounter = counter; }
    int32_t GetUpdateCounter() const { return m_UpdateCounter; }
    // The next solve writes the output again.
    void MarkForResolve() { m_NeedsSolve = true; }

protected:
    // False when nothing is to be solved; else counts the solve.
    bool BeginSolve()
    {
        if (m_UpdateCounter == 0 || !m_NeedsSolve)
            return false;
        if (m_UpdateCounter > 0)
            --m_UpdateCounter;
        m_NeedsSolve = false;
        return true;
    }

    Geo::GeoGuid m_Id = {};
    Geo::GeoGuid m_EnvironmentId = {};
    int32_t m_UpdateCounter = -1;
    bool m_NeedsSolve = true;
};

class BaseSystem : public SolvedObject
{
public:
    BaseSystem() = default;
    virtual ~BaseSystem();
    BaseSystem(const BaseSystem&) = delete;
    BaseSystem& operator=(const BaseSystem&) = delete;

    virtual void SetAlbedoData(const SystemAlbedoData& data);
    // Called after the system was solved: commits every solution space that has new output.
    virtual void CommitOutput();

    const SystemAlbedoData& GetAlbedoData() const { return m_AlbedoData; }
    bool HasNewAlbedo() const { return m_HasNewAlbedo; }

    // Replaces the solution spaces (the system does not own them: the manager releases them).
    void SetSolutionSpaces(SolutionSpace* const* spaces, int32_t count);
    SolutionSpace* GetSolutionSpace(int32_t index) const
    {
        return index >= 0 && index < m_SolutionSpaceCount ? m_SolutionSpaces[index] : nullptr;
    }
    int32_t GetSolutionSpaceCount() const { return m_SolutionSpaceCount; }

    // One linear RGBA value per cluster, valid once the system was solved.
    const float* GetInputLightingBuffer() const { return m_InputLighting; }
    size_t GetInputLightingBufferSize() const { return m_InputLightingSize; }
    bool IsInputLightingValid() const { return m_InputLightingValid; }

    const InputWorkspace* GetWorkspace() const { return m_Workspace; }

    // Sets up the system from its data; false when out of memory.
    bool Initialise(const Geo::GeoGuid& id, const InputWorkspace& workspace, const void* visibility);
    // One bounce on the worker, with the lights, sky and scales the worker holds. The system asks for
    // further solves until its light settles.
    void Solve(const CpuWorker& worker);
    // Raised by every solve; probe sets lit by the system solve again when it changes.
    uint32_t GetSolveCount() const { return m_SolveCount; }

protected:
    static constexpr int32_t kMaxSolutionSpaces = 4;

    SystemAlbedoData m_AlbedoData = {};
    bool m_HasNewAlbedo = false;
    SolutionSpace* m_SolutionSpaces[kMaxSolutionSpaces] = {};
    int32_t m_SolutionSpaceCount = 0;
    const InputWorkspace* m_Workspace = nullptr;
    const void* m_Visibility = nullptr;
    // Per cluster, four floats each: exitant light (the input lighting), the light gathered at the
    // last solve, the sky it sees, and room for the next bounce.
    float* m_InputLighting = nullptr;
    float* m_Gathered = nullptr;
    float* m_Sky = nullptr;
    float* m_Next = nullptr;
    size_t m_InputLightingSize = 0;
    bool m_InputLightingValid = false;
    uint32_t m_SolveCount = 0;
};

// Systems are made in the kit's memory (placement-constructed) and go through this.
void DestroySystem(BaseSystem* system);

class CpuSystem : public BaseSystem
{
public:
    explicit CpuSystem(int32_t flags) : m_Flags(flags) {}
    int32_t GetFlags() const { return m_Flags; }

private:
    int32_t m_Flags;
};

// A probe set writing its solved probes (27 floats each) into memory its owner holds.
class BaseProbeSet : public SolvedObject
{
public:
    static constexpr int32_t kFloatsPerProbe = 27;
    static constexpr size_t kBytesPerProbe = kFloatsPerProbe * sizeof(float);

    // Null when the output is not exactly one record per probe of the core, or out of memory.
    // positions: four floats per probe (x, y, z, 1), or null when the probes' places are unknown.
    static BaseProbeSet* Create(const RadProbeSetCore& core, int32_t flags, const void* positions, int32_t shFloats,
                                float* output, size_t outputBytes);
    void Release();

    // Raised on every solve that wrote the output.
    int32_t GetOutputCounter() const { return m_OutputCounter; }
    uint32_t GetProbeCount() const { return m_ProbeCount; }
    // The sky and the exitant light of the clusters of its systems, after the systems solved.
    void Solve(const CpuWorker& worker);

private:
    BaseProbeSet() = default;

    int32_t m_OutputCounter = 0;
    uint32_t m_ProbeCount = 0;
    float* m_Output = nullptr;
    const RadProbeSetCore* m_Core = nullptr;
    const float* m_Positions = nullptr;
    // The solve counts of its systems last time, summed: a change means new light to gather.
    uint64_t m_SystemsStamp = 0;
};
} // namespace Enlighten
