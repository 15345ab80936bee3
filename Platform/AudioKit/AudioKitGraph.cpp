/*
 * Mixes audio one block at a time by pulling it through a graph of units joined by weighted
 * connections. MixBlock starts at the system's output unit, and each unit first pulls its inputs,
 * then runs its own callback over their sum. A channel group is a run of units from its head down
 * to Target, where its channels and sub-groups come in. Calls that rewire the graph hold the
 * system's graphLock, which MixBlock keeps for the whole block, so a block never sees a half-made
 * change. Each connection is listed at both of its ends, and the two lists have to change
 * together.
 */
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitMemory.h"
#include "Platform/AudioKit/AudioKitOutputs.h"
#include "Platform/AudioKit/AudioKitSoundData.h"
#include "Platform/AudioKit/AudioKitState.h"
#include "Platform/AudioKit/AudioKitTesting.h"

#include <cstring>

// Units, connections and channel groups, and the pull that mixes a block through them.
namespace audiokit
{
namespace
{
// Makes room for needed entries and never shrinks. On failure the array and its capacity stay as
// they were, so a caller can give up without undoing anything.
bool Grow(DSPConnection**& array, int& capacity, int needed)
{
    if (needed <= capacity)
        return true;
    // Doubling keeps repeated additions cheap. From capacity 4 with 9 needed, wanted goes 8, then
    // 16.
    int wanted = capacity == 0 ? 4 : capacity * 2;
    // A unit taking over a head's inputs needs them all at once.
    while (wanted < needed)
        wanted *= 2;
    // The result goes into its own variable first, because the old array is still in use if there
    // is no memory for a larger one.
    void* grown = KitRealloc(array, sizeof(DSPConnection*) * static_cast<size_t>(wanted), kMemoryNormal);
    if (grown == nullptr)
        return false;
    array = static_cast<DSPConnection**>(grown);
    capacity = wanted;
    return true;
}

// Closes the gap rather than swapping in the last entry, since order matters: Target follows input
// 0. Removing B from A, B, C moves one entry and leaves A, C. A connection that is not in the
// array changes nothing.
void RemoveEntry(DSPConnection** array, int& count, DSPConnection* connection)
{
    for (int i = 0; i < count; ++i)
    {
        if (array[i] != connection)
            continue;
        std::memmove(array + i, array + i + 1, sizeof(DSPConnection*) * static_cast<size_t>(count - i - 1));
        --count;
        return;
    }
}

// Takes the connection out of both lists before deleting it, so neither unit keeps a dangling
// entry. Any pointer to it that addInput or addDSP handed out is dead afterwards.
void Disconnect(DSPConnection* connection)
{
    RemoveEntry(connection->m_Output->m_Inputs, connection->m_Output->m_InputCount, connection);
    RemoveEntry(connection->m_Input->m_Outputs, connection->m_Input->m_OutputCount, connection);
    KitDelete(connection, kMemoryNormal);
}
} // namespace

// The graph's inner side, kept off the public classes.
struct Mixer
{
    // The newest input goes first: a head's input 0 is what was connected last.
    static Result Connect(DSP* output, DSP* input, float mix, DSPConnection** made)
    {
        // Only a unit feeding itself directly is refused. The same pair may be connected twice,
        // and the input is then summed once for each connection.
        if (output == nullptr || input == nullptr || output == input)
            return kErrInvalidParam;
        // Both lists get their room before anything is linked, so running out of memory leaves no
        // connection that only one end knows.
        if (!Grow(output->m_Inputs, output->m_InputCapacity, output->m_InputCount + 1) ||
            !Grow(input->m_Outputs, input->m_OutputCapacity, input->m_OutputCount + 1))
            return kErrMemory;
        DSPConnection* connection = KitNew<DSPConnection>(kMemoryNormal);
        if (connection == nullptr)
            return kErrMemory;
        connection->m_Input = input;
        connection->m_Output = output;
        connection->m_Mix = mix;
        std::memmove(output->m_Inputs + 1, output->m_Inputs,
                     sizeof(DSPConnection*) * static_cast<size_t>(output->m_InputCount));
        output->m_Inputs[0] = connection;
        ++output->m_InputCount;
        input->m_Outputs[input->m_OutputCount++] = connection;
        if (made != nullptr)
            *made = connection;
        return kOK;
    }

    static void DisconnectAll(DSP* dsp, bool inputs, bool outputs)
    {
        // Disconnect shifts the list down, so entry 0 is the next one each time, until the count
        // reaches zero.
        while (inputs && dsp->m_InputCount > 0)
            Disconnect(dsp->m_Inputs[0]);
        while (outputs && dsp->m_OutputCount > 0)
            Disconnect(dsp->m_Outputs[0]);
    }

    // Returns the unit's output for this tick, pulling its inputs recursively, or null when its
    // buffer cannot be had. The result lies in the unit's own buffer and is overwritten by a later
    // block.
    static const float* Pull(DSP* dsp, uint64_t tick, unsigned length, int channels)
    {
        // One allocation holds both halves, input first. With 512 frames of 2 channels floats is
        // 1024, the buffer holds 2048 floats and the output starts at float 1024.
        const unsigned floats = length * static_cast<unsigned>(channels);
        if (dsp->m_BufferFloats != floats)
        {
            void* grown = KitRealloc(dsp->m_Buffer, sizeof(float) * floats * 2, kMemoryMixBuffer);
            if (grown == nullptr)
                return nullptr;
            dsp->m_Buffer = static_cast<float*>(grown);
            dsp->m_BufferFloats = floats;
            // The resized buffer holds no finished block, so the mark is cleared to a value that
            // makes the unit mix again even within the same tick.
            dsp->m_MixedAt = ~0ull;
        }
        float* in = dsp->m_Buffer;
        float* out = dsp->m_Buffer + floats;
        // A unit that feeds several others is processed once per tick. The later pulls get the
        // same samples, and its callback does not advance twice.
        if (dsp->m_MixedAt == tick)
            return out;
        // Marked before the inputs are pulled, so a loop in the connections comes back to the
        // check above and ends there instead of recursing forever.
        dsp->m_MixedAt = tick;
        // An inactive unit gives silence without pulling its inputs, so units reached only through
        // it stand still. Bypass differs: the inputs are still pulled and pass through unchanged.
        if (!dsp->m_Active)
        {
            std::memset(out, 0, sizeof(float) * floats);
            return out;
        }
        std::memset(in, 0, sizeof(float) * floats);
        for (int i = 0; i < dsp->m_InputCount; ++i)
        {
            const DSPConnection* connection = dsp->m_Inputs[i];
            const float* samples = Pull(connection->m_Input, tick, length, channels);
            // An input that got no buffer is left out of the sum, and the others are still heard.
            if (samples == nullptr)
                continue;
            const float mix = connection->m_Mix;
            for (unsigned s = 0; s < floats; ++s)
                in[s] += samples[s] * mix;
        }
        // A group's channels feed the lowest unit of its chain.
        if (dsp->m_ChainOf != nullptr && dsp->m_ChainOf->Target() == dsp)
            MixGroupChannels(*dsp->m_System, dsp->m_ChainOf, in, tick, length, channels);
        if (dsp->m_Bypass || dsp->m_Description.read == nullptr)
            std::memcpy(out, in, sizeof(float) * floats);
        else if (dsp->m_Description.read(&dsp->m_State, in, out, length, channels, channels) != kOK)
            std::memset(out, 0, sizeof(float) * floats);
        // Volume applies after the callback and to bypassed units too. For a group it is the
        // head's volume, set by ChannelGroup::setVolume.
        if (dsp->m_Volume != 1.0f)
            for (unsigned s = 0; s < floats; ++s)
                out[s] *= dsp->m_Volume;
        // Mute silences only the head's output, at the very end, so the group's units and channels
        // have already run for this block and keep their place in time.
        if (dsp->m_ChainOf != nullptr && dsp->m_ChainOf->m_Head == dsp && dsp->m_ChainOf->m_Mute)
            std::memset(out, 0, sizeof(float) * floats);
        return out;
    }
};

const float* MixBlock(System& system)
{
    SystemState& state = system.State();
    Mutex::AutoLock lock(state.graphLock);
    if (state.outputUnit == nullptr)
        return nullptr;
    // The clock counts frames and doubles as the tick that marks a block as mixed. With a
    // bufferLength of 512 the ticks run 0, 512, 1024.
    const uint64_t tick = state.clock.load(std::memory_order_relaxed);
    PrepareChannels(system, tick, state.bufferLength);
    const float* block = Mixer::Pull(state.outputUnit, tick, state.bufferLength, state.channels);
    // Time moves on even when the pull returned null. In that case nothing is written to the sink.
    state.clock.store(tick + state.bufferLength, std::memory_order_relaxed);
    if (block != nullptr && state.sinkOpen)
        state.sink.write(state.sink.context, WithDeviceSound(block, state.bufferLength, state.channels, state.sampleRate),
                         state.bufferLength, state.channels);
    return block;
}

// Takes no lock itself, unlike MixBlock. Pulling with a tick the unit has already mixed returns
// the finished block again.
const float* PullUnit(DSP* dsp, uint64_t tick, unsigned length, int channels)
{
    return Mixer::Pull(dsp, tick, length, channels);
}

Result DSPConnection::getInput(DSP** input)
{
    if (input == nullptr)
        return kErrInvalidParam;
    *input = m_Input;
    return kOK;
}

Result DSPConnection::getOutput(DSP** output)
{
    if (output == nullptr)
        return kErrInvalidParam;
    *output = m_Output;
    return kOK;
}

Result DSPConnection::setMix(float mix)
{
    // A connection has no system of its own, so the lock is reached through the unit it feeds.
    Mutex::AutoLock lock(m_Output->m_System->State().graphLock);
    m_Mix = mix;
    return kOK;
}

Result DSPConnection::getMix(float* mix)
{
    if (mix == nullptr)
        return kErrInvalidParam;
    *mix = m_Mix;
    return kOK;
}

Result DSP::release()
{
    // The name is read from the unit, so the notice has to come before FreeDSP takes it.
    testing::NotifyRelease(m_Description.name);
    m_System->FreeDSP(this);
    return kOK;
}

Result DSP::addInput(DSP* input, DSPConnection** connection)
{
    if (input == nullptr)
        return kErrInvalidParam;
    Mutex::AutoLock lock(m_System->State().graphLock);
    // The new input becomes input 0 and moves the existing ones up by one index.
    return Mixer::Connect(this, input, 1.0f, connection);
}

Result DSP::disconnectFrom(DSP* target)
{
    Mutex::AutoLock lock(m_System->State().graphLock);
    // Runs backwards because Disconnect moves later entries down, and going forwards would skip
    // the one after each removal. A null target matches every connection, in both directions.
    for (int i = m_InputCount - 1; i >= 0; --i)
        if (target == nullptr || m_Inputs[i]->m_Input == target)
            Disconnect(m_Inputs[i]);
    for (int i = m_OutputCount - 1; i >= 0; --i)
        if (target == nullptr || m_Outputs[i]->m_Output == target)
            Disconnect(m_Outputs[i]);
    return kOK;
}

Result DSP::disconnectAll(bool inputs, bool outputs)
{
    Mutex::AutoLock lock(m_System->State().graphLock);
    Mixer::DisconnectAll(this, inputs, outputs);
    return kOK;
}

Result DSP::remove()
{
    Mutex::AutoLock lock(m_System->State().graphLock);
    // Joins each input straight to each output before the unit is taken out. Connect puts the
    // newest first, so walking the inputs backwards keeps their order: with inputs A, B it
    // connects B, then A, and the output lists A, B again.
    for (int o = 0; o < m_OutputCount; ++o)
        for (int i = m_InputCount - 1; i >= 0; --i)
        {
            const Result result =
                Mixer::Connect(m_Outputs[o]->m_Output, m_Inputs[i]->m_Input, m_Inputs[i]->m_Mix, nullptr);
            if (result != kOK)
                return result;
        }
    // Has to follow the joining, which still reads both of the unit's lists.
    Mixer::DisconnectAll(this, true, true);
    m_ChainOf = nullptr;
    RemoveFromChannelChain(this);
    return kOK;
}

Result DSP::getNumInputs(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    *count = m_InputCount;
    return kOK;
}

Result DSP::getInput(int index, DSP** input, DSPConnection** connection)
{
    // Index 0 is the input connected last. Either result pointer may be null when the caller does
    // not want it.
    if (index < 0 || index >= m_InputCount)
        return kErrInvalidParam;
    if (input != nullptr)
        *input = m_Inputs[index]->m_Input;
    if (connection != nullptr)
        *connection = m_Inputs[index];
    return kOK;
}

Result DSP::getNumOutputs(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    *count = m_OutputCount;
    return kOK;
}

Result DSP::getOutput(int index, DSP** output, DSPConnection** connection)
{
    if (index < 0 || index >= m_OutputCount)
        return kErrInvalidParam;
    if (output != nullptr)
        *output = m_Outputs[index]->m_Output;
    if (connection != nullptr)
        *connection = m_Outputs[index];
    return kOK;
}

Result DSP::setActive(bool active)
{
    Mutex::AutoLock lock(m_System->State().graphLock);
    m_Active = active;
    return kOK;
}

Result DSP::getActive(bool* active)
{
    if (active == nullptr)
        return kErrInvalidParam;
    *active = m_Active;
    return kOK;
}

Result DSP::setBypass(bool bypass)
{
    Mutex::AutoLock lock(m_System->State().graphLock);
    m_Bypass = bypass;
    return kOK;
}

Result DSP::getBypass(bool* bypass)
{
    if (bypass == nullptr)
        return kErrInvalidParam;
    *bypass = m_Bypass;
    return kOK;
}

Result DSP::reset()
{
    Mutex::AutoLock lock(m_System->State().graphLock);
    // Runs under the lock MixBlock holds, so the callback cannot reset the state while that mix is
    // reading it. A unit without the callback answers kOK.
    return m_Description.reset != nullptr ? m_Description.reset(&m_State) : kOK;
}

Result DSP::setParameter(int index, float value)
{
    // The range comes from the unit's description, so a unit with no parameters refuses every
    // index.
    if (index < 0 || index >= m_Description.parameterCount)
        return kErrInvalidParam;
    Mutex::AutoLock lock(m_System->State().graphLock);
    return m_Description.setParameter != nullptr ? m_Description.setParameter(&m_State, index, value) : kOK;
}

Result DSP::getParameter(int index, float* value, char* valueText, int)
{
    if (index < 0 || index >= m_Description.parameterCount)
        return kErrInvalidParam;
    Mutex::AutoLock lock(m_System->State().graphLock);
    return m_Description.getParameter != nullptr
               ? m_Description.getParameter(&m_State, index, value, valueText)
               : kOK;
}

Result DSP::getInfo(char* name, unsigned* version, int* channels)
{
    // Copies the whole name field whatever the name's length, so the caller's buffer must be at
    // least that large.
    if (name != nullptr)
        std::memcpy(name, m_Description.name, sizeof(m_Description.name));
    if (version != nullptr)
        *version = m_Description.version;
    if (channels != nullptr)
        *channels = m_Description.channels;
    return kOK;
}

Result DSP::setUserData(void* userData)
{
    m_UserData = userData;
    return kOK;
}

Result DSP::getUserData(void** userData)
{
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = m_UserData;
    return kOK;
}

Result DSP::getSystemObject(System** system)
{
    if (system == nullptr)
        return kErrInvalidParam;
    *system = m_System;
    return kOK;
}

DSP* ChannelGroup::Target()
{
    // Follows input 0 down while it still belongs to this group. With head H feeding from E, and E
    // from D, the answer is D; a group without added units gives H itself. A sub-group's head
    // belongs to its own group, so the walk stops above it.
    DSP* unit = m_Head;
    while (unit->m_InputCount > 0 && unit->m_Inputs[0]->m_Input->m_ChainOf == this)
        unit = unit->m_Inputs[0]->m_Input;
    return unit;
}

Result ChannelGroup::release()
{
    testing::NotifyRelease(m_Name);
    m_System->FreeGroup(this);
    return kOK;
}

Result ChannelGroup::addGroup(ChannelGroup* group)
{
    if (group == nullptr || group == this)
        return kErrInvalidParam;
    // Comes before the lock and any rewiring, so a failure injected by a test leaves the graph
    // untouched.
    if (const Result failure = testing::TakeFailure(testing::kCallAddGroup))
        return failure;
    Mutex::AutoLock lock(m_System->State().graphLock);
    // Only the outputs are cut: the group leaves its former parent but keeps its own units,
    // channels and sub-groups.
    Mixer::DisconnectAll(group->m_Head, false, true);
    // Joining at the lowest unit sends the sub-group through every unit of this group's chain.
    return Mixer::Connect(Target(), group->m_Head, 1.0f, nullptr);
}

Result ChannelGroup::getParentGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    Mutex::AutoLock lock(m_System->State().graphLock);
    *group = m_Head->m_OutputCount > 0 ? m_Head->m_Outputs[0]->m_Output->m_ChainOf : nullptr;
    return kOK;
}

Result ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    if (dsp == nullptr || dsp == m_Head)
        return kErrInvalidParam;
    if (const Result failure = testing::TakeFailure(testing::kCallAddDSP))
        return failure;
    Mutex::AutoLock lock(m_System->State().graphLock);
    // The unit's list must be empty here, because the loop below writes over it from entry 0.
    Mixer::DisconnectAll(dsp, true, true);
    // The head's inputs move down to the new unit, connections and all, and it becomes the head's only
    // input.
    if (!Grow(dsp->m_Inputs, dsp->m_InputCapacity, m_Head->m_InputCount))
        return kErrMemory;
    for (int i = 0; i < m_Head->m_InputCount; ++i)
    {
        // Each connection object is kept and only its output end changes, so its mix and the
        // pointers callers hold stay good. The input's own list needs no change, as it holds the
        // same object.
        m_Head->m_Inputs[i]->m_Output = dsp;
        dsp->m_Inputs[i] = m_Head->m_Inputs[i];
    }
    dsp->m_InputCount = m_Head->m_InputCount;
    // Cleared without Disconnect, which would delete the connections just moved. The head must be
    // empty before Connect so that the new unit ends up as its only input.
    m_Head->m_InputCount = 0;
    dsp->m_ChainOf = this;
    return Mixer::Connect(m_Head, dsp, 1.0f, connection);
}

Result ChannelGroup::getDSPHead(DSP** head)
{
    if (head == nullptr)
        return kErrInvalidParam;
    *head = m_Head;
    return kOK;
}

Result ChannelGroup::setVolume(float volume)
{
    Mutex::AutoLock lock(m_System->State().graphLock);
    // Kept on the head unit, where Pull applies it to the whole group. A negative volume becomes
    // 0, so -0.5 is silence.
    m_Head->m_Volume = volume < 0.0f ? 0.0f : volume;
    return kOK;
}

Result ChannelGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return kErrInvalidParam;
    *volume = m_Head->m_Volume;
    return kOK;
}

Result ChannelGroup::setAudibilityFactor(float factor)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    // setPitch does the same.
    if (!(factor >= 0.0f && factor <= 1000.0f))
        return kErrInvalidParam;
    m_AudibilityFactor = factor;
    return kOK;
}

Result ChannelGroup::setMute(bool mute)
{
    Mutex::AutoLock lock(m_System->State().graphLock);
    m_Mute = mute;
    return kOK;
}

Result ChannelGroup::getMute(bool* mute)
{
    if (mute == nullptr)
        return kErrInvalidParam;
    *mute = m_Mute;
    return kOK;
}

Result ChannelGroup::setPitch(float pitch)
{
    if (!(pitch >= 0.0f && pitch <= 1000.0f))
        return kErrInvalidParam;
    Mutex::AutoLock lock(m_System->State().graphLock);
    m_Pitch = pitch;
    return kOK;
}

Result ChannelGroup::getPitch(float* pitch)
{
    if (pitch == nullptr)
        return kErrInvalidParam;
    *pitch = m_Pitch;
    return kOK;
}

// Multiplies the group's pitch by that of each group above it: 2.0 inside a parent at 0.5 gives
// 1.0. A null group gives 1.0. It takes no lock itself.
float GroupPitch(const ChannelGroup* group)
{
    float pitch = 1.0f;
    // A chain that loops back is not followed past the groups there are.
    for (int guard = 0; group != nullptr && guard < 4096; ++guard)
    {
        pitch *= group->m_Pitch;
        const DSP* head = group->m_Head;
        group =
            head != nullptr && head->m_OutputCount > 0 ? head->m_Outputs[0]->m_Output->m_ChainOf : nullptr;
    }
    return pitch;
}

namespace
{
// Sub-group heads are the inputs of the group's chain that head another group.
template <typename Visit>
void ForEachSubGroup(ChannelGroup* group, Visit&& visit)
{
    // addGroup connects sub-groups to the lowest unit, so only that unit's inputs are searched.
    // They are visited newest first, and a visitor returning false ends the walk.
    const DSP* target = group->Target();
    for (int i = 0; i < target->m_InputCount; ++i)
    {
        DSP* input = target->m_Inputs[i]->m_Input;
        if (input->m_ChainOf != nullptr && input->m_ChainOf != group && input->m_ChainOf->m_Head == input &&
            !visit(input->m_ChainOf))
            return;
    }
}
} // namespace

Result ChannelGroup::getNumGroups(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    Mutex::AutoLock lock(m_System->State().graphLock);
    *count = 0;
    ForEachSubGroup(this,
                    [count](ChannelGroup*)
                    {
                        ++*count;
                        return true;
                    });
    return kOK;
}

Result ChannelGroup::getGroup(int index, ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    *group = nullptr;
    Mutex::AutoLock lock(m_System->State().graphLock);
    int seen = 0;
    ForEachSubGroup(this,
                    [&](ChannelGroup* sub)
                    {
                        // Counts until the wanted position. Added in the order A, B, index 0 is B
                        // and index 1 is A. A negative or too large index never matches, which
                        // leaves the result null and the call refused.
                        if (seen++ != index)
                            return true;
                        *group = sub;
                        return false;
                    });
    return *group != nullptr ? kOK : kErrInvalidParam;
}

Result ChannelGroup::getName(char* name, int length)
{
    if (name == nullptr || length <= 0)
        return kErrInvalidParam;
    std::strncpy(name, m_Name, static_cast<size_t>(length) - 1);
    // strncpy writes no terminator when it cuts a name short, so it is set here. With length 4,
    // "music" comes back as "mus".
    name[length - 1] = '\0';
    return kOK;
}

Result ChannelGroup::setUserData(void* userData)
{
    m_UserData = userData;
    return kOK;
}

Result ChannelGroup::getUserData(void** userData)
{
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = m_UserData;
    return kOK;
}
} // namespace audiokit
