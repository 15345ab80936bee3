#pragma once

#include "Platform/Enlighten/EnlightenLights.h"
#include "Platform/Enlighten/GeoGuid.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

// Commands are how the owner of an update manager changes what its worker holds: each is copied into
// the worker's ring, run once on the worker in the order of its commit, then destroyed in place.
namespace Enlighten
{
class CpuWorker;
class BaseSystem;
class BaseProbeSet;

class Command
{
public:
    virtual ~Command() = default;
    virtual void Execute(CpuWorker& worker) = 0;
};

// The ring of committed commands. Writers copy a command in under the lock; the worker takes every
// committed command out at once, so it runs them without holding the lock.
class CommandRing
{
public:
    static constexpr size_t kSlotSize = 192;

    CommandRing() = default;
    ~CommandRing();
    CommandRing(const CommandRing&) = delete;
    CommandRing& operator=(const CommandRing&) = delete;

    template <class T>
    bool Push(const T& command)
    {
        static_assert(sizeof(T) <= kSlotSize && alignof(T) <= 16, "command does not fit a ring slot");
        std::lock_guard<std::mutex> lock(m_Mutex);
        void* room = Reserve();
        if (room == nullptr)
            return false;
        new (room) T(command);
        ++m_Count;
        return true;
    }
    // Runs every committed command in commit order, also those committed meanwhile; false when none ran.
    bool ExecuteAll(CpuWorker& worker);
    bool IsEmpty();

private:
    struct alignas(16) Slot
    {
        unsigned char bytes[kSlotSize];
    };
    // Room for one more command; the lock is held.
    void* Reserve();

    std::mutex m_Mutex;
    Slot* m_Slots = nullptr;
    size_t m_Count = 0;
    size_t m_Capacity = 0;
};

// Calls a setter of a system or probe set, found by identifier when the command runs.
template <class Target, class Value>
class SetParameterCommand : public Command
{
public:
    typedef void (Target::*Setter)(const Value&);
    SetParameterCommand(const Geo::GeoGuid& target, Setter setter, const Value& value)
        : m_Target(target), m_Value(value), m_Setter(setter)
    {
    }
    void Execute(CpuWorker& worker) override;

private:
    Geo::GeoGuid m_Target;
    Value m_Value;
    Setter m_Setter;
};

// Asks for a copy of a system's input lighting; the result is written through result once it ran.
struct CopyInputLightingBufferInfo
{
    Geo::GeoGuid system;
    float** result;
};

template <class Info>
class WorkerFunctionParameterCommand : public Command
{
public:
    typedef void (CpuWorker::*Function)(const Info&);
    WorkerFunctionParameterCommand(Function function, const Info& info) : m_Function(function), m_Info(info) {}
    void Execute(CpuWorker& worker) override { (worker.*m_Function)(m_Info); }

private:
    Function m_Function;
    Info m_Info;
};

template <class Light>
class UpdateLightCommandGeneric : public Command
{
public:
    UpdateLightCommandGeneric(const Light& light, const Geo::GeoGuid& id, uint8_t firstFlag, uint8_t secondFlag,
                              uint32_t firstWord, uint32_t secondWord)
        : m_Light(light), m_Id(id), m_FirstFlag(firstFlag), m_SecondFlag(secondFlag), m_FirstWord(firstWord),
          m_SecondWord(secondWord)
    {
    }
    void Execute(CpuWorker& worker) override;

private:
    Light m_Light;
    Geo::GeoGuid m_Id;
    uint8_t m_FirstFlag;
    uint8_t m_SecondFlag;
    uint32_t m_FirstWord;
    uint32_t m_SecondWord;
};
} // namespace Enlighten
