/*
 * Runs the sparse texture functions on a GLES call layer, and once through a whole device, with
 * four GL entry points swapped for functions whose answers the tests choose. Those functions read
 * file-level variables, so a test sets the page size and level count before it creates a texture.
 * A successful creation leaves two things under the id, a sparse entry and an ordinary texture
 * record, and the fixture's teardown removes both. Tile uploads name the texture by that id alone.
 * What was sent to GL is checked through the recorder, and the tile's texels by reading the level
 * back.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/Testing/CallLayerFixture.h"
#include "Runtime/GfxDevice/Testing/GLESDeviceFixture.h"
#include "Runtime/GfxDevice/Testing/TextureReadbackGLES.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
typedef std::vector<double> Args;

const GraphicsFormat kSparseRGBA8 = kFormatR8G8B8A8_UNorm;
// The tests share this one id, so a texture left behind under it would be found by the next test;
// TearDown clears it for that reason.
const TextureID kSparseId = 7001;

// Mesa has no sparse textures: the driver answers the page size and the sparse level count, takes the
// sparse flag and the commitments, and Mesa keeps real storage underneath so tiles can be read back.
GLint s_SparsePage[2] = {128, 128};
GLint s_SparseLevelCount = 2;
// Must be read from the table before the slot is replaced. Read afterwards it would point at
// SparseTexParameteri, which would then call itself without end.
PFNGLTEXPARAMETERIPROC s_RealTexParameteri = nullptr;

// Both axes are asked through the same entry point. The name tells them apart, and whatever is not
// the X size is answered with the height.
void GL_APIENTRY SparsePageSize(GLenum, GLenum, GLenum name, GLsizei, GLint* value)
{
    *value = name == GL_VIRTUAL_PAGE_SIZE_X_EXT ? s_SparsePage[0] : s_SparsePage[1];
}
// Gives the level count for whatever parameter is asked, so no other texture parameter can be read
// through this slot while it is installed.
void GL_APIENTRY SparseLevelCount(GLenum, GLenum, GLint* value)
{
    *value = s_SparseLevelCount;
}
void GL_APIENTRY SparseTexParameteri(GLenum target, GLenum name, GLint value)
{
    // Without GL_EXT_sparse_texture the flag is an unknown enum to the driver and would raise a GL
    // error. Other parameters, such as the maximum level, are passed on so that the real texture
    // still gets them.
    if (name != GL_TEXTURE_SPARSE_EXT)
        s_RealTexParameteri(target, name, value);
}
// Storage is still made by the real call, so the texels are backed before any commitment. The call
// only matters for the arguments the recorder keeps.
void GL_APIENTRY SparseCommitment(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLboolean)
{
}

class SparseTexturesOnMesa : public CallLayerFixture
{
protected:
    void SetUp() override
    {
        CallLayerFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this test the
        // lines below would go on to use a layer that was not set up.
        if (HasFatalFailure())
            return;
        // The map is reached through static functions and may already have an owner. The flag lets
        // TearDown destroy it only if this fixture created it.
        m_MadeMap = !TextureIdMap::IsCreated();
        if (m_MadeMap)
            TextureIdMap::Create();
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().hasSparseTextures = true;
        // Set again for each test because tests change them: one leaves the page height at 64 for
        // part of its run.
        s_SparsePage[0] = s_SparsePage[1] = 128;
        s_SparseLevelCount = 2;
        s_RealTexParameteri = layer->GL().glTexParameteri;
        ReplaceSlots(
            [](EntryPointsGLES& gl)
            {
                gl.glGetInternalformativ = &SparsePageSize;
                gl.glGetTexParameteriv = &SparseLevelCount;
                gl.glTexParameteri = &SparseTexParameteri;
                gl.glTexPageCommitmentARB = &SparseCommitment;
            });
    }
    void TearDown() override
    {
        ForgetSparseTexture(kSparseId);
        if (TextureRecordGLES* record = FindTextureRecord(kSparseId))
        {
            // DeleteGLTexture takes the name by reference and overwrites it, so it gets a copy and
            // the record stays as it was until it is erased.
            uint32_t name = record->name;
            DeleteGLTexture(*layer, name);
            EraseTextureRecord(kSparseId);
        }
        if (m_MadeMap)
            TextureIdMap::Destroy();
        GetGraphicsCaps() = m_SavedCaps;
        CallLayerFixture::TearDown();
    }

    bool m_MadeMap = false;
    GraphicsCaps m_SavedCaps;
};

// The tile size as creation returns it, height in the upper 32 bits and width in the lower: 128 ×
// 64 is 64 · 2^32 + 128. The height is widened before the shift, since shifting a 32-bit int by 32
// is undefined.
uint64_t Packed(int width, int height)
{
    return (static_cast<uint64_t>(height) << 32) | static_cast<uint64_t>(width);
}
} // namespace

TEST_F(SparseTexturesOnMesa, CreationKeepsTheTableEntryAndCommitsTheTail)
{
    // A page that is not square shows a width and height that were swapped.
    s_SparsePage[1] = 64;
    EXPECT_EQ(CreateSparseTextureGLES(*layer, kSparseId, 256, 256, kSparseRGBA8, 9), Packed(128, 64));
    const SparseTextureGLES* entry = FindSparseTextureGLES(kSparseId);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width, 256);
    EXPECT_EQ(entry->tileWidth, 128);
    EXPECT_EQ(entry->tileHeight, 64);
    EXPECT_EQ(entry->sparseLevels, 2);
    EXPECT_EQ(entry->format, kSparseRGBA8);
    // With two sparse levels the tail starts at level 2, which is 256 >> 2 = 64 texels a side. One
    // commitment covers that level; levels 3 to 8 get no call of their own.
    EXPECT_EQ(recorder->Arguments("glTexPageCommitmentARB"),
              (std::vector<Args>{{GL_TEXTURE_2D, 2, 0, 0, 0, 64, 64, 1, GL_TRUE}}));
    const TextureRecordGLES* record = FindTextureRecord(kSparseId);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->name, 0u);
    EXPECT_EQ(record->mipCount, 9);

    // Created again under the same id: the new entry replaces the old one.
    s_SparsePage[1] = 128;
    // Width and page height both differ from the first creation, so values left over from the old
    // entry would be noticed.
    EXPECT_EQ(CreateSparseTextureGLES(*layer, kSparseId, 512, 256, kSparseRGBA8, 10), Packed(128, 128));
    EXPECT_EQ(FindSparseTextureGLES(kSparseId)->width, 512);
    EXPECT_EQ(FindSparseTextureGLES(kSparseId)->tileHeight, 128);
}

// A size that is not a multiple of the page: the message, a 1 × 1 answer and no entry, even where an
// earlier texture of the id had one.
TEST_F(SparseTexturesOnMesa, FailedCreationLeavesNoEntry)
{
    // Puts a valid entry under the id first. The null lookup further down then shows that the
    // failure removed it, not merely that it added none.
    ASSERT_NE(CreateSparseTextureGLES(*layer, kSparseId, 256, 256, kSparseRGBA8, 9), Packed(1, 1));
    fstest::ConsoleCapture quiet;
    LogCapture log;
    // 200 leaves 72 over a page of 128 while 256 fits exactly, so one bad side is enough to
    // refuse.
    EXPECT_EQ(CreateSparseTextureGLES(*layer, kSparseId, 200, 256, kSparseRGBA8, 8), Packed(1, 1));
    EXPECT_EQ(FindSparseTextureGLES(kSparseId), nullptr);
    EXPECT_TRUE(
        log.Contains("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is "
                     "128x128; trying to create texture of size 200x256",
                     kLogModeError));
}

TEST_F(SparseTexturesOnMesa, TilesCommitUncommitAndFill)
{
    ASSERT_EQ(CreateSparseTextureGLES(*layer, kSparseId, 256, 256, kSparseRGBA8, 9), Packed(128, 128));
    const uint32_t name = FindTextureRecord(kSparseId)->name;
    // One whole tile of RGBA8 texels, 65536 bytes.
    std::vector<uint8_t> tile(128 * 128 * 4);
    for (size_t i = 0; i < tile.size(); ++i)
        tile[i] = static_cast<uint8_t>(i * 13 + 1);

    struct Case
    {
        int tileX, tileY, mip;
        bool withData;
        std::vector<Args> commitments;
        std::vector<Args> uploads; // (level, x, y, width, height)
    };
    // Levels 0 and 1 are sparse. Tile (1, 0) of level 0 starts at texel x = 1 · 128. Level 1 is
    // 128 × 128, exactly one tile, and null data there means uncommit: GL_FALSE and no upload.
    // Level 4 lies in the tail, so null data for it causes no call of either kind.
    const Case cases[] = {
        {1, 0, 0, true, {{GL_TEXTURE_2D, 0, 128, 0, 0, 128, 128, 1, GL_TRUE}}, {{0, 128, 0, 128, 128}}},
        {0, 0, 1, false, {{GL_TEXTURE_2D, 1, 0, 0, 0, 128, 128, 1, GL_FALSE}}, {}},
        // A 16 × 16 level of the tail: only its texels go up, with no commitment.
        {0, 0, 4, true, {}, {{4, 0, 0, 16, 16}}},
        {0, 0, 4, false, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mip);
        recorder->Clear();
        UploadSparseTextureTileGLES(*layer, kSparseId, c.tileX, c.tileY, c.mip,
                                    c.withData ? tile.data() : nullptr, tile.size());
        EXPECT_EQ(recorder->Arguments("glTexPageCommitmentARB"), c.commitments);
        std::vector<Args> uploads;
        // The target, format, type and pixel pointer are dropped; the pointer is an address and
        // cannot be listed in the table.
        for (const Args& a : recorder->Arguments("glTexSubImage2D"))
            uploads.push_back({a[1], a[2], a[3], a[4], a[5]});
        EXPECT_EQ(uploads, c.uploads);
    }

    // The first tile is where it was put, row for row.
    const std::vector<uint8_t> level0 =
        ReadTextureLevelGLES(layer->GL(), name, GL_TEXTURE_2D, 0, 0, 256, 256);
    // The level is 256 texels wide and the tile begins at x = 128, so its row starts at texel row
    // · 256 + 128, while in the source it starts at row · 128.
    for (int row = 0; row < 128; ++row)
        ASSERT_EQ(0, std::memcmp(level0.data() + (row * 256 + 128) * 4, tile.data() + row * 128 * 4, 128 * 4))
            << row;

    // Too few bytes for the tile: refused, nothing committed.
    recorder->Clear();
    LogCapture log;
    // Tile (0, 1) of level 0 needs 65536 bytes and gets 65535. The refusal has to come before the
    // commitment, or the tile would be left committed without contents.
    UploadSparseTextureTileGLES(*layer, kSparseId, 0, 1, 0, tile.data(), tile.size() - 1);
    EXPECT_EQ(recorder->Count("glTexPageCommitmentARB"), 0);
    EXPECT_EQ(recorder->Count("glTexSubImage2D"), 0);
    EXPECT_EQ(log.Entries().size(), 1u);
}

// Once the texture is forgotten (the device deletes it), tiles for it do nothing.
TEST_F(SparseTexturesOnMesa, ForgottenTextureTakesNoTiles)
{
    ASSERT_EQ(CreateSparseTextureGLES(*layer, kSparseId, 256, 256, kSparseRGBA8, 9), Packed(128, 128));
    // Drops the sparse entry alone. The texture record stays, and TearDown finds the GL texture
    // through it.
    ForgetSparseTexture(kSparseId);
    EXPECT_EQ(FindSparseTextureGLES(kSparseId), nullptr);
    std::vector<uint8_t> tile(128 * 128 * 4);
    recorder->Clear();
    UploadSparseTextureTileGLES(*layer, kSparseId, 0, 0, 0, tile.data(), tile.size());
    EXPECT_TRUE(recorder->Calls().empty());
}

// Through the device: without the capability nothing is made; with it the tile size comes back, and
// deleting the texture forgets its entry.
TEST_F(GLESDeviceFixture, SparseTexturesThroughTheDevice)
{
    // A device that lacks the capability answers with a tile of 1 × 1, the same answer a failed
    // creation gives.
    GetGraphicsCaps().hasSparseTextures = false;
    SparseTextureInfo none = device->CreateSparseTexture(kSparseId, kSparseRGBA8, 256, 256, 9);
    EXPECT_EQ(none.tileWidth, 1);
    EXPECT_EQ(none.tileHeight, 1);
    EXPECT_EQ(FindSparseTextureGLES(kSparseId), nullptr);

    GetGraphicsCaps().hasSparseTextures = true;
    // SparseTexturesOnMesa::SetUp does not run for this fixture, so the answers and the forwarding
    // pointer are set here by hand.
    s_SparsePage[0] = 128;
    s_SparsePage[1] = 64;
    s_SparseLevelCount = 2;
    // The whole table is copied, so that one assignment later puts the four replaced slots back.
    EntryPointsGLES saved = GL();
    s_RealTexParameteri = saved.glTexParameteri;
    GL().glGetInternalformativ = &SparsePageSize;
    GL().glGetTexParameteriv = &SparseLevelCount;
    GL().glTexParameteri = &SparseTexParameteri;
    GL().glTexPageCommitmentARB = &SparseCommitment;
    const SparseTextureInfo info = device->CreateSparseTexture(kSparseId, kSparseRGBA8, 256, 256, 9);
    EXPECT_EQ(info.tileWidth, 128);
    EXPECT_EQ(info.tileHeight, 64);
    ASSERT_NE(FindSparseTextureGLES(kSparseId), nullptr);
    std::vector<uint8_t> tile(128 * 64 * 4, 3);
    // With pages of 128 × 64, tile (1, 1) starts at texel (128, 64) and holds 32768 bytes in rows
    // of 512.
    device->UploadSparseTextureTile(kSparseId, 1, 1, 0, tile.data(), static_cast<int>(tile.size()), 128 * 4);
    // Restored before the error check and the deletion, so both run on the driver's own entry
    // points.
    GL() = saved;
    EXPECT_EQ(GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    device->DeleteTexture(kSparseId);
    EXPECT_EQ(FindSparseTextureGLES(kSparseId), nullptr);
    EXPECT_EQ(FindTextureRecord(kSparseId), nullptr);
}
