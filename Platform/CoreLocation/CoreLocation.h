#pragma once

// Stands in for the location framework: no location service runs on a desktop; its records are what the
// delegate is handed when the platform (a test) reports a location, a heading or a failure.
namespace cl
{
struct Location
{
    // Seconds since 1970.
    double timestamp;
    double latitude, longitude, altitude;
    double horizontalAccuracy, verticalAccuracy;
};

struct Heading
{
    double magneticHeading, trueHeading;
    double x, y, z;
    double timestamp;
};

// The framework's kilometre accuracy.
const double kLocationAccuracyKilometer = 1000.0;
bool HeadingAvailable();
} // namespace cl
