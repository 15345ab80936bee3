#pragma once

#include <cstdint>

namespace cm
{
class MotionManager;
}

// The device's motion sensors, game controllers and location as the platform's current sensor state; the
// controllers feed the input manager's joystick axes and buttons every frame.

struct AccelerationEvent
{
    float x, y, z;
    float deltaTime;
};

struct DeviceMotionState
{
    float gyroRotationRate[3];
    float rotationRate[3];
    float userAcceleration[3];
    float gravity[3];
    float attitude[4];
};

struct LocationState
{
    // 0 stopped, 2 receiving, 3 failed.
    int32_t locationStatus;
    int32_t headingStatus;
    double timestamp;
    float latitude, longitude, altitude;
    float horizontalAccuracy, verticalAccuracy;
    float magneticHeading, trueHeading;
    float rawHeading[3];
    double headingTimestamp;
};

enum
{
    kMaxAccelerationEvents = 120,
    kAggregatedJoystickButtons = 17,
};

// The program entry's: gyroscope off.
void RegisterPlatformFeatures();
// With the graphics: the motion manager, gyroscope and device motion when enabled, the accelerometer at the
// player settings' frequency (none at 0).
void StartMotionSensors();
void StopMotionSensors();
// The manager while the sensors run (tests).
cm::MotionManager* GetMotionManagerForTests();
// Each frame before the touches: the current motion state, remapped to the content's orientation.
void SampleDeviceMotion();
const DeviceMotionState& GetDeviceMotionState();

// The accelerometer's samples of the current touch frame (at most 120; later ones are dropped, but the
// current acceleration follows them). Any thread.
void AddAccelerationEvent(float x, float y, float z, double timestamp);
void ClearAccelerationEvents();
uint32_t GetAccelerationEvents(AccelerationEvent* events, uint32_t capacity);
void GetCurrentAcceleration(float* xyz);

bool IsGyroAvailable();
bool IsHeadingAvailable();

// Once per frame at the end of the touch hand-over: controllers' axes and buttons to the input manager.
void PollGameControllers();
// "joystick %d button %d" for (joystick, button) and the aggregated "joystick button %d".
void ReportAggregatedJoystickButton(int32_t joystick, int32_t button, bool pressed);
// The next poll looks the controller class up again (tests that install one).
void ResetGameControllersForTests();

// (x, y) in the content orientation (1-4; other values leave it).
void RemapToContentOrientation(int32_t orientation, float* xy);
// attitude * the content orientation's turn.
void RemapAttitude(int32_t orientation, float* quaternion);
// The rotation (x, y, z, w) that turns a onto b.
void RotationBetweenVectors(const float* a, const float* b, float* quaternion);

// The location service's delegate: what the platform reports fills the location state.
struct LocationServiceDelegate
{
    static void DidUpdateLocation(double timestamp, double latitude, double longitude, double altitude,
                                  double horizontalAccuracy, double verticalAccuracy);
    static void DidUpdateHeading(double magneticHeading, double trueHeading, double x, double y, double z,
                                 double timestamp);
    static bool ShouldDisplayHeadingCalibration() { return false; }
    static void DidFail();
};
const LocationState& GetLocationState();
