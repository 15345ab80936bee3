#include "Game/Flow/SaveData.h"
#include "Game/Items/Item.h"
#include "Game/Progress/PrefsArrays.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/ClassRecord.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"
#include "Platform/Sandbox/Sandbox.h"
#include "Platform/UserDefaults/PreferenceStore.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Mono/Bindings/InternalCallRegistration.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// A person's saved progress is read back by the game's own code at every start. Damaged text under one
// slot's typed keys, or a damaged preference file as a whole, must read as saved values or defaults with
// at most one error line per value: never a crash, never a managed exception (which ends the player),
// and the other slot's save reads back as it was written.
//
// Input: byte 0 chooses the form; with its high bit the rest is the whole preference file, otherwise the
// rest is the text stored under every typed key of slot 2 while slot 1 holds a sound save.

using brenic::Ref;
using Marrowtide::PrefsArrays;
using Marrowtide::SaveData;
namespace PE = PlimoEngine;

namespace
{
const int32_t kSoundSlot = 1;
const int32_t kDamagedSlot = 2;

Ref<System::String> Utf8Text(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

int s_ErrorLines = 0;

void CountErrorLine(void*, const LogEntry&, LogType logType, bool)
{
    if (logType == kLogTypeError)
        ++s_ErrorLines;
}

// One reader of a damaged value: at most one error line, whatever it gives back.
template <typename F>
void ReadOnce(F read)
{
    s_ErrorLines = 0;
    read();
    if (s_ErrorLines > 1)
        __builtin_trap();
}

void WriteSoundSave()
{
    SaveData::set_SaveIndex(kSoundSlot);
    PE::PlayerPrefs::SetInt(SaveData::get_StrengthKey(), 7);
    PrefsArrays::SetVector3(SaveData::get_PositionKey(), PE::Vector3::New(1, 2, 3));
    PrefsArrays::SetQuaternion(SaveData::get_RotationKey(), PE::Quaternion::New(0, 0, 0, 1));
    Ref<brenic::Array<int32_t>> equipped = brenic::NewArrayOf<int32_t>(2);
    equipped->Data()[0] = 0;
    equipped->Data()[1] = 2;
    PrefsArrays::SetIntArray(SaveData::get_EquippedKey(), equipped);
    Ref<brenic::Array<Ref<System::String>>> flagged = brenic::NewArrayOf<Ref<System::String>>(2);
    flagged->Data()[0] = Utf8Text("Door1");
    flagged->Data()[1] = Utf8Text("Chest");
    PrefsArrays::SetStringArray(SaveData::get_FlaggedKey(), flagged);
}

bool SoundSaveReadsBack()
{
    SaveData::set_SaveIndex(kSoundSlot);
    PE::Vector3 position = PrefsArrays::GetVector3(SaveData::get_PositionKey());
    PE::Quaternion rotation = PrefsArrays::GetQuaternion(SaveData::get_RotationKey());
    Ref<brenic::Array<int32_t>> equipped = PrefsArrays::GetIntArray(SaveData::get_EquippedKey());
    Ref<brenic::Array<Ref<System::String>>> flagged = PrefsArrays::GetStringArray(SaveData::get_FlaggedKey());
    return PE::PlayerPrefs::GetInt(SaveData::get_StrengthKey(), 5) == 7 && position.x == 1 &&
           position.y == 2 && position.z == 3 && rotation.w == 1 && equipped->GetLength() == 2 &&
           equipped->Data()[1] == 2 && flagged->GetLength() == 2 &&
           std::string(brenic::Strings::ToUtf8(flagged->Data()[1]).c_str()) == "Chest";
}

// Every reader the game uses on a slot's keys.
void ReadSlot(int32_t slot)
{
    SaveData::set_SaveIndex(slot);
    ReadOnce([] { PE::PlayerPrefs::GetInt(SaveData::get_StrengthKey(), 5); });
    ReadOnce([] { PE::PlayerPrefs::GetFloat(SaveData::get_HealthKey(), 1.0f); });
    ReadOnce([] { PrefsArrays::GetVector3(SaveData::get_PositionKey()); });
    ReadOnce([] { PrefsArrays::GetQuaternion(SaveData::get_RotationKey()); });
    ReadOnce([] { PrefsArrays::GetIntArray(SaveData::get_EquippedKey()); });
    ReadOnce([] { PrefsArrays::GetFloatArray(SaveData::get_HealthKey()); });
    ReadOnce([] { PrefsArrays::GetColorArray(SaveData::get_PositionKey()); });
    ReadOnce([] { PrefsArrays::GetVector2Array(SaveData::get_RotationKey(), PE::Vector2::New(0, 0), 2); });
    ReadOnce([] { PrefsArrays::GetBoolArray(SaveData::get_EquippedKey()); });
    ReadOnce([] { PrefsArrays::LogStoredType(SaveData::get_PositionKey()); });
    ReadOnce([] { PrefsArrays::GetLong(SaveData::get_ExperienceKey()); });
    ReadOnce([] {
        Ref<brenic::Array<Ref<System::String>>> flagged =
            PrefsArrays::GetStringArray(SaveData::get_FlaggedKey());
        // Saved item texts are string-array entries too: their name and count are parsed from them. The
        // count's parse raises on a text that holds none, which the item list's reader skips.
        for (int32_t i = 0; i < flagged->GetLength(); ++i)
        {
            Marrowtide::Item::ParseName(flagged->Data()[i]);
            try
            {
                Marrowtide::Item::ParseCount(flagged->Data()[i]);
            }
            catch (const brenic::ManagedException& raised)
            {
                const brenic::ClassRecord* klass = raised.exception->GetClass();
                if (klass != brenic::ClassOf<System::FormatException>() &&
                    klass != brenic::ClassOf<System::OverflowException>())
                    throw;
            }
        }
    });
    ReadOnce([] { PrefsArrays::GetStringArray(SaveData::get_ItemsKey(), Utf8Text("none"), 1); });
}

void RunOne(const uint8_t* data, size_t size)
{
    ::PlayerPrefs::DeleteAll();
    WriteSoundSave();
    const uint8_t form = size > 0 ? data[0] : 0;
    const char* text = size > 1 ? reinterpret_cast<const char*>(data + 1) : "";
    const size_t length = size > 1 ? size - 1 : 0;
    if ((form & 0x80) != 0)
    {
        const char* path = ::PlayerPrefs::GetStoreFilePath();
        FILE* file = path != nullptr ? std::fopen(path, "wb") : nullptr;
        if (file == nullptr)
            return;
        std::fwrite(text, 1, length, file);
        std::fclose(file);
        ::PlayerPrefs::ReloadForTests();
        ReadSlot(kSoundSlot);
        ReadSlot(kDamagedSlot);
        return;
    }
    SaveData::set_SaveIndex(kDamagedSlot);
    Ref<System::String> damaged(brenic::NewString(text, length));
    for (Ref<System::String> key :
         {SaveData::get_PositionKey(), SaveData::get_RotationKey(), SaveData::get_EquippedKey(),
          SaveData::get_FlaggedKey(), SaveData::get_ItemsKey(), SaveData::get_HealthKey(),
          SaveData::get_StrengthKey()})
        PE::PlayerPrefs::SetString(key, damaged);
    ReadSlot(kDamagedSlot);
    // Saved to the file and read back, the sound slot is untouched by the damaged one.
    if (!::PlayerPrefs::Sync())
        return;
    ::PlayerPrefs::ReloadForTests();
    ReadSlot(kDamagedSlot);
    if (!SoundSaveReadsBack())
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    static const std::string root =
        (std::filesystem::temp_directory_path() / ("plimo-progress-fuzz-" + std::to_string(getpid()))).string();
    SetSandboxDataRootOverride(root.c_str());
    std::atexit([] { std::filesystem::remove_all(root); });
    if (!brenic::Initialize())
        __builtin_trap();
    RegisterCoreInternalCalls();
    EngineCallbackHub::Get().logMessage.Register(&CountErrorLine, nullptr);
    ::PlayerPrefs::ReloadForTests();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try
    {
        RunOne(data, size);
    }
    catch (const brenic::ManagedException& raised)
    {
        // The player ends on a managed exception that escapes a script: damaged data must never raise one.
        const brenic::ClassRecord* klass = raised.exception->GetClass();
        std::fprintf(stderr, "managed exception from damaged progress: %s.%s\n", klass->namespaze, klass->name);
        __builtin_trap();
    }
    return 0;
}
