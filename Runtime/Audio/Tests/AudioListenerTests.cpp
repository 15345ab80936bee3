#include "Platform/AudioKit/AudioKitState.h"
#include "Runtime/Audio/Filters/AudioCustomFilter.h"
#include "Runtime/Audio/Scripting/AudioScriptCalls.h"
#include "Runtime/Audio/Tests/AudioSourceFixture.h"
#include "Runtime/Core/Testing/LogCapture.h"

#include <gtest/gtest.h>

// The listener's per-frame push of listener 0 to the kit, and its script filters' place in the chain.

namespace
{
class AudioListenerKit : public soundtests::AudioSourceKit
{
protected:
    const audiokit::Vector& KitListener(int part) { return Kit().State().listener[part]; }
};

void ExpectVector(const audiokit::Vector& actual, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
}

// Still: velocity 0; 1 unit in a frame of 0.02 s: 50 units per second. Position and velocity reach the
// kit as listener 0, with the transform's forward and up.
TEST_F(AudioListenerKit, TheListenerSendsItsPlaceAndVelocityEveryFrame)
{
    AudioListener& listener = NewListener(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Manager->GetFirstListener(), &listener);
    Frame();
    ExpectVector(KitListener(0), 2.0f, 0.0f, 0.0f);
    ExpectVector(KitListener(1), 0.0f, 0.0f, 0.0f);
    ExpectVector(KitListener(2), 0.0f, 0.0f, 1.0f);
    ExpectVector(KitListener(3), 0.0f, 1.0f, 0.0f);
    MoveTo(listener, Vector3f(3.0f, 0.0f, 0.0f));
    Frame();
    ExpectVector(KitListener(0), 3.0f, 0.0f, 0.0f);
    ExpectVector(KitListener(1), 50.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(listener.GetVelocity().x, 50.0f);
    Frame();
    ExpectVector(KitListener(1), 0.0f, 0.0f, 0.0f);

    // Disabled: out of the list, the kit keeps what it had last.
    listener.SetEnabled(false);
    EXPECT_EQ(m_Manager->GetFirstListener(), nullptr);
    MoveTo(listener, Vector3f(9.0f, 0.0f, 0.0f));
    Frame();
    ExpectVector(KitListener(0), 3.0f, 0.0f, 0.0f);
}

// A transform scaled to 0 has no direction: forward and up go to the kit as zero vectors.
TEST_F(AudioListenerKit, AZeroScaledListenerSendsZeroForwardAndUp)
{
    AudioListener& listener = NewListener();
    listener.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
    Frame();
    ExpectVector(KitListener(2), 0.0f, 0.0f, 0.0f);
    ExpectVector(KitListener(3), 0.0f, 0.0f, 0.0f);
}
} // namespace

namespace
{
// Stands in for the scripting bridge: the one component given filters through its unit.
Object* s_FilteringComponent = nullptr;
AudioCustomFilter* s_Filter = nullptr;
audiokit::DSP* FilterOf(Object& component, bool create)
{
    if (&component != s_FilteringComponent)
        return nullptr;
    return create ? s_Filter->GetOrCreateDSP() : s_Filter->GetDSP();
}

class AudioListenerFilters : public AudioListenerKit
{
protected:
    void SetUp() override
    {
        AudioListenerKit::SetUp();
        m_Previous = GetAudioScriptCalls();
        AudioScriptCalls calls = m_Previous;
        calls.componentFilterDSP = &FilterOf;
        SetAudioScriptCalls(calls);
    }
    void TearDown() override
    {
        SetAudioScriptCalls(m_Previous);
        s_FilteringComponent = nullptr;
        AudioListenerKit::TearDown();
    }
    audiokit::DSP* FirstUnitOfIgnoreVolume()
    {
        audiokit::DSP* head = nullptr;
        audiokit::DSP* first = nullptr;
        m_Manager->GetChannelGroup_FX_IgnoreVolume()->getDSPHead(&head);
        head->getInput(0, &first, nullptr);
        return first;
    }
    AudioScriptCalls m_Previous;
};

// The listener's script filter sits at the top of "FX_IgnoreVol", and is put there again when the kit
// reloads; a filter a source plays directly stays with the source and the listener warns.
TEST_F(AudioListenerFilters, TheListenersFiltersJoinTheChainAndFollowAReload)
{
    GameObject& gameObject = NewGameObject("Ears", Vector3f(0.0f, 0.0f, 0.0f));
    AudioCustomFilter filter(gameObject.QueryComponent<Transform>());
    s_Filter = &filter;
    s_FilteringComponent = gameObject.QueryComponent<Transform>();
    AudioListener& listener =
        *static_cast<AudioListener*>(AddComponent(gameObject, AudioListener::GetClassTypeRecord()));
    ASSERT_NE(filter.GetDSP(), nullptr);
    EXPECT_EQ(FirstUnitOfIgnoreVolume(), filter.GetDSP());
    EXPECT_EQ(filter.m_Listener, &listener);

    m_Manager->ReloadFMOD();
    ASSERT_NE(filter.GetDSP(), nullptr);
    EXPECT_EQ(FirstUnitOfIgnoreVolume(), filter.GetDSP());

    AudioSource& source = NewSource();
    filter.m_Listener = nullptr;
    filter.m_PlayingSource = &source;
    filter.GetDSP()->remove();
    LogCapture capture;
    listener.ApplyFilters();
    EXPECT_EQ(
        capture.Count("GameObject has both an AudioSource and an AudioListener attached. While built-in "
                      "filters like lowpass are instantiated separately, the custom script DSP filter "
                      "components may only be used by either the AudioSource or AudioListener at a time. In "
                      "this case it was attached to the AudioListener first, so it remains connected to "
                      "this."),
        1);
    EXPECT_NE(FirstUnitOfIgnoreVolume(), filter.GetDSP());
    EXPECT_EQ(filter.m_Listener, nullptr);
    filter.m_PlayingSource = nullptr;
    listener.SetEnabled(false);
}
} // namespace
