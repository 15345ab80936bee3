/*
 * Answers capability queries from its own copy of the settings, makes the layer's objects and
 * plays the GPU clock that completes command buffers. Commit puts a retained buffer at the back of
 * m_Pending, and CompleteFront takes it from the front, called by the handler thread when there is
 * one and otherwise by the thread that asks for completion. m_Mutex guards the queue and its
 * flags, m_LogMutex the log, and s_SystemMutex the settings a system device is made from.
 */
#include "Platform/Metal/MetalDevice.h"

#include "Platform/Metal/MetalValidation.h"

#include <cstring>
#include <memory>

namespace mtl
{
namespace
{
std::mutex s_SystemMutex;
std::unique_ptr<DeviceSettings> s_SystemSettings = std::make_unique<DeviceSettings>();
} // namespace

Device::Device(const DeviceSettings& settings) : m_Settings(settings), m_Name(new String(settings.name))
{
    // The thread starts in the body, after every member is built, because m_Handler is declared
    // ahead of members that completion uses, such as m_Completed.
    if (m_Settings.clock == kGpuClockHandlerThread)
        m_Handler = std::thread([this]() { HandlerThread(); });
}

Device::~Device()
{
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The GPU finishes what it was given before the device goes.
        if (!m_Handler.joinable())
            while (CompleteFront(lock))
            {
            }
        // Set under the mutex, so the handler thread cannot check its wait condition, miss the
        // change and then sleep through the notify.
        m_Quit = true;
    }
    m_Wake.notify_all();
    if (m_Handler.joinable())
        m_Handler.join();
    Release(m_Name);
}

bool Device::supportsFeatureSet(uint32_t featureSet) const
{
    // The range test comes first because shifting a 64-bit value by 64 or more is undefined.
    return featureSet < 64 && ((m_Settings.featureSets >> featureSet) & 1) != 0;
}

bool Device::supportsTextureSampleCount(size_t count) const
{
    if (!m_Settings.respondsToSampleCountQuery)
    {
        ReportViolation("supportsTextureSampleCount: sent to a device that does not respond to it");
        return false;
    }
    // The default mask has bits 1, 2 and 4 set, which is 22: for count 4, 22 >> 4 is 1, so yes;
    // for count 3, 22 >> 3 is 2, whose low bit is 0, so no.
    return count < 64 && ((m_Settings.sampleCounts >> count) & 1) != 0;
}

bool Device::respondsToSelector(const char* selector) const
{
    if (std::string(selector) == "supportsTextureSampleCount:")
        return m_Settings.respondsToSampleCountQuery;
    return true;
}

Buffer* Device::newBufferWithLength(size_t length, uint32_t options)
{
    if (length == 0 || length > m_Settings.maxAllocationSize)
        return nullptr;
    return new Buffer(this, length, options);
}

Buffer* Device::newBufferWithBytes(const void* bytes, size_t length, uint32_t options)
{
    Buffer* buffer = newBufferWithLength(length, options);
    if (buffer != nullptr && bytes != nullptr)
        std::memcpy(buffer->contents(), bytes, length);
    return buffer;
}

Texture* Device::newTextureWithDescriptor(const TextureDescriptor* descriptor)
{
    if (descriptor == nullptr || GetPixelFormatLayout(descriptor->pixelFormat).blockBytes == 0)
        return nullptr;
    if (descriptor->sampleCount > 1 && descriptor->textureType != kTextureType2DMultisample)
    {
        ReportViolation("texture with %zu samples must be of the multisample type", descriptor->sampleCount);
        return nullptr;
    }
    const size_t bytes =
        PixelFormatImageBytes(descriptor->pixelFormat, descriptor->width, descriptor->height) *
        descriptor->depth * descriptor->arrayLength;
    if (descriptor->width == 0 || descriptor->height == 0 || bytes > m_Settings.maxAllocationSize)
        return nullptr;
    return new Texture(this, *descriptor);
}

SamplerState* Device::newSamplerStateWithDescriptor(const SamplerDescriptor* descriptor)
{
    if (descriptor == nullptr)
        return nullptr;
    SamplerState* state = new SamplerState(*descriptor);
    state->setLabel(descriptor->label().c_str());
    return state;
}

CommandQueue* Device::newCommandQueue()
{
    return new CommandQueue(this);
}

Library* Device::newLibraryWithSource(const String* source, const CompileOptions*, Error** error)
{
    if (error != nullptr)
        *error = nullptr;
    if (source == nullptr)
        return nullptr;
    if (m_Settings.failCompilation || m_Settings.compileWarning)
    {
        // Both settings build the error, but only failCompilation withholds the library. With
        // compileWarning alone the caller gets a library and an error together, so success has to
        // be judged by the returned pointer.
        if (error != nullptr)
            *error = static_cast<Error*>(
                (new Error(m_Settings.compileErrorDescription.c_str(),
                           m_Settings.compileErrorReason.empty() ? nullptr
                                                                 : m_Settings.compileErrorReason.c_str()))
                    ->autorelease());
        if (m_Settings.failCompilation)
            return nullptr;
    }
    return new Library(source->text());
}

RenderPipelineState* Device::newRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor* descriptor,
                                                                  Error** error)
{
    if (error != nullptr)
        *error = nullptr;
    if (descriptor == nullptr || descriptor->vertexFunction() == nullptr)
    {
        if (error != nullptr)
            *error = static_cast<Error*>((new Error("Vertex function is nil", nullptr))->autorelease());
        return nullptr;
    }
    RenderPipelineState* state = new RenderPipelineState(*descriptor);
    state->setLabel(descriptor->label().c_str());
    return state;
}

ComputePipelineState* Device::newComputePipelineStateWithFunction(Function* function, Error** error)
{
    if (error != nullptr)
        *error = nullptr;
    if (function == nullptr || function->functionType() != kFunctionTypeKernel)
    {
        if (error != nullptr)
            *error = static_cast<Error*>((new Error("Function is not a kernel", nullptr))->autorelease());
        return nullptr;
    }
    return new ComputePipelineState(function, m_Settings.maxTotalThreadsPerThreadgroup);
}

ComputePipelineState* Device::newComputePipelineStateWithDescriptor(const ComputePipelineDescriptor* descriptor,
                                                                    uint32_t, void*, Error** error)
{
    return newComputePipelineStateWithFunction(descriptor != nullptr ? descriptor->computeFunction() : nullptr,
                                               error);
}

DepthStencilState* Device::newDepthStencilStateWithDescriptor(const DepthStencilDescriptor* descriptor)
{
    if (descriptor == nullptr)
        return nullptr;
    DepthStencilState* state = new DepthStencilState(*descriptor);
    state->setLabel(descriptor->label().c_str());
    return state;
}

void Device::Commit(CommandBuffer* buffer)
{
    // The queue's own reference, given back in CompleteFront. It is taken before the push, since
    // another thread may complete and release the buffer as soon as it is queued.
    buffer->retain();
    // Counted before it is queued, so a buffer is never counted as completed before it is counted
    // as committed.
    m_Committed.fetch_add(1, std::memory_order_acq_rel);
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Pending.push_back(buffer);
    }
    m_Wake.notify_all();
}

// Completes the oldest pending buffer with the lock let go while its work and handlers run; buffers
// complete one at a time and in order.
bool Device::CompleteFront(std::unique_lock<std::mutex>& lock)
{
    // Waits for a completion already running on another thread. Without this, a second caller
    // could take the next buffer and finish it ahead of the first.
    while (m_Completing)
        m_Done.wait(lock);
    if (m_Pending.empty())
        return false;
    CommandBuffer* buffer = m_Pending.front();
    m_Pending.pop_front();
    m_Completing = true;
    lock.unlock();
    buffer->Complete();
    m_Completed.fetch_add(1, std::memory_order_acq_rel);
    buffer->release();
    // Taking the lock again before notifying means that a WaitForCompletion caller that found its
    // buffer unfinished is already waiting and cannot miss the wake-up.
    lock.lock();
    m_Completing = false;
    m_Done.notify_all();
    return true;
}

size_t Device::CompleteCommandBuffers(size_t count)
{
    if (m_Handler.joinable())
    {
        ReportViolation("CompleteCommandBuffers on a device whose handler thread completes them");
        return 0;
    }
    std::unique_lock<std::mutex> lock(m_Mutex);
    size_t completed = 0;
    // Stops early when the queue runs dry: asking for 5 with 2 pending returns 2, unless handlers
    // commit more meanwhile, which then count too.
    while (completed < count && CompleteFront(lock))
        ++completed;
    return completed;
}

size_t Device::PendingCommandBufferCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Pending.size();
}

void Device::WaitForCompletion(CommandBuffer* buffer)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The buffer must have been committed. Its status is checked again after each wake-up, because
    // m_Done signals the completion of any buffer. With the manual clock the earlier buffers are
    // completed first: waiting for the third of three completes all three.
    while (buffer->status() != kCommandBufferStatusCompleted)
    {
        if (m_Handler.joinable())
            m_Done.wait(lock);
        else if (!CompleteFront(lock))
            m_Done.wait(lock);
    }
}

void Device::HandlerThread()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Wake.wait(lock, [this]() { return m_Quit || !m_Pending.empty(); });
        // Quitting waits for an empty queue: with 2 buffers pending when m_Quit is set, the loop
        // completes both before it returns, and the destructor's join waits for that.
        if (m_Pending.empty() && m_Quit)
            return;
        CompleteFront(lock);
    }
}

void Device::AppendLog(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_LogMutex);
    m_Log.push_back(line);
}

std::vector<std::string> Device::CommandLog() const
{
    std::lock_guard<std::mutex> lock(m_LogMutex);
    return m_Log;
}

void Device::ClearCommandLog()
{
    std::lock_guard<std::mutex> lock(m_LogMutex);
    m_Log.clear();
}

Device* CreateSystemDefaultDevice()
{
    std::lock_guard<std::mutex> lock(s_SystemMutex);
    if (s_SystemSettings == nullptr)
        return nullptr;
    // The device copies the settings, so a later SetSystemDeviceSettings changes only devices made
    // after it.
    return new Device(*s_SystemSettings);
}

void SetSystemDeviceSettings(const DeviceSettings* settings)
{
    std::lock_guard<std::mutex> lock(s_SystemMutex);
    s_SystemSettings = settings != nullptr ? std::make_unique<DeviceSettings>(*settings) : nullptr;
}
} // namespace mtl
