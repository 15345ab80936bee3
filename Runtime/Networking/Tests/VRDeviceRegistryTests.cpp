#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Plugins/PluginInterface.h"
#include "Runtime/Networking/VR/VRDeviceRegistry.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// Plug-ins announcing VR devices to a build whose settings list some of them.

namespace
{
// A descriptor as a plug-in hands it: the name, then bytes of its own after the NUL.
struct VRTestDescriptor
{
    uint8_t bytes[kPluginVRDeviceDescriptorSize];

    VRTestDescriptor(const char* name, uint8_t tag)
    {
        std::memset(bytes, tag, sizeof bytes);
        const size_t length = std::strlen(name);
        std::memcpy(bytes, name, length);
        bytes[length] = 0;
    }
};

std::string VRDeviceName(size_t index)
{
    const uint8_t* descriptor = GetVRDeviceDescriptor(index);
    return descriptor != nullptr ? std::string(reinterpret_cast<const char*>(descriptor)) : std::string("(none)");
}

class VRDeviceRegistryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = GetGameManager(kBuildSettings);
        m_Settings = static_cast<BuildSettings*>(
            Object::CreateObjectOfType(BuildSettings::GetClassTypeRecord(), 0, kMemBaseObject));
        SetGameManager(kBuildSettings, m_Settings);
    }
    void TearDown() override
    {
        ForgetVRDevicesForTests();
        Object::DestroyAndFree(m_Settings);
        SetGameManager(kBuildSettings, m_Saved);
    }
    void Enable(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            m_Settings->enabledVRDevices.push_back(core::string(name));
    }

private:
    Object* m_Saved = nullptr;
    BuildSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(VRDeviceRegistryTest, OnlyDevicesTheBuildListsAreKeptWhateverTheirLettersCase)
{
    Enable({"Visor", "stereo-one"});
    RegisterVRDevice(VRTestDescriptor("VISOR", 1).bytes);
    RegisterVRDevice(VRTestDescriptor("Goggles", 2).bytes);
    RegisterVRDevice(VRTestDescriptor("Stereo-One", 3).bytes);
    RegisterVRDevice(VRTestDescriptor("Visor2", 4).bytes);
    RegisterVRDevice(VRTestDescriptor("", 5).bytes);
    RegisterVRDevice(nullptr);
    ASSERT_EQ(GetVRDeviceCount(), 2u);
    EXPECT_EQ(VRDeviceName(0), "VISOR");
    EXPECT_EQ(VRDeviceName(1), "Stereo-One");
    // The whole record is copied, past the name.
    EXPECT_EQ(GetVRDeviceDescriptor(1)[kPluginVRDeviceDescriptorSize - 1], 3);
    EXPECT_EQ(GetVRDeviceDescriptor(2), nullptr);
}

// The newer copy replaces the older one at the end of the list; others move up.
TEST_F(VRDeviceRegistryTest, AnnouncingADeviceAgainLeavesTheNewerCopyLast)
{
    Enable({"Visor", "Goggles"});
    RegisterVRDevice(VRTestDescriptor("visor", 1).bytes);
    RegisterVRDevice(VRTestDescriptor("Goggles", 2).bytes);
    RegisterVRDevice(VRTestDescriptor("Visor", 3).bytes);
    ASSERT_EQ(GetVRDeviceCount(), 2u);
    EXPECT_EQ(VRDeviceName(0), "Goggles");
    EXPECT_EQ(VRDeviceName(1), "Visor");
    EXPECT_EQ(GetVRDeviceDescriptor(1)[100], 3);
}

// A name filling the whole record ends at its last byte; nothing past the record is read.
TEST_F(VRDeviceRegistryTest, ANameWithoutItsNulEndsWithTheRecord)
{
    const std::string full(kPluginVRDeviceDescriptorSize, 'v');
    // On the heap, exactly the record's size: a read past it is caught.
    const std::vector<uint8_t> record(kPluginVRDeviceDescriptorSize, 'V');
    const uint8_t* descriptor = record.data();
    RegisterVRDevice(descriptor);
    EXPECT_EQ(GetVRDeviceCount(), 0u);
    Enable({full.c_str()});
    RegisterVRDevice(descriptor);
    ASSERT_EQ(GetVRDeviceCount(), 1u);
    // A shorter listed name does not match the longer one.
    Enable({"vvv"});
    RegisterVRDevice(VRTestDescriptor("VVVV", 0).bytes);
    EXPECT_EQ(GetVRDeviceCount(), 1u);
}

TEST_F(VRDeviceRegistryTest, NoBuildSettingsAcceptNoDevice)
{
    Object* settings = GetGameManager(kBuildSettings);
    SetGameManager(kBuildSettings, nullptr);
    RegisterVRDevice(VRTestDescriptor("Visor", 1).bytes);
    EXPECT_EQ(GetVRDeviceCount(), 0u);
    SetGameManager(kBuildSettings, settings);
}

// Plug-ins find the two functions under the interface's GUID once the runtime is initialised; with no
// active VR device the query answers null.
TEST_F(VRDeviceRegistryTest, PlugInsFindTheInterfaceInTheRegistry)
{
    RuntimeInitializeAndCleanupTable table{};
    RegisterVRDevicePluginInterface(table);
    ASSERT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.GetRecord(0).order, 0);
    EXPECT_EQ(table.GetRecord(0).cleanup, nullptr);
    table.ExecuteInitializations();

    PluginInterfaceTable* plugins = GetPluginInterfaceTable();
    ASSERT_NE(plugins, nullptr);
    const PluginInterfaceGUID guid = {0x3C1FEEFF22F14E65ull, 0x80CCBA4F19682DF3ull};
    auto* vr = static_cast<PluginVRDeviceInterface*>(plugins->LookupInterface(&guid));
    ASSERT_NE(vr, nullptr);
    EXPECT_EQ(plugins->LookupInterfaceByHalves(guid.high, guid.low), vr);
    EXPECT_EQ(vr->QueryActiveVRDevice(), nullptr);
    Enable({"Visor"});
    vr->RegisterVRDevice(VRTestDescriptor("Visor", 9).bytes);
    EXPECT_EQ(GetVRDeviceCount(), 1u);
}
