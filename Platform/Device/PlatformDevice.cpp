#include "Platform/Device/PlatformDevice.h"

#include <cstring>
#include <unistd.h>

namespace
{
char s_Model[64] = "iPhone";
bool s_IdleTimerDisabled = false;
} // namespace

const char* GetPlatformDeviceModel()
{
    return s_Model;
}

void SetPlatformDeviceModel(const char* model)
{
    if (model == nullptr)
        model = "iPhone";
    std::strncpy(s_Model, model, sizeof(s_Model) - 1);
    s_Model[sizeof(s_Model) - 1] = '\0';
}

int GetPlatformProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

bool GetPlatformIdleTimerDisabled()
{
    return s_IdleTimerDisabled;
}

void SetPlatformIdleTimerDisabled(bool disabled)
{
    s_IdleTimerDisabled = disabled;
}
