/*
 * Plays numbered sound cues by handing each clip to the next audio source in a ring, and fades the
 * scene's music. PlayCue picks the clip and PlayClip the source; nextSource carries the ring's
 * position from one call to the next, so callers share one rotation.
 */
#include "Game/Player/GameSounds.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Audio/MusicPlayer.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<GameSounds> GameSounds::instance;

Ref<GameSounds> GameSounds::get_Instance()
{
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<GameSounds>();
    return instance;
}

void GameSounds::PlayCue(int32_t cue)
{
    // The position in this array is the cue's number, so its order and length must stay in step
    // with kCueCount.
    const Ref<PE::AudioClip> clips[kCueCount] = {cue0, cue1, cue2, cue3, cue4, cue5, cue6, cue7};
    if (cue >= 0 && cue < kCueCount)
        PlayClip(clips[cue]);
}

void GameSounds::PlayClip(Ref<PE::AudioClip> clip)
{
    Ref<PE::AudioSource> source = nullptr;
    if (sources && sources->GetLength() > 0)
    {
        // The index moves before it is used: with three sources and nextSource at 0, the clips go
        // to 1, 2, 0 and so on. It also moves past a missing entry, so the next call tries another
        // source.
        nextSource = (nextSource + 1) % sources->GetLength();
        source = (*sources)[nextSource];
    }
    if (!PE::Object::op_Implicit(source))
    {
        if (!warnedNoSource)
            PE::Debug::LogWarning(brenic::Strings::FromUtf8(kNoSourceWarning), Ref<PE::Object>(this));
        // Set on the first failure and not reset here, so later failures stay silent.
        warnedNoSource = true;
        return;
    }
    source->Stop();
    source->set_clip(clip);
    source->Play();
}

void GameSounds::FadeOutMusic()
{
    if (PE::Object::op_Implicit(music))
        music->FadeOut(kMusicFadeSeconds);
}
} // namespace Marrowtide

using Marrowtide::GameSounds;
PLIMO_DESCRIBE(GameSounds, kMarrowtideImage, "", "GameSounds")
{
    d.Field("sources", &GameSounds::sources, brenic::kFieldPublic)
        .Field("cue0", &GameSounds::cue0, brenic::kFieldPublic)
        .Field("cue1", &GameSounds::cue1, brenic::kFieldPublic)
        .Field("cue2", &GameSounds::cue2, brenic::kFieldPublic)
        .Field("cue3", &GameSounds::cue3, brenic::kFieldPublic)
        .Field("cue4", &GameSounds::cue4, brenic::kFieldPublic)
        .Field("cue5", &GameSounds::cue5, brenic::kFieldPublic)
        .Field("cue6", &GameSounds::cue6, brenic::kFieldPublic)
        .Field("cue7", &GameSounds::cue7, brenic::kFieldPublic)
        .Field("music", &GameSounds::music, brenic::kFieldPublic)
        .Field("nextSource", &GameSounds::nextSource)
        .Field("warnedNoSource", &GameSounds::warnedNoSource);
    d.StaticField("instance", &GameSounds::instance);
    d.Method("PlayCue", &GameSounds::PlayCue);
    d.Method("PlayClip", &GameSounds::PlayClip);
    d.Method("FadeOutMusic", &GameSounds::FadeOutMusic);
}
