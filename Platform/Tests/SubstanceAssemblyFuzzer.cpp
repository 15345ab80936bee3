#include "Platform/Substance/SubstanceAssembly.h"
#include "Platform/Substance/SubstanceKit.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Assemblies come from packages on disk: any bytes must parse or be refused, a parsed graph must write
// back to the same bytes, and the linker must take it and link it without fault.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
