/*
 * Checks the stencil states made for mask interaction modes and a texture that describes the
 * screen, both through what a recording device receives. Where a call should send nothing, the
 * tests look for an empty list or an unchanged call count.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Textures/RenderTexture/LowerResBlitTexture.h"
#include "Runtime/Textures/Tests/RenderTextureFixture.h"
#include "Runtime/Textures/Utilities/MaskInteraction.h"

namespace
{
class TextureUtilitiesTest : public RenderTextureFixture
{
};

TEST_F(TextureUtilitiesTest, MaskInteractionModesTestInsideOrOutsideTheMask)
{
    // Modes 1 and 2 expect a write mask of 0: drawing is tested against the mask but leaves it
    // unchanged.
    struct Case
    {
        int mode;
        uint8_t enabled, writeMask, func;
    } cases[] = {{0, 0, 255, 8}, {1, 1, 0, 4}, {2, 1, 0, 5}};
    for (const Case& c : cases)
    {
        s_Device->stencilStates.clear();
        EXPECT_NE(nullptr, CreateMaskInteractionStencilState(c.mode));
        ASSERT_EQ(1u, s_Device->stencilStates.size());
        const GfxStencilState& state = s_Device->stencilStates[0];
        EXPECT_EQ(c.enabled, state.enabled) << c.mode;
        EXPECT_EQ(255, state.readMask) << c.mode;
        EXPECT_EQ(c.writeMask, state.writeMask) << c.mode;
        for (const GfxStencilFaceState& face : {state.front, state.back})
        {
            EXPECT_EQ(c.func, face.func) << c.mode;
            // One sum covers three fields: without negative values it is 0 only if each of them
            // is.
            EXPECT_EQ(0, face.pass + face.fail + face.zFail) << c.mode;
        }
    }
    s_Device->stencilStates.clear();
    // 3 lies past the last mode in the table: the result is null and no state is created.
    EXPECT_EQ(nullptr, CreateMaskInteractionStencilState(3));
    EXPECT_TRUE(s_Device->stencilStates.empty());
}

TEST_F(TextureUtilitiesTest, LowerResBlitTextureTakesTheScreensSizeAndGivesUpItsHandle)
{
    LowerResBlitTexture* texture = LowerResBlitTexture::CreateForScreen();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(61u, texture->GetHideFlags());
    texture->SetSize(568, 320);
    EXPECT_EQ(568, texture->GetDataWidth());
    EXPECT_EQ(320, texture->GetGPUHeight());
    float texelX = 0;
    float texelY = 0;
    texture->GetTexelSize(&texelX, &texelY);
    EXPECT_FLOAT_EQ(1.0f / 568, texelX);
    EXPECT_FLOAT_EQ(1.0f / 320, texelY);
    texture->SetSize(568, 320, true);
    texture->GetTexelSize(&texelX, &texelY);
    EXPECT_FLOAT_EQ(-1.0f / 320, texelY) << "Metal samples it upside down";
    EXPECT_EQ(kTexDim2D, texture->GetDimension());
    // Settings are the screen manager's to apply: nothing reaches the device.
    const size_t before = s_Device->calls.size();
    texture->ApplySettings();
    EXPECT_EQ(before, s_Device->calls.size());
    // Kept in a local because the texture is gone when the map is queried.
    const TextureID id = texture->GetTextureID();
    // The map may already exist, so the test destroys it only if it also created it.
    const bool mapExisted = TextureIdMap::IsCreated();
    if (!mapExisted)
        TextureIdMap::Create();
    ASSERT_TRUE(TextureIdMap::Register(id, 1234));
    Object::DestroyAndFree(texture);
    EXPECT_EQ(0, TextureIdMap::Query(id));
    if (!mapExisted)
        TextureIdMap::Destroy();
}
} // namespace
