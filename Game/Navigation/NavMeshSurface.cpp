/*
 * Gathers geometry sources for one agent type, builds navigation data from them and keeps the
 * result registered at the object's position and rotation. Bake runs GatherSources, BuildBounds
 * and MakeBuildSettings, then swaps the new data in through UnregisterData and RegisterData.
 * Enabling and disabling use the same two calls, and the shared ActiveSurfaces list lets a single
 * pre-update handler place moved surfaces anew. RegisterData does nothing while dataHandle is
 * valid, so data must be unregistered before it can be placed again.
 */
#include "Game/Navigation/NavMeshSurface.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Navigation/NavMeshModifier.h"
#include "Game/Navigation/PreUpdateHandlers.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/ScriptingAttributes.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Managed/PlimoEngine/Terrain/TerrainAndParticles.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;
namespace AI = PlimoEngine::AI;
using PE::Bounds;
using PE::Matrix4x4;
using PE::Vector3;

namespace Marrowtide::Navigation
{
namespace
{
// Sizes and spreads need positive components even where a scale is negative or a rotation turns an
// axis round: (-2, 3, -1) becomes (2, 3, 1).
Vector3 AbsoluteOf(Vector3 v)
{
    return Vector3::New(PE::Mathf::Abs(v.x), PE::Mathf::Abs(v.y), PE::Mathf::Abs(v.z));
}

// The layer's bit (taken modulo 32) is set in the mask.
bool LayerIncluded(PE::LayerMask mask, int32_t layer)
{
    // The shift count is kept within 0 to 31, since shifting a 32-bit value further is undefined
    // in C++. With mask 5 (bits 0 and 2), layer 2 gives 4 and is included, while layer 1 gives 0
    // and is not.
    return (uint32_t(mask.mask) & (1u << (uint32_t(layer) & 31u))) != 0;
}

// Drops every source whose component still exists and whose object carries a T.
template <typename T>
void DropSourcesWith(Ref<NavMeshSurface::SourceList> sources)
{
    // Walks from the end, because RemoveAt shifts only the entries behind i, and those have been
    // checked already.
    for (int32_t i = sources->get_Count() - 1; i >= 0; --i)
    {
        Ref<PE::Component> component = sources->get_Item(i).get_component();
        if (PE::Object::op_Inequality(component, nullptr) &&
            PE::Object::op_Inequality(component->get_gameObject()->GetComponent<T>(), nullptr))
            sources->RemoveAt(i);
    }
}

// The components of T on the object and its active children that are active and enabled, or the type's
// list of enabled instances.
template <typename T, typename List>
Ref<List> ModifiersInScope(Ref<NavMeshSurface> surface, Ref<List> active)
{
    // Outside the Children scope the caller gets the shared list itself, so it may read the result
    // but must not change it.
    if (surface->collectScope != SourceScope::Children)
        return active;
    Ref<List> found = brenic::New<List>();
    surface->GetComponentsInChildren<T>(false, found);
    // The shared list holds enabled instances only; dropping disabled components here makes the
    // Children scope follow the same rule.
    for (int32_t i = found->get_Count() - 1; i >= 0; --i)
        if (!found->get_Item(i)->get_isActiveAndEnabled())
            found->RemoveAt(i);
    return found;
}
} // namespace

// Holds the enabled surfaces, each once. Register and Unregister use its count to decide when the
// pre-update handler is needed.
Ref<NavMeshSurface::SurfaceList> NavMeshSurface::ActiveSurfaces;

void NavMeshSurface::Ctor()
{
    boxSize = Vector3::New(10, 10, 10);
    boxCenter = Vector3::New(0, 2, 0);
    // -1 sets all 32 bits, so LayerIncluded accepts every layer until the mask is narrowed.
    includedLayers.mask = -1;
    skipAgents = true;
    skipObstacles = true;
    // Reaches the build only when customTileSize is set; see MakeBuildSettings.
    tileSize = 256;
    // Gives HasMoved a proper rotation to compare with before RegisterData has stored one.
    lastRotation = PE::Quaternion::get_identity();
}

// The list must exist before a surface is enabled, as Register reads its count straight away.
void NavMeshSurface::Cctor()
{
    ActiveSurfaces = brenic::New<SurfaceList>();
}

void NavMeshSurface::OnEnable()
{
    Register(this);
    RegisterData();
}

void NavMeshSurface::OnDisable()
{
    // Undoes OnEnable in reverse order: the data goes first, then the entry that lets the
    // pre-update handler reach this surface.
    UnregisterData();
    Unregister(this);
}

void NavMeshSurface::RegisterData()
{
    // Repeated calls are harmless: data that is already placed is not added a second time.
    if (dataHandle.get_valid())
        return;
    Ref<PE::Transform> transform = get_transform();
    const Vector3 position = transform->get_position();
    const PE::Quaternion rotation = transform->get_rotation();
    if (PE::Object::op_Implicit(bakedData))
    {
        dataHandle = AI::NavMesh::AddNavMeshData(bakedData, position, rotation);
        dataHandle.set_owner(Ref<PE::Object>(this));
    }
    // Stored even when there is no baked data. Otherwise an empty surface that had moved would
    // count as moved in each later pre-update.
    lastPosition = position;
    lastRotation = rotation;
}

void NavMeshSurface::UnregisterData()
{
    dataHandle.Remove();
    // The default handle marks the surface as having nothing placed, which is what RegisterData
    // checks first.
    dataHandle = AI::NavMeshDataInstance{};
}

void NavMeshSurface::Register(Ref<NavMeshSurface> surface)
{
    // Must be tested before the Add below: only the step from no surfaces to one subscribes, so
    // three enabled surfaces still share one handler.
    if (ActiveSurfaces->get_Count() == 0)
        SubscribePreUpdate(brenic::ClassOf<NavMeshSurface>(), "RefreshMovedSurfaces");
    // A surface registered twice is kept once, since Unregister takes out only one entry.
    if (ActiveSurfaces->IndexOf(surface) < 0)
        ActiveSurfaces->Add(surface);
}

void NavMeshSurface::Unregister(Ref<NavMeshSurface> surface)
{
    const int32_t at = ActiveSurfaces->IndexOf(surface);
    if (at >= 0)
        ActiveSurfaces->RemoveAt(at);
    // Tested after the removal, so the handler goes away together with the last surface.
    if (ActiveSurfaces->get_Count() == 0)
        UnsubscribePreUpdate(brenic::ClassOf<NavMeshSurface>(), "RefreshMovedSurfaces");
}

// Called by name through the pre-update event that Register subscribes to, so data of moved
// objects is placed anew before the navigation update.
void NavMeshSurface::RefreshMovedSurfaces()
{
    for (int32_t i = 0; i < ActiveSurfaces->get_Count(); ++i)
        ActiveSurfaces->get_Item(i)->RefreshIfMoved();
}

void NavMeshSurface::RefreshIfMoved()
{
    if (!HasMoved())
        return;
    // The position and rotation are handed over when the data is added, so following the object
    // means removing the instance and adding it again. Without the removal RegisterData would
    // return early.
    UnregisterData();
    RegisterData();
}

// Scale is not compared, because the data is placed by position and rotation alone.
bool NavMeshSurface::HasMoved()
{
    Ref<PE::Transform> transform = get_transform();
    return Vector3::op_Inequality(lastPosition, transform->get_position()) ||
           PE::Quaternion::op_Inequality(lastRotation, transform->get_rotation());
}

AI::NavMeshBuildSettings NavMeshSurface::MakeBuildSettings()
{
    AI::NavMeshBuildSettings settings = AI::NavMesh::GetSettingsByID(agentType);
    // An ID of -1 in the result means that no settings were found for agentType. The build still
    // goes on: a warning is logged and the wanted ID is written into the settings that came back.
    if (settings.get_agentTypeID() == -1)
    {
        const std::string message =
            "NavMeshSurface: no build settings for agent type " + std::to_string(agentType);
        PE::Debug::LogWarning(Ref<System::Object>(brenic::Strings::FromUtf8(message.c_str())),
                              Ref<PE::Object>(this));
        settings.set_agentTypeID(agentType);
    }
    // Tile and voxel size are each passed on together with their manual flag, and only when asked
    // for; otherwise the values from the agent's settings stay.
    if (customTileSize)
    {
        settings.set_manualTileSize(true);
        settings.set_tileSize(tileSize);
    }
    if (customVoxelSize)
    {
        settings.set_manualCellSize(true);
        settings.set_cellSize(voxelSize);
    }
    return settings;
}

// Turns the modifiers in scope into markups, collects geometry under those markups, filters the
// result and then appends the volumes. The returned list is new on each call.
Ref<NavMeshSurface::SourceList> NavMeshSurface::GatherSources()
{
    Ref<SourceList> sources = brenic::New<SourceList>();
    auto markups = brenic::New<AI::NavMeshBuilder::MarkupList>();
    Ref<NavMeshModifier::ModifierList> modifiers =
        ModifiersInScope<NavMeshModifier>(Ref<NavMeshSurface>(this), NavMeshModifier::get_activeModifiers());
    for (int32_t i = 0; i < modifiers->get_Count(); ++i)
    {
        Ref<NavMeshModifier> modifier = modifiers->get_Item(i);
        // A modifier on a layer outside the mask, or meant for other agent types, leaves no
        // markup, so its object is collected as if it had none.
        if (!LayerIncluded(includedLayers, modifier->get_gameObject()->get_layer()) ||
            !modifier->AppliesToAgent(agentType))
            continue;
        AI::NavMeshBuildMarkup markup{};
        markup.set_root(modifier->get_transform());
        markup.set_overrideArea(modifier->replaceArea);
        markup.set_area(modifier->areaType);
        markup.set_ignoreFromBuild(modifier->excludeFromBuild);
        markups->Add(markup);
    }
    const auto geometry = AI::NavMeshCollectGeometry(geometrySource);
    // The scope decides the overload: Children passes this transform as root, InsideBox passes
    // world bounds, and Everything passes a null root.
    if (collectScope == SourceScope::Children)
        AI::NavMeshBuilder::CollectSources(get_transform(), includedLayers.mask, geometry, defaultAreaType,
                                           markups, sources);
    else if (collectScope == SourceScope::InsideBox)
    {
        Ref<PE::Transform> transform = get_transform();
        // Unit scale on purpose: the box follows the object's position and rotation but not its
        // scale, just as the build itself does.
        const Matrix4x4 placement =
            Matrix4x4::TRS(transform->get_position(), transform->get_rotation(), Vector3::get_one());
        // A turned box is widened to an axis-aligned one here, so sources a little outside it may
        // be collected. BuildBounds still limits the build to the box itself.
        AI::NavMeshBuilder::CollectSources(TransformBounds(placement, Bounds::New(boxCenter, boxSize)),
                                           includedLayers.mask, geometry, defaultAreaType, markups, sources);
    }
    else if (collectScope == SourceScope::Everything)
        AI::NavMeshBuilder::CollectSources(Ref<PE::Transform>(nullptr), includedLayers.mask, geometry,
                                           defaultAreaType, markups, sources);
    // The filter runs before the volumes are added, so the two skip settings act only on collected
    // geometry.
    SkipAgentsAndObstacles(sources);
    AddVolumeSources(sources);
    return sources;
}

void NavMeshSurface::SkipAgentsAndObstacles(Ref<SourceList> sources)
{
    if (skipAgents)
        DropSourcesWith<AI::NavMeshAgent>(sources);
    if (skipObstacles)
        DropSourcesWith<AI::NavMeshObstacle>(sources);
}

void NavMeshSurface::AddVolumeSources(Ref<SourceList> sources)
{
    // Volumes follow the same scope, layer and agent rules as the modifiers in GatherSources.
    Ref<NavMeshModifierVolume::VolumeList> volumes = ModifiersInScope<NavMeshModifierVolume>(
        Ref<NavMeshSurface>(this), NavMeshModifierVolume::get_activeModifiers());
    for (int32_t i = 0; i < volumes->get_Count(); ++i)
    {
        Ref<NavMeshModifierVolume> volume = volumes->get_Item(i);
        if (!LayerIncluded(includedLayers, volume->get_gameObject()->get_layer()) ||
            !volume->AppliesToAgent(agentType))
            continue;
        Ref<PE::Transform> transform = volume->get_transform();
        // TransformPoint already applies the object's scale to the centre. The source's matrix has
        // unit scale, so the scale must go into the size instead: a box of (4, 3, 4) under a scale
        // of (2, 1, -1) gets the size (8, 3, 4).
        const Vector3 centre = transform->TransformPoint(volume->boxCenter);
        const Vector3 scale = AbsoluteOf(transform->get_lossyScale());
        AI::NavMeshBuildSource source{};
        source.set_shape(5);
        source.set_transform(Matrix4x4::TRS(centre, transform->get_rotation(), Vector3::get_one()));
        source.set_size(Vector3::New(volume->boxSize.x * scale.x, volume->boxSize.y * scale.y,
                                     volume->boxSize.z * scale.z));
        source.set_area(volume->areaType);
        sources->Add(source);
    }
}

Bounds NavMeshSurface::SourcesBounds(Ref<SourceList> sources)
{
    Ref<PE::Transform> transform = get_transform();
    // Unit scale again, so the result is in the frame given by the position and rotation that Bake
    // passes to the builder.
    const Matrix4x4 worldToLocal =
        Matrix4x4::TRS(transform->get_position(), transform->get_rotation(), Vector3::get_one())
            .get_inverse();
    Bounds result = Bounds::New(Vector3::get_zero(), Vector3::get_zero());
    for (int32_t i = 0; i < sources->get_Count(); ++i)
    {
        const AI::NavMeshBuildSource source = sources->get_Item(i);
        const Matrix4x4 m = Matrix4x4::op_Multiply(worldToLocal, source.get_transform());
        switch (source.get_shape())
        {
        case 0:
        {
            // A source whose object is gone or is not a mesh adds nothing to the bounds.
            Ref<PE::Mesh> mesh = brenic::As<PE::Mesh>(source.get_sourceObject());
            if (PE::Object::op_Implicit(mesh))
                result.GrowToInclude(TransformBounds(m, mesh->get_bounds()));
            break;
        }
        case 1:
        {
            Ref<PE::TerrainData> terrain = brenic::As<PE::TerrainData>(source.get_sourceObject());
            if (PE::Object::op_Implicit(terrain))
            {
                const Vector3 size = terrain->get_size();
                // The terrain's box starts at its origin corner, so its centre is half its size: a
                // size of (100, 20, 100) is centred at (50, 10, 50).
                result.GrowToInclude(TransformBounds(m, Bounds::New(Vector3::op_Multiply(size, 0.5f), size)));
            }
            break;
        }
        case 2:
        case 3:
        case 4:
        case 5:
            // These shapes carry their own size and are centred on their transform.
            result.GrowToInclude(TransformBounds(m, Bounds::New(Vector3::get_zero(), source.get_size())));
            break;
        default:
            break;
        }
    }
    // The padding also keeps an empty source list from giving a box without extent.
    result.Expand(0.1f);
    return result;
}

// Gives the axis-aligned box around the moved one. A size of (4, 2, 6) turned by 90 degrees about
// the up axis becomes (6, 2, 4); turned by 45 degrees, (2, 1, 2) grows to about (2.83, 1, 2.83).
Bounds NavMeshSurface::TransformBounds(Matrix4x4 m, Bounds b)
{
    const Vector3 ax = AbsoluteOf(m.MultiplyVector(Vector3::get_right()));
    const Vector3 ay = AbsoluteOf(m.MultiplyVector(Vector3::get_up()));
    const Vector3 az = AbsoluteOf(m.MultiplyVector(Vector3::get_forward()));
    const Vector3 size = b.get_size();
    const Vector3 spread = Vector3::op_Addition(
        Vector3::op_Addition(Vector3::op_Multiply(ax, size.x), Vector3::op_Multiply(ay, size.y)),
        Vector3::op_Multiply(az, size.z));
    return Bounds::New(m.MultiplyPoint(b.get_center()), spread);
}

Bounds NavMeshSurface::BuildBounds(Ref<SourceList> sources)
{
    if (collectScope == SourceScope::Everything || collectScope == SourceScope::Children)
        return SourcesBounds(sources);
    // Left in local space, because the builder is given the surface's position and rotation
    // separately.
    return Bounds::New(boxCenter, AbsoluteOf(boxSize));
}

void NavMeshSurface::Bake()
{
    Ref<SourceList> sources = GatherSources();
    const Bounds bounds = BuildBounds(sources);
    Ref<PE::Transform> transform = get_transform();
    Ref<AI::NavMeshData> data = AI::NavMeshBuilder::BuildNavMeshData(
        MakeBuildSettings(), sources, bounds, transform->get_position(), transform->get_rotation());
    // A build without a result leaves the old data stored and registered.
    if (!PE::Object::op_Implicit(data))
        return;
    data->set_name(get_gameObject()->get_name());
    // The old instance has to go first, as RegisterData returns early while its handle is valid.
    UnregisterData();
    bakedData = data;
    // A disabled surface only stores the data; its next OnEnable registers it.
    if (get_isActiveAndEnabled())
        RegisterData();
}

// Updates the data passed in and leaves bakedData and dataHandle alone. Sources and bounds are
// gathered during the call itself, before the returned operation exists.
Ref<PE::AsyncOperation> NavMeshSurface::BakeAsync(Ref<AI::NavMeshData> data)
{
    Ref<SourceList> sources = GatherSources();
    const Bounds bounds = BuildBounds(sources);
    return AI::NavMeshBuilder::UpdateNavMeshDataAsync(data, MakeBuildSettings(), sources, bounds);
}
} // namespace Marrowtide::Navigation

using Marrowtide::Navigation::NavMeshSurface;
using Marrowtide::Navigation::SourceScope;

PLIMO_DESCRIBE_ENUM(SourceScope, kMarrowtideImage, "PlimoEngine.AI", "SourceScope")
{
}

PLIMO_DESCRIBE(NavMeshSurface, kMarrowtideImage, "PlimoEngine.AI", "NavMeshSurface")
{
    // The negative order places this type ahead of scripts with the default order of 0.
    d.ClassAttr<PE::DefaultExecutionOrder>([](PE::DefaultExecutionOrder* a) { a->CtorOrder(-102); });
    // The strings are the names known to the runtime. The attribute on bakedData lets values saved
    // under the older name load into this field.
    d.Field("agentType", &NavMeshSurface::agentType, brenic::kFieldPublic)
        .Field("collectScope", &NavMeshSurface::collectScope, brenic::kFieldPublic)
        .Field("boxSize", &NavMeshSurface::boxSize, brenic::kFieldPublic)
        .Field("boxCenter", &NavMeshSurface::boxCenter, brenic::kFieldPublic)
        .Field("includedLayers", &NavMeshSurface::includedLayers, brenic::kFieldPublic)
        .Field("geometrySource", &NavMeshSurface::geometrySource, brenic::kFieldPublic)
        .Field("defaultAreaType", &NavMeshSurface::defaultAreaType, brenic::kFieldPublic)
        .Field("skipAgents", &NavMeshSurface::skipAgents, brenic::kFieldPublic)
        .Field("skipObstacles", &NavMeshSurface::skipObstacles, brenic::kFieldPublic)
        .Field("customTileSize", &NavMeshSurface::customTileSize, brenic::kFieldPublic)
        .Field("tileSize", &NavMeshSurface::tileSize, brenic::kFieldPublic)
        .Field("customVoxelSize", &NavMeshSurface::customVoxelSize, brenic::kFieldPublic)
        .Field("voxelSize", &NavMeshSurface::voxelSize, brenic::kFieldPublic)
        .Field("heightMesh", &NavMeshSurface::heightMesh, brenic::kFieldPublic)
        .Field("bakedData", &NavMeshSurface::bakedData, brenic::kFieldPublic)
        .Attr<PE::Serialization::FormerlySerializedAsAttribute>(
            [](PE::Serialization::FormerlySerializedAsAttribute* a)
            { a->CtorName(brenic::Strings::FromUtf8("m_BakedNavMeshData")); })
        .Field("dataHandle", &NavMeshSurface::dataHandle)
        .Field("lastPosition", &NavMeshSurface::lastPosition)
        .Field("lastRotation", &NavMeshSurface::lastRotation);
    d.StaticField("ActiveSurfaces", &NavMeshSurface::ActiveSurfaces);
    // Must stay listed under this exact name, because Register and Unregister look the method up
    // by it.
    d.Method("RefreshMovedSurfaces", &NavMeshSurface::RefreshMovedSurfaces);
    d.Method("RegisterData", &NavMeshSurface::RegisterData);
    d.Method("UnregisterData", &NavMeshSurface::UnregisterData);
    d.Method("Bake", &NavMeshSurface::Bake);
}
