#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Networking/Connect/ConfigListenerRegistry.h"
#include "Runtime/Networking/Connect/ConnectConfig.h"
#include "Runtime/ScriptSerialization/Json/JsonReadTransfer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The remote configuration comes from a server: any text must be refused or dispatched, and the
// "connect" record read from it must keep its rules (lists of at most 20 non-zero entries, never empty;
// a non-zero resume time-out). Each input is read twice into one record, as later documents are.

namespace
{
void CheckConnectList(const dynamic_array<uint32_t>& list)
{
    if (list.empty() || list.size() > 20)
        __builtin_trap();
    for (uint32_t entry : list)
        if (entry == 0)
            __builtin_trap();
}

void ListenToPrefs(const core::string&, JsonReadTransfer& reader)
{
    reader.HasMember("prefs");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back('\0');

    using namespace PlimoEngine::Connect;
    ConfigValue config;
    ConfigListenerRegistry* registry = ConfigListenerRegistry::Create();
    registry->RegisterConfigListener("connect", &ReadConnectConfig, &config);
    registry->RegisterConfigListener("prefs", &ListenToPrefs);
    for (int pass = 0; pass < 2; ++pass)
        registry->DispatchConfig(text.data());
    registry->Release();

    CheckConnectList(config.appRunningTimeoutInSec);
    CheckConnectList(config.session.dispatchRetryInSec);
    if (config.session.resumeTimeoutInSec == 0)
        __builtin_trap();
    return 0;
}
