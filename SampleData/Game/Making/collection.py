# The run's collection chest in the room the run starts in, which wants the run's three key items, and the
# HUD's panels it shows in the interface skin: what was just handed in (for a while, top left), what
# is still wanted (over the chest until the warden walks away), and the notice that the collection is
# complete. Handing the last one in completes the run; the mission's closing lasts a few seconds, then
# the run ends and the title comes back. Identifiers from 2300000 up (scripts first).
from interface_screens import Ui, GOLD, PANEL, XY, V3

KEY_ITEMS = [930122, 930126, 930130]
# The chest, in world coordinates: north-west of where a new run starts (31.5, 27.5), clear of the walks
# the run's cases take from there, and its panels' look.
CHEST_AT = (29.5, 0.5, 35.5)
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


def place_in_run(w, hub, mission, chest_body_mesh, chest_material):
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

    # The chest: its stand-in body, its panel two units over it.
    i = 2300400
    chest = i + 2
    w.gameobject(i, "Collection chest", [i + 1, chest])
    w.transform(i + 1, i, CHEST_AT, children=(i + 11,))
    w.behaviour(chest, i, ui.script("CollectionChest"), [
        {"name": "containerId", "type": "string", "value": "Collection", "align": True},
        {"name": "interactHeight", "type": "float", "value": 0.5},
        {"name": "wantedItems", "type": "vector", "element": {"type": "PPtr<$UniqueItem>"}, "value": [w.ref(k) for k in KEY_ITEMS]},
        {"name": "openRadius", "type": "float", "value": 3.0},
        {"name": "panelAnchor", "type": "PPtr<Transform>", "value": w.ref(i + 1)},
        {"name": "panelOffset", "type": "Vector3f", "fields": V3, "value": {"x": 0, "y": 2, "z": 0}}])
    w.gameobject(i + 10, "Body", [i + 11, i + 12, i + 13])
    w.transform(i + 11, i + 10, (0, -0.1, 0), i + 1)
    w.renderer(i + 12, i + 13, i + 10, chest_body_mesh, chest_material)
    # A key item's catalogue record is its own catalogue entry, which the wanted panel shows.
    for k in KEY_ITEMS:
        w.set_field(k, "dataObject", "PPtr<Object>", w.ref(k))
    w.set_field(mission, "transitionSeconds", "float", 3.0)
