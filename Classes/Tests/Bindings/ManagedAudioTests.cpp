/*
 * Exercises audio sources, clips, the listener, mixer snapshots and audio settings through their
 * managed classes, together with the native calls that run script callbacks. Script handlers are
 * static methods registered with the class library; they note what they heard in one shared list,
 * which the tests clear before use and compare afterwards. Sample requests start on a native
 * thread, run a managed reader and copy its array into the native buffer when it succeeds. Event
 * handlers live in static state, so the tests that add them also clear them at the end.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Audio/AudioComponents.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Mixer/AudioMixer.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

// Sources, clips, the listener, settings and snapshots as game code reaches them, and the samples of
// script-made clips requested from a thread of the audio kit's kind.

using brenic::Ref;
namespace PE = PlimoEngine;

namespace AudioInterfaceTests
{
// The list is created on first use and lasts for the whole run, so a test has to clear it before
// counting on its content. It has no lock: the thread that writes to it is joined before the test
// reads it.
std::vector<std::string>& AudioHeard()
{
    static std::vector<std::string> heard;
    return heard;
}

// Readers, seeks and configuration handlers for the delegates.
class AudioScripts : public System::Object
{
    PLIMO_CLASS(AudioScripts, System::Object)
public:
    // Element i gets i * 0.5, so the expected sample follows from its position: four samples are
    // 0, 0.5, 1 and 1.5.
    static void Fill(Ref<brenic::Array<float>> data)
    {
        for (int32_t i = 0; i < data->GetLength(); ++i)
            (*data)[i] = static_cast<float>(i) * 0.5f;
    }
    // Changes the array before it raises. If the data were copied out in spite of the exception,
    // 99 would appear in the caller's buffer.
    static void Scribble(Ref<brenic::Array<float>> data)
    {
        (*data)[0] = 99.0f;
        brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "reader failed");
    }
    static void Seek(int32_t position) { AudioHeard().push_back("seek " + std::to_string(position)); }
    static void First(bool changed) { AudioHeard().push_back(std::string("first ") + (changed ? "1" : "0")); }
    static void Second(bool changed)
    {
        AudioHeard().push_back(std::string("second ") + (changed ? "1" : "0"));
    }
};

// The delegate has no target because the methods are static. The name is looked up as text, so it
// must match one registered in the class description below.
template <typename D>
Ref<D> AudioDelegate(const char* method)
{
    return brenic::NewDelegate<D>(nullptr, brenic::FindMethod(brenic::ClassOf<AudioScripts>(), method, -1));
}

// The cast relies on the object being created from T's own type record. Nothing owns the result,
// so the test that asks for an asset must destroy it.
template <typename T>
T& NewAudioAsset(const char* name)
{
    T& object = *static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
    object.SetName(name);
    return object;
}

// The argument is an untyped pointer, so the compiler cannot check that T is the managed class
// belonging to the native object; the caller has to pair them.
template <typename T>
Ref<T> AudioHandle(void* object)
{
    return Ref<T>::FromObject(static_cast<System::Object*>(Wrapper(object)));
}
} // namespace AudioInterfaceTests

PLIMO_DESCRIBE(AudioInterfaceTests::AudioScripts, kBindingTestImage, "BindingTests", "AudioScripts")
{
    d.Method("Fill", &AudioInterfaceTests::AudioScripts::Fill);
    d.Method("Scribble", &AudioInterfaceTests::AudioScripts::Scribble);
    d.Method("Seek", &AudioInterfaceTests::AudioScripts::Seek);
    d.Method("First", &AudioInterfaceTests::AudioScripts::First);
    d.Method("Second", &AudioInterfaceTests::AudioScripts::Second);
}

using namespace AudioInterfaceTests;

TEST(ManagedAudio, SourcesPlayStopLoopAndKeepTheirSettings)
{
    Ref<PE::GameObject> speaker = PE::GameObject::New(brenic::Strings::FromUtf8("Speaker"));
    Ref<PE::AudioSource> source = speaker->AddComponent<PE::AudioSource>();
    ASSERT_TRUE(static_cast<bool>(source));
    ::AudioSource& native = *static_cast<::AudioSource*>(source->m_NativeObject);
    ::AudioClip& clip = NewAudioAsset<::AudioClip>("Chime");
    clip.SetLength(2.5f);

    // Values set through the managed source are checked partly through its own getters and partly
    // on the native object, which shows that they really reach it.
    source->set_volume(0.25f);
    EXPECT_EQ(source->get_volume(), 0.25f);
    source->set_clip(AudioHandle<PE::AudioClip>(&clip));
    EXPECT_EQ(source->get_clip()->get_length(), 2.5f);
    EXPECT_EQ(source->get_time(), 0.0f);
    source->set_loop(true);
    EXPECT_TRUE(native.GetLoop());
    {
        LogCapture capture;
        // Without a running kit nothing plays, silently.
        source->Play();
        EXPECT_TRUE(capture.Entries().empty());
        EXPECT_FALSE(source->get_isPlaying());
    }
    source->Stop();
    EXPECT_FALSE(source->get_isPlaying());
    {
        LogCapture capture;
        // A delay passed to Play brings a deprecation message, while the call without one above
        // logged nothing. The count goes from 1 to 2 with the second call, so the message is given
        // per call and not once per run.
        source->Play(44100);
        EXPECT_EQ(capture.Count("Delayed playback via the optional argument of Play is deprecated. Use "
                                "PlayDelayed instead!"),
                  1);
        source->Play(22050);
        EXPECT_EQ(capture.Count("Delayed playback via the optional argument of Play is deprecated. Use "
                                "PlayDelayed instead!"),
                  2);
    }

    // Sets a known finite pitch, so that each refused value below can be seen to leave 1.5 in
    // place.
    source->set_pitch(1.5f);
    struct Case
    {
        float pitch;
        const char* warning;
    };
    const Case refused[] = {
        {std::numeric_limits<float>::infinity(),
         "Attempt to set pitch to infinite value from script ignored!"},
        {-std::numeric_limits<float>::infinity(),
         "Attempt to set pitch to infinite value from script ignored!"},
        {std::nanf(""), "Attempt to set pitch to NaN value from script ignored!"},
    };
    // Both infinities share one message and NaN has its own. They are refused with a warning and
    // raise no exception, so the script runs on.
    for (const Case& c : refused)
    {
        LogCapture capture;
        source->set_pitch(c.pitch);
        EXPECT_TRUE(capture.Contains(c.warning, kLogModeWarning)) << c.warning;
        EXPECT_EQ(native.GetPitch(), 1.5f);
    }
    // A negative pitch is finite and is accepted, so the check concerns infinity and NaN, not the
    // sign.
    source->set_pitch(-1.0f);
    EXPECT_EQ(native.GetPitch(), -1.0f);
    // Null is a valid clip: it clears the source's clip and raises nothing.
    source->set_clip(nullptr);
    EXPECT_EQ(source->get_clip(), nullptr);

    // Destroying the game object takes its source with it, while the managed source stays
    // reachable. A method, a getter and a setter are tried, and all three raise in the same way.
    PE::Object::DestroyImmediate(speaker);
    for (const Raised& raised : {RaisedBy([&] { source->Play(); }), RaisedBy([&] { source->get_volume(); }),
                                 RaisedBy([&] { source->set_loop(false); })})
    {
        EXPECT_EQ(raised.type, "System.NullReferenceException");
        EXPECT_EQ(raised.message, "");
    }
    // The clip is an asset of its own and does not go with the game object that used it.
    DestroyImmediate(&clip);
}

TEST(ManagedAudio, ListenerVolumeSnapshotsAndConfigurationChanges)
{
    PE::AudioListener::set_volume(0.5f);
    // The manager may be absent, and setting the volume must work then too, so its value is
    // compared only when there is one.
    if (AudioManager* manager = GetAudioManagerPtr())
    {
        EXPECT_EQ(manager->GetVolume(), 0.5f);
    }
    // The volume is global, so it is set to 1 again before other tests run.
    PE::AudioListener::set_volume(1.0f);

    AudioMixer& mixer = NewAudioAsset<AudioMixer>("Mixer");
    AudioMixerSnapshot& snapshot = NewAudioAsset<AudioMixerSnapshot>("Calm");
    snapshot.SetAudioMixer(&mixer);
    Ref<PE::Audio::AudioMixerSnapshot> calm = AudioHandle<PE::Audio::AudioMixerSnapshot>(&snapshot);
    EXPECT_EQ(RaisedBy([&] { calm->TransitionTo(0.5f); }).type, "");
    // The handle calm outlives its snapshot, and the same call that worked before now raises. The
    // mixer is destroyed after the snapshot that refers to it.
    DestroyImmediate(&snapshot);
    EXPECT_EQ(RaisedBy([&] { calm->TransitionTo(0.5f); }).type, "System.NullReferenceException");
    DestroyImmediate(&mixer);

    typedef PE::AudioSettings::AudioConfigurationChangeHandler Handler;
    AudioHeard().clear();
    // Raising the event with no handler is allowed and does nothing.
    PE::AudioSettings::InvokeOnAudioConfigurationChanged(true);
    EXPECT_TRUE(AudioHeard().empty());
    // This delegate is kept in a variable because the same one is handed over again for removal
    // later.
    Ref<Handler> first = AudioDelegate<Handler>("First");
    PE::AudioSettings::add_OnAudioConfigurationChanged(first);
    PE::AudioSettings::add_OnAudioConfigurationChanged(AudioDelegate<Handler>("Second"));
    PE::AudioSettings::InvokeOnAudioConfigurationChanged(true);
    PE::AudioSettings::remove_OnAudioConfigurationChanged(first);
    PE::AudioSettings::InvokeOnAudioConfigurationChanged(false);
    // Handlers run in the order they were added. The second notice, sent after the first handler
    // was removed, reaches Second alone and carries false.
    const std::vector<std::string> expected = {"first 1", "second 1", "second 0"};
    EXPECT_EQ(AudioHeard(), expected);
    PE::AudioSettings::OnAudioConfigurationChanged = nullptr;
}

TEST(ManagedAudio, ScriptSamplesAreReadOnAnAudioThread)
{
    typedef PE::AudioClip::PCMReaderCallback Reader;
    typedef PE::AudioClip::PCMSetPositionCallback Seeker;
    ::AudioClip& clip = NewAudioAsset<::AudioClip>("Generated");
    // Script callbacks are served only for a legacy clip; the end of the test shows the refusal
    // for the other kind.
    clip.SetLegacy(true);
    Ref<PE::AudioClip> managed = AudioHandle<PE::AudioClip>(&clip);

    // Without callbacks the entry points touch nothing.
    Ref<brenic::Array<float>> untouched = brenic::NewArrayOf<float>(3);
    (*untouched)[1] = 7.0f;
    managed->InvokePCMReaderCallback_Internal(untouched);
    managed->InvokePCMSetPositionCallback_Internal(5);
    EXPECT_EQ((*untouched)[1], 7.0f);

    // The delegates are set on the managed clip while the requests below go to the native one,
    // which has to find its way back to them.
    managed->m_PCMReaderCallback = AudioDelegate<Reader>("Fill");
    managed->m_PCMSetPositionCallback = AudioDelegate<Seeker>("Seek");
    AudioHeard().clear();
    // The kit's thread has never run managed code; a trailing part of a sample is left alone.
    unsigned char buffer[4 * 4 + 2];
    // The 18 bytes hold four floats of 4 bytes and 2 bytes over. The pattern 0xAB makes it visible
    // that bytes 16 and 17 are not written.
    std::memset(buffer, 0xAB, sizeof buffer);
    bool copied = false;
    std::thread kit(
        [&]
        {
            copied = clip.ScriptPCMReadCallback(buffer, sizeof buffer);
            clip.ScriptPCMSetPositionCallback(4410);
        });
    // The thread uses copied, buffer and clip by reference, so it must end before they are read
    // here and before they go out of scope.
    kit.join();
    EXPECT_TRUE(copied);
    for (int i = 0; i < 4; ++i)
    {
        float sample;
        // The buffer is made of bytes and need not be aligned for a float, so each sample is
        // copied out and not read through a cast pointer.
        std::memcpy(&sample, buffer + i * 4, sizeof sample);
        EXPECT_EQ(sample, static_cast<float>(i) * 0.5f) << i;
    }
    EXPECT_EQ(buffer[16], 0xAB);
    EXPECT_EQ(buffer[17], 0xAB);
    EXPECT_EQ(AudioHeard(), std::vector<std::string>{"seek 4410"});

    // A reader that raises leaves the kit's buffer as it was; the next request goes through again. (The
    // player's build makes escaping script exceptions fatal; here they are only logged.)
    managed->m_PCMReaderCallback = AudioDelegate<Reader>("Scribble");
    float samples[8];
    std::fill(std::begin(samples), std::end(samples), -1.0f);
    {
        // The setting is saved and changed before the thread starts, then restored before the
        // checks. A failed ASSERT_EQ leaves the test at once, so restoring it after them could be
        // skipped.
        const bool fatal = Scripting::AreScriptExceptionsFatal();
        Scripting::OverrideFatalScriptExceptions(false);
        LogCapture capture;
        std::thread failing([&] { copied = clip.ScriptPCMReadCallback(samples, sizeof samples); });
        failing.join();
        Scripting::OverrideFatalScriptExceptions(fatal);
        // copied was still true from the earlier request, so false here must come from the failing
        // one.
        EXPECT_FALSE(copied);
        const std::vector<LogCapture::Entry> entries = capture.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_NE(entries[0].message.find("reader failed"), std::string::npos);
        // The log entry carries the clip's identifier, so the message can be traced to the clip
        // whose reader raised.
        EXPECT_EQ(entries[0].instanceID, clip.GetInstanceID());
    }
    for (float sample : samples)
        EXPECT_EQ(sample, -1.0f);
    managed->m_PCMReaderCallback = AudioDelegate<Reader>("Fill");
    std::thread again([&] { copied = clip.ScriptPCMReadCallback(samples, sizeof samples); });
    again.join();
    EXPECT_TRUE(copied);
    // Eight floats were requested, and the last one is 7 * 0.5 = 3.5. The failed request has not
    // disabled the clip.
    EXPECT_EQ(samples[7], 3.5f);

    // A clip of the other kind says so and reads nothing.
    clip.SetLegacy(false);
    {
        LogCapture capture;
        EXPECT_FALSE(clip.ScriptPCMReadCallback(samples, sizeof samples));
        clip.ScriptPCMSetPositionCallback(1);
        EXPECT_EQ(capture.Count("Trying to call AudioClip::ScriptPCMReadCallback(void*, unsigned int) on "
                                "non-legacy AudioClip!"),
                  1);
        EXPECT_EQ(capture.Count("Trying to call AudioClip::ScriptPCMSetPositionCallback(int) on non-legacy "
                                "AudioClip!"),
                  1);
    }
    DestroyImmediate(&clip);
}

namespace AudioInterfaceTests
{
// The handler receives nothing but a boolean, so it finds the manager here. The variable must be
// set before the notice is sent and cleared before the manager is destroyed.
AudioManager* s_NotifyingManager = nullptr;

// A handler that changes the configuration again from inside the notice.
class Reconfigure : public System::Object
{
    PLIMO_CLASS(Reconfigure, System::Object)
public:
    // Passes on the opposite value, so outer and inner notices can be told apart in the list. The
    // handler has no stop of its own and depends on the manager to end the recursion.
    static void Again(bool changed)
    {
        AudioHeard().push_back(std::string("again ") + (changed ? "1" : "0"));
        s_NotifyingManager->NotifyConfigurationChanged(!changed);
    }
};
} // namespace AudioInterfaceTests

PLIMO_DESCRIBE(AudioInterfaceTests::Reconfigure, kBindingTestImage, "BindingTests", "Reconfigure")
{
    d.Method("Again", &AudioInterfaceTests::Reconfigure::Again);
}

TEST(ManagedAudio, ConfigurationChangesReachScriptsTwoNoticesDeep)
{
    typedef PE::AudioSettings::AudioConfigurationChangeHandler Handler;
    AudioManager& manager = NewAudioAsset<AudioManager>("Audio");
    s_NotifyingManager = &manager;
    // Marks a change as pending by hand, so the end of the notice can be seen to clear the mark.
    manager.SetConfigurationChangePending();
    AudioHeard().clear();
    PE::AudioSettings::add_OnAudioConfigurationChanged(brenic::NewDelegate<Handler>(
        nullptr, brenic::FindMethod(brenic::ClassOf<Reconfigure>(), "Again", -1)));
    {
        LogCapture capture;
        // The first notice gives "again 1", and the handler sends a second one, which gives "again
        // 0". The third, sent from there, is refused with the message and does not reach the
        // handler. That makes two entries and one message.
        manager.NotifyConfigurationChanged(true);
        EXPECT_EQ(capture.Count("It appears that OnAudioConfigurationChanged is being called recursively and "
                                "therefore the calls have been aborted after two recursions. Use the "
                                "deviceWasChanged argument to only call AudioSettings.SetConfiguration in "
                                "response to device changes."),
                  1);
    }
    const std::vector<std::string> expected = {"again 1", "again 0"};
    EXPECT_EQ(AudioHeard(), expected);
    EXPECT_FALSE(manager.IsConfigurationChangePending());
    // Back at the top: the next change is told again.
    AudioHeard().clear();
    // The recursive handler is dropped first, so the next notice reaches First alone and is not
    // sent on.
    PE::AudioSettings::OnAudioConfigurationChanged = nullptr;
    PE::AudioSettings::add_OnAudioConfigurationChanged(AudioDelegate<Handler>("First"));
    manager.NotifyConfigurationChanged(false);
    EXPECT_EQ(AudioHeard(), std::vector<std::string>{"first 0"});
    // The event and the variable are cleared before the manager is destroyed, so no handler left
    // behind can reach it afterwards.
    PE::AudioSettings::OnAudioConfigurationChanged = nullptr;
    s_NotifyingManager = nullptr;
    DestroyImmediate(&manager);
}
