# The run's texts and marks over its people, in the outlined world font so that they read over the lit
# floor: a name plate over the elder and one over the trader (a text bubble whose bar stretches to its
# words, taken from the interface's text table) with a speech bubble above it for what they say in a
# conversation, the warden's speech line (a line in a colour of its palette on a frame as wide as the
# words, fading over a few seconds and turned to the camera), and the battle HUD's action-point bar, whose
# state icons show a point left, a point the planned action costs and a point spent; and the lines the game
# says to the player, in the interface's text table. make_run_scene.py calls add() once its world stands
# where it plays; identifiers from 500000 up (scripts first, so that the player reads them before their
# components), the speech bubbles' from 800100.
import math

from interface_screens import Ui, WORLD_FONT, WORLD_TEXT, PANEL, RGBA, XY, RECT, WHITE, GOLD, CURVE, curve, exists
import interface_texts

# (character transform, its plate's text entry, the character) of the people with a plate.
PLATES = ((2761, "Elder", 2765), (2771, "Trader", 2775))
WARDEN, WARDEN_CHARACTER = 2131, 2133
POINTS_ROW = 2385
# The pips of the action-point bar: a point left, a point the planned action costs, a point spent.
PIPS = (("Point left", [{"shape": "circle", "center": [0.5, 0.5], "radius": 0.36, "color": "e8dcc0"},
                        {"shape": "circle", "center": [0.5, 0.5], "radius": 0.36, "color": "2a2016", "stroke": 0.08}]),
        ("Point planned", [{"shape": "circle", "center": [0.5, 0.5], "radius": 0.4, "color": "f0b020"},
                           {"shape": "circle", "center": [0.5, 0.5], "radius": 0.4, "color": "2a2016", "stroke": 0.08}]),
        ("Point spent", [{"shape": "circle", "center": [0.5, 0.5], "radius": 0.3, "color": "5a5048", "stroke": 0.14}]))
# The speech line's colours by index: plain, a notice, a refusal.
SPEECH_PALETTE = (WHITE, GOLD, {"r": 1, "g": 0.55, "b": 0.45, "a": 1})
# Glyph units to world units, as the damage numbers have them.
WORLD_SCALE = 0.04


def euler(q):
    """The engine's Euler angles (degrees; z, then x, then y) of a rotation (x, y, z, w)."""
    x, y, z, w = q
    sx = 2 * (w * x - y * z)
    ax = math.degrees(math.asin(max(-1.0, min(1.0, sx))))
    ay = math.degrees(math.atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y)))
    az = math.degrees(math.atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z)))
    return {"x": round(ax, 4), "y": round(ay, 4), "z": round(az, 4)}


def world_text(ui, name, father, pos, glyph, color=WHITE):
    """A line in the outlined world font with its label; returns (object, bitmap text, label)."""
    w = ui.w
    go, tr, filt, rend, text, label = ui.take(6)
    w.gameobject(go, name, [tr, filt, rend, text, label])
    w.transform(tr, go, pos, father=father)
    w.child(father, tr)
    w.renderer(filt, rend, go, 0, WORLD_TEXT, shadows=0)
    w.behaviour(text, go, ui.script("BitmapText"), [
        {"name": "glyphSize", "type": "float", "value": glyph}, {"name": "lineHeight", "type": "float", "value": glyph},
        {"name": "wordGap", "type": "float", "value": round(glyph * 0.3)}, {"name": "verticalAlignment", "type": "int", "value": 1},
        {"name": "horizontalAlignment", "type": "int", "value": 1},
        {"name": "font", "type": "PPtr<$BitmapFont>", "value": w.ref(WORLD_FONT)},
        {"name": "text", "type": "string", "value": "", "align": True},
        {"name": "color", "type": "ColorRGBA", "fields": RGBA, "value": color}])
    w.behaviour(label, go, ui.script("TextLabel"), [])
    return go, text, label


def name_plate(ui, table, person, entry, facing):
    """A text bubble standing over a person, turned to the camera, its words the table's entry: the bar
    behind them is stretched to fit as the scene wakes."""
    w = ui.w
    at = w.field(person, 'm_LocalPosition')
    root, tr, bubble, words = ui.take(4)
    w.gameobject(root, entry + " name plate", [tr, bubble, words])
    w.transform(tr, root, (at['x'], at['y'] + 2.5, at['z']), rot=facing)
    w.field(tr, 'm_LocalScale').update({"x": WORLD_SCALE, "y": WORLD_SCALE, "z": WORLD_SCALE})
    bar, bar_tr, bar_filt, bar_rend, bar_mesh = ui.take(5)
    w.gameobject(bar, "Bar", [bar_tr, bar_filt, bar_rend, bar_mesh])
    w.transform(bar_tr, bar, (0, 0, 0.5), father=tr)
    w.child(tr, bar_tr)
    w.renderer(bar_filt, bar_rend, bar, 0, PANEL, shadows=0)
    w.behaviour(bar_mesh, bar, ui.script("ThreeSliceMesh"), [
        {"name": "size", "type": "Vector2f", "fields": XY, "value": {"x": 40, "y": 44}},
        {"name": "capSize", "type": "float", "value": 14},
        {"name": "vertical", "type": "bool", "align": True, "value": False},
        {"name": "uvRect", "type": "Rectf", "fields": RECT, "value": {"x": 0, "y": 0, "width": 1, "height": 1}}])
    _, text, label = world_text(ui, "Name", tr, (0, 0, 0), 30, GOLD)
    ref = w.ref
    w.behaviour(bubble, root, ui.script("TextBubble"), [
        {"name": "text", "type": "PPtr<$TextLabel>", "value": ref(label)},
        {"name": "textMesh", "type": "PPtr<$BitmapText>", "value": ref(text)},
        {"name": "background", "type": "PPtr<$ThreeSliceMesh>", "value": ref(bar_mesh)},
        {"name": "backgroundRenderer", "type": "PPtr<$Renderer>", "value": ref(bar_rend)}])
    w.behaviour(words, root, ui.script("TableText"), [
        {"name": "table", "type": "PPtr<$TextTable>", "value": ref(table)},
        {"name": "sectionKey", "type": "string", "align": True, "value": interface_texts.SECTION},
        {"name": "entryKey", "type": "string", "align": True, "value": entry},
        {"name": "text", "type": "PPtr<$BitmapText>", "value": ref(text)},
        {"name": "bubble", "type": "PPtr<$TextBubble>", "value": ref(bubble)}])
    return bubble


def speech_bubble(ui, plate, character):
    """What a person with a plate says in a conversation, on a bubble standing just above the plate and
    turned with it: white words on a bar stretched to them, down (bar off, words empty) until it is said.
    The plate, and the bubble with it, is the person's labels, which hide whenever the person does."""
    w = ui.w
    plate_tr = w.transform_of(w.owner(plate))
    root, tr, bubble = ui.take(3)
    w.gameobject(root, "Speech bubble", [tr, bubble])
    w.transform(tr, root, (0, 52, 0), father=plate_tr)
    w.child(plate_tr, tr)
    bar, bar_tr, bar_filt, bar_rend, bar_mesh = ui.take(5)
    w.gameobject(bar, "Bar", [bar_tr, bar_filt, bar_rend, bar_mesh])
    w.transform(bar_tr, bar, (0, 0, 0.5), father=tr)
    w.child(tr, bar_tr)
    w.renderer(bar_filt, bar_rend, bar, 0, PANEL, shadows=0)
    w.set_field(bar_rend, "m_Enabled", "UInt8", 0)
    w.behaviour(bar_mesh, bar, ui.script("ThreeSliceMesh"), [
        {"name": "size", "type": "Vector2f", "fields": XY, "value": {"x": 40, "y": 44}},
        {"name": "capSize", "type": "float", "value": 14},
        {"name": "vertical", "type": "bool", "align": True, "value": False},
        {"name": "uvRect", "type": "Rectf", "fields": RECT, "value": {"x": 0, "y": 0, "width": 1, "height": 1}}])
    _, text, label = world_text(ui, "Words", tr, (0, 0, 0), 28)
    ref = w.ref
    w.behaviour(bubble, root, ui.script("TextBubble"), [
        {"name": "text", "type": "PPtr<$TextLabel>", "value": ref(label)},
        {"name": "textMesh", "type": "PPtr<$BitmapText>", "value": ref(text)},
        {"name": "background", "type": "PPtr<$ThreeSliceMesh>", "value": ref(bar_mesh)},
        {"name": "backgroundRenderer", "type": "PPtr<$Renderer>", "value": ref(bar_rend)}])
    w.set_field(character, "speechBubble", "PPtr<$TextBubble>", ref(bubble))
    w.set_field(character, "labels", "PPtr<GameObject>", ref(w.owner(plate)))


def speech_line(ui, facing, owner=WARDEN):
    """A speech line over a person's head (the warden's unless another owner transform is given): it shows
    nothing until he says something (its frame is clear and its words empty), then fades in, holds and fades
    out, turned to the camera whichever way he walks."""
    w = ui.w
    root, tr, line = ui.take(3)
    w.gameobject(root, "Speech line", [tr, line])
    w.transform(tr, root, (0, 2.3, 0), father=owner)
    w.child(owner, tr)
    w.field(tr, 'm_LocalScale').update({"x": WORLD_SCALE, "y": WORLD_SCALE, "z": WORLD_SCALE})
    frame, frame_tr, frame_filt, frame_rend, frame_mesh = ui.take(5)
    w.gameobject(frame, "Frame", [frame_tr, frame_filt, frame_rend, frame_mesh])
    w.transform(frame_tr, frame, (0, 0, 0.5), father=tr)
    w.child(tr, frame_tr)
    w.renderer(frame_filt, frame_rend, frame, 0, PANEL, shadows=0)
    w.behaviour(frame_mesh, frame, ui.script("NineSliceMesh"), [
        {"name": "alpha", "type": "float", "value": 0.0},
        {"name": "color", "type": "ColorRGBA", "fields": RGBA, "value": WHITE},
        {"name": "size", "type": "Vector2f", "fields": XY, "value": {"x": 40, "y": 46}},
        {"name": "border", "type": "Vector2f", "fields": XY, "value": {"x": 12, "y": 12}},
        {"name": "uvRect", "type": "Rectf", "fields": RECT, "value": {"x": 0, "y": 0, "width": 1, "height": 1}}])
    _, _, label = world_text(ui, "Words", tr, (0, 0, 0), 28)
    w.behaviour(line, root, ui.script("FloatingText"), [
        {"name": "fadeCurve", "type": "AnimationCurve", "version": 2, "fields": CURVE,
         "value": curve((0, 0), (0.1, 1), (0.8, 1), (1, 0))},
        {"name": "palette", "type": "vector", "element": {"type": "ColorRGBA", "fields": RGBA}, "value": list(SPEECH_PALETTE)},
        {"name": "label", "type": "PPtr<$TextLabel>", "value": w.ref(label)},
        {"name": "background", "type": "PPtr<$NineSliceMesh>", "value": w.ref(frame_mesh)},
        {"name": "facingEuler", "type": "Vector3f", "fields": [{"name": n, "type": "float"} for n in "xyz"],
         "value": euler(facing)},
        {"name": "duration", "type": "float", "value": 0.0}])
    if owner == WARDEN:
        w.set_field(WARDEN_CHARACTER, "speechLine", "PPtr<$FloatingText>", w.ref(line))
    return line


def pip_materials(ui):
    w = ui.w
    materials = []
    for name, shapes in PIPS:
        tex, mat = ui.take(2)
        w.objs.append({"localIdentifier": tex, "classID": 28, "className": "Texture2D", "version": 2, "texture": {
            "name": "Icon " + name, "width": 32, "height": 32, "wrap": "clamp", "mipMaps": False,
            "generate": {"kind": "icon", "shapes": shapes}}})
        w.objs.append({"localIdentifier": mat, "classID": 21, "className": "Material", "material": {
            "m_Name": "Icon " + name, "m_Shader": {"fileID": 1, "pathID": 434}, "m_ShaderKeywords": "", "m_LightmapFlags": 4,
            "m_CustomRenderQueue": -1, "stringTagMap": {"RenderType": "Transparent"}, "disabledShaderPasses": [],
            "m_SavedProperties": {"m_TexEnvs": {"_MainTex": {"m_Texture": w.ref(tex), "m_Scale": {"x": 1, "y": 1},
                                                             "m_Offset": {"x": 0, "y": 0}}}, "m_Floats": {}, "m_Colors": {}}}})
        materials.append(mat)
    return materials


def action_points(ui):
    """Each state icon of the bar gets its three looks, and the bar a frame that its count stretches."""
    w = ui.w
    materials = pip_materials(ui)
    row_go = w.owner(POINTS_ROW)
    row_tr = w.transform_of(row_go)
    for icon in w.field(POINTS_ROW, "items"):
        icon = icon['pathID']
        icon_tr = w.transform_of(w.owner(icon))
        looks = []
        for (name, _), material in zip(PIPS, materials):
            go, tr, filt, rend, quad, element = ui.take(6)
            w.gameobject(go, name, [tr, filt, rend, quad, element], layer=31)
            w.transform(tr, go, (0, 0, 0), father=icon_tr)
            w.child(icon_tr, tr)
            w.renderer(filt, rend, go, 0, material, shadows=0)
            w.behaviour(quad, go, ui.script("QuadMesh"), [
                {"name": "size", "type": "Vector2f", "fields": XY, "value": {"x": 24, "y": 24}},
                {"name": "uvRect", "type": "Rectf", "fields": RECT, "value": {"x": 0, "y": 0, "width": 1, "height": 1}}])
            w.behaviour(element, go, ui.script("UiElement"), [])
            looks.append(element)
        for field, element in zip(("normalVisual", "markAVisual", "markBVisual"), looks):
            w.set_field(icon, field, "PPtr<$UiElement>", w.ref(element))
    go, tr, filt, rend, frame, element = ui.take(6)
    w.gameobject(go, "Points frame", [tr, filt, rend, frame, element], layer=31)
    w.transform(tr, go, (0, 0, 0.5), father=row_tr)
    w.child(row_tr, tr)
    w.renderer(filt, rend, go, 0, PANEL, shadows=0)
    w.behaviour(frame, go, ui.script("NineSliceMesh"), [
        {"name": "size", "type": "Vector2f", "fields": XY, "value": {"x": 384, "y": 38}},
        {"name": "border", "type": "Vector2f", "fields": XY, "value": {"x": 10, "y": 10}},
        {"name": "uvRect", "type": "Rectf", "fields": RECT, "value": {"x": 0, "y": 0, "width": 1, "height": 1}}])
    w.behaviour(element, go, ui.script("UiElement"), [])
    w.set_field(POINTS_ROW, "background", "PPtr<$UiElement>", w.ref(element))
    w.set_field(POINTS_ROW, "backgroundPanel", "PPtr<$PanelMesh>", w.ref(frame))
    w.set_field(POINTS_ROW, "extraWidth", "float", 14)


def add(w, camera, speakers=()):
    """w: make_run_scene's SceneWriter; camera: the main camera, whose turn the world texts take; speakers:
    the transforms of other people who get a speech line of their own (identifiers from 2000200). Returns
    the speakers' lines by their transforms."""
    if not all(exists(w, i) for i in (WARDEN, WARDEN_CHARACTER, POINTS_ROW, camera)):
        return {}
    camera = w.owner(camera)
    ui = Ui(w, 500100)
    ui.next_script = 500000
    rot = w.field(w.transform_of(camera), 'm_LocalRotation')
    facing = tuple(rot[k] for k in "xyzw")
    table = interface_texts.add_entries(w.objs, [entry for _, entry, _ in PLATES])
    plates = [(name_plate(ui, table, person, entry, facing), character) for person, entry, character in PLATES
              if exists(w, person)]
    speech_line(ui, facing)
    others = Ui(w, 2000200)
    others.next_script = 2000050
    lines = {owner: speech_line(others, facing, owner) for owner in speakers}
    action_points(ui)
    # What the warden and the HUD say comes from the same table, through the scene's table front.
    interface_texts.add_lines(w.objs, ui.take(3)[0], ui.script("LocalizedTable"))
    talk = Ui(w, 800100)
    talk.next_script = 800000
    for plate, character in plates:
        speech_bubble(talk, plate, character)
    # The plates and bubbles go under the fog with the ground they stand over; the people themselves keep
    # out of it, since the battles read a concealed combatant's visibility.
    fogged = Ui(w, 960300)
    fogged.next_script = 960299
    for person, _, character in PLATES:
        if exists(w, person):
            go = w.owner(character)
            concealed = fogged.behaviour(go, "FogConcealed", [
                {"name": "combatant", "type": "PPtr<$Combatant>", "value": w.ref(character)},
                {"name": "labelsOnly", "type": "bool", "value": True, "align": True}])
            w.add_component(go, concealed)
    return lines
