/*
 * Checks the crash record, one process-wide record that the cases read back by reference after
 * exception texts, session identifiers and the renderer's name have been written to it. Some cases
 * call the record and refresh functions directly, and one goes through the engine's callback hub
 * after the runtime initialisations. The last case follows a pending operation to its release. The
 * record, the connect functions and the graphics caps are shared by the whole process, so cases
 * that run beside others reset or restore what they change.
 */
#include "Classes/DeviceInfo/ConnectDeviceInformation.h"
#include "Classes/DeviceInfo/CrashContext.h"
#include "Classes/DeviceInfo/DeviceInfo.h"
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Platform/CrashReporter/CrashRecord.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Networking/Connect/ConnectClient.h"
#include "Runtime/Networking/Connect/ConnectDeviceInfo.h"
#include "Runtime/Networking/Connect/PlimoConnectSettings.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"
#include "Runtime/Serialization/Async/AsyncOperation.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// An operation that is finished from the start. Its destructor reports through a flag owned by the
// test, because the object itself cannot be asked once it is freed; the flag has to outlive it.
class CrashContextOperation : public AsyncOperation
{
public:
    explicit CrashContextOperation(bool* destroyed) : AsyncOperation(kMemDefault), m_Destroyed(destroyed) {}
    ~CrashContextOperation() override { *m_Destroyed = true; }
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 1.0f; }

private:
    bool* m_Destroyed;
};

// At namespace scope so that the cleanup lambda can reach it without a capture. A count, unlike a
// flag, also shows a second cleanup.
int s_CrashContextCleanups = 0;
} // namespace

TEST(CrashContext, ManagedExceptionTextsAreCutAtTheFieldSize)
{
    ResetCrashRecordForTests();
    const std::string longText(kCrashRecordFieldSize + 100, 'x');
    RecordManagedExceptionCrash("System.InvalidOperationException", longText.c_str(), nullptr);
    const ManagedExceptionCrashRecord& record = GetManagedExceptionCrashRecord();
    EXPECT_TRUE(record.managedExceptionIsCause);
    EXPECT_STREQ(record.exceptionType, "System.InvalidOperationException");
    // One character of the field goes to the terminator, so size - 1 characters of the text
    // remain.
    EXPECT_EQ(std::string(record.message), longText.substr(0, kCrashRecordFieldSize - 1));
    // The null stack trace passed above reads back as an empty string.
    EXPECT_STREQ(record.stackTrace, "");
    ResetCrashRecordForTests();
}

TEST(CrashContext, SessionEventsReplaceTheIdentifiersInPlace)
{
    ResetCrashRecordForTests();
    // The ids come from the analytics client, over the device details the start-up hands it.
    const PlimoEngine::Connect::ConnectDeviceSourceFunction previousSource =
        PlimoEngine::Connect::GetConnectDeviceSource();
    const PlimoEngine::Connect::RemoteSettingsUpdatedFunction previousUpdate =
        PlimoEngine::Connect::GetRemoteSettingsUpdatedFunction();
    InstallConnectDeviceInformation();
    // Taken once and read after each refresh below, which works because the refreshes write into
    // this same record.
    const ManagedExceptionCrashRecord& record = GetManagedExceptionCrashRecord();
    RefreshCrashContextSession(1, 42, 0);
    EXPECT_STREQ(record.deviceIdentifierText, GetVendorIdentifier());
    EXPECT_EQ(record.sessionIdentifier, 42u);
    // Without connect settings there is no analytics user.
    EXPECT_STREQ(record.cloudUserIdentifierText, "");
    // Both functions are process-wide and go back before the refreshes further down. The checks
    // above are EXPECTs, so a failure there still reaches this.
    PlimoEngine::Connect::SetConnectDeviceSource(previousSource);
    PlimoEngine::Connect::SetRemoteSettingsUpdatedFunction(previousUpdate);
    // Without build settings the build's identifier is empty; with them 32 digits.
    const std::string guid = record.buildGuidText;
    EXPECT_TRUE(guid.empty() || guid.size() == 32u) << guid;

    // A pause and a stop are no new session; a resume is.
    RefreshCrashContextSession(2, 7, 0);
    RefreshCrashContextSession(0, 8, 0);
    EXPECT_EQ(record.sessionIdentifier, 42u);
    // Session ids use 63 bits: every one of them is kept.
    RefreshCrashContextSession(3, 0x6EADBEEFEEADBEEFull, 0);
    // Kept in 32 bits, the id would read 0xEEADBEEF.
    EXPECT_EQ(record.sessionIdentifier, 0x6EADBEEFEEADBEEFull);

    GraphicsCaps& caps = GetGraphicsCaps();
    // A copy, since the caps' own string is overwritten twice before it is put back.
    const core::string saved = caps.rendererString;
    caps.rendererString = std::string(kCrashRecordIdentifierSize + 10, 'r').c_str();
    RefreshCrashContextGraphics();
    EXPECT_EQ(std::string(record.graphicsText), std::string(kCrashRecordIdentifierSize - 1, 'r'));
    // A short name after one that filled the field: it has to end at its own terminator, with no
    // 'r' left showing behind it.
    caps.rendererString = "llvmpipe";
    RefreshCrashContextGraphics();
    EXPECT_STREQ(record.graphicsText, "llvmpipe");
    caps.rendererString = saved;
    ResetCrashRecordForTests();
}

// With connect settings the session's record names the analytics user the client sends in its header.
TEST(CrashContext, TheSessionRecordsTheAnalyticsUserOfTheClient)
{
    // Comes before any set-up, so a process shared with other cases never gets this object model
    // or these settings.
    if (RunCaseInOwnProcess())
        return;
    ObjectModelTestEnvironment objectModel;
    objectModel.SetUp();
    PlimoConnectSettings* settings = static_cast<PlimoConnectSettings*>(
        Object::CreateObjectOfType(PlimoConnectSettings::GetClassTypeRecord(), 0, kMemBaseObject));
    ASSERT_NE(settings, nullptr);
    SetGameManager(kPlimoConnectSettings, settings);
    // The id the client has settled on this run (kept so that no preference file is written here).
    settings->GetCloudUserIdCache() = "5f3e0a1b2c4d6e7f8091a2b3c4d5e6f7";
    ResetCrashRecordForTests();
    const PlimoEngine::Connect::ConnectDeviceSourceFunction previousSource =
        PlimoEngine::Connect::GetConnectDeviceSource();
    const PlimoEngine::Connect::RemoteSettingsUpdatedFunction previousUpdate =
        PlimoEngine::Connect::GetRemoteSettingsUpdatedFunction();
    InstallConnectDeviceInformation();
    const core::string clientUser = PlimoEngine::Connect::GetCloudUserId();
    // Pins the client's answer first; otherwise two empty strings would satisfy the comparison
    // with the record below.
    EXPECT_STREQ(clientUser.c_str(), "5f3e0a1b2c4d6e7f8091a2b3c4d5e6f7");
    RefreshCrashContextSession(1, 99, 0);
    const ManagedExceptionCrashRecord& record = GetManagedExceptionCrashRecord();
    EXPECT_STREQ(record.cloudUserIdentifierText, clientUser.c_str());
    EXPECT_STREQ(record.deviceIdentifierText, PlimoEngine::Connect::GetDeviceUniqueId().c_str());
    EXPECT_EQ(record.sessionIdentifier, 99u);
    PlimoEngine::Connect::SetConnectDeviceSource(previousSource);
    PlimoEngine::Connect::SetRemoteSettingsUpdatedFunction(previousUpdate);
    ResetCrashRecordForTests();
    // The manager slot is emptied before the settings are freed, so it never points at a destroyed
    // object. The object model they were created under goes last.
    SetGameManager(kPlimoConnectSettings, nullptr);
    Object::DestroyAndFree(settings);
    objectModel.TearDown();
}

TEST(CrashContext, CallbacksRegisterAtRuntimeInitialisation)
{
    if (RunCaseInOwnProcess())
        return;
    ResetCrashRecordForTests();
    // The events below go through the hub and no refresh function is called here, so a changed
    // record shows that the initialisations registered the handlers.
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    EngineCallbackHub::Get().analyticsStateChanged.Invoke(1, 0x1234567892345678ull, 600000);
    EXPECT_EQ(GetManagedExceptionCrashRecord().sessionIdentifier, 0x1234567892345678ull);
    GetGraphicsCaps().rendererString = "registered";
    EngineCallbackHub::Get().graphicsCapsComputed.Invoke();
    EXPECT_STREQ(GetManagedExceptionCrashRecord().graphicsText, "registered");
}

TEST(CrashContext, ThePendingOperationIsCompletedAndReleasedOnce)
{
    // Gives a known start whatever was pending before; with nothing pending, the call must do no
    // harm.
    ReleasePendingOperation();
    EXPECT_TRUE(WasPendingOperationStepProcessed());

    bool destroyed = false;
    CrashContextOperation* operation = PLIMO_NEW(CrashContextOperation, kMemDefault)(&destroyed);
    s_CrashContextCleanups = 0;
    // The completion function does nothing; the last argument is the cleanup, and it is what the
    // test counts.
    operation->GetCompletionCallback().Set([](Object*, void*) {}, nullptr, nullptr,
                                           [](void*) { ++s_CrashContextCleanups; });
    // The test does not delete the operation after this: the release below destroys it, as the
    // flag shows.
    SetPendingCrashReporterOperation(operation);
    ReleasePendingOperation();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(s_CrashContextCleanups, 1);
    // The first release must have let go of the operation, as this one would otherwise touch freed
    // memory or raise the count to 2.
    ReleasePendingOperation();
    EXPECT_EQ(s_CrashContextCleanups, 1);
}
