# The run's explored-area map: the map component over the whole maze, painted as the warden walks and saved
# with the run by its flow; its camera looking straight down on the map's own layers into a render texture:
# each tile prefab's plan on layer 13 (its floor and walls, doorways left open) and the warden's marker on
# layer 12, which the play camera leaves out; and the map screen's shader, which lays the explored mask over
# that view, leaving what the warden has not seen dark.
# make_run_scene.py calls add_explored_map() with its own writers; everything here is numbered from 82000.
import json, os

FIRST = 82000
# The map screen's view material (the interface's generator draws the view with it).
VIEW_MATERIAL = FIRST + 1
PLAN_LAYER, MARKER_LAYER = 13, 12
# The play camera's layers without the map's two.
PLAY_MASK = 0x3FFFFFFF & ~((1 << PLAN_LAYER) | (1 << MARKER_LAYER))

SHADER = [
    "#version 300 es",
    "#ifdef VERTEX",
    "in highp vec4 in_POSITION0;",
    "in highp vec2 in_TEXCOORD0;",
    "in highp vec2 in_TEXCOORD1;",
    "uniform highp mat4 plimo_ObjectToWorld;",
    "uniform highp mat4 plimo_MatrixVP;",
    "uniform highp vec4 _MainTex_ST;",
    "uniform highp vec4 _SecondTex_ST;",
    "out highp vec2 paperUv;",
    "out highp vec2 maskUv;",
    "out highp vec2 viewUv;",
    "void main()",
    "{",
    "    gl_Position = plimo_MatrixVP * (plimo_ObjectToWorld * in_POSITION0);",
    "    paperUv = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;",
    "    maskUv = in_TEXCOORD0 * _SecondTex_ST.xy + _SecondTex_ST.zw;",
    "    viewUv = in_TEXCOORD1;",
    "}",
    "#endif",
    "#ifdef FRAGMENT",
    "precision mediump float;",
    "uniform lowp sampler2D _MainTex;",
    "uniform lowp sampler2D _SecondTex;",
    "uniform lowp sampler2D _ThirdTex;",
    "uniform lowp vec4 _Color;",
    "in highp vec2 paperUv;",
    "in highp vec2 maskUv;",
    "in highp vec2 viewUv;",
    "out vec4 fragColor;",
    "void main()",
    "{",
    "    // the map camera's view of the plan, on paper, where the explored mask lets it through",
    "    vec3 seen = texture(_ThirdTex, viewUv).rgb * texture(_MainTex, paperUv).rgb;",
    "    float explored = texture(_SecondTex, maskUv).a;",
    "    fragColor = vec4(mix(_Color.rgb, seen, explored), 1.0);",
    "}",
    "#endif",
]


def _tile():
    here = os.path.dirname(os.path.abspath(__file__))
    return json.load(open(os.path.join(here, '..', 'Tiles', 'tiles.json')))['tile']


def _shader(objs, i):
    state = {"m_Name": "", "zTest": {"val": 4}, "zWrite": {"val": 1}, "culling": {"val": 2},
             "stencilOp": {"comp": {"val": 8}}, "stencilOpFront": {"comp": {"val": 8}},
             "stencilOpBack": {"comp": {"val": 8}}, "stencilReadMask": {"val": 255},
             "stencilWriteMask": {"val": 255}, "m_Tags": {"tags": {}}}
    tex = lambda name: {"m_Name": name, "m_Description": name, "m_Type": 4,
                        "m_DefTexture": {"m_DefaultName": "white", "m_TexDim": 2}}
    objs.append({"localIdentifier": i, "classID": 48, "className": "Shader", "shader": {"parsedForm": {
        "m_Name": "Marrowtide/Explored Map", "m_PropInfo": {"m_Props": [
            tex("_MainTex"), tex("_SecondTex"), tex("_ThirdTex"),
            {"m_Name": "_Color", "m_Description": "Unexplored", "m_Type": 0, "m_DefValue[0]": 0,
             "m_DefValue[1]": 0, "m_DefValue[2]": 0, "m_DefValue[3]": 1}]},
        "m_SubShaders": [{"m_Passes": [{"m_State": state, "glsl": SHADER}],
                          "m_Tags": {"tags": {"RenderType": "Opaque"}}}]}}})


def _material(objs, i, name, shader, textures, color=None):
    envs = {k: {"m_Texture": {"fileID": fid, "pathID": t}, "m_Scale": {"x": 1, "y": 1}, "m_Offset": {"x": 0, "y": 0}}
            for k, (t, fid) in textures.items()}
    objs.append({"localIdentifier": i, "classID": 21, "className": "Material", "material": {
        "m_Name": name, "m_Shader": shader, "m_ShaderKeywords": "", "m_LightmapFlags": 4,
        "m_CustomRenderQueue": -1, "stringTagMap": {"RenderType": "Opaque"}, "disabledShaderPasses": [],
        "m_SavedProperties": {"m_TexEnvs": envs, "m_Floats": {},
                              "m_Colors": {"_Color": color or {"r": 1, "g": 1, "b": 1, "a": 1}}}}})


def _plan(w, objs, prefabs, floor_material, wall_material, floor_mesh, wall_meshes, modifier_script):
    """A plan under each tile prefab, on the map's layer: the floor and its four sides, each in two halves
    that meet on a solid side and leave the doorway open on an open one, as the tile's openings say. The
    tile's navigation is baked without it."""
    find = {o.get('localIdentifier'): o for o in objs}
    field = lambda o, n: next(f['value'] for f in o['fields'] if f['name'] == n)
    for n, tile in enumerate(prefabs):
        code = field(find[tile], 'openings')['bits']
        go = field(find[tile], 'm_GameObject')['pathID']
        tr = field(find[go], 'm_Component')[0]['component']['pathID']
        plan = FIRST + 100 + 40 * n
        pieces = [plan + 6 + 4 * k for k in range(8)]
        w.gameobject(plan, "Map plan", [plan + 1, plan + 38], layer=PLAN_LAYER)
        w.transform(plan + 1, plan, (0, 0, 0), tr, [plan + 3] + [p + 1 for p in pieces])
        field(find[tr], 'm_Children').append(w.ref(plan + 1))
        w.behaviour(plan + 38, plan, modifier_script, [
            {"name": "replaceArea", "type": "bool", "value": False}, {"name": "areaType", "type": "int", "value": 0},
            {"name": "excludeFromBuild", "type": "bool", "value": True, "align": True},
            {"name": "agentTypes", "type": "vector", "element": {"type": "int"}, "value": [-1]}])
        w.gameobject(plan + 2, "Map floor", [plan + 3, plan + 4, plan + 5], layer=PLAN_LAYER)
        w.transform(plan + 3, plan + 2, (0, 0.1, 0), plan + 1)
        w.renderer(plan + 4, plan + 5, plan + 2, floor_mesh, floor_material, 0)
        for k, side in enumerate((8, 4, 2, 16)):
            for h in range(2):
                p = pieces[2 * k + h]
                w.gameobject(p, "Map wall %d" % side, [p + 1, p + 2, p + 3], layer=PLAN_LAYER)
                w.transform(p + 1, p, (0, 0.2, 0), plan + 1)
                w.renderer(p + 2, p + 3, p, wall_meshes[k, not code & side, h], wall_material, 0)


def add_explored_map(w, objs, prefabs, modifier_script, save_data, flow, warden, play_camera, width, depth):
    """Appends the map, its camera, its texture and materials, the tiles' plans and the warden's marker;
    `w` holds the run scene's writers (mesh, texture, gameobject, transform, behaviour, renderer, script,
    ref)."""
    ref = w.ref
    find = {o.get('localIdentifier'): o for o in objs}
    F = lambda o, n: next((f for f in o['fields'] if f['name'] == n), None)
    t = _tile()
    half = t['size'] / 2
    # The map's own art: paper, the plan's floor and walls, the marker, each unlit.
    unlit = ref(5, 1)
    paper, floor_tex, wall_tex, marker_tex = FIRST + 10, FIRST + 11, FIRST + 12, FIRST + 13
    w.texture(paper, "Map Paper", {"kind": "cellular", "cells": 24, "mode": "edges", "from": "ece2cc",
                                   "to": "fffaf0", "seed": 9}, size=256)
    w.texture(floor_tex, "Map Floor", {"kind": "flat", "color": "cdb88a"})
    w.texture(wall_tex, "Map Wall", {"kind": "flat", "color": "4a3424"})
    w.texture(marker_tex, "Map Marker", {"kind": "flat", "color": "c0302a"})
    _shader(objs, FIRST)
    view_texture = FIRST + 2
    _material(objs, VIEW_MATERIAL, "Explored Map", ref(FIRST), {"_MainTex": (paper, 0), "_ThirdTex": (view_texture, 0)},
              {"r": 0.07, "g": 0.06, "b": 0.05, "a": 1})
    floor_material, wall_material, marker_material = FIRST + 20, FIRST + 21, FIRST + 22
    for i, name, tex in ((floor_material, "Map Floor", floor_tex), (wall_material, "Map Wall", wall_tex),
                         (marker_material, "Map Marker", marker_tex)):
        _material(objs, i, name, unlit, {"_MainTex": (tex, 0)})
    floor_mesh, marker_mesh = FIRST + 30, FIRST + 31
    w.mesh(floor_mesh, "Map Floor", {"kind": "plane", "size": [t['size'], t['size']], "segments": [1, 1]})
    w.mesh(marker_mesh, "Map Marker", {"kind": "cylinder", "radius": 2.2, "height": 0.2, "segments": 16})
    # The plan's walls are thicker than the real ones, so that they read at the map's scale; each side is
    # two halves, which a doorway parts.
    inner, gap = half - 1, t['doorWidth'] / 2 + 1
    sides = (((-1, -inner), (1, -inner)), ((inner, -1), (inner, 1)), ((1, inner), (-1, inner)), ((-inner, 1), (-inner, -1)))
    wall_meshes = {}
    for k, (a, b) in enumerate(sides):
        along = 0 if a[1] == b[1] else 1
        for door in (False, True):
            for h, sign in enumerate((-1, 1)):
                # From the side's end to its middle, or to the doorway's edge.
                end, mid = [0, 0], [0, 0]
                end[along], mid[along] = sign * half, sign * (gap if door else 0)
                end[1 - along] = mid[1 - along] = a[1 - along]
                wall_meshes[k, door, h] = FIRST + 40 + 4 * k + 2 * door + h
                w.mesh(wall_meshes[k, door, h], "Map Wall %d%s%d" % (k, " Door" if door else "", h), {
                    "kind": "wall", "points": [end, mid], "thickness": 2.0, "height": 0.2, "color": [255, 255, 255, 255]})
    _plan(w, objs, prefabs, floor_material, wall_material, floor_mesh, wall_meshes, modifier_script)

    # The view: as wide as the map screen's frame is to its height, in pixels that the screen's frame shows
    # about one to one.
    objs.append({"localIdentifier": view_texture, "classID": 84, "className": "RenderTexture", "version": 1, "fields": [
        {"name": "m_Name", "type": "string", "align": True, "value": "Map View"},
        {"name": "m_Width", "type": "int", "value": 512}, {"name": "m_Height", "type": "int", "value": 256},
        {"name": "m_AntiAliasing", "type": "int", "value": 1}, {"name": "m_DepthFormat", "type": "int", "value": 1},
        {"name": "m_ColorFormat", "type": "int", "value": 0},
        {"name": "m_MipMap", "type": "bool", "value": False}, {"name": "m_GenerateMips", "type": "bool", "value": False},
        {"name": "m_SRGB", "type": "bool", "align": True, "value": False},
        {"name": "m_Dimension", "type": "int", "value": 2}, {"name": "m_VolumeDepth", "type": "int", "value": 1}]})
    camera_go = FIRST + 3
    camera = json.loads(json.dumps(find[play_camera]))
    camera['localIdentifier'] = camera_go + 2
    F(camera, 'm_GameObject')['value'] = ref(camera_go)
    F(camera, 'm_ClearFlags')['value'] = 2
    F(camera, 'm_BackGroundColor')['value'] = {"r": 0.07, "g": 0.06, "b": 0.05, "a": 1}
    F(camera, 'orthographic')['value'] = True
    F(camera, 'orthographic size')['value'] = depth / 2
    F(camera, 'near clip plane')['value'] = 1
    F(camera, 'far clip plane')['value'] = 40
    F(camera, 'm_Depth')['value'] = -5
    F(camera, 'm_CullingMask')['value'] = {"m_Bits": (1 << PLAN_LAYER) | (1 << MARKER_LAYER)}
    F(camera, 'm_RenderingPath')['value'] = 1
    F(camera, 'm_TargetTexture')['value'] = ref(view_texture)
    w.gameobject(camera_go, "Map camera", [camera_go + 1, camera_go + 2])
    # Straight down, the view's top to the north.
    w.transform(camera_go + 1, camera_go, (27.5, 20, 27.5), 0, (), (0.7071068, 0, 0, 0.7071068))
    objs.append(camera)
    F(find[play_camera], 'm_CullingMask')['value'] = {"m_Bits": PLAY_MASK}

    # The warden's marker, above his head where only the map camera sees it.
    marker = FIRST + 60
    w.gameobject(marker, "Map marker", [marker + 1, marker + 2, marker + 3], layer=MARKER_LAYER)
    w.transform(marker + 1, marker, (0, 1.5, 0), warden)
    F(find[warden], 'm_Children')['value'].append(ref(marker + 1))
    w.renderer(marker + 2, marker + 3, marker, marker_mesh, marker_material, 0)

    # The map over the whole level from its south-west corner, in cells of four units revealed seven cells
    # around the warden, so that a room he walks into shows mostly explored; the screen shows the whole
    # level's height.
    w.script(FIRST + 70, "ExploredMap")
    go = FIRST + 71
    w.gameobject(go, "Explored map", [go + 1, go + 2])
    w.transform(go + 1, go, (-28, 0, -28))
    cell = 4.0
    w.behaviour(go + 2, go, FIRST + 70, [
        {"name": "mapCamera", "type": "PPtr<$Camera>", "value": ref(camera_go + 2)},
        {"name": "saveData", "type": "PPtr<$SaveData>", "value": ref(save_data)},
        {"name": "cellSize", "type": "float", "value": cell}, {"name": "columns", "type": "int", "value": int(width / cell)},
        {"name": "rows", "type": "int", "value": int(depth / cell)}, {"name": "mapWidth", "type": "float", "value": float(width)},
        {"name": "mapDepth", "type": "float", "value": float(depth)},
        {"name": "followViewHeight", "type": "float", "value": float(depth)},
        {"name": "textureSize", "type": "int", "value": 256}, {"name": "brushBorder", "type": "int", "value": 2},
        {"name": "revealRadius", "type": "int", "value": 7}])
    find[flow]['fields'].append({"name": "exploredMap", "type": "PPtr<$ExploredMap>", "value": ref(go + 2)})
