// A texture whose pixels sit in a resource file beside its serialized file: the player reads them through
// the texture upload queue while it runs its frames. The read shares the reading thread with loading, so
// the runs are long enough for it to land.
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/Upload/TextureUploadQueue.h"
#include "Tools/DataWriter/DataDescription.h"

#include <gtest/gtest.h>

namespace
{
DescribedField* FindField(std::vector<DescribedField>& fields, const std::string& name)
{
    for (DescribedField& field : fields)
        if (field.name == name)
            return &field;
    return nullptr;
}

// The sample with the crate texture's pixels moved out of sharedassets0 into "sharedassets0.resource".
BundleFiles StreamedCrateFiles(bool withResourceFile)
{
    BundleFiles files = SampleFiles();
    DataDescription shared;
    std::string error;
    EXPECT_TRUE(ParseDataDescription(
        ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "sharedassets0.assets.json"), shared, error))
        << error;
    std::vector<uint8_t> pixels;
    for (DescribedObject& object : shared.objects)
    {
        // The terrain's textures stay readable in the file.
        const DescribedField* name = FindField(object.fields, "m_Name");
        if (object.className != "Texture2D" || name == nullptr || name->text != "Crate Planks")
            continue;
        DescribedField* image = FindField(object.fields, "image data");
        DescribedField* stream = FindField(object.fields, "m_StreamData");
        EXPECT_TRUE(image != nullptr && stream != nullptr);
        if (image == nullptr || stream == nullptr)
            break;
        pixels.swap(image->bytes);
        FindField(stream->children, "offset")->unsignedInteger = 0;
        FindField(stream->children, "offset")->integer = 0;
        FindField(stream->children, "size")->unsignedInteger = pixels.size();
        FindField(stream->children, "size")->integer = static_cast<int64_t>(pixels.size());
        FindField(stream->children, "path")->text = "sharedassets0.resource";
    }
    EXPECT_EQ(64u * 64 * 4, pixels.size());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_TRUE(WriteDataDescription(shared, bytes));
    files["sharedassets0.assets"] = std::vector<uint8_t>(bytes.begin(), bytes.end());
    if (withResourceFile)
        files["sharedassets0.resource"] = pixels;
    return files;
}

TEST(PlayerTextureStreaming, StreamedPixelsAreReadThroughTheUploadQueue)
{
    const fs::path bundle = MakeBundle("StreamedCrate", StreamedCrateFiles(true), false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 1000");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("async texture load")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("No texture data available to upload")) << run.output;
    // The level is handed over once the texture's pixels are uploaded.
    EXPECT_NE(std::string::npos, run.output.find("UnloadTime: ")) << run.output;
}

// The first scene's load is not done until the streamed texture it brings is on the device: once the
// load returns, before any frame has run, the texture's upload is complete.
TEST(PlayerTextureStreaming, TheLevelLoadWaitsForItsStreamedTexture)
{
    if (RunCaseInOwnProcess())
        return;
    const std::string bundle = MakeBundle("StreamedCrateInProcess", StreamedCrateFiles(true), false).string();
    StartPlayerInProcess(bundle.c_str());
    PlatformLoadFirstScene();
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindObjectsOfType(Texture2D::GetClassTypeRecord(), textures, false);
    Texture2D* crate = nullptr;
    for (Object* object : textures)
        if (std::string(object->GetName()) == "Crate Planks")
            crate = static_cast<Texture2D*>(object);
    ASSERT_NE(nullptr, crate);
    const AsyncUploadHandle& handle = crate->GetUploadHandle();
    EXPECT_NE(nullptr, handle.request) << "its pixels were streamed";
    EXPECT_TRUE(TextureUploadQueue::IsUploadComplete(handle.request, handle.generation));
    PlayerShutdown();
}

TEST(PlayerTextureStreaming, AMissingResourceFileIsReportedAndThePlayerRunsOn)
{
    const fs::path bundle = MakeBundle("StreamedCrateMissing", StreamedCrateFiles(false), false);
    const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 1000");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("async texture load: failed to load Crate Planks from " +
                                                 Data(bundle) + "/sharedassets0.resource"))
        << run.output;
    // A failed read completes the upload: the level does not wait for it for ever.
    EXPECT_NE(std::string::npos, run.output.find("UnloadTime: ")) << run.output;
}
} // namespace
