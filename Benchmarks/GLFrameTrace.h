#pragma once

#include "Runtime/GfxDevice/opengles/EntryPointsGLES.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The GL calls the OpenGL ES device made while it was recorded, with the bytes their pointers carried in
// (uniform values, buffer data, the bytes written into mapped buffers), issued again by plain GL calls on
// the same context and its objects: what the driver costs for the same draws without the engine. Queries
// and debug labels are not issued again: code written by hand for one frame makes none.
class GLFrameTrace
{
public:
    GLFrameTrace() = default;
    GLFrameTrace(const GLFrameTrace&) = delete;
    GLFrameTrace& operator=(const GLFrameTrace&) = delete;

    // Every call through the table from now on is recorded (and forwarded) until End gives the table its
    // functions back. One recording at a time.
    void Begin(EntryPointsGLES& table);
    void End();

    // Empty when every recorded call can be issued again; else what could not.
    const std::string& Failure() const { return m_Failure; }
    size_t CallCount() const { return m_Calls.size(); }
    size_t DrawCount() const { return m_Draws; }
    size_t PayloadBytes() const { return m_Payload.size(); }

    // The recorded calls, in order, straight to the driver's functions.
    void Replay();
    // Whether GL raised an error since the last call (the pending errors are taken).
    bool TakeErrors();

    // What the rasteriser spends on the frame's draws and clears, each timed alone between two glFinish
    // calls in one replay, by target (framebuffer and viewport), program and blending.
    struct DrawCost
    {
        uint32_t framebuffer = 0;
        int width = 0;
        int height = 0;
        uint32_t program = 0;
        bool blended = false;
        bool clear = false;
        int count = 0;
        double milliseconds = 0.0;
    };
    std::vector<DrawCost> ProfileDraws();

    // For the recording wrappers.
    static GLFrameTrace& Active();
    void* Original(int slot) const { return m_Original[slot]; }
    void Record(int slot, const uint64_t* words, int count);
    void Returned(int slot, uint64_t word);

    using ReplayFunction = uint64_t (*)(void* function, const uint64_t* words);

private:
    struct Call
    {
        int slot;
        uint32_t firstWord;
        uint32_t payloadOffset;
        uint32_t payloadSize;
    };
    // Buffers bound by target; a mapping is found by the buffer bound to its target.
    struct Binding
    {
        uint64_t target;
        uint64_t buffer;
    };
    struct Mapping
    {
        uint64_t buffer;
        uint8_t* memory;
        uint64_t length;
        uint64_t access;
    };
    // A buffer the frame writes has one of the replay's own in its place, as large as the frame writes:
    // the device's pool frees and reuses its buffers in later frames.
    struct OwnedBuffer
    {
        uint64_t recorded;
        uint64_t size;
        uint64_t replay;
    };
    void Written(uint64_t buffer, uint64_t end);
    void CreateOwnedBuffers();
    uint64_t ReplayName(uint64_t recorded) const;
    void Issue(const Call& call);
    void Fail(int slot, const char* why);
    uint32_t Keep(const void* bytes, size_t size);
    static void Bind(std::vector<Binding>& bindings, uint64_t target, uint64_t buffer);
    static uint64_t Bound(const std::vector<Binding>& bindings, uint64_t target);
    static Mapping* FindMapping(uint64_t buffer, std::vector<Mapping>& mappings);

    EntryPointsGLES* m_Table = nullptr;
    EntryPointsGLES m_Saved;
    void* m_Original[kEntryPointsGLESCount] = {};
    ReplayFunction m_Replay[kEntryPointsGLESCount] = {};
    std::vector<Call> m_Calls;
    std::vector<uint64_t> m_Words;
    std::vector<uint8_t> m_Payload;
    // Buffers mapped while recording, and while replaying; the replay's fences, oldest first.
    std::vector<Binding> m_RecordBindings;
    std::vector<Binding> m_ReplayBindings;
    std::vector<Mapping> m_RecordMappings;
    std::vector<Mapping> m_ReplayMappings;
    std::vector<uint64_t> m_Fences;
    std::vector<OwnedBuffer> m_Owned;
    bool m_OwnedCreated = false;
    std::vector<uint64_t> m_Scratch;
    size_t m_Draws = 0;
    std::string m_Failure;
};
