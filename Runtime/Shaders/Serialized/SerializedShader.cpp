/*
 * Converts between the names that sub-program records hold and the per-pass table that stores each
 * distinct name once under an index. BuildNameIndices fills the table and every index from the
 * names, and ResolveNameIndices goes the other way after a read. Both walk the same records
 * through the two ForEach helpers, so a new kind of named record has to be added there to take
 * part in either direction.
 */
#include "Runtime/Shaders/Serialized/SerializedShader.h"

#include "Runtime/ShaderProperties/ShaderKeywords.h"

#include <algorithm>

namespace
{
// Every named record of a sub-program, in the order the name table is built.
template <class Visit>
void ForEachNamedRecord(SerializedSubProgram& program, Visit visit)
{
    for (auto& parameter : program.m_VectorParams)
        visit(parameter.m_Name, parameter.m_NameIndex);
    for (auto& parameter : program.m_MatrixParams)
        visit(parameter.m_Name, parameter.m_NameIndex);
    for (auto& parameter : program.m_TextureParams)
        visit(parameter.m_Name, parameter.m_NameIndex);
    for (auto& parameter : program.m_UAVParams)
        visit(parameter.m_Name, parameter.m_NameIndex);
    for (auto& buffer : program.m_ConstantBuffers)
        visit(buffer.m_Name, buffer.m_NameIndex);
    for (auto& buffer : program.m_ConstantBuffers)
    {
        for (auto& parameter : buffer.m_VectorParams)
            visit(parameter.m_Name, parameter.m_NameIndex);
        for (auto& parameter : buffer.m_MatrixParams)
            visit(parameter.m_Name, parameter.m_NameIndex);
    }
    for (auto& binding : program.m_ConstantBufferBindings)
        visit(binding.m_Name, binding.m_NameIndex);
    for (auto& binding : program.m_BufferParams)
        visit(binding.m_Name, binding.m_NameIndex);
}

// Slots whose bit in m_ProgramMask is clear are skipped, so their programs neither add names nor
// get any. A mask of 6 (binary 110) visits slots 1 and 2.
template <class Visit>
void ForEachMarkedSubProgram(SerializedPass& pass, Visit visit)
{
    for (int slot = 0; slot < SerializedPass::kProgramSlotCount; ++slot)
    {
        if ((pass.m_ProgramMask & (1u << slot)) == 0)
            continue;
        for (SerializedSubProgram& program : pass.programs[slot].m_SubPrograms)
            visit(program);
    }
}

// Points at a key inside m_NameIndices instead of copying it, so the map must not change while the
// lookup is in use.
struct IndexedName
{
    int32_t index;
    const core::string* name;
    bool operator<(const IndexedName& other) const { return index < other.index; }
};
} // namespace

void SerializedPass::ResolveNameIndices()
{
    // Index to name; stored indices may be anything, so nothing is sized by them.
    dynamic_array<IndexedName> lookup(kMemTempAlloc);
    lookup.reserve(m_NameIndices.size());
    for (const auto& [name, index] : m_NameIndices)
        lookup.push_back(IndexedName{index, &name});
    // Stable, so names sharing an index stay in map order and the search finds the alphabetically
    // first: with a and b both at 5, index 5 gives a.
    std::stable_sort(lookup.begin(), lookup.end());
    const auto find = [&](int32_t index) -> const core::string*
    {
        const IndexedName* found =
            std::lower_bound(lookup.begin(), lookup.end(), IndexedName{index, nullptr});
        // The search stops at the first index not below the wanted one: looking for 4 among 1 and
        // 7 lands on 7, hence the equality test.
        return found != lookup.end() && found->index == index ? found->name : nullptr;
    };
    ForEachMarkedSubProgram(*this,
                            [&](SerializedSubProgram& program)
                            {
                                ForEachNamedRecord(program,
                                                   [&](core::string& name, int32_t index)
                                                   {
                                                       // The Add functions of the sub-program set -1 when
                                                       // they assign a name directly; such a name stays as
                                                       // it is.
                                                       if (index == -1)
                                                           return;
                                                       // An index missing from the table leaves the name
                                                       // unchanged.
                                                       if (const core::string* found = find(index))
                                                           name = *found;
                                                   });
                                // Emptied first, so the set holds just the keywords the table can
                                // name; unknown indices are skipped.
                                program.m_KeywordSet.Reset();
                                for (uint16_t index : program.m_KeywordIndices)
                                {
                                    if (const core::string* found = find(index))
                                        program.m_KeywordSet.Enable(
                                            ShaderKeywords::GetOrCreate(found->c_str()));
                                }
                            });
}

int32_t SerializedPass::GetOrAddNameIndex(const core::string& name)
{
    const auto found = m_NameIndices.find(name);
    if (found != m_NameIndices.end())
        return found->second;
    // The size is the next free index only while the indices run from 0 without gaps: with two
    // names held, the third gets 2.
    const int32_t index = static_cast<int32_t>(m_NameIndices.size());
    m_NameIndices.emplace(name, index);
    return index;
}

void SerializedPass::BuildNameIndices()
{
    // A table that was read may hold arbitrary indices, so numbering by size has to start from an
    // empty one.
    m_NameIndices.clear();
    ForEachMarkedSubProgram(
        *this,
        [&](SerializedSubProgram& program)
        {
            ForEachNamedRecord(program,
                               [&](core::string& name, int32_t& index) { index = GetOrAddNameIndex(name); });
            program.m_KeywordIndices.clear();
            for (int keyword = 0; keyword < 256; ++keyword)
            {
                if (!program.m_KeywordSet.IsEnabled(keyword))
                    continue;
                // A keyword without a name is entered under the empty string, so no null pointer
                // reaches the string constructor.
                const char* name = ShaderKeywords::GetName(keyword);
                program.m_KeywordIndices.push_back(static_cast<uint16_t>(
                    GetOrAddNameIndex(core::string(name != nullptr ? name : "", kMemTempAlloc))));
            }
        });
}
