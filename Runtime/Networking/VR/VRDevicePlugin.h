#pragma once

/* What native plug-ins that provide a VR device see of the engine: the interface they find in the
   plug-in interface registry under its GUID, through which they announce their device. Plain C, with the
   C calling convention. */

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

#define PLUGIN_VR_DEVICE_INTERFACE_GUID_HIGH 0x3C1FEEFF22F14E65ULL
#define PLUGIN_VR_DEVICE_INTERFACE_GUID_LOW 0x80CCBA4F19682DF3ULL

    /* A device descriptor is a record of this many bytes that begins with the device's name, ended by a
       NUL. The engine copies it whole and reads nothing but the name. */
    enum
    {
        kPluginVRDeviceDescriptorSize = 832
    };

    typedef struct PluginVRDeviceInterface
    {
        void (*RegisterVRDevice)(const void* descriptor);
        void* (*QueryActiveVRDevice)(void);
    } PluginVRDeviceInterface;

#ifdef __cplusplus
}
#endif
