#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/World/ExploredCell.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// What the player has explored: the ground under the map's transform in square cells, each painted into
// its rectangle of an alpha-only texture with a soft brush once the player's character came near. The
// flags are saved per save slot; a second camera shows the map following the character or whole.

namespace Marrowtide
{
class Character;
class NavMover;
class SaveData;

class ExploredMap : public GameBehaviour
{
    PLIMO_CLASS(ExploredMap, GameBehaviour)
public:
    using MapHandler = System::Action<brenic::Ref<ExploredMap>>;
    using CellList = System::Collections::Generic::List<brenic::Ref<ExploredCell>>;
    using BrushCache =
        System::Collections::Generic::Dictionary<PlimoEngine::Vector3, brenic::Ref<brenic::Array<PlimoEngine::Color>>>;

    // Filled with the save slot's index.
    static const char* const kSaveKeyFormat;
    static const char* const kBadGridLine;
    static constexpr int32_t kFollowMask = 0x3000;
    static constexpr int32_t kWholeMapMask = 1 << 13;

    void Ctor();
    static void Cctor() {}
    static brenic::Ref<ExploredMap> get_Instance();
    static brenic::Ref<System::String> GetSaveKey();

    void add_Changed(brenic::Ref<MapHandler> handler);
    void remove_Changed(brenic::Ref<MapHandler> handler);

    void Start();
    void LateUpdate();
    void Track(brenic::Ref<SaveData> sender, brenic::Ref<Character> character);
    void OnMoverMoved(brenic::Ref<NavMover> mover, PlimoEngine::Vector3 position);
    void Reveal(bool value, int32_t radius, PlimoEngine::Vector3 point);
    // Points outside the grid answer for the nearest edge cell; null without a grid.
    brenic::Ref<ExploredCell> GetCell(PlimoEngine::Vector3 point);
    bool IsExplored(PlimoEngine::Vector3 point);
    // Paints what is pending first.
    brenic::Ref<PlimoEngine::Texture2D> GetTexture();
    PlimoEngine::Vector2 GetMapSize();
    brenic::Ref<PlimoEngine::RenderTexture> GetViewTexture();
    PlimoEngine::Vector2 WorldToMap(PlimoEngine::Vector3 point);
    PlimoEngine::Vector3 MapToLocal(float u, float v);
    PlimoEngine::Vector3 ClampToMap(PlimoEngine::Vector3 point);
    void SetMode(int32_t value);
    void SetCameraPosition(PlimoEngine::Vector3 point);
    // What the map camera draws over the ground: the markers of the followed character and the spots.
    brenic::Ref<PlimoEngine::Texture> GetMarkers();
    // The map camera draws its target only while a screen shows it.
    void ShowView(bool shown);
    // A drag over the map view in texture pixels as a distance in map units.
    PlimoEngine::Vector2 DragToOffset(float dx, float dy);
    // Where the view centres for a world point: its place on the map in map units.
    PlimoEngine::Vector2 ViewOffset(PlimoEngine::Vector3 centre) { return WorldToMap(centre); }
    void Save();
    bool Load();

private:
    brenic::Ref<MapHandler> Changed;

public:
    brenic::Ref<PlimoEngine::Camera> mapCamera;
    brenic::Ref<SaveData> saveData;
    float cellSize;
    int32_t columns;
    int32_t rows;
    float mapWidth;
    float mapDepth;
    float followViewHeight;
    int32_t textureSize;
    int32_t brushBorder;
    int32_t revealRadius;
    brenic::Ref<PlimoEngine::Texture2D> texture;
    brenic::Ref<CellList> pending;
    brenic::Ref<BrushCache> brushCache;
    brenic::Ref<brenic::Array<brenic::Ref<ExploredCell>>> cells;
    brenic::Ref<ExploredCell> lastCell;
    int32_t mode;
    brenic::Ref<PlimoEngine::Transform> cameraTransform;

private:
    bool BuildGrid();
    PlimoEngine::Vector3 ClampedLocal(PlimoEngine::Vector3 point);

    static brenic::Ref<ExploredMap> instance;
    friend struct brenic::Describe<ExploredMap>;
};
} // namespace Marrowtide
