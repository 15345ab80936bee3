#include "Runtime/Serialization/Settings/PlayerSettings.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"

PLIMO_REGISTER_CLASS(PlayerSettings, 129, .initializer = &PlayerSettings::InitializeClass,
                     .cleanup = &PlayerSettings::CleanupClass);
PLIMO_IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

const ColorRGBA kDefaultSplashBackgroundColor(35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f);
const ColorRGBA kLegacySplashBackgroundColor(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);

namespace
{

enum
{
    kSettingsVersion = 12,
    kStackTraceEntryCount = 6,
    kDefaultStackTraceType = 1,
};

int QueryActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetActiveColorSpace() : -1;
}

} // namespace

SplashScreenSettings::SplashScreenSettings(MemLabelIdentifier label) : m_SplashScreenLogos(label)
{
    Reset();
}

void SplashScreenSettings::Reset()
{
    m_SplashScreenBackgroundColor = kDefaultSplashBackgroundColor;
    m_ShowPlimoSplashScreen = true;
    m_ShowPlimoSplashLogo = true;
    m_SplashScreenOverlayOpacity = 1.0f;
    m_SplashScreenAnimation = 1;
    m_SplashScreenLogoStyle = 1;
    m_SplashScreenDrawMode = 0;
    m_SplashScreenBackgroundAnimationZoom = 1.0f;
    m_SplashScreenLogoAnimationZoom = 1.0f;
    m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    m_SplashScreenBackgroundPortraitAspect = 1.0f;
    m_SplashScreenBackgroundLandscapeUvs = Rectf(0, 0, 1, 1);
    m_SplashScreenBackgroundPortraitUvs = Rectf(0, 0, 1, 1);
    m_SplashScreenLogos.clear_dealloc();
    m_SplashScreenBackgroundLandscape.SetInstanceID(0);
    m_SplashScreenBackgroundPortrait.SetInstanceID(0);
    m_VirtualRealitySplashScreen.SetInstanceID(0);
}

PlayerSettings::PlayerSettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), productGUID{{0, 0, 0, 0}}, companyName(label), productName(label),
      m_SplashScreen(label), m_StackTraceTypes(label), macAppStoreCategory(label), bundleVersion(label),
      preloadedAssets(label), cloudProjectId(label), projectName(label), organizationId(label)
{
    Reset();
}

PlayerSettings::~PlayerSettings() = default;

void PlayerSettings::Reset()
{
    AndroidProfiler = false;
    defaultScreenOrientation = 4;
    targetDevice = 2;
    useOnDemandResources = false;
    accelerometerFrequency = 60;
    defaultCursor.SetInstanceID(0);
    cursorHotspot = Vector2f(0, 0);
    m_SplashScreen.Reset();
    m_HolographicTrackingLossScreen.SetInstanceID(0);
    defaultScreenWidth = 1024;
    defaultScreenHeight = 768;
    defaultScreenWidthWeb = 960;
    defaultScreenHeightWeb = 600;
    m_StereoRenderingPath = 0;
    m_ActiveColorSpace = 0;
    m_MTRendering = true;
    m_MobileMTRendering = false;
    ResizeStackTraceTypes();
    iosShowActivityIndicatorOnLoading = -1;
    androidShowActivityIndicatorOnLoading = -1;
    tizenShowActivityIndicatorOnLoading = -1;
    iosAppInBackgroundBehavior = 0;
    displayResolutionDialog = 1;
    iosAllowHTTPDownload = true;
    allowedAutorotateToPortrait = true;
    allowedAutorotateToPortraitUpsideDown = true;
    allowedAutorotateToLandscapeRight = true;
    allowedAutorotateToLandscapeLeft = true;
    useOSAutorotation = true;
    use32BitDisplayBuffer = true;
    disableDepthAndStencilBuffers = false;
    defaultIsFullScreen = true;
    defaultIsNativeResolution = true;
    runInBackground = false;
    captureSingleScreen = false;
    muteOtherAudioSources = false;
    prepareIOSForRecording = false;
    forceIOSSpeakersWhenRecording = false;
    submitAnalytics = true;
    usePlayerLog = true;
    bakeCollisionMeshes = false;
    forceSingleInstance = false;
    resizableWindow = false;
    useMacAppStoreValidation = false;
    macAppStoreCategory = "public.app-category.games";
    gpuSkinning = false;
    graphicsJobs = false;
    xboxPIXTextureCapture = false;
    xboxEnableAvatar = false;
    xboxEnableKinect = false;
    xboxEnableKinectAutoTracking = false;
    xboxEnableFitness = false;
    visibleInBackground = true;
    allowFullscreenSwitch = true;
    graphicsJobMode = 0;
    macFullscreenMode = 2;
    d3d9FullscreenMode = 1;
    d3d11FullscreenMode = 1;
    xboxSpeechDB = 0;
    xboxEnableHeadOrientation = false;
    xboxEnableGuest = false;
    xboxEnablePIXSampling = false;
    n3dsDisableStereoscopicView = false;
    n3dsEnableSharedListOpt = true;
    n3dsEnableVSync = false;
    ignoreAlphaClear = false;
    xboxOneResolution = 0;
    xboxOneMonoLoggingLevel = 0;
    xboxOneLoggingLevel = 1;
    xboxOneDisableEsram = false;
    videoMemoryForVertexBuffers = 0;
    psp2PowerMode = 0;
    psp2AcquireBGM = true;
    wiiUTVResolution = 0;
    wiiUGamePadMSAA = 1;
    wiiUSupportsNunchuk = false;
    wiiUSupportsClassicController = false;
    wiiUSupportsBalanceBoard = false;
    wiiUSupportsMotionPlus = false;
    wiiUSupportsProController = false;
    wiiUAllowScreenCapture = true;
    wiiUControllerCount = 0;
    m_SupportedAspectRatios = AspectRatios();
    bundleVersion = "1.0";
    preloadedAssets.clear();
    metroInputSource = 0;
    m_HolographicPauseOnTrackingLoss = true;
    xboxOneDisableKinectGpuReservation = false;
    xboxOneEnable7thCore = false;
    vrSettings = VRSettings();
    protectGraphicsMemory = false;
    useHDRDisplay = false;
    targetPixelDensity = 0;
    resolutionScalingMode = 0;
    cloudEnabled = false;
    enableNativePlatformBackendsForNewInputSystem = false;
    disableOldInputManagerSupport = false;
}

void PlayerSettings::ResizeStackTraceTypes()
{
    // Existing entries keep their values; missing ones get the default; extra ones go.
    m_StackTraceTypes.resize_initialized(kStackTraceEntryCount, kDefaultStackTraceType);
}

template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kSettingsVersion);
    TRANSFER(productGUID);
    TRANSFER(AndroidProfiler);
    transfer.Align();
    TRANSFER(defaultScreenOrientation);
    TRANSFER(targetDevice);
    TRANSFER(useOnDemandResources);
    transfer.Align();
    TRANSFER(accelerometerFrequency);
    transfer.Align();
    TRANSFER(companyName);
    TRANSFER(productName);
    TRANSFER(defaultCursor);
    TRANSFER(cursorHotspot);

    SplashScreenSettings& splash = m_SplashScreen;
    transfer.Transfer(splash.m_SplashScreenBackgroundColor, "m_SplashScreenBackgroundColor");
    // Older data kept the previous default background; it stands for today's default.
    if (transfer.IsTypeTreeReading() && transfer.DidReadLastField() && transfer.IsVersionSmallerOrEqual(11))
    {
        const ColorRGBA& color = splash.m_SplashScreenBackgroundColor;
        const ColorRGBA& legacy = kLegacySplashBackgroundColor;
        if (color.r == legacy.r && color.g == legacy.g && color.b == legacy.b && color.a == legacy.a)
            splash.m_SplashScreenBackgroundColor = kDefaultSplashBackgroundColor;
    }
    transfer.Transfer(splash.m_ShowPlimoSplashScreen, "m_ShowPlimoSplashScreen");
    transfer.Transfer(splash.m_ShowPlimoSplashLogo, "m_ShowPlimoSplashLogo");
    transfer.Align();
    transfer.Transfer(splash.m_SplashScreenOverlayOpacity, "m_SplashScreenOverlayOpacity");
    transfer.Transfer(splash.m_SplashScreenAnimation, "m_SplashScreenAnimation");
    transfer.Transfer(splash.m_SplashScreenLogoStyle, "m_SplashScreenLogoStyle");
    transfer.Transfer(splash.m_SplashScreenDrawMode, "m_SplashScreenDrawMode");
    transfer.Align();
    transfer.Transfer(splash.m_SplashScreenBackgroundAnimationZoom, "m_SplashScreenBackgroundAnimationZoom");
    transfer.Transfer(splash.m_SplashScreenLogoAnimationZoom, "m_SplashScreenLogoAnimationZoom");
    transfer.Transfer(splash.m_SplashScreenBackgroundLandscapeAspect,
                      "m_SplashScreenBackgroundLandscapeAspect");
    transfer.Transfer(splash.m_SplashScreenBackgroundPortraitAspect,
                      "m_SplashScreenBackgroundPortraitAspect");
    transfer.Transfer(splash.m_SplashScreenBackgroundLandscapeUvs, "m_SplashScreenBackgroundLandscapeUvs");
    transfer.Transfer(splash.m_SplashScreenBackgroundPortraitUvs, "m_SplashScreenBackgroundPortraitUvs");
    transfer.Transfer(splash.m_SplashScreenLogos, "m_SplashScreenLogos");
    transfer.Transfer(splash.m_SplashScreenBackgroundLandscape, "m_SplashScreenBackgroundLandscape");
    transfer.Transfer(splash.m_SplashScreenBackgroundPortrait, "m_SplashScreenBackgroundPortrait");
    transfer.Transfer(splash.m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen");

    TRANSFER(m_HolographicTrackingLossScreen);
    TRANSFER(defaultScreenWidth);
    TRANSFER(defaultScreenHeight);
    TRANSFER(defaultScreenWidthWeb);
    TRANSFER(defaultScreenHeightWeb);
    TRANSFER(m_StereoRenderingPath);
    TRANSFER(m_ActiveColorSpace);
    TRANSFER(m_MTRendering);
    TRANSFER(m_MobileMTRendering);
    transfer.Align();
    TRANSFER(m_StackTraceTypes);
    TRANSFER(iosShowActivityIndicatorOnLoading);
    TRANSFER(androidShowActivityIndicatorOnLoading);
    TRANSFER(tizenShowActivityIndicatorOnLoading);
    TRANSFER(iosAppInBackgroundBehavior);
    TRANSFER(displayResolutionDialog);
    TRANSFER(iosAllowHTTPDownload);
    TRANSFER(allowedAutorotateToPortrait);
    TRANSFER(allowedAutorotateToPortraitUpsideDown);
    TRANSFER(allowedAutorotateToLandscapeRight);
    TRANSFER(allowedAutorotateToLandscapeLeft);
    TRANSFER(useOSAutorotation);
    TRANSFER(use32BitDisplayBuffer);
    TRANSFER(disableDepthAndStencilBuffers);
    transfer.Align();
    TRANSFER(defaultIsFullScreen);
    TRANSFER(defaultIsNativeResolution);
    TRANSFER(runInBackground);
    TRANSFER(captureSingleScreen);
    TRANSFER(muteOtherAudioSources);
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(forceIOSSpeakersWhenRecording, "Force IOS Speakers When Recording");
    TRANSFER(submitAnalytics);
    TRANSFER(usePlayerLog);
    TRANSFER(bakeCollisionMeshes);
    TRANSFER(forceSingleInstance);
    TRANSFER(resizableWindow);
    TRANSFER(useMacAppStoreValidation);
    transfer.Align();
    TRANSFER(macAppStoreCategory);
    TRANSFER(gpuSkinning);
    TRANSFER(graphicsJobs);
    TRANSFER(xboxPIXTextureCapture);
    TRANSFER(xboxEnableAvatar);
    TRANSFER(xboxEnableKinect);
    TRANSFER(xboxEnableKinectAutoTracking);
    TRANSFER(xboxEnableFitness);
    TRANSFER(visibleInBackground);
    TRANSFER(allowFullscreenSwitch);
    transfer.Align();
    TRANSFER(graphicsJobMode);
    TRANSFER(macFullscreenMode);
    // The value already streamed is the one before this correction.
    if (macFullscreenMode == 0)
        macFullscreenMode = 1;
    TRANSFER(d3d9FullscreenMode);
    TRANSFER(d3d11FullscreenMode);
    transfer.Align();
    TRANSFER(xboxSpeechDB);
    TRANSFER(xboxEnableHeadOrientation);
    transfer.Align();
    TRANSFER(xboxEnableGuest);
    transfer.Align();
    TRANSFER(xboxEnablePIXSampling);
    transfer.Align();
    TRANSFER(n3dsDisableStereoscopicView);
    TRANSFER(n3dsEnableSharedListOpt);
    TRANSFER(n3dsEnableVSync);
    TRANSFER(ignoreAlphaClear);
    transfer.Align();
    TRANSFER(xboxOneResolution);
    TRANSFER(xboxOneMonoLoggingLevel);
    TRANSFER(xboxOneLoggingLevel);
    TRANSFER(xboxOneDisableEsram);
    transfer.Align();
    TRANSFER(videoMemoryForVertexBuffers);
    TRANSFER(psp2PowerMode);
    TRANSFER(psp2AcquireBGM);
    transfer.Align();
    TRANSFER(wiiUTVResolution);
    TRANSFER(wiiUGamePadMSAA);
    TRANSFER(wiiUSupportsNunchuk);
    TRANSFER(wiiUSupportsClassicController);
    TRANSFER(wiiUSupportsBalanceBoard);
    TRANSFER(wiiUSupportsMotionPlus);
    TRANSFER(wiiUSupportsProController);
    TRANSFER(wiiUAllowScreenCapture);
    transfer.Align();
    TRANSFER(wiiUControllerCount);
    TRANSFER(m_SupportedAspectRatios);
    TRANSFER(bundleVersion);
    TRANSFER(preloadedAssets);
    TRANSFER(metroInputSource);
    TRANSFER(m_HolographicPauseOnTrackingLoss);
    TRANSFER(xboxOneDisableKinectGpuReservation);
    TRANSFER(xboxOneEnable7thCore);
    transfer.Align();
    TRANSFER(vrSettings);
    transfer.Align();
    TRANSFER(protectGraphicsMemory);
    transfer.Align();
    TRANSFER(useHDRDisplay);
    transfer.Align();
    TRANSFER(targetPixelDensity);
    TRANSFER(resolutionScalingMode);
    transfer.Align();
    TRANSFER(cloudProjectId);
    TRANSFER(projectName);
    TRANSFER(organizationId);
    TRANSFER(cloudEnabled);
    TRANSFER(enableNativePlatformBackendsForNewInputSystem);
    TRANSFER(disableOldInputManagerSupport);
}

void PlayerSettings::CheckConsistency()
{
    if (m_ActiveColorSpace < 0)
        m_ActiveColorSpace = 0;
    else if (m_ActiveColorSpace > 1)
        m_ActiveColorSpace = 1;
    if (m_StackTraceTypes.size() != kStackTraceEntryCount)
        ResizeStackTraceTypes();
}

void PlayerSettings::PostLoad(PostLoadMode)
{
    // Data with fewer entries than log types gets the default for the ones it lacks.
    for (int i = 0; i < kStackTraceEntryCount; ++i)
        SetStackTraceLogType(i, static_cast<size_t>(i) < m_StackTraceTypes.size() ? m_StackTraceTypes[i]
                                                                                  : kDefaultStackTraceType);
}

bool PlayerSettings::GetAutorotationAllowed(int index) const
{
    switch (index)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        LogMessage("orientation out of range", 0, "", 314, kLogModeError, 0);
        return false;
    }
}

void PlayerSettings::InitializeClass()
{
    static const char kType[] = "PlayerSettings";
    RegisterFieldNameConversion(kType, "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldNameConversion(kType, "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterFieldNameConversion(kType, "iPhoneBundleVersion", "bundleVersion");
    RegisterFieldNameConversion(kType, "enableHWStatistics", "submitAnalytics");
    RegisterFieldNameConversion(kType, "preloadShaders", "keepLoadedShadersAlive");
    RegisterFieldNameConversion(kType, "Override IPod Music", "muteOtherAudioSources");
    RegisterFieldNameConversion(kType, "singlePassStereoRendering", "m_StereoRenderingPath");
    SetActiveColorSpaceQuery(&QueryActiveColorSpace);
}

void PlayerSettings::CleanupClass()
{
}

PlayerSettings& GetPlayerSettings()
{
    return *static_cast<PlayerSettings*>(GetGameManager(kPlayerSettings));
}

PlayerSettings* GetPlayerSettingsPtr()
{
    return static_cast<PlayerSettings*>(GetGameManager(kPlayerSettings));
}
