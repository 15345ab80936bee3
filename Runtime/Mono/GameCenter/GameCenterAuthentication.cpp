/*
 * Starts the kit's sign-in and turns its steps into one kind of managed call carrying a result and
 * an error text. A step that brings a view shows it and takes focus away, leaving the answer to a
 * later step without one. That later step restores focus if needed, then answers with success
 * after the photo request or with failure at once.
 */
#include "Runtime/Mono/GameCenter/GameCenterAuthentication.h"

#include "Platform/GameCenter/GameKitClasses.h"
#include "Runtime/Mono/GameCenter/GameCenterDelivery.h"
#include "Runtime/Mono/GameCenter/GameCenterImages.h"

#include <atomic>

namespace
{
std::atomic<bool> s_SignInViewShown{false};

void HandlerStep(gamekit::LocalPlayer* player, uikit::ViewController* view, const gamekit::Error* error)
{
    if (view != nullptr)
    {
        PresentGameCenterView(view);
        s_SignInViewShown.store(true);
        ApplyGameCenterFocus(false);
        return;
    }
    // Reads and clears the flag in one operation, so focus returns once per shown view and is left
    // alone when no view was shown.
    if (s_SignInViewShown.exchange(false))
    {
        ApplyGameCenterFocus(true);
    }
    if (player->isAuthenticated())
    {
        // Success is queued whether or not the photo loaded, and after the image is set, so the
        // script finds it in place.
        player->loadPhotoForSize(0, [](const gamekit::Image* photo, const gamekit::Error* photoError) {
            GameCenterThreadScope attached;
            SetLocalPlayerImage(TextureFromPhotoResult(photo, photoError));
            QueueGameCenterCall(PendingGameCenterCall("AuthenticateCallbackWrapper").AddInt(1).AddText(nullptr));
        });
        return;
    }
    // An empty description is passed on as null, the same as no error.
    const char* reason =
        error != nullptr && !error->localizedDescription.empty() ? error->localizedDescription.c_str() : nullptr;
    QueueGameCenterCall(PendingGameCenterCall("AuthenticateCallbackWrapper").AddInt(0).AddText(reason));
}
} // namespace

void AuthenticateGameCenterPlayer()
{
    GameCenterService& service = GetGameCenterService();
    gamekit::LocalPlayer* player = service.KitPlayer();
    if (player == nullptr)
    {
        CallGameCenterPlatform(
            PendingGameCenterCall("AuthenticateCallbackWrapper").AddInt(0).AddText("GameCenter is not supported"));
        return;
    }
    if (player->isAuthenticated())
    {
        CallGameCenterPlatform(PendingGameCenterCall("AuthenticateCallbackWrapper").AddInt(1).AddText(nullptr));
        return;
    }
    // The local player lives as long as the kit: held by address, as a weak reference would be.
    if (player->RespondsTo("setAuthenticateHandler:"))
        player->setAuthenticateHandler([player](uikit::ViewController* view, const gamekit::Error* error) {
            // Only this handler can bring a view; the fallback below passes null and goes straight
            // to the answer.
            HandlerStep(player, view, error);
        });
    else
        player->authenticateWithCompletionHandler(
            [player](const gamekit::Error* error) { HandlerStep(player, nullptr, error); });
}

bool IsGameCenterSignInViewShown()
{
    return s_SignInViewShown.load();
}
