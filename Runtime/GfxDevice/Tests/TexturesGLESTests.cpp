/*
 * Checks the functions that allocate, fill, copy, attach and delete GL textures, mostly by
 * comparing the recorded GL calls argument by argument. Many tests clear the recorder after their
 * setup, so that only the operation under test is in it. Which calls are expected depends on the
 * capabilities and on the format tables filled from them, and tests that change such a capability
 * fill the tables again before they allocate. Binding goes through a cache in the layer, and
 * several tests check that this cache and GL still agree afterwards. The sparse test at the end
 * replaces the GL entry points, storage included, and so tries page sizes of its own choosing.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/FileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/CallLayerFixture.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
typedef std::vector<std::string> Calls;
typedef std::vector<double> Args;

const GraphicsFormat kRGBA8 = 8;
const GraphicsFormat kETC2RGBA8 = 119;
const GraphicsFormat kASTC12x12 = 135;
const GraphicsFormat kPVRTC2bpp = 104;

class TexturesOnMesa : public CallLayerFixture
{
protected:
    // Reads from the texture bound to the active unit, so the caller binds it first. The value
    // starts at -1, which shows when GL wrote nothing.
    GLint TexParameter(GLenum target, GLenum name)
    {
        GLint value = -1;
        layer->GL().glGetTexParameteriv(target, name, &value);
        return value;
    }

    // The arguments of every glTexParameteri call that set one parameter.
    std::vector<Args> TexParameterCalls(GLenum name) const
    {
        std::vector<Args> found;
        for (const Args& args : recorder->Arguments("glTexParameteri"))
            if (args[1] == name)
                found.push_back(args);
        return found;
    }
};

class TexturesOnLevels : public TexturesOnMesa
{
};
// Both levels are run because they expect different internal formats for storage that is not
// immutable.
INSTANTIATE_TEST_SUITE_P(Levels, TexturesOnLevels, testing::Values(kContextLevelES20, kContextLevelES30));

// Texture buffers come with OpenGL ES 3.1's extension pack.
class TexturesOnLevel3 : public TexturesOnMesa
{
};
INSTANTIATE_TEST_SUITE_P(Level3, TexturesOnLevel3, testing::Values(kContextLevelES31AEP));
} // namespace

// 4 × 4 blocks make the last two levels of a 512² chain smaller than a block: eight levels are kept, all
// ten are allocated, and sampling stops at level 7.
TEST_F(TexturesOnMesa, BlockCompressedTextureKeepsTheLevelsOfAtLeastOneBlock)
{
    // The calls expected below exist only with these two capabilities, so the test stops here
    // without them.
    ASSERT_TRUE(GetGraphicsCaps().hasMipMaxLevel);
    ASSERT_TRUE(GetGraphicsCaps().gles.hasTextureStorage);
    uint32_t name = GenTexture(*layer);
    recorder->Clear();
    EXPECT_EQ(AllocateTextureStorage(*layer, name, GL_TEXTURE_2D, kETC2RGBA8, 10, 512, 512, 1), 8);

    // The storage call gets the full ten levels. The chain is shortened by the maximum level
    // alone, which is the last kept index, 8 - 1 = 7.
    EXPECT_EQ(recorder->Arguments("glTexStorage2D"),
              (std::vector<Args>{{GL_TEXTURE_2D, 10, GL_COMPRESSED_RGBA8_ETC2_EAC, 512, 512}}));
    EXPECT_EQ(TexParameterCalls(GL_TEXTURE_MAX_LEVEL), (std::vector<Args>{{GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 7}}));
    // Takes the place of GL's default for a new texture, which blends between two mips.
    EXPECT_EQ(TexParameterCalls(GL_TEXTURE_MIN_FILTER),
              (std::vector<Args>{{GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST}}));

    // The parameter queries read the bound texture, so it has to be on the active unit.
    layer->BindTexture(0, name, GL_TEXTURE_2D);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL), 7);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_LEVELS), 10);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DeleteGLTexture(*layer, name);
}

TEST_F(TexturesOnMesa, KeptLevelsFollowTheLargestBlockSide)
{
    struct Case
    {
        GraphicsFormat format;
        int mipCount;
        int kept;
    };
    // The count passed in is reduced by two levels for ETC2, three for ASTC 12 × 12 and four for
    // PVRTC 2bpp, but not below one; a count of zero stays zero. The texture's size plays no part:
    // four levels of a 1024² ETC2 texture end at 128 × 128, and still two are kept.
    const Case cases[] = {
        {kRGBA8, 10, 10},     {kRGBA8, 1, 1},      {kETC2RGBA8, 1, 1},   {kETC2RGBA8, 2, 1},
        {kETC2RGBA8, 3, 1},   {kETC2RGBA8, 4, 2},  {kASTC12x12, 10, 7},  {kPVRTC2bpp, 10, 6},
        {kETC2RGBA8, 0, 0},
    };
    for (const Case& c : cases)
    {
        uint32_t name = GenTexture(*layer);
        EXPECT_EQ(AllocateTextureStorage(*layer, name, GL_TEXTURE_2D, c.format, c.mipCount, 1024, 1024, 1), c.kept)
            << "format " << c.format << ", " << c.mipCount << " levels";
        DeleteGLTexture(*layer, name);
    }
    // This test looks at the returned counts, and the driver need not accept each of these
    // formats. Errors raised on the way are dropped here.
    DrainGLErrors();
}

// Immutable storage cannot be specified twice: the second allocation only asks whether it exists.
TEST_F(TexturesOnMesa, ImmutableStorageIsNotSpecifiedAgain)
{
    uint32_t name = CreateTexture(*layer, GL_TEXTURE_2D, kRGBA8, 3, 16, 16, 1);
    recorder->Clear();
    EXPECT_EQ(AllocateTextureStorage(*layer, name, GL_TEXTURE_2D, kRGBA8, 3, 16, 16, 1), 3);
    // The one query is the question whether storage exists. The kept level count is returned as on
    // the first allocation, and no parameter is set again.
    EXPECT_EQ(recorder->Count("glGetTexParameteriv"), 1);
    EXPECT_EQ(recorder->Count("glTexStorage2D"), 0);
    EXPECT_EQ(recorder->Count("glTexParameteri"), 0);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DeleteGLTexture(*layer, name);
}

// Without immutable storage OpenGL ES 2.0 is given the pixel format as the internal format; later levels
// get the sized one.
TEST_P(TexturesOnLevels, MutableStorageUsesTheLevelsInternalFormat)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.gles.hasTextureStorage = false;
    // The storage flag is held per format in these tables, so the changed capability takes effect
    // only once they are filled again.
    FillTranslationTables(layer->Tables(), caps, level);
    ASSERT_EQ(GetFormatDesc(layer->Tables(), kRGBA8).flags & kFormatFlagTextureStorage, 0u);

    uint32_t name = GenTexture(*layer);
    recorder->Clear();
    AllocateTextureStorage(*layer, name, GL_TEXTURE_2D, kRGBA8, 1, 8, 4, 1);
    const double internal = level == kContextLevelES20 ? GL_RGBA : GL_RGBA8;
    // The final 0 is a null pixel pointer: the level is given its size without contents.
    EXPECT_EQ(recorder->Arguments("glTexImage2D"),
              (std::vector<Args>{{GL_TEXTURE_2D, 0, internal, 8, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, 0}}));
    // A single level has nothing to generate.
    EXPECT_EQ(recorder->Count("glGenerateMipmap"), 0);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A chain is made by generating the mipmaps of level 0; a cube map specifies each face.
    uint32_t cube = GenTexture(*layer);
    recorder->Clear();
    AllocateTextureStorage(*layer, cube, GL_TEXTURE_CUBE_MAP, kRGBA8, 3, 4, 4, 1);
    const std::vector<Args> faces = recorder->Arguments("glTexImage2D");
    // Fatal, because the loop below indexes six entries.
    ASSERT_EQ(faces.size(), 6u);
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(faces[face][0], GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
    // One call for the whole cube, after its six faces are specified.
    EXPECT_EQ(recorder->Arguments("glGenerateMipmap"), (std::vector<Args>{{GL_TEXTURE_CUBE_MAP}}));
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DeleteGLTexture(*layer, name);
    DeleteGLTexture(*layer, cube);
}

// The unit's own texture is bound again afterwards, in the cache and in GL.
TEST_F(TexturesOnMesa, OperationsGiveTheActiveUnitItsTextureBack)
{
    uint32_t previous = GenTexture(*layer);
    // Leaves unit 2 active with this texture on it. The creation, upload and mipmap generation
    // below need their own texture bound and so have to put this one back.
    layer->BindTexture(2, previous, GL_TEXTURE_2D);
    uint32_t name = CreateTexture(*layer, GL_TEXTURE_2D, kRGBA8, 1, 4, 4, 1);
    const uint8_t pixels[4 * 4 * 4] = {};
    UploadTextureLevel(*layer, name, GL_TEXTURE_2D, 0, kRGBA8, 0, 4, 4, 1, sizeof(pixels), pixels);
    GenerateMipmaps(*layer, name, GL_TEXTURE_2D);

    EXPECT_EQ(layer->GetActiveTextureUnit(), 2);
    EXPECT_EQ(layer->GetBoundTexture(2), previous);
    GLint bound = 0;
    // Asks GL itself about the active unit. The two checks above see only the layer's cache, which
    // could be right while GL's binding is not.
    layer->GL().glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), previous);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DeleteGLTexture(*layer, name);
    DeleteGLTexture(*layer, previous);
}

// Levels go to the face, the slice or the whole volume, by the texture's kind and storage.
TEST_F(TexturesOnMesa, LevelUploadsAddressFacesSlicesAndVolumes)
{
    const uint8_t pixels[8 * 8 * 4 * 4] = {};
    struct Case
    {
        uint32_t target;
        int depth;
        int faceOrSlice;
        const char* slot;
        Args args;
    };
    // Cube faces count +X, -X, +Y, -Y, so face 3 is negative Y. An array slice becomes the z
    // offset with a depth of 1, while a volume level starts at z = 0 and goes up whole.
    const Case cases[] = {
        {GL_TEXTURE_2D, 1, 0, "glTexSubImage2D",
         {GL_TEXTURE_2D, 1, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, 0}},
        {GL_TEXTURE_CUBE_MAP, 1, 3, "glTexSubImage2D",
         {GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 1, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, 0}},
        {GL_TEXTURE_2D_ARRAY, 4, 2, "glTexSubImage3D",
         {GL_TEXTURE_2D_ARRAY, 1, 0, 0, 2, 4, 4, 1, GL_RGBA, GL_UNSIGNED_BYTE, 0}},
        {GL_TEXTURE_3D, 4, 0, "glTexSubImage3D",
         {GL_TEXTURE_3D, 1, 0, 0, 0, 4, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, 0}},
    };
    for (const Case& c : cases)
    {
        uint32_t name = CreateTexture(*layer, c.target, kRGBA8, 2, 8, 8, c.depth);
        recorder->Clear();
        // Level 1 of a volume four slices deep has two slices; the other kinds upload one image at
        // a time.
        const int depth = c.target == GL_TEXTURE_3D ? 2 : 1;
        UploadTextureLevel(*layer, name, c.target, c.faceOrSlice, kRGBA8, 1, 4, 4, depth, sizeof(pixels), pixels);
        std::vector<Args> calls = recorder->Arguments(c.slot);
        ASSERT_EQ(calls.size(), 1u) << c.slot;
        // The last argument is the address of the pixels, which changes from run to run. It is set
        // to 0 to match the table.
        calls[0].back() = 0;
        EXPECT_EQ(calls[0], c.args) << "target 0x" << std::hex << c.target;
        EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        DeleteGLTexture(*layer, name);
    }
}

// Compressed arrays and volumes have no compressed 3-D image call, so they take immutable storage even
// where the format's entry would not.
TEST_F(TexturesOnMesa, CompressedArraysAlwaysTakeImmutableStorage)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.gles.hasTextureStorage = false;
    FillTranslationTables(layer->Tables(), caps, level);
    // Makes sure the format's entry no longer asks for immutable storage, so that the
    // glTexStorage3D call below comes from the texture being a compressed array.
    ASSERT_EQ(GetFormatDesc(layer->Tables(), kETC2RGBA8).flags & kFormatFlagTextureStorage, 0u);

    uint32_t name = GenTexture(*layer);
    recorder->Clear();
    AllocateTextureStorage(*layer, name, GL_TEXTURE_2D_ARRAY, kETC2RGBA8, 1, 8, 8, 3);
    EXPECT_EQ(recorder->Arguments("glTexStorage3D"),
              (std::vector<Args>{{GL_TEXTURE_2D_ARRAY, 1, GL_COMPRESSED_RGBA8_ETC2_EAC, 8, 8, 3}}));
    // An 8 × 8 ETC2 slice is four blocks of 4 × 4 texels at 16 bytes each.
    const uint8_t blocks[4 * 16] = {};
    recorder->Clear();
    UploadTextureLevel(*layer, name, GL_TEXTURE_2D_ARRAY, 1, kETC2RGBA8, 0, 8, 8, 1, sizeof(blocks), blocks);
    EXPECT_EQ(recorder->Count("glCompressedTexSubImage3D"), 1);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DeleteGLTexture(*layer, name);
}

// Each slice and each mip is one copy; mips halve the size down to 1 and, for volumes, the depth.
TEST_F(TexturesOnMesa, CopyImageRegionCopiesEverySliceAndMip)
{
    // Set by hand so that the copy is made whatever the driver reported; at the end of the test 0
    // turns it off.
    GetGraphicsCaps().copyTextureSupport = 31;
    uint32_t source = CreateTexture(*layer, GL_TEXTURE_2D_ARRAY, kRGBA8, 2, 8, 1, 4);
    uint32_t destination = CreateTexture(*layer, GL_TEXTURE_2D_ARRAY, kRGBA8, 2, 8, 1, 4);
    recorder->Clear();
    // The source begins at slice 1 and the destination at slice 0. Three slices are copied, so
    // source slices 1, 2 and 3 land on 0, 1 and 2.
    CopyImageRegion(*layer, {source, GL_TEXTURE_2D_ARRAY, 1, 0, 0, 0, 0},
                    {destination, GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, 0}, 3, 2, 8, 1, 1);
    std::vector<Args> expected;
    // The calls run through the mips of one slice before the next. The width goes 8, 4 while the
    // height of 1 stays 1.
    for (int slice = 0; slice < 3; ++slice)
        for (int mip = 0; mip < 2; ++mip)
            expected.push_back({static_cast<double>(source), GL_TEXTURE_2D_ARRAY, static_cast<double>(mip), 0, 0,
                                1.0 + slice, static_cast<double>(destination), GL_TEXTURE_2D_ARRAY,
                                static_cast<double>(mip), 0, 0, static_cast<double>(slice),
                                static_cast<double>(8 >> mip), 1, 1});
    EXPECT_EQ(recorder->Arguments("glCopyImageSubData"), expected);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    uint32_t volume = CreateTexture(*layer, GL_TEXTURE_3D, kRGBA8, 2, 4, 4, 4);
    uint32_t volumeCopy = CreateTexture(*layer, GL_TEXTURE_3D, kRGBA8, 2, 4, 4, 4);
    recorder->Clear();
    // A volume counts as one slice, and its four layers are given as the depth.
    CopyImageRegion(*layer, {volume, GL_TEXTURE_3D, 0, 0, 0, 0, 0}, {volumeCopy, GL_TEXTURE_3D, 0, 0, 0, 0, 0}, 1,
                    2, 4, 4, 4);
    const std::vector<Args> copies = recorder->Arguments("glCopyImageSubData");
    ASSERT_EQ(copies.size(), 2u);
    // Argument 14 of glCopyImageSubData is the depth: 4 slices at level 0 make 2 at level 1.
    EXPECT_EQ(copies[1][14], 2);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Without copy support the function returns without making the call.
    GetGraphicsCaps().copyTextureSupport = 0;
    recorder->Clear();
    CopyImageRegion(*layer, {source, GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, 0},
                    {destination, GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, 0}, 1, 1, 8, 1, 1);
    EXPECT_EQ(recorder->Count("glCopyImageSubData"), 0);
    // Looped by pointer because DeleteGLTexture writes to the variable it is given.
    for (uint32_t* name : {&source, &destination, &volume, &volumeCopy})
        DeleteGLTexture(*layer, *name);
}

// Units holding the texture get name 0 with the target they had; the unit active before stays active.
TEST_F(TexturesOnMesa, DeletingABoundTextureClearsEveryUnitHoldingIt)
{
    uint32_t name = CreateTexture(*layer, GL_TEXTURE_2D_ARRAY, kRGBA8, 1, 4, 4, 2);
    uint32_t other = CreateTexture(*layer, GL_TEXTURE_2D, kRGBA8, 1, 4, 4, 1);
    layer->BindTexture(0, name, GL_TEXTURE_2D_ARRAY);
    layer->BindTexture(3, name, GL_TEXTURE_2D_ARRAY);
    layer->BindTexture(4, other, GL_TEXTURE_2D);
    // Unit 5 becomes active and does not hold the texture, so going back to it is visible as a
    // call of its own.
    layer->ActiveTexture(5);
    recorder->Clear();
    DeleteGLTexture(*layer, name);

    // Units 0 and 3 are made active and cleared in turn, unit 5 is made active again, and the name
    // is deleted last. Unit 4 holds another texture and gets no call.
    EXPECT_EQ(recorder->Calls(), (Calls{"glActiveTexture", "glBindTexture", "glActiveTexture", "glBindTexture",
                                        "glActiveTexture", "glDeleteTextures"}));
    EXPECT_EQ(recorder->Arguments("glActiveTexture"),
              (std::vector<Args>{{GL_TEXTURE0}, {GL_TEXTURE0 + 3}, {GL_TEXTURE0 + 5}}));
    EXPECT_EQ(recorder->Arguments("glBindTexture"),
              (std::vector<Args>{{GL_TEXTURE_2D_ARRAY, 0}, {GL_TEXTURE_2D_ARRAY, 0}}));
    // The caller's variable is overwritten with the invalid name. This is what makes the second
    // deletion below do nothing.
    EXPECT_EQ(name, kInvalidNameGLES);
    EXPECT_EQ(layer->GetBoundTexture(0), 0u);
    EXPECT_EQ(layer->GetBoundTexture(3), 0u);
    EXPECT_EQ(layer->GetBoundTexture(4), other);
    EXPECT_EQ(layer->GetActiveTextureUnit(), 5);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Deleted and null names are left alone.
    recorder->Clear();
    // A variable and not a literal, since the name is taken by reference.
    uint32_t zero = 0;
    DeleteGLTexture(*layer, name);
    DeleteGLTexture(*layer, zero);
    EXPECT_EQ(recorder->Calls(), Calls());
    DeleteGLTexture(*layer, other);
}

// A buffer texture is bound as such only while its buffer is attached; native textures take the
// dimension's primary target.
TEST_P(TexturesOnLevel3, TextureBuffersAttachOnTheActiveUnit)
{
    // The test creates no texture named 42; the target follows from the dimension that is passed.
    EXPECT_EQ(GetTextureTargetOfName(*layer, kTexDimCubeArray, 42), static_cast<uint32_t>(GL_TEXTURE_CUBE_MAP_ARRAY));
    // The entry point is null where the driver does not offer the extension, and calling it would
    // crash.
    if (layer->GL().glTexBufferEXT == nullptr)
        GTEST_SKIP() << "no texture buffers";
    uint32_t buffer = CreateBufferObject(*layer, kBufferSlotArray, 256, nullptr, GL_STATIC_DRAW);
    uint32_t name = GenTexture(*layer);
    uint32_t previous = CreateTexture(*layer, GL_TEXTURE_2D, kRGBA8, 1, 4, 4, 1);
    // Makes unit 1 active with a 2D texture on it, which the attachment has to replace for a
    // moment and then put back.
    layer->BindTexture(1, previous, GL_TEXTURE_2D);
    recorder->Clear();
    AttachTextureBuffer(*layer, name, kRGBA8, buffer);
    EXPECT_EQ(recorder->Arguments("glTexBufferEXT"),
              (std::vector<Args>{{GL_TEXTURE_BUFFER, GL_RGBA8, static_cast<double>(buffer)}}));
    // First the buffer texture on its own target, then the earlier texture on its 2D target. Both
    // binds are needed because the layer's cache names one texture for a unit.
    EXPECT_EQ(recorder->Arguments("glBindTexture"),
              (std::vector<Args>{{GL_TEXTURE_BUFFER, static_cast<double>(name)},
                                 {GL_TEXTURE_2D, static_cast<double>(previous)}}));
    EXPECT_EQ(layer->GetBoundTexture(1), previous);
    EXPECT_EQ(layer->GL().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DeleteGLTexture(*layer, name);
    DeleteGLTexture(*layer, previous);
    DeleteBufferObject(*layer, buffer);
}

namespace
{
// The answers given by the functions below. A test sets them before each allocation.
GLint s_PageWidth = 0;
GLint s_PageHeight = 0;
GLint s_SparseLevels = 0;
void GL_APIENTRY FakeInternalformativ(GLenum, GLenum, GLenum name, GLsizei, GLint* value)
{
    *value = name == GL_VIRTUAL_PAGE_SIZE_X_EXT ? s_PageWidth : s_PageHeight;
}
void GL_APIENTRY FakeGetTexParameteriv(GLenum, GLenum, GLint* value)
{
    *value = s_SparseLevels;
}
void GL_APIENTRY FakeTexParameteri(GLenum, GLenum, GLint) {}
// Storage is not passed on to the driver either, so sizes and page sizes that GL would refuse can
// be tried as well.
void GL_APIENTRY FakeTexStorage2D(GLenum, GLsizei, GLenum, GLsizei, GLsizei) {}
void GL_APIENTRY FakeTexPageCommitment(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLboolean) {}
} // namespace

// The driver's page size decides: a size that is not a multiple fails with the message and allocates
// nothing; otherwise the tail below the sparse levels is committed at once.
TEST_F(TexturesOnMesa, SparseTexturesMustBeMultiplesOfTheTileSize)
{
    ReplaceSlots([](EntryPointsGLES& gl) {
        gl.glGetInternalformativ = &FakeInternalformativ;
        gl.glGetTexParameteriv = &FakeGetTexParameteriv;
        gl.glTexParameteri = &FakeTexParameteri;
        gl.glTexStorage2D = &FakeTexStorage2D;
        gl.glTexPageCommitmentARB = &FakeTexPageCommitment;
    });
    struct Case
    {
        GLint tileWidth, tileHeight;
        int width, height;
        bool accepted;
    };
    // 1000 is not a multiple of 256, and 96 is not one of 64, even though the width beside it
    // fits. Any size is a multiple of -1. Only 0 is a multiple of 0, so a page width of 0 accepts
    // width 0 and refuses 256, and the test for it must not divide by zero.
    const Case cases[] = {
        {256, 256, 1000, 1024, false}, {256, 256, 1024, 1024, true}, {-1, -1, 1000, 999, true},
        {0, 256, 0, 512, true},        {0, 256, 256, 512, false},    {128, 64, 256, 96, false},
    };
    for (const Case& c : cases)
    {
        s_PageWidth = c.tileWidth;
        s_PageHeight = c.tileHeight;
        // As many sparse levels as mips, so these cases have no tail to commit.
        s_SparseLevels = 11;
        recorder->Clear();
        fstest::ConsoleCapture quiet;
        LogCapture log;
        // The values differ from those expected back, so an output left unwritten is noticed.
        int tileWidth = 0, tileHeight = 0, levels = -1;
        EXPECT_EQ(AllocateSparseTexture(*layer, GL_TEXTURE_2D, 11, kRGBA8, c.width, c.height, tileWidth,
                                        tileHeight, levels),
                  c.accepted)
            << c.width << "x" << c.height;
        // The page size is handed back on refusal too.
        EXPECT_EQ(tileWidth, c.tileWidth);
        EXPECT_EQ(tileHeight, c.tileHeight);
        if (c.accepted)
        {
            EXPECT_EQ(recorder->Count("glTexStorage2D"), 1);
            EXPECT_EQ(levels, 11);
            EXPECT_TRUE(log.Entries().empty());
            continue;
        }
        // The size is judged before anything is set on the texture, so a refusal leaves no storage
        // and no parameter behind.
        EXPECT_EQ(recorder->Count("glTexStorage2D"), 0);
        EXPECT_EQ(recorder->Count("glTexParameteri"), 0);
        const std::string message = "Sparse textures on OpenGL must be multiple of tile size. Tile size for this "
                                    "format is " +
                                    std::to_string(c.tileWidth) + "x" + std::to_string(c.tileHeight) +
                                    "; trying to create texture of size " + std::to_string(c.width) + "x" +
                                    std::to_string(c.height);
        EXPECT_TRUE(log.Contains(message, kLogModeError)) << message;
    }

    // Fewer sparse levels than mips: the tail is committed at the first level past them.
    s_PageWidth = 256;
    s_PageHeight = 256;
    s_SparseLevels = 9;
    recorder->Clear();
    int tileWidth = 0, tileHeight = 0, levels = 0;
    EXPECT_TRUE(AllocateSparseTexture(*layer, GL_TEXTURE_2D, 11, kRGBA8, 1024, 1024, tileWidth, tileHeight, levels));
    EXPECT_EQ(levels, 9);
    // Level 9 is the first past the nine sparse levels, 1024 >> 9 = 2 texels a side. Levels 9 and
    // 10 form the tail, and the one commitment at level 9 stands for both.
    EXPECT_EQ(recorder->Arguments("glTexPageCommitmentARB"),
              (std::vector<Args>{{GL_TEXTURE_2D, 9, 0, 0, 0, 2, 2, 1, GL_TRUE}}));
}
