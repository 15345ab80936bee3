/* A native plug-in as plug-in authors write one: plain C, reaching the engine only through the
   interface table. */
#include "Runtime/Core/Plugins/PluginInterface.h"

#include <stddef.h>

static PluginGraphicsInterface* s_Graphics = NULL;
static int32_t s_Events[16];
static int s_EventCount = 0;
/* Parallel to s_Events: the same index holds the renderer that was active when that event arrived. */
static int32_t s_RendererAtEvent[16];

static void OnGraphicsDeviceEvent(int32_t eventCode)
{
    /* A seventeenth event is dropped and the count stays at 16, so neither array overflows. */
    if (s_EventCount < 16)
    {
        s_RendererAtEvent[s_EventCount] = s_Graphics->GetActiveRenderer();
        /* The count moves only here, after both arrays used the same index. */
        s_Events[s_EventCount++] = eventCode;
    }
}

int TestPluginLoad(void)
{
    PluginInterfaceTable* table = GetPluginInterfaceTable();
    PluginInterfaceGUID guid;
    guid.high = PLUGIN_GRAPHICS_INTERFACE_GUID_HIGH;
    guid.low = PLUGIN_GRAPHICS_INTERFACE_GUID_LOW;
    s_Graphics = (PluginGraphicsInterface*)table->LookupInterface(&guid);
    /* Looking up the whole GUID and its two halves must give the same pointer. */
    if (s_Graphics == NULL || table->LookupInterfaceByHalves(guid.high, guid.low) != s_Graphics)
        return 0;
    s_EventCount = 0;
    s_Graphics->AddDeviceEventCallback(&OnGraphicsDeviceEvent);
    return 1;
}

void TestPluginUnload(void)
{
    if (s_Graphics != NULL)
        s_Graphics->RemoveDeviceEventCallback(&OnGraphicsDeviceEvent);
}

int TestPluginEventCount(void)
{
    return s_EventCount;
}

int32_t TestPluginEvent(int index)
{
    /* The index is not checked: callers keep it from 0 to TestPluginEventCount() - 1. */
    return s_Events[index];
}

int32_t TestPluginRendererAtEvent(int index)
{
    return s_RendererAtEvent[index];
}
