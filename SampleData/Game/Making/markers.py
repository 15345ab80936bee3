# What a person sees while giving orders, as effect prefabs (written beside make_effects.py's) numbered in 400000..409999:
# the order marks (the move mark where a walk ends, the refusal cross, the chain of path steps, reachable
# and not, each a sprite quad of one sheet tinted by its kind), the bracket that frames a unit or object
# under the finger with its name above and its numbers below, turned to the run's camera, and the pulse that
# lands a fresh mark; and the battle's targeting reticle, a decal showing the throw's reach around the
# thrower and a crosshair with the blast's disc that slides to the aimed point. place_in_run() places them
# in the run scene and gives each selectable its box (400700 up).
#   python3 SampleData/Game/Making/make_effects.py
import math
from make_effects import Prefab, F, ref

V3 = [{"name": n, "type": "float"} for n in "xyz"]
XY = V3[:2]
RGBA = [{"name": n, "type": "float"} for n in "rgba"]
RECT = [{"name": n, "type": "float"} for n in ("x", "y", "width", "height")]
CURVE = [{"name": "m_Curve", "type": "vector", "element": {"type": "Keyframe", "version": 2, "fields": [
    {"name": n, "type": "float"} for n in ("time", "value", "inSlope", "outSlope")]}, "alignInside": True},
    {"name": "m_PreInfinity", "type": "int"}, {"name": "m_PostInfinity", "type": "int"},
    {"name": "m_RotationOrder", "type": "int"}]
WORLD_FONT, WORLD_TEXTURE = 70022, 70023

# The run's camera looks down at 45 degrees; the bracket's plane faces it, its local forward the view's up.
CAMERA_PITCH = 45.0
BRACKET_ROTATION = (-math.sin(math.radians(CAMERA_PITCH / 2)), 0, 0, math.cos(math.radians(CAMERA_PITCH / 2)))
# Texts are laid in their own xy plane facing along z: under the bracket they stand in its plane, a glyph
# unit 0.05 of the world's, so that a name of 24 and numbers of 30 read at the run's zoom.
TEXT_IN_BRACKET = (0.7071068, 0, 0, 0.7071068)
TEXT_SCALE = 0.05

# The kinds of mark: tint and size by the sheet's cell.
TEAL = {"r": 0.35, "g": 0.95, "b": 1.0, "a": 1}
EMBER = {"r": 1.0, "g": 0.5, "b": 0.2, "a": 1}
WHITE = {"r": 1, "g": 1, "b": 1, "a": 1}
# Light tints, so that the numbers read as white does on their plate.
HEALTH = {"r": 1, "g": 0.85, "b": 0.8, "a": 1}
ARMOUR = {"r": 0.8, "g": 0.9, "b": 1, "a": 1}

SCRIPTS = {name: 400000 + k for k, name in enumerate((
    "MarkerPool", "TargetBracket", "QuadSprite", "PulseHighlight", "TextBubble", "CountDisplay", "ValueReadout",
    "ValuePairReadout", "TextLabel", "BitmapText", "ThreeSliceMesh", "TargetingReticle", "UnitBounds"))}


def scripts(p, *names):
    for name in names:
        p.script(SCRIPTS[name], name)


def curve(*keys):
    """An animation curve straight between its (time, value) keys."""
    frames = []
    for k, (t, v) in enumerate(keys):
        before = keys[k - 1] if k else None
        after = keys[k + 1] if k + 1 < len(keys) else None
        frames.append({"time": t, "value": v,
                       "inSlope": (v - before[1]) / (t - before[0]) if before else 0,
                       "outSlope": (after[1] - v) / (after[0] - t) if after else 0})
    return {"m_Curve": frames, "m_PreInfinity": 2, "m_PostInfinity": 2, "m_RotationOrder": 4}


def shader(i, name, z_test, bias):
    """Texture times vertex colour, blended over what is drawn, seen from both sides. A ground mark is pulled
    a little towards the camera so that it never sinks into the floor it lies on."""
    lift = ["    gl_Position.z -= %g * gl_Position.w;" % bias] if bias else []
    return {"localIdentifier": i, "classID": 48, "className": "Shader", "shader": {"parsedForm": {
        "m_Name": name, "m_PropInfo": {"m_Props": [
            {"m_Name": "_MainTex", "m_Description": "_MainTex", "m_Type": 4,
             "m_DefTexture": {"m_DefaultName": "white", "m_TexDim": 2}}]},
        "m_SubShaders": [{"m_Passes": [{"m_State": {
            "m_Name": "", "zTest": {"val": z_test}, "zWrite": {"val": 0}, "culling": {"val": 0},
            "stencilOp": {"comp": {"val": 8}}, "stencilOpFront": {"comp": {"val": 8}}, "stencilOpBack": {"comp": {"val": 8}},
            "stencilReadMask": {"val": 255}, "stencilWriteMask": {"val": 255}, "m_Tags": {"tags": {}},
            "rtBlend0": {"srcBlend": {"val": 5}, "destBlend": {"val": 10}, "srcBlendAlpha": {"val": 1},
                         "destBlendAlpha": {"val": 10}, "colMask": {"val": 15}}},
            "glsl": ["#version 300 es", "#ifdef VERTEX", "in highp vec4 in_POSITION0;", "in highp vec2 in_TEXCOORD0;",
                     "in lowp vec4 in_COLOR0;", "uniform highp mat4 plimo_ObjectToWorld;", "uniform highp mat4 plimo_MatrixVP;",
                     "uniform highp vec4 _MainTex_ST;", "out highp vec2 uv;", "out lowp vec4 tint;", "void main()", "{",
                     "    gl_Position = plimo_MatrixVP * (plimo_ObjectToWorld * in_POSITION0);"] + lift + [
                     "    uv = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;", "    tint = in_COLOR0;", "}", "#endif",
                     "#ifdef FRAGMENT", "precision mediump float;", "uniform lowp sampler2D _MainTex;", "in highp vec2 uv;",
                     "in lowp vec4 tint;", "out vec4 fragColor;", "void main()", "{",
                     "    fragColor = texture(_MainTex, uv) * tint;", "}", "#endif"]}],
            "m_Tags": {"tags": {"Queue": "Transparent", "RenderType": "Transparent"}}}]}}}


def decal_shader(i):
    """The reticle's decal: its pattern over its glow, both slid by their offsets, tinted by _Color."""
    return {"localIdentifier": i, "classID": 48, "className": "Shader", "shader": {"parsedForm": {
        "m_Name": "Marrowtide/Aim Decal", "m_PropInfo": {"m_Props": [
            {"m_Name": t, "m_Description": t, "m_Type": 4, "m_DefTexture": {"m_DefaultName": "white", "m_TexDim": 2}}
            for t in ("_MainTex", "_OverlayTex")] + [
            # Declared, or the material's tint never reaches the shader and the decal draws clear.
            {"m_Name": "_Color", "m_Description": "Color", "m_Type": 0, "m_DefValue[0]": 1, "m_DefValue[1]": 1,
             "m_DefValue[2]": 1, "m_DefValue[3]": 1}]},
        "m_SubShaders": [{"m_Passes": [{"m_State": {
            "m_Name": "", "zTest": {"val": 4}, "zWrite": {"val": 0}, "culling": {"val": 0},
            "stencilOp": {"comp": {"val": 8}}, "stencilOpFront": {"comp": {"val": 8}}, "stencilOpBack": {"comp": {"val": 8}},
            "stencilReadMask": {"val": 255}, "stencilWriteMask": {"val": 255}, "m_Tags": {"tags": {}},
            "rtBlend0": {"srcBlend": {"val": 5}, "destBlend": {"val": 10}, "srcBlendAlpha": {"val": 1},
                         "destBlendAlpha": {"val": 10}, "colMask": {"val": 15}}},
            "glsl": ["#version 300 es", "#ifdef VERTEX", "in highp vec4 in_POSITION0;", "in highp vec2 in_TEXCOORD0;",
                     "uniform highp mat4 plimo_ObjectToWorld;", "uniform highp mat4 plimo_MatrixVP;",
                     "uniform highp vec4 _MainTex_ST;", "uniform highp vec4 _OverlayTex_ST;", "out highp vec2 uv0;",
                     "out highp vec2 uv1;", "void main()", "{",
                     "    gl_Position = plimo_MatrixVP * (plimo_ObjectToWorld * in_POSITION0);",
                     "    gl_Position.z -= 0.002 * gl_Position.w;",
                     "    uv0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;",
                     "    uv1 = in_TEXCOORD0 * _OverlayTex_ST.xy + _OverlayTex_ST.zw;", "}", "#endif",
                     "#ifdef FRAGMENT", "precision mediump float;", "uniform lowp sampler2D _MainTex;",
                     "uniform lowp sampler2D _OverlayTex;", "uniform lowp vec4 _Color;", "in highp vec2 uv0;",
                     "in highp vec2 uv1;", "out vec4 fragColor;", "void main()", "{",
                     "    lowp vec4 pattern = texture(_MainTex, uv0);", "    lowp vec4 glow = texture(_OverlayTex, uv1);",
                     "    fragColor = vec4(mix(glow.rgb, pattern.rgb, pattern.a), max(pattern.a, glow.a)) * _Color;",
                     "}", "#endif"]}],
            "m_Tags": {"tags": {"Queue": "Transparent", "RenderType": "Transparent"}}}]}}}


def material(i, name, shader_id, textures, queue, color=None):
    slot = lambda t: {"m_Texture": ref(t), "m_Scale": {"x": 1, "y": 1}, "m_Offset": {"x": 0, "y": 0}}
    return {"localIdentifier": i, "classID": 21, "className": "Material", "material": {
        "m_Name": name, "m_Shader": ref(shader_id), "m_ShaderKeywords": "", "m_LightmapFlags": 4,
        "m_CustomRenderQueue": queue, "stringTagMap": {"RenderType": "Transparent"}, "disabledShaderPasses": [],
        "m_SavedProperties": {"m_TexEnvs": {k: slot(t) for k, t in textures.items()}, "m_Floats": {},
                              "m_Colors": {"_Color": color or WHITE}}}}


def texture(i, name, size, gen, wrap="repeat"):
    w, h = size
    return {"localIdentifier": i, "classID": 28, "className": "Texture2D", "version": 2, "texture": {
        "name": name, "width": w, "height": h, "wrap": wrap, "generate": gen}}


def in_cell(shape, column, row, columns, rows):
    """A shape drawn in cell-local coordinates (0..1, y down) moved into its sheet's cell. The sheet's rows are
    counted from its bottom, as the sprite quads count them."""
    def x(u):
        return (column + u) / columns

    def y(v):
        return 1 - (row + 1 - v) / rows
    s = dict(shape)
    if s["shape"] == "circle":
        s["center"] = [x(shape["center"][0]), y(shape["center"][1])]
        s["radius"] = shape["radius"] / columns
    elif s["shape"] == "rect":
        s["min"] = [x(shape["min"][0]), y(shape["min"][1])]
        s["max"] = [x(shape["max"][0]), y(shape["max"][1])]
        s["radius"] = shape.get("radius", 0) / columns
    else:
        s["points"] = [[x(a), y(b)] for a, b in shape["points"]]
    if "stroke" in shape:
        s["stroke"] = shape["stroke"] / columns
    return s


def outlined(shapes, grow=0.05, core="ffffffff"):
    """Each shape in black a little wider first, then in the core colour (white for a sprite's tint to colour):
    the dark edge reads on the lit floor and the fog's dark alike."""
    dark = []
    for s in shapes:
        d = dict(s, color="000000d0")
        if "stroke" in s:
            d["stroke"] = s["stroke"] + grow
        elif s["shape"] == "circle":
            d["radius"] = s["radius"] + grow / 2
        elif s["shape"] == "path":
            d["stroke"] = grow
        dark.append(d)
    return dark + [dict(s, color=core) for s in shapes]


def ring(r, width):
    return {"shape": "circle", "center": [0.5, 0.5], "radius": r, "stroke": width}


def dot(r):
    return {"shape": "circle", "center": [0.5, 0.5], "radius": r}


# The mark sheet's cells: 0 the refusal cross, 1 the move mark, 2 a path's end, 3 a path's step. The pulse
# lands the first two in white, so they carry their colours in the sheet; the path's are tinted by kind.
MARK_COLORS = ["ff4a36ff", "5af0ffff", "ffffffff", "ffffffff"]
MARK_CELLS = [
    [{"shape": "path", "points": [[0.2, 0.2], [0.8, 0.8]], "closed": False, "stroke": 0.14},
     {"shape": "path", "points": [[0.8, 0.2], [0.2, 0.8]], "closed": False, "stroke": 0.14}],
    [ring(0.36, 0.09), dot(0.1)],
    [ring(0.3, 0.1), {"shape": "path", "points": [[0.5, 0.05], [0.5, 0.2]], "closed": False, "stroke": 0.08},
     {"shape": "path", "points": [[0.5, 0.8], [0.5, 0.95]], "closed": False, "stroke": 0.08},
     {"shape": "path", "points": [[0.05, 0.5], [0.2, 0.5]], "closed": False, "stroke": 0.08},
     {"shape": "path", "points": [[0.8, 0.5], [0.95, 0.5]], "closed": False, "stroke": 0.08}],
    [dot(0.26)],
]
# The bracket's sheet: the four corners (front-left, front-right, back-right, back-left: top-left, top-right,
# bottom-right and bottom-left as the camera sees it), then the alert sign, a warning triangle.
def corner(left, top):
    x, y = (0.14 if left else 0.86), (0.14 if top else 0.86)
    return [{"shape": "path", "points": [[x, y], [x + (0.66 if left else -0.66), y]], "closed": False, "stroke": 0.22},
            {"shape": "path", "points": [[x, y], [x, y + (0.66 if top else -0.66)]], "closed": False, "stroke": 0.22}]


BRACKET_CELLS = [corner(True, True), corner(False, True), corner(False, False), corner(True, False),
                 [{"shape": "path", "points": [[0.5, 0.1], [0.92, 0.86], [0.08, 0.86]], "closed": True}]]
ALERT_MARK = [{"shape": "rect", "min": [0.45, 0.36], "max": [0.55, 0.64], "color": "000000ff"},
              {"shape": "rect", "min": [0.45, 0.7], "max": [0.55, 0.79], "color": "000000ff"}]


def sheet(cells, columns, rows, last=(), colors=None):
    """The cells' shapes, outlined, in a sheet of columns x rows; then `last`, (cell, shapes) drawn as they are."""
    shapes = []
    for k, cell in enumerate(cells):
        core = colors[k] if colors else "ffffffff"
        shapes += [in_cell(s, k % columns, k // columns, columns, rows) for s in outlined(cell, core=core)]
    for k, extra in last:
        shapes += [in_cell(s, k % columns, k // columns, columns, rows) for s in extra]
    return shapes


def order_marks():
    p = Prefab()
    scripts(p, "MarkerPool", "TargetBracket", "QuadSprite", "PulseHighlight", "TextBubble", "CountDisplay",
            "ValueReadout", "ValuePairReadout", "TextLabel", "BitmapText", "ThreeSliceMesh")
    p.objs.append(shader(400020, "Marrowtide/Ground Mark", 4, 0.002))
    p.objs.append(shader(400021, "Marrowtide/Overlay Mark", 8, 0))
    p.objs.append(texture(400030, "Order Marks", (256, 256), {"kind": "icon", "shapes": sheet(MARK_CELLS, 2, 2, colors=MARK_COLORS)}, "clamp"))
    signs = sheet(BRACKET_CELLS, 4, 2, [(4, ALERT_MARK)])
    p.objs.append(texture(400031, "Target Bracket", (256, 128), {"kind": "icon", "shapes": signs}, "clamp"))
    p.objs.append(texture(400032, "Name Plate", (64, 32), {"kind": "flat", "color": "14161cb4"}))
    # The marks after the fog's overlay, the bracket's plate, corners and texts after them, in that order.
    p.objs.append(material(400040, "Order Marks", 400020, {"_MainTex": 400030}, 3010))
    p.objs.append(material(400041, "Target Bracket", 400021, {"_MainTex": 400031}, 3030))
    p.objs.append(material(400042, "Name Plate", 400021, {"_MainTex": 400032}, 3020))
    # The bracket's plane leans towards the camera, so that its lower edge and the numbers below it would sink
    # under the floor: its pieces and texts draw over what is there.
    p.objs.append(material(400043, "Bracket Text", 400021, {"_MainTex": WORLD_TEXTURE}, 3040))
    p.objs.append({"localIdentifier": 400050, "classID": 83, "className": "AudioClip", "version": 1, "sound": {
        "m_Name": "Bracket Shown", "m_LoadType": 0, "m_PreloadAudioData": True, "resource": "marks.resS",
        "synth": {"preset": "click", "seed": 401, "rate": 48000}, "format": "wav"}})
    p.objs.append({"localIdentifier": 400051, "classID": 83, "className": "AudioClip", "version": 1, "sound": {
        "m_Name": "Move Marked", "m_LoadType": 0, "m_PreloadAudioData": True, "resource": "marks.resS",
        "synth": {"preset": "chime", "seed": 402, "rate": 48000}, "format": "wav"}})

    root, tr = 400100, 400101
    marks = [("Refusal mark", 0, 1.6, WHITE), ("Move mark", 1, 2.0, WHITE), ("Path end reached", 2, 1.3, TEAL),
             ("Path step reached", 3, 0.45, TEAL), ("Path end unreached", 2, 1.3, EMBER),
             ("Path step unreached", 3, 0.45, EMBER)]
    mark_ids = [400200 + 10 * k for k in range(len(marks))]
    bracket, highlighter = 400300, 400290
    p.gameobject(root, "Order marks", [tr, root + 2, root + 3])
    p.transform(tr, root, (0, 0, 0), children=[i + 1 for i in mark_ids] + [highlighter + 1, bracket + 1])
    p.objs.append({"localIdentifier": root + 2, "classID": 82, "className": "AudioSource", "audioSource": {
        "m_GameObject": ref(root), "m_Enabled": 1, "m_audioClip": ref(0), "m_PlayOnAwake": False, "Loop": False,
        "panLevelCustomCurve": {"m_Curve": [{"time": 0, "value": 0, "inSlope": 0, "outSlope": 0}],
                                "m_PreInfinity": 2, "m_PostInfinity": 2}}})
    # The templates lie out of sight with their renderers off; the pool's copies show.
    for i, (name, frame, size, tint) in zip(mark_ids, marks):
        quad(p, i, name, tr, 400040, size, frame, (2, 2), tint, (0, -50, 0), visible=False)
    p.behaviour(root + 3, root, SCRIPTS["MarkerPool"], [
        {"name": "audioSource", "type": "PPtr<$AudioSource>", "value": ref(root + 2)},
        {"name": "bracket", "type": "PPtr<$TargetBracket>", "value": ref(bracket + 2)},
        {"name": "showSound", "type": "PPtr<$AudioClip>", "value": ref(400050)},
        {"name": "markerSound", "type": "PPtr<$AudioClip>", "value": ref(400051)},
        {"name": "neutralColor", "type": "ColorRGBA", "fields": RGBA, "value": {"r": 1, "g": 0.92156863, "b": 0.015686275, "a": 1}},
        {"name": "hostileColor", "type": "ColorRGBA", "fields": RGBA, "value": {"r": 1, "g": 0, "b": 0, "a": 1}}] + [
        {"name": field, "type": "PPtr<$QuadSprite>", "value": ref(i + 4)} for field, i in zip(
            ("pointMarkerPrefab", "goalMarkerPrefab", "pathEndReachedPrefab", "pathStepReachedPrefab",
             "pathEndUnreachedPrefab", "pathStepUnreachedPrefab"), mark_ids)] + [
        {"name": "highlighter", "type": "PPtr<$PulseHighlight>", "value": ref(highlighter + 2)}])
    # A fresh mark lands: it shrinks onto its spot from twice its size as it fades in.
    p.gameobject(highlighter, "Mark pulse", [highlighter + 1, highlighter + 2])
    p.transform(highlighter + 1, highlighter, (0, 0, 0), father=tr)
    p.behaviour(highlighter + 2, highlighter, SCRIPTS["PulseHighlight"], [
        {"name": "scaleCurve", "type": "AnimationCurve", "version": 2, "fields": CURVE, "value": curve((0, 2.0), (0.6, 1.0), (1, 1.0))},
        {"name": "colorCurve", "type": "AnimationCurve", "version": 2, "fields": CURVE, "value": curve((0, 0.0), (0.5, 1.0), (1, 1.0))},
        {"name": "duration", "type": "float", "value": 0.5},
        {"name": "fadedColor", "type": "ColorRGBA", "fields": RGBA, "value": {"r": 1, "g": 1, "b": 1, "a": 0}},
        {"name": "fullColor", "type": "ColorRGBA", "fields": RGBA, "value": WHITE}])
    target_bracket(p, bracket, tr)
    p.write("order_marks.json", {"root": root, "pool": root + 3, "pooled": False})


def quad(p, i, name, father, mat, size, frame, grid, tint, at, visible=True, rot=(0, 0, 0, 1)):
    """A sprite quad of a sheet: i its game object, i + 4 its sprite."""
    p.gameobject(i, name, [i + 1, i + 2, i + 3, i + 4])
    p.transform(i + 1, i, at, father=father, rot=rot)
    p.mesh_renderer(i + 2, i + 3, i, 0, mat)
    F(p.objs[-1], 'm_Enabled')['value'] = visible
    p.behaviour(i + 4, i, SCRIPTS["QuadSprite"], [
        {"name": "size", "type": "float", "value": size}, {"name": "frame", "type": "int", "value": frame},
        {"name": "grid", "type": "SpriteGrid", "fields": [{"name": "columns", "type": "int"}, {"name": "rows", "type": "int"}],
         "value": {"columns": grid[0], "rows": grid[1]}},
        {"name": "color", "type": "ColorRGBA", "fields": RGBA, "value": tint}])


def text(p, i, name, father, at, glyph, color, align=1, children=()):
    """A line of the outlined world font standing in the bracket's plane: i its game object, i + 4 its text,
    i + 5 its label."""
    p.gameobject(i, name, [i + 1, i + 2, i + 3, i + 4, i + 5])
    p.transform(i + 1, i, at, father=father, rot=TEXT_IN_BRACKET, scale=(TEXT_SCALE, TEXT_SCALE, TEXT_SCALE), children=children)
    p.mesh_renderer(i + 2, i + 3, i, 0, 400043)
    p.behaviour(i + 4, i, SCRIPTS["BitmapText"], [
        {"name": "glyphSize", "type": "float", "value": glyph}, {"name": "lineHeight", "type": "float", "value": glyph},
        {"name": "wordGap", "type": "float", "value": round(glyph * 0.3)},
        {"name": "verticalAlignment", "type": "int", "value": 1}, {"name": "horizontalAlignment", "type": "int", "value": align},
        {"name": "font", "type": "PPtr<$BitmapFont>", "value": ref(WORLD_FONT)},
        {"name": "text", "type": "string", "value": "", "align": True},
        {"name": "color", "type": "ColorRGBA", "fields": RGBA, "value": color}])
    p.behaviour(i + 5, i, SCRIPTS["TextLabel"], [])


def target_bracket(p, i, father):
    """The bracket: i its game object, i + 2 its script; its pieces from i + 10."""
    corners = [i + 10, i + 20, i + 30, i + 40]
    alert, name, plate, values, single, pair = i + 50, i + 60, i + 80, i + 90, i + 100, i + 120
    p.gameobject(i, "Target bracket", [i + 1, i + 2], active=False)
    p.transform(i + 1, i, (0, 0, 0), father=father, rot=BRACKET_ROTATION,
                children=[c + 1 for c in corners] + [alert + 1, name + 1, values + 1])
    for k, c in enumerate(corners):
        quad(p, c, ("Front left", "Front right", "Back right", "Back left")[k], i + 1, 400041, 0.7, k, (4, 2), WHITE, (0, 0, 0))
    quad(p, alert, "Alert", i + 1, 400041, 0.9, 4, (4, 2), {"r": 1, "g": 0.8, "b": 0.2, "a": 1}, (0, 0, 0))
    # The name on a dark plate, above the box as the camera sees it.
    p.gameobject(name, "Name", [name + 1, name + 2])
    p.transform(name + 1, name, (0, 0, 0), father=i + 1, children=[name + 11])
    text(p, name + 10, "Text", name + 1, (0, 0, 0), 24, WHITE, children=[plate + 1])
    assert name + 16 <= plate
    # Behind the text, in its glyph units, as the plate's width is measured from it.
    p.gameobject(plate, "Plate", [plate + 1, plate + 2, plate + 3, plate + 4])
    p.transform(plate + 1, plate, (0, 0, 1), father=name + 11)
    p.mesh_renderer(plate + 2, plate + 3, plate, 0, 400042)
    p.behaviour(plate + 4, plate, SCRIPTS["ThreeSliceMesh"], [
        {"name": "size", "type": "Vector2f", "fields": XY, "value": {"x": 40, "y": 30}},
        {"name": "capSize", "type": "float", "value": 6}, {"name": "vertical", "type": "bool", "value": False, "align": True},
        {"name": "uvRect", "type": "Rectf", "fields": RECT, "value": {"x": 0, "y": 0, "width": 1, "height": 1}}])
    p.behaviour(name + 2, name, SCRIPTS["TextBubble"], [
        {"name": "text", "type": "PPtr<$TextLabel>", "value": ref(name + 15)},
        {"name": "textMesh", "type": "PPtr<$BitmapText>", "value": ref(name + 14)},
        {"name": "background", "type": "PPtr<$ThreeSliceMesh>", "value": ref(plate + 4)},
        {"name": "backgroundRenderer", "type": "PPtr<$Renderer>", "value": ref(plate + 3)}])
    # The numbers below it: health alone, or health and armour.
    p.gameobject(values, "Numbers", [values + 1, values + 2])
    p.transform(values + 1, values, (0, 0, 0), father=i + 1, children=[single + 1, pair + 1, values + 4])
    # Their plate, wide enough for the pair, as the name's but of a set size.
    p.gameobject(values + 3, "Plate", [values + 4, values + 5, values + 6, values + 7])
    p.transform(values + 4, values + 3, (0, 0, 0), father=values + 1, rot=TEXT_IN_BRACKET,
                scale=(TEXT_SCALE, TEXT_SCALE, TEXT_SCALE))
    p.mesh_renderer(values + 5, values + 6, values + 3, 0, 400042)
    p.behaviour(values + 7, values + 3, SCRIPTS["ThreeSliceMesh"], [
        {"name": "size", "type": "Vector2f", "fields": XY, "value": {"x": 72, "y": 34}},
        {"name": "capSize", "type": "float", "value": 6}, {"name": "vertical", "type": "bool", "value": False, "align": True},
        {"name": "uvRect", "type": "Rectf", "fields": RECT, "value": {"x": 0, "y": 0, "width": 1, "height": 1}}])
    p.gameobject(single, "Health", [single + 1, single + 2])
    p.transform(single + 1, single, (0, 0, 0), father=values + 1, children=[single + 11])
    text(p, single + 10, "Value", single + 1, (0, 0, 0), 30, HEALTH)
    p.behaviour(single + 2, single, SCRIPTS["ValueReadout"], [{"name": "label", "type": "PPtr<$TextLabel>", "value": ref(single + 15)}])
    p.gameobject(pair, "Health and armour", [pair + 1, pair + 2])
    p.transform(pair + 1, pair, (0, 0, 0), father=values + 1, children=[pair + 11, pair + 21])
    text(p, pair + 10, "Health", pair + 1, (-0.9, 0, 0), 30, HEALTH)
    text(p, pair + 20, "Armour", pair + 1, (0.9, 0, 0), 30, ARMOUR)
    p.behaviour(pair + 2, pair, SCRIPTS["ValuePairReadout"], [
        {"name": "firstLabel", "type": "PPtr<$TextLabel>", "value": ref(pair + 15)},
        {"name": "secondLabel", "type": "PPtr<$TextLabel>", "value": ref(pair + 25)}])
    p.behaviour(values + 2, values, SCRIPTS["CountDisplay"], [
        {"name": "singleView", "type": "PPtr<$ValueReadout>", "value": ref(single + 2)},
        {"name": "pairView", "type": "PPtr<$ValuePairReadout>", "value": ref(pair + 2)}])
    p.behaviour(i + 2, i, SCRIPTS["TargetBracket"], [
        {"name": field, "type": "PPtr<$QuadSprite>", "value": ref(c + 4)} for field, c in zip(
            ("cornerFrontLeft", "cornerFrontRight", "cornerBackRight", "cornerBackLeft"), corners)] + [
        {"name": "valueDisplay", "type": "PPtr<$CountDisplay>", "value": ref(values + 2)},
        {"name": "nameTag", "type": "PPtr<$TextBubble>", "value": ref(name + 2)},
        {"name": "alertIcon", "type": "PPtr<GameObject>", "value": ref(alert)},
        {"name": "minSize", "type": "float", "value": 0.25}, {"name": "backInset", "type": "float", "value": -1.3},
        {"name": "frontGap", "type": "float", "value": 0.9}])


# The reticle's decal spans the grenade's reach of 12 units around the thrower; the crosshair and the blast's
# disc of 2.5 units are drawn at the middle of their textures, which the aim slides to the aimed point.
REACH = 12.0
BLAST = 2.5


def targeting_reticle():
    p = Prefab()
    scripts(p, "TargetingReticle")
    size = 2 * REACH
    clear = {"kind": "flat", "color": "00000000"}
    # A quarter megabyte each: a texel is about a pixel and a half of the decal at the run's zoom.
    p.objs.append(texture(400600, "Throw Reach", (256, 256), {"kind": "icon", "shapes": outlined(
        [ring(0.475, 0.01)], 0.008) + [dict(dot(0.47), color="8ff0ff14")]}, "clamp"))
    tick = lambda a, b: {"shape": "path", "points": [a, b], "closed": False, "stroke": 0.01}
    r = 0.7 / size
    p.objs.append(texture(400601, "Aim Crosshair", (256, 256), {"kind": "icon", "shapes": outlined(
        [ring(r, 0.01), tick([0.5, 0.5 - 2 * r], [0.5, 0.5 - 1.2 * r]), tick([0.5, 0.5 + 1.2 * r], [0.5, 0.5 + 2 * r]),
         tick([0.5 - 2 * r, 0.5], [0.5 - 1.2 * r, 0.5]), tick([0.5 + 1.2 * r, 0.5], [0.5 + 2 * r, 0.5])], 0.008)}, "clamp"))
    p.objs.append(texture(400602, "Blast Disc", (256, 256), {"kind": "icon", "shapes": [
        dict(dot(BLAST / size), color="ff70304a"), dict(ring(BLAST / size, 0.01), color="ff8040d0")]}, "clamp"))
    p.objs.append(texture(400603, "Clear", (4, 4), clear, "clamp"))
    p.objs.append(decal_shader(400610))
    p.objs.append(material(400611, "Throw Reach", 400610, {"_MainTex": 400600, "_OverlayTex": 400603}, 3010))
    p.objs.append(material(400612, "Aim", 400610, {"_MainTex": 400601, "_OverlayTex": 400602}, 3010,
                           {"r": 1, "g": 0.95, "b": 0.85, "a": 1}))
    p.objs.append({"localIdentifier": 400620, "classID": 43, "className": "Mesh", "version": 8, "mesh": {
        "name": "Reticle Decal", "generate": {"kind": "plane", "size": [size, size], "segments": [1, 1],
                                              "color": [255, 255, 255, 255]}}})
    for k, (name, preset) in enumerate((("Spot Marked", "click"), ("Aim Shown", "click"))):
        p.objs.append({"localIdentifier": 400630 + k, "classID": 83, "className": "AudioClip", "version": 1, "sound": {
            "m_Name": name, "m_LoadType": 0, "m_PreloadAudioData": True, "resource": "marks.resS",
            "synth": {"preset": preset, "seed": 403 + k, "rate": 48000}, "format": "wav"}})
    i = 400640
    p.gameobject(i, "Targeting reticle", [i + 1, i + 2, i + 3, i + 4, i + 5])
    p.transform(i + 1, i, (0, 0, 0))
    p.mesh_renderer(i + 2, i + 3, i, 400620, 400611)
    F(p.objs[-1], 'm_Enabled')['value'] = False
    p.objs.append({"localIdentifier": i + 4, "classID": 82, "className": "AudioSource", "audioSource": {
        "m_GameObject": ref(i), "m_Enabled": 1, "m_audioClip": ref(0), "m_PlayOnAwake": False, "Loop": False,
        "panLevelCustomCurve": {"m_Curve": [{"time": 0, "value": 0, "inSlope": 0, "outSlope": 0}],
                                "m_PreInfinity": 2, "m_PostInfinity": 2}}})
    # The pattern's middle sits at the texture's; an aimed point d units off the decal's middle slides it by
    # -d / size (the decal's u runs along x, its v along z).
    p.behaviour(i + 5, i, SCRIPTS["TargetingReticle"], [
        {"name": "decalRenderer", "type": "PPtr<$Renderer>", "value": ref(i + 3)},
        {"name": "markerMaterial", "type": "PPtr<$Material>", "value": ref(400611)},
        {"name": "aimMaterial", "type": "PPtr<$Material>", "value": ref(400612)},
        {"name": "offsetScale", "type": "Vector2f", "fields": XY, "value": {"x": -1 / size, "y": -1 / size}},
        {"name": "offsetBase", "type": "Vector2f", "fields": XY, "value": {"x": 0, "y": 0}},
        {"name": "labelPrefab", "type": "PPtr<$FloatingLabel>", "value": ref(0)},
        {"name": "audioSource", "type": "PPtr<$AudioSource>", "value": ref(i + 4)},
        {"name": "markSound", "type": "PPtr<$AudioClip>", "value": ref(400630)},
        {"name": "aimSound", "type": "PPtr<$AudioClip>", "value": ref(400631)}])
    p.write("targeting_reticle.json", {"root": i, "reticle": i + 5, "pooled": False})


def write_prefabs():
    order_marks()
    targeting_reticle()


# The boxes the bracket frames, by the selectable's transform: its name, half sizes and centre above its feet.
PERSON = (0.7, 1.1, 0.5)
SELECTABLES = [(2131, "Warden", PERSON, 1.0), (4641, "Raider", PERSON, 1.0), (2761, "Elder", PERSON, 1.0),
               (2771, "Trader", PERSON, 1.0), (2781, "Boar", (0.9, 0.7, 0.6), 0.6), (4691, "Recovery", (0.7, 0.5, 0.5), 0.3)]


def place_in_run(objs, resource, labels):
    """The order marks and the reticle in the run, the battle mode's reticle set, and a box on each
    selectable, first of its kind on its object, as the modes ask for the first; labels: the floating label
    prefab the reticle's chances use."""
    import effects
    every = {o.get('localIdentifier'): o for o in objs if 'localIdentifier' in o}
    effects.place(objs, "order_marks", resource)
    reticle = effects.place(objs, "targeting_reticle", resource) + 5
    every = {o.get('localIdentifier'): o for o in objs if 'localIdentifier' in o}
    if labels:
        F(every[reticle], 'labelPrefab')['value'] = ref(labels)
    battle = every.get(2340)
    if battle is not None and F(battle, 'reticle') is None:
        battle['fields'].append({"name": "reticle", "type": "PPtr<$TargetingReticle>", "value": ref(reticle)})
    p = Prefab()
    p.objs = objs
    scripts(p, "UnitBounds")
    for k, (tr, name, extents, centre) in enumerate(SELECTABLES):
        if tr not in every:
            continue
        go = F(every[tr], 'm_GameObject')['value']['pathID']
        i = 400700 + k
        p.behaviour(i, go, SCRIPTS["UnitBounds"], [
            {"name": "displayName", "type": "string", "align": True, "value": name},
            {"name": "extents", "type": "Vector3f", "fields": V3, "value": dict(zip("xyz", extents))},
            {"name": "centerOffset", "type": "Vector3f", "fields": V3, "value": {"x": 0, "y": centre, "z": 0}}])
        F(every[go], 'm_Component')['value'].insert(1, {"component": ref(i)})
