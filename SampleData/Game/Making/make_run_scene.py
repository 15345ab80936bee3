# The run scene (and the tutorial) from an exploration scene: two lit tiles of 56 units, each its own
# navigation surface baked by the data writer, a doorway between them crossed by a link, the sun and the
# ambient light, and stand-in bodies for the people until their own figures come (the one place to
# switch them: body() below).
#   python3 SampleData/Game/Making/make_run_scene.py Game/Tests/Scenes/explore.json SampleData/Game/Game.json
#   python3 SampleData/Game/Making/make_run_scene.py Game/Tests/Scenes/tutorial.json SampleData/Game/Tutorial.json
import json, copy, sys
src, out = sys.argv[1], sys.argv[2]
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
def script(i, name, asm="Marrowtide.dll", ns=""):
    objs.append({"localIdentifier": i, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
        {"name": "m_Name", "type": "string", "align": True, "value": name}, {"name": "m_ExecutionOrder", "type": "int", "value": 0},
        {"name": "m_ClassName", "type": "string", "align": True, "value": name}, {"name": "m_Namespace", "type": "string", "align": True, "value": ns},
        {"name": "m_AssemblyName", "type": "string", "align": True, "value": asm}, {"name": "m_IsEditorScript", "type": "bool", "value": False}]})
def gameobject(i, name, comps, layer=0):
    objs.append({"localIdentifier": i, "classID": 1, "className": "GameObject", "version": 5, "fields": [
        {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [{"name": "component", "type": "PPtr<Component>"}]},
         "value": [{"component": ref(c)} for c in comps]},
        {"name": "m_Layer", "type": "unsigned int", "value": layer}, {"name": "m_Name", "type": "string", "value": name},
        {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "align": True, "value": True}]})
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
F(rs, 'm_AmbientSkyColor')['value'] = {"r": 0.42, "g": 0.42, "b": 0.46, "a": 1}
objs.append(rs)

# Stand-in bodies until the characters' own figures come: (transform, mesh, material, height above).
def body(i, owner_tr, m, mat, y):
    owner = ids[owner_tr]
    go = F(owner, 'm_GameObject')['value']['pathID']
    gameobject(i, "Body", [i + 1, i + 2, i + 3])
    transform(i + 1, i, (0, y, 0), owner_tr)
    renderer(i + 2, i + 3, i, m, mat)
    F(owner, 'm_Children')['value'].append(ref(i + 1))
body(4400, 2131, 4023, 4012, 0.4)   # warden
body(4410, 2761, 4023, 4013, 0.4)   # elder
body(4420, 2771, 4023, 4013, 0.4)   # trader
body(4430, 2781, 4024, 4014, -0.1)  # boar
body(4440, 2751, 4025, 4015, -0.1)  # chest

# A raider of the second tile, watching the doorway from its middle: the battle scene's raider with a
# guard's watch first, which starts the battle when he sees the warden, and his fighting behaviour second.
# Only the run has him.
if 'explore' in src:
    battle = {o['localIdentifier']: o for o in json.load(open('Game/Tests/Scenes/battle.json'))['objects']}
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
    body(4450, 4641, 4023, 4014, 0.4)

# The run's flow: where the warden starts by run state (a new run, a continued run, after a defeat, after
# completion) and the recovery container that takes what he carried at a defeat. Only the run has them.
if 'explore' in src:
    script(4670, "StorageContainer")
    poses = []
    for n, (name, at) in enumerate((("New run start", (4, 0.5, 0)), ("Continue start", (4, 0.5, 0)),
                                    ("Respawn start", (2, 0.5, -2)), ("Completion start", (4, 0.5, 0)))):
        gameobject(4680 + 2 * n, name, [4681 + 2 * n])
        transform(4681 + 2 * n, 4680 + 2 * n, at)
        poses.append(ref(4681 + 2 * n))
    gameobject(4690, "Recovery", [4691, 4692])
    transform(4691, 4690, (2, 0.5, -4))
    ids[4691] = objs[-1]
    behaviour(4692, 4690, 4670, [{"name": "containerId", "type": "string", "value": "Recovery", "align": True},
                                 {"name": "interactHeight", "type": "float", "value": 0.5}])
    body(4693, 4691, 4025, 4015, -0.1)
    flow = ids[2707]['fields']
    flow += [{"name": "recoveryContainer", "type": "PPtr<$StorageContainer>", "value": ref(4692)},
             {"name": "recoveryKit", "type": "vector", "element": {"type": "PPtr<$Item>"}, "value": [ref(2727)]},
             {"name": "startTransforms", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": poses},
             {"name": "containers", "type": "vector", "element": {"type": "PPtr<$StorageContainer>"}, "value": [ref(4692)]}]

# The level's extent: ground for taps and the play area over both tiles.
ground = ids[2036]
F(ground, 'm_Size')['value'] = {"x": 112, "y": 1, "z": 56}
F(ground, 'm_Center')['value'] = {"x": 28, "y": -0.5, "z": 0}
F(ids[2038], 'm_LocalPosition')['value'] = {"x": 28, "y": 0, "z": 0}
F(ids[2039], 'width')['value'] = 112
F(ids[2039], 'depth')['value'] = 56

with open(out, 'w') as o:
    o.write('{"externals": [{"path": "sharedassets0.assets"}], "objects": [\n')
    o.write(',\n'.join('  ' + json.dumps(x) for x in objs))
    o.write('\n]}\n')
