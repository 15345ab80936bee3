#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/Flow/GameFlow.h"
#include "Game/Items/Item.h"
#include "Game/Items/StorageContainer.h"
#include "Game/World/ItemCache.h"
#include "Game/World/Maze/MazeBuilder.h"
#include "Game/World/PlayArea.h"
#include "Game/World/UnitSpawner.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;
using Marrowtide::MazeBuilder;
using Marrowtide::MazeTile;
namespace PE = PlimoEngine;

// Subscribes to the maze builder when the scene wakes and writes what stands once it has built: each
// cell's shape code, each placed tile's position and the objects spawned in its slots, the ids of its
// containers on a line of their own, its caches with their spots, and the play area's rectangle ("Play
// area from x z to x z"). In the frame's updates, once the scene's flow has started, each key item it
// placed and its cache ("Key item <title> in <cache>"); then it ends the run, or, with framesAfterBuild,
// as many frames later.
class MazeBuildLog : public PE::MonoBehaviour
{
    PLIMO_CLASS(MazeBuildLog, PE::MonoBehaviour)
public:
    Ref<MazeBuilder> builder;
    int32_t framesAfterBuild;

private:
    bool logged;
    int32_t frames;
    void Awake()
    {
        builder->add_Built(brenic::NewDelegate<MazeBuilder::BuiltHandler>(
            Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<MazeBuildLog>(), "OnBuilt", 1)));
    }
    static std::string Text(Ref<System::String> text) { return brenic::Strings::ToUtf8(text).c_str(); }
    // " <name> <x>,<z>": the spot in the tile's own space.
    static std::string Placed(const std::string& name, PE::Vector3 spot, PE::Vector3 tile)
    {
        return " " + name + " " + FloatText(spot.x - tile.x) + "," + FloatText(spot.z - tile.z);
    }
    void OnBuilt(Ref<MazeBuilder> built)
    {
        LogLine("Built " + std::to_string(built->columns) + "x" + std::to_string(built->rows));
        for (int32_t x = 0; x < built->columns; ++x)
            for (int32_t k = 0; k < built->rows; ++k)
                LogLine("Cell " + std::to_string(x) + " " + std::to_string(k) + " shape " +
                        std::to_string(built->ShapeAt(x, k)));
        Ref<MazeBuilder::TileList> tiles = built->get_Tiles();
        for (int32_t i = 0; i < tiles->get_Count(); ++i)
        {
            Ref<MazeTile> tile = tiles->get_Item(i);
            const PE::Vector3 at = tile->get_Position();
            std::string line = "Tile " + Text(tile->get_name()) + " at " + FloatText(at.x) + " " +
                               FloatText(at.y) + " " + FloatText(at.z) + " slots";
            for (int32_t s = 0; s < tile->spawnSlots->GetLength(); ++s)
            {
                Ref<PE::Transform> slot = (*tile->spawnSlots)[s]->get_transform();
                line.append(" ").append(slot->get_childCount() == 0
                                            ? std::string("-")
                                            : Text(slot->GetChild(0)->get_gameObject()->get_name()));
            }
            LogLine(line);
            std::string held = std::string("Containers at ") + FloatText(at.x) + " " + FloatText(at.y) + " " +
                               FloatText(at.z) + ":";
            Ref<brenic::Array<Ref<Marrowtide::StorageContainer>>> containers =
                tile->get_gameObject()->GetComponentsInChildren<Marrowtide::StorageContainer>(true);
            for (int32_t c = 0; c < containers->GetLength(); ++c)
                held.append(" ").append(Text((*containers)[c]->containerId));
            LogLine(held);
            // The people the tile's spawners place, each under its cell's id and at its spot; its caches
            // under their names, which carry the cell too.
            std::string people = std::string("Spawners at ") + FloatText(at.x) + " " + FloatText(at.y) + " " +
                                 FloatText(at.z) + ":";
            Ref<brenic::Array<Ref<Marrowtide::UnitSpawner>>> spawners =
                tile->get_gameObject()->GetComponentsInChildren<Marrowtide::UnitSpawner>(true);
            for (int32_t k = 0; k < spawners->GetLength(); ++k)
                people.append(Placed(Text((*spawners)[k]->id), (*spawners)[k]->get_Position(), at));
            LogLine(people);
            std::string caches = std::string("Caches at ") + FloatText(at.x) + " " + FloatText(at.y) + " " +
                                 FloatText(at.z) + ":";
            Ref<brenic::Array<Ref<Marrowtide::ItemCache>>> found =
                tile->get_gameObject()->GetComponentsInChildren<Marrowtide::ItemCache>(true);
            for (int32_t c = 0; c < found->GetLength(); ++c)
                caches.append(Placed(Text((*found)[c]->get_name()), (*found)[c]->get_Position(), at));
            LogLine(caches);
        }
        if (Ref<Marrowtide::PlayArea> area = Marrowtide::PlayArea::get_Instance(); PE::Object::op_Implicit(area))
        {
            const PE::Vector3 low = area->ClampPoint(PE::Vector3::New(-1.0e4f, 0.0f, -1.0e4f));
            const PE::Vector3 high = area->ClampPoint(PE::Vector3::New(1.0e4f, 0.0f, 1.0e4f));
            char text[96];
            std::snprintf(text, sizeof text, "Play area from %.1f %.1f to %.1f %.1f", low.x, low.z, high.x, high.z);
            LogLine(text);
        }
        logged = true;
    }
    void LogKeyItems()
    {
        Ref<Marrowtide::GameFlow> flow = Marrowtide::GameFlow::get_Instance();
        if (!PE::Object::op_Implicit(flow) || !flow->placedItems)
            return;
        for (int32_t i = 0; i < flow->placedItems->get_Count(); ++i)
            LogLine("Key item " + Text(flow->placedItems->get_Item(i)->title) + " in " +
                    Text(flow->placedCaches->get_Item(i)->get_name()));
    }
    void Update()
    {
        if (!logged)
            return;
        if (frames == 0)
            LogKeyItems();
        if (++frames >= framesAfterBuild)
            PE::Application::Quit();
    }
};

PLIMO_DESCRIBE(MazeBuildLog, kMarrowtideTestsImage, "", "MazeBuildLog")
{
    d.Field("builder", &MazeBuildLog::builder, brenic::kFieldPublic)
        .Field("framesAfterBuild", &MazeBuildLog::framesAfterBuild, brenic::kFieldPublic)
        .Field("logged", &MazeBuildLog::logged)
        .Field("frames", &MazeBuildLog::frames);
    d.Method("OnBuilt", &MazeBuildLog::OnBuilt);
}
