#pragma once

#include <cstdint>

// Stands in for the FMOD Ex audio kit: a system with its outputs, channel groups, DSP units and their
// connections, mixed block by block on a DSP clock. Its memory comes only from the callbacks the engine
// installs.
namespace audiokit
{
typedef int Result;
enum : Result
{
    kOK = 0,
    kErrChannelAlloc = 10,
    kErrFileBad = 19,
    kErrFileCouldNotSeek = 20,
    kErrFileEOF = 22,
    kErrFileNotFound = 23,
    kErrFormat = 25,
    kErrInternal = 33,
    kErrInvalidHandle = 36,
    kErrInvalidParam = 37,
    kErrMemory = 43,
    kErrNotReady = 54,
    kErrOutputInit = 60,
    kErrUnsupported = 80,
};
// Codes 0 .. kResultCount-1 each have a text; larger ones share "Unknown error.".
constexpr int kResultCount = 96;
const char* ErrorString(Result result);

// Memory types the kit allocates with (low 16 bits of the type argument).
enum : unsigned
{
    kMemoryNormal = 1,
    kMemoryStreamFile = 2,
    kMemoryStreamDecode = 4,
    kMemoryMixBuffer = 8,
};
typedef void* (*MemoryAllocCallback)(unsigned size, unsigned type);
typedef void* (*MemoryReallocCallback)(void* pointer, unsigned size, unsigned type);
typedef void (*MemoryFreeCallback)(void* pointer, unsigned type);
// A pool is not supported (answers 37). Null callbacks restore the system heap.
Result Memory_Initialize(void* pool, int poolLength, MemoryAllocCallback alloc, MemoryReallocCallback realloc,
                         MemoryFreeCallback free);

// The debug level exists only in a logging build of the kit: both answer 80 here.
Result Debug_GetLevel(unsigned* level);
Result Debug_SetLevel(unsigned level);

typedef Result (*FileOpenCallback)(const char* name, int unicode, unsigned* fileSize, void** handle,
                                   void** userData);
typedef Result (*FileCloseCallback)(void* handle, void* userData);
typedef Result (*FileReadCallback)(void* handle, void* buffer, unsigned sizeBytes, unsigned* bytesRead,
                                   void* userData);
typedef Result (*FileSeekCallback)(void* handle, unsigned position, void* userData);

struct Guid
{
    uint32_t data[4];
};

struct Vector
{
    float x, y, z;
};

enum OutputType : int
{
    kOutputAutoDetect = 0,
    kOutputNoSound = 1,
};

// Speaker modes 1 mono, 2 stereo, 3 quad, 4 surround, 5 5.1, 6 7.1, 7 matrix-encoded stereo.
int SpeakerModeChannels(int speakerMode);

enum SoundFormat : int
{
    kFormatNone = 0,
    kFormatPCM16 = 2,
    kFormatPCMFloat = 5,
};

class System;
class ChannelGroup;
class DSP;
class DSPConnection;

typedef Result (*SystemCallback)(System* system, int type, void* parameter1, void* parameter2);
typedef float (*RolloffCallback)(void* channel, float distance);

struct DSPState
{
    DSP* instance;
    void* pluginData;
};
typedef Result (*DSPCreateCallback)(DSPState* state);
typedef Result (*DSPReleaseCallback)(DSPState* state);
typedef Result (*DSPResetCallback)(DSPState* state);
typedef Result (*DSPReadCallback)(DSPState* state, float* in, float* out, unsigned length, int inChannels,
                                  int outChannels);
typedef Result (*DSPSetPositionCallback)(DSPState* state, unsigned position);
typedef Result (*DSPSetParameterCallback)(DSPState* state, int index, float value);
typedef Result (*DSPGetParameterCallback)(DSPState* state, int index, float* value, char* valueText);

struct DSPParameterDesc
{
    float minimum;
    float maximum;
    float defaultValue;
    char name[16];
    char label[16];
    const char* description;
};

struct DSPDescription
{
    char name[32];
    unsigned version;
    int channels;
    DSPCreateCallback create;
    DSPReleaseCallback release;
    DSPResetCallback reset;
    DSPReadCallback read;
    DSPSetPositionCallback setPosition;
    int parameterCount;
    DSPParameterDesc* parameters;
    DSPSetParameterCallback setParameter;
    DSPGetParameterCallback getParameter;
    // Becomes the new unit's user data.
    void* userData;
};

// Built-in unit types; only the mixer is built here.
enum DSPType : int
{
    kDSPTypeUnknown = 0,
    kDSPTypeMixer = 1,
};

class DSPConnection
{
public:
    Result getInput(DSP** input);
    Result getOutput(DSP** output);
    Result setMix(float mix);
    Result getMix(float* mix);

    DSP* m_Input = nullptr;
    DSP* m_Output = nullptr;
    float m_Mix = 1.0f;
};

class DSP
{
public:
    // Made only by the kit (System_Create, createDSP, createChannelGroup).
    DSP() = default;
    Result release();
    Result addInput(DSP* input, DSPConnection** connection);
    Result disconnectFrom(DSP* target);
    Result disconnectAll(bool inputs, bool outputs);
    // Takes the unit out of the graph, connecting each of its inputs to each of its outputs.
    Result remove();
    Result getNumInputs(int* count);
    Result getInput(int index, DSP** input, DSPConnection** connection);
    Result getNumOutputs(int* count);
    Result getOutput(int index, DSP** output, DSPConnection** connection);
    Result setActive(bool active);
    Result getActive(bool* active);
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass);
    Result reset();
    Result setParameter(int index, float value);
    Result getParameter(int index, float* value, char* valueText, int valueTextLength);
    Result getInfo(char* name, unsigned* version, int* channels);
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    Result getSystemObject(System** system);

    // The kit's own side; engine code uses only the calls above.

    System* m_System = nullptr;
    DSPDescription m_Description = {};
    DSPState m_State = {};
    void* m_UserData = nullptr;
    int m_BuiltInType = 0;
    bool m_Active = true;
    bool m_Bypass = false;
    float m_Volume = 1.0f;
    // The group whose chain of units this one belongs to (the head or a unit added with addDSP).
    ChannelGroup* m_ChainOf = nullptr;
    DSPConnection** m_Inputs = nullptr;
    int m_InputCount = 0;
    int m_InputCapacity = 0;
    DSPConnection** m_Outputs = nullptr;
    int m_OutputCount = 0;
    int m_OutputCapacity = 0;
    float* m_Buffer = nullptr;
    unsigned m_BufferFloats = 0;
    uint64_t m_MixedAt = ~0ull;
    DSP* m_NextInSystem = nullptr;
    DSP* m_PreviousInSystem = nullptr;
};

class ChannelGroup
{
public:
    // Made only by the kit (System_Create, createDSP, createChannelGroup).
    ChannelGroup() = default;
    Result release();
    // The group's head takes the sub-group's head as its input (the newest input is input 0).
    Result addGroup(ChannelGroup* group);
    // Inserts the unit directly below the head: units process in the order they were added.
    Result addDSP(DSP* dsp, DSPConnection** connection);
    Result getDSPHead(DSP** head);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setAudibilityFactor(float factor);
    Result getName(char* name, int length);
    Result setUserData(void* userData);
    Result getUserData(void** userData);

    // The kit's own side. The lowest unit of the group's chain, which its channels and sub-groups feed.
    DSP* Target();

    System* m_System = nullptr;
    DSP* m_Head = nullptr;
    char m_Name[64] = {};
    float m_AudibilityFactor = 1.0f;
    void* m_UserData = nullptr;
    ChannelGroup* m_NextInSystem = nullptr;
    ChannelGroup* m_PreviousInSystem = nullptr;
};

struct SystemState;

class System
{
public:
    // Made only by the kit (System_Create, createDSP, createChannelGroup).
    System() = default;
    Result release();
    Result setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read,
                         FileSeekCallback seek, int blockAlign);
    Result getVersion(unsigned* version);
    Result setStreamBufferSize(unsigned size, unsigned unit);
    Result setCallback(SystemCallback callback);
    Result set3DRolloffCallback(RolloffCallback callback);
    Result setOutput(OutputType output);
    Result getOutput(OutputType* output);
    Result getNumDrivers(int* count);
    Result getDriver(int* driver);
    Result setDriver(int driver);
    Result getDriverInfo(int driver, char* name, int nameLength, Guid* guid);
    Result getDriverCaps(int driver, unsigned* caps, int* minimumRate, int* maximumRate, int* speakerMode);
    Result setSpeakerMode(int speakerMode);
    Result getSpeakerMode(int* speakerMode);
    Result setDSPBufferSize(unsigned length, int count);
    Result getDSPBufferSize(unsigned* length, int* count);
    Result setSoftwareFormat(int rate, SoundFormat format, int outputChannels, int maxInputChannels,
                             int resampler);
    Result getSoftwareFormat(int* rate, SoundFormat* format, int* outputChannels, int* maxInputChannels,
                             int* resampler, int* bits);
    Result setSoftwareChannels(int count);
    Result init(int maxChannels, unsigned flags, void* extraDriverData);
    Result close();
    // With a non-real-time output: the first update after init starts the output, each later one mixes
    // exactly one DSP block.
    Result update();
    Result getMasterChannelGroup(ChannelGroup** group);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    Result createDSP(const DSPDescription* description, DSP** dsp);
    Result createDSPByType(DSPType type, DSP** dsp);
    Result getDSPClock(unsigned* high, unsigned* low);
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale);
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                   const Vector* forward, const Vector* up);
    Result setUserData(void* userData);
    Result getUserData(void** userData);

    // The kit's own side, for its units and outputs.
    SystemState& State() { return *m_State; }

private:
    friend Result System_Create(System** system);
    friend class DSP;
    friend class ChannelGroup;
    Result NewDSP(DSP** dsp);
    void FreeDSP(DSP* dsp);
    void FreeGroup(ChannelGroup* group);

    SystemState* m_State = nullptr;
};

Result System_Create(System** system);

} // namespace audiokit
