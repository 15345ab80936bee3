#pragma once

/* What native rendering plug-ins get of the Metal device: the framework, the device, the frame's command
   buffer and render encoder, a way to end the engine's pass, and the textures behind render surfaces.
   Published in the plug-in interface registry under the identifier below. Plain C, as plug-ins are built
   by other compilers. Objects come back without ownership: valid until the caller's autorelease pool
   drains. Call only on the thread that owns the real device. */

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

#define PLUGIN_METAL_INTERFACE_GUID_HIGH 0x992C8EAEA95811E5ULL
#define PLUGIN_METAL_INTERFACE_GUID_LOW 0x9A62C4B5B9876117ULL

    typedef struct PluginMetalInterface
    {
        void* (*PluginFrameworkBundle)(void);
        void* (*PluginDevice)(void);
        /* Null outside a frame. */
        void* (*PluginCommandBuffer)(void);
        /* Null while no pass is open. */
        void* (*PluginRenderEncoder)(void);
        /* Ends the pass as the engine does before blits: mips generated, the screen active again. */
        void (*PluginEndRenderPass)(void);
        void* (*PluginRealSurface)(void* surfaceHandle);
        void* (*PluginSurfaceMainTexture)(void* surface);
        /* A colour surface's single-sample resolve texture; null for depth surfaces. */
        void* (*PluginSurfaceResolveTexture)(void* surface);
        /* A depth surface's stencil texture; null for colour surfaces. */
        void* (*PluginSurfaceStencilTexture)(void* surface);
    } PluginMetalInterface;

#ifdef __cplusplus
}

class RuntimeInitializeAndCleanupTable;
// Registers the runtime-initialisation record that fills the interface and publishes it (order 0).
void RegisterMetalPluginInterfaceRecord(RuntimeInitializeAndCleanupTable& table);
#endif
