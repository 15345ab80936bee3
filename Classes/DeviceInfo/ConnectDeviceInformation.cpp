#include "Classes/DeviceInfo/ConnectDeviceInformation.h"

#include "Classes/DeviceInfo/ApplicationInfo.h"
#include "Classes/DeviceInfo/DeviceInfo.h"
#include "Classes/LifeCycle/AppControllerAccess.h"
#include "Classes/UI/PlimoView.h"
#include "Classes/UI/Sensors.h"
#include "Classes/UI/TouchInput.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/GraphicsFormat.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Networking/Connect/ConnectDeviceInfo.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"

namespace
{
using PlimoEngine::Connect::ConnectDeviceSource;

const TextureFormat kReportedTextureFormats[9] = {
    kTexFormatDXT5,     kTexFormatPVRTC_RGBA4, kTexFormatETC_RGB4,   kTexFormatATC_RGBA8, kTexFormatETC2_RGBA8,
    kTexFormatASTC_RGBA_8x8, kTexFormatRGBAFloat, kTexFormatRGBAHalf, kTexFormatRFloat};
const int kReportedRenderTextureFormats[7] = {1, 3, 2, 11, 8, 14, 13};

void FillFromPlayer(ConnectDeviceSource& out)
{
    out.osVersion = GetOperatingSystemString();
    const char* model = GetDeviceModel();
    out.model = model != nullptr ? model : "";
    const char* name = GetDeviceName();
    out.deviceName = name != nullptr ? name : "";
    out.cpu = GetProcessorType();
    const char* vendor = GetVendorIdentifier();
    out.deviceId = vendor != nullptr ? vendor : "";
    out.cpuCount = static_cast<uint32_t>(GetProcessorCount());
    const int32_t ram = GetSystemMemoryMB();
    out.ramMB = ram > 0 ? static_cast<uint32_t>(ram) : 0;
    out.systemLanguage = GetSystemLanguage();

    ApplicationInfo info;
    out.appName = GetBundleIdentifier(info);
    out.appVersion = GetApplicationVersion(info);
    out.installMode = GetInstallMode(info);
    out.installStore = GetStoreName(info);

    out.gyroscope = IsGyroAvailable();
    out.heading = IsHeadingAvailable();
    out.touchPressure = IsPressureSupported();
    PlimoView* view = AppMainView();
    out.multipleTouch = view != nullptr && view->multipleTouchEnabled;

    const GraphicsCaps& caps = GetGraphicsCaps();
    out.vramMB = caps.videoMemoryEstimateMB > 0.0f ? static_cast<uint32_t>(caps.videoMemoryEstimateMB) : 0;
    // The capabilities carry no device number on this platform.
    out.gfxDeviceId = 0;
    out.gfxVendorId = caps.vendorID;
    out.gfxName = caps.rendererString;
    out.gfxVendor = caps.vendorString;
    out.gfxVersion = caps.driverVersionString;
    out.gfxDriver = caps.driverInfoString;
    out.gfxShader = static_cast<uint32_t>(caps.shaderCapsFlags);
    out.gfxApi = IsGfxDevice() ? static_cast<uint32_t>(CurrentGfxDevice().GetRenderer()) : 0;
    for (int i = 0; i < 9; ++i)
        out.textureFormats[i] =
            IsFormatSupported(caps, GetGraphicsFormatFromTextureFormat(kReportedTextureFormats[i], false),
                              kUsageSample, kFormatQueryExact);
    for (int i = 0; i < 7; ++i)
        out.renderTextureFormats[i] = caps.supportsRenderTextureFormat[kReportedRenderTextureFormats[i]] != 0;
    out.capsFlagA = caps.hasNativeShadowMap;
    out.capsFlagB = caps.hasRenderTargetStencil;
    out.renderTextureFlag = caps.hasNativeDepthTexture;
    const BuildSettings* build = GetBuildSettingsPtr();
    uint32_t features = 0;
    if (caps.has3DTextures)
        features |= 1u << 1;
    if (caps.hasShadowDepthTargets && build != nullptr && build->hasShadows)
        features |= 1u << 2;
    if (caps.hasSRGBReadWrite)
        features |= 1u << 3;
    if (caps.hasRenderTextures)
        features |= 1u << 4;
    if (caps.hasMultisampledRenderTextures)
        features |= 1u << 5;
    if (caps.hasCubeRenderTextures)
        features |= 1u << 6;
    if ((caps.shaderCapsFlags & kShaderCapsInstancing) != 0)
        features |= 1u << 7;
    if ((caps.shaderCapsFlags & kShaderCapsCompute) != 0)
        features |= 1u << 8;
    if (caps.hasSparseTextures)
        features |= 1u << 9;
    out.gfxFeatureBits = features;
    out.maxTextureSize = caps.maxTextureSize;
    out.copyTextureSupport = caps.copyTextureSupport;
    out.maxCubemapSize = caps.maxCubeMapSize;
    out.renderTargetCount = caps.maxMRTs;

    if (ScreenManager* screen = FindScreenManager())
    {
        out.hasScreen = true;
        const int32_t width = screen->GetWidth();
        const int32_t height = screen->GetHeight();
        out.screenWidth = width > 0 ? static_cast<uint32_t>(width) : 0;
        out.screenHeight = height > 0 ? static_cast<uint32_t>(height) : 0;
        out.dpi = screen->GetDPI();
    }
}

void CallManagedRemoteSettingsUpdate()
{
    ManagedCall call("PlimoEngine.dll", "PlimoEngine", "RemoteSettings", "CallOnUpdate");
    if (call.GetMethod() == nullptr)
        return;
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
}
} // namespace

void InstallConnectDeviceInformation()
{
    PlimoEngine::Connect::SetConnectDeviceSource(&FillFromPlayer);
    PlimoEngine::Connect::SetRemoteSettingsUpdatedFunction(&CallManagedRemoteSettingsUpdate);
}
