#pragma once

// Stands in for the motion framework: a desktop has no gyroscope, device motion or accelerometer, so
// every availability reads false unless a test says otherwise; accelerometer samples reach the handler
// only when a test delivers them.
namespace cm
{
struct Acceleration
{
    double x, y, z;
    double timestamp;
};

typedef void (*AccelerometerHandler)(const Acceleration& sample, void* context);

struct MotionAvailability
{
    bool gyro = false;
    bool deviceMotion = false;
    bool accelerometer = false;
};
// What managers made from now on report (tests).
void SetMotionAvailability(const MotionAvailability& availability);

class MotionManager
{
public:
    MotionManager();
    bool gyroAvailable() const { return m_Availability.gyro; }
    bool deviceMotionAvailable() const { return m_Availability.deviceMotion; }
    bool accelerometerAvailable() const { return m_Availability.accelerometer; }

    void startGyroUpdates(double interval);
    void startDeviceMotionUpdates(double interval);
    void startAccelerometerUpdates(double interval, AccelerometerHandler handler, void* context);
    void stopAll();

    bool gyroActive() const { return m_Gyro; }
    bool deviceMotionActive() const { return m_DeviceMotion; }
    bool accelerometerActive() const { return m_Handler != nullptr; }
    double accelerometerUpdateInterval() const { return m_AccelerometerInterval; }
    // A sample from the sensor (tests), to the handler when updates run.
    void Deliver(const Acceleration& sample) const;

private:
    MotionAvailability m_Availability;
    bool m_Gyro = false;
    bool m_DeviceMotion = false;
    double m_AccelerometerInterval = 0.0;
    AccelerometerHandler m_Handler = nullptr;
    void* m_Context = nullptr;
};
} // namespace cm
