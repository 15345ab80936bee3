#pragma once

// The names the managed event classes' fields were stored under before, so that script data written then
// still reads. Registered with the script components' transfers.
void RegisterEventFieldRenames();
