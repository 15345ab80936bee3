/*
 * Captures the OpenGL ES calls made through an entry point table and issues them again, either
 * straight through or with every draw and clear timed. Begin puts a wrapper over each non-null
 * table entry; a wrapper turns its arguments into 64-bit words, gives them to Record, calls the
 * real function and passes a result on to Returned. Pointed-to data is copied at record time,
 * since the caller's memory may change later. Recording and replay both follow the per-slot rules
 * that Begin fills in. The replay writes to buffers of its own, sized from the finished recording,
 * so recording has to be complete before the first replay or profile.
 */
#include "Benchmarks/GLFrameTrace.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

namespace
{
// One number per entry point. The same number indexes the rules, the saved functions, the replay
// thunks and the names Fail prints, so the order has to agree with kEntryPointGLESNames.
enum SlotIndex
{
#define PLIMO_TRACE_SLOT_INDEX(name, ...) kSlot_##name,
    PLIMO_GLES_ENTRY_POINTS(PLIMO_TRACE_SLOT_INDEX, PLIMO_TRACE_SLOT_INDEX, PLIMO_TRACE_SLOT_INDEX)
#undef PLIMO_TRACE_SLOT_INDEX
};

// What a slot's call needs to be issued again.
enum class Kind : uint8_t
{
    kForward, // its arguments are values (pointer arguments are offsets into bound buffers)
    kSkip,    // a query or a debug label: neither recorded nor issued again
    kArray,   // a pointer to count elements of a fixed size
    kData,    // a pointer to as many bytes as one of its arguments says
    kMap,     // glMapBufferRange: its memory is filled when flushed or unmapped
    kFlushMapped,
    kUnmap,
    kFence,    // glFenceSync: the replay's own fence stands for the recorded one
    kUseFence, // glClientWaitSync: polls the replay's oldest fence
    kUnsupported,
};

// Positions count from zero in the GL argument list. For glBufferSubData(target, offset, size,
// data) the pointer is 3 and the count is 2.
struct SlotRule
{
    Kind kind = Kind::kForward;
    // The argument whose memory is copied into the payload; -1 when the slot has none that Record
    // copies directly.
    int8_t pointer = -1;
    int8_t count = -1; // the argument with the element count (or byte size for kData); -1: one element
    uint16_t elementBytes = 0;
    uint8_t argumentCount = 0;
    bool hasPointer = false;
    bool draw = false;
};
// Shared by all traces and written by Begin. Issue and ProfileDraws still read it after End.
SlotRule s_Rules[kEntryPointsGLESCount];

// GL functions carry no user pointer, so the wrappers reach their trace through this. It must be
// set before a wrapped entry is called, as Active dereferences it unchecked.
GLFrameTrace* s_Active = nullptr;

// Non-pointer values keep their bit pattern in the first sizeof(T) bytes, with the rest zero. A
// GLint of -1 becomes 0x00000000FFFFFFFF on a little-endian machine, not a 64-bit -1, so signed
// and float arguments have to be read back with FromWord and their own type. T may be at most 8
// bytes.
template <typename T>
uint64_t ToWord(T value)
{
    uint64_t word = 0;
    if constexpr (std::is_pointer_v<T>)
        word = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value));
    else
        std::memcpy(&word, &value, sizeof(T));
    return word;
}

template <typename T>
T FromWord(uint64_t word)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<T>(static_cast<uintptr_t>(word));
    else
    {
        T value;
        std::memcpy(&value, &word, sizeof(T));
        return value;
    }
}

template <typename Function>
struct Wrapper;

// Takes a function pointer type apart, so that one template yields both the recording wrapper and
// the replay thunk for any signature. GLsync is a pointer type too, so sync arguments count for
// kHasPointer.
template <typename Result, typename... Arguments>
struct Wrapper<Result(GL_APIENTRY*)(Arguments...)>
{
    using Function = Result(GL_APIENTRY*)(Arguments...);
    static constexpr bool kHasPointer = (std::is_pointer_v<Arguments> || ... || false);
    static constexpr size_t kArgumentCount = sizeof...(Arguments);

    // Slot is a template parameter so that each entry point gets its own function with exactly the
    // GL signature, and that function knows which slot it stands for.
    template <int Slot>
    static Result GL_APIENTRY Record(Arguments... arguments)
    {
        GLFrameTrace& trace = GLFrameTrace::Active();
        // The extra zero keeps the array from having no elements when the function takes no
        // arguments; it isn't included in the count passed on.
        const uint64_t words[sizeof...(Arguments) + 1] = {ToWord(arguments)..., 0};
        // Recording comes before the real call because glUnmapBuffer ends access to the mapped
        // memory, whose contents Record has to copy first.
        trace.Record(Slot, words, int(sizeof...(Arguments)));
        const Function original = reinterpret_cast<Function>(trace.Original(Slot));
        if constexpr (std::is_void_v<Result>)
            original(arguments...);
        else
        {
            const Result result = original(arguments...);
            trace.Returned(Slot, ToWord(result));
            return result;
        }
    }

    // The index sequence pairs each word with its argument type. Void functions report 0, so all
    // thunks share one signature.
    template <size_t... Index>
    static uint64_t Issue(Function function, const uint64_t* words, std::index_sequence<Index...>)
    {
        if constexpr (std::is_void_v<Result>)
        {
            function(FromWord<Arguments>(words[Index])...);
            return 0;
        }
        else
            return ToWord(function(FromWord<Arguments>(words[Index])...));
    }

    static uint64_t Replay(void* function, const uint64_t* words)
    {
        return Issue(reinterpret_cast<Function>(function), words, std::index_sequence_for<Arguments...>());
    }
};

bool StartsWith(const char* name, const char* prefix)
{
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

bool Is(const char* name, const char* other)
{
    return std::strcmp(name, other) == 0;
}

// Elements of a uniform-array slot: "glUniform4fv" has 4 four-byte values a count, "glUniformMatrix3fv" 9.
int UniformElementBytes(const char* suffix)
{
    // The first digit is the column count, and a second one follows only for non-square matrices:
    // "Matrix2x3fv" gives 2 * 3 * 4 = 24 bytes, "Matrix4fv" 4 * 4 * 4 = 64.
    if (StartsWith(suffix, "Matrix"))
    {
        const char* size = suffix + 6;
        const int columns = size[0] - '0';
        const int rows = size[1] == 'x' ? size[2] - '0' : columns;
        return columns * rows * 4;
    }
    return (suffix[0] - '0') * 4;
}

// Derives a rule from the name alone, apart from the pointer flag. The argument count is left at 0
// in the array and data rules; Begin sets it afterwards for every slot.
SlotRule RuleFor(const char* name, bool hasPointer)
{
    SlotRule rule;
    rule.hasPointer = hasPointer;
    // glDrawBuffers selects outputs and draws nothing, so its prefix is excluded.
    rule.draw = StartsWith(name, "glDraw") && !StartsWith(name, "glDrawBuffer");
    // The first match wins, so exact names such as glDeleteSync have to stand before the broad
    // prefixes such as glDelete. A uniform name ending in 'v' takes a pointer; the matrix forms
    // have a transpose flag ahead of it, which moves it from 2 to 3, and the glProgramUniform
    // forms shift everything by one for the program. For glUniformMatrix4fv with a count of 2,
    // Record copies 2 * 64 = 128 bytes. Pointer calls that no branch describes end as unsupported,
    // except draws and vertex attribute pointers.
    if (StartsWith(name, "glGet") || StartsWith(name, "glIs") || Is(name, "glCheckFramebufferStatus") ||
        StartsWith(name, "glObjectLabel") || StartsWith(name, "glLabelObject") ||
        StartsWith(name, "glPushDebugGroup") || StartsWith(name, "glPopDebugGroup") ||
        StartsWith(name, "glPushGroupMarker") || StartsWith(name, "glPopGroupMarker") ||
        StartsWith(name, "glDebugMessage"))
        rule.kind = Kind::kSkip;
    else if (StartsWith(name, "glUniform") && name[std::strlen(name) - 1] == 'v')
        rule = {Kind::kArray,
                int8_t(StartsWith(name, "glUniformMatrix") ? 3 : 2),
                1,
                uint16_t(UniformElementBytes(name + 9)),
                0,
                true,
                false};
    else if (StartsWith(name, "glProgramUniform") && name[std::strlen(name) - 1] == 'v')
        rule = {Kind::kArray,
                int8_t(StartsWith(name, "glProgramUniformMatrix") ? 4 : 3),
                2,
                uint16_t(UniformElementBytes(name + 16)),
                0,
                true,
                false};
    else if (Is(name, "glDrawBuffers"))
        rule = {Kind::kArray, 1, 0, 4, 0, true, false};
    else if (Is(name, "glInvalidateFramebuffer"))
        rule = {Kind::kArray, 2, 1, 4, 0, true, false};
    else if (Is(name, "glBufferData"))
        rule = {Kind::kData, 2, 1, 1, 0, true, false};
    else if (Is(name, "glBufferSubData"))
        rule = {Kind::kData, 3, 2, 1, 0, true, false};
    else if (Is(name, "glCompressedTexSubImage2D"))
        rule = {Kind::kData, 8, 7, 1, 0, true, false};
    else if (Is(name, "glMapBufferRange"))
        rule.kind = Kind::kMap;
    else if (Is(name, "glFlushMappedBufferRange"))
        rule.kind = Kind::kFlushMapped;
    else if (Is(name, "glUnmapBuffer"))
        rule.kind = Kind::kUnmap;
    else if (Is(name, "glFenceSync"))
        rule.kind = Kind::kFence;
    else if (Is(name, "glClientWaitSync"))
        rule.kind = Kind::kUseFence;
    else if (Is(name, "glDeleteSync"))
        // The replay frees its own fences when it finds them passed.
        rule.kind = Kind::kSkip;
    else if (StartsWith(name, "glGen") || StartsWith(name, "glCreate") || StartsWith(name, "glDelete"))
        // The names a frame makes or frees are not the replay's.
        rule.kind = Kind::kUnsupported;
    else if (hasPointer && !rule.draw && !StartsWith(name, "glVertexAttribPointer") &&
             !StartsWith(name, "glVertexAttribIPointer"))
        rule.kind = Kind::kUnsupported;
    return rule;
}
} // namespace

GLFrameTrace& GLFrameTrace::Active()
{
    return *s_Active;
}

void GLFrameTrace::Begin(EntryPointsGLES& table)
{
    s_Active = this;
    m_Table = &table;
    // The copy must be taken before the wrappers go in, since End restores the table from it.
    m_Saved = table;
// The real function is stored before its entry is overwritten; otherwise a wrapper would call
// itself. Null entries stay null, so callers can still test whether a function exists.
#define PLIMO_TRACE_WRAP_SLOT(name, ...)                                                                     \
    {                                                                                                        \
        using W = Wrapper<decltype(table.name)>;                                                             \
        m_Original[kSlot_##name] = reinterpret_cast<void*>(table.name);                                      \
        m_Replay[kSlot_##name] = &W::Replay;                                                                 \
        s_Rules[kSlot_##name] = RuleFor(#name, W::kHasPointer);                                              \
        s_Rules[kSlot_##name].argumentCount = uint8_t(W::kArgumentCount);                                    \
        if (table.name != nullptr)                                                                           \
            table.name = &W::template Record<kSlot_##name>;                                                  \
    }
    PLIMO_GLES_ENTRY_POINTS(PLIMO_TRACE_WRAP_SLOT, PLIMO_TRACE_WRAP_SLOT, PLIMO_TRACE_WRAP_SLOT)
#undef PLIMO_TRACE_WRAP_SLOT
}

void GLFrameTrace::End()
{
    // Clearing m_Table below makes a second End, or one without Begin, leave the table alone.
    if (m_Table != nullptr)
        *m_Table = m_Saved;
    m_Table = nullptr;
    // Without an unmap, the bytes written through that mapping were not collected as an unmap
    // payload, so the trace is marked as failed.
    if (!m_RecordMappings.empty())
        Fail(kSlot_glMapBufferRange, "a buffer stayed mapped at the end");
}

// Only the first reason is kept. Recording goes on, and the program's own call still reaches the
// driver.
void GLFrameTrace::Fail(int slot, const char* why)
{
    if (!m_Failure.empty())
        return;
    m_Failure = std::string(kEntryPointGLESNames[slot]) + ": " + why;
}

// Returns an offset rather than a pointer because m_Payload may move when it grows.
uint32_t GLFrameTrace::Keep(const void* bytes, size_t size)
{
    const size_t offset = m_Payload.size();
    m_Payload.resize(offset + size);
    if (size > 0)
        std::memcpy(m_Payload.data() + offset, bytes, size);
    return uint32_t(offset);
}

// Keeps one entry per target, replacing the buffer on a rebind. Recording and replay each pass
// their own list.
void GLFrameTrace::Bind(std::vector<Binding>& bindings, uint64_t target, uint64_t buffer)
{
    for (Binding& binding : bindings)
        if (binding.target == target)
        {
            binding.buffer = buffer;
            return;
        }
    bindings.push_back({target, buffer});
}

// Returns 0 for a target with no bind in the list, which Written takes as nothing to track.
uint64_t GLFrameTrace::Bound(const std::vector<Binding>& bindings, uint64_t target)
{
    for (const Binding& binding : bindings)
        if (binding.target == target)
            return binding.buffer;
    return 0;
}

GLFrameTrace::Mapping* GLFrameTrace::FindMapping(uint64_t buffer, std::vector<Mapping>& mappings)
{
    for (Mapping& mapping : mappings)
        if (mapping.buffer == buffer)
            return &mapping;
    return nullptr;
}

// Notes that the recording wrote to a buffer up to byte end, and keeps the largest end seen.
// Writing 64 bytes at offset 256 and then 100 at offset 0 leaves a size of 320.
void GLFrameTrace::Written(uint64_t buffer, uint64_t end)
{
    if (buffer == 0)
        return;
    for (OwnedBuffer& owned : m_Owned)
        if (owned.recorded == buffer)
        {
            owned.size = std::max(owned.size, end);
            return;
        }
    m_Owned.push_back({buffer, end, 0});
}

// Gives every buffer written during the recording a counterpart for the replay, so that replayed
// uploads don't touch the program's own buffers. It calls the saved functions directly, so none of
// this is recorded.
void GLFrameTrace::CreateOwnedBuffers()
{
    m_OwnedCreated = true;
    const auto generate =
        reinterpret_cast<void(GL_APIENTRY*)(GLsizei, GLuint*)>(m_Original[kSlot_glGenBuffers]);
    const auto bind = reinterpret_cast<void(GL_APIENTRY*)(GLenum, GLuint)>(m_Original[kSlot_glBindBuffer]);
    const auto data = reinterpret_cast<void(GL_APIENTRY*)(GLenum, GLsizeiptr, const void*, GLenum)>(
        m_Original[kSlot_glBufferData]);
    for (OwnedBuffer& owned : m_Owned)
    {
        GLuint name = 0;
        generate(1, &name);
        bind(GL_COPY_WRITE_BUFFER, name);
        // A null pointer allocates the storage without filling it; the contents come from the
        // recorded writes.
        data(GL_COPY_WRITE_BUFFER, GLsizeiptr(owned.size), nullptr, GL_DYNAMIC_DRAW);
        owned.replay = name;
    }
    bind(GL_COPY_WRITE_BUFFER, 0);
}

// Buffers that the recording only read have no counterpart and keep their recorded name, as does
// 0.
uint64_t GLFrameTrace::ReplayName(uint64_t recorded) const
{
    for (const OwnedBuffer& owned : m_Owned)
        if (owned.recorded == recorded)
            return owned.replay;
    return recorded;
}

void GLFrameTrace::Record(int slot, const uint64_t* words, int count)
{
    const SlotRule& rule = s_Rules[slot];
    if (rule.kind == Kind::kSkip)
        return;
    // The call gets no entry in m_Calls, so a replay passes over it.
    if (rule.kind == Kind::kUnsupported)
    {
        Fail(slot, "cannot be issued again");
        return;
    }
    // Both offsets are taken before anything is appended, so they point at this call's first word
    // and first payload byte.
    Call call = {slot, uint32_t(m_Words.size()), uint32_t(m_Payload.size()), 0};
    m_Words.insert(m_Words.end(), words, words + count);
    // Room for a fence's recorded handle.
    if (rule.kind == Kind::kFence)
        m_Words.push_back(0);
    // Clears are not counted here, although ProfileDraws times them as well.
    m_Draws += rule.draw ? 1 : 0;

    // glBindBufferBase has an index between target and buffer, hence position 2. It also changes
    // the general binding of that target, so both calls update the same list.
    if (slot == kSlot_glBindBuffer || slot == kSlot_glBindBufferBase)
        Bind(m_RecordBindings, words[0], words[slot == kSlot_glBindBuffer ? 1 : 2]);
    const void* pointer = rule.pointer >= 0 ? FromWord<const void*>(words[rule.pointer]) : nullptr;
    switch (rule.kind)
    {
    case Kind::kArray:
        // A null pointer leaves payloadSize at 0, and Issue then passes the recorded words
        // unchanged.
        if (pointer != nullptr)
        {
            const uint64_t elements = rule.count >= 0 ? uint64_t(FromWord<GLsizei>(words[rule.count])) : 1;
            call.payloadSize = uint32_t(elements * rule.elementBytes);
            Keep(pointer, call.payloadSize);
        }
        break;
    case Kind::kData:
        if (pointer != nullptr)
        {
            call.payloadSize = uint32_t(FromWord<GLsizeiptr>(words[rule.count]));
            Keep(pointer, call.payloadSize);
        }
        // This stands outside the null check because glBufferData with null data still sets the
        // buffer's size. glCompressedTexSubImage2D shares the kind but writes to no buffer, so it
        // matches neither branch.
        if (slot == kSlot_glBufferData)
            Written(Bound(m_RecordBindings, words[0]), uint64_t(FromWord<GLsizeiptr>(words[1])));
        else if (slot == kSlot_glBufferSubData)
            Written(Bound(m_RecordBindings, words[0]),
                    uint64_t(FromWord<GLintptr>(words[1])) + uint64_t(FromWord<GLsizeiptr>(words[2])));
        break;
    case Kind::kMap:
        // Only the extent is known here; the mapping itself is added in Returned, once the driver
        // has given an address.
        Written(Bound(m_RecordBindings, words[0]),
                uint64_t(FromWord<GLintptr>(words[1])) + uint64_t(FromWord<GLsizeiptr>(words[2])));
        break;
    case Kind::kFlushMapped:
        if (Mapping* mapping = FindMapping(Bound(m_RecordBindings, words[0]), m_RecordMappings))
        {
            // The offset counts from the start of the mapped range, not of the buffer, and
            // mapping->memory already points at that start.
            const uint64_t offset = uint64_t(FromWord<GLintptr>(words[1]));
            const uint64_t length = uint64_t(FromWord<GLsizeiptr>(words[2]));
            if (offset + length <= mapping->length)
            {
                call.payloadSize = uint32_t(length);
                Keep(mapping->memory + offset, length);
            }
        }
        break;
    case Kind::kUnmap:
        if (Mapping* mapping = FindMapping(Bound(m_RecordBindings, words[0]), m_RecordMappings))
        {
            // Writes through a mapped pointer pass no wrapper, so the whole range is copied at the
            // last moment before unmapping. With explicit flushing, the flush calls have already
            // stored their parts; a mapping without write access has nothing to store.
            if ((mapping->access & GL_MAP_FLUSH_EXPLICIT_BIT) == 0 &&
                (mapping->access & GL_MAP_WRITE_BIT) != 0)
            {
                call.payloadSize = uint32_t(mapping->length);
                Keep(mapping->memory, mapping->length);
            }
            *mapping = m_RecordMappings.back();
            // The last entry has taken the removed one's place. Order doesn't matter, as mappings
            // are looked up by buffer.
            m_RecordMappings.pop_back();
        }
        break;
    default:
        break;
    }
    m_Calls.push_back(call);
}

// Runs after the real call and completes the entry Record has just added. Comparing the slot of
// the last call guards against attaching the result to a different one.
void GLFrameTrace::Returned(int slot, uint64_t word)
{
    const SlotRule& rule = s_Rules[slot];
    if (rule.kind == Kind::kMap && !m_Calls.empty() && m_Calls.back().slot == slot)
    {
        // The words are target, offset, length and access. A null result adds no mapping, so a
        // later flush or unmap of that buffer stores no bytes.
        const uint64_t* words = m_Words.data() + m_Calls.back().firstWord;
        if (word != 0)
            m_RecordMappings.push_back({Bound(m_RecordBindings, words[0]), FromWord<uint8_t*>(word),
                                        uint64_t(FromWord<GLsizeiptr>(words[2])), words[3]});
    }
    else if (rule.kind == Kind::kFence && !m_Calls.empty() && m_Calls.back().slot == slot)
        m_Words.back() = word;
}

void GLFrameTrace::Replay()
{
    // Delayed until the first replay or profile because buffer sizes are final only when recording
    // is over. Later runs reuse the same buffers.
    if (!m_OwnedCreated)
        CreateOwnedBuffers();
    for (const Call& call : m_Calls)
        Issue(call);
}

// Reports whether any error was pending and clears the flags it reads. The limit of 16 ends the
// loop even if the driver keeps returning an error.
bool GLFrameTrace::TakeErrors()
{
    const auto error = reinterpret_cast<GLenum(GL_APIENTRY*)()>(m_Original[kSlot_glGetError]);
    bool any = false;
    // GL keeps one flag for each kind of error.
    for (int i = 0; i < 16 && error() != GL_NO_ERROR; ++i)
        any = true;
    return any;
}

// Replays the trace with a glFinish after each draw or clear and sums the times by framebuffer,
// viewport size, program and blending. Clears are kept apart from draws. Results stand in the
// order in which each combination first appears.
std::vector<GLFrameTrace::DrawCost> GLFrameTrace::ProfileDraws()
{
    using Clock = std::chrono::steady_clock;
    const auto finish = reinterpret_cast<void(GL_APIENTRY*)()>(m_Original[kSlot_glFinish]);
    std::vector<DrawCost> costs;
    DrawCost current;
    if (!m_OwnedCreated)
        CreateOwnedBuffers();
    // Waits for earlier work, so that it isn't charged to the first draw.
    finish();
    for (const Call& call : m_Calls)
    {
        const uint64_t* words = m_Words.data() + call.firstWord;
        // GL_FRAMEBUFFER sets the draw framebuffer too, so only a bind to the read target alone is
        // ignored.
        if (call.slot == kSlot_glBindFramebuffer && FromWord<GLenum>(words[0]) != GL_READ_FRAMEBUFFER)
            current.framebuffer = uint32_t(words[1]);
        else if (call.slot == kSlot_glViewport)
        {
            current.width = FromWord<GLsizei>(words[2]);
            current.height = FromWord<GLsizei>(words[3]);
        }
        else if (call.slot == kSlot_glUseProgram)
            current.program = uint32_t(words[0]);
        else if ((call.slot == kSlot_glEnable || call.slot == kSlot_glDisable) &&
                 FromWord<GLenum>(words[0]) == GL_BLEND)
            current.blended = call.slot == kSlot_glEnable;
        const bool clear = call.slot == kSlot_glClear;
        if (!s_Rules[call.slot].draw && !clear)
        {
            // State changes and uploads are issued outside the timed span, with no finish after
            // them; GPU work they leave pending can fall into the next draw's time.
            Issue(call);
            continue;
        }
        const Clock::time_point start = Clock::now();
        Issue(call);
        finish();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // The clear flag goes on a copy, so it doesn't carry over to the draws that follow.
        DrawCost key = current;
        key.clear = clear;
        auto found = costs.begin();
        for (; found != costs.end(); ++found)
            if (found->framebuffer == key.framebuffer && found->width == key.width &&
                found->height == key.height && found->program == key.program &&
                found->blended == key.blended && found->clear == key.clear)
                break;
        if (found == costs.end())
            found = costs.insert(costs.end(), key);
        found->count += 1;
        found->milliseconds += ms;
    }
    return costs;
}

// Sends one recorded call to the saved function. Words that have to change are altered in
// m_Scratch, so the recording stays intact and can be replayed again.
void GLFrameTrace::Issue(const Call& call)
{
    const SlotRule& rule = s_Rules[call.slot];
    const uint64_t* words = m_Words.data() + call.firstWord;
    void* function = m_Original[call.slot];
    if (call.slot == kSlot_glBindBuffer || call.slot == kSlot_glBindBufferBase)
    {
        const size_t name = call.slot == kSlot_glBindBuffer ? 1 : 2;
        // Stores the recorded name, not the replay's, so that mappings are added and found under
        // the same key. Only the driver is given the replaced name.
        Bind(m_ReplayBindings, words[0], words[name]);
        m_Scratch.assign(words, words + rule.argumentCount);
        m_Scratch[name] = ReplayName(words[name]);
        m_Replay[call.slot](function, m_Scratch.data());
        return;
    }
    switch (rule.kind)
    {
    case Kind::kArray:
    case Kind::kData:
    {
        // Nothing was copied, as with glBufferData given null, so the call goes out below with its
        // original arguments.
        if (call.payloadSize == 0)
            break;
        m_Scratch.assign(words, words + rule.argumentCount);
        // The address is worked out at issue time, as the recorded pointer belonged to the caller
        // and may no longer be valid.
        m_Scratch[size_t(rule.pointer)] = ToWord(m_Payload.data() + call.payloadOffset);
        m_Replay[call.slot](function, m_Scratch.data());
        return;
    }
    case Kind::kMap:
    {
        void* memory = FromWord<void*>(m_Replay[call.slot](function, words));
        // With no mapping added, the matching flush and unmap find none and return without calling
        // GL.
        if (memory == nullptr)
            return;
        const uint64_t buffer = Bound(m_ReplayBindings, words[0]);
        // Length and access stay 0 because only recording reads them.
        if (Mapping* mapping = FindMapping(buffer, m_ReplayMappings))
            *mapping = {buffer, static_cast<uint8_t*>(memory), 0, 0};
        else
            m_ReplayMappings.push_back({buffer, static_cast<uint8_t*>(memory), 0, 0});
        return;
    }
    case Kind::kFlushMapped:
    case Kind::kUnmap:
    {
        Mapping* mapping = FindMapping(Bound(m_ReplayBindings, words[0]), m_ReplayMappings);
        if (mapping == nullptr)
            return;
        const uint64_t offset = rule.kind == Kind::kFlushMapped ? uint64_t(FromWord<GLintptr>(words[1])) : 0;
        // The bytes have to be in place before the flush or unmap call at the end of the function,
        // after which an unmapped pointer is no longer valid.
        if (call.payloadSize > 0)
            std::memcpy(mapping->memory + offset, m_Payload.data() + call.payloadOffset, call.payloadSize);
        if (rule.kind == Kind::kUnmap)
        {
            *mapping = m_ReplayMappings.back();
            m_ReplayMappings.pop_back();
        }
        break;
    }
    case Kind::kFence:
    {
        m_Fences.push_back(m_Replay[call.slot](function, words));
        return;
    }
    case Kind::kUseFence:
    {
        // The device polls its oldest fence and frees it once passed; the replay polls its own.
        if (m_Fences.empty())
            return;
        // The recorded handle belongs to the program, so the replay's oldest fence takes its
        // place; flags and timeout stay as recorded.
        m_Scratch.assign(words, words + rule.argumentCount);
        m_Scratch[0] = m_Fences.front();
        const uint64_t status = m_Replay[call.slot](function, m_Scratch.data());
        // Other results, such as a timeout, leave the fence at the front for the next poll, which
        // may come in a later replay.
        if (call.slot == kSlot_glClientWaitSync && (FromWord<GLenum>(status) == GL_ALREADY_SIGNALED ||
                                                    FromWord<GLenum>(status) == GL_CONDITION_SATISFIED))
        {
            reinterpret_cast<void(GL_APIENTRY*)(GLsync)>(m_Original[kSlot_glDeleteSync])(
                FromWord<GLsync>(m_Fences.front()));
            m_Fences.erase(m_Fences.begin());
        }
        return;
    }
    default:
        break;
    }
    m_Replay[call.slot](function, words);
}
