# The sample scene's showcase parts, laid over the hand-written level and shared assets: the sun turned
# so that shadows fall beside what casts them, the lamp's soft shadow of a post, the trees set on the
# terrain's surface and grass along its near edge, a generated figure walking a loop on baked navigation with a torch whose
# flame leaves a trail, a campfire with its smoke, a mirror ball with a probe volume of its own, a cottage
# under its own lightmap, a wall lit by the realtime GI's bounce (its GI data description beside the
# level, gi.json), a label and two sprites in the sky, the lamp's lens flare, and the ambience and the
# fountain's sound. It rewrites the files in place and can be run again: what it adds lives in 2000..2999
# of either file.
#   python3 SampleData/Making/make_sample_scene.py
import json, math, os

here = os.path.dirname(os.path.abspath(__file__))
level_path = os.path.join(here, '..', 'level0.json')
shared_path = os.path.join(here, '..', 'sharedassets0.assets.json')
level = json.load(open(level_path))
shared = json.load(open(shared_path))

mine = lambda i: isinstance(i, int) and 2000 <= i < 3000
# The hand-built walker this replaces: a mesh without normals or material, so it never showed.
old_walker = set(range(320, 337))
level['objects'] = [o for o in level['objects'] if 'figureObjects' not in o
                    and not mine(o.get('localIdentifier')) and o.get('localIdentifier') not in old_walker]
shared['objects'] = [o for o in shared['objects'] if not mine(o.get('localIdentifier'))]
objs, assets = level['objects'], shared['objects']
L = {o.get('localIdentifier'): o for o in objs}

V3 = [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}]
Q = V3 + [{"name": "w", "type": "float"}]
def F(o, name):
    for x in o['fields']:
        if x['name'] == name: return x
def ref(i, fid=0): return {"fileID": fid, "pathID": i}
def gameobject(i, name, comps):
    objs.append({"localIdentifier": i, "classID": 1, "className": "GameObject", "version": 5, "fields": [
        {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [{"name": "component", "type": "PPtr<Component>"}]},
         "value": [{"component": ref(c)} for c in comps]},
        {"name": "m_Layer", "type": "unsigned int", "value": 0}, {"name": "m_Name", "type": "string", "value": name},
        {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "align": True, "value": True}]})
def transform(i, go, pos, rot=(0, 0, 0, 1)):
    objs.append({"localIdentifier": i, "classID": 4, "className": "Transform", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)},
        {"name": "m_LocalRotation", "type": "Quaternionf", "fields": Q, "value": dict(zip("xyzw", rot))},
        {"name": "m_LocalPosition", "type": "Vector3f", "fields": V3, "value": dict(zip("xyz", pos))},
        {"name": "m_LocalScale", "type": "Vector3f", "fields": V3, "value": {"x": 1, "y": 1, "z": 1}},
        {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
        {"name": "m_Father", "type": "PPtr<Transform>", "value": ref(0)}]})
def particle_renderer(i, go, material, max_size):
    r = json.loads(json.dumps(L[433])); r['localIdentifier'] = i
    F(r, 'm_GameObject')['value'] = ref(go)
    F(r, 'm_Materials')['value'] = [ref(material, 1)]
    F(r, 'm_MaxParticleSize')['value'] = max_size
    objs.append(r)
def curve(value): return {"minMaxState": 0, "scalar": value}
def between(low, high): return {"minMaxState": 3, "scalar": high, "minScalar": low}
def colour(r, g, b, a=1): return {"r": r, "g": g, "b": b, "a": a}

# The sun turned about the vertical, so that the crate's shadow falls on the ground to its right.
F(L[521], 'm_LocalRotation')['value'] = {"x": 0.36599, "y": 0.45315, "z": -0.21131, "w": 0.78488}

# The trees stand on the terrain's surface: an instance's height is a fraction of the terrain's, and the
# heights are the plane the terrain's formula gives.
terrain = next(o for o in assets if o.get('localIdentifier') == 14)['terrainData']
formula = terrain['heights']['formula']
for tree in terrain['m_DetailDatabase']['m_TreeInstances']:
    at = tree['position']
    at['y'] = round(min(1.0, max(0.0, formula.get('constant', 0) + formula.get('x', 0) * at['x'] + formula.get('z', 0) * at['z'])), 6)

# Grass on the terrain's near edge, in view above the striped ground: a detail layer of generated blades,
# waving, in the first two rows of an 8 x 8 patch grid, thinning towards the sides. The blade picture is
# readable, since the detail atlas is packed from its pixels.
def grass(terrain):
    blades = []
    for k, (x, lean, top) in enumerate(((0.18, -0.08, 0.08), (0.36, 0.05, 0.02), (0.52, -0.03, 0.12),
                                        (0.68, 0.07, 0.04), (0.84, -0.06, 0.1))):
        blades.append({"shape": "path", "closed": True, "color": ("5fb838" if k % 2 else "3f9a2a"),
                       "points": [[x - 0.06, 1.0], [x + lean, top], [x + 0.06, 1.0]]})
    assets.append({"localIdentifier": 2008, "classID": 28, "className": "Texture2D", "version": 2, "texture": {
        "name": "Grass Blades", "width": 64, "height": 64, "wrap": "clamp", "mipMaps": False, "readable": True,
        "generate": {"kind": "icon", "background": "00000000", "shapes": blades}}})
    PATCHES, SAMPLES = 8, 4
    patches = []
    for z in range(PATCHES):
        for x in range(PATCHES):
            if z < 2 and 1 <= x <= 6:
                full = 4 if 2 <= x <= 5 else 2
                counts = [(full + (sx + sz + x) % 2) for sz in range(SAMPLES) for sx in range(SAMPLES)]
                patches.append({"layerIndices": [0], "numberOfObjects": counts})
            else:
                patches.append({"layerIndices": [], "numberOfObjects": []})
    details = terrain['m_DetailDatabase']
    details.update({
        "m_DetailPrototypes": [{"prototypeTexture": ref(2008), "minWidth": 0.8, "maxWidth": 1.3,
                                "minHeight": 0.6, "maxHeight": 1.1, "noiseSpread": 0.3,
                                "healthyColor": colour(0.55, 0.95, 0.4), "dryColor": colour(0.85, 0.8, 0.35),
                                "renderMode": 2}],
        "m_Patches": patches, "m_PatchCount": PATCHES, "m_PatchSamples": SAMPLES,
        "m_WavingGrassStrength": 0.4, "m_WavingGrassAmount": 0.5, "m_WavingGrassSpeed": 0.5,
        "WavingGrassTint": colour(0.7, 0.6, 0.5),
        "m_PreloadTextureAtlasData": [ref(2008)]})
grass(terrain)

# The walker: a generated humanoid playing its generated walk, led round a loop in front of the crates by
# its navigation agent. It holds a torch whose tip leaves a trail.
FIGURE = {"kind": "humanoid", "name": "Walker", "height": 1.3}
FIRST = 2100
BONES = 23  # the humanoid's root and bones without fingers: the hand object follows them
hand_object = FIRST + 2 * BONES + 4
assets += [
    {"localIdentifier": 2001, "classID": 21, "className": "Material", "material": {
        "m_Name": "Torch Flame", "m_Shader": ref(434), "m_ShaderKeywords": "", "m_LightmapFlags": 4,
        "m_CustomRenderQueue": -1, "stringTagMap": {"RenderType": "Transparent"}, "disabledShaderPasses": [],
        "m_SavedProperties": {"m_TexEnvs": {"_MainTex": {"m_Texture": ref(436), "m_Scale": {"x": 1, "y": 1}, "m_Offset": {"x": 0, "y": 0}}},
                              "m_Floats": {}, "m_Colors": {}}}},
]
objs += [
    {"localIdentifier": 2010, "classID": 90, "className": "Avatar", "avatar": {"name": "Walker Avatar", "generate": FIGURE}},
    {"localIdentifier": 2011, "classID": 43, "className": "Mesh", "version": 8, "mesh": {"name": "Walker Body",
     "generate": {"kind": "figure", "figure": FIGURE}}},
    {"localIdentifier": 2012, "classID": 74, "className": "AnimationClip", "clip": {"name": "Walker Walk",
     "generate": {"kind": "walk", "length": 1}}},
    {"localIdentifier": 2013, "classID": 91, "className": "AnimatorController", "animatorController": {
     "name": "Walker Controller", "layers": [{"name": "Base Layer", "states": [
        {"name": "Walk", "clip": ref(2012), "length": 1, "loop": True}]}]}},
    {"localIdentifier": 2014, "classID": 43, "className": "Mesh", "version": 8, "mesh": {"name": "Torch",
     "generate": {"kind": "cylinder", "radius": 0.03, "height": 0.45, "segments": 8}}},
]
# The loop: eight way points on a circle of radius R about C, which the sample's LoopWalker hands the
# walker's agent in turn, on the navigation the writer bakes from the scene's meshes into its settings.
C, R, POINTS = (1.9, -0.5, -1.5), 0.8, 8
points = []
for k in range(POINTS):
    a = 2 * math.pi * k / POINTS
    points += [round(C[0] + R * math.cos(a), 4), C[1], round(C[2] + R * math.sin(a), 4)]
def field(name, type_, value, **extra): return dict({"name": name, "type": type_, "value": value}, **extra)
objs += [
    {"localIdentifier": 2020, "classID": 195, "className": "NavMeshAgent", "version": 1, "fields": [
        field("m_GameObject", "PPtr<GameObject>", ref(FIRST)), field("m_Enabled", "UInt8", 1, align=True),
        field("m_AgentTypeID", "int", 0), field("m_Radius", "float", 0.25), field("m_Speed", "float", 0.7),
        field("m_Acceleration", "float", 4), field("avoidancePriority", "int", 50), field("m_AngularSpeed", "float", 240),
        field("m_StoppingDistance", "float", 0), field("m_AutoTraverseOffMeshLink", "bool", True),
        field("m_AutoBraking", "bool", False), field("m_AutoRepath", "bool", True, align=True),
        field("m_Height", "float", FIGURE["height"]), field("m_BaseOffset", "float", 0),
        field("m_WalkableMask", "unsigned int", 4294967295), field("m_ObstacleAvoidanceType", "int", 0)]},
    {"localIdentifier": 2022, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
        field("m_Name", "string", "LoopWalker", align=True), field("m_ExecutionOrder", "int", 0),
        field("m_ClassName", "string", "LoopWalker", align=True), field("m_Namespace", "string", "PlimoSample", align=True),
        field("m_AssemblyName", "string", "PlimoSample.dll", align=True), field("m_IsEditorScript", "bool", False)]},
    {"localIdentifier": 2023, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
        field("m_GameObject", "PPtr<GameObject>", ref(FIRST)), field("m_Enabled", "UInt8", 1, align=True),
        field("m_Script", "PPtr<MonoScript>", ref(2022)), field("m_Name", "string", "", align=True),
        field("points", "vector", points, element={"type": "float"}), field("reach", "float", 0.3)]},
    {"localIdentifier": 2024, "classID": 196, "className": "NavMeshSettings", "version": 2, "fields": [
        field("m_NavMeshData", "PPtr<NavMeshData>", ref(0))],
     "bake": {"localIdentifier": 2025, "name": "Sample Navigation", "agentRadius": 0.25, "agentHeight": FIGURE["height"]}},
]
# The torch's trail: a glowing band, bright along its middle, that lingers for two seconds behind the walk.
assets += [
    {"localIdentifier": 2002, "classID": 28, "className": "Texture2D", "version": 2, "texture": {
        "name": "Trail Glow", "width": 16, "height": 16, "wrap": "clamp", "generate": {"kind": "icon", "background": "00000000",
        "shapes": [{"shape": "rect", "min": [0, 0.2], "max": [1, 0.8], "color": "ff9a3080"},
                   {"shape": "rect", "min": [0, 0.38], "max": [1, 0.62], "color": "ffe8a0ff"}]}}},
    {"localIdentifier": 2009, "classID": 21, "className": "Material", "material": {
        "m_Name": "Torch Trail", "m_Shader": ref(434), "m_ShaderKeywords": "", "m_LightmapFlags": 4,
        "m_CustomRenderQueue": -1, "stringTagMap": {"RenderType": "Transparent"}, "disabledShaderPasses": [],
        "m_SavedProperties": {"m_TexEnvs": {"_MainTex": {"m_Texture": ref(2002), "m_Scale": {"x": 1, "y": 1}, "m_Offset": {"x": 0, "y": 0}}},
                              "m_Floats": {}, "m_Colors": {}}}},
]
trail = json.loads(json.dumps(L[313])); trail['localIdentifier'] = 2021
F(trail, 'm_GameObject')['value'] = ref(hand_object)
F(trail, 'm_Materials')['value'] = [ref(2009, 1)]
F(trail, 'm_Time')['value'] = 2
objs.append(trail)
objs.append({"figureObjects": {"figure": FIGURE, "firstIdentifier": FIRST, "position": points[:3],
    "mesh": ref(2011), "materials": [ref(16, 1)], "avatar": ref(2010), "controller": ref(2013),
    "components": [2020, 2023], "handMesh": ref(2014), "handMaterials": [ref(16, 1)], "handComponents": [2021]}})

# The campfire at the ground's far left: flames rising fast and short-lived, smoke slower above.
gameobject(2030, "Campfire", [2031, 2032, 2033])
transform(2031, 2030, (-3.0, -0.5, 1.6), (-0.7071068, 0, 0, 0.7071068))
objs.append({"localIdentifier": 2032, "classID": 198, "className": "ParticleSystem", "particleSystem": {
    "m_GameObject": ref(2030), "lengthInSec": 1, "randomSeed": 5151, "autoRandomSeed": False, "looping": True,
    "InitialModule": {"startLifetime": between(0.4, 0.8), "startSpeed": between(0.5, 1.0), "startSize": between(0.12, 0.25),
                      "startColor": {"minMaxState": 0, "maxColor": colour(1, 0.45, 0.1)}, "maxNumParticles": 200,
                      "gravityModifier": curve(-0.2)},
    "ShapeModule": {"enabled": True, "type": 4, "angle": 8, "radius": 0.15, "radiusThickness": 1},
    "EmissionModule": {"enabled": True, "rateOverTime": curve(60), "m_BurstCount": 0}}})
particle_renderer(2033, 2030, 2001, 0.1)
gameobject(2040, "Smoke", [2041, 2042, 2043])
transform(2041, 2040, (-3.0, 0.1, 1.6), (-0.7071068, 0, 0, 0.7071068))
objs.append({"localIdentifier": 2042, "classID": 198, "className": "ParticleSystem", "particleSystem": {
    "m_GameObject": ref(2040), "lengthInSec": 2, "randomSeed": 6161, "autoRandomSeed": False, "looping": True,
    "InitialModule": {"startLifetime": between(2, 3), "startSpeed": between(0.4, 0.7), "startSize": between(0.4, 0.7),
                      "startColor": {"minMaxState": 0, "maxColor": colour(0.35, 0.35, 0.38, 0.6)}, "maxNumParticles": 200},
    "ShapeModule": {"enabled": True, "type": 4, "angle": 20, "radiusThickness": 1},
    "EmissionModule": {"enabled": True, "rateOverTime": curve(12), "m_BurstCount": 0}}})
particle_renderer(2043, 2040, 435, 0.2)

# A mirror ball before the crates: the lit shader's reflection of the skybox-generated cube map, strong.
def shown_mesh(go, name, pos, mesh_id, generate, renderer_from, renderer_id, materials, rot=(0, 0, 0, 1)):
    gameobject(go, name, [go + 1, mesh_id + 1, renderer_id])
    transform(go + 1, go, pos, rot)
    objs.append({"localIdentifier": mesh_id, "classID": 43, "className": "Mesh", "version": 8,
                 "mesh": {"name": name, "generate": generate}})
    objs.append({"localIdentifier": mesh_id + 1, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)},
        {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": ref(mesh_id)}]})
    r = json.loads(json.dumps(L[renderer_from])); r['localIdentifier'] = renderer_id
    F(r, 'm_GameObject')['value'] = ref(go)
    F(r, 'm_Materials')['value'] = [ref(m, 1) for m in materials]
    objs.append(r)
    return r
assets.append({"localIdentifier": 2003, "classID": 21, "className": "Material", "material": {
    "m_Name": "Mirror", "m_Shader": ref(15), "m_ShaderKeywords": "", "m_LightmapFlags": 4, "m_CustomRenderQueue": -1,
    "stringTagMap": {"RenderType": "Opaque"}, "disabledShaderPasses": [],
    "m_SavedProperties": {"m_TexEnvs": {}, "m_Floats": {"_Glossiness": 0.9, "_Reflectivity": 0.85},
                          "m_Colors": {"_Color": colour(0.9, 0.9, 0.95)}}}})
ball = shown_mesh(2060, "Mirror Ball", (-1.0, -0.05, -2.4), 2063,
                  {"kind": "sphere", "radius": 0.45, "segments": 32, "rings": 16}, 104, 2065, [2003])
# The ball asks for a probe volume of its own, four cells a side over its box, sampled from the level's
# light probes; a device without float volume textures lights it from the blended probes instead.
F(ball, 'm_LightProbeUsage')['value'] = 2
F(next(o for o in objs if o.get('localIdentifier') == 2060), 'm_Component')['value'].append({"component": ref(2066)})
objs.append({"localIdentifier": 2066, "classID": 262, "className": "LightProbeVolume", "lightProbeVolume": {
    "m_GameObject": ref(2060), "m_ResolutionMode": 1, "m_CustomResolutionX": 4, "m_CustomResolutionY": 4,
    "m_CustomResolutionZ": 4}})

# The crate's lamp casts soft shadows: it hangs a little before the cube, and a post standing before it
# throws its shadow towards the camera across the planks the lamp lights.
def lamp_shadows():
    F(L[532], 'm_Shadows')['value']['m_Type'] = 2
    F(L[532], 'm_Range')['value'] = 1.6
    F(L[532], "m_Intensity")["value"] = 2
    F(L[531], 'm_LocalPosition')['value'] = {"x": 0.35, "y": 0.2, "z": -1.05}
    shown_mesh(2440, "Lamp Post", (0.15, -0.1, -1.3), 2443, {"kind": "box", "size": [0.14, 0.8, 0.14]},
               104, 2445, [16])
lamp_shadows()

# A cottage lit by its own lightmap, as the baked tile is: warm light on its upper walls fading into the
# dark at its foot, the planks under it. The lightmap is the level's second.
assets.append({"localIdentifier": 2004, "classID": 28, "className": "Texture2D", "version": 2, "texture": {
    "name": "Cottage Lightmap", "width": 8, "height": 32, "wrap": "clamp",
    "generate": {"kind": "gradient", "from": "281c14", "to": "ffd8a0"}}})
lightmaps = L[640]['lightmapSettings']['m_Lightmaps']
lightmaps[:] = [m for m in lightmaps if not mine(m['m_Lightmap']['pathID'])] + [{"m_Lightmap": ref(2004, 1)}]
cottage = shown_mesh(2070, "Cottage", (3.3, 0.1, 2.6), 2073,
                     {"kind": "box", "size": [1.6, 1.2, 1.2]}, 645, 2075, [632])
F(cottage, 'm_LightmapIndex')['value'] = len(lightmaps) - 1

# Light bounced by the realtime GI: a red floor patch in the sun before a white wall turned from it, so
# that the wall shows only what the solve bounces onto it from the patch. One GI system of two 1 x 1
# charts, at the start of a 4 x 4 atlas; its data lies in the scene's GI folder, written from gi.json.
GI_SYSTEM = "5a5b5c5d5e5f60616263646566676869"
GI_ATLAS = "33000000000000000000000000000002"
shader = json.load(open(os.path.join(here, 'bounce-lit-shader.json')))['objects'][0]
shader['localIdentifier'] = 2005
assets.append(shader)
for i, name, rgb in ((2006, "Bounce Floor", colour(0.95, 0.25, 0.1)), (2007, "Bounce Wall", colour(1, 1, 1))):
    assets.append({"localIdentifier": i, "classID": 21, "className": "Material", "material": {
        "m_Name": name, "m_Shader": ref(2005), "m_ShaderKeywords": "", "m_LightmapFlags": 4, "m_CustomRenderQueue": -1,
        "stringTagMap": {"RenderType": "Opaque"}, "disabledShaderPasses": [],
        "m_SavedProperties": {"m_TexEnvs": {}, "m_Floats": {}, "m_Colors": {"_Color": rgb}}}})
def turn(axis, degrees):
    h = math.radians(degrees) / 2
    return tuple([math.sin(h) * a for a in axis] + [math.cos(h)])
def times(a, b):
    ax, ay, az, aw = a; bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)
def rotated(q, v):
    x, y, z, w = q
    r = times(times(q, (v[0], v[1], v[2], 0)), (-x, -y, -z, w))
    return r[:3]
# The wall's face turned 53 degrees from the camera's view towards +x, away from the sun.
wall_turn = times(turn((0, 1, 0), -53.13), turn((1, 0, 0), -90))
wall_normal = rotated(wall_turn, (0, 1, 0))
wall_at = (-3.4, 0.0, -1.5)
floor_at = (wall_at[0] + 0.65 * wall_normal[0], -0.49, wall_at[2] + 0.65 * wall_normal[2])
SIDE = 1.0
floor = shown_mesh(2080, "Bounce Floor", floor_at, 2083, {"kind": "plane", "size": [SIDE, SIDE], "uv1": True},
                   114, 2085, [2006], turn((0, 1, 0), -53.13))
wall = shown_mesh(2090, "Bounce Wall", wall_at, 2093, {"kind": "plane", "size": [SIDE, SIDE], "uv1": True},
                  114, 2095, [2007], wall_turn)
for r, st in ((floor, {"x": 0.25, "y": 0.25, "z": 0, "w": 0}), (wall, {"x": 0.25, "y": 0.25, "z": 0.25, "w": 0})):
    F(r, 'm_LightmapIndexDynamic')['value'] = 0
    F(r, 'm_LightmapTilingOffsetDynamic')['value'] = st
    F(r, 'm_CastShadows')['value'] = 0
def hash_of(hex_digits): return {"bytes[%d]" % i: int(hex_digits[2 * i:2 * i + 2], 16) for i in range(16)}
lighting = L[640]['lightmapSettings']
lighting['m_EnlightenSceneMapping'] = {
    "m_Renderers": [{"renderer": ref(2085), "dynamicLightmapSTInSystem": {"x": 0.5, "y": 1, "z": 0, "w": 0},
                     "systemId": 0, "instanceHash": hash_of(GI_SYSTEM)},
                    {"renderer": ref(2095), "dynamicLightmapSTInSystem": {"x": 0.5, "y": 1, "z": 0.5, "w": 0},
                     "systemId": 0, "instanceHash": hash_of(GI_SYSTEM)}],
    "m_Systems": [{"rendererIndex": 0, "rendererSize": 2, "atlasIndex": 0, "atlasOffsetX": 0, "atlasOffsetY": 0,
                   "inputSystemHash": hash_of(GI_SYSTEM), "radiositySystemHash": hash_of(GI_SYSTEM)}],
    "m_Probesets": [], "m_SystemAtlases": [{"atlasSize": 4, "atlasHash": hash_of(GI_ATLAS), "firstSystemId": 0}],
    "m_TerrainChunks": []}
lighting['m_GISettings'] = {"m_BounceScale": 1, "m_IndirectOutputScale": 2.5, "m_AlbedoBoost": 1,
                            "m_TemporalCoherenceThreshold": 1, "m_EnvironmentLightingMode": 0,
                            "m_EnableBakedLightmaps": True, "m_EnableRealtimeLightmaps": True}
area = SIDE * SIDE
gi = {"giData": {"systems": [{"identifier": GI_SYSTEM, "output": [2, 1],
    "charts": [{"x": 0, "y": 0, "width": 1, "height": 1}, {"x": 1, "y": 0, "width": 1, "height": 1}],
    "clusters": [{"chart": 0, "albedo": [0.95, 0.25, 0.1]}, {"chart": 1, "albedo": [1, 1, 1]}],
    "points": [{"position": [round(v, 4) for v in floor_at], "normal": [0, 1, 0], "cluster": 0, "area": area, "uv": [0.5, 0.5]},
               {"position": [round(v, 4) for v in wall_at], "normal": [round(v, 4) for v in wall_normal], "cluster": 1,
                "area": area, "uv": [0.5, 0.5]}]}], "probeSets": []}}
with open(os.path.join(here, '..', 'gi.json'), 'w') as out:
    out.write(json.dumps(gi, indent=1) + '\n')

# A label and two sprites in the sky over the scene: quads cut from a texture of a grid font's cells and
# from two generated icons, drawn with the particles' blended shader.
TEXT, FONT_COLUMNS, FONT_ROWS, FIRST_CHAR = "Plimo engine sample", 16, 6, 32
assets.append({"localIdentifier": 2401, "classID": 28, "className": "Texture2D", "version": 2, "texture": {
    "name": "Label Font", "width": 512, "height": 192, "wrap": "clamp", "mipMaps": False,
    "generate": {"kind": "glyphs", "gridColumns": FONT_COLUMNS, "gridRows": FONT_ROWS, "firstCharCode": FIRST_CHAR,
                 "size": 22, "outline": {"width": 1.5, "color": "203040"}}}})
def blended(i, name, texture):
    assets.append({"localIdentifier": i, "classID": 21, "className": "Material", "material": {
        "m_Name": name, "m_Shader": ref(434), "m_ShaderKeywords": "", "m_LightmapFlags": 4, "m_CustomRenderQueue": -1,
        "stringTagMap": {"RenderType": "Transparent"}, "disabledShaderPasses": [],
        "m_SavedProperties": {"m_TexEnvs": {"_MainTex": {"m_Texture": ref(texture), "m_Scale": {"x": 1, "y": 1},
                                                         "m_Offset": {"x": 0, "y": 0}}}, "m_Floats": {}, "m_Colors": {}}}})
blended(2402, "Label", 2401)
def quads(name, rects, tint):
    # Each rect: x0, y0, x1, y1 in the object's plane and u0, v0, u1, v1; the quads face -z, the camera.
    vertices, uv, colors, indices = [], [], [], []
    for (x0, y0, x1, y1, u0, v0, u1, v1) in rects:
        n = len(vertices)
        vertices += [[x0, y0, 0], [x1, y0, 0], [x1, y1, 0], [x0, y1, 0]]
        uv += [[u0, v0], [u1, v0], [u1, v1], [u0, v1]]
        colors += [[round(255 * c) for c in tint]] * 4
        indices += [n, n + 2, n + 1, n, n + 3, n + 2]
    return {"name": name, "vertices": vertices, "normals": [[0, 0, -1]] * len(vertices), "uv": uv, "colors": colors,
            "subMeshes": [{"indices": indices, "topology": 0}]}
HEIGHT, ADVANCE = 0.55, 0.25
rects = []
for k, ch in enumerate(TEXT):
    cell = ord(ch) - FIRST_CHAR
    column, row = cell % FONT_COLUMNS, cell // FONT_COLUMNS
    x0 = (k - len(TEXT) / 2) * ADVANCE - (HEIGHT - ADVANCE) / 2
    rects.append((round(x0, 4), 0, round(x0 + HEIGHT, 4), HEIGHT, column / FONT_COLUMNS, 1 - (row + 1) / FONT_ROWS,
                  (column + 1) / FONT_COLUMNS, 1 - row / FONT_ROWS))
def shown_quads(go, name, pos, mesh, material, rot=(0, 0, 0, 1)):
    gameobject(go, name, [go + 1, go + 3, go + 4])
    transform(go + 1, go, pos, rot)
    objs.append({"localIdentifier": go + 2, "classID": 43, "className": "Mesh", "version": 8, "mesh": mesh})
    objs.append({"localIdentifier": go + 3, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)},
        {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": ref(go + 2)}]})
    r = json.loads(json.dumps(L[104])); r['localIdentifier'] = go + 4
    F(r, 'm_GameObject')['value'] = ref(go)
    F(r, 'm_Materials')['value'] = [ref(material, 1)]
    F(r, 'm_CastShadows')['value'] = 0
    F(r, 'm_ReceiveShadows')['value'] = 0
    objs.append(r)
shown_quads(2410, "Label", (0, 2.75, 3), quads("Label", rects, [1, 0.95, 0.8, 1]), 2402)
# The sprites: a star and a crescent moon beside the label.
for i, name, shapes, pos in (
        (2420, "Star", [{"shape": "path", "closed": True, "color": "ffe070", "points": [
            [round(0.5 + (0.46 if p % 2 == 0 else 0.19) * math.sin(math.pi * p / 5), 4),
             round(0.52 - (0.46 if p % 2 == 0 else 0.19) * math.cos(math.pi * p / 5), 4)] for p in range(10)]}],
         (-3.3, 2.6, 3)),
        (2430, "Moon", [{"shape": "path", "closed": True, "color": "e8ecff", "points":
            [[round(0.5 + 0.42 * math.cos(a), 4), round(0.5 + 0.42 * math.sin(a), 4)]
             for a in (math.radians(60 + 240 * t / 24) for t in range(25))] +
            [[round(0.66 + 0.3 * math.cos(a), 4), round(0.5 + 0.3 * math.sin(a), 4)]
             for a in (math.radians(280 - 200 * t / 24) for t in range(25))]}],
         (3.3, 2.7, 3))):
    assets.append({"localIdentifier": i + 5, "classID": 28, "className": "Texture2D", "version": 2, "texture": {
        "name": name, "width": 64, "height": 64, "wrap": "clamp",
        "generate": {"kind": "icon", "background": "00000000", "shapes": shapes}}})
    blended(i + 6, name, i + 5)
    shown_quads(i, name, pos, quads(name, [(-0.3, 0, 0.3, 0.6, 0, 0, 1, 1)], [1, 1, 1, 1]), i + 6)

# The sounds: a looping ambience everywhere (a low drone under soft wind) and the fountain's splash at the
# sparks, heard through a listener on the main camera. Their samples lie in "level0.resS" beside the level.
for go in (301, 430):
    comps = F(L[go], 'm_Component')
    comps['value'] = [c for c in comps['value'] if not mine(c['component']['pathID'])]
comps301, comps430 = F(L[301], 'm_Component'), F(L[430], 'm_Component')
comps301['value'].append({"component": ref(2050)})
comps430['value'].append({"component": ref(2052)})
objs += [
    {"localIdentifier": 2050, "classID": 81, "className": "AudioListener", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(301)},
        {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": True}]},
    {"localIdentifier": 2051, "classID": 82, "className": "AudioSource", "audioSource": {
        "m_GameObject": ref(301), "m_Enabled": 1, "m_audioClip": ref(2055), "m_PlayOnAwake": True, "Loop": True,
        "m_Volume": 0.5, "panLevelCustomCurve": {"m_Curve": [{"time": 0, "value": 0, "inSlope": 0, "outSlope": 0}],
                                                 "m_PreInfinity": 2, "m_PostInfinity": 2}}},
    {"localIdentifier": 2052, "classID": 82, "className": "AudioSource", "audioSource": {
        "m_GameObject": ref(430), "m_Enabled": 1, "m_audioClip": ref(2056), "m_PlayOnAwake": True, "Loop": True,
        "m_Volume": 0.8, "MinDistance": 2, "MaxDistance": 40}},
    {"localIdentifier": 2055, "classID": 83, "className": "AudioClip", "version": 1, "sound": {
        "m_Name": "Ambience", "m_LoadType": 0, "m_PreloadAudioData": True, "resource": "level0.resS", "format": "ogg",
        "synth": {"seconds": 4, "rate": 48000, "channels": 1, "level": 0.6, "seed": 21, "voices": [
            {"wave": "sine", "frequency": 220, "seconds": 4, "gain": 0.6},
            {"wave": "noise", "seconds": 4, "gain": 0.4, "lowPass": 400}]}}},
    {"localIdentifier": 2056, "classID": 83, "className": "AudioClip", "version": 1, "sound": {
        "m_Name": "Fountain", "m_LoadType": 0, "m_PreloadAudioData": True, "resource": "level0.resS", "format": "ogg",
        "synth": {"seconds": 2, "rate": 48000, "channels": 1, "level": 0.7, "seed": 22, "voices": [
            {"wave": "noise", "seconds": 2, "gain": 1, "highPass": 3000}]}}},
]
comps301['value'].append({"component": ref(2051)})

# The lamp's lens flare, seen through the main camera's flare layer: a soft glow, large on the lamp, a
# blue one half-way to the view's centre and one past it that zooms with the brightness.
def lamp_flare():
    assets.append({"localIdentifier": 2452, "classID": 28, "className": "Texture2D", "version": 2, "texture": {
        "name": "Flare Glow", "width": 64, "height": 64, "wrap": "clamp",
        "generate": {"kind": "gradient", "direction": "radial", "from": "ffffffff", "to": "00000000"}}})
    assets.append({"localIdentifier": 2450, "classID": 121, "className": "Flare", "flare": {
        "m_Name": "Lamp Flare", "m_FlareTexture": ref(2452), "m_TextureLayout": 2, "m_UseFog": False, "m_Elements": [
            {"m_Position": 0, "m_Size": 8},
            {"m_Position": 0.5, "m_Size": 2.5, "m_UseLightColor": False, "m_Color": colour(0.2, 0.6, 1)},
            {"m_Position": 1.4, "m_Size": 2, "m_Zoom": True, "m_Rotate": True}]}})
    F(L[532], 'm_Flare')['value'] = ref(2450, 1)
    objs.append({"localIdentifier": 2451, "classID": 124, "className": "FlareLayer", "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(301)},
        {"name": "m_Enabled", "type": "UInt8", "align": True, "value": 1}]})
    F(L[301], 'm_Component')['value'].append({"component": ref(2451)})
lamp_flare()

# The level loads the shared assets it names through the preload list.
preload = F(assets[0], 'm_Assets')
preload['value'] = [r for r in preload['value'] if not (r['fileID'] == 0 and mine(r['pathID']))] + \
    [ref(o['localIdentifier']) for o in assets if mine(o.get('localIdentifier'))]

# One object a line, so that a change shows as the objects it touches.
def write(d, path):
    with open(path, 'w') as out:
        out.write('{\n "externals": ' + json.dumps(d['externals']) + ',\n "objects": [\n')
        out.write(',\n'.join('  ' + json.dumps(o) for o in d['objects']))
        out.write('\n ]\n}\n')
write(level, level_path)
write(shared, shared_path)
