/*
 * Polls the encounter manager and the music player in each Update and logs only differences from
 * what it last saw. The two halves are independent, each with its own remembered value: a mode
 * number for the encounter, a line of text for the music.
 */
#include "Game/Audio/MusicPlayer.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/EncounterManager.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Writes, with its frame, each change of the encounter's mode and of what the game's music player plays.
class MusicLog : public PE::MonoBehaviour
{
    PLIMO_CLASS(MusicLog, PE::MonoBehaviour)
public:
    // Starting at -1 lets a first mode of 0 count as a change and be written.
    void Ctor() { encounterMode = -1; }

private:
    void Update()
    {
        const std::string frame = std::to_string(PE::Time::get_frameCount());
        Ref<M::EncounterManager> encounter = M::EncounterManager::get_Instance();
        if (PE::Object::op_Implicit(encounter) && encounter->get_Mode() != encounterMode)
        {
            encounterMode = encounter->get_Mode();
            LogLine("Encounter mode " + std::to_string(encounterMode) + " in frame " + frame);
        }
        Ref<M::MusicPlayer> music = M::MusicPlayer::get_Instance();
        // Leaving here is harmless to the encounter check only because that check has already run.
        if (!PE::Object::op_Implicit(music))
            return;
        Ref<PE::AudioClip> clip = music->source->get_clip();
        const std::string playing =
            PE::Object::op_Implicit(clip) ? brenic::Strings::ToUtf8(clip->get_name()).c_str() : "nothing";
        // Mode and clip share one string, so a change in either writes both, as in "mode 2 clip
        // nothing". The frame number stays out of it, since it would make every frame look like a
        // change. The same clip starting again in the same mode writes nothing.
        const std::string now = "mode " + std::to_string(music->get_Mode()) + " clip " + playing;
        if (now == brenic::Strings::ToUtf8(last).c_str())
            return;
        last = brenic::Strings::FromUtf8(now.c_str());
        LogLine("Music " + now + " in frame " + frame);
    }

    int32_t encounterMode;
    Ref<System::String> last;

    friend struct brenic::Describe<MusicLog>;
};

PLIMO_DESCRIBE(MusicLog, kMarrowtideTestsImage, "", "MusicLog")
{
    d.Field("encounterMode", &MusicLog::encounterMode).Field("last", &MusicLog::last);
}
