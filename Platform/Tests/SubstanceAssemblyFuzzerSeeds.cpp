/*
 * Builds four small graphs in memory, serializes them and saves the bytes as seed0 to seed3, three
 * as assemblies and the last as linked data. The linked graph starts as a copy of the second
 * assembly and gains a shuffled output.
 */
#include "Platform/Substance/SubstanceAssembly.h"

#include <cstdio>
#include <string>
#include <vector>

// Writes the assembly fuzzer's seed inputs, a few of the stand-in kit's own graphs and linked data, into the
// folder given as the one argument.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    SubstanceGraph empty;
    SubstanceGraph graph;
    SubstanceGraphInput colour;
    colour.identifier = 10;
    colour.type = kSubstanceInputFloat4;
    SubstanceGraphInput size;
    size.identifier = 11;
    size.type = kSubstanceInputInteger2;
    size.role = kSubstanceRoleOutputSize;
    // These are log2 values, so 2 and 2 mean 4x4 pixels. The fuzzer computes outputs only when a
    // size input is present and neither value is above 4.
    size.value[0] = size.value[1] = 2;
    graph.inputs = {colour, size};
    SubstanceGraphOutput fromColour;
    fromColour.identifier = 20;
    fromColour.generator = SubstanceGenerator::InputColour;
    SubstanceGraphOutput gradient;
    gradient.identifier = 21;
    gradient.generator = SubstanceGenerator::Gradient;
    gradient.mipmapCount = 3;
    graph.outputs = {fromColour, gradient};
    SubstanceGraph outputsOnly;
    outputsOnly.outputs = {SubstanceGraphOutput{}};

    int index = 0;
    SubstanceGraph linked = graph;
    SubstanceGraphOutput shuffled;
    shuffled.identifier = 22;
    shuffled.flags = kSubstanceOutputShuffled | kSubstanceOutputSelected;
    shuffled.pixelFormat = kSubstancePixelDXT5;
    shuffled.mipmapCount = 0;
    // Each entry holds a source output, its channel and the levels for 0 and 1, so {21, 1, 1, 0}
    // is the gradient's green inverted. The sources must be outputs of the same graph.
    shuffled.shuffle = {{{20, 0, 0, 1}, {21, 1, 1, 0}, {20, 2, 0, 1}, {21, 3, 0, 1}}, 1};
    linked.outputs.push_back(shuffled);
    // The fuzzer requests only outputs that carry this flag.
    for (SubstanceGraphOutput& output : linked.outputs)
        output.flags |= kSubstanceOutputSelected;
    struct Seed
    {
        const SubstanceGraph* graph;
        SubstanceGraphKind kind;
    };
    for (Seed seed :
         {Seed{&empty, SubstanceGraphKind::Assembly}, Seed{&graph, SubstanceGraphKind::Assembly},
          Seed{&outputsOnly, SubstanceGraphKind::Assembly}, Seed{&linked, SubstanceGraphKind::Linked}})
    {
        std::vector<uint8_t> bytes = WriteSubstanceGraph(*seed.graph, seed.kind);
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return 1;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return 0;
}
