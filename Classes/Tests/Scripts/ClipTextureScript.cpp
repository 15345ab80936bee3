// ClipTextureScript: plays a clip of the bundle's "Raw" folder into a texture through the media loader,
// the clip being the byte range [offset, offset + size) of that file (size 0: to its end), and draws the
// texture with GUI.DrawTexture at (8, 8), 128 x 64. Each frame whose Update puts a new clip frame into
// the texture logs the clip's time and the presentation that shows it; the run quits two frames after
// the clip ends (or at frame 300). With a source, the clip's first audio track plays through it; with
// direct set, its second plays straight out of the media player, and the loader's routing is logged.
// With minimumFrames the run goes on at least that long.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Classes/Video/AVFoundationMediaLoader.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/GUI/GUIDrawTexture.h"
#include "Managed/PlimoEngine/GUI/GUIUtility.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Audio/Video/AVFoundationVideoPlayback.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/FileSystem/LocalFileSystem.h"

#include <cstdio>

namespace PlimoPlayerTests
{
class ClipTextureScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ClipTextureScript, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<System::String> file;
    int32_t offset;
    int32_t size;
    brenic::Ref<PlimoEngine::AudioSource> source;
    int32_t direct;
    // The run lasts at least this many frames, so that a mix of one block per frame catches up with
    // sound the clip gave faster.
    int32_t minimumFrames;

private:
    void Start();
    void Update();
    void OnGUI();
    void OnDestroy();
    int32_t updates;
    int32_t endedAt;
    bool routingLogged;
    brenic::Ref<PlimoEngine::Texture2D> texture;
};
} // namespace PlimoPlayerTests

namespace
{
// The clip's native side: the managed object cannot hold it.
struct ClipTextureState
{
    AVFoundationVideoPlayback playback;
    PlayerPriv priv;
    AVFoundationMediaLoader* loader = nullptr;
    bool ended = false;
};
ClipTextureState* s_ClipTexture = nullptr;

void ClipTextureLog(const char* text)
{
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(text));
}

void ClipTextureEnded(void*)
{
    if (s_ClipTexture != nullptr)
        s_ClipTexture->ended = true;
}

void ClipTextureError(void*, const core::string& message)
{
    ClipTextureLog(("ClipTextureScript: error " + std::string(message.c_str())).c_str());
}
} // namespace

namespace PlimoPlayerTests
{
void ClipTextureScript::Start()
{
    texture = PlimoEngine::Texture2D::New(64, 32, PlimoEngine::TextureFormat::RGBA32, false);
    s_ClipTexture = PLIMO_NEW(ClipTextureState, kMemVideo)();
    s_ClipTexture->priv.playback = &s_ClipTexture->playback;
    if (source)
        s_ClipTexture->playback.SetAudioTrack(0, static_cast<AudioSource*>(source->GetNativeObject()), true);
    if (direct != 0)
        s_ClipTexture->playback.SetAudioTrack(1, nullptr, true);
    s_ClipTexture->loader = AVFoundationMediaLoader::Create(&s_ClipTexture->priv, false);
    s_ClipTexture->priv.loader = s_ClipTexture->loader;
    s_ClipTexture->loader->SetReachedEndCallback(ClipTextureEnded, nullptr);
    s_ClipTexture->loader->SetErrorCallback(ClipTextureError, nullptr);
    LocalFileSystemHandler* local = GetFileSystem() != nullptr ? GetFileSystem()->GetLocalHandler() : nullptr;
    const core::string name = file ? brenic::Strings::ToUtf8(file) : core::string();
    const core::string path = (local != nullptr ? local->GetDataFolder() : core::string()) + "/Raw/" + name;
    const bool opened = s_ClipTexture->loader->OpenWithFile(path, static_cast<uint64_t>(offset), static_cast<uint64_t>(size));
    ClipTextureLog(opened ? "ClipTextureScript: opened" : "ClipTextureScript: could not open");
    s_ClipTexture->loader->Play();
}

void ClipTextureScript::Update()
{
    ++updates;
    AVFoundationMediaLoader* loader = s_ClipTexture != nullptr ? s_ClipTexture->loader : nullptr;
    if (loader != nullptr && loader->IsReady())
    {
        if (!routingLogged)
        {
            routingLogged = true;
            char routing[160];
            std::snprintf(routing, sizeof(routing),
                          "ClipTextureScript: audio tracks %u routed %d direct volume %.2f %.2f mute %d",
                          loader->GetNumAudioTracks(), loader->GetNumAudioTracks() > 0 && source ? 1 : 0,
                          loader->GetDirectAudioVolume(0), loader->GetDirectAudioVolume(1),
                          loader->GetDirectAudioMute(1) ? 1 : 0);
            ClipTextureLog(routing);
        }
        const avf::Time now = loader->GetCurrentTime();
        if (cv::PixelBuffer* frame = loader->CopyPixelBufferForItemTime(now))
        {
            brenic::Ref<brenic::Array<PlimoEngine::Color>> texels = brenic::NewArrayOf<PlimoEngine::Color>(64 * 32);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 64; ++x)
                {
                    // Texture rows run bottom-up; the frame's top-down.
                    const uint8_t* p = frame->baseAddress() + static_cast<size_t>(31 - y) * frame->bytesPerRow() + x * 4;
                    texels->Data()[y * 64 + x] = PlimoEngine::Color{p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, 1.0f};
                }
            frame->release();
            texture->SetPixels(texels);
            texture->Apply(false, false);
            char line[160];
            std::snprintf(line, sizeof(line), "ClipTextureScript: clip at %.3f s for presentation %llu", now.seconds(),
                          static_cast<unsigned long long>(EAGLGetLastFrame().number + 1));
            ClipTextureLog(line);
        }
        if (s_ClipTexture->ended && endedAt == 0)
            endedAt = updates;
    }
    if ((endedAt != 0 && updates >= endedAt + 2 && updates >= minimumFrames) || updates == 300)
    {
        ClipTextureLog("ClipTextureScript: quit");
        PlimoEngine::Application::Quit();
    }
}

void ClipTextureScript::OnGUI()
{
    PlimoEngine::GUI::DrawTexture(PlimoEngine::Rect::New(8, 8, 128, 64), texture);
}

void ClipTextureScript::OnDestroy()
{
    if (s_ClipTexture == nullptr)
        return;
    s_ClipTexture->loader->StopOutput();
    s_ClipTexture->loader->Release();
    PLIMO_DELETE(s_ClipTexture, kMemVideo);
    s_ClipTexture = nullptr;
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::ClipTextureScript, kPlimoPlayerTestsImage, "PlimoPlayerTests", "ClipTextureScript")
{
    d.Field("file", &PlimoPlayerTests::ClipTextureScript::file, brenic::kFieldPublic);
    d.Field("offset", &PlimoPlayerTests::ClipTextureScript::offset, brenic::kFieldPublic);
    d.Field("size", &PlimoPlayerTests::ClipTextureScript::size, brenic::kFieldPublic);
    d.Field("source", &PlimoPlayerTests::ClipTextureScript::source, brenic::kFieldPublic);
    d.Field("direct", &PlimoPlayerTests::ClipTextureScript::direct, brenic::kFieldPublic);
    d.Field("minimumFrames", &PlimoPlayerTests::ClipTextureScript::minimumFrames, brenic::kFieldPublic);
    d.Field("updates", &PlimoPlayerTests::ClipTextureScript::updates);
    d.Field("endedAt", &PlimoPlayerTests::ClipTextureScript::endedAt);
    d.Field("routingLogged", &PlimoPlayerTests::ClipTextureScript::routingLogged);
    d.Field("texture", &PlimoPlayerTests::ClipTextureScript::texture);
}
