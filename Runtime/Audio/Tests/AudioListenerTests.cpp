#include "Platform/AudioKit/AudioKitState.h"
#include "Runtime/Audio/Tests/AudioSourceFixture.h"

#include <gtest/gtest.h>

// The listener's per-frame push of listener 0 to the kit.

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
