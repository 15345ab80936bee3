/*
 * Keeps the list of VR devices that plug-ins announce and publishes the C interface they announce
 * them through. At runtime initialisation the registered callback fills the interface and adds it
 * to the plug-in table; a plug-in's call then lands in RegisterVRDevice, which copies the record,
 * checks its name against the build settings and replaces an older entry of that name. The list
 * has no lock, so all calls must come from one thread.
 */
#include "Runtime/Networking/VR/VRDeviceRegistry.h"

#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Plugins/PluginInterface.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"

#include <cstring>
#include <vector>

namespace
{
struct VRDeviceDescriptor
{
    uint8_t bytes[kPluginVRDeviceDescriptorSize];
};
typedef std::vector<VRDeviceDescriptor, stl_allocator<VRDeviceDescriptor, kMemVR>> VRDeviceList;

// Made by the first accepted announcement and kept to the end of the process.
VRDeviceList* s_Devices = nullptr;
// The interface table receives this object's address, so it needs static storage to outlive the
// publishing call.
PluginVRDeviceInterface s_Interface;

// The plug-in's name may fill the whole record without a NUL: it ends there.
size_t NameLength(const uint8_t* descriptor)
{
    const void* end = std::memchr(descriptor, 0, kPluginVRDeviceDescriptorSize);
    return end != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(end) - descriptor)
                          : size_t(kPluginVRDeviceDescriptorSize);
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Lengths travel with the names because a descriptor's name may have no NUL to stop at.
bool SameName(const char* a, size_t aLength, const char* b, size_t bLength)
{
    if (aLength != bLength)
        return false;
    for (size_t i = 0; i < aLength; ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

bool IsEnabledInBuild(const char* name, size_t length)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    // Without build settings no device counts as enabled, so the announcement is dropped.
    if (settings == nullptr)
        return false;
    for (const core::string& device : settings->enabledVRDevices)
        if (SameName(device.c_str(), device.size(), name, length))
            return true;
    return false;
}

extern "C"
{
    static void PluginRegisterVRDevice(const void* descriptor)
    {
        RegisterVRDevice(descriptor);
    }
    static void* PluginQueryActiveVRDevice(void)
    {
        return QueryActiveVRDevice();
    }
}

void PublishVRDeviceInterface(void*)
{
    // Both entries are filled before the table is given the address, so a plug-in that finds the
    // interface there sees no null pointers.
    s_Interface.RegisterVRDevice = &PluginRegisterVRDevice;
    s_Interface.QueryActiveVRDevice = &PluginQueryActiveVRDevice;
    if (PluginInterfaceTable* table = GetPluginInterfaceTable())
        if (table->AddInterfaceByHalves != nullptr)
            table->AddInterfaceByHalves(PLUGIN_VR_DEVICE_INTERFACE_GUID_HIGH, PLUGIN_VR_DEVICE_INTERFACE_GUID_LOW,
                                        &s_Interface);
}
} // namespace

void RegisterVRDevice(const void* descriptor)
{
    if (descriptor == nullptr)
        return;
    VRDeviceDescriptor copy;
    // Reads all 832 bytes however short the name is, so the caller's record must really be that
    // large.
    std::memcpy(copy.bytes, descriptor, sizeof copy.bytes);
    const char* name = reinterpret_cast<const char*>(copy.bytes);
    const size_t length = NameLength(copy.bytes);
    if (!IsEnabledInBuild(name, length))
        return;
    if (s_Devices == nullptr)
        s_Devices = PLIMO_NEW(VRDeviceList, kMemVR)();
    for (auto it = s_Devices->begin(); it != s_Devices->end(); ++it)
    {
        const char* known = reinterpret_cast<const char*>(it->bytes);
        if (SameName(known, NameLength(it->bytes), name, length))
        {
            // Erasing invalidates the iterator, so the loop must stop here. One removal is enough,
            // since each registration leaves at most one entry per name: with Alpha and Beta
            // listed, announcing ALPHA leaves Beta, ALPHA.
            s_Devices->erase(it);
            break;
        }
    }
    s_Devices->push_back(copy);
}

void* QueryActiveVRDevice()
{
    return GetVRDeviceInterface();
}

size_t GetVRDeviceCount()
{
    return s_Devices != nullptr ? s_Devices->size() : 0;
}

const uint8_t* GetVRDeviceDescriptor(size_t index)
{
    // Points into the list's own storage: a later registration can move or erase the entry, so
    // copy the bytes to keep them.
    return index < GetVRDeviceCount() ? (*s_Devices)[index].bytes : nullptr;
}

void ForgetVRDevicesForTests()
{
    PLIMO_DELETE(s_Devices, kMemVR);
    s_Devices = nullptr;
}

void RegisterVRDevicePluginInterface(RuntimeInitializeAndCleanupTable& table)
{
    table.Register(&PublishVRDeviceInterface, nullptr, 0, nullptr);
}
