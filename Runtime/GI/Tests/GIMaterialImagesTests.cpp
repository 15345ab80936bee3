#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Tests/GIRuntimeFixture.h"

// The material step's renders of a system's albedo and emission, as the runtime runs them.

namespace
{
// An identifier map that is not the albedo render's size (twice the system's) would be read past its
// end: it is left out, and the system is named once.
TEST_F(EnlightenRuntimeTest, ATexelIdentifierMapOfAnotherSizeIsLeftOutWithOneWarning)
{
    const int32_t systemSize[2] = {8, 4};
    std::vector<uint8_t> ecm(reinterpret_cast<const uint8_t*>(systemSize), reinterpret_cast<const uint8_t*>(systemSize) + 8);
    ecm.resize(8 + 8 * 4 * 4, 0);
    Replace(MakeGIDataFileName(FirstSystem().bytes, "ecm").c_str(), ecm);
    m_Manager->UpdateSceneGIData(kFolder);
    m_Manager->Update();
    const std::string warning = "GI: the texel identifier map of system 000102030405060708090a0b0c0d0e0f is 8 x 4, not "
                                "the albedo render size 16 x 8; dilating without it.";
    EXPECT_EQ(1, Mentions(warning));
    EXPECT_EQ(0, Mentions("texel identifier map of system ff")) << "the other system's map fits";
    m_Manager->RequestAllMaterialUpdates();
    m_Manager->Update();
    EXPECT_EQ(1, Mentions(warning)) << "told once";
}
} // namespace
