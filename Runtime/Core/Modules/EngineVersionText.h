#pragma once

// The engine version followed by the build's source revision, "<version> (<12 hex digits>)"; both
// parts come from the build. Printed at start-up as "Initialize engine version: %s".
const char* GetEngineVersionText();
