/*
 * Checks the sensor code through its free functions and delegate callbacks, feeding in values by
 * hand and reading back what the engine would see. The first test is plain arithmetic on vectors
 * and quaternions. The others work on state that outlives a test, such as the acceleration list,
 * the motion availability and the location state, so the order of calls within each one matters.
 */
#include "Classes/UI/Sensors.h"
#include "Classes/UI/TouchInput.h"
#include "Platform/CoreMotion/CoreMotion.h"
#include "Platform/Touch/TouchTable.h"

#include <gtest/gtest.h>

// Sensor vectors follow the content's orientation; the rotation between two vectors.
TEST(Sensors, OrientationRemapsAndRotations)
{
    struct Case
    {
        int32_t orientation;
        float x, y;
    };
    // Each row gives an orientation and what (1, 2) becomes: 3 turns (x, y) into (-y, x), so (-2,
    // 1), and 4 into (y, -x), so (2, -1). The values 0 and 7 leave the vector as it is.
    const Case remaps[] = {{1, 1, 2}, {2, -1, -2}, {3, -2, 1}, {4, 2, -1}, {0, 1, 2}, {7, 1, 2}};
    for (const Case& c : remaps)
    {
        float xy[2] = {1, 2};
        RemapToContentOrientation(c.orientation, xy);
        EXPECT_FLOAT_EQ(c.x, xy[0]) << c.orientation;
        EXPECT_FLOAT_EQ(c.y, xy[1]) << c.orientation;
    }
    // Acceleration (1, 0) in orientation 4 reads (0, -1).
    float acceleration[2] = {1, 0};
    RemapToContentOrientation(4, acceleration);
    EXPECT_FLOAT_EQ(0.0f, acceleration[0]);
    EXPECT_FLOAT_EQ(-1.0f, acceleration[1]);

    // The identity attitude turns into a quarter turn about z. A quaternion and its negative are
    // the same rotation, but the signs are fixed here too.
    float attitude[4] = {0, 0, 0, 1};
    RemapAttitude(3, attitude);
    EXPECT_FLOAT_EQ(0.70710677f, attitude[2]);
    EXPECT_FLOAT_EQ(-0.70710677f, attitude[3]);

    struct Rotation
    {
        float a[3], b[3];
        float q[4];
    };
    const float h = 0.70710677f;
    // The first row shows that length does not count, only direction; the third is the quarter
    // turn from x to y; the last expects the identity for a zero vector, which has no direction.
    const Rotation rotations[] = {
        {{0, 0, -2}, {0, 0, -1}, {0, 0, 0, 1}},
        {{0, 0, 1}, {0, 0, -1}, {0, 0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, h, h}},
        {{0, 0, 0}, {0, 0, -1}, {0, 0, 0, 1}},
    };
    for (const Rotation& r : rotations)
    {
        float q[4];
        RotationBetweenVectors(r.a, r.b, q);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(r.q[i], q[i], 1e-6f) << i;
    }
}

// A frame's accelerometer events stop at 120 while the current acceleration follows the latest; a new
// touch frame starts the list again.
TEST(Sensors, AccelerometerEventsOfAFrame)
{
    InitTouches();
    for (int i = 0; i < 130; ++i)
        AddAccelerationEvent(float(i), 0, 0, 1.0 + i * 0.01);
    // The buffer has room for 10 more than the limit, so the count returned shows the limit of the
    // list and not that of the buffer.
    AccelerationEvent events[kMaxAccelerationEvents + 10];
    ASSERT_EQ(uint32_t(kMaxAccelerationEvents), GetAccelerationEvents(events, kMaxAccelerationEvents + 10));
    // The events are stamped 1.00, 1.01 and so on, so the second one is 0.01 after the first.
    EXPECT_FLOAT_EQ(0.01f, events[1].deltaTime);
    float current[3];
    GetCurrentAcceleration(current);
    EXPECT_EQ(129.0f, current[0]);
    // After this call one new event gives a count of 1, so the full list was not carried over.
    HandOverTouches();
    AddAccelerationEvent(7, 0, 0, 3.0);
    EXPECT_EQ(1u, GetAccelerationEvents(events, 10));
    InitTouches();
    EXPECT_EQ(0u, GetAccelerationEvents(events, 10));
}

// Without a frequency in the player settings the accelerometer is not started, even where there is one.
TEST(Sensors, AccelerometerFrequencyZeroStartsNothing)
{
    cm::MotionAvailability availability;
    availability.accelerometer = true;
    // An accelerometer is reported as present before the start, so the inactive one below cannot
    // be put down to missing hardware.
    cm::SetMotionAvailability(availability);
    StartMotionSensors();
    ASSERT_NE(nullptr, GetMotionManagerForTests());
    EXPECT_TRUE(GetMotionManagerForTests()->accelerometerAvailable());
    EXPECT_FALSE(GetMotionManagerForTests()->accelerometerActive());
    EXPECT_FALSE(GetMotionManagerForTests()->gyroActive()) << "the gyroscope is off";
    StopMotionSensors();
    EXPECT_EQ(nullptr, GetMotionManagerForTests());
    // The availability is shared by the process; the default is put back for the tests that
    // follow.
    cm::SetMotionAvailability(cm::MotionAvailability());
}

// The location service's delegate fills the location state; a failure marks both services failed.
TEST(Sensors, TheLocationDelegateFillsTheState)
{
    LocationServiceDelegate::DidUpdateLocation(1.7e9, 52.5, 13.4, 34.0, 65.0, 10.0);
    EXPECT_EQ(2, GetLocationState().locationStatus);
    EXPECT_FLOAT_EQ(52.5f, GetLocationState().latitude);
    // Compared as a double, since floats near 1.7e9 lie 128 apart.
    EXPECT_DOUBLE_EQ(1.7e9, GetLocationState().timestamp);
    LocationServiceDelegate::DidUpdateHeading(350.0, 10.0, 1.0, 2.0, 3.0, 1.7e9);
    EXPECT_EQ(2, GetLocationState().headingStatus);
    EXPECT_FLOAT_EQ(350.0f, GetLocationState().magneticHeading);
    EXPECT_FLOAT_EQ(10.0f, GetLocationState().trueHeading) << "360 folded away";
    EXPECT_FALSE(LocationServiceDelegate::ShouldDisplayHeadingCalibration());
    // The failure names no service, so both states go from 2 to 3.
    LocationServiceDelegate::DidFail();
    EXPECT_EQ(3, GetLocationState().locationStatus);
    EXPECT_EQ(3, GetLocationState().headingStatus);
}
