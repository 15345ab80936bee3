#pragma once

#include "Game/AI/PathPlanner.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Combat/ThrownExplosive.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/MarkerPool.h"
#include "Game/Interface/PercentPopup.h"
#include "Game/Interface/TargetingReticle.h"
#include "Game/Items/Item.h"
#include "Game/Items/ItemStore.h"
#include "Game/Player/AimStreak.h"
#include "Game/Player/GameMode.h"
#include "Game/Player/PathPreview.h"
#include "Game/World/CameraRig.h"
#include "Game/World/CoverZone.h"
#include "Game/World/FogOfWar.h"
#include "Game/World/TargetRegistry.h"
#include "Game/World/TurnToken.h"

#include <cstdint>

// The player's battle turns: action points refilled at each turn, moves previewed over revealed ground and
// paid one point per path point while walked, and the turn handed back through its token. The state is 0
// waiting, 1 ready, 2 walking, 3 target chosen, 4 acting, 5 aiming an item.

namespace Marrowtide
{
class NpcCharacter;

class BattleMode : public GameMode, public IAttackListener
{
    PLIMO_CLASS(BattleMode, GameMode)
public:
    using NpcList = System::Collections::Generic::List<brenic::Ref<NpcCharacter>>;
    using PointList = PathPlanner::PointList;

    static constexpr int32_t kWaiting = 0;
    static constexpr int32_t kReady = 1;
    static constexpr int32_t kWalking = 2;
    static constexpr int32_t kTargetChosen = 3;
    static constexpr int32_t kActing = 4;
    static constexpr int32_t kAiming = 5;

    void Ctor();

    void Enter(brenic::Ref<PlayerUnit> unit) override;
    void OnTurn(brenic::Ref<TurnToken> token) override;
    void Exit(brenic::Ref<PlayerUnit> unit) override;
    bool BeginItemUse(brenic::Ref<Item> used) override;
    bool CanUseItem(brenic::Ref<Item> used) override;
    bool CanDiscardItem(brenic::Ref<Item>) override { return false; }
    void DescribeItem(brenic::Ref<InventoryPanel> panel, brenic::Ref<Item> described) override;
    void OnEndTurn() override;
    void OnTargetPressed() override;
    void OnGroundTapped(PlimoEngine::Vector3 point) override;
    void OnObjectTapped(brenic::Ref<Interactable> tapped) override;
    void OnInventoryOpened() override { ResetSelection(); }
    void OnMapOpened() override { ResetSelection(); }
    void OnStatisticsChanged() override { ResetSelection(); }

    void EndTurn();
    void ResetSelection();
    void CancelItemUse();
    void SelectTarget(brenic::Ref<Combatant> chosen, brenic::Ref<Weapon> weapon);
    float HitChance(brenic::Ref<Weapon> weapon, brenic::Ref<Combatant> chosen, PlimoEngine::Vector3 point,
                    float skill);
    void OnZoneChosen(brenic::Ref<UnitActionPanel> panel, int32_t zone);
    void OnAttackResolved(int32_t outcome, brenic::Ref<Combatant> hit, const DamageRecord& record) override;
    void OnAttackFinished(brenic::Ref<Combatant> hit) override;
    int32_t get_TurnMaximum();

    void OnItemsChanged(brenic::Ref<ItemStore> store, brenic::Ref<StackItem> stack);
    void OnPointReached(brenic::Ref<PlayerCharacter> sender);
    void OnArrived(brenic::Ref<PlayerCharacter> sender);
    void OnTurnStarted(brenic::Ref<EncounterManager> sender, brenic::Ref<Unit> unit);

    brenic::Ref<CameraRig> cameraRig;
    brenic::Ref<FogOfWar> fogOfWar;
    brenic::Ref<PathPreview> pathPreviewPrefab;
    brenic::Ref<TargetingReticle> reticle;
    brenic::Ref<PercentPopup> coverPopup;
    int32_t state;
    brenic::Ref<System::Object> target;
    brenic::Ref<Item> item;
    brenic::Ref<PlayerCharacter> character;
    brenic::Ref<HubScreen> hud;
    brenic::Ref<PathPlanner> pathService;
    brenic::Ref<UnitActionPanel> actionPanel;
    brenic::Ref<TurnToken> turn;
    int32_t actionPoints;
    brenic::Ref<PathPreview> pathPreview;
    bool itemInHand;
    brenic::Ref<brenic::Array<brenic::Ref<CoverZone>>> covers;
    brenic::Ref<NpcList> combatants;
    brenic::Ref<TargetRegistry> registry;
    brenic::Ref<AimStreak> aimStreak;
    brenic::Ref<MarkerPool> markers;

private:
    void Update();
    // Mark A over the last n remaining points; n below 1 clears it.
    void HighlightPoints(int32_t n);
    void ShowSpentPoints();
    void Refuse(brenic::Ref<System::String> text);
    // The object's bracket from its bounds: name, health and armour for a hostile combatant, the name
    // alone otherwise, after the path marks when a path is given.
    void ShowMarks(brenic::Ref<Interactable> shown, bool hostile, brenic::Ref<PointList> path);
    static int32_t ExperienceValue(brenic::Ref<Combatant> defeated);
    void RefusalMark(PlimoEngine::Vector3 point);
    void ClearMarkers();
    void SetButtonSelected(int32_t index, bool selected);
    void SetModeSwitch(int32_t frame);
    void PreviewPath(PlimoEngine::Vector3 point);
    // Walks the preview unless overloaded or out of points, which it refuses.
    void ConfirmMove();
    void RefreshCombatants();
    void TapCombatant(brenic::Ref<Combatant> tapped);
    void AimAt(PlimoEngine::Vector3 point);
    void ThrowAt(PlimoEngine::Vector3 point);
    // Throws when the point is on the aim already shown, else aims there.
    void AimOrThrow(PlimoEngine::Vector3 point);
    bool IsHostileNear();
    brenic::Ref<UiIconRow> get_Bar();
};
} // namespace Marrowtide
