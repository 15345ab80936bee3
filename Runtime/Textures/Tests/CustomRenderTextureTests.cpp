/*
 * Runs custom render textures through their manager one frame at a time and checks what reaches a
 * recording device. A case makes textures with MakeCRT, registers them and calls Frame, which
 * returns the clears, copies, target changes and draws of one manager update as lines in the order
 * they happened. What the shaders would be given is checked separately, by reading the material's
 * property sheet through VectorArray and FloatArray once the frame is over. Later batches and
 * slices overwrite those values, so they describe the last draw of the frame. The manager is
 * global and is created and destroyed around each case.
 */
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/CustomRenderTexture/CustomRenderTexture.h"
#include "Runtime/Textures/CustomRenderTexture/CustomRenderTextureManager.h"
#include "Runtime/Textures/Tests/RenderTextureFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The manager over custom render textures made on the recording device; each case drives the frames.
class CustomRenderTextureTest : public RenderTextureFixture
{
protected:
    void SetUp() override
    {
        RenderTextureFixture::SetUp();
        // Switched on before any texture is made, since SlicesOfCubesAndVolumes renders into a 3D
        // target.
        GetGraphicsCaps().has3DRenderTextures = true;
        // The registry has to be up before the first IDFromString, which MakeMaterial already
        // calls.
        FastPropertyName::InitializeRegistry();
        CreateCustomRenderTextureManager();
        m_Manager = GetCustomRenderTextureManager();
    }
    void TearDown() override
    {
        // Materials are kept as instance IDs, not pointers, so one that is already gone is simply
        // not found and is skipped instead of being destroyed twice.
        for (int32_t id : m_Materials)
            if (Object* object = Object::FindInstanceIDInMap(id))
                Object::DestroyAndFree(object);
        RenderTextureFixture::TearDown();
        // The manager goes last. A registered texture takes itself out of the manager when it is
        // destroyed, so the manager must still exist for as long as textures may be torn down.
        DestroyCustomRenderTextureManager();
    }

    // The texture properties name what a shader would declare: "_Input" and the three self textures.
    Material* MakeMaterial()
    {
        // Each texture gets a material of its own, so a property changed for one texture cannot
        // trigger an update of another.
        Material* material = Material::CreateMaterial(nullptr, 0);
        m_Materials.push_back(material->GetInstanceID());
        for (const char* name : {"_Input", "_SelfTexture2D", "_SelfTexture3D", "_SelfTextureCube"})
            material->GetSavedProperties().GetOrCreateTexEnv(FastPropertyName::IDFromString(name));
        return material;
    }

    // Defaults to a 64 x 64 2D texture with one slice. The shape is set before PostLoad and the
    // material after it. The result is not registered yet: a case finishes its settings first and
    // then calls Register, and the next Frame initialises and draws the texture.
    CustomRenderTexture* MakeCRT(const char* name, int width = 64, int height = 64, int dimension = kTexDim2D,
                                 int depth = 1)
    {
        CustomRenderTexture* texture = Make<CustomRenderTexture>();
        texture->SetName(name);
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetDimension(dimension);
        texture->SetVolumeDepth(depth);
        texture->SetDepthFormat(0);
        texture->PostLoad(kPostLoadDefault);
        texture->SetMaterial(MakeMaterial());
        return texture;
    }

    // The device log of one frame.
    std::vector<std::string> Frame(float deltaTime = 0.1f, bool force = false)
    {
        // Drops what was logged while textures were made and registered, so that the returned
        // lines belong to this update alone.
        s_Device->TakeLog();
        // The counter is raised before use, so the first frame is number 1. A case that wants to
        // repeat a frame number lowers m_Frame by one beforehand.
        m_Manager->Update(force, ++m_Frame, deltaTime);
        return s_Device->TakeLog();
    }

    // Compares the start of each line, so "drawnull" counts draws of whatever size, while a whole
    // Target string counts the binds of one texture. A line shorter than the prefix does not
    // match.
    static int Count(const std::vector<std::string>& log, const std::string& prefix)
    {
        int count = 0;
        for (const std::string& line : log)
            if (line.compare(0, prefix.size(), prefix) == 0)
                ++count;
        return count;
    }
    // Keeps the matching lines in log order, which lets a case compare sequences and not just
    // totals.
    static std::vector<std::string> Only(const std::vector<std::string>& log, const std::string& prefix)
    {
        std::vector<std::string> kept;
        for (const std::string& line : log)
            if (line.compare(0, prefix.size(), prefix) == 0)
                kept.push_back(line);
        return kept;
    }
    // Builds the line logged when this texture becomes the render target: texture ID 12 gives
    // "targets:c12:0:0".
    static std::string Target(const RenderTexture* texture)
    {
        return "targets:c" + std::to_string(texture->GetTextureID()) + ":0:0";
    }
    // Returns a pointer into the material's own sheet, or null if the name has no vector there.
    // Cases fetch it after the frame whose values they check, since a further frame writes the
    // sheet again.
    static const Vector4f* VectorArray(Material& material, const char* name)
    {
        const ShaderPropertySheet& sheet = material.GetSharedMaterialData().m_Properties;
        const int offset = sheet.FindVectorValueOffset(FastPropertyName::IDFromString(name));
        return offset < 0 ? nullptr : sheet.GetValueAt<Vector4f>(offset);
    }
    // The float counterpart of VectorArray. Some entries carry integer bits in float storage, so
    // copy those out with memcpy instead of reading them as numbers.
    static const float* FloatArray(Material& material, const char* name)
    {
        const ShaderPropertySheet& sheet = material.GetSharedMaterialData().m_Properties;
        const int offset = sheet.FindFloatValueOffset(FastPropertyName::IDFromString(name));
        return offset < 0 ? nullptr : sheet.GetValueAt<float>(offset);
    }

    // Borrowed from the global accessor; SetUp and TearDown create and destroy the object behind
    // it.
    CustomRenderTextureManager* m_Manager = nullptr;
    std::vector<int32_t> m_Materials;
    // Number of the last frame run, 0 before the first.
    int32_t m_Frame = 0;
};

// The update mode is left at its default, under which a texture is drawn once after registering
// and later only for a queued update or a changed material.
TEST_F(CustomRenderTextureTest, InitialisesAndUpdatesOnceThenOnlyWhenItsMaterialChanges)
{
    CustomRenderTexture* texture = MakeCRT("Once");
    texture->SetInitializationColor(ColorRGBA(0.5f, 0, 0, 1));
    m_Manager->Register(*texture);

    std::vector<std::string> log = Frame();
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(1, Count(log, "clear:1")) << "initialised to its colour";
    EXPECT_EQ((std::vector<std::string>{"drawnull:0:6:1"}), Only(log, "drawnull")) << "one full zone";
    EXPECT_EQ(Target(texture), Only(log, "targets").front());
    EXPECT_EQ(Only(log, "targets").back(), "targets:back:0:0") << "the previous target comes back";
    // The frame makes a single depth state, with depth writes off, and a state is still set when
    // the frame ends.
    ASSERT_EQ(1u, s_Device->depthStates.size());
    EXPECT_EQ(0, s_Device->depthStates[0].depthWrite);
    EXPECT_EQ(8, s_Device->depthStates[0].depthFunc);
    EXPECT_NE(nullptr, s_Device->depthState);

    EXPECT_EQ(0, Count(Frame(), "drawnull")) << "updated once";
    // A second update of the same frame does nothing unless forced.
    m_Manager->QueueUpdate(*texture);
    // Two frames have run, so the counter goes from 2 to 1 and Frame raises it to 2 again. The
    // manager sees a frame number it has already handled and ignores the queued update; the forced
    // call below repeats the same number and does draw.
    --m_Frame;
    EXPECT_EQ(0, Count(Frame(), "drawnull"));
    --m_Frame;
    EXPECT_EQ(1, Count(Frame(0.1f, true), "drawnull"));

    // Written straight into the saved floats, with no QueueUpdate, so the extra draw can only come
    // from the manager noticing the change.
    texture->GetMaterial()->GetSavedProperties().m_Floats[FastPropertyName::IDFromString("_Glow")] = 2.0f;
    EXPECT_EQ(1, Count(Frame(), "drawnull")) << "a changed material updates the texture once more";
    EXPECT_EQ(0, Count(Frame(), "drawnull"));
}

TEST_F(CustomRenderTextureTest, RealtimeTexturesUpdateEveryFrameOrOncePerPeriod)
{
    CustomRenderTexture* everyFrame = MakeCRT("EveryFrame");
    everyFrame->SetUpdateMode(kCRTUpdateRealtime);
    CustomRenderTexture* periodic = MakeCRT("Periodic");
    periodic->SetUpdateMode(kCRTUpdateRealtime);
    periodic->SetUpdatePeriod(0.5f);
    m_Manager->Register(*everyFrame);
    m_Manager->Register(*periodic);
    // The first frame also initialises both. Accumulated 0.2, 0.4, 0.6 (due, back to 0), 0.2.
    const int everyFrameTargets[] = {2, 1, 1, 1};
    // The 1 in the first frame is the initialisation, not an update, because 0.2 has not reached
    // the period of 0.5. The other texture counts 2 there: one bind to initialise and one to
    // update.
    const int periodicTargets[] = {1, 0, 1, 0};
    for (int frame = 0; frame < 4; ++frame)
    {
        const std::vector<std::string> log = Frame(0.2f);
        EXPECT_EQ(everyFrameTargets[frame], Count(log, Target(everyFrame))) << frame;
        EXPECT_EQ(periodicTargets[frame], Count(log, Target(periodic))) << frame;
    }
}

// A texture can depend on another through its material or through its initialisation texture. Both
// kinds must feed the same ordering.
TEST_F(CustomRenderTextureTest, UpdatesRunAfterTheTexturesTheyRead)
{
    // a reads b through its material, b reads c as its initialisation texture; d reads nothing.
    CustomRenderTexture* a = MakeCRT("A");
    CustomRenderTexture* b = MakeCRT("B");
    CustomRenderTexture* c = MakeCRT("C");
    CustomRenderTexture* d = MakeCRT("D");
    a->GetMaterial()->SetTexture(FastPropertyName::IDFromString("_Input"), b);
    // Guards the set-up: if the assignment did not stick there would be no dependency, and the
    // order checks below would fail for the wrong reason.
    ASSERT_EQ(b, a->GetMaterial()->GetTexture(FastPropertyName::IDFromString("_Input")));
    b->SetInitializationTexture(c);
    for (CustomRenderTexture* texture : {a, b, c, d})
    {
        texture->SetUpdateMode(kCRTUpdateRealtime);
        m_Manager->Register(*texture);
    }
    // The prefix with "c" leaves out "targets:back:0:0", so only binds of textures remain: four to
    // initialise and four to update.
    const std::vector<std::string> targets = Only(Frame(), "targets:c");
    // Initialised in the given order, then updated c, d, b, a (those reading nothing first).
    ASSERT_EQ(8u, targets.size());
    // Skips the four initialisations. c and d read nothing and keep the order they were registered
    // in, b has to wait for c, and a for b.
    EXPECT_EQ((std::vector<std::string>{Target(c), Target(d), Target(b), Target(a)}),
              std::vector<std::string>(targets.begin() + 4, targets.end()));
    // Only direct reads are recorded: a lists b, but not c, which it reaches through b.
    EXPECT_EQ((std::vector<int32_t>{b->GetInstanceID()}),
              std::vector<int32_t>(a->GetDependencies().begin(), a->GetDependencies().end()));
    EXPECT_EQ((std::vector<int32_t>{a->GetInstanceID()}),
              std::vector<int32_t>(b->GetDependents().begin(), b->GetDependents().end()));

    // A destroyed texture leaves the manager and the sets of those that read it.
    Object::DestroyAndFree(b);
    // b linked a to c, so its destruction has to clear both ends. The pointer b is dangling from
    // here on.
    EXPECT_TRUE(a->GetDependencies().empty());
    EXPECT_TRUE(c->GetDependents().empty());
    EXPECT_EQ(3u, m_Manager->GetTextures().size());
    // The three that remain are realtime and already initialised, so each draws once.
    EXPECT_EQ(3, Count(Frame(), "drawnull"));
}

TEST_F(CustomRenderTextureTest, ZoneBatchesFeedTheMaterialSixteenAtATime)
{
    CustomRenderTexture* texture = MakeCRT("Zones");
    std::vector<CustomRenderTextureUpdateZone> zones(20);
    for (size_t i = 0; i < zones.size(); ++i)
        zones[i].centerX = 0.01f * static_cast<float>(i);
    texture->SetUpdateZones(zones.data(), zones.size());
    m_Manager->Register(*texture);
    // A zone takes 6 vertices, so the 16 zones of the first batch give 96 and the other 4 give 24.
    EXPECT_EQ((std::vector<std::string>{"drawnull:0:96:1", "drawnull:0:24:1"}), Only(Frame(), "drawnull"));

    // The arrays hold the last batch: zones 16..19, then zeros.
    Material& material = *texture->GetMaterial();
    const Vector4f* centers = VectorArray(material, "CustomRenderTextureCenters");
    const float* ids = FloatArray(material, "CustomRenderTexturePrimitiveIDs");
    ASSERT_NE(nullptr, centers);
    ASSERT_NE(nullptr, ids);
    // Entry 3 of the second batch is zone 16 + 3 = 19, with its centre at 0.19. Entry 4 held zone
    // 4 during the first batch, so a zero there proves that unused entries are cleared.
    EXPECT_FLOAT_EQ(0.19f, centers[3].x);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), centers[4]);
    uint32_t id = 0;
    // The index is an integer stored in a float slot. Read as a float, the bits of 19 would be a
    // tiny denormal number, so they are copied into an integer.
    std::memcpy(&id, &ids[3], sizeof(id));
    EXPECT_EQ(19u, id) << "zone indices travel bit for bit";
    const Vector4f* info = VectorArray(material, "_CustomRenderTextureInfo");
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(Vector4f(64, 64, 1, 0), *info);
}

TEST_F(CustomRenderTextureTest, DoubleBufferingDrawsIntoATwinAndReadsItBack)
{
    CustomRenderTexture* texture = MakeCRT("Buffered");
    texture->SetDoubleBuffered(true);
    CustomRenderTextureUpdateZone zones[2];
    // The swap keeps the two zones out of one batch, so two draws of 6 vertices are expected
    // instead of one of 12.
    zones[1].needsSwap = 1;
    texture->SetUpdateZones(zones, 2);
    m_Manager->Register(*texture);
    const std::vector<std::string> log = Frame();

    RenderTexture* twin = texture->GetDoubleBufferTexture();
    ASSERT_NE(nullptr, twin);
    EXPECT_STREQ("Buffered_2", twin->GetName());
    EXPECT_EQ(61u, twin->GetHideFlags());
    EXPECT_TRUE(twin->IsCreated());
    EXPECT_EQ(texture->GetDesc().width, twin->GetDesc().width);
    // The source comes first: the twin is copied into the texture, which the material then reads.
    const std::string copy = "copy:" + std::to_string(twin->GetTextureID()) + ">" +
                             std::to_string(texture->GetTextureID());
    // Both are initialised; the update copies the twin back before drawing into it, and again before a
    // batch that needs a swap.
    const std::vector<std::string> expected = {Target(twin), "clear:1", Target(texture), "clear:1",
                                               "targets:back:0:0", copy, Target(twin), "drawnull:0:6:1",
                                               copy, "drawnull:0:6:1", "targets:back:0:0"};
    // Only the four kinds of line listed in the expectation are kept, so other device calls in the
    // log do not affect the comparison.
    std::vector<std::string> relevant;
    for (const std::string& line : log)
        if (line.rfind("targets", 0) == 0 || line.rfind("clear", 0) == 0 || line.rfind("copy", 0) == 0 ||
            line.rfind("drawnull", 0) == 0)
            relevant.push_back(line);
    EXPECT_EQ(expected, relevant);
    // The material reads the texture while the draws go to the twin, so no draw samples its own
    // target.
    EXPECT_EQ(texture, texture->GetMaterial()->GetTexture(FastPropertyName::IDFromString("_SelfTexture2D")));

    // A twin matching the texture stays; a changed texture gets a new one; without buffering it goes.
    const int32_t twinID = twin->GetInstanceID();
    texture->Tick(0);
    EXPECT_EQ(twin, texture->GetDoubleBufferTexture());
    // The texture is released before its width changes from 64 to 32. The next Tick finds the
    // twin's size out of date and replaces it, so the pointer twin must not be used any more; the
    // saved ID is checked instead.
    texture->Release();
    texture->SetWidth(32);
    texture->Tick(0);
    ASSERT_NE(nullptr, texture->GetDoubleBufferTexture());
    EXPECT_EQ(32, texture->GetDoubleBufferTexture()->GetDesc().width);
    EXPECT_EQ(nullptr, Object::FindInstanceIDInMap(twinID)) << "the old twin is destroyed";
    texture->SetDoubleBuffered(false);
    texture->Tick(0);
    EXPECT_EQ(nullptr, texture->GetDoubleBufferTexture());
}

TEST_F(CustomRenderTextureTest, SlicesOfCubesAndVolumes)
{
    CustomRenderTexture* cube = MakeCRT("Cube", 16, 16, kTexDimCUBE);
    // One bit per face: 0x5 sets bits 0 and 2, and 0x20 sets bit 5.
    cube->SetCubemapFaceMask(0x5 | 0x20);
    CustomRenderTexture* volume = MakeCRT("Volume", 16, 16, kTexDim3D, 8);
    // One zone over depth slices 2..5 of 8.
    CustomRenderTextureUpdateZone zone;
    // A centre of 0.5 and a size of 0.5 cover the depth from 0.25 to 0.75. Times 8 slices that is
    // 2 up to 6, so slices 2, 3, 4 and 5 are drawn.
    zone.centerZ = 0.5f;
    zone.sizeZ = 0.5f;
    volume->SetUpdateZones(&zone, 1);
    m_Manager->Register(*cube);
    m_Manager->Register(*volume);
    // Emptied so that it holds the binds of this frame alone.
    s_Device->targetSlices.clear();
    const std::vector<std::string> log = Frame();
    // Cubes: faces 0, 2 and 5 initialised and updated; volumes: all 8 slices initialised, 2..5 updated.
    const std::string c = "c" + std::to_string(cube->GetTextureID()) + "@";
    // The face comes before the slice: face 2 of the cube ends in "@2,0", slice 3 of the volume in
    // "@-1,3", where -1 stands in the place of a face.
    const std::string v = "c" + std::to_string(volume->GetTextureID()) + "@-1,";
    // Every texture is initialised before the first one is updated, and each of the two phases
    // ends by restoring the previous target.
    const std::vector<std::string> expected = {c + "0,0", c + "2,0", c + "5,0",
                                               v + "0", v + "1", v + "2", v + "3", v + "4", v + "5", v + "6", v + "7",
                                               "back@-1,0", c + "0,0", c + "2,0", c + "5,0",
                                               v + "2", v + "3", v + "4", v + "5", "back@-1,0"};
    EXPECT_EQ(expected, s_Device->targetSlices);
    EXPECT_EQ(3 + 4, Count(log, "drawnull"));
    const Vector4f* parameters = VectorArray(*volume->GetMaterial(), "CustomRenderTextureParameters");
    ASSERT_NE(nullptr, parameters);
    // The second value is the slice divided by the depth, 5 / 8 = 0.625, which is the slice's near
    // edge and not its middle.
    EXPECT_EQ(Vector4f(0, 5.0f / 8.0f, 1, 0), *parameters) << "the last slice drawn";
}

TEST_F(CustomRenderTextureTest, InitialisationFromAMaterialDrawsItOverTheTarget)
{
    CustomRenderTexture* texture = MakeCRT("FromMaterial", 32, 16);
    Material* init = MakeMaterial();
    texture->SetInitializationSource(kCRTInitializeFromMaterial);
    texture->SetInitializationMaterial(init);
    texture->SetUpdateZoneSpace(kCRTZoneSpacePixel);
    m_Manager->Register(*texture);
    s_Device->immediate.clear();
    const std::vector<std::string> log = Frame();
    EXPECT_EQ(0, Count(log, "clear"));
    // The initialising quad is sent as immediate vertices, so it is found here and not among the
    // "drawnull" lines.
    ASSERT_EQ(1u, s_Device->immediate.size());
    const auto& quad = s_Device->immediate[0];
    EXPECT_EQ(kPrimitiveQuads, quad.topology);
    ASSERT_EQ(4u, quad.vertices.size());
    EXPECT_EQ(1.0f, quad.vertices[2].x);
    EXPECT_EQ(1.0f, quad.vertices[2].v);
    // Read from the initialisation material: it needs the texture's size and zone space just as
    // the update material does.
    const Vector4f* info = VectorArray(*init, "_CustomRenderTextureInfo");
    const Vector4f* parameters = VectorArray(*init, "CustomRenderTextureParameters");
    ASSERT_NE(nullptr, info);
    ASSERT_NE(nullptr, parameters);
    EXPECT_EQ(Vector4f(32, 16, 1, 0), *info);
    EXPECT_EQ(Vector4f(1, 0, 0, 0), *parameters) << "pixel zone space";

    // Refreshing queues it again: initialised and updated once more.
    m_Manager->RefreshAll();
    // The list keeps growing from frame to frame, so the first quad is dropped before the second
    // is counted.
    s_Device->immediate.clear();
    EXPECT_EQ(1, Count(Frame(), "drawnull"));
    EXPECT_EQ(1u, s_Device->immediate.size());
    const Vector4f* centers = VectorArray(*texture->GetMaterial(), "CustomRenderTextureCenters");
    ASSERT_NE(nullptr, centers);
    // Half of 32 x 16 gives 16 and 8. The depth is a single slice, so its centre stays at 0.5 in
    // pixels too.
    EXPECT_EQ(Vector4f(16, 8, 0.5f, 0), centers[0]) << "the full zone in pixels";
}
} // namespace
