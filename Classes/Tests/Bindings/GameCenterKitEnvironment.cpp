#include "Classes/Tests/Bindings/GameCenterKitEnvironment.h"

namespace
{
// Installed at static initialisation, before any case runs; the service stays unsupported until a
// case asks for it, so the cases without a game centre see none.
struct KitInstaller
{
    KitInstaller() { BindingTestGameKit().Install(); }
} s_KitInstaller;
} // namespace

gamekit::RecordingKit& BindingTestGameKit()
{
    static gamekit::RecordingKit* kit = new gamekit::RecordingKit();
    return *kit;
}
