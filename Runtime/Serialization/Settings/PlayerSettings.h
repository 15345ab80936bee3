#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

// A reference whose type-tree name names a class this layer does not know (textures, sprites).
template <const char* kTypeName>
struct NamedClassReference
{
    static constexpr bool kIsObjectReference = true;
    static const char* GetTypeString() { return kTypeName; }
    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    int32_t m_InstanceID = 0;
};

inline constexpr char kTexture2DReferenceName[] = "PPtr<Texture2D>";
inline constexpr char kSpriteReferenceName[] = "PPtr<Sprite>";
typedef NamedClassReference<kTexture2DReferenceName> Texture2DReference;
typedef NamedClassReference<kSpriteReferenceName> SpriteReference;

// The splash screen shown while the first scene loads; serialized inline in the player settings.
struct SplashScreenSettings
{
    struct Logo
    {
        DECLARE_SERIALIZE_TYPE("SplashScreenLogo")
        SpriteReference logo;
        float duration = 0;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(logo);
            TRANSFER(duration);
            transfer.Align();
        }
    };

    explicit SplashScreenSettings(MemLabelIdentifier label);
    void Reset();

    bool GetShowSplashScreen() const { return m_ShowPlimoSplashScreen; }
    float GetBackgroundLandscapeAspect() const { return m_SplashScreenBackgroundLandscapeAspect; }
    float GetBackgroundPortraitAspect() const { return m_SplashScreenBackgroundPortraitAspect; }
    float GetOverlayOpacity() const
    {
        return m_SplashScreenOverlayOpacity < 0.0f ? 0.0f : m_SplashScreenOverlayOpacity;
    }
    const Rectf& GetBackgroundLandscapeUvs() const { return m_SplashScreenBackgroundLandscapeUvs; }
    const Rectf& GetBackgroundPortraitUvs() const { return m_SplashScreenBackgroundPortraitUvs; }
    int32_t GetBackgroundLandscape() const { return m_SplashScreenBackgroundLandscape.GetInstanceID(); }
    int32_t GetBackgroundPortrait() const { return m_SplashScreenBackgroundPortrait.GetInstanceID(); }

    ColorRGBA m_SplashScreenBackgroundColor;
    bool m_ShowPlimoSplashScreen;
    bool m_ShowPlimoSplashLogo;
    float m_SplashScreenOverlayOpacity;
    int32_t m_SplashScreenAnimation;
    int32_t m_SplashScreenLogoStyle;
    int32_t m_SplashScreenDrawMode;
    float m_SplashScreenBackgroundAnimationZoom;
    float m_SplashScreenLogoAnimationZoom;
    float m_SplashScreenBackgroundLandscapeAspect;
    float m_SplashScreenBackgroundPortraitAspect;
    Rectf m_SplashScreenBackgroundLandscapeUvs;
    Rectf m_SplashScreenBackgroundPortraitUvs;
    dynamic_array<Logo> m_SplashScreenLogos;
    Texture2DReference m_SplashScreenBackgroundLandscape;
    Texture2DReference m_SplashScreenBackgroundPortrait;
    Texture2DReference m_VirtualRealitySplashScreen;
};

extern const ColorRGBA kDefaultSplashBackgroundColor;
extern const ColorRGBA kLegacySplashBackgroundColor;

struct AspectRatios
{
    DECLARE_SERIALIZE_TYPE("AspectRatios")
    bool aspect4by3 = true;
    bool aspect5by4 = true;
    bool aspect16by10 = true;
    bool aspect16by9 = true;
    bool others = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(aspect4by3, "4:3");
        transfer.Transfer(aspect5by4, "5:4");
        transfer.Transfer(aspect16by10, "16:10");
        transfer.Transfer(aspect16by9, "16:9");
        transfer.Transfer(others, "Others");
        transfer.Align();
    }
};

struct VRSettings
{
    struct DeviceNone
    {
        DECLARE_SERIALIZE_TYPE("DeviceNone")
        template <class TransferFunction>
        void Transfer(TransferFunction&)
        {
        }
    };
    // Cardboard and Daydream share the type name; readers tell their second fields apart by name.
    struct Cardboard
    {
        DECLARE_SERIALIZE_TYPE("Google")
        int32_t depthFormat = 0;
        bool enableTransitionView = false;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(depthFormat);
            transfer.Align();
            TRANSFER(enableTransitionView);
        }
    };
    struct Daydream
    {
        DECLARE_SERIALIZE_TYPE("Google")
        int32_t depthFormat = 0;
        bool useSustainedPerformanceMode = false;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(depthFormat);
            TRANSFER(useSustainedPerformanceMode);
            transfer.Align();
        }
    };
    struct HoloLens
    {
        DECLARE_SERIALIZE_TYPE("HoloLens")
        int32_t depthFormat = 1;
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(depthFormat);
        }
    };

    DECLARE_SERIALIZE_TYPE("VRSettings")
    DeviceNone none;
    Cardboard cardboard;
    Daydream daydream;
    HoloLens hololens;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(none);
        transfer.Align();
        TRANSFER(cardboard);
        transfer.Align();
        TRANSFER(daydream);
        transfer.Align();
        TRANSFER(hololens);
        transfer.Align();
    }
};

// The player's project-wide settings: screen, orientation, splash screen, rendering and platform
// options. Loaded with the global managers at start-up and read, almost never changed, afterwards.
class PlayerSettings : public GlobalGameManager
{
    PLIMO_DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager)
public:
    PlayerSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PlayerSettings() override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void PostLoad(PostLoadMode mode) override;
    void CheckConsistency() override;
    void ResetDefaults() override { Reset(); }
    // Every field to its default except the identity of the product and the project.
    void Reset();

    static void InitializeClass();
    static void CleanupClass();

    int GetActiveColorSpace() const { return m_ActiveColorSpace; }
    // 0 portrait, 1 upside down, 2 landscape right, 3 landscape left.
    bool GetAutorotationAllowed(int index) const;
    const SplashScreenSettings& GetSplashScreenSettings() const { return m_SplashScreen; }
    SplashScreenSettings& GetSplashScreenSettings() { return m_SplashScreen; }

    GUID productGUID;
    bool AndroidProfiler;
    int32_t defaultScreenOrientation;
    int32_t targetDevice;
    bool useOnDemandResources;
    int32_t accelerometerFrequency;
    core::string companyName;
    core::string productName;
    Texture2DReference defaultCursor;
    Vector2f cursorHotspot;
    SplashScreenSettings m_SplashScreen;
    Texture2DReference m_HolographicTrackingLossScreen;
    int32_t defaultScreenWidth;
    int32_t defaultScreenHeight;
    int32_t defaultScreenWidthWeb;
    int32_t defaultScreenHeightWeb;
    int32_t m_StereoRenderingPath;
    int32_t m_ActiveColorSpace;
    bool m_MTRendering;
    bool m_MobileMTRendering;
    dynamic_array<int32_t> m_StackTraceTypes;
    int32_t iosShowActivityIndicatorOnLoading;
    int32_t androidShowActivityIndicatorOnLoading;
    int32_t tizenShowActivityIndicatorOnLoading;
    int32_t iosAppInBackgroundBehavior;
    int32_t displayResolutionDialog;
    bool iosAllowHTTPDownload;
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool disableDepthAndStencilBuffers;
    bool defaultIsFullScreen;
    bool defaultIsNativeResolution;
    bool runInBackground;
    bool captureSingleScreen;
    bool muteOtherAudioSources;
    bool prepareIOSForRecording;
    bool forceIOSSpeakersWhenRecording;
    bool submitAnalytics;
    bool usePlayerLog;
    bool bakeCollisionMeshes;
    bool forceSingleInstance;
    bool resizableWindow;
    bool useMacAppStoreValidation;
    core::string macAppStoreCategory;
    bool gpuSkinning;
    bool graphicsJobs;
    bool xboxPIXTextureCapture;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableFitness;
    bool visibleInBackground;
    bool allowFullscreenSwitch;
    int32_t graphicsJobMode;
    int32_t macFullscreenMode;
    int32_t d3d9FullscreenMode;
    int32_t d3d11FullscreenMode;
    uint32_t xboxSpeechDB;
    bool xboxEnableHeadOrientation;
    bool xboxEnableGuest;
    bool xboxEnablePIXSampling;
    bool n3dsDisableStereoscopicView;
    bool n3dsEnableSharedListOpt;
    bool n3dsEnableVSync;
    bool ignoreAlphaClear;
    int32_t xboxOneResolution;
    int32_t xboxOneMonoLoggingLevel;
    int32_t xboxOneLoggingLevel;
    bool xboxOneDisableEsram;
    int32_t videoMemoryForVertexBuffers;
    int32_t psp2PowerMode;
    bool psp2AcquireBGM;
    int32_t wiiUTVResolution;
    int32_t wiiUGamePadMSAA;
    bool wiiUSupportsNunchuk;
    bool wiiUSupportsClassicController;
    bool wiiUSupportsBalanceBoard;
    bool wiiUSupportsMotionPlus;
    bool wiiUSupportsProController;
    bool wiiUAllowScreenCapture;
    int32_t wiiUControllerCount;
    AspectRatios m_SupportedAspectRatios;
    core::string bundleVersion;
    dynamic_array<PPtr<Object>> preloadedAssets;
    int32_t metroInputSource;
    bool m_HolographicPauseOnTrackingLoss;
    bool xboxOneDisableKinectGpuReservation;
    bool xboxOneEnable7thCore;
    VRSettings vrSettings;
    bool protectGraphicsMemory;
    bool useHDRDisplay;
    int32_t targetPixelDensity;
    int32_t resolutionScalingMode;
    core::string cloudProjectId;
    core::string projectName;
    core::string organizationId;
    bool cloudEnabled;
    bool enableNativePlatformBackendsForNewInputSystem;
    bool disableOldInputManagerSupport;

private:
    void ResizeStackTraceTypes();
};

PlayerSettings& GetPlayerSettings();
PlayerSettings* GetPlayerSettingsPtr();
