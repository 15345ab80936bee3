/*
 * Exercises the bookkeeping a graphics device does for itself: matrices and their products,
 * surfaces and targets, built-in buffers, shared data, statistics and saved state. The fixture
 * cases drive a RecordingGfxDevice, which notes in counters, strings and byte arrays what its
 * platform side is asked to do, and compare those notes with expected values. Several results
 * depend on the process-wide capabilities, so a case sets the flags it needs before the call under
 * test. The last two cases need no device and check a rectangle helper and a pair list by
 * themselves.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/CategorizedPairList.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Gives sixteen consecutive values, 1 to 16 for a base of 1, so no two elements are equal and a
// swapped or transposed one shows up.
Matrix4x4f MakeMatrix(float base)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = base + float(i);
    return m;
}

void ExpectMatrixEq(const Matrix4x4f& expected, const Matrix4x4f& actual)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], actual[i]) << "element " << i;
}

// Each case works on its own device and restores the capabilities it changes.
class GfxDeviceBase : public ::testing::Test
{
protected:
    void SetUp() override { m_SavedCaps = GetGraphicsCaps(); }
    // GetGraphicsCaps gives a reference to the shared record, and the assignment writes through
    // it. gtest runs this after a failed ASSERT too, so a case that stops early leaves no changed
    // flags to the next one.
    void TearDown() override { GetGraphicsCaps() = m_SavedCaps; }

    RecordingGfxDevice m_Device;
    GraphicsCaps m_SavedCaps;
};

// Global because the frustum hook is a lambda without captures and can reach the log no other way.
// It must point to a live vector before a MatrixOrderDevice setter or the hook runs, since neither
// checks it for null.
std::vector<std::string>* s_MatrixCalls = nullptr;

// Records the order in which a matrix scope restores the matrices, and the frustum refresh.
class MatrixOrderDevice final : public RecordingGfxDevice
{
public:
    void SetProjectionMatrix(const Matrix4x4f& m) override
    {
        s_MatrixCalls->push_back("projection");
        RecordingGfxDevice::SetProjectionMatrix(m);
    }
    void SetViewMatrix(const Matrix4x4f& m) override
    {
        s_MatrixCalls->push_back("view");
        RecordingGfxDevice::SetViewMatrix(m);
    }
    void SetWorldMatrix(const Matrix4x4f& m) override
    {
        s_MatrixCalls->push_back("world");
        RecordingGfxDevice::SetWorldMatrix(m);
    }
};

// Raises a counter owned by the test when destroyed. The counter lives outside the object because
// the last release frees the object, after which nothing in it may be read.
class CountedData final : public ThreadSharedData
{
public:
    explicit CountedData(int* destroyed) : ThreadSharedData(kMemGfxDevice), m_Destroyed(destroyed) {}
    ~CountedData() override { ++*m_Destroyed; }

private:
    int* m_Destroyed;
};

struct CountedArg final : GfxDeviceAsyncCommand::Arg
{
    CountedArg(int* destroyed, std::vector<std::string>* log, const char* name)
        : Arg(kMemGfxDevice), destroyed(destroyed), log(log), name(name)
    {
    }
    ~CountedArg() override { ++*destroyed; }
    void OnComplete() override { log->push_back(std::string("complete:") + name); }

    int* destroyed;
    std::vector<std::string>* log;
    const char* name;
};
} // namespace

TEST_F(GfxDeviceBase, InvertingProjectionYFlipsTheYRowOnceAndRestoresIt)
{
    // With OpenGL clip depth the device matrix takes no depth conversion, so once the flip is
    // undone it can be compared with the caller's matrix as a whole.
    GetGraphicsCaps().usesOpenGLClipDepth = true;
    const Matrix4x4f projection = MakeMatrix(1.0f);
    m_Device.SetProjectionMatrix(projection);
    m_Device.SetViewMatrix(MakeMatrix(-3.0f));

    // The second call asks for the state already set and must change nothing: negating again would
    // give back the unflipped matrix. With these values element (1,1) is 6 and has to end as -6.
    m_Device.SetInvertProjectionY(true);
    m_Device.SetInvertProjectionY(true);
    const Matrix4x4f& device = m_Device.GetDeviceProjectionMatrix();
    EXPECT_FLOAT_EQ(-projection.Get(1, 1), device.Get(1, 1));
    EXPECT_FLOAT_EQ(-projection.Get(1, 3), device.Get(1, 3));
    EXPECT_FLOAT_EQ(projection.Get(1, 0), device.Get(1, 0));
    EXPECT_FLOAT_EQ(-1.0f, m_Device.GetBuiltinVector(kBuiltinVectorProjectionParams).x);
    // The view-projection follows the flipped projection.
    Matrix4x4f viewProjection = device;
    viewProjection *= m_Device.GetViewMatrix();
    ExpectMatrixEq(viewProjection, m_Device.GetBuiltinMatrix(kBuiltinMatrixViewProjection));

    m_Device.SetInvertProjectionY(false);
    ExpectMatrixEq(projection, m_Device.GetDeviceProjectionMatrix());
    EXPECT_FLOAT_EQ(1.0f, m_Device.GetBuiltinVector(kBuiltinVectorProjectionParams).x);
    EXPECT_NE(0, m_Device.GetMatrixChangeFlags() & kMatrixChangedProjection);
}

TEST_F(GfxDeviceBase, DeviceProjectionFollowsTheClipDepthOfTheAPI)
{
    Matrix4x4f perspective;
    perspective.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    struct Case
    {
        bool minusOneToOne;
        bool reversed;
        bool invertY;
    } cases[] = {{true, false, false}, {false, false, false}, {false, true, false}, {false, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.minusOneToOne << c.reversed << c.invertY);
        GetGraphicsCaps().usesReversedZBuffer = c.reversed;
        Matrix4x4f m = perspective;
        m_Device.CalculateDeviceProjection(m, c.minusOneToOne, c.invertY);
        for (int column = 0; column < 4; ++column)
        {
            if (c.minusOneToOne)
            {
                ExpectMatrixEq(perspective, m);
                break;
            }
            // The new depth row is scale times the old one plus half the w row, which turns a
            // depth range of -1 to 1 into 0 to 1. A near point at -1 becomes -0.5 + 0.5 = 0 and a
            // far one at 1 becomes 1; with the negative scale the near point gives 1 and the far
            // one 0.
            const float scale = c.reversed ? -0.5f : 0.5f;
            EXPECT_FLOAT_EQ(perspective.Get(2, column) * scale + perspective.Get(3, column) * 0.5f,
                            m.Get(2, column));
            EXPECT_FLOAT_EQ((c.invertY ? -1.0f : 1.0f) * perspective.Get(1, column), m.Get(1, column));
        }
    }

    // SetProjectionMatrix keeps the caller's matrix and converts the device one.
    GetGraphicsCaps().usesOpenGLClipDepth = false;
    GetGraphicsCaps().usesReversedZBuffer = false;
    m_Device.SetProjectionMatrix(perspective);
    ExpectMatrixEq(perspective, m_Device.GetProjectionMatrix());
    EXPECT_FLOAT_EQ(perspective.Get(2, 2) * 0.5f + perspective.Get(3, 2) * 0.5f,
                    m_Device.GetDeviceProjectionMatrix().Get(2, 2));
}

TEST_F(GfxDeviceBase, WorldViewIsTheViewAfterANewViewAndTheProductAfterAWorld)
{
    const Matrix4x4f view = MakeMatrix(2.0f);
    // Setting the view drops this world from the world-view product: until the next world matrix
    // arrives, the product is the view alone.
    m_Device.SetWorldMatrix(MakeMatrix(7.0f));
    m_Device.SetViewMatrix(view);
    ExpectMatrixEq(view, m_Device.GetWorldViewMatrix());

    Matrix4x4f world;
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    m_Device.SetWorldMatrixAndType(world, 4);
    Matrix4x4f expected = view;
    expected *= world;
    ExpectMatrixEq(expected, m_Device.GetWorldViewMatrix());
    EXPECT_EQ(std::vector<std::string>{"winding:1"}, m_Device.calls);
}

TEST_F(GfxDeviceBase, MatrixScopeRestoresProjectionThenViewThenWorldAndRefreshesTheFrustum)
{
    std::vector<std::string> calls;
    s_MatrixCalls = &calls;
    GfxDeviceNeighbourHooks hooks;
    hooks.refreshFrustumFromDevice = [](GfxDevice&) { s_MatrixCalls->push_back("frustum"); };
    SetGfxDeviceNeighbourHooks(hooks);
    GetGraphicsCaps().usesOpenGLClipDepth = true;

    MatrixOrderDevice device;
    const Matrix4x4f world = MakeMatrix(1.0f), view = MakeMatrix(20.0f), projection = MakeMatrix(40.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    {
        // Takes the current matrices on construction and sets them again on destruction. The view
        // has to go back before the world, because setting a view resets the world-view product to
        // the view alone; in the other order the product would lose the world.
        DeviceMatricesState scope(device);
        SetUnitOrthoProjection(device, -1.0f, 1.0f);
        device.SetWorldMatrix(MakeMatrix(60.0f));
        // Cleared as the last step inside the scope, so the log then holds only what the scope's
        // destructor does.
        calls.clear();
    }
    // The hook goes before the log pointer, so no refresh can run with a null pointer in between.
    SetGfxDeviceNeighbourHooks(GfxDeviceNeighbourHooks());
    s_MatrixCalls = nullptr;

    EXPECT_EQ((std::vector<std::string>{"projection", "view", "world", "frustum"}), calls);
    ExpectMatrixEq(world, device.GetWorldMatrix());
    ExpectMatrixEq(view, device.GetViewMatrix());
    ExpectMatrixEq(projection, device.GetProjectionMatrix());
}

TEST_F(GfxDeviceBase, RenderTargetSetupsWithSurfacesInTheWrongSlotAreRefused)
{
    RenderSurfaceHandle color = m_Device.CreateRenderColorSurface(20, 8, 8, 1, 1, kTexDim2D, 8, 0);
    RenderSurfaceHandle depth = m_Device.CreateRenderDepthSurface(20, 8, 8, 1, 1, kTexDim2D, 2, 0);
    LogCapture log;

    GfxRenderTargetSetup depthAsColor;
    depthAsColor.color[0] = depth;
    depthAsColor.colorCount = 1;
    m_Device.SetRenderTargets(depthAsColor);
    GfxRenderTargetSetup colorAsDepth;
    colorAsDepth.color[0] = color;
    colorAsDepth.colorCount = 1;
    colorAsDepth.depth = color;
    m_Device.SetRenderTargets(colorAsDepth);
    EXPECT_EQ(0, m_Device.setupsApplied);
    EXPECT_TRUE(
        log.Contains("SetRenderTargets: Cannot set a depth surface as a color render target", kLogModeError));
    EXPECT_TRUE(
        log.Contains("SetRenderTargets: Cannot set a color surface as a depth render target", kLogModeError));
    EXPECT_EQ(-1, m_Device.GetActiveRenderTargetMip());

    // Nothing at all is a valid setup.
    GfxRenderTargetSetup empty;
    empty.mipLevel = 2;
    empty.cubemapFace = 3;
    empty.depthSlice = 4;
    m_Device.SetRenderTargets(empty);
    EXPECT_EQ(1, m_Device.setupsApplied);
    EXPECT_EQ(0, m_Device.lastColorCount);
    EXPECT_EQ(2, m_Device.GetActiveRenderTargetMip());
    EXPECT_EQ(3, m_Device.GetActiveRenderTargetFace());
    EXPECT_EQ(4, m_Device.GetActiveRenderTargetSlice());
    EXPECT_TRUE(m_Device.IsStateDirty());

    m_Device.DestroyRenderSurface(color);
    m_Device.DestroyRenderSurface(depth);
}

TEST_F(GfxDeviceBase, SurfaceRecordsCarryTheirFailureAndAccessActions)
{
    struct Case
    {
        bool succeed;
        uint32_t flags;
        bool accessMode;
        uint32_t expectFailed;
        // The actions end as 2 and 1 only when the creation flag asks for them and the capability
        // allows it; with either one off, both stay 0.
        uint8_t load, store;
    } cases[] = {
        {true, 0, true, 0, 0, 0},
        {false, 0, false, kSurfaceCreateFailed, 0, 0},
        {true, kSurfaceCreateLoadStoreActions, true, 0, 2, 1},
        {true, kSurfaceCreateLoadStoreActions, false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.succeed << " " << c.flags << " " << c.accessMode);
        m_Device.surfacesSucceed = c.succeed;
        GetGraphicsCaps().supportsSurfaceAccessMode = c.accessMode;
        for (bool color : {true, false})
        {
            RenderSurfaceHandle s =
                color ? m_Device.CreateRenderColorSurface(31, 16, 8, 2, 1, kTexDim2D, 8, c.flags)
                      : m_Device.CreateRenderDepthSurface(31, 16, 8, 2, 1, kTexDim2D, 2, c.flags);
            // Creation hands out a valid handle even when the platform side fails; the failure
            // shows only as a flag in the record, so testing the handle alone does not reveal it.
            ASSERT_TRUE(s.IsValid());
            EXPECT_EQ(31u, s.object->textureID);
            EXPECT_EQ(16, s.object->width);
            EXPECT_EQ(2, s.object->samples);
            EXPECT_EQ(color ? 1 : 0, s.object->colorSurface);
            EXPECT_EQ(c.expectFailed, s.object->flags & kSurfaceCreateFailed);
            EXPECT_EQ(c.load, s.object->loadAction);
            EXPECT_EQ(c.store, s.object->storeAction);
            m_Device.DestroyRenderSurface(s);
            EXPECT_FALSE(s.IsValid());
        }
    }

    // A back-buffer record is never destroyed through the handle.
    RenderSurfaceBase backBuffer = {};
    // This record sits on the stack, so it must not be freed through the handle. The back-buffer
    // mark makes the call leave both the record and the handle alone.
    backBuffer.backBuffer = 1;
    RenderSurfaceHandle handle(&backBuffer);
    const int destroyed = m_Device.surfacesDestroyed;
    m_Device.DestroyRenderSurface(handle);
    EXPECT_EQ(&backBuffer, handle.object);
    EXPECT_EQ(destroyed, m_Device.surfacesDestroyed);
}

TEST_F(GfxDeviceBase, BuiltinBuffersGrowToPowersOfTwoFilledWithDefaults)
{
    GfxBuffer* small = m_Device.GetBuiltinBuffer(kBuiltinBufferPerDrawA, 3);
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(4u * 8, small->GetBufferSize());
    const auto& bytes = static_cast<RecordingGfxDevice::Buffer*>(small)->bytes;
    int32_t element[2];
    // Reads index 3, which the caller did not ask for: the defaults must fill the whole rounded
    // capacity of 4, not just the three requested elements.
    std::memcpy(element, bytes.data() + 3 * 8, 8);
    EXPECT_EQ(-1, element[0]);
    EXPECT_EQ(0, element[1]);
    EXPECT_TRUE(m_Device.IsBufferLinked(small));

    // Four elements still fit and return the same buffer. Five need a capacity of 8, so the old
    // buffer is deleted and replaced; small and bytes must not be used after the next call.
    EXPECT_EQ(small, m_Device.GetBuiltinBuffer(kBuiltinBufferPerDrawA, 4));
    GfxBuffer* grown = m_Device.GetBuiltinBuffer(kBuiltinBufferPerDrawA, 5);
    EXPECT_EQ(8u * 8, grown->GetBufferSize());
    EXPECT_EQ(1, m_Device.buffersDeleted);

    GfxBuffer* one = m_Device.GetBuiltinBuffer(kBuiltinBufferPerDrawB, 0);
    EXPECT_EQ(8u, one->GetBufferSize());
    uint32_t colors[2];
    std::memcpy(colors, static_cast<RecordingGfxDevice::Buffer*>(one)->bytes.data(), 8);
    EXPECT_EQ(0xFF0000u, colors[0]);
    EXPECT_EQ(255u, colors[1]);

    GfxBuffer* wide = m_Device.GetBuiltinBuffer(kBuiltinBufferPerDrawC, 2);
    EXPECT_EQ(2u * 28, wide->GetBufferSize());
    float values[7];
    std::memcpy(values, static_cast<RecordingGfxDevice::Buffer*>(wide)->bytes.data() + 28, 28);
    const float expected[7] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f};
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(expected[i], values[i]);
}

TEST_F(GfxDeviceBase, SharedDataAndAsyncArgumentsAreFreedByTheLastRelease)
{
    int destroyed = 0;
    // The object starts with one reference and AddRef makes it two. The texture and the render
    // release work on the same count, so the first leaves the object alive and the second destroys
    // it.
    CountedData* data = new (kMemGfxDevice, alignof(CountedData), "", 0) CountedData(&destroyed);
    data->AddRef();
    m_Device.ReleaseSharedTextureData(data);
    EXPECT_EQ(0, destroyed);
    m_Device.ReleaseSharedRenderData(data);
    EXPECT_EQ(1, destroyed);

    std::vector<std::string> log;
    int argsDestroyed = 0;
    CountedArg* first = PLIMO_NEW(CountedArg, kMemGfxDevice)(&argsDestroyed, &log, "a");
    CountedArg* second = PLIMO_NEW(CountedArg, kMemGfxDevice)(&argsDestroyed, &log, "b");
    GfxDeviceAsyncCommand::Arg* args[] = {first, second};
    // Runs the callback for one argument and then its OnComplete before turning to the next, all
    // within this call, so the log can be read right after. Each argument must know its device by
    // the time the callback sees it.
    m_Device.ExecuteAsync(
        2,
        [](GfxDeviceAsyncCommand::Arg* arg, void* user)
        {
            auto* counted = static_cast<CountedArg*>(arg);
            counted->log->push_back(std::string(counted->name) +
                                    (arg->device == user ? ":on device" : ":elsewhere"));
        },
        args, &m_Device, JobDoneFence());
    EXPECT_EQ((std::vector<std::string>{"a:on device", "complete:a", "b:on device", "complete:b"}), log);

    first->AddRef();
    m_Device.ReleaseAsyncCommandArg(first);
    EXPECT_EQ(0, argsDestroyed);
    m_Device.ReleaseAsyncCommandArg(first);
    m_Device.ReleaseAsyncCommandArg(second);
    EXPECT_EQ(2, argsDestroyed);
}

TEST_F(GfxDeviceBase, StatisticsResetPerFrameKeepTheScreenAndSaveAndRestore)
{
    GfxDeviceStats& stats = m_Device.GetFrameStats();
    EXPECT_EQ(49152, stats.GetScreen().memory);
    // Memory is width times height times the sum of the last three arguments: 100 * 50 * (4 + 2 +
    // 1) = 35000.
    stats.SetScreenParams(100, 50, 4, 2, 1);
    EXPECT_EQ(100 * 50 * 7, stats.GetScreen().memory);
    // A value of -1 keeps the earlier one, so the sum stays 7 and gives 1400. In the next call 8
    // replaces only the 4: 8 + 2 + 1 = 11, which gives 2200.
    stats.SetScreenParams(10, 20, -1, -1, -1);
    EXPECT_EQ(10 * 20 * 7, stats.GetScreen().memory);
    stats.SetScreenParams(10, 20, 8, -1, -1);
    EXPECT_EQ(10 * 20 * 11, stats.GetScreen().memory);

    m_Device.AddSetPassCallStat();
    m_Device.AddSetPassCallStat();
    stats.GetDynamicBatch().batches = 3;
    // Saved before the reset so that the counts can be brought back. The reset clears the draw and
    // batch counts but leaves the screen width at 10.
    m_Device.SaveStats();
    m_Device.ResetFrameStats();
    EXPECT_EQ(0, stats.GetDraw().setPassCalls);
    EXPECT_EQ(0, stats.GetDynamicBatch().batches);
    EXPECT_EQ(10, stats.GetScreen().width);
    m_Device.RestoreStats();
    EXPECT_EQ(2, stats.GetDraw().setPassCalls);
    EXPECT_EQ(3, stats.GetDynamicBatch().batches);

    m_Device.BeginFrameStats();
    EXPECT_TRUE(stats.IsTiming());
    m_Device.EndFrameStats();
    EXPECT_FALSE(stats.IsTiming());
    EXPECT_GE(stats.GetAccumulatedTime(), 0.0f);
}

TEST_F(GfxDeviceBase, SavedStateRestoresMatricesAndCachedSettings)
{
    GetGraphicsCaps().usesOpenGLClipDepth = true;
    m_Device.SetProjectionMatrix(MakeMatrix(3.0f));
    m_Device.SetGlobalDepthBias(1.5f, 2.5f);
    m_Device.SetStereoScaleOffset(Vector2f(2.0f, 3.0f), Vector2f(4.0f, 5.0f));
    GfxDeviceState state;
    m_Device.SaveBuiltinState(state);

    RecordingGfxDevice other;
    other.CopyStateFrom(m_Device);
    ExpectMatrixEq(MakeMatrix(3.0f), other.GetDeviceProjectionMatrix());
    float bias = 0, slope = 0;
    other.GetGlobalDepthBias(bias, slope);
    EXPECT_FLOAT_EQ(1.5f, bias);
    EXPECT_FLOAT_EQ(2.5f, slope);
    const BuiltinVector& stereo = other.GetBuiltinVector(kBuiltinVectorStereoScaleOffset);
    EXPECT_FLOAT_EQ(2.0f, stereo.x);
    EXPECT_FLOAT_EQ(5.0f, stereo.w);
}

TEST_F(GfxDeviceBase, ConstructionSetsTheBuiltinDefaultsAndInvalidationResetsCachedState)
{
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(1.0f, m_Device.GetBuiltinVector(kBuiltinVectorLightPosition0 + i).x);
    const BuiltinVector& stereo = m_Device.GetBuiltinVector(kBuiltinVectorStereoScaleOffset);
    EXPECT_FLOAT_EQ(1.0f, stereo.x);
    EXPECT_FLOAT_EQ(0.0f, stereo.z);
    const BuiltinTextureValue& texture = m_Device.GetBuiltinTexture(22);
    EXPECT_EQ(0u, texture.textureID);
    EXPECT_EQ(-1, texture.words[3]);
    EXPECT_EQ(128, m_Device.GetMinItemsPerJob());
    EXPECT_EQ(2, m_Device.GetDefaultHDRRenderTextureFormat());

    GetGraphicsCaps().maxRenderTargetSize = 256;
    // The limit itself is allowed, and one side is enough to break it: 257 fails although the
    // other side is 10.
    EXPECT_TRUE(m_Device.IsRenderTargetSizeSupported(256, 10));
    EXPECT_FALSE(m_Device.IsRenderTargetSizeSupported(10, 257));
    m_Device.SetActiveGraphicsTier(0);
    EXPECT_EQ(0, GetGraphicsCaps().activeTier);
}

TEST(FlipRectY, FlipsWithinTheSurfaceAndClampsAtItsEdges)
{
    // The new y is the height less the far end of the rectangle: 100 - (10 + 30) = 60. When that
    // falls below zero, y becomes 0 and the part outside is cut off: 90 with height 20 gives -10,
    // hence 0 with height 10. A rectangle starting at -10 flips to 90 and keeps its height of 20.
    // A negative height is turned round first, so 0 with -20 counts as -20 with 20 and flips to
    // 100.
    struct Case
    {
        RectInt in;
        int height;
        RectInt out;
    } cases[] = {
        {{0, 0, 10, 20}, 100, {0, 80, 10, 20}},   {{3, 10, 5, 30}, 100, {3, 60, 5, 30}},
        {{0, 90, 10, 20}, 100, {0, 0, 10, 10}},   {{0, -10, 10, 20}, 100, {0, 90, 10, 20}},
        {{0, 0, 10, -20}, 100, {0, 100, 10, 20}},
    };
    for (const Case& c : cases)
    {
        const RectInt flipped = FlipRectY(c.in, c.height);
        EXPECT_EQ(c.out, flipped) << c.in.y << "/" << c.in.height << " -> " << flipped.y << "/"
                                  << flipped.height;
    }
}

TEST(CategorizedPairList, PendingPairsJoinTheEndOfTheirCategoriesWithoutOverwritingOthers)
{
    CategorizedPairList list(kMemGfxDevice);
    list.AddPending(0, 1, 10);
    list.AddPending(1, 2, 20);
    list.AddPending(2, 3, 30);
    list.MergePending();
    // Added out of category order, so the merge has to move stored pairs: pair 2 goes from index 1
    // to 3 and pair 3 from index 2 to 5. Writing pair 5 to index 1 before pair 2 has moved would
    // lose pair 2.
    list.AddPending(2, 4, 40);
    list.AddPending(0, 5, 50);
    list.AddPending(1, 6, 60);
    list.AddPending(0, 7, 70);
    // Eight pairs are added in all but seven are kept: this one, for category 7, does not reach
    // the merged list, yet it no longer counts as pending either.
    list.AddPending(7, 9, 90);
    list.MergePending();

    EXPECT_EQ(0u, list.GetPendingCount());
    ASSERT_EQ(7u, list.GetCount());
    const int32_t expectedFirst[] = {1, 5, 7, 2, 6, 3, 4};
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(expectedFirst[i], list.GetFirst(i)) << i;
        EXPECT_EQ(expectedFirst[i] * 10, list.GetSecond(i)) << i;
    }
    EXPECT_EQ(3u, list.GetCategoryEnd(0));
    EXPECT_EQ(3u, list.GetCategoryBegin(1));
    EXPECT_EQ(5u, list.GetCategoryEnd(1));
    EXPECT_EQ(7u, list.GetCategoryEnd(2));
}
