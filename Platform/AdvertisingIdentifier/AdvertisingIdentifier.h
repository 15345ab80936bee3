#pragma once

// Stands in for the system's advertising framework, which Linux lacks: there is no advertising
// identifier and tracking is off.

// The device's advertising identifier (UTF-8), null when the system gives none; the flag receives
// whether advertising tracking is enabled.
const char* GetAdvertisingIdentifier(bool* trackingEnabled);
