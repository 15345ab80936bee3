/*
 * Puts a recording graphics device in place of the real one, so tests can see what shader code
 * asks of it. DeviceScope registers a factory, has the device created and undoes both at the end.
 * The device turns state, set-pass and bind requests into short texts in calls, in order of
 * arrival, and counts programs made and destroyed. ConsoleLines separately collects printed
 * console text. Both work through process-wide hooks, so only one of each can be active at a time.
 */
#pragma once

#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuPrograms/CreateGpuProgramOutput.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/ShaderLab/SubProgram.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace shaderlabtest
{
// Program code the recording device treats specially.
constexpr const char* kUnsupportedCode = "unsupported";
constexpr const char* kWholePassCode = "wholepass";

class TestGpuProgram final : public GpuProgram
{
public:
    TestGpuProgram() : GpuProgram(kMemGfxDevice) {}
};

// Records what passes ask of a device: state objects made once per distinct description, the states
// set, set-pass calls, program binds, and program creation and destruction. Programs whose code is
// kUnsupportedCode come back unsupported; renderer kNull makes every program usable to the callers.
template <class Base>
class RecordingDeviceOperations : public NullDeviceOperations<Base>
{
public:
    explicit RecordingDeviceOperations(GfxDeviceRenderer renderer) : NullDeviceOperations<Base>(kMemGfxDevice)
    {
        this->m_RendererId = renderer;
    }

    // The returned pointer is really the address of an Entry: a handle to compare or pass back,
    // not to be read as a DeviceBlendState. The depth, stencil and raster versions work the same
    // way.
    const DeviceBlendState* CreateBlendState(const GfxBlendState& s) override
    {
        return static_cast<const DeviceBlendState*>(Cached("blend", &s, sizeof(s)));
    }
    const DeviceDepthState* CreateDepthState(const GfxDepthState& s) override
    {
        return static_cast<const DeviceDepthState*>(Cached("depth", &s, sizeof(s)));
    }
    const DeviceStencilState* CreateStencilState(const GfxStencilState& s) override
    {
        return static_cast<const DeviceStencilState*>(Cached("stencil", &s, sizeof(s)));
    }
    const DeviceRasterState* CreateRasterState(const GfxRasterState& s) override
    {
        return static_cast<const DeviceRasterState*>(Cached("raster", &s, sizeof(s)));
    }
    // Objects are written by number, so the first object made gives "setblend:0" if it is a blend
    // state, and a null pointer gives "setblend:null".
    void SetBlendState(const DeviceBlendState* s) override { calls.push_back("setblend:" + Name(s)); }
    void SetDepthState(const DeviceDepthState* s) override { calls.push_back("setdepth:" + Name(s)); }
    void SetRasterState(const DeviceRasterState* s) override { calls.push_back("setraster:" + Name(s)); }
    void SetStencilState(const DeviceStencilState* s, int ref) override
    {
        calls.push_back("setstencil:" + Name(s) + ":" + std::to_string(ref));
    }
    void AddSetPassCallStat() override
    {
        ++setPassCalls;
        calls.push_back("setpass");
    }

    GpuProgram* CreateGpuProgram(ShaderGpuProgramType, const core::string& source,
                                 CreateGpuProgramOutput& output) override
    {
        ++programsCreated;
        TestGpuProgram* program = PLIMO_NEW(TestGpuProgram, kMemGfxDevice)();
        program->m_NotSupported = source == kUnsupportedCode ? 1 : 0;
        program->m_StageKind = source == kWholePassCode ? 6 : 1;
        output.vertexChannelMask = 0x25;
        if (output.referencedNames != nullptr)
            output.referencedNames->push_back(77);
        return program;
    }
    void DestroyGpuProgram(GpuProgram* program) override
    {
        if (program != nullptr)
            ++programsDestroyed;
        // The qualified call reaches the base version directly; a virtual call would enter this
        // override again without end.
        GfxDevice::DestroyGpuProgram(program);
    }
    void DestroySubProgram(ShaderLab::SubProgram* subProgram) override
    {
        ++subProgramsDestroyed;
        PLIMO_DELETE(subProgram, kMemShader);
    }

    // The description a state object was made from, as the real devices keep it.
    std::string Describe(const void* object) const
    {
        // Searches by address, since the pointer is all the caller has. The result is the kind
        // name followed by the raw bytes of the description, or an empty text for an unknown or
        // null pointer.
        for (const auto& [key, entry] : m_Objects)
        {
            if (&entry == object)
                return key;
        }
        return std::string();
    }
    int ObjectCount(const char* kind) const
    {
        int count = 0;
        for (const auto& [key, entry] : m_Objects)
            count += key.compare(0, std::strlen(kind), kind) == 0;
        return count;
    }
    std::string Name(const void* object) const
    {
        for (const auto& [key, entry] : m_Objects)
        {
            if (&entry == object)
                return std::to_string(entry.number);
        }
        return "null";
    }

    std::vector<std::string> calls;
    int setPassCalls = 0;
    // Atomic, so programs can be made and destroyed on several threads; calls and setPassCalls are
    // plain and need one thread at a time.
    std::atomic<int> programsCreated{0};
    std::atomic<int> programsDestroyed{0};
    std::atomic<int> subProgramsDestroyed{0};

protected:
    struct Entry
    {
        int number;
    };
    // Looks up the kind name plus the raw bytes of the description and makes an entry on the first
    // request. Equality is therefore by byte, padding included, and equal bytes of two kinds stay
    // apart. Entry addresses stay valid as more are added because std::map does not move its
    // elements.
    const void* Cached(const char* kind, const void* bytes, size_t size)
    {
        std::string key(kind);
        key.append(static_cast<const char*>(bytes), size);
        auto found = m_Objects.find(key);
        // The size is read before the insertion, so numbers start at 0 and run on across kinds: a
        // blend object and then a depth object get 0 and 1.
        if (found == m_Objects.end())
            found = m_Objects.emplace(key, Entry{static_cast<int>(m_Objects.size())}).first;
        return &found->second;
    }
    std::map<std::string, Entry> m_Objects;
};

class RecordingDevice final : public RecordingDeviceOperations<GfxDevice>
{
public:
    using RecordingDeviceOperations<GfxDevice>::RecordingDeviceOperations;
    // Releasing here and not in a base destructor keeps the recording overrides and their counters
    // reachable for virtual calls made during the release.
    ~RecordingDevice() override { ReleaseDeviceResources(); }
    void SetShadersMainThread(const ShaderLab::SubProgram* const* programs, const ShaderPropertySheet*,
                              const ShaderPropertySheet*) override
    {
        // The array must have six slots; with only the first two filled the text is
        // "bind:1:1:0:0:0:0".
        std::string call = "bind";
        for (int stage = 0; stage < 6; ++stage)
            call += programs[stage] != nullptr ? ":1" : ":0";
        calls.push_back(call);
    }
};

// A device that takes prepared parameter buffers, as the render-thread devices do.
class PreparedRecordingDevice final : public RecordingDeviceOperations<GfxThreadableDevice>
{
public:
    using RecordingDeviceOperations<GfxThreadableDevice>::RecordingDeviceOperations;
    ~PreparedRecordingDevice() override { ReleaseDeviceResources(); }
    void SetShadersThreadable(const GpuProgram* const* programs, const GpuProgramParameters* const*,
                              const uint8_t* const*) override
    {
        std::string call = "preparedbind";
        for (int stage = 0; stage < 6; ++stage)
            call += programs[stage] != nullptr ? ":1" : ":0";
        calls.push_back(call);
    }
    bool Init(int) override { return true; }
};

// Installs a recording device as the process's current device and restores the capabilities after.
class DeviceScope
{
public:
    explicit DeviceScope(GfxDeviceRenderer renderer = kGfxRendererOpenGLES3x, bool prepared = false)
    {
        // The factory is a static function and cannot see this object, so its choices go through
        // statics, which must be set before CreateGfxDevice runs.
        s_Renderer = renderer;
        s_Prepared = prepared;
        // Taken before the device is created, so changes made by its creation or by a test are
        // undone at the end.
        m_SavedCaps = GetGraphicsCaps();
        SetGfxDeviceFactory(&Make);
        SetSelectedRenderingAPI(3);
        CreateGfxDevice(0);
    }
    ~DeviceScope()
    {
        DestroyGfxDevice();
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
        GetGraphicsCaps() = m_SavedCaps;
    }
    DeviceScope(const DeviceScope&) = delete;
    DeviceScope& operator=(const DeviceScope&) = delete;

    // Valid only when prepared was false: the prepared device derives from another instance of the
    // template, and the cast does not check. Use Prepared for that kind.
    RecordingDeviceOperations<GfxDevice>& Device()
    {
        return static_cast<RecordingDeviceOperations<GfxDevice>&>(CurrentGfxDevice());
    }
    PreparedRecordingDevice& Prepared() { return static_cast<PreparedRecordingDevice&>(CurrentGfxDevice()); }

private:
    static GfxDevice* Make(int)
    {
        if (s_Prepared)
            return PLIMO_NEW(PreparedRecordingDevice, kMemGfxDevice)(s_Renderer);
        return PLIMO_NEW(RecordingDevice, kMemGfxDevice)(s_Renderer);
    }
    static inline GfxDeviceRenderer s_Renderer = kGfxRendererOpenGLES3x;
    static inline bool s_Prepared = false;
    GraphicsCaps m_SavedCaps;
};

// Console lines printed while it exists.
class ConsoleLines
{
public:
    ConsoleLines()
    {
        // The list is static and outlives each object, so lines of an earlier one are dropped
        // first.
        Lines().clear();
        SetConsoleLogHandler(&Record);
    }
    ~ConsoleLines() { SetConsoleLogHandler(nullptr); }
    // Returns a copy made under the lock, so the result does not change while more lines are
    // printed.
    std::vector<std::string> Get() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Lines();
    }

private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static int Record(int, const char* format, va_list args)
    {
        // A line longer than 1023 characters is cut; vsnprintf still ends it with a zero.
        char text[1024];
        vsnprintf(text, sizeof(text), format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().push_back(text);
        return 0;
    }
};
} // namespace shaderlabtest
