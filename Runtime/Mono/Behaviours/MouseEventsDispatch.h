#pragma once

// The frame's mouse dispatch to scripts: the managed SendMouseEvents.DoSendMouseEvents, cameras that
// render into textures skipped. Installed into the player loop by InstallPlayerServices.
void DispatchMouseEventsToScripts();
