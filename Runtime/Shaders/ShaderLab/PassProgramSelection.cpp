/*
 * Picks the sub-program of each stage for the requested keywords, and puts the error shader's
 * programs in their place when the pass cannot run. SelectSubPrograms tries the memo first, then
 * asks each stage's Program. An unsupported answer is marked on all stages and the search starts
 * again; once a round gets through, the marked variants are collected under m_UnsupportedLock and
 * removed from the programs. Only a search that met no unsupported variant is written to the memo.
 */
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/PassState.h"
#include "Runtime/Shaders/ShaderLab/Program.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"

namespace ShaderLab
{
namespace
{
enum
{
    kMaxSelectionRounds = 10,
    // The program kind that carries every stage of a pass in one program.
    kWholePassProgramKind = 6,
};

// The error shader's programs in place of the pass's; null stages when there is no usable error shader.
void UseErrorShaderPrograms(SubProgram** out)
{
    // Cleared first, because the early returns below must leave null stages behind.
    for (int stage = 0; stage < kProgramStageCount; ++stage)
        out[stage] = nullptr;
    Shader* errorShader = Shader::GetErrorShader();
    RuntimeShader* runtime = errorShader != nullptr ? errorShader->GetShaderLabShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return;
    const SubShader& subShader = runtime->GetActiveSubShader();
    if (subShader.GetPassCount() == 0)
        return;
    const PassState& state = subShader.GetPass(0)->GetState();
    for (int stage = 0; stage < kProgramStageCount; ++stage)
    {
        Program* program = state.GetProgram(stage);
        if (program == nullptr || program->GetSubProgramCount() == 0)
            continue;
        // The first sub-program is taken without regard to keywords. Its GPU program is ensured
        // here, as this path does not go through FindSubProgram.
        SubProgram* first = program->GetSubProgram(0);
        first->EnsureGpuProgram();
        out[stage] = first;
    }
}
} // namespace

// The sequence works as a sequence lock: odd while a write is under way, even when the memo is
// complete. A write that finds 4 moves it to 5, stores the fields and ends at 6. The release fence
// keeps the field stores from becoming visible ahead of the odd value, and the final release store
// publishes them.
void PassState::WriteSelectionMemo(const ShaderKeywordSet& requested, SubProgram* const* programs,
                                   uint32_t generation)
{
    uint32_t sequence = m_SelectionMemo.sequence.load(std::memory_order_relaxed);
    // Another thread is writing it: its choice is as good as this one.
    if ((sequence & 1) != 0 ||
        !m_SelectionMemo.sequence.compare_exchange_strong(sequence, sequence + 1, std::memory_order_relaxed))
        return;
    std::atomic_thread_fence(std::memory_order_release);
    m_SelectionMemo.generation.store(generation, std::memory_order_relaxed);
    for (int w = 0; w < 4; ++w)
        m_SelectionMemo.keywords[w].store(requested.words[w], std::memory_order_relaxed);
    for (int stage = 0; stage < kProgramStageCount; ++stage)
        m_SelectionMemo.programs[stage].store(programs[stage], std::memory_order_relaxed);
    m_SelectionMemo.sequence.store(sequence + 2, std::memory_order_release);
}

void PassState::SetProgram(int stage, Program* program)
{
    // Comes before the null check, so even a call without a program drops the cached variant
    // choices.
    Program::InvalidateVariantChoices();
    if (program == nullptr)
        return;
    // A program with no sub-programs is not stored; the flag alone records it, and makes
    // IsSupported and SelectSubPrograms treat the pass as failed.
    if (!program->HasSubPrograms())
    {
        m_ProgramMissing = true;
        return;
    }
    m_UnsupportedLock.LockWrite();
    program->CopyUnsupportedTo(m_UnsupportedVariants);
    m_UnsupportedLock.UnlockWrite();
    m_Programs[stage] = program;
    // This reference is given back by the destructor.
    program->Retain();
    program->ComputeShadowKeywordFlag();
}

void PassState::CollectUnsupportedVariants(Program& program)
{
    m_UnsupportedLock.LockWrite();
    program.CopyUnsupportedTo(m_UnsupportedVariants);
    m_UnsupportedLock.UnlockWrite();
}

// A listed combination counts only while one of this pass's programs still holds it. The answer
// can therefore turn false after a removal although the list itself is not emptied.
bool PassState::HasUnsupportedVariants() const
{
    m_UnsupportedLock.LockRead();
    bool found = false;
    if (!m_UnsupportedVariants.empty())
    {
        for (const Program* program : m_Programs)
        {
            if (program != nullptr && program->HasVariantIn(m_UnsupportedVariants))
            {
                found = true;
                break;
            }
        }
    }
    m_UnsupportedLock.UnlockRead();
    return found;
}

void PassState::RemoveUnsupportedVariants()
{
    if (!HasUnsupportedVariants())
        return;
    // Works on a copy, so the lock is not held while the programs drop their variants. No render
    // job may be reading the variant arrays during this call.
    dynamic_array<ShaderKeywordSet> sets(kMemTempAlloc);
    m_UnsupportedLock.LockRead();
    sets = m_UnsupportedVariants;
    m_UnsupportedLock.UnlockRead();
    // A combination that fails on one stage goes from every stage.
    for (Program* program : m_Programs)
    {
        if (program == nullptr)
            continue;
        program->RemoveVariantsIn(sets);
        if (program->GetSubProgramCount() == 0)
            m_ProgramMissing = true;
    }
}

void PassState::SelectSubPrograms(Shader* shader, SubProgram** out, const ShaderPassContext& context)
{
    const ShaderKeywordSet& requested = context.keywords;
    if (ReadSelectionMemo(requested, out))
        return;
    // Taken before the look-ups: a cache reset while they run leaves the memo stale, never wrong.
    const uint32_t generation = Program::GetVariantChoiceGeneration();
    // The requested set does not change between rounds, so one hash serves them all.
    const uint32_t hash = Program::HashKeywordSet(requested);
    bool failed = false;
    bool retried = false;
    bool revalidate = false;
    int retries = 0;
    for (;;)
    {
        bool restart = false;
        for (int stage = 0; stage < kProgramStageCount && !restart; ++stage)
        {
            out[stage] = nullptr;
            Program* program = m_Programs[stage];
            if (program == nullptr)
                continue;
            ShaderKeywordSet matched;
            int result = kFindSubProgramOk;
            out[stage] = program->FindSubProgram(requested, hash, &matched, result);
            if (result != kFindSubProgramUnsupported)
                continue;
            // Both the requested set and the one actually matched are marked on every stage, since
            // the stages must run the same combination. The stages already chosen are cleared too.
            for (int other = 0; other < kProgramStageCount; ++other)
            {
                if (m_Programs[other] != nullptr)
                {
                    m_Programs[other]->MarkVariantUnsupported(requested);
                    m_Programs[other]->MarkVariantUnsupported(matched);
                }
                out[other] = nullptr;
            }
            // Counts unsupported answers, not full rounds. Answers 1 to 9 restart at stage 0; the
            // 10th sets failed and lets the loop finish its remaining stages.
            ++retries;
            retried = true;
            if (retries < kMaxSelectionRounds)
                restart = true;
            else
                failed = true;
        }
        if (restart)
            continue;
        // The usual exit: every stage answered without an unsupported variant. After a retry the
        // loop goes on to collect and remove, then searches once more, because removal changes the
        // variant arrays.
        if (!retried)
            break;
        for (Program* program : m_Programs)
        {
            if (program != nullptr)
                CollectUnsupportedVariants(*program);
        }
        revalidate = true;
        if (!HasUnsupportedVariants())
            break;
        if (context.jobifiedRendering)
        {
            // Render jobs may be reading the variant arrays: they cannot change now.
            LogReport(kLogModeWarning, 0,
                      "ShaderProgram is unsupported, but because jobified rendering is enabled the "
                      "ShaderProgram can "
                      "not be removed.");
            // The programs found in the last round are still used unless the search has failed.
            break;
        }
        RemoveUnsupportedVariants();
        failed = failed || m_ProgramMissing;
        if (retries > kMaxSelectionRounds - 1)
        {
            failed = true;
            break;
        }
    }

    if (!failed && !m_ProgramMissing)
    {
        const GpuProgram* fragment =
            out[kProgramStageFragment] != nullptr ? out[kProgramStageFragment]->GetGpuProgram() : nullptr;
        // A whole-pass program found in the fragment slot with no vertex sub-program is not
        // accepted, and the error shader takes over.
        const bool wholePassWithoutVertex = out[kProgramStageVertex] == nullptr && fragment != nullptr &&
                                            fragment->m_StageKind == kWholePassProgramKind;
        if (!wholePassWithoutVertex)
        {
            if (!retried)
                WriteSelectionMemo(requested, out, generation);
            return;
        }
    }
    UseErrorShaderPrograms(out);
    // Once variants were collected the shader is queued for revalidation; a failure without any
    // retry queues it for replacement.
    if (revalidate)
        Shader::QueueForRevalidation(shader);
    else
        Shader::QueueForReplacement(shader);
}
} // namespace ShaderLab
