/*
 * Produces the starting inputs for the packed curve fuzzer. Each curve is compressed and
 * serialized, written once as it is, then swapped in place and written again. The five curves give
 * curve0 to curve9, with native data under even numbers and swapped data under odd ones.
 */
#include "Runtime/Meshes/Compression/CompressedAnimationCurve.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Writes packed rotation curves made in code, each natively and byte-swapped: no keys, one key, keys
// with equal and with differing slopes, and keys before time 0.
namespace
{
// Numbers the files across all curves; it advances even when a file cannot be opened.
int s_Written = 0;

// The leading byte selects the fuzzer's reader through its bit 0: 0 for native, 1 for swapped.
void WriteSeed(const char* folder, uint8_t reader, const dynamic_array<uint8_t>& bytes)
{
    const std::string path = std::string(folder) + "/curve" + std::to_string(s_Written++);
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fputc(reader, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

// Sine and cosine of one angle keep the rotation at unit length, about the Y axis.
AnimationCurveQuat::KeyframeType Key(float time, float angle, float slope, float outSlope)
{
    AnimationCurveQuat::KeyframeType key(time, Quaternionf(0, std::sin(angle), 0, std::cos(angle)));
    key.inSlope = Quaternionf(0, slope, 0, -slope);
    key.outSlope = Quaternionf(0, outSlope, 0, -outSlope);
    return key;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 1;
    }
    const std::vector<std::vector<AnimationCurveQuat::KeyframeType>> curves = {
        {},
        {Key(0, 0, 0, 0)},
        {Key(0, 0, 0.5f, 0.5f), Key(0.5f, 0.4f, 1, 1), Key(2, 1.2f, -0.5f, -0.5f)},
        {Key(0, 0, 0.5f, 1), Key(1, 0.8f, 2, -1)},
        {Key(-1, 0.1f, 0, 0), Key(-0.25f, 0.3f, 1, 1), Key(3, 2, 0.25f, 0.25f)},
    };
    for (const auto& keys : curves)
    {
        QuaternionCurve curve;
        curve.curve.Assign(keys.data(), keys.size());
        curve.path = "Root/Arm";
        CompressedAnimationCurve packed;
        packed.CompressQuaternionCurve(curve);
        dynamic_array<uint8_t> bytes = WriteToBytes(packed);
        WriteSeed(argv[1], 0, bytes);
        TypeTree tree(kMemTypeTree);
        BuildTree(packed, tree);
        // The swap changes the buffer itself, so the native seed has to be written before it.
        SwapDataByTypeTree(tree.Root(), bytes.data(), 0, bytes.size());
        WriteSeed(argv[1], 1, bytes);
    }
    return 0;
}
