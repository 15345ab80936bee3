#pragma once

#include "Platform/Brenic/ObjectModel.h"

#include <cstdint>
#include <string>
#include <vector>

// Internal calls the interface's tests stand in for the engine's bindings: each records what it got.
// Registered once before any case runs, since every call site keeps the function it resolved first.
namespace PlimoEngineTesting
{
struct Recorded
{
    std::vector<std::string> logPieces;            // WriteStringToPlimoLog; "<null>" for null
    std::vector<std::string> unhandled;            // NativeUnhandledExceptionHandler: type|message|trace
    std::vector<System::Object*> loggedExceptions; // Internal_LogException
    std::vector<std::string> logged;               // Internal_Log: "type:text"
    std::vector<void*> releasedRecords;            // ReleaseCoroutine
    bool releaseRaises = false;
    std::vector<std::string> behaviourCalls; // the MonoBehaviour forwards, by name
    int scriptableObjectsBound = 0;
    System::Object* createdInstance = nullptr; // what CreateInstanceFromType answers
    std::vector<std::string> objectCalls;      // the Object forwards: "Name source parent ..."
    System::Object* cloneAnswer = nullptr;     // what the clone and instantiate calls answer
    System::Object* foundObjects = nullptr;    // what FindObjectsOfType answers
    int instanceIDOffsetAsked = 0;
    bool storeRefuses = false; // what the TrySet calls answer
    std::vector<std::string> stored;

    void Clear() { *this = Recorded(); }
};

Recorded& GetRecorded();
void RegisterRecordingBindings();
} // namespace PlimoEngineTesting
