/*
 * Keeps the compiled variants of one shader stage and picks the one that suits a requested keyword
 * set. A request goes to the hash cache first; on a miss the variants are scored, the winner is
 * checked on the device and the choice is cached. Sets that fail go to a list that later scoring
 * skips. m_Lock covers the cache and that list, while the variant arrays are changed outside it,
 * so adding or removing variants must not overlap with look-ups.
 */
#include "Runtime/Shaders/ShaderLab/Program.h"

#include "Runtime/Core/Hash/XXHash32.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"

#include <bit>
#include <climits>

namespace ShaderLab
{
namespace
{
enum
{
    // Must be a power of two, since buckets are picked by masking with the size minus one; growth
    // only doubles it.
    kMinCacheBuckets = 32,
    // Keywords 5-7: the shadow keywords of the built-in registration order.
    kShadowKeywordBits = 0xE0,
};

bool IsEmptyBucket(const ShaderKeywordSet& keywords)
{
    // All bits set marks a free bucket, so such a set cannot serve as a cache key.
    return keywords.words[0] == ~0ull && keywords.words[1] == ~0ull && keywords.words[2] == ~0ull &&
           keywords.words[3] == ~0ull;
}

bool ContainsSet(const dynamic_array<ShaderKeywordSet>& sets, const ShaderKeywordSet& keywords)
{
    for (const ShaderKeywordSet& set : sets)
    {
        if (set == keywords)
            return true;
    }
    return false;
}

// Native shader-extension plug-ins do not exist on this platform: no keyword or stage is theirs.
bool IsPluginKeywordRequest(const ShaderKeywordSet&, int)
{
    return false;
}
} // namespace

Program::Program(MemLabelIdentifier label, int expectedCount, int stage)
    : m_Label(label), m_SubPrograms(kMemShader), m_VariantKeywords(kMemShader), m_Cache(kMemShader),
      m_Unsupported(kMemShader), m_Stage(stage)
{
    m_SubPrograms.reserve(expectedCount > 0 ? expectedCount : 0);
    m_VariantKeywords.reserve(expectedCount > 0 ? expectedCount : 0);
    ResetCache();
}

Program::~Program()
{
    GfxDevice& device = CurrentGfxDevice();
    for (SubProgram* subProgram : m_SubPrograms)
        device.DestroySubProgram(subProgram);
}

void Program::Release()
{
    // fetch_sub gives the count before the decrement, so 1 means the last reference.
    // Acquire-release lets the deleting thread see what the other owners wrote.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        PLIMO_DELETE(this, m_Label);
}

// Takes ownership. A variant without a GPU program yet is kept, as ValidateSubProgram checks it on
// first use; one that is known to fail is destroyed and only its keywords stay.
void Program::AddSubProgram(SubProgram* subProgram)
{
    m_HasSubPrograms = true;
    GpuProgram* gpuProgram = subProgram->GetGpuProgram();
    if (gpuProgram == nullptr || gpuProgram->IsSupported() ||
        CurrentGfxDevice().GetRenderer() == kGfxRendererNull)
    {
        // Index i in one array belongs to index i in the other, so every change must touch both.
        m_SubPrograms.push_back(subProgram);
        m_VariantKeywords.push_back(subProgram->GetKeywords());
        return;
    }
    m_Lock.LockWrite();
    m_Unsupported.push_back(subProgram->GetKeywords());
    m_Lock.UnlockWrite();
    CurrentGfxDevice().DestroySubProgram(subProgram);
}

void Program::ComputeShadowKeywordFlag()
{
    m_ShadowKeywords = false;
    for (const ShaderKeywordSet& keywords : m_VariantKeywords)
    {
        if ((keywords.words[0] & kShadowKeywordBits) != 0)
            m_ShadowKeywords = true;
    }
}

// Each shared keyword scores 1, each keyword the request lacks costs 16, and requested keywords
// missing from the variant cost nothing. For the request A B, variant A scores 1, A B C scores 2 -
// 16 = -14 and the empty set scores 0, so A wins. Ties go to the lower index; -1 means no variant
// was left.
int Program::FindBestVariantIndex(const ShaderKeywordSet& keywords,
                                  const dynamic_array<ShaderKeywordSet>& variants,
                                  const dynamic_array<ShaderKeywordSet>& unsupported)
{
    int best = -1;
    int bestScore = INT_MIN;
    for (size_t i = 0; i < variants.size(); ++i)
    {
        const ShaderKeywordSet& variant = variants[i];
        if (ContainsSet(unsupported, variant))
            continue;
        int matched = 0;
        int extra = 0;
        for (int w = 0; w < 4; ++w)
        {
            matched += std::popcount(variant.words[w] & keywords.words[w]);
            extra += std::popcount(variant.words[w] & ~keywords.words[w]);
        }
        const int score = matched - 16 * extra;
        if (best == -1 || score > bestScore)
        {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

SubProgram* Program::FindBestSubProgram(const ShaderKeywordSet& keywords) const
{
    m_Lock.LockRead();
    const int index = FindBestVariantIndex(keywords, m_VariantKeywords, m_Unsupported);
    m_Lock.UnlockRead();
    return index >= 0 ? m_SubPrograms[index] : nullptr;
}

void Program::MarkVariantUnsupported(const ShaderKeywordSet& keywords)
{
    m_Lock.LockWrite();
    // A failed request is not cached and can come back here, so without this check the list could
    // grow on each retry.
    if (!ContainsSet(m_Unsupported, keywords))
        m_Unsupported.push_back(keywords);
    m_Lock.UnlockWrite();
}

void Program::CopyUnsupportedTo(dynamic_array<ShaderKeywordSet>& out) const
{
    m_Lock.LockRead();
    out.insert(out.end(), m_Unsupported.begin(), m_Unsupported.end());
    m_Lock.UnlockRead();
}

bool Program::HasVariantIn(const dynamic_array<ShaderKeywordSet>& sets) const
{
    for (const ShaderKeywordSet& variant : m_VariantKeywords)
    {
        if (ContainsSet(sets, variant))
            return true;
    }
    return false;
}

void Program::RemoveVariantsIn(const dynamic_array<ShaderKeywordSet>& sets)
{
    // The cache holds raw pointers to the variants, so it is emptied before one is destroyed. The
    // reset also outdates the choices that passes remember.
    m_Lock.LockWrite();
    ResetCache();
    m_Lock.UnlockWrite();
    GfxDevice& device = CurrentGfxDevice();
    for (const ShaderKeywordSet& set : sets)
    {
        for (size_t i = 0; i < m_VariantKeywords.size();)
        {
            if (!(m_VariantKeywords[i] == set))
            {
                ++i;
                continue;
            }
            device.DestroySubProgram(m_SubPrograms[i]);
            // The last variant fills the gap, so i stays put and the moved one is tested next. The
            // new order can change who wins a tie.
            m_SubPrograms[i] = m_SubPrograms.back();
            m_VariantKeywords[i] = m_VariantKeywords.back();
            m_SubPrograms.pop_back();
            m_VariantKeywords.pop_back();
        }
    }
}

void Program::InvalidateVariantChoices()
{
    s_VariantChoiceGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void Program::ResetCache()
{
    InvalidateVariantChoices();
    ShaderKeywordSet empty;
    empty.words[0] = empty.words[1] = empty.words[2] = empty.words[3] = ~0ull;
    m_Cache.clear();
    m_Cache.resize_initialized(kMinCacheBuckets, CacheBucket{empty, 0, nullptr});
    m_CacheCount = 0;
}

// The step grows by one each time: with 32 buckets, hash 37 visits 5, 6, 8, 11 and so on, which
// reaches every bucket of a power-of-two table. True with a null result is a valid answer: no
// variant was found for that set.
bool Program::CacheLookup(const ShaderKeywordSet& keywords, uint32_t hash, SubProgram*& out) const
{
    const size_t mask = m_Cache.size() - 1;
    size_t bucket = hash & mask;
    for (size_t step = 1; step <= m_Cache.size(); ++step)
    {
        const CacheBucket& entry = m_Cache[bucket];
        if (IsEmptyBucket(entry.keywords))
            return false;
        if (entry.hash == hash && entry.keywords == keywords)
        {
            out = entry.subProgram;
            return true;
        }
        bucket = (bucket + step) & mask;
    }
    return false;
}

void Program::CacheInsert(const ShaderKeywordSet& keywords, uint32_t hash, SubProgram* subProgram)
{
    SubProgram* existing = nullptr;
    // Two threads may resolve the same set; the first insertion stands.
    if (CacheLookup(keywords, hash, existing))
        return;
    // Keeps the table at most half full: with 32 buckets the 16th entry still fits, and the 17th
    // (34 > 32) doubles the size to 64.
    if (static_cast<size_t>(m_CacheCount + 1) * 2 > m_Cache.size())
    {
        dynamic_array<CacheBucket> old(kMemShader);
        old.swap(m_Cache);
        ShaderKeywordSet empty;
        empty.words[0] = empty.words[1] = empty.words[2] = empty.words[3] = ~0ull;
        m_Cache.resize_initialized(old.size() * 2, CacheBucket{empty, 0, nullptr});
        m_CacheCount = 0;
        for (const CacheBucket& entry : old)
        {
            // The doubled table has room for all old entries, so this recursion does not grow it
            // again.
            if (!IsEmptyBucket(entry.keywords))
                CacheInsert(entry.keywords, entry.hash, entry.subProgram);
        }
    }
    const size_t mask = m_Cache.size() - 1;
    size_t bucket = hash & mask;
    for (size_t step = 1; !IsEmptyBucket(m_Cache[bucket].keywords); ++step)
        bucket = (bucket + step) & mask;
    m_Cache[bucket] = CacheBucket{keywords, hash, subProgram};
    ++m_CacheCount;
}

bool Program::ValidateSubProgram(SubProgram& subProgram)
{
    // From here on a missing GPU program counts as a failure, unlike in AddSubProgram, which lets
    // null through.
    subProgram.EnsureGpuProgram();
    const GpuProgram* gpuProgram = subProgram.GetGpuProgram();
    return (gpuProgram != nullptr && gpuProgram->IsSupported()) ||
           CurrentGfxDevice().GetRenderer() == kGfxRendererNull;
}

uint32_t Program::HashKeywordSet(const ShaderKeywordSet& keywords)
{
    return ComputeXXHash32(keywords.words, sizeof(keywords.words), kShaderLabHashSeed);
}

SubProgram* Program::FindSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet* outMatched,
                                    int& result)
{
    return FindSubProgram(requested, HashKeywordSet(requested), outMatched, result);
}

// The hash must be HashKeywordSet of the same set, or later look-ups miss the stored entry.
SubProgram* Program::FindSubProgram(const ShaderKeywordSet& requested, uint32_t hash,
                                    ShaderKeywordSet* outMatched, int& result)
{
    result = kFindSubProgramOk;
    if (gpuProgramID == -1 && m_SubPrograms.empty())
        return nullptr;
    const bool plugin = IsPluginKeywordRequest(requested, m_Stage);
    SubProgram* subProgram = nullptr;
    m_Lock.LockRead();
    const bool cached = CacheLookup(requested, hash, subProgram);
    m_Lock.UnlockRead();
    if (cached &&
        !(plugin && subProgram != nullptr && !IsPluginKeywordRequest(subProgram->GetKeywords(), m_Stage)))
        return subProgram;

    subProgram = FindBestSubProgram(requested);
    if (subProgram != nullptr && !ValidateSubProgram(*subProgram))
    {
        // Failures stay out of the cache. The variant's own set is marked only when the caller
        // passes outMatched, and the failing variant is still returned, so callers must check
        // result.
        MarkVariantUnsupported(requested);
        if (outMatched != nullptr)
        {
            MarkVariantUnsupported(subProgram->GetKeywords());
            *outMatched = subProgram->GetKeywords();
        }
        result = kFindSubProgramUnsupported;
        return subProgram;
    }
    m_Lock.LockWrite();
    // A null choice is cached too, which saves scoring the variants again for a set that has none.
    CacheInsert(requested, hash, subProgram);
    m_Lock.UnlockWrite();
    return subProgram;
}
} // namespace ShaderLab
