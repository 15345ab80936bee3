#pragma once

#include "Runtime/Core/Strings/CoreString.h"

// The IPv4 address of the interface that outgoing traffic leaves by. A UDP socket is connected to the
// probe address on port 80, which sends nothing and only picks the route; "0.0.0.0" when no socket can
// be made. When the probe fails the first interface address that is up (loopback left out) answers.
core::string GetLocalIP();

// The probe address, dotted IPv4 text. Its default, kDefaultLocalIPProbeAddress, lies in a range
// reserved for documentation (192.0.2.0/24): routed like any outside address, owned by no one.
extern const char* const kDefaultLocalIPProbeAddress;
const char* GetLocalIPProbeAddress();
// Null restores the default.
void SetLocalIPProbeAddress(const char* address);

// Up to ten addresses of the interfaces that are up and have an IPv4 address, "127.0.0.1" left out.
int GetInterfaceAddresses(char addresses[10][16]);

// Replaces what GetInterfaceAddresses finds (at most ten texts); a negative count restores the lookup.
void SetInterfaceAddressesOverride(const char* const* addresses, int count);
