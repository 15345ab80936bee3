/*
 * Drives an input manager through raw key, mouse and joystick writes and checks what a frame makes
 * of them. ProcessInput merges the joysticks into row 0 and then updates the axes; EndFrame drops
 * the pressed and released bits and the mouse deltas. Tests therefore write, process, read and
 * only then end the frame. Some call Update on an axis of their own to check its arithmetic
 * without the rest of the frame. Many others address the default axes by row, so they depend on
 * the order of the default list.
 */
#include "Runtime/PlayerLoop/Input/InputManager.h"

#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/PlayerLoop/Tests/PlayerLoopTestSupport.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// The test framework builds a new fixture for each test, so each starts with its own manager and
// default axes.
class InputManagerTest : public testing::Test
{
protected:
    ScopedManager<InputManager> input{kInputManager};

    // The reference points into the manager's array, so don't keep it across a resize or reset.
    // Rows follow the default table: 0 and 9 are the two "Horizontal" axes, 6 to 8 the mouse and
    // 10 the inverted joystick "Vertical".
    InputAxis& Axis(size_t row) { return input->GetAxes()[row]; }
};

// The table fills these fields by position, so their order must match its columns.
struct ExpectedDefaultAxis
{
    const char* name;
    int32_t positive, negative, altPositive, altNegative;
    float gravity, dead, sensitivity;
    bool snap, invert;
    int32_t type, axis;
};

TEST_F(InputManagerTest, NewManagerHasTheEighteenDefaultAxes)
{
    const ExpectedDefaultAxis expected[] = {
        {"Horizontal", 275, 276, 100, 97, 3, 0.001f, 3, true, false, 0, 0},
        {"Vertical", 273, 274, 119, 115, 3, 0.001f, 3, true, false, 0, 0},
        {"Fire1", 306, 0, 323, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Fire2", 308, 0, 324, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Fire3", 304, 0, 325, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Jump", 32, 0, 0, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Mouse X", 0, 0, 0, 0, 0, 0, 0.1f, false, false, 1, 0},
        {"Mouse Y", 0, 0, 0, 0, 0, 0, 0.1f, false, false, 1, 1},
        {"Mouse ScrollWheel", 0, 0, 0, 0, 0, 0, 0.1f, false, false, 1, 2},
        {"Horizontal", 0, 0, 0, 0, 0, 0.19f, 1, false, false, 2, 0},
        {"Vertical", 0, 0, 0, 0, 0, 0.19f, 1, false, true, 2, 1},
        {"Fire1", 330, 0, 0, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Fire2", 331, 0, 0, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Fire3", 332, 0, 0, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Jump", 333, 0, 0, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Submit", 13, 0, 330, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Submit", 271, 0, 32, 0, 1000, 0.001f, 1000, false, false, 0, 0},
        {"Cancel", 27, 0, 331, 0, 1000, 0.001f, 1000, false, false, 0, 0},
    };
    // Reset rebuilds the same list after the axes were changed.
    input->GetAxes().resize_initialized(2);
    // Two axes are left at this point, so a reset that appended to them would end with 20 instead
    // of 18.
    input->ResetDefaults();
    // Stops the test on a wrong count, because the loop below indexes all 18 rows.
    ASSERT_EQ(18u, input->GetAxes().size());
    for (size_t i = 0; i < 18; ++i)
    {
        const InputAxis& a = Axis(i);
        const ExpectedDefaultAxis& e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_STREQ(e.name, a.GetName().c_str());
        EXPECT_EQ(HashAxisName(e.name, std::strlen(e.name)), a.GetNameHash());
        EXPECT_EQ(e.positive, a.positiveButton);
        EXPECT_EQ(e.negative, a.negativeButton);
        EXPECT_EQ(e.altPositive, a.altPositiveButton);
        EXPECT_EQ(e.altNegative, a.altNegativeButton);
        // Exact comparison works for these floats because they are stored constants, not computed
        // results.
        EXPECT_EQ(e.gravity, a.gravity);
        EXPECT_EQ(e.dead, a.dead);
        EXPECT_EQ(e.sensitivity, a.sensitivity);
        EXPECT_EQ(e.snap, a.snap);
        EXPECT_EQ(e.invert, a.invert);
        EXPECT_EQ(e.type, a.type);
        EXPECT_EQ(e.axis, a.axis);
        EXPECT_EQ(0, a.joyNum);
        EXPECT_EQ(0u, a.descriptiveName.size());
        EXPECT_EQ(0.0f, a.value);
    }
}

TEST_F(InputManagerTest, AxisConstructionDefaults)
{
    const InputAxis axis("Throttle");
    EXPECT_STREQ("Throttle", axis.GetName().c_str());
    EXPECT_EQ(0.001f, axis.dead);
    EXPECT_EQ(0.1f, axis.sensitivity);
    EXPECT_EQ(0.0f, axis.gravity);
    EXPECT_EQ(kAxisKeyOrButton, axis.type);
    // FNV-1a of the published constants.
    EXPECT_EQ(0x811C9DC5u, HashAxisName("", 0));
    // The byte 0x61 is xored in first, turning 0x811C9DC5 into 0x811C9DA4, and the product with
    // the prime 0x01000193 is cut to 32 bits. Multiplying first would give another hash.
    EXPECT_EQ(0xE40C292Cu, HashAxisName("a", 1));
}

TEST_F(InputManagerTest, KeyBitsFollowPressesAndReleases)
{
    const int32_t key = 97;
    // Pressed and released between two frames: the frame still sees the tap.
    input->SetKeyState(key, true);
    input->SetKeyState(key, false);
    // The press counts for the whole frame, so the key still reads as held although its release
    // has already arrived.
    EXPECT_TRUE(input->GetKey(key));
    EXPECT_TRUE(input->GetKeyDown(key));
    EXPECT_TRUE(input->GetKeyUp(key));
    input->EndFrame();
    EXPECT_FALSE(input->GetKey(key));
    EXPECT_FALSE(input->GetKeyDown(key));
    EXPECT_FALSE(input->GetKeyUp(key));

    // Held over several frames: pressed only in the first; a repeated press sets nothing new.
    input->SetKeyState(key, true);
    input->SetKeyState(key, true);
    EXPECT_TRUE(input->GetKeyDown(key));
    input->EndFrame();
    // The key is still held from the last frame, so this press, like a keyboard's auto-repeat,
    // must not count as a new one.
    input->SetKeyState(key, true);
    EXPECT_TRUE(input->GetKey(key));
    EXPECT_FALSE(input->GetKeyDown(key));
    input->EndFrame();
    EXPECT_TRUE(input->GetKey(key));

    // Releasing a key that is not held sets no released bit.
    input->SetKeyState(98, false);
    EXPECT_FALSE(input->GetKeyUp(98));

    // Codes outside the table change nothing and read false.
    for (int32_t code : {-1, 570, 1 << 20})
    {
        // Valid codes run from 0 to 569, so 570 is the first one past the end.
        input->SetKeyState(code, true);
        EXPECT_FALSE(input->GetKey(code));
        EXPECT_FALSE(input->GetKeyDown(code));
        EXPECT_FALSE(input->GetKeyUp(code));
    }
    // The last code sits in the last word.
    input->SetKeyState(569, true);
    EXPECT_TRUE(input->GetKey(569));
    // The neighbouring code stays clear, which shows that only a single bit was set.
    EXPECT_FALSE(input->GetKey(568));
}

TEST_F(InputManagerTest, MouseButtonsAreKeyCodesFrom323)
{
    // Mouse buttons share the key table: button 1 is pressed through the first button's code plus
    // 1, and the button queries then see it.
    input->SetKeyState(kFirstMouseButtonCode + 1, true);
    EXPECT_TRUE(input->GetMouseButton(1));
    EXPECT_TRUE(input->GetMouseButtonDown(1));
    EXPECT_FALSE(input->GetMouseButton(0));
    for (int b : {-1, 7, 100})
        EXPECT_FALSE(InputManager::IsValidMouseButton(b)) << b;
    for (int b = 0; b < 7; ++b)
        EXPECT_TRUE(InputManager::IsValidMouseButton(b));
}

TEST_F(InputManagerTest, JoysticksMergeIntoRowZeroByGreatestMagnitude)
{
    struct Write
    {
        int32_t joystick, axis;
        float value;
    };
    struct Case
    {
        std::vector<Write> writes;
        int32_t axis;
        float merged;
    };
    const Case cases[] = {
        {{{3, 0, -0.8f}, {5, 0, 0.8f}}, 0, -0.8f},                // equal magnitude: the lower joystick
        {{{5, 0, 0.8f}, {3, 0, -0.8f}}, 0, -0.8f},                // whatever the writing order
        {{{1, 27, 0.2f}, {11, 27, -0.9f}}, 27, -0.9f},            // the last row and column
        {{{0, 4, 0.5f}}, 4, 0.5f},                                // written to row 0 directly: kept
        {{{0, 4, 0.5f}, {2, 4, -0.7f}}, 4, -0.7f},                // and merged with the joysticks
        {{{0, 4, -0.6f}, {2, 4, 0.6f}}, 4, -0.6f},                // the direct value first on equal magnitude
        {{{12, 0, 1.0f}, {-1, 0, 1.0f}, {1, 28, 1.0f}}, 0, 0.0f}, // outside the table: not written
    };
    for (const Case& c : cases)
    {
        // Clears what the last case wrote, row 0 included; otherwise its -0.8 could outweigh a
        // smaller value expected later.
        input->ResetInputState();
        for (const Write& w : c.writes)
            input->SetJoystickAxis(w.joystick, w.axis, w.value);
        // Row 0 holds the merged value only after this call; the writes alone don't merge. A zero
        // delta is enough, as merging doesn't depend on time.
        input->ProcessInput(0.0f);
        EXPECT_EQ(c.merged, input->GetJoystickAxis(0, c.axis));
        // The merge keeps holding in later frames.
        input->ProcessInput(0.0f);
        EXPECT_EQ(c.merged, input->GetJoystickAxis(0, c.axis));
    }
    // Reads outside rows 0 to 11 or axes 0 to 27 give 0, just as writes there are dropped.
    for (auto [j, a] : {std::pair{12, 0}, {-1, 0}, {0, 28}, {0, -1}})
        EXPECT_EQ(0.0f, input->GetJoystickAxis(j, a));
}

// Frames of one axis with buttons held, checking the value after each.
void ExpectFrames(InputManager& input, InputAxis& axis, float dt, const std::vector<float>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        input.ProcessInput(dt);
        EXPECT_NEAR(values[i], axis.value, 1e-5) << "frame " << i;
        // Ends the frame only after the check, so a key change made before the call acts in the
        // first frame and its pressed or released bit is gone by the second.
        input.EndFrame();
    }
}

TEST_F(InputManagerTest, KeyAxisRampsTowardsTheHeldSideAndFallsBackUnderGravity)
{
    InputAxis& horizontal = Axis(0);
    input->SetKeyState(275, true); // "right"
    // Sensitivity 3 over 0.1 seconds adds 0.3 a frame; the fourth step would reach 1.2 and is
    // limited to 1.
    ExpectFrames(*input, horizontal, 0.1f, {0.3f, 0.6f, 0.9f, 1.0f});
    input->SetKeyState(275, false);
    // Gravity 3 takes off 0.3 a frame and stops at 0, so 0.1 doesn't go on to -0.2.
    ExpectFrames(*input, horizontal, 0.1f, {0.7f, 0.4f, 0.1f, 0.0f, 0.0f});

    // The alternate button drives the same way; both sides together hold the value.
    input->SetKeyState(97, true); // "a"
    ExpectFrames(*input, horizontal, 0.1f, {-0.3f, -0.6f});
    input->SetKeyState(100, true); // "d"
    // With both sides held, neither sensitivity nor gravity moves the value, so it stays at -0.6.
    ExpectFrames(*input, horizontal, 0.1f, {-0.6f, -0.6f});
    input->SetKeyState(97, false);
    // Snap: pressing the other side from -0.6 goes to 0 first, then up.
    ExpectFrames(*input, horizontal, 0.1f, {0.0f, 0.3f});
}

TEST_F(InputManagerTest, KeyAxisWithoutSnapAddsGravityWhileCrossingZero)
{
    InputAxis axis("Steer");
    axis.positiveButton = 275;
    axis.negativeButton = 276;
    axis.sensitivity = 3;
    axis.gravity = 3;
    axis.snap = false;
    axis.value = -0.6f;
    input->SetKeyState(275, true);
    // While the value is on the opposite side, both rates apply: -0.6 + (3 + 3) * 0.1 = 0. From 0
    // on only sensitivity counts, so the next update gives 0.3.
    axis.Update(*input, 0.1f);
    EXPECT_NEAR(0.0f, axis.value, 1e-6);
    axis.Update(*input, 0.1f);
    EXPECT_NEAR(0.3f, axis.value, 1e-6);

    // Inverted: the same ramp, read negated.
    axis.value = 0;
    axis.invert = true;
    axis.Update(*input, 0.1f);
    EXPECT_NEAR(-0.3f, axis.value, 1e-6);
    input->SetKeyState(275, false);
    // The press from the start of the test is still marked as new, and a key pressed and released
    // within one frame reads as held. Ending the frame clears that, so the update below sees the
    // key up and gravity takes 3 * 0.05 = 0.15 off the 0.3.
    input->EndFrame();
    axis.Update(*input, 0.05f);
    EXPECT_NEAR(-0.15f, axis.value, 1e-6);
}

TEST_F(InputManagerTest, JoystickAxisScalesWithADeadZone)
{
    struct Case
    {
        float reading;
        float dead;
        float sensitivity;
        float expected;
    };
    // Sensitivity is applied before the dead zone, and the rest is rescaled to reach 1: (0.595 -
    // 0.19) / 0.81 = 0.5. A reading of 0.3 at sensitivity 2 counts as 0.6. Results are limited to
    // -1 and 1, and the sign is kept.
    const Case cases[] = {
        {0.19f, 0.19f, 1, 0.0f},
        {0.595f, 0.19f, 1, 0.5f},
        {1.2f, 0.19f, 1, 1.0f},
        {-0.595f, 0.19f, 1, -0.5f},
        {-3.0f, 0.19f, 1, -1.0f},
        {0.1f, 0.19f, 1, 0.0f},
        {0.3f, 0.19f, 2, (0.6f - 0.19f) / 0.81f},
        {0.99f, 1.0f, 1, 0.0f},
        {1.0f, 1.0f, 1, 1.0f},
        {-1.0f, 1.0f, 1, -1.0f},
        {0.5f, 2.0f, 1, 0.0f},
    };
    InputAxis axis("Stick");
    axis.type = kAxisJoystick;
    axis.joyNum = 2;
    axis.axis = 3;
    for (const Case& c : cases)
    {
        input->SetJoystickAxis(2, 3, c.reading);
        axis.dead = c.dead;
        axis.sensitivity = c.sensitivity;
        // The axis reads joystick 2's own row, so no ProcessInput is needed to merge first.
        axis.Update(*input, 0.1f);
        EXPECT_NEAR(c.expected, axis.value, 1e-5) << c.reading << " dead " << c.dead;
        // With a dead zone of 1, a full reading would divide 0 by 0 in the rescaling; the expected
        // result is 1.
        EXPECT_FALSE(std::isnan(axis.value));
    }

    // The default inverted "Vertical" joystick axis reads the merged row.
    input->SetJoystickAxis(4, 1, 0.595f);
    // This axis reads row 0, so joystick 4 reaches it only because the merge runs before the axes
    // update in the same call. The 0.595 becomes 0.5 and is then negated.
    input->ProcessInput(0.1f);
    EXPECT_NEAR(-0.5f, Axis(10).value, 1e-5);
}

TEST_F(InputManagerTest, MouseAxesReadTheirDeltaComponent)
{
    for (int c = 0; c < 4; ++c)
        input->SetMouseDelta(c, 10.0f * (c + 1));
    // The deltas are 10, 20, 30 and 40; at the default sensitivity of 0.1 the three mouse axes
    // read 1, 2 and 4.
    input->ProcessInput(0.1f);
    EXPECT_FLOAT_EQ(1.0f, Axis(6).value); // x
    EXPECT_FLOAT_EQ(2.0f, Axis(7).value); // y
    EXPECT_FLOAT_EQ(4.0f, Axis(8).value); // index 2 is the wheel, component 3
    InputAxis axis("Other");
    axis.type = kAxisMouseMovement;
    axis.sensitivity = 1;
    // Indices 2 and 3 are crossed: 2 reads component 3 and 3 reads component 2. Indices outside 0
    // to 3 fall back to component 3.
    for (auto [index, component] : {std::pair{0, 0}, {1, 1}, {3, 2}, {2, 3}, {9, 3}, {-4, 3}})
    {
        axis.axis = index;
        // A zero time step still gives the full delta, so mouse movement isn't scaled by frame
        // time.
        axis.Update(*input, 0);
        EXPECT_EQ(10.0f * (component + 1), axis.value) << index;
    }
    input->EndFrame();
    input->ProcessInput(0.1f);
    EXPECT_EQ(0.0f, Axis(6).value);
}

TEST_F(InputManagerTest, GetAxisReturnsTheGreatestMagnitudeOfTheName)
{
    // Values are set directly, with no ProcessInput afterwards, since an update would overwrite
    // them.
    Axis(0).value = 0.3f;
    Axis(9).value = -0.8f;
    LogCapture log;
    EXPECT_EQ(-0.8f, input->GetAxis("Horizontal"));
    EXPECT_EQ(-0.8f, input->GetAxis(core::string("Horizontal")));
    Axis(9).value = 0.3f;
    Axis(0).value = -0.3f;
    EXPECT_EQ(-0.3f, input->GetAxis("Horizontal")); // equal: the earlier axis
    // Names match by case. A name that matches no axis, or a null one, gives 0 without logging
    // anything.
    EXPECT_EQ(0.0f, input->GetAxis("horizontal"));
    EXPECT_EQ(0.0f, input->GetAxis("No Such Axis"));
    EXPECT_EQ(0.0f, input->GetAxis(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(InputManagerTest, ResetInputStateClearsEverythingButThePointerAndRequests)
{
    input->SetKeyState(32, true);
    input->SetJoystickAxis(0, 1, 0.5f);
    input->SetJoystickAxis(3, 1, 0.25f);
    input->SetMousePosition(12, 34);
    input->SetMouseDelta(0, 5);
    Axis(0).value = 0.7f;
    input->SetInputResetRequested(true);
    // A single request raises both the player and the application quit flags.
    input->RequestQuit();
    // The state is cleared through this call; the test doesn't call ResetInputState itself.
    input->CheckConsistency();
    EXPECT_FALSE(input->GetKey(32));
    EXPECT_FALSE(input->GetKeyDown(32));
    EXPECT_EQ(0.0f, Axis(0).value);
    EXPECT_EQ(0.0f, input->GetMouseDelta(0));
    EXPECT_EQ(12.0f, input->GetMousePositionX());
    EXPECT_EQ(34.0f, input->GetMousePositionY());
    // Merges once more, so a joystick value that survived in row 0 or row 3 would show up in the
    // reads below.
    input->ProcessInput(0);
    EXPECT_EQ(0.0f, input->GetJoystickAxis(0, 1));
    EXPECT_EQ(0.0f, input->GetJoystickAxis(3, 1));
    EXPECT_TRUE(input->IsInputResetRequested());
    EXPECT_TRUE(input->IsQuitPlayerRequested());
    EXPECT_TRUE(input->IsQuitApplicationRequested());
}

TEST_F(InputManagerTest, NewManagerHasNoRequestsAndTouchesDriveTheMouse)
{
    EXPECT_FALSE(input->IsQuitPlayerRequested());
    EXPECT_FALSE(input->IsQuitApplicationRequested());
    EXPECT_FALSE(input->IsInputResetRequested());
    EXPECT_TRUE(input->GetTouchesDriveMouse());
    EXPECT_EQ(input.get(), GetInputManager());
}

TEST_F(InputManagerTest, ProcessInputUsesTheFrameDelta)
{
    // Declared before the time manager, so it is destroyed after it.
    ControlledClock clock;
    ScopedManager<TimeManager> time(kTimeManager);
    time->ResetTime(true);
    clock.Advance(0.1);
    time->Update();
    clock.Advance(0.1);
    time->Update(); // a 0.02 advance after the reset
    input->SetKeyState(273, true);
    input->ProcessInput();
    // Sensitivity 3 times the time manager's delta of 0.02 gives 0.06; the 0.1 the clock moved
    // would have given 0.3.
    EXPECT_NEAR(0.06f, Axis(1).value, 1e-6);
}

TEST_F(InputManagerTest, CursorRecordKeepsTheRequestedTexture)
{
    Cursor::SetCursor(nullptr, 1, 2);
    // The pointer is taken before the second SetCursor, yet the checks through it see the new
    // values, so the record is updated in place.
    const CursorRecord* record = Cursor::GetCursorRecord();
    ASSERT_NE(nullptr, record);
    // The input manager serves as the texture argument here, since the test compares only its
    // instance ID.
    Cursor::SetCursor(input.get(), 3, 4);
    EXPECT_EQ(input->GetInstanceID(), record->requested.textureInstanceID);
    EXPECT_EQ(3.0f, record->current.hotspot[0]);
    EXPECT_EQ(4.0f, record->current.hotspot[1]);
    EXPECT_TRUE(record->changed);
}
} // namespace
