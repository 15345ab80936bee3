/*
 * Decodes by hand what the kit packs, and drives its solution space with fake textures and its
 * probe set with a plain float buffer. The fake updater keeps its pixels in a vector prefilled
 * with 0xEE, so a byte the kit did not write shows as such. The fake textures count their
 * releases, which shows the solution space giving back what it was handed.
 */
#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/EnlightenOutput.h"
#include "Platform/Enlighten/EnlightenSystems.h"
#include "Platform/Enlighten/EnlightenUpdateManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// The output the kit writes: packed texels decode to what was solved, a solution space writes only
// through updaters of the kind's format, and a probe set takes only an output that fits its probes.

namespace
{
// Three 9-bit mantissas share the 5-bit exponent in the top bits; the bias is 15, and 9 more makes
// the mantissa a fraction. A mantissa of 256 with an exponent field of 16 gives 256 * 2^-8 = 1.
void DecodeRGB9E5(uint32_t packed, float out[3])
{
    const int exponent = int(packed >> 27) - 15 - 9;
    for (int i = 0; i < 3; ++i)
        out[i] = float((packed >> (9 * i)) & 511u) * std::ldexp(1.0f, exponent);
}

// The top byte scales the other three over 0 to 8, so 255 in both gives 8 and nothing brighter can
// be held.
void DecodeRGBM(uint32_t packed, float out[3])
{
    const float m = float(packed >> 24) / 255.0f * 8.0f;
    for (int i = 0; i < 3; ++i)
        out[i] = float((packed >> (8 * i)) & 255u) / 255.0f * m;
}

TEST(EnlightenOutput, PackedTexelsDecodeToTheSolvedColour)
{
    const float cases[][3] = {{0, 0, 0}, {1, 0.5f, 0.25f}, {0.01f, 0.02f, 0.03f}, {3.5f, 7.0f, 0.0f}, {100, 1, 0}};
    for (const auto& rgb : cases)
    {
        float back[3];
        DecodeRGB9E5(Enlighten::EncodeRGB9E5(rgb), back);
        const float largest = std::max({rgb[0], rgb[1], rgb[2]});
        // The tolerance follows the largest channel, because all three share one exponent: a dim
        // channel beside a bright one loses precision, as 1 beside 100 does.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], rgb[i], largest / 256.0f + 1e-6f) << rgb[0] << "," << rgb[1] << "," << rgb[2];
        if (largest <= 8.0f)
        {
            DecodeRGBM(Enlighten::EncodeRGBM(rgb), back);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(back[i], rgb[i], largest / 40.0f + 1e-3f);
        }
    }
    // Not a number, negative and infinite channels must all pack to 0.
    const float bad[3] = {NAN, -1.0f, INFINITY};
    EXPECT_EQ(0u, Enlighten::EncodeRGB9E5(bad));
}

class RecordingUpdater final : public Enlighten::IGpuTextureUpdater
{
public:
    RecordingUpdater(int32_t format, int32_t pitch, int32_t rows) : m_Format(format), m_Pitch(pitch), m_Pixels(pitch * rows, 0xEE) {}
    // Deletes itself, so the updater must come from new.
    void Release() override { delete this; }
    void* GetTextureData() override { return m_Pixels.data(); }
    int32_t GetTextureRowPitch() const override { return m_Pitch; }
    int32_t GetPendingUpdateCount() const override { return 0; }
    int32_t GetPlaneCount() const override { return 1; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Invalidate() override {}
    void Flush() override {}
    bool IsFormat(int32_t format) const override { return format == m_Format; }
    int32_t m_Format;
    int32_t m_Pitch;
    std::vector<unsigned char> m_Pixels;
};

class OwningTexture final : public Enlighten::IGpuTexture
{
public:
    explicit OwningTexture(RecordingUpdater* updater, int* released) : m_Updater(updater), m_Released(released) {}
    // The updater goes with its texture; the counter belongs to the test and outlives both.
    void Release() override
    {
        ++*m_Released;
        m_Updater->Release();
        delete this;
    }
    Enlighten::IGpuTextureUpdater* GetTextureUpdater() override { return m_Updater; }
    RecordingUpdater* m_Updater;
    int* m_Released;
};

TEST(EnlightenOutput, SolutionSpaceWritesItsTexelsOnlyThroughMatchingFormats)
{
    Enlighten::RadSystemCore core = {};
    core.header.outputWidth = 2;
    core.header.outputHeight = 2;
    int released = 0;
    // Irradiance in RGB9e5 into an atlas row of 4 texels; directionality offered in the wrong format.
    auto* irradiance = new RecordingUpdater(Enlighten::kOutputFormatRGB9E5, 16, 2);
    auto* direction = new RecordingUpdater(Enlighten::kOutputFormatRGB9E5, 8, 2);
    Enlighten::IGpuTexture* textures[Enlighten::kSolutionSpaceTextureSlots] = {
        new OwningTexture(irradiance, &released), new OwningTexture(direction, &released), nullptr, nullptr};
    Enlighten::SolutionSpace* space =
        Enlighten::SolutionSpace::Create(core, textures, Enlighten::kIrradianceOutputRGB9E5);
    ASSERT_NE(nullptr, space);
    // Four floats per texel and two texels per row put (1, 1) at index 3 and its red at float 12.
    space->GetIrradiance()[4 * 3 + 0] = 1.0f; // texel (1, 1)
    space->MarkNewOutput();
    space->Commit();
    EXPECT_FALSE(space->HasNewOutput());
    EXPECT_TRUE(space->WroteOutput(Enlighten::kOutputIrradiance));
    EXPECT_FALSE(space->WroteOutput(Enlighten::kOutputDirectionality));
    uint32_t texel;
    // Row 1 starts at byte 16, the pitch, and texel 1 lies 4 bytes further, at byte 20. The read
    // comes before the space's Release, which takes the updater with it.
    std::memcpy(&texel, irradiance->m_Pixels.data() + 16 + 4, 4);
    float rgb[3];
    DecodeRGB9E5(texel, rgb);
    EXPECT_FLOAT_EQ(1.0f, rgb[0]);
    // Past the system's width the atlas row is untouched.
    EXPECT_EQ(0xEE, irradiance->m_Pixels[8]);
    EXPECT_EQ(std::vector<unsigned char>(16, 0xEE), direction->m_Pixels);
    space->Release();
    EXPECT_EQ(2, released);

    Enlighten::RadSystemCore empty = {};
    // An output of 0 by 0 and a format of 7 both yield no space.
    EXPECT_EQ(nullptr, Enlighten::SolutionSpace::Create(empty, textures, Enlighten::kIrradianceOutputRGB9E5));
    EXPECT_EQ(nullptr, Enlighten::SolutionSpace::Create(core, textures, 7));
}

TEST(EnlightenOutput, ProbeSetTakesOnlyAnOutputOfOneRecordPerProbe)
{
    Enlighten::RadProbeSetCore core = {};
    core.header.probeCount = 3;
    core.header.probeSetId[0] = 9;
    // A probe takes 27 floats, or 108 bytes: 3 probes need 324 bytes, and 216 are refused. The
    // fives make the zeros written by the first solve visible.
    std::vector<float> output(3 * 27, 5.0f);
    EXPECT_EQ(nullptr, Enlighten::BaseProbeSet::Create(core, 0, nullptr, 9, output.data(), 2 * 108));
    EXPECT_EQ(nullptr, Enlighten::BaseProbeSet::Create(core, 0, nullptr, 9, nullptr, 3 * 108));
    Enlighten::BaseProbeSet* probeSet =
        Enlighten::BaseProbeSet::Create(core, 0, nullptr, 9, output.data(), 3 * 108);
    ASSERT_NE(nullptr, probeSet);
    EXPECT_EQ(9u, probeSet->GetId().a);
    // No sky and no systems: the probes hold no light.
    const Enlighten::CpuWorker worker(false);
    probeSet->Solve(worker);
    EXPECT_EQ(1, probeSet->GetOutputCounter());
    EXPECT_EQ(std::vector<float>(81, 0.0f), output);
    probeSet->Solve(worker);
    EXPECT_EQ(1, probeSet->GetOutputCounter()) << "nothing changed, nothing written";
    // Marking forces a write even though the inputs are unchanged.
    probeSet->MarkForResolve();
    probeSet->Solve(worker);
    EXPECT_EQ(2, probeSet->GetOutputCounter());
    probeSet->Release();
}
} // namespace
