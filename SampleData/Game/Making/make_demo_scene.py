# The demonstration scene's art and sound, laid over its play: a lit floor and walls with the sun and its
# shadows, the warden and the people in the characters' prefabs (people() below) and a stand-in body for the
# chest, the interface drawn with the game's skin (panels behind the screens and buttons, text in the
# skin's font), music throughout, footsteps while the warden walks, a click on every button the demonstration
# taps and a chime as the chest's and the trader's screens open and close.
# It writes the description from its base (Bases/demo.json, the play): what it adds lives in 5000..5999
# and 7000..7999, and what the base holds there is dropped (the ground's navigation, merged in by the
# build, holds 6000 up).
#   python3 SampleData/Game/Making/make_demo_scene.py SampleData/Game/Bases/demo.json <out>/demo.json   (from the repository root)
import json, copy, sys
ours = lambda i: 5000 <= i < 6000 or 7000 <= i < 8000 or 20000 <= i < 20200
path, out = sys.argv[1], sys.argv[2]
d = json.load(open(path))
objs = [o for o in d['objects'] if 'includeObjects' not in o and 'prefab' not in o and not ours(o.get('localIdentifier', 0))]
d['objects'] = objs
sample = json.load(open('SampleData/level0.json'))
S = {o.get('localIdentifier'): o for o in sample['objects']}
ids = {o.get('localIdentifier'): o for o in objs}

def F(o, name):
    for x in o['fields']:
        if x['name'] == name: return x
# What an earlier run added is dropped from the lists of what was there.
mine = lambda r: ours(r['pathID'])
for o in objs:
    if o.get('className') == 'Transform': F(o, 'm_Children')['value'] = [c for c in F(o, 'm_Children')['value'] if not mine(c)]
    if o.get('className') == 'GameObject': F(o, 'm_Component')['value'] = [c for c in F(o, 'm_Component')['value'] if not mine(c['component'])]
def set_field(o, field):
    old = F(o, field['name'])
    if old: o['fields'][o['fields'].index(old)] = field
    else: o['fields'].append(field)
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
    if father:
        kids = F(ids[father] if father in ids else next(o for o in objs if o.get('localIdentifier') == father), 'm_Children')['value']
        if ref(i) not in kids: kids.append(ref(i))
def behaviour(i, go, scr, fields):
    objs.append({"localIdentifier": i, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)}, {"name": "m_Enabled", "type": "UInt8", "align": True, "value": 1},
        {"name": "m_Script", "type": "PPtr<MonoScript>", "value": ref(scr)}, {"name": "m_Name", "type": "string", "align": True, "value": ""}] + fields})
def add_component(go, comp):
    comps = F(ids[go], 'm_Component')['value']
    if {"component": ref(comp)} not in comps: comps.append({"component": ref(comp)})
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
def mesh_renderer(rend, go, mat, shadows=1):
    r = copy.deepcopy(S[104]); r['localIdentifier'] = rend
    F(r, 'm_GameObject')['value'] = ref(go); F(r, 'm_Materials')['value'] = [ref(mat)]
    F(r, 'm_CastShadows')['value'] = shadows
    objs.append(r)
def renderer(filt, rend, go, m, mat, shadows=1):
    objs.append({"localIdentifier": filt, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)}, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": ref(m)}]})
    mesh_renderer(rend, go, mat, shadows)
def clip(i, name, synth):
    objs.append({"localIdentifier": i, "classID": 83, "className": "AudioClip", "version": 1, "sound": {
        "m_Name": name, "m_LoadType": 0, "m_PreloadAudioData": True, "resource": "demo.resS",
        "synth": dict(synth, rate=48000), "format": "wav"}})
def audio_source(i, go):
    objs.append({"localIdentifier": i, "classID": 82, "className": "AudioSource", "version": 4, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)}, {"name": "m_Enabled", "type": "UInt8", "align": True, "value": 1},
        {"name": "m_audioClip", "type": "PPtr<AudioClip>", "value": ref(0)}, {"name": "m_Pitch", "type": "float", "value": 1.0}]})
    add_component(go, i)
scripts = {o['localIdentifier']: F(o, 'm_Name')['value'] for o in objs if o.get('className') == 'MonoScript'}
def behaviours(name):
    return [o for o in objs if o.get('className') == 'MonoBehaviour' and scripts.get(F(o, 'm_Script')['value']['pathID']) == name]
def owner(o): return F(o, 'm_GameObject')['value']['pathID']
def transform_of(go): return F(ids[go], 'm_Component')['value'][0]['component']['pathID']

# Art: ground, walls and stand-in bodies, lit by the shared lit shader.
texture(5000, "Flagstones", size=512, gen={"kind": "cellular", "cells": 40, "mode": "edges", "from": "3c3a34", "to": "8c8474", "seed": 4})
texture(5001, "Harbour Bricks", {"kind": "bricks", "rows": 8, "columns": 4, "seed": 2})
texture(5002, "Warden Cloth", {"kind": "flat", "color": "3a6ea8"})
texture(5003, "Townsfolk Cloth", {"kind": "flat", "color": "b89a6a"})
texture(5005, "Chest Planks", {"kind": "planks", "planks": 4, "seed": 5})
material(5010, "Flagstones", 5000, 6)
material(5011, "Harbour Bricks", 5001, 1)
material(5012, "Warden Cloth", 5002)
material(5013, "Townsfolk Cloth", 5003)
material(5015, "Chest Planks", 5005)
mesh(5020, "Yard Floor", {"kind": "plane", "size": [24, 24], "segments": [4, 4]})
mesh(5021, "Yard Walls", {"kind": "wall", "points": [[-12, -12], [12, -12], [12, 12], [-12, 12]], "closed": True,
                          "thickness": 0.5, "height": 3})
mesh(5023, "Body", {"kind": "capsule", "radius": 0.35, "height": 1.8, "segments": 16, "rings": 4})
mesh(5025, "Box", {"kind": "box", "size": [1, 0.8, 0.7], "bevel": 0.05, "bevelSegments": 1})

gameobject(5100, "Yard floor", [5101, 5102, 5103])
transform(5101, 5100, (0, 0, 0))
renderer(5102, 5103, 5100, 5020, 5010, 0)
gameobject(5110, "Yard walls", [5111, 5112, 5113])
transform(5111, 5110, (0, 0, 0))
renderer(5112, 5113, 5110, 5021, 5011)

# Sun with shadows, and the ambient light the lit shader adds.
sun = copy.deepcopy(S[522]); sun['localIdentifier'] = 5302
F(sun, 'm_GameObject')['value'] = ref(5300)
F(sun, 'm_Intensity')['value'] = 1.0
F(sun, 'm_Color')['value'] = {"r": 1, "g": 0.95, "b": 0.85, "a": 1}
gameobject(5300, "Sun", [5301, 5302])
transform(5301, 5300, (0, 30, 0), 0, (), (0.4082179, 0.2345697, -0.1093817, 0.8754261))
objs.append(sun)
rs = copy.deepcopy(S[560]); rs['localIdentifier'] = 5310
F(rs, 'm_Fog')['value'] = False
# A low fill from above: the sun lights the floor and its shadows keep 40 % of it, so the ambient light
# only lifts the shadows off black; seen from the orthographic camera the lit floor stays mid-bright.
F(rs, 'm_AmbientSkyColor')['value'] = {"r": 0.147, "g": 0.147, "b": 0.179, "a": 1}
objs.append(rs)

# A stand-in body for the chest: (owner's transform, mesh, material, height above).
def body(i, owner_tr, m, mat, y):
    go = owner(ids[owner_tr])
    gameobject(i, "Body", [i + 1, i + 2, i + 3])
    transform(i + 1, i, (0, y, 0), owner_tr)
    renderer(i + 2, i + 3, i, m, mat)
body(5440, 2751, 5025, 5015, -0.1)  # chest
# The sun is the characters' shadow light; the yard walls' shadows are baked by the writer.
def characters_light():
    from characters import light_for_characters
    light_for_characters(objs, 5300, (-12, -12, 48, 48, 0.5))
characters_light()
# The people wear the characters' prefabs: (prefab, the character's transform, its copy's first number).
def people():
    from characters import wear
    for kind, owner_tr, number in (("warden", 2131, 1000000), ("questgiver", 2761, 1100000), ("trader", 2771, 1200000)):
        wear(objs, kind, owner_tr, number, "demo.resS")
people()

# The camera's narrower view frames the yard's middle, so the warden and the people fill the frame.
F(ids[2025], 'field of view')['value'] = 30

# The interface in the game's skin: text in its font, panels behind the screens and the HUD's buttons.
objs.append({"includeObjects": "GameInterface"})
d['externals'] = [{"path": "sharedassets0.assets"}]
BODY_FONT = 70012
skin = {o['localIdentifier']: o for o in json.load(open('SampleData/Game/Interface/interface.json'))['objects']}
def skin_material(i, of):
    m = copy.deepcopy(skin[of]); m['localIdentifier'] = i
    m['material']['m_Shader'] = ref(20, 1)
    objs.append(m)
    return i
BODY_TEXT, PANEL, BUTTON = skin_material(5050, 70014), skin_material(5051, 70040), skin_material(5052, 70041)
for t in behaviours('BitmapText'):
    if F(t, 'font'): F(t, 'font')['value'] = ref(BODY_FONT)
# The screens are the interface camera's: everything under it on its layer.
def hud_layer(tr):
    go = ids[owner(ids[tr])]
    if F(go, 'm_Layer')['value'] == 0: F(go, 'm_Layer')['value'] = 30
    for c in F(ids[tr], 'm_Children')['value']: hud_layer(c['pathID'])
for c in F(ids[2027], 'm_Children')['value']: hud_layer(c['pathID'])
filtered = {owner(o) for o in objs if o.get('className') == 'MeshFilter'}
rendered = {owner(o) for o in objs if o.get('className') == 'MeshRenderer'}
texts = {owner(o) for o in behaviours('BitmapText')}
next_id = [5600]
def new_id():
    next_id[0] += 1
    return next_id[0]
for go in sorted(filtered - rendered):
    rid = new_id()
    mesh_renderer(rid, go, BODY_TEXT if go in texts else PANEL, 0)
    add_component(go, rid)
# The screens' layout at 1136 x 640, in front of the HUD (the interface camera sees 0..10 ahead of it):
# the chest's transfer, the dialogue's choice and the trade, each centred in the view. A button's or slot's
# visual of an earlier run is let go first, so that the panels below are made again.
SCREEN_ROOTS = (2800, 3100, 1769)
def lay_out_screens():
    def at(go, x, y, z=0.0):
        F(ids[transform_of(go)], 'm_LocalPosition')['value'] = {"x": x, "y": y, "z": z}
    def size(go, w, h, script=('UiButton', 'InventorySlot', 'UiTouchPanel')):
        for b in objs:
            if b.get('className') == 'MonoBehaviour' and owner(b) == go and scripts.get(F(b, 'm_Script')['value']['pathID']) in script:
                F(b, 'width')['value'], F(b, 'height')['value'] = w, h
    for b in behaviours('UiButton') + behaviours('InventorySlot'):
        v = F(b, 'visual')
        if v and ours(v['value']['pathID']): v['value'] = ref(0)
    # Nothing nearer than the camera's near plane (z 0) is drawn: the screens' nearest texts stand at 0.1.
    for go in SCREEN_ROOTS:
        at(go, 0, 0, 0.2)
    # The transfer: the chest's items on the left, the warden's on the right, three to a page.
    size(2800, 760, 480)
    at(2810, 0, 200); at(2815, 0, -200); at(2805, 290, -200); size(2805, 120, 44)
    for pane, x, kids in ((2820, -180, (2830, 2835, 2840, 2860, 2865)), (2870, 180, (2880, 2885, 2890, 2910, 2915))):
        at(pane, x, 150)
        for k, slot in enumerate(kids[:3]):
            at(slot, 0, -56 - 56 * k); size(slot, 280, 48)
        at(kids[3], -70, -230); at(kids[4], 70, -230)
        for b in kids[3:]: size(b, 60, 40)
    # The choice: its title, the message and the options under it, each text nearer than its frame.
    size(3100, 640, 420)
    at(3105, 0, 150)
    F(ids[transform_of(3125)], 'm_LocalPosition')['value']['z'] = 0.3
    at(3115, 0, 0, 0.2); at(3120, 0, 0, -0.1)
    for option, caption in ((3140, 3150), (3160, 3170), (3180, 3190)):
        at(caption, 0, 0, -0.1)
    set_field(ids[3103], {"name": "optionOffset", "type": "Vector3f", "fields": V3, "value": {"x": 90, "y": -160, "z": 0}})
    for visual in (3143, 3163, 3183):
        set_field(ids[visual], {"name": "margin", "type": "float", "value": 18})
    # The trader's dialogue has two options: the third button would stand empty under them.
    F(ids[3103], 'optionButtons')['value'] = [ref(3142), ref(3162)]
    F(ids[3180], 'm_IsActive')['value'] = False
    # The trade: what the warden has and the trader's wares above, what each side gives below, the deal's
    # bar, the load and the buttons at its foot. It stands 40 above the middle, so that its frame ends above
    # the HUD's buttons (from 80 above the view's foot) instead of reaching over them.
    size(1769, 1040, 500)
    at(1769, 0, 40, 0.2)
    at(1752, 0, 205); at(1756, 0, -160); at(1760, -300, -200)
    at(1764, -150, -125)
    set_field(ids[1767], {"name": "size", "type": "Vector2f", "fields": V3[:2], "value": {"x": 300, "y": 18}})
    at(1749, 170, -200); size(1749, 140, 44); at(4955, 360, -200); size(4955, 140, 44)
    rows = [(1695, -260, 130, (1681, 1685), 1689, 1692), (1710, 260, 130, (1700, 4980), 1704, 1707),
            (1729, -260, -30, (1715, 1719), 1723, 1726), (1744, 260, -30, (1734, 4984), 1738, 1741)]
    for label, x, y, slots, previous, following in rows:
        at(label, x, y - 50)
        for k, slot in enumerate(slots):
            at(slot, x - 70 + 140 * k, y); size(slot, 130, 44)
        at(previous, x - 200, y); at(following, x + 200, y)
        size(previous, 44, 44); size(following, 44, 44)
lay_out_screens()

template = next(o for o in behaviours('NineSliceMesh'))
nine_script = F(template, 'm_Script')['value']['pathID']
def panel(go, father, size, mat, z=1):
    tr, filt, rend, nine = new_id(), new_id(), new_id(), new_id()
    # Drawn by the interface's camera: the layer of what it backs.
    gameobject(go, "Panel", [tr, filt, rend, nine], F(ids[owner(ids[father])], 'm_Layer')['value'])
    transform(tr, go, (0, 0, z), father)
    objs.append({"localIdentifier": filt, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)}, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": ref(0)}]})
    mesh_renderer(rend, go, mat, 0)
    n = copy.deepcopy(template); n['localIdentifier'] = nine
    F(n, 'm_GameObject')['value'] = ref(go)
    F(n, 'size')['value'] = {"x": size[0], "y": size[1]}
    objs.append(n)
pid = 5500
for p in behaviours('UiTouchPanel'):
    if F(p, 'passThrough')['value']: continue
    panel(pid, transform_of(owner(p)), (F(p, 'width')['value'], F(p, 'height')['value']), PANEL)
    pid += 1
for b in behaviours('UiButton'):
    if F(b, 'visual') and F(b, 'visual')['value']['pathID'] != 0: continue
    panel(pid, transform_of(owner(b)), (F(b, 'width')['value'], F(b, 'height')['value']), BUTTON, 0.5)
    pid += 1

# The screens shown as the game's are: hidden on the hidden layer until the navigator opens the page of
# their name, and back on the hub's page (none of them) when they close. A screen's show reaches every
# part through its root, a container: frames and texts carry an element, a container stands first on a
# pane that holds slots, a plain button shows its frame and caption through a caption visual, a slot its
# item's name. Identifiers from 7000.
def screens_in_view():
    ids.update({o['localIdentifier']: o for o in objs if 'localIdentifier' in o})
    by_name = {name: i for i, name in scripts.items()}
    def script_id(i, name):
        if name not in by_name:
            script(i, name); scripts[i] = name; by_name[name] = i
        return by_name[name]
    # Scripts are stored before what uses them: below the screens' own identifiers.
    CONTAINER, NAVIGATOR = script_id(5990, "UiContainer"), script_id(5991, "UiPageNavigator")
    LINK, CAPTION = script_id(5992, "UiVisualLink"), script_id(5993, "UiIconCaption")
    CAPTION_VISUAL, ELEMENT = script_id(5994, "UiCaptionButtonVisual"), script_id(5995, "UiElement")
    TEXT, LABEL = by_name['BitmapText'], script_id(5996, "TextLabel")
    element_kinds = {'UiElement', 'UiContainer', 'TextLabel', 'UiButton', 'InventorySlot', 'UiTouchPanel',
                     'UiVisualLink', 'UiIconCaption'}
    def sync(): ids.update({o['localIdentifier']: o for o in objs if 'localIdentifier' in o})
    nid = [7100]
    def new():
        nid[0] += 1
        return nid[0]
    def comps(go): return [c['component']['pathID'] for c in F(ids[go], 'm_Component')['value']]
    def kind(c):
        o = ids.get(c)
        return scripts.get(F(o, 'm_Script')['value']['pathID']) if o and o.get('className') == 'MonoBehaviour' else None
    def first_element(go): return next((c for c in comps(go) if kind(c) in element_kinds), None)
    def children(go): return [owner(ids[c['pathID']]) for c in F(ids[transform_of(go)], 'm_Children')['value']]
    def of_kind(go, name): return next((ids[c] for c in comps(go) if kind(c) == name), None)
    def color(r, g, b, a=1):
        return {"name": "color", "type": "ColorRGBA", "fields": [{"name": n, "type": "float"} for n in "rgba"],
                "value": {"r": r, "g": g, "b": b, "a": a}}
    def text_part(father, name, text, glyph, z, layer, tint=(1, 1, 1)):
        go, tr, filt, rend, bt, label = new(), new(), new(), new(), new(), new()
        gameobject(go, name, [tr, filt, rend, bt, label], layer)
        transform(tr, go, (0, 0, z), transform_of(father))
        objs.append({"localIdentifier": filt, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [
            {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)}, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": ref(0)}]})
        mesh_renderer(rend, go, BODY_TEXT, 0)
        behaviour(bt, go, TEXT, [
            {"name": "glyphSize", "type": "float", "value": glyph}, {"name": "lineHeight", "type": "float", "value": glyph * 1.2},
            {"name": "wordGap", "type": "float", "value": glyph * 0.3}, {"name": "verticalAlignment", "type": "int", "value": 1},
            {"name": "horizontalAlignment", "type": "int", "value": 1},
            {"name": "font", "type": "PPtr<$BitmapFont>", "value": ref(BODY_FONT)},
            {"name": "text", "type": "string", "value": text, "align": True}, color(*tint)])
        behaviour(label, go, LABEL, [])
        sync()
        return go, bt, label
    def frame_part(father, w, h, z, layer, mat):
        go, tr, filt, rend, nine, link = new(), new(), new(), new(), new(), new()
        gameobject(go, "Frame", [tr, filt, rend, nine, link], layer)
        transform(tr, go, (0, 0, z), transform_of(father))
        objs.append({"localIdentifier": filt, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [
            {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)}, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": ref(0)}]})
        mesh_renderer(rend, go, mat, 0)
        n = copy.deepcopy(template); n['localIdentifier'] = nine
        F(n, 'm_GameObject')['value'] = ref(go)
        F(n, 'size')['value'] = {"x": w, "y": h}
        objs.append(n)
        behaviour(link, go, LINK, [])
        sync()
        return go, nine, link

    # The HUD's own buttons read what they open.
    for go, caption in ((2386, "INVENTORY"), (2389, "STATS"), (2392, "END TURN")):
        text_part(go, "Caption", caption, 18, -0.2, 30)

    captions = {2805: "CLOSE", 4955: "CLOSE", 1749: "TRADE"}
    # The trade's texts came without a mesh to draw into, or a font.
    for t in behaviours('BitmapText'):
        go = owner(t)
        set_field(t, {"name": "font", "type": "PPtr<$BitmapFont>", "value": ref(BODY_FONT)})
        if not any(ids.get(c, {}).get('className') == 'MeshFilter' for c in comps(go)):
            filt, rend = new(), new()
            objs.append({"localIdentifier": filt, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [
                {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)}, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": ref(0)}]})
            mesh_renderer(rend, go, BODY_TEXT, 0)
            add_component(go, filt); add_component(go, rend); sync()
    for root in SCREEN_ROOTS:
        tree, todo = [], [root]
        while todo:
            go = todo.pop(); tree.append(go); todo += children(go)
        for go in tree:
            b = of_kind(go, 'UiButton')
            slot = of_kind(go, 'InventorySlot')
            if b and not (F(b, 'visual') and F(b, 'visual')['value']['pathID']):
                # The frame the panel pass gave it becomes the visual's background, with a caption over it.
                frame = next(c for c in children(go) if F(ids[c], 'm_Name')['value'] == "Panel")
                link = new(); behaviour(link, frame, LINK, []); add_component(frame, link); sync()
                F(ids[transform_of(frame)], 'm_LocalPosition')['value']['z'] = 0.2
                name = F(ids[go], 'm_Name')['value']
                text = captions.get(go, "<" if name.endswith("Previous") else ">")
                _, bt, label = text_part(go, "Caption", text, 20, 0, 31)
                visual = new()
                behaviour(visual, go, CAPTION_VISUAL, [
                    {"name": "background", "type": "PPtr<$UiVisualLink>", "value": ref(link)},
                    {"name": "caption", "type": "PPtr<$TextLabel>", "value": ref(label)},
                    {"name": "frame", "type": "PPtr<$PanelMesh>", "value": ref(next(c for c in comps(frame) if kind(c) == 'NineSliceMesh'))},
                    {"name": "captionText", "type": "PPtr<$BitmapText>", "value": ref(bt)},
                    {"name": "margin", "type": "float", "value": 12}])
                add_component(go, visual); sync()
                set_field(b, {"name": "visual", "type": "PPtr<$UiButtonVisual>", "value": ref(visual)})
            if slot:
                # A slot: a frame behind the item's name.
                w, h = F(slot, 'width')['value'], F(slot, 'height')['value']
                _, _, link = frame_part(go, w, h, 0.2, 31, BUTTON)
                name_go, _, label = text_part(go, "Name", "", 18, 0, 31)
                caption = new()
                behaviour(caption, name_go, CAPTION, [{"name": "caption", "type": "PPtr<$TextLabel>", "value": ref(label)}])
                add_component(name_go, caption); sync()
                visual = ids[F(slot, 'visual')['value']['pathID']]
                set_field(visual, {"name": "background", "type": "PPtr<$UiVisualLink>", "value": ref(link)})
                set_field(visual, {"name": "nameCaption", "type": "PPtr<$UiIconCaption>", "value": ref(caption)})
        for go in tree:
            kids = children(go)
            first = first_element(go)
            if first is None:
                e = new(); behaviour(e, go, ELEMENT, []); add_component(go, e); sync()
            elif kids and kind(first) in ('UiElement', 'TextLabel'):
                # A root, an anchor or a pane's label holding its slots: a container stands first, where the
                # show of the element above finds it, and takes the rest of the object along.
                e = new(); behaviour(e, go, CONTAINER, [])
                pairs = F(ids[go], 'm_Component')['value']
                pairs.insert(1, {"component": ref(e)}); sync()
                if go == root:
                    screen = next(ids[c] for c in comps(go) if kind(c) in ('TransferScreen', 'ChoiceScreen', 'TradeScreen'))
                    F(screen, 'root')['value'] = ref(e)
            if F(ids[go], 'm_Name')['value'] == "Panel" and not of_kind(go, 'UiVisualLink'):
                # A screen's backdrop, nearer than the HUD's captions.
                F(ids[transform_of(go)], 'm_LocalPosition')['value']['z'] = 0.4
        # Hidden until opened.
        def hide(go):
            F(ids[go], 'm_Layer')['value'] = 31
            for c in children(go): hide(c)
        hide(root)

    # The navigator: the hub's page shows no screen, each screen's page its own.
    screens = [2803, 3103, 1772]
    nav_go, nav_tr, nav = 7010, 7011, 7012
    gameobject(nav_go, "Screens", [nav_tr, nav], 30)
    transform(nav_tr, nav_go, (0, 0, 0), 2027)
    behaviour(nav, nav_go, NAVIGATOR, [
        {"name": "root", "type": "PPtr<$UiElement>", "value": ref(0)},
        {"name": "panels", "type": "vector", "element": {"type": "PPtr<$UiPanel>"}, "value": [ref(s) for s in screens]},
        {"name": "pages", "type": "vector", "element": {"type": "UiPage", "fields": [{"name": "name", "type": "string"}, {"name": "panelIndices", "type": "vector", "element": {"type": "int"}}]},
         "value": [{"name": "Hud", "panelIndices": []}, {"name": "Transfer", "panelIndices": [0]},
                   {"name": "Choice", "panelIndices": [1]}, {"name": "Trade", "panelIndices": [2]}]},
        {"name": "openOnStart", "type": "bool", "value": True, "align": True}, {"name": "startPage", "type": "int", "value": 0}])
    for s in screens + [2466]:
        set_field(ids[s], {"name": "navigator", "type": "PPtr<$UiPageNavigator>", "value": ref(nav)})
screens_in_view()

# Sound: footsteps on the warden's walk and a click on each button tapped.
clip(5200, "Step", {"preset": "footstep", "seed": 8})
clip(5201, "Click", {"preset": "click", "seed": 1})
script(5210, "CharacterSoundSet")
script(5211, "UiSoundBinder")
warden = 2130
voice = next(o['localIdentifier'] for o in objs if o.get('className') == 'AudioSource' and owner(o) == warden)
audio_source(5220, warden)
behaviour(5221, warden, 5210, [
    {"name": "voiceSource", "type": "PPtr<$AudioSource>", "value": ref(voice)},
    {"name": "stepSource", "type": "PPtr<$AudioSource>", "value": ref(5220)},
    {"name": "stepClips", "type": "vector", "element": {"type": "PPtr<$AudioClip>"}, "align": True, "value": [ref(5200)]}])
add_component(warden, 5221)
set_field(next(a for a in behaviours('CharacterAnimator') if owner(a) == warden),
          {"name": "sounds", "type": "PPtr<$CharacterSoundSet>", "value": ref(5221)})
gameobject(5230, "Interface sounds", [5231, 5232, 5233, 5234])
transform(5231, 5230, (0, 0, 0))
for i in (5232, 5233):
    objs.append({"localIdentifier": i, "classID": 82, "className": "AudioSource", "version": 4, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(5230)}, {"name": "m_Enabled", "type": "UInt8", "align": True, "value": 1},
        {"name": "m_audioClip", "type": "PPtr<AudioClip>", "value": ref(0)}, {"name": "m_Pitch", "type": "float", "value": 1.0}]})
buttons = [ref(b['localIdentifier']) for b in behaviours('UiButton') + behaviours('InventorySlot')]
behaviour(5234, 5230, 5211, [
    {"name": "sources", "type": "vector", "element": {"type": "PPtr<$AudioSource>"}, "value": [ref(5232), ref(5233)]},
    {"name": "buttonBindings", "type": "vector", "element": {"type": "ButtonSoundBinding", "fields": [
        {"name": "pressClip", "type": "PPtr<$AudioClip>"}, {"name": "clickClip", "type": "PPtr<$AudioClip>"},
        {"name": "buttons", "type": "vector", "element": {"type": "PPtr<$UiButton>"}}]},
     "value": [{"pressClip": ref(0), "clickClip": ref(5201), "buttons": buttons}]},
    {"name": "pressButtonBindings", "type": "vector", "element": {"type": "PressButtonSoundBinding", "fields": [
        {"name": "clip", "type": "PPtr<$AudioClip>"}, {"name": "buttons", "type": "vector", "element": {"type": "PPtr<$UiPressButton>"}}]}, "value": []},
    {"name": "screenBindings", "type": "vector", "element": {"type": "ScreenSoundBinding", "fields": [
        {"name": "openClip", "type": "PPtr<$AudioClip>"}, {"name": "closeClip", "type": "PPtr<$AudioClip>"},
        {"name": "screens", "type": "vector", "element": {"type": "PPtr<$UiScreen>"}}]},
     "value": [{"openClip": ref(5203), "closeClip": ref(5204), "screens": [ref(2803), ref(1772)]}]}])
# The chest's and the trader's screens chime as they open and close, as the game's do.
clip(5203, "Screen open", {"preset": "chime", "seed": 13})
clip(5204, "Screen close", {"preset": "chime", "seed": 14})
# Music under the whole demonstration, looped from its first frame. What plays on awake waits for a
# listener: the warden hears the scene, so his own steps keep their level and the music, flat, plays on.
objs.append({"localIdentifier": 5243, "classID": 81, "className": "AudioListener", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(warden)},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": True}]})
add_component(warden, 5243)
clip(5202, "Demonstration theme", {"music": {"tempo": 96, "bars": 4, "chords": ["Am", "F", "C", "G"], "bass": True,
                                             "drums": True, "pad": True}, "level": 0.5})
gameobject(5240, "Music", [5241, 5242])
transform(5241, 5240, (0, 0, 0))
objs.append({"localIdentifier": 5242, "classID": 82, "className": "AudioSource", "audioSource": {
    "m_GameObject": ref(5240), "m_Enabled": 1, "m_audioClip": ref(5202), "m_PlayOnAwake": True, "Loop": True,
    "panLevelCustomCurve": {"m_Curve": [{"time": 0, "value": 0, "inSlope": 0, "outSlope": 0}], "m_PreInfinity": 2,
                            "m_PostInfinity": 2}}})

# The music plays through the game mixer's music group, the footsteps through its effects group, the clicks
# and chimes through its interface group (mixing.py).
__import__('mixing').route(objs)

with __import__('written').Written(out) as o:
    o.write('{"externals": [{"path": "sharedassets0.assets"}], "objects": [\n')
    o.write(',\n'.join('  ' + json.dumps(x) for x in objs))
    o.write('\n]}\n')
