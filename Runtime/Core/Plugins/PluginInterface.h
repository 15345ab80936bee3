#pragma once

/* What native plug-ins see of the engine: 128-bit interface identifiers, the table through which they
   look interfaces up and publish their own, and the graphics interface the engine publishes. Plain C,
   with the C calling convention, since plug-ins are built by other compilers and languages. */

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    /* High half first, then the low half. */
    typedef struct PluginInterfaceGUID
    {
        uint64_t high;
        uint64_t low;
    } PluginInterfaceGUID;

    typedef struct PluginInterfaceTable
    {
        void* (*LookupInterface)(const PluginInterfaceGUID* guid);
        void (*AddInterface)(const PluginInterfaceGUID* guid, void* pointer);
        void* (*LookupInterfaceByHalves)(uint64_t high, uint64_t low);
        void (*AddInterfaceByHalves)(uint64_t high, uint64_t low, void* pointer);
    } PluginInterfaceTable;

    /* 0: a graphics device was created and initialised; 1: it shuts down. */
    typedef void (*PluginDeviceEventCallback)(int32_t eventCode);

    typedef struct PluginGraphicsInterface
    {
        int32_t (*GetActiveRenderer)(void);
        void (*AddDeviceEventCallback)(PluginDeviceEventCallback callback);
        void (*RemoveDeviceEventCallback)(PluginDeviceEventCallback callback);
        int32_t (*AllocatePluginEventIds)(int32_t count);
    } PluginGraphicsInterface;

#define PLUGIN_GRAPHICS_INTERFACE_GUID_HIGH 0x7CBA0A9CA4DDB544ULL
#define PLUGIN_GRAPHICS_INTERFACE_GUID_LOW 0x8C5AD4926EB17B11ULL

    /* The engine's one table; valid between runtime initialisation and cleanup. */
    PluginInterfaceTable* GetPluginInterfaceTable(void);

#ifdef __cplusplus
}
#endif
