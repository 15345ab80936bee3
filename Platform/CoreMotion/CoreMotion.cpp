/*
 * A manager copies the shared availability once, on construction, and its start calls go by that
 * copy, so SetMotionAvailability has to run before the manager is made. Samples pass from Deliver
 * straight to the stored handler.
 */
#include "Platform/CoreMotion/CoreMotion.h"

namespace cm
{
namespace
{
MotionAvailability s_Availability;
} // namespace

void SetMotionAvailability(const MotionAvailability& availability)
{
    s_Availability = availability;
}

MotionManager::MotionManager() : m_Availability(s_Availability)
{
}

void MotionManager::startGyroUpdates(double)
{
    m_Gyro = m_Availability.gyro;
}

void MotionManager::startDeviceMotionUpdates(double)
{
    m_DeviceMotion = m_Availability.deviceMotion;
}

void MotionManager::startAccelerometerUpdates(double interval, AccelerometerHandler handler, void* context)
{
    // A refused start stores nothing, so accelerometerActive stays false and Deliver does nothing.
    if (!m_Availability.accelerometer)
        return;
    m_AccelerometerInterval = interval;
    m_Handler = handler;
    m_Context = context;
}

void MotionManager::stopAll()
{
    m_Gyro = false;
    m_DeviceMotion = false;
    m_Handler = nullptr;
    m_Context = nullptr;
}

void MotionManager::Deliver(const Acceleration& sample) const
{
    if (m_Handler != nullptr)
        m_Handler(sample, m_Context);
}
} // namespace cm
