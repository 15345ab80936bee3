#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Threads/SpinReaderWriterLock.h"
#include "Runtime/ShaderProperties/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"

#include <atomic>
#include <cstdint>

namespace ShaderLab
{
// Result codes of FindSubProgram.
enum
{
    kFindSubProgramOk = 0,
    kFindSubProgramUnsupported = 2,
};

// The keyword variants of one stage of a pass, the choice among them per requested keyword set, and the
// sets known to fail on this device. Shared by reference count.
class Program
{
public:
    Program(MemLabelIdentifier label, int expectedCount, int stage);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Through Release only.
    ~Program();

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    void AddSubProgram(SubProgram* subProgram);
    SubProgram* FindSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet* outMatched, int& result);
    // The same with the requested set's hash (HashKeywordSet) computed once for every stage.
    SubProgram* FindSubProgram(const ShaderKeywordSet& requested, uint32_t hash, ShaderKeywordSet* outMatched,
                               int& result);
    static uint32_t HashKeywordSet(const ShaderKeywordSet& keywords);
    // Changes whenever a variant cache is reset or a pass gets another program, so that choices
    // remembered outside the caches (PassState) can tell they are stale.
    static uint32_t GetVariantChoiceGeneration()
    {
        return s_VariantChoiceGeneration.load(std::memory_order_acquire);
    }
    static void InvalidateVariantChoices();
    SubProgram* FindBestSubProgram(const ShaderKeywordSet& keywords) const;
    static int FindBestVariantIndex(const ShaderKeywordSet& keywords,
                                    const dynamic_array<ShaderKeywordSet>& variants,
                                    const dynamic_array<ShaderKeywordSet>& unsupported);
    void MarkVariantUnsupported(const ShaderKeywordSet& keywords);
    bool HasVariantIn(const dynamic_array<ShaderKeywordSet>& sets) const;
    void RemoveVariantsIn(const dynamic_array<ShaderKeywordSet>& sets);
    // Appends the unsupported sets under the program's read lock.
    void CopyUnsupportedTo(dynamic_array<ShaderKeywordSet>& out) const;

    bool HasSubPrograms() const { return m_HasSubPrograms && !m_SubPrograms.empty(); }
    int GetSubProgramCount() const { return static_cast<int>(m_SubPrograms.size()); }
    SubProgram* GetSubProgram(int index) const { return m_SubPrograms[index]; }
    const dynamic_array<ShaderKeywordSet>& GetVariantKeywords() const { return m_VariantKeywords; }
    bool HasShadowKeywords() const { return m_ShadowKeywords; }
    void ComputeShadowKeywordFlag();
    int GetStage() const { return m_Stage; }
    int gpuProgramID = -1;

private:
    // Read on every pass applied, so it is read in place.
    static inline std::atomic<uint32_t> s_VariantChoiceGeneration{0};
    struct CacheBucket
    {
        ShaderKeywordSet keywords;
        uint32_t hash;
        SubProgram* subProgram;
    };
    bool CacheLookup(const ShaderKeywordSet& keywords, uint32_t hash, SubProgram*& out) const;
    void CacheInsert(const ShaderKeywordSet& keywords, uint32_t hash, SubProgram* subProgram);
    void ResetCache();
    bool ValidateSubProgram(SubProgram& subProgram);

    MemLabelIdentifier m_Label;
    std::atomic<int> m_RefCount{1};
    dynamic_array<SubProgram*> m_SubPrograms;
    dynamic_array<ShaderKeywordSet> m_VariantKeywords;
    dynamic_array<CacheBucket> m_Cache;
    int m_CacheCount = 0;
    dynamic_array<ShaderKeywordSet> m_Unsupported;
    bool m_HasSubPrograms = false;
    bool m_ShadowKeywords = false;
    // Guards the unsupported sets and the variant cache.
    mutable SpinReaderWriterLock m_Lock;
    int m_Stage;
};
} // namespace ShaderLab
