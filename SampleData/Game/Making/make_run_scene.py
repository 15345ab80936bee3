# The run scene (and the tutorial) from an exploration scene: the run's maze of lit tiles of 56 units
# (tiles.py), the tutorial's two, each tile its own navigation surface baked by the data writer and each
# doorway between them crossed by a link, the sun and the ambient light; the people wear the characters' prefabs (wear() below), the chest a stand-in body.
# The build runs it from the repository root, the effect prefabs made first (make_effects.py, impacts.py):
#   python3 SampleData/Game/Making/make_run_scene.py SampleData/Game/Bases/explore.json <out>/Game.json <out>/Effects
#   python3 SampleData/Game/Making/make_run_scene.py SampleData/Game/Bases/tutorial.json <out>/Tutorial.json <out>/Effects
import json, copy, sys
src, out = sys.argv[1], sys.argv[2]
__import__('effects').FOLDER = sys.argv[3]
d = json.load(open(src))
sample = json.load(open('SampleData/level0.json'))
S = {o.get('localIdentifier'): o for o in sample['objects']}
ids = {o.get('localIdentifier'): o for o in d['objects']}
objs = d['objects']
d['externals'] = [{"path": "sharedassets0.assets"}]

def F(o, name):
    for x in o['fields']:
        if x['name'] == name: return x
V3 = [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}]
Q = V3 + [{"name": "w", "type": "float"}]
def ref(i, fid=0): return {"fileID": fid, "pathID": i}
def script(i, name, asm="Marrowtide.dll", ns="", order=0):
    objs.append({"localIdentifier": i, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
        {"name": "m_Name", "type": "string", "align": True, "value": name}, {"name": "m_ExecutionOrder", "type": "int", "value": order},
        {"name": "m_ClassName", "type": "string", "align": True, "value": name}, {"name": "m_Namespace", "type": "string", "align": True, "value": ns},
        {"name": "m_AssemblyName", "type": "string", "align": True, "value": asm}, {"name": "m_IsEditorScript", "type": "bool", "value": False}]})
def gameobject(i, name, comps, layer=0, active=True):
    objs.append({"localIdentifier": i, "classID": 1, "className": "GameObject", "version": 5, "fields": [
        {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [{"name": "component", "type": "PPtr<Component>"}]},
         "value": [{"component": ref(c)} for c in comps]},
        {"name": "m_Layer", "type": "unsigned int", "value": layer}, {"name": "m_Name", "type": "string", "value": name},
        {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "align": True, "value": active}]})
def transform(i, go, pos, father=0, children=(), rot=(0, 0, 0, 1)):
    objs.append({"localIdentifier": i, "classID": 4, "className": "Transform", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)},
        {"name": "m_LocalRotation", "type": "Quaternionf", "fields": Q, "value": dict(zip("xyzw", rot))},
        {"name": "m_LocalPosition", "type": "Vector3f", "fields": V3, "value": dict(zip("xyz", pos))},
        {"name": "m_LocalScale", "type": "Vector3f", "fields": V3, "value": {"x": 1, "y": 1, "z": 1}},
        {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": [ref(c) for c in children]},
        {"name": "m_Father", "type": "PPtr<Transform>", "value": ref(father)}]})
def behaviour(i, go, scr, fields, extra=None):
    o = {"localIdentifier": i, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)}, {"name": "m_Enabled", "type": "UInt8", "align": True, "value": 1},
        {"name": "m_Script", "type": "PPtr<MonoScript>", "value": ref(scr)}, {"name": "m_Name", "type": "string", "align": True, "value": ""}] + fields}
    if extra: o.update(extra)
    objs.append(o)
def texture(i, name, gen, size=64):
    objs.append({"localIdentifier": i, "classID": 28, "className": "Texture2D", "version": 2,
                 "texture": {"name": name, "width": size, "height": size, "generate": gen}})
def material(i, name, tex, scale=1):
    objs.append({"localIdentifier": i, "classID": 21, "className": "Material", "material": {
        "m_Name": name, "m_Shader": ref(15, 1), "m_ShaderKeywords": "", "m_LightmapFlags": 4, "m_CustomRenderQueue": -1,
        "stringTagMap": {"RenderType": "Opaque"}, "disabledShaderPasses": [],
        "m_SavedProperties": {"m_TexEnvs": {"_MainTex": {"m_Texture": ref(tex), "m_Scale": {"x": scale, "y": scale}, "m_Offset": {"x": 0, "y": 0}}},
                              "m_Floats": {"_Reflectivity": 0}, "m_Colors": {"_Color": {"r": 1, "g": 1, "b": 1, "a": 1}}}}})
def mesh(i, name, gen):
    objs.append({"localIdentifier": i, "classID": 43, "className": "Mesh", "version": 8, "mesh": {"name": name, "generate": gen}})
def renderer(filt, rend, go, m, mat, shadows=1):
    objs.append({"localIdentifier": filt, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)}, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": ref(m)}]})
    r = copy.deepcopy(S[104]); r['localIdentifier'] = rend
    F(r, 'm_GameObject')['value'] = ref(go); F(r, 'm_Materials')['value'] = [ref(mat)]
    F(r, 'm_CastShadows')['value'] = shadows
    objs.append(r)

# Art: ground, walls and stand-in bodies, lit by the shared lit shader.
texture(4000, "Flagstones", size=512, gen={"kind": "cellular", "cells": 40, "mode": "edges", "from": "3c3a34", "to": "8c8474", "seed": 4})
texture(4001, "Harbour Bricks", {"kind": "bricks", "rows": 8, "columns": 4, "seed": 2})
texture(4002, "Warden Cloth", {"kind": "flat", "color": "3a6ea8"})
texture(4003, "Townsfolk Cloth", {"kind": "flat", "color": "b89a6a"})
texture(4004, "Hide", {"kind": "flat", "color": "6a4a30"})
texture(4005, "Chest Planks", {"kind": "planks", "planks": 4, "seed": 5})
material(4010, "Flagstones", 4000, 14)
material(4011, "Harbour Bricks", 4001, 1)
material(4012, "Warden Cloth", 4002)
material(4013, "Townsfolk Cloth", 4003)
material(4014, "Hide", 4004)
material(4015, "Chest Planks", 4005)
if 'explore' not in src:
    mesh(4020, "Tile Floor", {"kind": "plane", "size": [56, 56], "segments": [8, 8]})
    mesh(4021, "Tile A Walls", {"kind": "wall", "points": [[-28, -28], [28, -28], [28, 28], [-28, 28]], "closed": True,
                                "thickness": 0.5, "height": 3, "openings": [{"segment": 1, "at": 28, "width": 4, "top": 2.6}]})
    mesh(4022, "Tile B Walls", {"kind": "wall", "points": [[-28, 28], [28, 28], [28, -28], [-28, -28]], "closed": False,
                                "thickness": 0.5, "height": 3})
mesh(4023, "Body", {"kind": "capsule", "radius": 0.35, "height": 1.8, "segments": 16, "rings": 4})
mesh(4024, "Beast", {"kind": "box", "size": [0.8, 0.8, 1.4], "bevel": 0.1, "bevelSegments": 1})
mesh(4025, "Box", {"kind": "box", "size": [1, 0.8, 0.7], "bevel": 0.05, "bevelSegments": 1})

script(4030, "NavMeshSurface", ns="PlimoEngine.AI")
script(4031, "NavMeshLink", ns="PlimoEngine.AI")

# Tiles: each its own surface over its children, baked by the writer; the doorway between them a link.
def tile(go, name, x, walls, link=None):
    tr, surface = go + 1, go + 2
    floor, wall = go + 10, go + 20
    comps = [tr, surface] + ([go + 3] if link else [])
    gameobject(go, name, comps)
    transform(tr, go, (x, 0, 0), 0, [floor + 1, wall + 1])
    behaviour(surface, go, 4030, [
        {"name": "agentType", "type": "int", "value": 0}, {"name": "collectScope", "type": "int", "value": 2},
        {"name": "geometrySource", "type": "int", "value": 0},
        {"name": "bakedData", "type": "PPtr<NavMeshData>", "value": ref(0)}],
        {"bake": {"localIdentifier": go + 50, "name": name, "agentRadius": 0.3, "agentHeight": 1.8}})
    if link:
        behaviour(go + 3, go, 4031, [
            {"name": "agentType", "type": "int", "value": 0},
            {"name": "startLocal", "type": "Vector3f", "fields": V3, "value": dict(zip("xyz", link[0]))},
            {"name": "endLocal", "type": "Vector3f", "fields": V3, "value": dict(zip("xyz", link[1]))},
            {"name": "linkWidth", "type": "float", "value": 3}, {"name": "costOverride", "type": "int", "value": -1},
            {"name": "twoWay", "type": "bool", "value": True}, {"name": "followTransform", "type": "bool", "value": False},
            {"name": "areaType", "type": "int", "value": 0}])
    gameobject(floor, name + " floor", [floor + 1, floor + 2, floor + 3])
    transform(floor + 1, floor, (0, 0, 0), tr)
    renderer(floor + 2, floor + 3, floor, 4020, 4010, 0)
    gameobject(wall, name + " walls", [wall + 1, wall + 2, wall + 3])
    transform(wall + 1, wall, (0, 0, 0), tr)
    renderer(wall + 2, wall + 3, wall, walls, 4011)
# The run's level is a maze of tile prefabs (tiles.py) the builder places at start, its south-west cell's
# tile centred on (27.5, 27.5); the tutorial keeps its two tiles.
from tiles import add_tiles, description as tile_description
import explored_map, light_probes
MAZE = tile_description()['maze']
# The people the tiles' spawners place: the scripts, the spawn service's object and the prefabs it holds.
PEOPLE_SCRIPTS, PEOPLE_SERVICE = 600000, 600910
# The run's key items and the caches that hide them: their scripts, the mission and the items.
KEY_SCRIPTS, KEY_MISSION, KEY_ITEMS = 930100, 930110, 930120
if 'explore' in src:
    import types
    for i, name in ((30000, "MazeGrid"), (30002, "MazeTile"), (30003, "NavMeshModifier")):
        script(i, name, ns="PlimoEngine.AI" if name == "NavMeshModifier" else "")
    def point_light(i, go, color, intensity, reach):
        light = copy.deepcopy(S[532]); light['localIdentifier'] = i
        F(light, 'm_GameObject')['value'] = ref(go)
        F(light, 'm_Color')['value'] = dict(zip("rgba", list(color) + [1]))
        F(light, 'm_Intensity')['value'] = intensity
        F(light, 'm_Range')['value'] = reach
        F(light, 'm_Shadows')['value']['m_Type'] = 0
        F(light, 'm_DrawHalo')['value'] = False
        # The sample's lamp flare lives in the sample's shared file, not the game's.
        if F(light, 'm_Flare'):
            F(light, 'm_Flare')['value'] = ref(0)
        objs.append(light)
    def box_collider(i, go, size, centre=(0, 0, 0)):
        box = copy.deepcopy(ids[2036]); box['localIdentifier'] = i
        F(box, 'm_GameObject')['value'] = ref(go)
        F(box, 'm_Size')['value'] = dict(zip("xyz", size))
        F(box, 'm_Center')['value'] = dict(zip("xyz", centre))
        objs.append(box)
    script(30008, "CoverZone")
    maker = types.SimpleNamespace(script=script, mesh=mesh, gameobject=gameobject, transform=transform, behaviour=behaviour,
                                  renderer=renderer, texture=texture, material=material, point_light=point_light,
                                  box_collider=box_collider, ref=ref, V3=V3)
    # The walls' see-through look: the fog's unlit vertex-colour shader (run_fog below) in the bricks' tint.
    for i, name in ((30026, "OcclusionManager"), (30027, "Occluder"), (30028, "MazeOccluders")):
        script(i, name)
    objs.append({"localIdentifier": 30029, "classID": 21, "className": "Material", "material": {
        "m_Name": "Wall see-through", "m_Shader": ref(7900), "m_ShaderKeywords": "", "m_LightmapFlags": 4,
        "m_CustomRenderQueue": -1, "stringTagMap": {}, "disabledShaderPasses": [],
        "m_SavedProperties": {"m_TexEnvs": {}, "m_Floats": {}, "m_Colors": {"_Color": {"r": 0.55, "g": 0.3, "b": 0.2, "a": 0.3}}}}})
    script(PEOPLE_SCRIPTS, "SpawnService")
    script(PEOPLE_SCRIPTS + 1, "UnitSpawner")
    script(KEY_SCRIPTS, "ItemCache")
    script(KEY_SCRIPTS + 1, "ItemHolder")
    _, prefabs = add_tiles(maker, 30010, 4010, 4011, 4030, 4031, 30002, 30003, 30008, 4015, 30027, 30029,
                           2260, 4025, 2261, [2747], PEOPLE_SCRIPTS + 1, PEOPLE_SERVICE + 2, KEY_SCRIPTS,
                           KEY_SCRIPTS + 1)
    # The rooms hold the run's chests and crates: the exploration scene's own go.
    gone = {2750, 2751, 2752, 2755, 2756, 2757}
    objs[:] = [o for o in objs if o.get('localIdentifier') not in gone]
    for i in gone:
        ids.pop(i, None)
    # Scripts start in the order of their objects' identifiers, and the level must stand before the flow
    # places the warden and the people take their agents: the builder's number (and its script's) is below
    # theirs.
    builder = 1009
    script(builder - 1, "MazeBuilder")
    gameobject(30004, "Maze", [30005, 30006, builder, 30033])
    transform(30005, 30004, (0, 0, 0))
    behaviour(30006, 30004, 30000, [
        {"name": "cells", "type": "vector", "element": {"type": "PPtr<$MazeCell>"}, "value": []},
        {"name": "columns", "type": "int", "value": MAZE['columns']}, {"name": "rows", "type": "int", "value": MAZE['rows']}])
    behaviour(builder, 30004, builder - 1, [
        {"name": "grid", "type": "PPtr<$MazeGrid>", "value": ref(30006)},
        {"name": "tilePrefabs", "type": "vector", "element": {"type": "PPtr<$MazeTile>"}, "value": [ref(p) for p in prefabs]},
        {"name": "columns", "type": "int", "value": MAZE['columns']}, {"name": "rows", "type": "int", "value": MAZE['rows']},
        {"name": "useSingleTile", "type": "bool", "value": False, "align": True},
        {"name": "singleTile", "type": "PPtr<$MazeTile>", "value": ref(0)},
        # A run in progress is built on the maze its new run drew.
        {"name": "keepsLayout", "type": "bool", "value": True, "align": True}])
    # The view's occlusion over the maze's walls: the manager follows the warden and the camera rig, and
    # takes the tiles' occluders once they stand.
    R = [{"name": "min", "type": "float"}, {"name": "max", "type": "float"}]
    gameobject(30030, "Occlusion", [30031, 30032])
    transform(30031, 30030, (0, 0, 0))
    behaviour(30032, 30030, 30026, [
        {"name": "saveData", "type": "PPtr<$SaveData>", "value": ref(2324)},
        {"name": "cameraRig", "type": "PPtr<$CameraRig>", "value": ref(2022)},
        {"name": "range", "type": "float", "value": 45.0},
        {"name": "maskSize", "type": "FloatRange", "fields": R, "value": {"min": 0.75, "max": 1.25}}])
    behaviour(30033, 30004, 30028, [{"name": "builder", "type": "PPtr<$MazeBuilder>", "value": ref(builder)},
                                    {"name": "manager", "type": "PPtr<$OcclusionManager>", "value": ref(30032)}])
else:
    tile(4100, "Tile A", 0, 4021, ((27.0, 0, 0), (29.0, 0, 0)))
    tile(4200, "Tile B", 56, 4022)

# Sun with shadows, and the ambient light the lit shader adds.
sun = copy.deepcopy(S[522]); sun['localIdentifier'] = 4302
F(sun, 'm_GameObject')['value'] = ref(4300)
F(sun, 'm_Intensity')['value'] = 1.0
F(sun, 'm_Color')['value'] = {"r": 1, "g": 0.95, "b": 0.85, "a": 1}
gameobject(4300, "Sun", [4301, 4302])
transform(4301, 4300, (0, 30, 0), 0, (), (0.4082179, 0.2345697, -0.1093817, 0.8754261))
objs.append(sun)
rs = copy.deepcopy(S[560]); rs['localIdentifier'] = 4310
F(rs, 'm_Fog')['value'] = False
# A low fill from above: the sun lights the floor and its shadows keep 40 % of it, so the ambient light
# only lifts the shadows off black; seen from the orthographic camera the lit floor stays mid-bright.
F(rs, 'm_AmbientSkyColor')['value'] = {"r": 0.147, "g": 0.147, "b": 0.179, "a": 1}
objs.append(rs)

# Stand-in bodies until the characters' own figures come: (transform, mesh, material, height above).
def body(i, owner_tr, m, mat, y):
    owner = ids[owner_tr]
    go = F(owner, 'm_GameObject')['value']['pathID']
    gameobject(i, "Body", [i + 1, i + 2, i + 3])
    transform(i + 1, i, (0, y, 0), owner_tr)
    renderer(i + 2, i + 3, i, m, mat)
    F(owner, 'm_Children')['value'].append(ref(i + 1))
if 2751 in ids:
    body(4440, 2751, 4025, 4015, -0.1)  # chest

# A raider of the second tile, watching the doorway from its middle: the battle scene's raider with a
# guard's watch first, which starts the battle when he sees the warden, and his fighting behaviour second.
# Only the run has him.
if 'explore' in src:
    battle = {o['localIdentifier']: o for o in json.load(open('SampleData/Game/Bases/battle.json'))['objects']}
    shift = 2500
    def moved(o):
        if isinstance(o, dict):
            if set(o) == {'fileID', 'pathID'} and o['fileID'] == 0 and 2140 <= o['pathID'] <= 2255 and o['pathID'] not in (2120, 2121, 2122):
                return {'fileID': 0, 'pathID': o['pathID'] + shift}
            return {k: moved(v) for k, v in o.items()}
        if isinstance(o, list):
            return [moved(v) for v in o]
        return o
    raider = [2140, 2141, 2142, 2143, 2144, 2145, 2146, 2147, 2148, 2149, 2254, 2255]
    for i in raider:
        o = moved(copy.deepcopy(battle[i])); o['localIdentifier'] = i + shift
        objs.append(o)
    ids2 = {o['localIdentifier']: o for o in objs}
    F(ids2[4641], 'm_LocalPosition')['value'] = {"x": 46, "y": 0.5, "z": 0}
    F(ids2[4641], 'm_LocalRotation')['value'] = {"x": 0, "y": -0.7071068, "z": 0, "w": 0.7071068}
    F(ids2[4640], 'm_Component')['value'] += [{"component": ref(c)} for c in (4660, 4661, 4662, 4663, 4664)]
    F(ids2[4648], 'attitude')['value'] = -1
    # The guard's watch walks on the navigation agent, as the warden's mover does.
    for i, cls, name, on in ((4662, 195, "NavMeshAgent", 0), (4663, 208, "NavMeshObstacle", 1)):
        objs.append({"localIdentifier": i, "classID": cls, "className": name, "version": 1, "fields": [
            {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(4640)},
            {"name": "m_Enabled", "type": "UInt8", "align": True, "value": on}]})
    mover = ids2[4644]['fields']
    mover[4:4] = [{"name": "agent", "type": "PPtr<$NavMeshAgent>", "value": ref(4662)},
                  {"name": "obstacle", "type": "PPtr<$NavMeshObstacle>", "value": ref(4663)}]
    F(ids2[4646], 'minDamage')['value'] = 34
    F(ids2[4646], 'maxDamage')['value'] = 34
    script(4650, "GuardPostBehaviour")
    behaviour(4660, 4640, 2262, [
        {"name": "character", "type": "PPtr<$NpcCharacter>", "value": ref(4648)},
        {"name": "eye", "type": "PPtr<$Transform>", "value": ref(4641)},
        {"name": "sightRange", "type": "float", "value": 8.0}, {"name": "viewAngle", "type": "float", "value": 60.0},
        {"name": "primaryBehaviour", "type": "PPtr<$NpcBehaviour>", "value": ref(4661)},
        {"name": "secondaryBehaviour", "type": "PPtr<$NpcBehaviour>", "value": ref(4649)},
        {"name": "defaultBehaviour", "type": "PPtr<$NpcBehaviour>", "value": ref(0)}])
    R = [{"name": "min", "type": "float"}, {"name": "max", "type": "float"}]
    behaviour(4661, 4640, 4650, [
        {"name": "lookAngle", "type": "FloatRange", "fields": R, "value": {"min": 10, "max": 20}},
        {"name": "lookInterval", "type": "FloatRange", "fields": R, "value": {"min": 2, "max": 4}},
        {"name": "post", "type": "PPtr<$GizmoMarker>", "value": ref(0)}])
    # No spawner hands him to his unit: the talker's hand-over of a placed person does, and starts his
    # watch; he has nothing to say.
    behaviour(4664, 4640, 2263, [{"name": "dialogue", "type": "PPtr<$DialogueAsset>", "value": ref(0)}])
    ids[4641] = ids2[4641]

# The run's flow: where the warden starts by run state (a new run, a continued run, after a defeat, after
# completion) and the recovery container that takes what he carried at a defeat. Only the run has them. The
# container is an openable one: it is a target the warden taps, brings back what it held at every start and
# keeps its opened flag, which the defeat clears.
if 'explore' in src:
    poses = []
    for n, (name, at) in enumerate((("New run start", (4, 0.5, 0)), ("Continue start", (4, 0.5, 0)),
                                    ("Respawn start", (2, 0.5, -2)), ("Completion start", (4, 0.5, 0)))):
        gameobject(4680 + 2 * n, name, [4681 + 2 * n])
        transform(4681 + 2 * n, 4680 + 2 * n, at)
        poses.append(ref(4681 + 2 * n))
    gameobject(4690, "Recovery", [4691, 4692])
    transform(4691, 4690, (2, 0.5, -4))
    ids[4691] = objs[-1]
    behaviour(4692, 4690, 2261, [{"name": "containerId", "type": "string", "value": "Recovery", "align": True},
                                 {"name": "interactHeight", "type": "float", "value": 0.5}])
    body(4693, 4691, 4025, 4015, -0.1)
    # The run's mission: three key items of the catalogue, one of a kind in a save slot, which the flow
    # hides in the rooms' strongboxes (the room the run starts in always holds one) and the warden keeps when he
    # is defeated.
    script(KEY_SCRIPTS + 2, "Mission")
    script(KEY_SCRIPTS + 3, "UniqueItem")
    catalogue = ids[2711]
    key_items = []
    for k, (short, title, value) in enumerate((("Seal", "Harbour Seal", 12), ("Chart", "Tide Chart", 10),
                                               ("Key", "Vault Key", 8))):
        go = KEY_ITEMS + 4 * k
        gameobject(go, title, [go + 1, go + 2])
        transform(go + 1, go, (0, 0, 0), 2711)
        F(catalogue, 'm_Children')['value'].append(ref(go + 1))
        behaviour(go + 2, go, KEY_SCRIPTS + 3, [
            {"name": "kind", "type": "int", "value": 0}, {"name": "shortName", "type": "string", "value": short, "align": True},
            {"name": "title", "type": "string", "value": title, "align": True},
            {"name": "stackable", "type": "bool", "value": False, "align": True},
            {"name": "count", "type": "int", "value": 1}, {"name": "maxCount", "type": "int", "value": 1},
            {"name": "description", "type": "string", "value": "", "align": True},
            {"name": "unitValue", "type": "int", "value": value}, {"name": "unitWeight", "type": "float", "value": 0.2},
            {"name": "important", "type": "bool", "value": True, "align": True}])
        key_items.append(ref(go + 2))
    F(ids[2712], 'AllItems')['value'].extend(key_items)
    gameobject(KEY_MISSION, "Mission", [KEY_MISSION + 1, KEY_MISSION + 2])
    transform(KEY_MISSION + 1, KEY_MISSION, (0, 0, 0))
    behaviour(KEY_MISSION + 2, KEY_MISSION, KEY_SCRIPTS + 2, [
        {"name": "id", "type": "string", "value": "Mission", "align": True},
        {"name": "keyItems", "type": "vector", "element": {"type": "PPtr<$Item>"}, "value": key_items}])
    flow = ids[2707]['fields']
    flow += [{"name": "mission", "type": "PPtr<$Mission>", "value": ref(KEY_MISSION + 2)},
             {"name": "recoveryContainer", "type": "PPtr<$StorageContainer>", "value": ref(4692)},
             {"name": "recoveryKit", "type": "vector", "element": {"type": "PPtr<$Item>"}, "value": [ref(2727)]},
             {"name": "startTransforms", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": poses},
             {"name": "containers", "type": "vector", "element": {"type": "PPtr<$StorageContainer>"}, "value": [ref(4692)]}]

# The level's extent: ground for taps and the play area over both tiles, or over the run's maze.
# The maze's first tile is centred at (27.5, 27.5), where the run's people are moved (SHIFT below).
columns, rows = (MAZE['columns'], MAZE['rows']) if 'explore' in src else (2, 1)
SHIFT = 27.5 if 'explore' in src else 0
width, depth = 56 * columns, 56 * rows
centre = {"x": SHIFT - 28 + width / 2, "z": SHIFT - 28 + depth / 2} if SHIFT else {"x": width // 2 - 28, "z": depth // 2 - 28}
ground = ids[2036]
F(ground, 'm_Size')['value'] = {"x": width, "y": 1, "z": depth}
F(ground, 'm_Center')['value'] = {"x": centre['x'], "y": -0.5, "z": centre['z']}
F(ids[2038], 'm_LocalPosition')['value'] = {"x": centre['x'], "y": 0, "z": centre['z']}
F(ids[2039], 'width')['value'] = width
F(ids[2039], 'depth')['value'] = depth

# The HUD wears the interface skin: each HUD button a framed nine-slice with its caption in the skin's body
# font, sized for a finger at 1136 x 640. (button, name, caption, x, y, identifiers from)
def hud_skin():
    if 2388 not in ids:
        return
    objs.insert(0, {"includeObjects": "GameInterface"})
    nine_slice, bitmap_text = 2272, 2317
    width, height = 150, 56
    buttons = [(2386, "Inventory", "INVENTORY", -480, -276, 7600),
               (2389, "Map", "MAP", -316, -276, 7620),
               (2392, "End turn", "END TURN", 480, -276, 7640)]
    for go, name, caption, x, y, i in buttons:
        F(ids[go], 'm_Name')['value'] = name
        tr, button = ids[go + 1], ids[go + 2]
        # Nearer than the action panel (z 1), which would take their taps.
        F(tr, 'm_LocalPosition')['value'] = {"x": x, "y": y, "z": 0.8}
        F(tr, 'm_Children')['value'] = [ref(i + 1), ref(i + 11)]
        F(button, 'width')['value'] = width
        F(button, 'height')['value'] = height
        gameobject(i, "Frame", [i + 1, i + 2, i + 3, i + 4], layer=30)
        transform(i + 1, i, (0, 0, 0.5), father=go + 1)
        renderer(i + 2, i + 3, i, 0, 70041, shadows=0)
        behaviour(i + 4, i, nine_slice, [
            {"name": "size", "type": "Vector2f", "fields": V3[:2], "value": {"x": width, "y": height}},
            {"name": "border", "type": "Vector2f", "fields": V3[:2], "value": {"x": 12, "y": 12}},
            {"name": "uvRect", "type": "Rectf", "fields": [{"name": n, "type": "float"} for n in ("x", "y", "width", "height")],
             "value": {"x": 0, "y": 0, "width": 1, "height": 1}}])
        gameobject(i + 10, "Caption", [i + 11, i + 12, i + 13, i + 14], layer=30)
        transform(i + 11, i + 10, (0, 0, 0), father=go + 1)
        renderer(i + 12, i + 13, i + 10, 0, 70014, shadows=0)
        behaviour(i + 14, i + 10, bitmap_text, [
            {"name": "glyphSize", "type": "float", "value": 20}, {"name": "lineHeight", "type": "float", "value": 24},
            {"name": "wordGap", "type": "float", "value": 6}, {"name": "verticalAlignment", "type": "int", "value": 1},
            {"name": "horizontalAlignment", "type": "int", "value": 1},
            {"name": "font", "type": "PPtr<$BitmapFont>", "value": ref(70012)},
            {"name": "text", "type": "string", "value": caption, "align": True},
            {"name": "color", "type": "ColorRGBA", "fields": [{"name": n, "type": "float"} for n in "rgba"],
             "value": {"r": 1, "g": 1, "b": 1, "a": 1}}])
hud_skin()

# A screen of the screens scene, skinned there, taken into this one with everything it reaches from its
# game object `first`: what this scene has already is kept, unless replaced(id) says the screens scene's
# own takes its place; moved(id) gives a taken object its identifier here.
def from_screens_scene(first, moved, replaced=lambda i: False):
    screens = json.load(open('SampleData/Game/Bases/screens.json'))
    S = {o['localIdentifier']: o for o in screens['objects'] if 'localIdentifier' in o}
    def refs(v, out):
        if isinstance(v, dict):
            if v.get('fileID') == 0 and isinstance(v.get('pathID'), int) and v['pathID']: out.add(v['pathID'])
            for x in v.values(): refs(x, out)
        elif isinstance(v, list):
            for x in v: refs(x, out)
        return out
    taken, todo = set(), [first]
    while todo:
        i = todo.pop()
        if i in taken or i not in S or (moved(i) in ids and not replaced(moved(i))): continue
        taken.add(i)
        father = F(S[i], 'm_Father') if S[i].get('className') == 'Transform' else None
        todo += [r for r in refs(S[i], set()) if not (father and r == father['value']['pathID'])]
    def remap(v):
        if isinstance(v, dict):
            if v.get('fileID') == 0 and isinstance(v.get('pathID'), int) and v['pathID'] in taken: v['pathID'] = moved(v['pathID'])
            for x in v.values(): remap(x)
        elif isinstance(v, list):
            for x in v: remap(x)
    for i in sorted(taken):
        o = copy.deepcopy(S[i]); remap(o); o['localIdentifier'] = moved(i)
        if moved(i) in ids:
            objs[objs.index(ids[moved(i)])] = o
        else:
            objs.append(o)
        ids[moved(i)] = o

# The HUD's inventory button opens the skinned inventory screen of the screens scene, hung under the HUD
# camera with a back button of its own; its identifiers from 5000 up move by 3000, clear of the tests' rigs.
def hud_inventory_screen():
    if 2466 not in ids:
        return
    from_screens_scene(1677, lambda i: i + 3000 if i >= 5000 else i)
    root = ids[1678]
    F(root, 'm_Father')['value'] = ref(2027)
    F(root, 'm_LocalPosition')['value'] = {"x": 0, "y": 0, "z": 3}
    F(ids[2027], 'm_Children')['value'].append(ref(1678))
    # The back button, bottom right in the panel.
    i, width, height = 7700, 126, 40
    gameobject(i, "InventoryBack", [i + 1, i + 2], layer=31)
    transform(i + 1, i, (75, 12, 0), father=1678, children=(i + 11, i + 21))
    behaviour(i + 2, i, 2311, [{"name": "visual", "type": "PPtr<$UiButtonVisual>", "value": ref(0)},
                               {"name": "width", "type": "float", "value": width}, {"name": "height", "type": "float", "value": height}])
    F(root, 'm_Children')['value'].append(ref(i + 1))
    gameobject(i + 10, "BackFrame", [i + 11, i + 12, i + 13, i + 14], layer=31)
    transform(i + 11, i + 10, (0, 0, 0.5), father=i + 1)
    renderer(i + 12, i + 13, i + 10, 0, 70041, shadows=0)
    behaviour(i + 14, i + 10, 2272, [
        {"name": "size", "type": "Vector2f", "fields": V3[:2], "value": {"x": width, "y": height}},
        {"name": "border", "type": "Vector2f", "fields": V3[:2], "value": {"x": 10, "y": 10}},
        {"name": "uvRect", "type": "Rectf", "fields": [{"name": n, "type": "float"} for n in ("x", "y", "width", "height")],
         "value": {"x": 0, "y": 0, "width": 1, "height": 1}}])
    gameobject(i + 20, "BackCaption", [i + 21, i + 22, i + 23, i + 24], layer=31)
    transform(i + 21, i + 20, (0, 0, 0), father=i + 1)
    renderer(i + 22, i + 23, i + 20, 0, 70014, shadows=0)
    behaviour(i + 24, i + 20, 2317, [
        {"name": "glyphSize", "type": "float", "value": 20}, {"name": "lineHeight", "type": "float", "value": 24},
        {"name": "wordGap", "type": "float", "value": 6}, {"name": "verticalAlignment", "type": "int", "value": 1},
        {"name": "horizontalAlignment", "type": "int", "value": 1},
        {"name": "font", "type": "PPtr<$BitmapFont>", "value": ref(70012)},
        {"name": "text", "type": "string", "value": "BACK", "align": True},
        {"name": "color", "type": "ColorRGBA", "fields": [{"name": n, "type": "float"} for n in "rgba"],
         "value": {"r": 1, "g": 1, "b": 1, "a": 1}}])
    F(ids[1680], 'closeButton')['value'] = ref(i + 2)
    # The screen's buttons take their taps through a touch panel over the whole view, which swallows the
    # taps that miss them while the screen is open.
    script(i + 30, "UiTouchPanel")
    behaviour(i + 31, 1677, i + 30, [{"name": "width", "type": "float", "value": 1136}, {"name": "height", "type": "float", "value": 640},
                                     {"name": "multiTouch", "type": "bool", "value": False, "align": True},
                                     {"name": "passThrough", "type": "bool", "value": False, "align": True}])
    F(ids[1677], 'm_Component')['value'].append({"component": ref(i + 31)})
    F(ids[2466], 'subScreens')['value'].append(ref(1680))
hud_inventory_screen()

# The trader's screen is the screens scene's skinned one, in place of the bare objects of the same
# identifiers here (its own from 5000 up from 2100000); interface_screens.py hangs it under the HUD.
def hud_trade_screen():
    if 2466 not in ids or 1772 not in ids or 'explore' not in src:
        return
    from_screens_scene(1769, lambda i: i - 6990 + 2100000 if i >= 5000 else i, lambda i: 1681 <= i <= 1772)
hud_trade_screen()

# The character sheet and the map beside the inventory, the HUD's character button, and the edge anchors that
# keep the HUD's buttons in view on any screen's aspect (interface_screens.py). Only the run has them.
class SceneWriter:
    """The writers above, for the interface's own generator."""
    script, gameobject, transform, behaviour, renderer = staticmethod(script), staticmethod(gameobject), \
        staticmethod(transform), staticmethod(behaviour), staticmethod(renderer)
    mesh, texture, material = staticmethod(mesh), staticmethod(texture), staticmethod(material)
    ref = staticmethod(ref)
    objs = objs
    map_material = explored_map.VIEW_MATERIAL
    def find(self, i):
        if isinstance(i, dict):
            return i
        for o in reversed(objs):
            if o.get('localIdentifier') == i:
                return o
        raise KeyError(i)
    def mesh_renderer(self, rend, go, mat):
        r = copy.deepcopy(S[104]); r['localIdentifier'] = rend
        F(r, 'm_GameObject')['value'] = ref(go); F(r, 'm_Materials')['value'] = [ref(mat)]
        F(r, 'm_CastShadows')['value'] = 0
        objs.append(r)
    def transform_of(self, go):
        return F(self.find(go), 'm_Component')['value'][0]['component']['pathID']
    def child(self, father, tr):
        F(self.find(father), 'm_Children')['value'].append(ref(tr))
    def owner(self, component):
        return F(self.find(component), 'm_GameObject')['value']['pathID']
    def add_component(self, go, component):
        F(self.find(go), 'm_Component')['value'].append({"component": ref(component)})
    def set_layer(self, go, layer):
        F(self.find(go), 'm_Layer')['value'] = layer
    def field(self, o, name):
        return F(self.find(o), name)['value']
    def set_field(self, o, name, kind, value):
        o = self.find(o)
        if F(o, name):
            F(o, name)['value'] = value
        else:
            o['fields'].append({"name": name, "type": kind, "value": value})

def hud_screens():
    if 2466 not in ids:
        return {}
    import interface_screens
    if 'explore' not in src:
        return interface_screens.build_tutorial(SceneWriter(), 2027, ids[2466])
    # A level gives the warden a point for the character sheet, which opens only while he has one; without
    # thresholds he never reaches a level, and the sheet's level line has no next threshold to show.
    progress = ids[2324]
    if F(progress, 'LevelThresholds') is None:
        progress['fields'].append({"name": "LevelThresholds", "type": "vector", "element": {"type": "int"},
                                   "value": [100, 250, 450, 700, 1000, 1400, 1900, 2500]})
    return interface_screens.build(SceneWriter(), 2027, ids[2466],
                                   [(2386, 88, None, 44), (2389, 252, None, 44), (2392, None, 88, 44)])
hud_more = hud_screens()

# The warden's skills: each weapon's proficiency (0 to 1, straight through the curve) moves its accuracy
# from the low end of its range to the high, and grows as he uses it. On EASY he starts practised with his
# blade, so that a first fight with a gunner, whose pistol fells him in three hits, is one he can win;
# NORMAL and HARD start him at nothing. Only the run keeps them.
def run_skills():
    if 'explore' not in src:
        return
    from impacts import CURVE, curve
    i = 50600
    script(i, "Skills")
    F(ids[2322], 'm_Component')['value'].append({"component": ref(i + 1)})
    table = lambda easy: {"name": "start%d", "type": "vector", "element": {"type": "float"}, "value": [easy, 0, 0]}
    behaviour(i + 1, 2322, i, [
        {"name": "Curve", "type": "AnimationCurve", "version": 2, "fields": CURVE, "value": curve((0, 0), (1, 1))}] +
        [dict(table(0.8 if k == 1 else 0), name="start%d" % k) for k in range(5)])
    ids[2324]['fields'].append({"name": "skills", "type": "PPtr<$Skills>", "value": ref(i + 1)})
run_skills()

# The inventory stands lower than the screens scene lays it out, so that its title and back button keep
# clear of the battle's row of action points across the HUD's top (at y 280); its panel is opaque, as the
# other screens' are, so that the world's name plates do not show through it.
def inventory_below_action_points():
    if 1678 not in ids:
        return
    for child in F(ids[1678], 'm_Children')['value']:
        F(SceneWriter().find(child['pathID']), 'm_LocalPosition')['value']['y'] -= 60
    if 'explore' in src:
        panel = SceneWriter().find(8013)
        F(panel, 'm_Materials')['value'][0] = ref(40003)
inventory_below_action_points()

# The collection chest in the room the run starts in, wanting the run's key items, and the HUD's panels it
# shows (collection.py). Only the run has them.
if 'explore' in src:
    __import__('collection').place_in_run(SceneWriter(), 2466, KEY_MISSION + 2, 4015)

# The interface's sounds: a binder with a pool of three sources plays a press and a click for the HUD's
# buttons and the inventory's, and a chime as the inventory opens and another as it closes; the clips are
# generated by the writer into the run's own resource file.
def hud_sounds():
    if 1680 not in ids or not out.endswith('Game.json'):
        return
    i = 7740
    for k, (name, preset) in enumerate([("Click", "click"), ("Press", "click"), ("Open", "chime"), ("Close", "chime")]):
        objs.append({"localIdentifier": i + k, "classID": 83, "className": "AudioClip", "version": 1, "sound": {
            "m_Name": "Interface " + name, "m_LoadType": 0, "m_PreloadAudioData": True, "resource": "run.resS",
            "synth": {"preset": preset, "seed": 11 + k, "rate": 48000}, "format": "wav"}})
    script(i + 4, "UiSoundBinder")
    sources = [i + 7, i + 8, i + 9]
    gameobject(i + 5, "Interface sounds", [i + 6] + sources + [i + 10])
    transform(i + 6, i + 5, (0, 0, 0))
    for source in sources:
        objs.append({"localIdentifier": source, "classID": 82, "className": "AudioSource", "version": 4, "fields": [
            {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(i + 5)}, {"name": "m_Enabled", "type": "UInt8", "align": True, "value": 1},
            {"name": "m_audioClip", "type": "PPtr<AudioClip>", "value": ref(0)}, {"name": "m_Pitch", "type": "float", "value": 1.0}]})
    buttons = [2388, 2391, 2394, 7702, 1657, 1666, 1660, 1663] + \
        [hud_more[k] for k in ("characterButton", "characterBack", "mapBack", "exchangeBack", "helpSkip") if k in hud_more] + \
        hud_more.get("choiceOptions", []) + \
        [hud_more[k] for k in ("tradeBack", "tradeConfirm", "transferBack") if hud_more.get(k)]
    clip = lambda k: ref(i + k)
    behaviour(i + 10, i + 5, i + 4, [
        {"name": "sources", "type": "vector", "element": {"type": "PPtr<$AudioSource>"}, "value": [ref(x) for x in sources]},
        {"name": "buttonBindings", "type": "vector", "element": {"type": "ButtonSoundBinding", "fields": [
            {"name": "pressClip", "type": "PPtr<$AudioClip>"}, {"name": "clickClip", "type": "PPtr<$AudioClip>"},
            {"name": "buttons", "type": "vector", "element": {"type": "PPtr<$UiButton>"}}]},
         "value": [{"pressClip": clip(1), "clickClip": clip(0), "buttons": [ref(b) for b in buttons]}]},
        {"name": "pressButtonBindings", "type": "vector", "element": {"type": "PressButtonSoundBinding", "fields": [
            {"name": "clip", "type": "PPtr<$AudioClip>"}, {"name": "buttons", "type": "vector", "element": {"type": "PPtr<$UiPressButton>"}}]},
         "value": []},
        {"name": "screenBindings", "type": "vector", "element": {"type": "ScreenSoundBinding", "fields": [
            {"name": "openClip", "type": "PPtr<$AudioClip>"}, {"name": "closeClip", "type": "PPtr<$AudioClip>"},
            {"name": "screens", "type": "vector", "element": {"type": "PPtr<$UiScreen>"}}]},
         "value": [{"openClip": clip(2), "closeClip": clip(3),
                    "screens": [ref(1680)] + [ref(hud_more[k]) for k in ("character", "map", "exchange", "help", "trade", "transfer")
                                               if hud_more.get(k)]}]}])
hud_sounds()

# The fog of war over the run: a dark vertex-coloured overlay the size of the view, travelling with the
# camera rig in whole steps, cleared around the warden's sight; the raider beyond the doorway stays hidden
# under it until the warden's sight reaches him. Only the run has them.
def run_fog():
    if 'explore' not in src:
        return
    i = 7900
    fog = {o['localIdentifier']: o for o in json.load(open('SampleData/Game/Bases/fog.json'))['objects'] if 'localIdentifier' in o}
    shader = copy.deepcopy(fog[1190]); shader['localIdentifier'] = i
    objs.append(shader)
    overlay = copy.deepcopy(fog[1191]); overlay['localIdentifier'] = i + 1
    overlay['material']['m_Shader'] = ref(i)
    objs.append(overlay)
    mesh(i + 2, "Fog overlay", {"kind": "plane", "size": [140, 140], "segments": [140, 140], "color": [0, 0, 0, 255]})
    F(ids[2325], 'm_Component')['value'] += [{"component": ref(i + 3)}, {"component": ref(i + 4)}]
    F(ids[2326], 'm_LocalPosition')['value'] = {"x": 0, "y": 0.06, "z": 0}
    renderer(i + 3, i + 4, 2325, i + 2, i + 1, 0)
    F(objs[-1], 'm_ReceiveShadows')['value'] = 0
    C = [{"name": c, "type": "float"} for c in "rgba"]
    ids[2327]['fields'] += [
        {"name": "followTarget", "type": "PPtr<$GameBehaviour>", "value": ref(2022)},
        {"name": "meshFilter", "type": "PPtr<$MeshFilter>", "value": ref(i + 3)},
        {"name": "overlayRenderer", "type": "PPtr<$Renderer>", "value": ref(i + 4)},
        {"name": "fogColor", "type": "ColorRGBA", "fields": C, "value": {"r": 0.02, "g": 0.03, "b": 0.05, "a": 0.97}},
        {"name": "fadeWidth", "type": "float", "value": 2.0},
        {"name": "range", "type": "float", "value": 70.0},
        {"name": "stepSize", "type": "float", "value": 1.0}]
    script(i + 5, "FogConcealed")
    raider = {o['localIdentifier']: o for o in objs if 'localIdentifier' in o}
    F(raider[4640], 'm_Component')['value'].append({"component": ref(i + 6)})
    behaviour(i + 6, 4640, i + 5, [{"name": "combatant", "type": "PPtr<$Combatant>", "value": ref(4648)}])
    # Concealing hides the animator's body renderers: the stand-in body's, while the raider has no figure.
    if 4453 in raider and F(raider[4754], 'bodyRenderers') is None:
        raider[4754]['fields'].append({"name": "bodyRenderers", "type": "vector", "element": {"type": "PPtr<$Renderer>"},
                                       "value": [ref(4453)]})
run_fog()


# The sun is the characters' shadow light; the tutorial's walls, fixed in the scene, have their shadows over
# both tiles baked by the writer (the run's maze is laid at start, so nothing of it is baked).
def characters_light():
    from characters import light_for_characters
    light_for_characters(objs, 4300, None if 'explore' in src else (-28, -28, 224, 112, 0.5))
characters_light()

# The raider's pistol: its shots leave the muzzle with a flash, a light and a bang taken from the effects'
# pool, warmed as the scene starts, and fly as bright rounds with a trail. He carries twelve rounds of
# kind 3 in a store of his own; the strike weapon stays his default, the pistol his choice while he has
# rounds, since it does more. Only the run has it.
def run_effects():
    if 'explore' not in src:
        return
    import effects
    muzzle = effects.place(objs, "pistol_muzzle", "run.resS")
    bullet = effects.place(objs, "pistol_round", "run.resS")
    i = 50200
    script(i, "ObjectPool")
    script(i + 1, "PoolWarmer")
    gameobject(i + 2, "Effects pool", [i + 3, i + 4, i + 5])
    transform(i + 3, i + 2, (0, 0, 0))
    behaviour(i + 4, i + 2, i, [])
    behaviour(i + 5, i + 2, i + 1, [
        {"name": "prefabs", "type": "vector", "element": {"type": "PPtr<$GameObject>"}, "value": [ref(muzzle)]},
        {"name": "copies", "type": "int", "value": 2}])
    raider = {o['localIdentifier']: o for o in objs if 'localIdentifier' in o}
    i = 50300
    gameobject(i, "Pistol Rounds", [i + 1, i + 2])
    transform(i + 1, i, (0, 0, 0), father=4641)
    F(raider[4641], 'm_Children')['value'].append(ref(i + 1))
    behaviour(i + 2, i, 2183, [
        {"name": "stackable", "type": "bool", "align": True, "value": True}, {"name": "count", "type": "int", "value": 12},
        {"name": "maxCount", "type": "int", "value": 30}, {"name": "unitValue", "type": "int", "value": 2},
        {"name": "unitWeight", "type": "float", "value": 0.05}, {"name": "stockKind", "type": "int", "value": 3}])
    R = [{"name": "min", "type": "float"}, {"name": "max", "type": "float"}]
    behaviour(i + 3, 4640, 2181, [{"name": "items", "type": "vector", "element": {"type": "PPtr<$Item>"}, "value": [ref(i + 2), ref(i + 5)]}])
    behaviour(i + 4, 4640, 2182, [])
    behaviour(i + 5, 4640, 2180, [
        {"name": "stackable", "type": "bool", "align": True, "value": False}, {"name": "count", "type": "int", "value": 1},
        {"name": "unitValue", "type": "int", "value": 30}, {"name": "unitWeight", "type": "float", "value": 1.2},
        {"name": "actionCost", "type": "int", "value": 4}, {"name": "melee", "type": "bool", "align": True, "value": False},
        {"name": "range", "type": "float", "value": 12}, {"name": "sourceType", "type": "int", "value": 2},
        {"name": "modelIndex", "type": "int", "value": 0}, {"name": "minDamage", "type": "float", "value": 34},
        {"name": "maxDamage", "type": "float", "value": 40}, {"name": "ammoKind", "type": "int", "value": 3},
        {"name": "projectilePrefab", "type": "PPtr<$StraightProjectile>", "value": ref(bullet + 5)},
        {"name": "muzzleEffectPrefab", "type": "PPtr<$PooledEffect>", "value": ref(muzzle + 3)},
        {"name": "nearAccuracy", "type": "FloatRange", "fields": R, "value": {"min": 0.8, "max": 0.95}},
        {"name": "farAccuracy", "type": "FloatRange", "fields": R, "value": {"min": 0.4, "max": 0.7}},
        {"name": "burst", "type": "bool", "align": True, "value": False}])
    F(raider[4640], 'm_Component')['value'] += [{"component": ref(c)} for c in (i + 3, i + 4, i + 5)]
    F(raider[4648], 'inventory')['value'] = ref(i + 3)
    F(raider[4648], 'weapon')['value'] = ref(i + 5)
run_effects()

# The music of the run: the title's music player, come along from the title, plays the exploring playlist,
# turned to the tension loop when a battle starts and back when it ends.
def run_music():
    if 'explore' not in src:
        return
    import music
    music.level_music(50400, script, gameobject, transform, behaviour)
run_music()

# Where the run's rounds and grenades land (impacts.py): dust, sparks or blood, the blast and its mark.
def run_impacts():
    if 'explore' in src:
        __import__('impacts').place_in_run(objs, "run.resS")
run_impacts()

# What the player's orders show (markers.py): the move mark, the path and refusal marks with their pulse, the
# bracket around what is tapped, and the battle's targeting reticle; each selectable its box. The tutorial
# has the marks alone: its walks and its lesson's path show them.
if 'explore' in src:
    __import__('markers').place_in_run(objs, "run.resS", hud_more.get("coverLabel"))
else:
    __import__('effects').place(objs, "order_marks", "tutorial.resS")

# The game's eight sound cues (discard, turn begins, turn ends, battle entered, battle left, target selected,
# action refused, level reached), each a short generated sound, played in turn over three sources heard at
# full strength wherever the camera hangs. Only the run has them.
def run_sounds():
    if 'explore' not in src:
        return
    i = 50500
    def tone(wave, frequency, start, seconds, sweep=None, gain=1.0):
        voice = {"wave": wave, "frequency": frequency, "start": start, "seconds": seconds, "gain": gain,
                 "envelope": {"attack": 0.005, "decay": 0.05, "sustain": 0.6, "release": min(0.1, seconds / 2)}}
        if sweep:
            voice["sweepTo"] = sweep
        return voice
    cues = [("Discard", [dict(tone("noise", 1, 0, 0.18), lowPass=3000, highPass=300)]),
            ("Turn begins", [tone("sine", 660, 0, 0.12), tone("sine", 880, 0.1, 0.18)]),
            ("Turn ends", [tone("sine", 880, 0, 0.12), tone("sine", 660, 0.1, 0.18)]),
            ("Battle entered", [tone("square", 220, 0, 0.45, gain=0.6), tone("square", 330, 0, 0.45, gain=0.4)]),
            ("Battle left", [tone("triangle", 523, 0, 0.2), tone("triangle", 392, 0.18, 0.3)]),
            ("Target selected", [tone("square", 1320, 0, 0.05, gain=0.5)]),
            ("Action refused", [dict(tone("saw", 140, 0, 0.22, gain=0.7), lowPass=1500)]),
            ("Level reached", [tone("sine", 523, 0, 0.14), tone("sine", 659, 0.12, 0.14), tone("sine", 784, 0.24, 0.3)])]
    for k, (name, voices) in enumerate(cues):
        objs.append({"localIdentifier": i + 10 + k, "classID": 83, "className": "AudioClip", "version": 1, "sound": {
            "m_Name": "Cue " + name, "m_LoadType": 0, "m_PreloadAudioData": True, "resource": "run.resS",
            "synth": {"voices": voices, "rate": 48000, "level": 0.7, "seed": 50 + k}, "format": "wav"}})
    script(i, "GameSounds")
    sources = [i + 3, i + 4, i + 5]
    gameobject(i + 1, "Game sounds", [i + 2] + sources + [i + 6])
    transform(i + 2, i + 1, (0, 0, 0))
    for source in sources:
        objs.append({"localIdentifier": source, "classID": 82, "className": "AudioSource", "audioSource": {
            "m_GameObject": ref(i + 1), "m_Enabled": 1, "m_audioClip": ref(0), "m_PlayOnAwake": False, "Loop": False,
            "panLevelCustomCurve": {"m_Curve": [{"time": 0, "value": 0, "inSlope": 0, "outSlope": 0}],
                                    "m_PreInfinity": 2, "m_PostInfinity": 2}}})
    behaviour(i + 6, i + 1, i, [
        {"name": "sources", "type": "vector", "element": {"type": "PPtr<$AudioSource>"}, "value": [ref(x) for x in sources]}] + [
        {"name": "cue%d" % k, "type": "PPtr<$AudioClip>", "value": ref(i + 10 + k)} for k in range(8)] + [
        {"name": "music", "type": "PPtr<$MusicPlayer>", "value": ref(0)}])
run_sounds()

# Every source of the scene plays through its group of the game's mixer (mixing.py): the cues and the
# interface's clicks through the interface's, the world's sounds through the effects', which duck the music.
__import__('mixing').route(objs)

# The prefabs the tiles' spawners spawn, made from the scene's own people before they wear their figures:
# the camps' worker and guard are townsfolk as the elder is, with nothing to say; the holds' gunner is a
# raider, with his watch, his pistol and his fog. Each is a switched-off copy (numbered from its first
# number) that the spawn service turns into a live one.
SPAWNED = (("Worker", 2760, 601000), ("Guard", 2760, 602000), ("Gunner", 4640, 603000))
def spawnable_people():
    if 'explore' not in src:
        return []
    every = {o['localIdentifier']: o for o in objs if 'localIdentifier' in o}
    dialogues = {o['localIdentifier'] for o in objs if o.get('className') == 'MonoBehaviour' and
                 F(o, 'nodes') is not None and F(o, 'start') is not None}
    made = []
    for name, source, first in SPAWNED:
        tree, todo = [], [source]
        while todo:
            go = every[todo.pop(0)]
            tree.append(go['localIdentifier'])
            for c in F(go, 'm_Component')['value']:
                c = c['component']['pathID']
                if c in dialogues:
                    continue
                tree.append(c)
                if every[c].get('className') == 'Transform':
                    todo += [F(every[t['pathID']], 'm_GameObject')['value']['pathID'] for t in F(every[c], 'm_Children')['value']]
        number = {old: first + k for k, old in enumerate(tree)}
        def renumbered(v):
            if isinstance(v, dict):
                if set(v) == {'fileID', 'pathID'} and v['fileID'] == 0 and v['pathID'] in number:
                    return ref(number[v['pathID']])
                if set(v) == {'fileID', 'pathID'} and v['fileID'] == 0 and v['pathID'] in dialogues:
                    return ref(0)
                return {k: renumbered(x) for k, x in v.items()}
            if isinstance(v, list):
                return [renumbered(x) for x in v if not (isinstance(x, dict) and x.get('component', {}).get('pathID') in dialogues)]
            return v
        for old in tree:
            o = renumbered(copy.deepcopy(every[old]))
            o['localIdentifier'] = number[old]
            objs.append(o)
        root = ids[number[source]] = objs[len(objs) - len(tree)]
        F(root, 'm_Name')['value'] = name
        F(root, 'm_IsActive')['value'] = False
        for o in objs[len(objs) - len(tree):]:
            if F(o, 'displayName') is not None:
                F(o, 'displayName')['value'] = name
        made.append((name, number[source], number[source] + 1))
    gameobject(PEOPLE_SERVICE, "People", [PEOPLE_SERVICE + 1, PEOPLE_SERVICE + 2])
    transform(PEOPLE_SERVICE + 1, PEOPLE_SERVICE, (0, 0, 0))
    behaviour(PEOPLE_SERVICE + 2, PEOPLE_SERVICE, PEOPLE_SCRIPTS, [
        {"name": "prefabs", "type": "vector", "element": {"type": "PPtr<GameObject>"}, "value": [ref(go) for _, go, _ in made]}])
    return made
spawned_people = spawnable_people()

# The run's boar fights in a battle with a state of its own: its idle state only ends its turns. The
# tutorial's stays out of its practice fight.
def boar_fights():
    if 2784 not in ids or 'explore' not in src:
        return
    script(2275, "CreatureCombatBehaviour")
    behaviour(2785, 2780, 2275, [{"name": "engageRange", "type": "float", "value": 20}])
    F(ids[2780], 'm_Component')['value'].append({"component": ref(2785)})
    F(ids[2784], 'stateTwo')['value'] = ref(2785)
boar_fights()

# The touch root serves two fingers: a pinch (the desktop's wheel) is two, and one finger alone never
# zooms the camera.
if 2029 in ids:
    F(ids[2029], 'multiTouch')['value'] = True

# The people wear the characters' prefabs, placed last (their entries stand for objects the writer makes):
# (prefab, the character's transform, its copy's first number).
def people():
    from characters import wear, PLACED
    for name, _, tr in spawned_people:
        wear(objs, name.lower(), tr, PLACED[name.lower()], "run.resS")
    for kind, owner_tr, number in (("warden", 2131, 1000000), ("questgiver", 2761, 1100000),
                                   ("trader", 2771, 1200000), ("hound", 2781, 1300000), ("raider", 4641, 1400000)):
        if any(o.get('localIdentifier') == owner_tr for o in objs):
            wear(objs, kind, owner_tr, number, "run.resS" if out.endswith('Game.json') else "tutorial.resS")
    # The boar stands side-on to the camera, which sees a beast facing it as a thin stick.
    boar = next((o for o in objs if o.get('localIdentifier') == 2781), None)
    if boar:
        F(boar, 'm_LocalRotation')['value'] = {"x": 0, "y": 0.7071068, "z": 0, "w": 0.7071068}
people()

# The explored-area map over the maze, with its camera, the tiles' plans and the warden's marker
# (explored_map.py), the marker after the warden's figure. Only the run has it.
def run_explored_map():
    if 'explore' not in src:
        return
    import types
    explored_map.add_explored_map(types.SimpleNamespace(
        mesh=mesh, texture=texture, gameobject=gameobject, transform=transform, behaviour=behaviour,
        renderer=renderer, script=script, ref=ref), objs, prefabs, 30003, 2324, 2707, 2131, 2025, width, depth)
run_explored_map()

# The run's light probes over the maze, which light the characters as they walk (light_probes.py).
if 'explore' in src:
    light_probes.add_light_probes(objs, (SHIFT, SHIFT), MAZE['columns'], MAZE['rows'])

# The run's world stands on its maze's first tile: the objects of the exploration scene, laid out around
# the origin, move onto its centre.
WORLD = {"Rig", "Battlefield", "Warden", "Crate", "Encounter", "Progress", "Fog", "Move preview", "Player", "Start",
         "Chest", "Elder", "Trader", "Boar", "Raider", "New run start", "Continue start", "Respawn start",
         "Completion start", "Recovery", "Explored map"}
if SHIFT:
    every = {o['localIdentifier']: o for o in objs if 'localIdentifier' in o}
    for o in objs:
        if o.get('className') != 'Transform' or F(o, 'm_Father')['value']['pathID'] != 0:
            continue
        if F(every[F(o, 'm_GameObject')['value']['pathID']], 'm_Name')['value'] in WORLD:
            at = F(o, 'm_LocalPosition')['value']
            at['x'] += SHIFT
            at['z'] += SHIFT

# Name plates over the elder and the trader, the warden's speech line, the action-point bar's looks and the
# game's lines in the text table (world_labels.py); the camps' workers get speech lines of their own.
HINT_GIVERS = [tr for name, _, tr in spawned_people if name == "Worker"]
speech_lines = __import__('world_labels').add(SceneWriter(), 2025, HINT_GIVERS) if 'explore' in src else {}

# The camps' workers know where the run hid its key items: asked, one says on his speech line in which
# direction the nearest cache no hint has pointed at lies, which shows that cache's marker. They share one
# provider, so that a second asked points at the same cache. The caches say it in the game's lines.
def hint_givers():
    if not speech_lines:
        return
    w = SceneWriter()
    provider, scripts = 2000020, 2000010
    for k, name in enumerate(("HintProvider", "HintGiver", "SpeechPanel")):
        script(scripts + k, name)
    gameobject(provider, "Hints", [provider + 1, provider + 2])
    transform(provider + 1, provider, (0, 0, 0))
    behaviour(provider + 2, provider, scripts, [])
    for n, tr in enumerate(HINT_GIVERS):
        go, panel = w.owner(tr), 2000030 + 2 * n
        behaviour(panel, go, scripts + 2, [
            {"name": "label", "type": "PPtr<$TextLabel>", "value": ref(0)},
            {"name": "text", "type": "string", "value": "", "align": True},
            {"name": "line", "type": "PPtr<$FloatingText>", "value": ref(speech_lines[tr])},
            {"name": "lineSeconds", "type": "float", "value": 5.0}])
        behaviour(panel + 1, go, scripts + 1, [
            {"name": "provider", "type": "PPtr<$HintProvider>", "value": ref(provider + 2)},
            {"name": "speechPanel", "type": "PPtr<$SpeechPanel>", "value": ref(panel)}])
        w.add_component(go, panel)
        w.add_component(go, panel + 1)
    table = __import__('interface_texts').table_of(objs)
    for o in objs:
        if o.get('className') == 'MonoBehaviour' and F(o, 'm_Script')['value']['pathID'] == KEY_SCRIPTS:
            F(o, 'textTable')['value'] = ref(table)
            F(o, 'textId')['value'] = __import__('interface_texts').LINES_SECTION
            F(o, 'textVariant')['value'] = "CacheHint"
hint_givers()
# The tutorial says the game's lines too: they go into the table its front already reads.
__import__('interface_texts').lines_for_fronts(objs) if 'explore' not in src else None

with __import__('written').Written(out) as o:
    o.write('{"externals": [{"path": "sharedassets0.assets"}], "objects": [\n')
    o.write(',\n'.join('  ' + json.dumps(x) for x in objs))
    o.write('\n]}\n')
