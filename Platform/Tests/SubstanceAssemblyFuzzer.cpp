#include "Platform/Substance/SubstanceAssembly.h"
#include "Platform/Substance/SubstanceKit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void* AlignedMalloc(size_t size, size_t alignment)
{
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void DropOutput(void*, SubstanceHandle*, uint32_t, void* pixels, const SubstanceOutputDesc*)
{
    std::free(pixels);
}

// Linked data is read back from packages too: a handle on it must describe its inputs and, for small
// sizes, compute every output within the bytes it allocated.
void RunLinked(const uint8_t* data, size_t size)
{
    SubstanceGraph graph;
    if (!ParseSubstanceGraph(data, size, SubstanceGraphKind::Linked, graph))
        return;
    // Without a size input outputs are 256x256, too slow to fuzz; those graphs are only described.
    bool small = false;
    for (const SubstanceGraphInput& input : graph.inputs)
        if (input.role == kSubstanceRoleOutputSize)
        {
            if (input.value[0] > 4 || input.value[1] > 4)
                return;
            small = true;
        }
    if (graph.inputs.size() + graph.outputs.size() > 64)
        return;
    std::vector<uint64_t> aligned((size + 7) / 8);
    std::memcpy(aligned.data(), data, size);
    SubstanceContextCallbacks callbacks = {&DropOutput, nullptr, &AlignedMalloc, &std::free, nullptr};
    SubstanceContext* context = nullptr;
    SubstanceHandle* handle = nullptr;
    if (substanceContextInit(&context, &callbacks) != 0 ||
        substanceHandleInit(&handle, context, aligned.data(), size, nullptr) != 0)
        __builtin_trap();
    SubstanceInputDesc desc;
    for (uint32_t index = 0; substanceHandleGetInputDesc(handle, index, &desc) == 0; ++index)
        if (desc.defaultValue == nullptr)
            __builtin_trap();
    std::vector<uint32_t> selected;
    for (const SubstanceGraphOutput& output : graph.outputs)
        if ((output.flags & kSubstanceOutputSelected) != 0)
            selected.push_back(output.identifier);
    if (small && substanceHandlePushOutputs(handle, kSubstanceOutputsByIdentifier, selected.data(),
                                            static_cast<uint32_t>(selected.size()), nullptr) == 0)
        substanceHandleStart(handle, 0);
    substanceHandleRelease(handle);
    substanceContextRelease(context);
}
} // namespace

// Assemblies and linked data come from packages on disk: any bytes must parse or be refused, a parsed graph
// must write back to the same bytes, and the linker must take it and link it without fault.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunLinked(data, size);
    SubstanceGraph graph;
    if (!ParseSubstanceGraph(data, size, SubstanceGraphKind::Assembly, graph))
        return 0;
    std::vector<uint8_t> written = WriteSubstanceGraph(graph, SubstanceGraphKind::Assembly);
    if (written.size() != size || std::memcmp(written.data(), data, size) != 0)
        __builtin_trap();

    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* handle = nullptr;
    if (substanceLinkerContextInit(&context, kSubstanceKitVersion, kSubstanceLinkerMode) != 0)
        __builtin_trap();
    if (substanceLinkerHandleInit(&handle, context) != 0)
        __builtin_trap();
    // Twice, so that every identifier of the second copy collides.
    if (substanceLinkerHandlePushAssemblyMemory(handle, data, size) != 0 ||
        substanceLinkerHandlePushAssemblyMemory(handle, data, size) != 0)
        __builtin_trap();
    const void* linked = nullptr;
    size_t linkedSize = 0;
    if (substanceLinkerHandleLink(handle, &linked, &linkedSize) != 0)
        __builtin_trap();
    SubstanceGraph linkedGraph;
    if (!ParseSubstanceGraph(linked, linkedSize, SubstanceGraphKind::Linked, linkedGraph) ||
        linkedGraph.inputs.size() != 2 * graph.inputs.size())
        __builtin_trap();
    substanceLinkerHandleRelease(handle);
    substanceLinkerContextRelease(context);
    return 0;
}
