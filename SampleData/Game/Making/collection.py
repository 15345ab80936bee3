# The run's collection chest in the room the run starts in, which wants the run's three key items, and the
# HUD's panels it shows in the interface skin: what was just handed in (for a while, top left), what
# is still wanted (over the chest until the warden walks away), and the notice that the collection is
# complete. Handing the last one in swings the chest's lid open and completes the run; the mission's
# closing lasts a few seconds, then the run ends and the title comes back. The chest is a planked box with
# iron bands and a domed lid hinged at its back, and sounds a chime as items are handed in and a creak as
# its lid swings. Identifiers from 2300000 up (scripts first).
import math
from interface_screens import Ui, GOLD, PANEL, XY, V3

KEY_ITEMS = [930122, 930126, 930130]
# The chest, in world coordinates: north-west of where a new run starts (31.5, 27.5), clear of the walks
# the run's cases take from there, turned to face it (its front is its local +z), and its panels' look.
CHEST_AT = (29.5, 0.5, 35.5)
FACING_SOUTH = (0, 1, 0, 0)
WIDTH, PADDING, HEADER, ROW = 300, 12, 30, 40
# The icons' material, whose texture each row's copy replaces.
ICON_MATERIAL = 70060


def panel(ui, name, pos, header, rows, seconds, hud_camera=0):
    """An item list panel under the HUD camera (2027): its frame, header and rows of icon and title."""
    w = ui.w
    beh = ui.take()
    go, tr = ui.node(name, 2027, pos, lambda go: [beh])
    frame = ui.frame(name + " frame", tr, (0, 0, 0.5), (WIDTH, 2 * PADDING + HEADER), PANEL, border=16)
    title = ui.text(name + " header", tr, (0, 0, 0), header, size=20, color=GOLD)
    icons, titles = [], []
    for k in range(rows):
        icons.append(ui.frame("%s icon %d" % (name, k), tr, (-WIDTH / 2 + PADDING + 18, 0, 0), (32, 32),
                              ICON_MATERIAL, border=0))
        titles.append(ui.text("%s title %d" % (name, k), tr, (-WIDTH / 2 + PADDING + 46, 0, 0), "", size=20, align=0))
    w.behaviour(beh, go, ui.script("ItemListPanel"), [
        {"name": "hudCamera", "type": "PPtr<$Camera>", "value": w.ref(hud_camera)},
        {"name": "frame", "type": "PPtr<$UiElement>", "value": w.ref(frame)},
        {"name": "header", "type": "PPtr<$TextLabel>", "value": w.ref(title)},
        {"name": "icons", "type": "vector", "element": {"type": "PPtr<$UiElement>"}, "value": [w.ref(i) for i in icons]},
        {"name": "titles", "type": "vector", "element": {"type": "PPtr<$TextLabel>"}, "value": [w.ref(t) for t in titles]},
        {"name": "padding", "type": "float", "value": PADDING}, {"name": "headerHeight", "type": "float", "value": HEADER},
        {"name": "rowHeight", "type": "float", "value": ROW}, {"name": "seconds", "type": "float", "value": seconds}])
    return beh


# The chest's art, in the chest's own space (its point half a unit over the floor): the body's box from the
# floor up to its rim, and the lid's domed profile from its hinge on the rim's back edge to the front.
WIDTH_X, DEPTH, RIM = 1.0, 0.7, 0.0
BAND_AT, BAND = 0.3, 0.06
LIP, DOME = 0.1, 0.14


def lid_profile(grow=0.0, steps=8):
    """The lid's side as (height, depth) points from the hinge, turning once round; grown outward for a band."""
    arc = [(LIP + grow + DOME * math.sin(math.pi * k / steps), DEPTH + grow - (DEPTH + 2 * grow) * k / steps)
           for k in range(1, steps)]
    return [(0, -grow), (0, DEPTH + grow), (LIP + grow, DEPTH + grow)] + arc + [(LIP + grow, -grow)]


def lid_piece(profile, width, x, sub):
    # An extrusion stands on its ground plane; turned a quarter about z its height runs along x and its
    # points' x down, so each point is given as (-height, depth).
    return {"generate": {"kind": "extrude", "points": [[-h, z] for h, z in profile], "height": width},
            "rotation": [0, 0, -90], "position": [x - width / 2, 0, 0], "subMesh": sub}


def chest_art(w, i):
    """The body's and the lid's meshes, the iron's material and the inside's, numbered from i."""
    body, lid, iron_texture, iron, inside_texture, inside = i, i + 1, i + 2, i + 3, i + 4, i + 5
    height = 0.5 + RIM
    box = lambda size, at, sub: {"generate": {"kind": "box", "size": size, "bevel": min(0.02, min(size) / 3),
                                              "bevelSegments": 1}, "position": at, "subMesh": sub}
    parts = [box([WIDTH_X, height, DEPTH], [0, -height / 2, 0], 0)]
    parts += [box([BAND, height + 0.01, DEPTH + 0.02], [x, -height / 2, 0], 1) for x in (-BAND_AT, BAND_AT)]
    # The lock plate under the lid's front edge, and the dark of the inside, seen with the lid open.
    parts.append(box([0.14, 0.16, 0.03], [0, -0.1, DEPTH / 2 + 0.01], 1))
    parts.append(box([WIDTH_X - 0.1, 0.01, DEPTH - 0.1], [0, RIM + 0.004, 0], 2))
    w.mesh(body, "Collection Chest Body", {"kind": "merge", "parts": parts})
    lid_parts = [lid_piece(lid_profile(), WIDTH_X, 0, 0)]
    lid_parts += [lid_piece(lid_profile(0.012), BAND, x, 1) for x in (-BAND_AT, BAND_AT)]
    lid_parts.append(box([0.1, 0.1, 0.03], [0, 0.03, DEPTH + 0.01], 1))
    w.mesh(lid, "Collection Chest Lid", {"kind": "merge", "parts": lid_parts})
    w.texture(iron_texture, "Chest Iron", {"kind": "flat", "color": "4a4c52"}, size=16)
    w.material(iron, "Chest Iron", iron_texture)
    w.texture(inside_texture, "Chest Inside", {"kind": "flat", "color": "24180f"}, size=16)
    w.material(inside, "Chest Inside", inside_texture)
    return body, lid, iron, inside


# The chest's sounds, generated into the run's resource file: the lid's creak as it swings open, its
# creak and thud as it falls shut, and a bright two-note chime, as of coins, as items are handed in.
def voice(wave, frequency, start, seconds, gain=1.0, sweep=None, attack=0.005, release=0.1, **filters):
    v = {"wave": wave, "frequency": frequency, "start": start, "seconds": seconds, "gain": gain,
         "envelope": {"attack": attack, "decay": seconds / 3, "sustain": 0.5, "release": min(release, seconds / 2)}}
    if sweep:
        v["sweepTo"] = sweep
    v.update(filters)
    return v


CLIPS = [("Chest open", 2300461, [voice("saw", 170, 0, 0.5, 0.8, sweep=260, attack=0.05, release=0.15, lowPass=1800),
                                  voice("noise", 1, 0, 0.5, 0.25, attack=0.05, lowPass=2500, highPass=600)]),
         ("Chest close", 2300462, [voice("saw", 250, 0, 0.3, 0.7, sweep=160, attack=0.03, lowPass=1500),
                                   voice("sine", 95, 0.28, 0.25, 1.0, sweep=45, release=0.2),
                                   voice("noise", 1, 0.28, 0.12, 0.6, lowPass=500)]),
         ("Chest hand-in", 2300463, [voice("sine", 1319, 0, 0.1, 0.8, release=0.03),
                                     voice("sine", 1760, 0.08, 0.45, 1.0, release=0.3),
                                     voice("triangle", 3520, 0.08, 0.3, 0.3, release=0.2)])]


def chest_sounds(w):
    for k, (name, i, voices) in enumerate(CLIPS):
        w.objs.append({"localIdentifier": i, "classID": 83, "className": "AudioClip", "version": 1, "sound": {
            "m_Name": name, "m_LoadType": 0, "m_PreloadAudioData": True, "resource": "run.resS",
            "synth": {"voices": voices, "rate": 48000, "level": 0.7, "seed": 2300 + k}, "format": "wav"}})
    return [i for _, i, _ in CLIPS]


def place_in_run(w, hub, mission, chest_material):
    ui = Ui(w, 2300100)
    ui.next_script = 2300000
    rows = len(KEY_ITEMS)
    handed = panel(ui, "Handed in", (-390, 150, 2.5), "HANDED IN", rows, 5.0)
    ui.next = 2300200
    wanted = panel(ui, "Still wanted", (0, 0, 2.5), "STILL WANTED", rows, 0.0, hud_camera=2028)
    ui.next = 2300300
    notice = panel(ui, "Collection complete", (0, 240, 2.5), "THE COLLECTION IS COMPLETE", 0, 5.0)
    for field, value in (("handedInPanel", handed), ("wantedPanel", wanted), ("completeNotice", notice)):
        w.set_field(hub, field, "PPtr<$ItemListPanel>", w.ref(value))

    # The chest: its body, its lid turning about its hinge, its sounds' source (heard at full strength
    # wherever the camera hangs, as the world's other sounds are), and its panel two units over it.
    i = 2300400
    chest, source = i + 2, i + 3
    body_mesh, lid_mesh, iron, inside = chest_art(w, 2300450)
    open_clip, close_clip, hand_in_clip = chest_sounds(w)
    w.gameobject(i, "Collection chest", [i + 1, chest, source])
    w.transform(i + 1, i, CHEST_AT, children=(i + 11, i + 21), rot=FACING_SOUTH)
    w.objs.append({"localIdentifier": source, "classID": 82, "className": "AudioSource", "audioSource": {
        "m_GameObject": w.ref(i), "m_Enabled": 1, "m_audioClip": w.ref(0), "m_PlayOnAwake": False, "Loop": False,
        "panLevelCustomCurve": {"m_Curve": [{"time": 0, "value": 0, "inSlope": 0, "outSlope": 0}],
                                "m_PreInfinity": 2, "m_PostInfinity": 2}}})
    w.behaviour(chest, i, ui.script("CollectionChest"), [
        {"name": "containerId", "type": "string", "value": "Collection", "align": True},
        {"name": "interactHeight", "type": "float", "value": 0.5},
        {"name": "lids", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": [w.ref(i + 21)]},
        {"name": "closedAngles", "type": "vector", "element": {"type": "Vector3f", "fields": V3},
         "value": [{"x": 0, "y": 0, "z": 0}]},
        {"name": "openAngles", "type": "vector", "element": {"type": "Vector3f", "fields": V3},
         "value": [{"x": -100, "y": 0, "z": 0}]},
        {"name": "lidDuration", "type": "float", "value": 0.6},
        {"name": "audioSource", "type": "PPtr<$AudioSource>", "value": w.ref(source)},
        {"name": "openClip", "type": "PPtr<$AudioClip>", "value": w.ref(open_clip)},
        {"name": "closeClip", "type": "PPtr<$AudioClip>", "value": w.ref(close_clip)},
        {"name": "handInClip", "type": "PPtr<$AudioClip>", "value": w.ref(hand_in_clip)},
        {"name": "wantedItems", "type": "vector", "element": {"type": "PPtr<$UniqueItem>"}, "value": [w.ref(k) for k in KEY_ITEMS]},
        {"name": "openRadius", "type": "float", "value": 3.0},
        {"name": "panelAnchor", "type": "PPtr<Transform>", "value": w.ref(i + 1)},
        {"name": "panelOffset", "type": "Vector3f", "fields": V3, "value": {"x": 0, "y": 2, "z": 0}}])
    w.gameobject(i + 10, "Body", [i + 11, i + 12, i + 13])
    w.transform(i + 11, i + 10, (0, 0, 0), i + 1)
    w.renderer(i + 12, i + 13, i + 10, body_mesh, chest_material)
    w.field(i + 13, 'm_Materials').extend([w.ref(iron), w.ref(inside)])
    # The lid's point is its hinge, on the body's rim at its back.
    w.gameobject(i + 20, "Lid", [i + 21, i + 22, i + 23])
    w.transform(i + 21, i + 20, (0, RIM, -DEPTH / 2), i + 1)
    w.renderer(i + 22, i + 23, i + 20, lid_mesh, chest_material)
    w.field(i + 23, 'm_Materials').append(w.ref(iron))
    # A key item's catalogue record is its own catalogue entry, which the wanted panel shows.
    for k in KEY_ITEMS:
        w.set_field(k, "dataObject", "PPtr<Object>", w.ref(k))
    w.set_field(mission, "transitionSeconds", "float", 3.0)
