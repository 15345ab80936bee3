#include "Platform/CoreLocation/CoreLocation.h"

namespace cl
{
bool HeadingAvailable()
{
    // A desktop has no compass.
    return false;
}
} // namespace cl
