#pragma once

#include <cstdint>

// A shader property name turned into a 32-bit id once, so property sheets compare integers. Names the
// device sets itself get tagged ids that index its built-in tables (top bits 01 vectors, 10 matrices,
// 11 textures); every other name gets the next plain id. The same name always gives the same id for the
// life of the process; -1 is "<noninit>". Files hold the text, never the id.
struct FastPropertyName
{
    int32_t index = -1;

    // Resolves the name into this id. Before the registry exists (static initialisers) the call is
    // queued and replayed at start-up, so the text must then outlive the queue.
    void Init(const char* name);
    bool IsBuiltin() const { return index != -1 && (static_cast<uint32_t>(index) & 0xC0000000u) != 0; }

    static int32_t IDFromString(const char* name);
    // The name of an id, never null: the primary name for a built-in, "<noninit>" for -1 or an id never
    // handed out. Valid until the registry is cleaned up.
    static const char* GetName(int32_t index);
    // CRC-32 of the name's bytes masked to 28 bits, as animation bindings store it.
    static uint32_t ComputeNameCRC(const char* name);
    // The id of a resolved name with that checksum (the last in byte order when several share it), or -1.
    static int32_t FindByNameCRC(uint32_t checksum);

    // The registry's runtime initialise and cleanup steps.
    static void InitializeRegistry();
    static void CleanupRegistry();
};
