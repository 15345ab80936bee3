/*
 * Gathers accelerometer, motion, location, heading and game controller input into static state
 * that the rest of the engine reads. Accelerometer samples arrive through a handler, are turned to
 * the content orientation and are buffered per frame under a mutex, and the readers copy them out
 * under the same mutex. Game controllers are polled instead: each poll clears the combined
 * buttons, visits every controller, then sends the combined result to the input manager. Vectors,
 * attitudes and headings are remapped by the main view's content orientation, so they follow the
 * picture and not the device.
 */
#include "Classes/UI/Sensors.h"

#include "Classes/UI/PlimoView.h"
#include "Platform/CoreLocation/CoreLocation.h"
#include "Platform/CoreMotion/CoreMotion.h"
#include "Platform/GameController/GameController.h"
#include "Platform/Touch/TouchTable.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/Input/KeyNames.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
const bool kRemapToContentOrientation = true;
bool s_GyroEnabled = false;
const float kGyroUpdateInterval = 0.0f;
cm::MotionManager* s_MotionManager = nullptr;

// The accelerometer's handler runs on its queue's thread.
Mutex& AccelerometerMutex()
{
    // A local static is built on first use, and C++ makes that safe between threads. It guards the
    // event buffer, its count and frame, the latest acceleration and the last timestamp below.
    static Mutex s_Mutex;
    return s_Mutex;
}
AccelerationEvent s_Events[kMaxAccelerationEvents];
uint32_t s_EventCount = 0;
float s_Acceleration[3] = {0, 0, 0};
double s_LastTimestamp = 0.0;
uint32_t s_EventFrame = 0;

// The attitude is a quaternion in x, y, z, w order, so the final 1 makes it the identity.
DeviceMotionState s_Motion = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}};
LocationState s_Location = {};

// One button number merged over all joysticks: pressed when at least one of them holds it.
struct AggregatedButton
{
    int32_t keyCode;
    bool pressed;
};
AggregatedButton s_Buttons[kAggregatedJoystickButtons];
bool s_ControllersLookedUp = false;
gc::ControllerClass* s_ControllerClass = nullptr;
// Flipped by TogglePause and cleared by the next poll, so a pause press shows as button 0 held for
// one poll. Only the first four controllers have a flag.
bool s_PauseFlags[4] = {false, false, false, false};
float s_ControllerAttitude[4] = {0, 0, 0, 1};
double s_ControllerAttitudeTime = 0.0;

int32_t ContentOrientation()
{
    return kRemapToContentOrientation ? AppContentOrientation() : 0;
}

void AccelerometerHandler(const cm::Acceleration& sample, void*)
{
    float xy[2] = {static_cast<float>(sample.x), static_cast<float>(sample.y)};
    // Turning the content rotates about the z axis, so z is passed on as it came.
    RemapToContentOrientation(ContentOrientation(), xy);
    AddAccelerationEvent(xy[0], xy[1], static_cast<float>(sample.z), sample.timestamp);
}

void TogglePause(gc::Controller* controller, void*)
{
    if (s_ControllerClass == nullptr)
        return;
    // The handler is given just the controller, so its slot is found by comparing pointers. A
    // controller past the fourth matches nothing and is ignored.
    for (size_t i = 0; i < s_ControllerClass->controllerCount() && i < 4; ++i)
        if (s_ControllerClass->controller(i) == controller)
            s_PauseFlags[i] = !s_PauseFlags[i];
}

void ReportButton(InputManager* input, int32_t joystick, int32_t button, const gc::ButtonInput& state)
{
    // A button is reported twice: as a pressed or released key, and with its analogue value on the
    // axis that has the same number.
    ReportAggregatedJoystickButton(joystick, button, state.pressed);
    if (input != nullptr)
        input->SetJoystickAxis(joystick, button, state.value);
}

void ReportDirectionButtons(InputManager* input, int32_t joystick, const gc::DirectionPad& pad)
{
    ReportButton(input, joystick, 4, pad.up);
    ReportButton(input, joystick, 5, pad.right);
    ReportButton(input, joystick, 6, pad.down);
    ReportButton(input, joystick, 7, pad.left);
}

void SetAxis(InputManager* input, int32_t joystick, int32_t axis, float value)
{
    if (input != nullptr)
        input->SetJoystickAxis(joystick, axis, value);
}

void PollController(InputManager* input, gc::Controller& controller, size_t index)
{
    // Joystick numbers start at 1, so the controller at index 0 shows up as "joystick 1 button 14"
    // and so on.
    const int32_t joystick = static_cast<int32_t>(index) + 1;
    // Checked on each poll, so a newly connected controller gets the handler the first time it is
    // seen, and a handler already there is kept.
    if (controller.pausedHandler == nullptr)
        controller.pausedHandler = &TogglePause;
    // The extended profile is preferred because it has thumbsticks and triggers. The basic one is
    // used only without it, and there the direction pad drives axes 0 and 1 as well as its four
    // buttons.
    if (const gc::ExtendedGamepad* pad = controller.extendedGamepad())
    {
        SetAxis(input, joystick, 0, pad->leftThumbstick.x);
        // The kit's y grows upwards while this axis grows downwards, so a stick pushed fully up
        // reports -1.
        SetAxis(input, joystick, 1, -pad->leftThumbstick.y);
        SetAxis(input, joystick, 2, pad->rightThumbstick.x);
        SetAxis(input, joystick, 3, -pad->rightThumbstick.y);
        ReportDirectionButtons(input, joystick, pad->dpad);
        ReportButton(input, joystick, 14, pad->buttonA);
        ReportButton(input, joystick, 13, pad->buttonB);
        ReportButton(input, joystick, 12, pad->buttonY);
        ReportButton(input, joystick, 15, pad->buttonX);
        ReportButton(input, joystick, 8, pad->leftShoulder);
        ReportButton(input, joystick, 9, pad->rightShoulder);
        ReportButton(input, joystick, 10, pad->leftTrigger);
        ReportButton(input, joystick, 11, pad->rightTrigger);
    }
    else if (const gc::Gamepad* basic = controller.gamepad())
    {
        SetAxis(input, joystick, 0, basic->dpad.x);
        SetAxis(input, joystick, 1, -basic->dpad.y);
        ReportDirectionButtons(input, joystick, basic->dpad);
        ReportButton(input, joystick, 14, basic->buttonA);
        ReportButton(input, joystick, 13, basic->buttonB);
        ReportButton(input, joystick, 12, basic->buttonY);
        ReportButton(input, joystick, 15, basic->buttonX);
        ReportButton(input, joystick, 8, basic->leftShoulder);
        ReportButton(input, joystick, 9, basic->rightShoulder);
    }
    if (const gc::Motion* motion = controller.motion())
    {
        static const float kDown[3] = {0, 0, -1};
        // The attitude is the turn that takes measured gravity to straight down; gravity of (0, 0,
        // -1) gives the identity.
        RotationBetweenVectors(motion->gravity, kDown, s_ControllerAttitude);
        s_ControllerAttitudeTime = static_cast<double>(std::time(nullptr)) - 978307200.0;
        for (int i = 0; i < 3; ++i)
        {
            SetAxis(input, joystick, 15 + i, motion->gravity[i]);
            SetAxis(input, joystick, 18 + i, motion->userAcceleration[i]);
            SetAxis(input, joystick, 21 + i, motion->rotationRate[i]);
        }
        for (int i = 0; i < 4; ++i)
            SetAxis(input, joystick, 24 + i, s_ControllerAttitude[i]);
    }
    const bool paused = index < 4 && s_PauseFlags[index];
    // Reported even when not paused, so the key is released again on the poll after the press.
    ReportAggregatedJoystickButton(joystick, 0, paused);
    if (index < 4)
        s_PauseFlags[index] = false;
}

void Normalize(float* v, int count)
{
    float length = 0.0f;
    for (int i = 0; i < count; ++i)
        length += v[i] * v[i];
    length = std::sqrt(length);
    // A zero vector is left unchanged, which avoids dividing by zero.
    if (length > 0.0f)
        for (int i = 0; i < count; ++i)
            v[i] /= length;
}
} // namespace

void RegisterPlatformFeatures()
{
    s_GyroEnabled = false;
}

void StartMotionSensors()
{
    // Only the call that creates the manager starts the accelerometer. Repeated calls go no
    // further than the gyro part, so the handler is not installed twice.
    const bool made = s_MotionManager == nullptr;
    if (made)
        s_MotionManager = PLIMO_NEW(cm::MotionManager, kMemDefault)();
    if (s_GyroEnabled)
    {
        if (s_MotionManager->gyroAvailable())
            s_MotionManager->startGyroUpdates(kGyroUpdateInterval);
        if (s_MotionManager->deviceMotionAvailable())
            s_MotionManager->startDeviceMotionUpdates(kGyroUpdateInterval);
    }
    if (!made)
        return;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const int32_t frequency = settings != nullptr ? settings->accelerometerFrequency : 0;
    // The setting is a rate per second and the manager wants an interval: 50 becomes 0.02 seconds.
    // A rate of 0, or no settings at all, leaves the accelerometer off.
    if (s_MotionManager->accelerometerAvailable() && frequency > 0)
        s_MotionManager->startAccelerometerUpdates(1.0 / frequency, &AccelerometerHandler, nullptr);
}

void StopMotionSensors()
{
    if (s_MotionManager == nullptr)
        return;
    // Updates are stopped before the manager is deleted. Setting the pointer to null afterwards
    // lets the next StartMotionSensors create a new manager and start the accelerometer again.
    s_MotionManager->stopAll();
    PLIMO_DELETE(s_MotionManager, kMemDefault);
    s_MotionManager = nullptr;
}

cm::MotionManager* GetMotionManagerForTests()
{
    return s_MotionManager;
}

void SampleDeviceMotion()
{
    // No sensor gives data here: zero vectors and the identity attitude, turned as the content is.
    DeviceMotionState state = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}};
    // Read once, so the vectors and the attitude are all turned by the same orientation.
    const int32_t orientation = ContentOrientation();
    for (float* vector : {state.gyroRotationRate, state.rotationRate, state.userAcceleration, state.gravity})
        RemapToContentOrientation(orientation, vector);
    // A quaternion can't be turned by swapping components as the vectors are, so it has its own
    // function.
    RemapAttitude(orientation, state.attitude);
    s_Motion = state;
}

const DeviceMotionState& GetDeviceMotionState()
{
    return s_Motion;
}

void AddAccelerationEvent(float x, float y, float z, double timestamp)
{
    Mutex::AutoLock lock(AccelerometerMutex());
    const uint32_t frame = GetTouchFrameCounter();
    // The first sample of a new frame discards those of the earlier one. Nothing is dropped when
    // the frame merely advances, so older events stay readable until another sample or
    // ClearAccelerationEvents.
    if (s_EventFrame != frame)
    {
        s_EventCount = 0;
        s_Acceleration[0] = s_Acceleration[1] = s_Acceleration[2] = 0.0f;
    }
    // When the buffer is full the sample is not queued, but it still becomes the current
    // acceleration and the base of the next time difference.
    if (s_EventCount < kMaxAccelerationEvents)
    {
        // Time since the previous sample, also across frames: 10.00 followed by 10.02 gives about
        // 0.02. The very first sample has no predecessor and gets 0.
        const float deltaTime =
            s_LastTimestamp > 0.0 ? static_cast<float>(timestamp - s_LastTimestamp) : 0.0f;
        s_Events[s_EventCount++] = {x, y, z, deltaTime};
    }
    s_Acceleration[0] = x;
    s_Acceleration[1] = y;
    s_Acceleration[2] = z;
    s_LastTimestamp = timestamp;
    s_EventFrame = frame;
}

void ClearAccelerationEvents()
{
    Mutex::AutoLock lock(AccelerometerMutex());
    // The last timestamp is kept, so the next event still measures its time from the last sample
    // received.
    s_EventCount = 0;
    s_Acceleration[0] = s_Acceleration[1] = s_Acceleration[2] = 0.0f;
}

uint32_t GetAccelerationEvents(AccelerationEvent* events, uint32_t capacity)
{
    Mutex::AutoLock lock(AccelerometerMutex());
    // Copies no more than fits, oldest first. The events stay in the buffer, so a second call can
    // return the same ones.
    const uint32_t count = s_EventCount < capacity ? s_EventCount : capacity;
    std::memcpy(events, s_Events, count * sizeof(AccelerationEvent));
    return count;
}

void GetCurrentAcceleration(float* xyz)
{
    Mutex::AutoLock lock(AccelerometerMutex());
    // The caller's array must have room for three floats.
    std::memcpy(xyz, s_Acceleration, sizeof(s_Acceleration));
}

bool IsGyroAvailable()
{
    // False before StartMotionSensors and after StopMotionSensors, whatever the hardware has.
    return s_MotionManager != nullptr && s_MotionManager->gyroAvailable();
}

bool IsHeadingAvailable()
{
    return cl::HeadingAvailable();
}

void PollGameControllers()
{
    if (!s_ControllersLookedUp)
    {
        // Set before the lookup, so a class that can't be found is not searched for on every poll.
        s_ControllersLookedUp = true;
        s_ControllerClass =
            gc::LoadControllerClass("/System/Library/Frameworks/GameController.framework", "GCController");
        char name[32];
        for (int i = 0; i < kAggregatedJoystickButtons; ++i)
        {
            std::snprintf(name, sizeof(name), "joystick button %d", i);
            // Key codes are looked up by name once here and reused by the loop at the end of each
            // poll.
            s_Buttons[i].keyCode = KeyNameToCode(name);
        }
    }
    // ReportAggregatedJoystickButton can only turn these on, so without this reset a button would
    // stay pressed after its release.
    for (AggregatedButton& button : s_Buttons)
        button.pressed = false;
    InputManager* input = GetInputManager();
    if (s_ControllerClass != nullptr)
        for (size_t i = 0; i < s_ControllerClass->controllerCount(); ++i)
            if (gc::Controller* controller = s_ControllerClass->controller(i))
                PollController(input, *controller, i);
    if (input == nullptr)
        return;
    // Sent after all controllers have reported. If one holds button 14 and the next does not, the
    // combined key still ends up pressed.
    for (const AggregatedButton& button : s_Buttons)
        input->SetKeyState(button.keyCode, button.pressed);
}

void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed)
{
    char name[48];
    // The key of the single joystick, such as "joystick 2 button 14", is set at once; the combined
    // key waits for the end of the poll.
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    if (InputManager* input = GetInputManager())
        input->SetKeyState(KeyNameToCode(name), pressed);
    // Numbers outside the table have no combined button. Because each poll starts by clearing the
    // table, only reports made during a poll reach the combined keys.
    if (button >= 0 && button < kAggregatedJoystickButtons)
        s_Buttons[button].pressed = s_Buttons[button].pressed || pressed;
}

void ResetGameControllersForTests()
{
    // Makes the next poll repeat the class lookup and the key code setup.
    s_ControllersLookedUp = false;
    s_ControllerClass = nullptr;
    for (bool& flag : s_PauseFlags)
        flag = false;
}

void RemapToContentOrientation(int32_t orientation, float* xy)
{
    // Both values are copied first, since each result is needed from the other's old value.
    // Callers may pass longer vectors; elements after the second are not touched.
    const float x = xy[0];
    const float y = xy[1];
    switch (orientation)
    {
    case 2:
        xy[0] = -x;
        xy[1] = -y;
        break;
    case 3:
        // A plus quarter turn: (1, 0) becomes (0, 1). Orientation 4 turns the other way and gives
        // (0, -1).
        xy[0] = -y;
        xy[1] = x;
        break;
    case 4:
        xy[0] = y;
        xy[1] = -x;
        break;
    default:
        break;
    }
}

void RemapAttitude(int32_t orientation, float* q)
{
    // Turns about the z axis as x, y, z, w, for orientations 2, 3 and 4: a half turn, a minus
    // quarter and a plus quarter. A quaternion and its negative are the same rotation, so the
    // negative w values are valid.
    static const float kTurns[3][4] = {
        {0, 0, 1, 0},
        {0, 0, 0.70710677f, -0.70710677f},
        {0, 0, -0.70710677f, -0.70710677f},
    };
    // Portrait and unknown orientations need no turn, and this also keeps the table index within 0
    // to 2.
    if (orientation < 2 || orientation > 4)
        return;
    const float* r = kTurns[orientation - 2];
    // Copied because all four results use the old values. The product has the attitude on the left
    // and the turn on the right, and swapping them would give a different rotation. An identity
    // attitude simply becomes the table row.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    q[0] = w * r[0] + x * r[3] + y * r[2] - z * r[1];
    q[1] = w * r[1] - x * r[2] + y * r[3] + z * r[0];
    q[2] = w * r[2] + x * r[1] - y * r[0] + z * r[3];
    q[3] = w * r[3] - x * r[0] - y * r[1] - z * r[2];
}

void RotationBetweenVectors(const float* from, const float* to, float* q)
{
    float a[3] = {from[0], from[1], from[2]};
    float b[3] = {to[0], to[1], to[2]};
    const float kTiny = 1.0f / 8388608.0f;
    const float lengthA = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float lengthB = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    const float identity[4] = {0, 0, 0, 1};
    // Vectors this short have no usable direction, so no rotation is reported.
    if (lengthA < kTiny || lengthB < kTiny)
    {
        std::memcpy(q, identity, sizeof(identity));
        return;
    }
    Normalize(a, 3);
    Normalize(b, 3);
    const float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    // Nearly parallel vectors need no turn, and the identity is returned exactly.
    if (d >= 0.999999f)
    {
        std::memcpy(q, identity, sizeof(identity));
        return;
    }
    if (d < -0.999999f)
    {
        const float halfTurn[4] = {0, 0, 1, 0};
        std::memcpy(q, halfTurn, sizeof(halfTurn));
        return;
    }
    // Builds the quaternion from the cross product and the dot product without trigonometry. From
    // (1, 0, 0) to (0, 1, 0) d is 0 and s about 1.414, which gives (0, 0, 0.707, 0.707), a quarter
    // turn about z.
    const float s = std::sqrt(2.0f * (1.0f + d));
    q[0] = (a[1] * b[2] - a[2] * b[1]) / s;
    q[1] = (a[2] * b[0] - a[0] * b[2]) / s;
    q[2] = (a[0] * b[1] - a[1] * b[0]) / s;
    q[3] = s / 2.0f;
    // Removes the small rounding error, so the result has unit length.
    Normalize(q, 4);
}

void LocationServiceDelegate::DidUpdateLocation(double timestamp, double latitude, double longitude,
                                                double altitude, double horizontalAccuracy,
                                                double verticalAccuracy)
{
    // Written with each update, so a new position also replaces the 3 left by an earlier DidFail.
    // The coordinates are narrowed to float, while the timestamp stays a double.
    s_Location.locationStatus = 2;
    s_Location.timestamp = timestamp;
    s_Location.latitude = static_cast<float>(latitude);
    s_Location.longitude = static_cast<float>(longitude);
    s_Location.altitude = static_cast<float>(altitude);
    s_Location.horizontalAccuracy = static_cast<float>(horizontalAccuracy);
    s_Location.verticalAccuracy = static_cast<float>(verticalAccuracy);
}

void LocationServiceDelegate::DidUpdateHeading(double magneticHeading, double trueHeading, double x, double y,
                                               double z, double timestamp)
{
    s_Location.headingStatus = 2;
    // One reading serves both the raw vector and the two angles, so they can't disagree.
    const int32_t orientation = ContentOrientation();
    float xy[2] = {static_cast<float>(x), static_cast<float>(y)};
    RemapToContentOrientation(orientation, xy);
    s_Location.rawHeading[0] = xy[0];
    s_Location.rawHeading[1] = xy[1];
    s_Location.rawHeading[2] = static_cast<float>(z);
    const float offset = !kRemapToContentOrientation ? 0.0f
                         : orientation == 2          ? -180.0f
                         : orientation == 3          ? -270.0f
                         : orientation == 4          ? -90.0f
                                                     : 0.0f;
    // 360 is added first because fmod keeps the sign of its argument. A heading of 30 in
    // orientation 4 gives 30 + 360 - 90 = 300, where the plain sum would be -60.
    s_Location.magneticHeading = std::fmod(static_cast<float>(magneticHeading) + 360.0f + offset, 360.0f);
    s_Location.trueHeading = std::fmod(static_cast<float>(trueHeading) + 360.0f + offset, 360.0f);
    s_Location.headingTimestamp = timestamp;
}

void LocationServiceDelegate::DidFail()
{
    // Marks both services as failed; the last position and heading keep their values.
    s_Location.locationStatus = 3;
    s_Location.headingStatus = 3;
}

const LocationState& GetLocationState()
{
    // A reference to the live state, so its fields change with later updates; copy it to keep a
    // snapshot.
    return s_Location;
}
