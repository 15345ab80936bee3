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
class Sound;
class Channel;

// Mode bits of a sound (createSound) and of a channel (setMode: only the loop bits).
enum : unsigned
{
    kModeLoopOff = 0x1,
    kModeLoopNormal = 0x2,
    kMode2D = 0x8,
    kMode3D = 0x10,
    // Accepted and ignored: every sound is mixed in software.
    kModeHardware = 0x20,
    kModeSoftware = 0x40,
    // Read from its file while playing; one channel at a time.
    kModeCreateStream = 0x80,
    // Decoded into memory at open.
    kModeCreateSample = 0x100,
    // Its encoded bytes are kept in memory and decoded while playing.
    kModeCreateCompressedSample = 0x200,
    // No data of its own: the PCM read callback of the extended information fills it.
    kModeOpenUser = 0x400,
    kModeOpenMemory = 0x800,
    kModeAccurateTime = 0x4000,
    // Opened on a kit file thread; getOpenState tells when it is ready.
    kModeNonBlocking = 0x10000,
};

// Sound-type hints of the extended information.
enum SoundType : int
{
    kSoundTypeUnknown = 0,
    kSoundTypeWav = 1,
    kSoundTypeOgg = 2,
    kSoundTypeTracker = 3,
    // Our own sample bank: "PLSB", version 1, member count, {offset, size} per member; each member is a
    // file of the other types and becomes a subsound.
    kSoundTypeSampleBank = 8,
};

// Open states of a non-blocking sound.
enum OpenState : int
{
    kOpenStateReady = 0,
    kOpenStateLoading = 1,
    kOpenStateError = 2,
};

enum TimeUnit : unsigned
{
    kTimeUnitMS = 1,
    kTimeUnitPCM = 2,
};

enum DelayType : int
{
    kDelayEndMS = 0,
    kDelayDSPClockStart = 1,
    kDelayDSPClockEnd = 2,
    kDelayDSPClockPause = 3,
    kDelayTypeCount = 4,
};

enum ChannelCallbackType : int
{
    kChannelCallbackEnd = 0,
};
typedef Result (*ChannelCallback)(Channel* channel, ChannelCallbackType type, void* data1, void* data2);

struct ReverbChannelProperties
{
    int direct;
    int room;
    unsigned flags;
    DSP* connectionPoint;
};

// A user sound's data: fill dataLength bytes in the sound's format (called while it opens, and for a
// stream while it plays). A result other than 0 ends the data there.
typedef Result (*SoundPCMReadCallback)(Sound* sound, void* data, unsigned dataLength);
// A user stream is asked to go back (or forward) to a frame before the next read.
typedef Result (*SoundPCMSetPosCallback)(Sound* sound, int subsound, unsigned position, TimeUnit unit);

// What createSound takes besides the name and the mode. Only the fields below are read; cbsize must be
// the record's size (216).
struct CreateSoundExInfo
{
    int cbsize;
    // Bytes of the file to read, from fileOffset on (0: to the end); for memory, the data's length.
    unsigned length;
    unsigned fileOffset;
    int numChannels;
    int defaultFrequency;
    SoundFormat format;
    SoundType suggestedSoundType;
    void* userData;
    // A user sound (kModeOpenUser): length is its size in bytes of format, numChannels and
    // defaultFrequency describe it.
    SoundPCMReadCallback pcmReadCallback;
    SoundPCMSetPosCallback pcmSetPosCallback;
    // This sound's own file access, all four or none; the system's otherwise.
    FileOpenCallback userOpen;
    FileCloseCallback userClose;
    FileReadCallback userRead;
    FileSeekCallback userSeek;
    unsigned char reserved[216 - 40 - 6 * sizeof(void*)];
};
static_assert(sizeof(CreateSoundExInfo) == 216, "the record's size is part of the interface");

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
    // The channel whose own chain holds this unit (Channel::addDSP).
    Channel* m_OnChannel = nullptr;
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

class Sound
{
public:
    Sound() = default;
    // Stops the channels playing it; a bank's members go with the bank (releasing one alone does nothing).
    Result release();
    Result getOpenState(OpenState* state, unsigned* percentBuffered, bool* starving);
    Result getNumSubSounds(int* count);
    Result getSubSound(int index, Sound** subsound);
    Result getLength(unsigned* length, TimeUnit unit);
    Result getDefaults(float* frequency, float* volume, float* pan, int* priority);
    Result getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits);
    Result getMode(unsigned* mode);
    Result setLoopPoints(unsigned start, TimeUnit startUnit, unsigned end, TimeUnit endUnit);
    Result getLoopPoints(unsigned* start, TimeUnit startUnit, unsigned* end, TimeUnit endUnit);
    Result setUserData(void* userData);
    Result getUserData(void** userData);

    // The kit's own side.
    struct Data;
    Data* m_Data = nullptr;
};

class Channel
{
public:
    Channel() = default;
    // Ends the channel: its END callback runs before stop returns.
    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setFrequency(float frequency);
    Result getFrequency(float* frequency);
    Result setPan(float pan);
    Result getPan(float* pan);
    Result setMute(bool mute);
    Result getMute(bool* mute);
    // Only the loop bits count.
    Result setMode(unsigned mode);
    Result getMode(unsigned* mode);
    Result setPosition(unsigned position, TimeUnit unit);
    Result getPosition(unsigned* position, TimeUnit unit);
    // 0 most important .. 256 least.
    Result setPriority(int priority);
    Result getPriority(int* priority);
    Result setDelay(DelayType type, unsigned high, unsigned low);
    Result getDelay(DelayType type, unsigned* high, unsigned* low);
    Result setChannelGroup(ChannelGroup* group);
    Result getChannelGroup(ChannelGroup** group);
    Result setCallback(ChannelCallback callback);
    Result setUserData(void* userData);
    Result getUserData(void** userData);
    Result isPlaying(bool* playing);
    Result isVirtual(bool* isVirtual);
    Result getCurrentSound(Sound** sound);
    Result getAudibility(float* audibility);
    Result set3DAttributes(const Vector* position, const Vector* velocity);
    Result get3DAttributes(Vector* position, Vector* velocity);
    Result set3DMinMaxDistance(float minimum, float maximum);
    Result get3DMinMaxDistance(float* minimum, float* maximum);
    Result set3DPanLevel(float level);
    Result get3DPanLevel(float* level);
    Result set3DSpread(float degrees);
    Result get3DSpread(float* degrees);
    Result set3DDopplerLevel(float level);
    Result get3DDopplerLevel(float* level);
    Result set3DConeOrientation(const Vector* orientation);
    Result get3DConeOrientation(Vector* orientation);
    Result setReverbProperties(const ReverbChannelProperties* properties);
    Result getReverbProperties(ReverbChannelProperties* properties);
    // Adds the unit to the channel's own chain, between its sound and its group: the first unit added
    // takes the sound's channels and gives the mix's, the others process the mix's channels in the
    // order added. A unit is on one chain at a time; it leaves when released or removed, or when the
    // channel ends. Channel chains have no connection objects: connection, when given, is set to null.
    Result addDSP(DSP* dsp, DSPConnection** connection);
    Result getNumDSPs(int* count);

    // The kit's own side.
    struct Data;
    Data* m_Data = nullptr;
};

class ChannelGroup
{
public:
    // Made only by the kit (System_Create, createDSP, createChannelGroup).
    ChannelGroup() = default;
    Result release();
    // The group's head takes the sub-group's head as its input (the newest input is input 0).
    Result addGroup(ChannelGroup* group);
    // The group whose chain the head feeds, or null.
    Result getParentGroup(ChannelGroup** group);
    // Inserts the unit directly below the head: units process in the order they were added.
    Result addDSP(DSP* dsp, DSPConnection** connection);
    Result getDSPHead(DSP** head);
    Result setVolume(float volume);
    Result getVolume(float* volume);
    Result setAudibilityFactor(float factor);
    // A muted group's head gives silence; what plays below it keeps its time.
    Result setMute(bool mute);
    Result getMute(bool* mute);
    // Scales the frequency of every channel in the group and in the groups below it.
    Result setPitch(float pitch);
    Result getPitch(float* pitch);
    // The channels playing into the group itself, in the order of the kit's voices.
    Result getNumChannels(int* count);
    Result getChannel(int index, Channel** channel);
    // The groups whose heads feed this group's chain, newest first.
    Result getNumGroups(int* count);
    Result getGroup(int index, ChannelGroup** group);
    Result getName(char* name, int length);
    Result setUserData(void* userData);
    Result getUserData(void** userData);

    // The kit's own side. The lowest unit of the group's chain, which its channels and sub-groups feed.
    DSP* Target();

    System* m_System = nullptr;
    DSP* m_Head = nullptr;
    char m_Name[64] = {};
    float m_AudibilityFactor = 1.0f;
    bool m_Mute = false;
    float m_Pitch = 1.0f;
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
    // A name through the file callbacks, or with kModeOpenMemory the bytes at nameOrData (info->length).
    Result createSound(const char* nameOrData, unsigned mode, CreateSoundExInfo* info, Sound** sound);
    Result createStream(const char* nameOrData, unsigned mode, CreateSoundExInfo* info, Sound** sound);
    // channelIndex -1 takes a free channel; 10 when none of the virtual voices is free.
    Result playSound(int channelIndex, Sound* sound, bool paused, Channel** channel);
    Result playDSP(int channelIndex, DSP* dsp, bool paused, Channel** channel);
    Result getChannelsPlaying(int* count);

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
