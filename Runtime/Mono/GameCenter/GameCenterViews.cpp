/*
 * Presents the kit's game centre view and frees the object behind it once the view finishes. Each
 * show function takes the owner from its static slot, creating one when the slot is empty, and the
 * owner makes itself the view's delegate. The finish callback empties the slot, dismisses the
 * view, gives focus back and deletes the owner.
 */
#include "Runtime/Mono/GameCenter/GameCenterViews.h"

#include "Platform/GameCenter/GameKitClasses.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/GameCenter/GameCenterDelivery.h"

namespace
{
// One owner per kind, held while its view is shown; a later show after it finished makes a fresh one.
class ViewOwner : public gamekit::GameCenterViewControllerDelegate
{
public:
    explicit ViewOwner(ViewOwner** slot) : m_Slot(slot) {}

    void Show(int32_t state, const char* identifier, int64_t timeScope)
    {
        gamekit::GameCenterViewControllerClass* views = GameKitGameCenterViewControllerClass();
        m_View = views != nullptr ? views->alloc() : nullptr;
        if (m_View == nullptr)
            return;
        m_View->setGameCenterDelegate(this);
        m_View->setViewState(state);
        // A null identifier skips the time scope as well, so the value passed along with it has no
        // effect.
        if (identifier != nullptr)
        {
            m_View->setLeaderboardIdentifier(identifier);
            m_View->setLeaderboardTimeScope(timeScope);
        }
        PresentGameCenterView(m_View->controller());
        ApplyGameCenterFocus(false);
    }

    void gameCenterViewControllerDidFinish(uikit::ViewController* controller) override
    {
        // Emptied before the delete below, so the next show cannot pick up a dead owner.
        if (*m_Slot == this)
            *m_Slot = nullptr;
        DismissGameCenterView(controller);
        ApplyGameCenterFocus(true);
        // Has to stay last: the members are gone after it.
        PLIMO_DELETE(this, kMemDefault);
    }

private:
    ViewOwner** m_Slot;
    gamekit::GameCenterViewController* m_View = nullptr;
};

ViewOwner* s_AchievementsOwner = nullptr;
ViewOwner* s_LeaderboardOwner = nullptr;

ViewOwner& Owner(ViewOwner*& slot)
{
    if (slot == nullptr)
        slot = PLIMO_NEW(ViewOwner, kMemDefault)(&slot);
    return *slot;
}
} // namespace

void ShowGameCenterAchievementsView()
{
    Owner(s_AchievementsOwner).Show(1, nullptr, 0);
}

void ShowGameCenterLeaderboardView()
{
    Owner(s_LeaderboardOwner).Show(0, nullptr, 2);
}

void ShowGameCenterSpecificLeaderboardView(const char* identifier, int64_t timeScope)
{
    // Null is replaced by an empty identifier because Show would otherwise skip the time scope.
    Owner(s_LeaderboardOwner).Show(0, identifier != nullptr ? identifier : "", timeScope);
}
