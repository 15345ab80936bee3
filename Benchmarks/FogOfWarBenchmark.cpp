/*
 * Measures FogOfWar's PaintOverlay against a hand-written loop that lowers the fog's alpha around
 * a set of revealers. Both benchmarks take the positions from RevealerPoints and repeat the same
 * vertex layout, radius, fade and range, so a value changed on one side has to be changed on the
 * other. main brings up the memory manager and the brenic runtime before the benchmarks run, as
 * these create runtime objects themselves.
 */
#include "Benchmarks/BenchmarkRatios.h"
#include "Game/World/FogOfWar.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cmath>
#include <vector>

// One repaint of the fog overlay, 41 x 41 vertices a unit apart with 8 revealers of radius 5 standing
// inside it, beside the same loop written plainly over C++ arrays. The overlay's paint reaches every
// revealer through the participant interface and the vertices through managed arrays.
namespace
{
const brenic::ImageRecord kFogBenchmarkImage = {"FogOfWarBenchmark.dll"};
constexpr int kSide = 41;
constexpr int kRevealers = 8;

class BenchRevealer : public System::Object, public Marrowtide::IFogRevealer
{
    PLIMO_CLASS(BenchRevealer, System::Object)
public:
    bool ClearsFog() override { return true; }
    bool IsRevealing() override { return true; }
    PlimoEngine::Vector3 GetPosition() override { return position; }
    float GetRadius() override { return radius; }

    PlimoEngine::Vector3 position;
    float radius;
};
} // namespace

PLIMO_DESCRIBE(BenchRevealer, kFogBenchmarkImage, "Benchmarks", "BenchRevealer")
{
    d.Implements<Marrowtide::IFogRevealer>();
    d.Field("position", &BenchRevealer::position).Field("radius", &BenchRevealer::radius);
}

namespace
{
struct Point
{
    float x, y, z;
};

std::vector<Point> RevealerPoints()
{
    std::vector<Point> points;
    // x runs from -14 to 14 in steps of 4 while z alternates between -6 and 6, so each circle of
    // radius 5 stays within the grid's -20 to 20.
    for (int i = 0; i < kRevealers; ++i)
        points.push_back({-14.0f + 4.0f * i, 0.0f, (i % 2 == 0 ? -6.0f : 6.0f)});
    return points;
}

void BM_FogPaintOverlay(benchmark::State& state)
{
    brenic::Ref<Marrowtide::FogOfWar> fog = brenic::New<Marrowtide::FogOfWar>();
    fog->vertices = brenic::NewArrayOf<PlimoEngine::Vector3>(kSide * kSide);
    fog->colors = brenic::NewArrayOf<PlimoEngine::Color>(kSide * kSide);
    // Subtracting 20 centres the grid on the origin: i = j = 20 is index 840, at (0, 0, 0).
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
            (*fog->vertices)[i + j * kSide] = PlimoEngine::Vector3::New(i - 20.0f, 0.0f, j - 20.0f);
    fog->range = 30.0f;
    fog->fadeWidth = 1.0f;
    fog->fogColor = PlimoEngine::Color::New(0, 0, 0, 1);
    // Listed directly: the registration's near test asks the component's transform, which a bare
    // component has not.
    fog->revealers = brenic::New<Marrowtide::FogOfWar::RevealerList>();
    for (const Point& point : RevealerPoints())
    {
        brenic::Ref<BenchRevealer> revealer = brenic::New<BenchRevealer>();
        revealer->position = PlimoEngine::Vector3::New(point.x, point.y, point.z);
        revealer->radius = 5.0f;
        fog->revealers->Add(brenic::As<Marrowtide::IFogRevealer>(revealer));
    }
    for (auto _ : state)
    {
        fog->PaintOverlay(PlimoEngine::Vector3::New(0, 0, 0));
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize((*fog->colors)[kSide * kSide / 2].a);
}
BENCHMARK(BM_FogPaintOverlay);

void BM_PlainFogLoop(benchmark::State& state)
{
    struct Colour
    {
        float r, g, b, a;
    };
    std::vector<Point> vertices(kSide * kSide);
    std::vector<Colour> colours(kSide * kSide);
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
            vertices[i + j * kSide] = {i - 20.0f, 0.0f, j - 20.0f};
    const std::vector<Point> revealers = RevealerPoints();
    const float radius = 5.0f, fade = 1.0f, range = 30.0f;
    const Colour fog{0, 0, 0, 1};
    for (auto _ : state)
    {
        // The loop below only ever lowers alpha, so without this reset later passes would find
        // cleared vertices and skip their work.
        for (Colour& colour : colours)
            colour = fog;
        for (const Point& p : revealers)
        {
            if (!(std::fabs(p.x) < range && std::fabs(p.z) < range))
                continue;
            for (size_t k = 0; k < vertices.size(); ++k)
            {
                // An alpha of 0 cannot go lower, so such a vertex needs no distance.
                if (!(colours[k].a > 0.0f))
                    continue;
                const float dx = vertices[k].x - p.x, dy = vertices[k].y - p.y, dz = vertices[k].z - p.z;
                // A box test that spares the square root. A vertex near the box's corner can still
                // lie beyond the radius; its t is then above 1, which yields the full fog alpha
                // and changes nothing.
                if (!(std::fabs(dx) < radius && std::fabs(dz) < radius))
                    continue;
                // Alpha is 0 up to distance 4 and reaches the fog's own at 5: a distance of 4.6
                // gives t = 0.6 and alpha 0.6.
                const float t = (std::sqrt(dx * dx + dy * dy + dz * dz) - (radius - fade)) / fade;
                const float a = t < 0.0f ? 0.0f : (t > 1.0f ? fog.a : fog.a * t);
                // Keeping the lower value makes the result for overlapping revealers independent
                // of their order.
                if (a < colours[k].a)
                    colours[k].a = a;
            }
        }
        // Makes the colour writes count as observed, so the compiler has to carry them out in each
        // pass.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(colours[kSide * kSide / 2].a);
}
BENCHMARK(BM_PlainFogLoop);
} // namespace

int main(int argc, char** argv)
{
    KeepOnCurrentProcessor();
    InitializeMemoryManager();
    brenic::Initialize();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_FogPaintOverlay", "BM_PlainFogLoop"}});
    benchmark::Shutdown();
    return 0;
}
