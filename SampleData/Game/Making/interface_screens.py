# The run's screens beyond the inventory, laid out at 1136 x 640 in the interface skin under the HUD camera:
# the character sheet, the map, the exchange and the help pages, each a page of a page navigator that the hub hands the view back to when
# they close, and the HUD's fourth button, which opens the character sheet. The HUD buttons keep to the
# view's bottom corners through edge anchors, so a 4:3 screen still shows them whole.
# make_run_scene.py calls build() with its own writers; everything here takes identifiers from 40000 up (the
# skin's own objects, which the scenes include, from 40000 to 40009).

import copy

BODY_FONT, BODY_TEXT = 70012, 70014
WORLD_FONT, WORLD_TEXT = 70022, 70024
PANEL, BUTTON, BUTTON_PRESSED, FILL = 70040, 70041, 70042, 70044
# A whole screen's panel is opaque, so that the world moving behind it does not show through its text.
SCREEN_PANEL = 40003
GOLD = {"r": 0.95, "g": 0.8, "b": 0.45, "a": 1}
WHITE = {"r": 1, "g": 1, "b": 1, "a": 1}
RGBA = [{"name": n, "type": "float"} for n in "rgba"]
XY = [{"name": n, "type": "float"} for n in "xy"]
RECT = [{"name": n, "type": "float"} for n in ("x", "y", "width", "height")]
V3 = [{"name": n, "type": "float"} for n in "xyz"]


class Ui:
    """Writes interface pieces into a scene's object list through the generator's own writers."""

    # The player reads a component's script before the component: scripts take the lower numbers.
    FIRST_SCRIPT = 40010

    def __init__(self, w, first):
        self.w, self.next, self.next_script = w, first, self.FIRST_SCRIPT
        self.scripts = {}
        for o in w.objs:
            if o.get('className') == 'MonoScript':
                name = next(f['value'] for f in o['fields'] if f['name'] == 'm_ClassName')
                self.scripts.setdefault(name, o['localIdentifier'])

    def take(self, n=1):
        """One fresh identifier, or a tuple of n."""
        first = self.next
        self.next += n
        return first if n == 1 else tuple(range(first, first + n))

    def script(self, name):
        if name not in self.scripts:
            self.scripts[name] = self.next_script
            self.next_script += 1
            self.w.script(self.scripts[name], name)
        return self.scripts[name]

    def node(self, name, father, pos, comps, layer=31):
        """A game object with its transform and the components comps(go) writes; returns (go, transform)."""
        go, tr = self.take(2)
        made = comps(go) if comps else []
        self.w.gameobject(go, name, [tr] + made, layer=layer)
        self.w.transform(tr, go, pos, father=father)
        self.w.child(father, tr)
        return go, tr

    def behaviour(self, go, cls, fields=()):
        i = self.take()
        self.w.behaviour(i, go, self.script(cls), list(fields))
        return i

    def drawn(self, go, material):
        filt, rend = self.take(2)
        self.w.renderer(filt, rend, go, 0, material, shadows=0)
        return [filt, rend]

    def drawn_into(self, go, material):
        """A filter and a renderer added to an object that was written already."""
        for c in self.drawn(go, material):
            self.w.add_component(go, c)

    def frame(self, name, father, pos, size, material=PANEL, border=16, element="UiElement"):
        """A nine-slice frame of the skin, shown and hidden with its container; without a border a plain quad
        of the whole texture, as an icon is."""
        out = {}
        def comps(go):
            c = self.drawn(go, material)
            shape = [{"name": "size", "type": "Vector2f", "fields": XY, "value": {"x": size[0], "y": size[1]}}]
            if border:
                shape.append({"name": "border", "type": "Vector2f", "fields": XY, "value": {"x": border, "y": border}})
            shape.append({"name": "uvRect", "type": "Rectf", "fields": RECT, "value": {"x": 0, "y": 0, "width": 1, "height": 1}})
            c.append(self.behaviour(go, "NineSliceMesh" if border else "QuadMesh", shape))
            out['element'] = self.behaviour(go, element)
            return c + [out['element']]
        self.node(name, father, pos, comps)
        return out['element']

    def text(self, name, father, pos, text, size=22, color=WHITE, align=1, label=True):
        """A line in the body font; with label its TextLabel (which the screens set), else a plain element."""
        out = {}
        def comps(go):
            c = self.drawn(go, BODY_TEXT)
            c.append(self.behaviour(go, "BitmapText", [
                {"name": "glyphSize", "type": "float", "value": size}, {"name": "lineHeight", "type": "float", "value": round(size * 1.2)},
                {"name": "wordGap", "type": "float", "value": round(size * 0.3)}, {"name": "verticalAlignment", "type": "int", "value": 1},
                {"name": "horizontalAlignment", "type": "int", "value": align},
                {"name": "font", "type": "PPtr<$BitmapFont>", "value": self.w.ref(BODY_FONT)},
                {"name": "text", "type": "string", "value": text, "align": True},
                {"name": "color", "type": "ColorRGBA", "fields": RGBA, "value": color}]))
            out['element'] = self.behaviour(go, "TextLabel" if label else "UiElement")
            return c + [out['element']]
        self.node(name, father, pos, comps)
        return out['element']

    def button(self, name, father, pos, size, caption, glyph=20):
        """A framed, captioned button; its frame and caption are elements beside it in the same container."""
        width, height = size
        out = {}
        def comps(go):
            out['button'] = self.behaviour(go, "UiButton", [
                {"name": "visual", "type": "PPtr<$UiButtonVisual>", "value": self.w.ref(0)},
                {"name": "width", "type": "float", "value": width}, {"name": "height", "type": "float", "value": height}])
            return [out['button']]
        self.node(name, father, pos, comps)
        button = out['button']
        self.frame(name + " frame", father, (pos[0], pos[1], pos[2] + 0.5), size, BUTTON, border=10)
        self.text(name + " caption", father, (pos[0], pos[1], pos[2]), caption, size=glyph, label=False)
        return button

    def container(self, name, father, pos, extra=None):
        """A container element, which shows and hides the elements under it; extra(go) adds components."""
        out = {}
        def comps(go):
            out['element'] = self.behaviour(go, "UiContainer")
            return [out['element']] + (extra(go) if extra else [])
        go, tr = self.node(name, father, pos, comps)
        out['go'], out['tr'] = go, tr
        return out


def touch_panel(ui, go):
    return ui.behaviour(go, "UiTouchPanel", [
        {"name": "width", "type": "float", "value": 1136}, {"name": "height", "type": "float", "value": 640},
        {"name": "multiTouch", "type": "bool", "value": False, "align": True},
        {"name": "passThrough", "type": "bool", "value": False, "align": True}])


def screen_root(ui, name, hud_tr, cls, fields):
    """A screen's root: a container named as its page, with the screen and a touch panel that takes every
    tap while it is open; returns (root container, screen behaviour, root transform, root object)."""
    screen = {}
    def extra(go):
        screen['id'] = ui.take()
        screen['touch'] = touch_panel(ui, go)
        return [screen['id'], screen['touch']]
    root = ui.container(name, hud_tr, (0, 0, 3), extra)
    screen['fields'] = fields
    screen['script'] = ui.script(cls)
    screen['go'] = root['go']
    return root, screen


def finish_screen(ui, root, screen, fields):
    ui.w.behaviour(screen['id'], screen['go'], screen['script'],
                   [{"name": "root", "type": "PPtr<$UiElement>", "value": ui.w.ref(root['element'])}] + fields)


def character_screen(ui, hud_tr):
    """The character sheet: the five attributes with their steppers on the left, what they give on the right,
    the five skills as bars, the free points, a hint line, and the accept and back buttons."""
    root, screen = screen_root(ui, "Character", hud_tr, "CharacterScreen", [])
    tr = root['tr']
    ref = ui.w.ref
    ui.frame("CharacterPanel", tr, (0, 0, 2), (820, 490), SCREEN_PANEL, border=24)
    # The back button first, so that its identifier stays put as the rest of the layout changes.
    back = ui.button("CharacterBack", tr, (330, -198, 1), (130, 44), "BACK")
    # The header: the title, golden, or green once a point is placed.
    header = {}
    def frames(go):
        header['id'] = ui.take()
        return [header['id']]
    hgo, htr = ui.node("CharacterHeader", tr, (0, 207, 1), frames)
    plain = ui.text("CharacterTitle", htr, (0, 0, 0), "CHARACTER", size=30, color=GOLD, label=False)
    raised = ui.text("CharacterTitleRaised", htr, (0, 0, 0), "CHARACTER", size=30,
                     color={"r": 0.55, "g": 0.9, "b": 0.45, "a": 1}, label=False)
    ui.w.behaviour(header['id'], hgo, ui.script("UiFrameSet"), [
        {"name": "frames", "type": "vector", "element": {"type": "PPtr<$UiElement>"}, "value": [ref(plain), ref(raised)]},
        {"name": "currentFrame", "type": "int", "value": 0}])

    rows = []
    names = ("STRENGTH", "AGILITY", "VITALITY", "INTELLECT", "LUCK")
    for k, name in enumerate(names):
        y = 145 - 54 * k
        row = {}
        def stepper(go):
            row['id'] = ui.take()
            return [row['id']]
        r = ui.container("Attribute " + name.title(), tr, (-200, y, 1), stepper)
        ui.text(name.title() + " name", r['tr'], (-110, 0, 0), name, size=22, label=False)
        minus = ui.button(name.title() + " minus", r['tr'], (40, 0, 0), (44, 40), "-", glyph=24)
        value = ui.text(name.title() + " value", r['tr'], (95, 0, 0), "0", size=24)
        plus = ui.button(name.title() + " plus", r['tr'], (150, 0, 0), (44, 40), "+", glyph=24)
        ui.w.behaviour(row['id'], r['go'], ui.script("UiStepper"), [
            {"name": "valueLabel", "type": "PPtr<$TextLabel>", "value": ref(value)},
            {"name": "plusButton", "type": "PPtr<$UiButton>", "value": ref(plus)},
            {"name": "minusButton", "type": "PPtr<$UiButton>", "value": ref(minus)},
            {"name": "normalColor", "type": "ColorRGBA", "fields": RGBA, "value": WHITE},
            {"name": "changedColor", "type": "ColorRGBA", "fields": RGBA, "value": {"r": 0.55, "g": 0.9, "b": 0.45, "a": 1}}])
        rows.append(row['id'])

    # What the attributes give: a caption and its value on each line.
    preview = {}
    def panels(go):
        preview['stats'], preview['skills'] = ui.take(2)
        return [preview['stats'], preview['skills']]
    p = ui.container("CharacterPreview", tr, (200, 0, 1), panels)
    lines = []
    for k, caption in enumerate(("LEVEL", "STANDING", "LOAD", "MOVES", "LUCK")):
        y = 145 - 54 * k
        first = ui.text(caption.title() + " caption", p['tr'], (-40, y, 0), caption, size=22, align=2)
        second = ui.text(caption.title() + " value", p['tr'], (10, y, 0), "", size=22, align=0)
        pair = ui.behaviour(ui.w.owner(first), "LabelPair", [
            {"name": "first", "type": "PPtr<$TextLabel>", "value": ref(first)},
            {"name": "second", "type": "PPtr<$TextLabel>", "value": ref(second)}])
        ui.w.add_component(ui.w.owner(first), pair)
        lines.append(pair)
    ui.w.behaviour(preview['stats'], p['go'], ui.script("StatsPreviewPanel"), [
        {"name": "root", "type": "PPtr<$UiElement>", "value": ref(0)},
        {"name": "levelLine", "type": "PPtr<$LabelPair>", "value": ref(lines[0])},
        {"name": "standingLine", "type": "PPtr<$LabelPair>", "value": ref(lines[1])},
        {"name": "loadLine", "type": "PPtr<$LabelPair>", "value": ref(lines[2])},
        {"name": "agilityLine", "type": "PPtr<$LabelPair>", "value": ref(lines[3])},
        {"name": "luckLine", "type": "PPtr<$LabelPair>", "value": ref(lines[4])},
        {"name": "normalColor", "type": "ColorRGBA", "fields": RGBA, "value": WHITE},
        {"name": "betterColor", "type": "ColorRGBA", "fields": RGBA, "value": {"r": 0.55, "g": 0.9, "b": 0.45, "a": 1}},
        {"name": "worseColor", "type": "ColorRGBA", "fields": RGBA, "value": {"r": 0.95, "g": 0.4, "b": 0.3, "a": 1}}])

    # The skills, each a bar over a dark track with its name under it, in the order of the skill numbers:
    # a weapon trains the skill of its code (the blade 1, the pistol 2) and a throw trains skill 4.
    bars = []
    for k, skill in enumerate(("UNARMED", "MELEE", "PISTOL", "RIFLE", "THROWN")):
        x = -300 + 150 * k
        ui.frame(skill.title() + " track", tr, (x, -128, 1.5), (124, 18), BUTTON_PRESSED, border=4)
        bar = {}
        def fill(go):
            c = ui.drawn(go, FILL)
            c.append(ui.behaviour(go, "FillBarMesh", [
                {"name": "uvRect", "type": "Rectf", "fields": RECT, "value": {"x": 0, "y": 0, "width": 1, "height": 1}},
                {"name": "size", "type": "Vector2f", "fields": XY, "value": {"x": 116, "y": 10}},
                {"name": "fill", "type": "float", "value": 0}, {"name": "textureAnchor", "type": "int", "value": 0}]))
            bar['id'] = ui.behaviour(go, "FillBar", [{"name": "value", "type": "float", "value": 0}])
            return c + [bar['id'], ui.behaviour(go, "UiElement")]
        ui.node(skill.title() + " bar", tr, (x, -128, 1), fill)
        ui.text(skill.title() + " skill", tr, (x, -152, 1), skill, size=16, color=GOLD, label=False)
        bars.append(bar['id'])
    ui.w.behaviour(preview['skills'], p['go'], ui.script("SkillBarsPanel"), [
        {"name": "root", "type": "PPtr<$UiElement>", "value": ref(0)},
        {"name": "bars", "type": "vector", "element": {"type": "PPtr<$FillBar>"}, "value": [ref(b) for b in bars]}])

    ui.text("Points caption", tr, (-250, -198, 1), "FREE POINTS", size=22, color=GOLD, label=False)
    points = ui.text("Points value", tr, (-120, -198, 1), "0", size=24)
    hint = ui.text("Attribute hint", tr, (0, 176, 1), "", size=18)
    accept = ui.button("CharacterAccept", tr, (180, -198, 1), (130, 44), "ACCEPT")
    finish_screen(ui, root, screen, [
        {"name": "navigator", "type": "PPtr<$UiPageNavigator>", "value": ref(0)},
        {"name": "closeButton", "type": "PPtr<$UiButton>", "value": ref(back)},
        {"name": "acceptButton", "type": "PPtr<$UiButton>", "value": ref(accept)},
        {"name": "rows", "type": "vector", "element": {"type": "PPtr<$UiStepper>"}, "value": [ref(r) for r in rows]},
        {"name": "pointsLabel", "type": "PPtr<$TextLabel>", "value": ref(points)},
        {"name": "preview", "type": "PPtr<$StatsPreviewPanel>", "value": ref(preview['stats'])},
        {"name": "skillBars", "type": "PPtr<$SkillBarsPanel>", "value": ref(preview['skills'])},
        {"name": "hintLabel", "type": "PPtr<$TextLabel>", "value": ref(hint)},
        {"name": "header", "type": "PPtr<$UiFrameSet>", "value": ref(header['id'])}])
    return screen['id'], back


def map_screen(ui, hud_tr):
    """The map: the explored map's view in a frame, which a drag moves, the sound switch with its label,
    the button back to the title and the back button."""
    root, screen = screen_root(ui, "Map", hud_tr, "MapScreen", [])
    tr = root['tr']
    ref = ui.w.ref
    ui.frame("MapPanel", tr, (0, 0, 2), (820, 490), SCREEN_PANEL, border=24)
    back = ui.button("MapBack", tr, (330, -204, 1), (130, 44), "BACK")
    ui.text("MapTitle", tr, (0, 207, 1), "MAP", size=30, color=GOLD, label=False)
    ui.frame("MapViewFrame", tr, (0, 4, 1.5), (700, 360), BUTTON_PRESSED, border=12)
    pad = {}
    def view(go):
        c = ui.drawn(go, ui.w.map_material)
        pad['id'] = ui.take()
        pad['filter'], pad['renderer'] = c
        return c + [pad['id']]
    pgo, ptr = ui.node("MapView", tr, (0, 4, 1), view)
    ui.w.behaviour(pad['id'], pgo, ui.script("UiDragPad"), [
        {"name": "quadRenderer", "type": "PPtr<$Renderer>", "value": ref(pad['renderer'])},
        {"name": "quadFilter", "type": "PPtr<$MeshFilter>", "value": ref(pad['filter'])},
        {"name": "width", "type": "float", "value": 680}, {"name": "height", "type": "float", "value": 340},
        {"name": "uvRotation", "type": "float", "value": 0}])
    sound = ui.button("MapSound", tr, (-300, -204, 1), (150, 44), "")
    sound_label = ui.text("MapSoundLabel", tr, (-300, -204, 0.9), "", size=20)
    # The map pauses the run: its TITLE button saves it and goes back to the title, where Continue takes
    # it up again.
    title = ui.button("MapTitleButton", tr, (0, -204, 1), (150, 44), "TITLE")
    finish_screen(ui, root, screen, [
        {"name": "navigator", "type": "PPtr<$UiPageNavigator>", "value": ref(0)},
        {"name": "closeButton", "type": "PPtr<$UiButton>", "value": ref(back)},
        {"name": "firstButton", "type": "PPtr<$UiButton>", "value": ref(title)},
        {"name": "secondButton", "type": "PPtr<$UiButton>", "value": ref(0)},
        {"name": "soundButton", "type": "PPtr<$UiButton>", "value": ref(sound)},
        {"name": "mapView", "type": "PPtr<$UiDragPad>", "value": ref(pad['id'])},
        {"name": "soundLabel", "type": "PPtr<$TextLabel>", "value": ref(sound_label)}])
    return screen['id'], back


def anchored(ui, go, left=None, right=None, bottom=None):
    """Keeps a HUD piece at its distance from the view's edges, whatever the screen's aspect."""
    entries = []
    for edge, offset in ((0, left), (2, right), (3, bottom)):
        if offset is not None:
            entries.append({"edge": edge, "reference": ui.w.ref(0), "sizeMode": 0, "offset": offset})
    anchor = ui.behaviour(go, "ScreenAnchor", [
        {"name": "entries", "type": "vector", "element": {"type": "ScreenAnchorEntry", "fields": [
            {"name": "edge", "type": "int"}, {"name": "reference", "type": "PPtr<Transform>"},
            {"name": "sizeMode", "type": "int"}, {"name": "offset", "type": "float"}]}, "value": entries}])
    ui.w.add_component(go, anchor)


def hud_button(ui, hud, name, caption, x, y):
    """A HUD button as the skin draws them: 150 x 56, its frame and caption on the shown layer under it."""
    out = {}
    def comps(go):
        out['button'] = ui.behaviour(go, "UiButton", [
            {"name": "visual", "type": "PPtr<$UiButtonVisual>", "value": ui.w.ref(0)},
            {"name": "width", "type": "float", "value": 150}, {"name": "height", "type": "float", "value": 56}])
        return [out['button']]
    go, tr = ui.node(name, hud, (x, y, 0.8), comps, layer=30)
    frame = ui.frame(name + " frame", tr, (0, 0, 0.5), (150, 56), BUTTON, border=12)
    caption = ui.text(name + " caption", tr, (0, 0, 0), caption, size=20, label=False)
    for element in (frame, caption):
        ui.w.set_layer(ui.w.owner(element), 30)
    return go, out['button']


def exchange_screen(ui, hud_tr):
    """A fixed exchange: what is wanted with how many the warden has of how many, what is given for it, a
    line saying what is missing, and the confirm and back buttons."""
    root, screen = screen_root(ui, "Exchange", hud_tr, "ExchangeScreen", [])
    tr = root['tr']
    ref = ui.w.ref
    ui.frame("ExchangePanel", tr, (0, 0, 2), (820, 490), SCREEN_PANEL, border=24)
    back = ui.button("ExchangeBack", tr, (330, -198, 1), (130, 44), "BACK")
    ui.text("ExchangeTitle", tr, (0, 207, 1), "EXCHANGE", size=30, color=GOLD, label=False)
    columns = {}
    for side, x, caption in (("required", -160, "WANTED"), ("offered", 160, "GIVEN")):
        ui.text(caption.title() + " caption", tr, (x, 115, 1), caption, size=22, color=GOLD, label=False)
        ui.frame(caption.title() + " slot", tr, (x, 40, 1.5), (96, 96), BUTTON_PRESSED, border=10)
        icon = ui.frame(caption.title() + " icon", tr, (x, 40, 1), (64, 64), 70061, border=0, element="UiVisualLink")
        name = ui.text(caption.title() + " name", tr, (x, -30, 1), "", size=22)
        count = ui.text(caption.title() + " count", tr, (x, -62, 1), "", size=22)
        columns[side] = (icon, name, count)
    ui.text("Exchange arrow", tr, (0, 40, 1), "FOR", size=22, color=GOLD, label=False)
    message = ui.text("ExchangeMessage", tr, (0, -110, 1), "", size=20, color={"r": 0.95, "g": 0.4, "b": 0.3, "a": 1})
    confirm = ui.button("ExchangeConfirm", tr, (180, -198, 1), (130, 44), "CONFIRM")
    finish_screen(ui, root, screen, [
        {"name": "navigator", "type": "PPtr<$UiPageNavigator>", "value": ref(0)},
        {"name": "closeButton", "type": "PPtr<$UiButton>", "value": ref(back)},
        {"name": "confirmButton", "type": "PPtr<$UiButton>", "value": ref(confirm)},
        {"name": "requiredName", "type": "PPtr<$TextLabel>", "value": ref(columns['required'][1])},
        {"name": "requiredCounts", "type": "PPtr<$TextLabel>", "value": ref(columns['required'][2])},
        {"name": "requiredIcon", "type": "PPtr<$UiVisualLink>", "value": ref(columns['required'][0])},
        {"name": "offeredName", "type": "PPtr<$TextLabel>", "value": ref(columns['offered'][1])},
        {"name": "offeredCountLabel", "type": "PPtr<$TextLabel>", "value": ref(columns['offered'][2])},
        {"name": "offeredIcon", "type": "PPtr<$UiVisualLink>", "value": ref(columns['offered'][0])},
        {"name": "messageLabel", "type": "PPtr<$TextLabel>", "value": ref(message)}])
    return screen['id'], back


def paged_text_screen(ui, hud_tr):
    """Help texts a page at a time: the page's title and its text wrapped in the panel, the page count, and
    the previous, next and skip buttons."""
    root, screen = screen_root(ui, "Help", hud_tr, "PagedTextScreen", [])
    tr = root['tr']
    ref = ui.w.ref
    ui.frame("HelpPanel", tr, (0, 0, 2), (820, 490), SCREEN_PANEL, border=24)
    skip = ui.button("HelpSkip", tr, (330, -198, 1), (130, 44), "SKIP")
    title = ui.text("HelpTitle", tr, (0, 207, 1), "", size=30, color=GOLD)
    body = {}
    def text(go):
        c = ui.drawn(go, BODY_TEXT)
        c.append(ui.behaviour(go, "BitmapText", [
            {"name": "glyphSize", "type": "float", "value": 24}, {"name": "lineHeight", "type": "float", "value": 34},
            {"name": "wordGap", "type": "float", "value": 8}, {"name": "boxWidth", "type": "float", "value": 700},
            {"name": "boxHeight", "type": "float", "value": 300}, {"name": "wrap", "type": "bool", "value": True, "align": True},
            {"name": "verticalAlignment", "type": "int", "value": 0}, {"name": "horizontalAlignment", "type": "int", "value": 0},
            {"name": "font", "type": "PPtr<$BitmapFont>", "value": ref(BODY_FONT)},
            {"name": "text", "type": "string", "value": "", "align": True},
            {"name": "color", "type": "ColorRGBA", "fields": RGBA, "value": WHITE}]))
        body['label'] = ui.behaviour(go, "TextLabel")
        return c + [body['label']]
    ui.node("HelpText", tr, (-350, 150, 1), text)
    page = ui.text("HelpPage", tr, (0, -198, 1), "", size=22)
    previous = ui.button("HelpPrevious", tr, (-330, -198, 1), (130, 44), "PREVIOUS")
    following = ui.button("HelpNext", tr, (180, -198, 1), (130, 44), "NEXT")
    finish_screen(ui, root, screen, [
        {"name": "navigator", "type": "PPtr<$UiPageNavigator>", "value": ref(0)},
        {"name": "skipButton", "type": "PPtr<$UiButton>", "value": ref(skip)},
        {"name": "nextButton", "type": "PPtr<$UiButton>", "value": ref(following)},
        {"name": "previousButton", "type": "PPtr<$UiButton>", "value": ref(previous)},
        {"name": "titleLabel", "type": "PPtr<$TextLabel>", "value": ref(title)},
        {"name": "textLabel", "type": "PPtr<$TextLabel>", "value": ref(body['label'])},
        {"name": "pageLabel", "type": "PPtr<$TextLabel>", "value": ref(page)}])
    return screen['id'], skip


# Each item of the run by its short name, and its icon of the skin.
ITEM_ICONS = {"Band": 70051, "Knife": 70050, "Coin": 70054, "Rope": 40004, "Lamp": 40005, "Comp": 40006, "Flask": 40007,
              "Seal": 930200, "Chart": 930201, "Key": 930202}


# What the item details say of each of the catalogue's items.
ITEM_DESCRIPTIONS = {
    "Band": "A clean strip of linen. Binds a wound and stops the bleeding.",
    "Knife": "A short blade, sharp enough for rope and worse.",
    "Coin": "Harbour silver, good at any stall on the quay.",
    "Rope": "Ten yards of tarred hemp.",
    "Lamp": "A storm lantern that keeps its flame in the wind.",
    "Comp": "A brass compass; the needle still finds north.",
    "Flask": "A tin flask of strong spirit.",
    "Seal": "The harbourmaster's brass seal, stamped with the tide mark. One of the three the run is after.",
    "Chart": "A salt-stained chart of the channel's tides. One of the three the run is after.",
    "Key": "A heavy iron key to the old customs vault. One of the three the run is after.",
}


def item_icons(w):
    """The run's items show their icons of the skin on the screens that list them, and the catalogue's
    items their descriptions."""
    for o in w.objs:
        if o.get('className') != 'MonoBehaviour':
            continue
        short = next((f['value'] for f in o['fields'] if f['name'] == 'shortName'), None)
        if short in ITEM_ICONS:
            w.set_field(o, "icon", "PPtr<Object>", w.ref(ITEM_ICONS[short]))
        if short in ITEM_DESCRIPTIONS:
            w.set_field(o, "description", "string", ITEM_DESCRIPTIONS[short])


ZONE_NAMES = ("BODY", "ARMS", "HEAD", "LEGS")


def action_panel_skin(ui, panel_tr):
    """The battle's action panel in the skin: its texts drawn in the body font (they had no renderer), the
    zone buttons framed, the page's frame a panel behind them."""
    w = ui.w
    def components(go):
        return [w.find(c['component']['pathID']) for c in w.field(go, 'm_Component')]
    def script_of(o):
        s = w.find(o['fields'][2]['value']['pathID']) if o.get('className') == 'MonoBehaviour' else None
        return next(f['value'] for f in s['fields'] if f['name'] == 'm_ClassName') if s else o.get('className')
    def walk(tr):
        yield tr
        for child in w.field(tr, 'm_Children'):
            yield from walk(child['pathID'])
    for tr in list(walk(panel_tr)):
        go = w.owner(tr)
        parts = {script_of(o): o for o in components(go)}
        if 'BitmapText' in parts and 'MeshRenderer' not in parts:
            rend = ui.take()
            w.mesh_renderer(rend, go, BODY_TEXT)
            w.add_component(go, rend)
            text = parts['BitmapText']
            w.set_field(text, "font", "PPtr<$BitmapFont>", w.ref(BODY_FONT))
            w.set_field(text, "verticalAlignment", "int", 1)
            name = w.field(go, 'm_Name')
            if name.startswith("Zone ") and name.endswith(" name"):
                # The zones in the order the fighters' hit zones list them.
                w.set_field(text, "text", "string", ZONE_NAMES[int(name.split()[1])])
                w.set_field(text, "glyphSize", "float", 15)
            else:
                w.set_field(text, "glyphSize", "float", 20)
        if 'UiButton' in parts:
            button = parts['UiButton']
            size = (w.field(button, 'width'), w.field(button, 'height'))
            frame = ui.frame(w.field(go, 'm_Name') + " frame", tr, (0, 0, 0.3), size, BUTTON, border=10,
                             element="UiVisualLink")
            visual = w.find(w.field(button, 'visual')['pathID'])
            w.set_field(visual, "tintA", "PPtr<$UiVisualLink>", w.ref(frame))
        if 'UiElement' in parts and w.field(go, 'm_Name') == 'Zone frame':
            # Behind the zone buttons, which lie at z 0.5 of the panel.
            w.field(tr, 'm_LocalPosition').update({"x": 0, "y": -60, "z": 1})
            ui.drawn_into(go, PANEL)
            nine = ui.behaviour(go, "NineSliceMesh", [
                {"name": "size", "type": "Vector2f", "fields": XY, "value": {"x": 420, "y": 80}},
                {"name": "border", "type": "Vector2f", "fields": XY, "value": {"x": 14, "y": 14}},
                {"name": "uvRect", "type": "Rectf", "fields": RECT, "value": {"x": 0, "y": 0, "width": 1, "height": 1}}])
            w.add_component(go, nine)


def exists(w, i):
    try:
        w.find(i)
        return True
    except KeyError:
        return False


INVENTORY_ACTION_TEXT = 1667


def inventory_back(ui, button_tr=7701, frame=7710, caption=7720):
    """The inventory's back button draws its frame and caption: they become elements beside it in the
    screen's container, which shows and hides only the elements directly under it. It sits in the panel's
    top right corner, clear of the load line at the panel's foot."""
    w = ui.w
    if not (exists(w, frame) and exists(w, caption)):
        return
    root = w.field(button_tr, 'm_Father')['pathID']
    at = w.field(button_tr, 'm_LocalPosition')
    at.update({"x": 75, "y": 262})
    for go in (frame, caption):
        tr = w.transform_of(go)
        own = w.field(tr, 'm_LocalPosition')
        own.update({"x": at['x'] + own['x'], "y": at['y'] + own['y'], "z": at['z'] + own['z']})
        w.field(tr, 'm_Father')['pathID'] = root
        w.child(root, tr)
        w.add_component(go, ui.behaviour(go, "UiElement"))
    w.field(button_tr, 'm_Children').clear()


def curve(*keys):
    """An animation curve through (time, value) keys, straight between them."""
    frames = []
    for k, (t, v) in enumerate(keys):
        before = keys[k - 1] if k else None
        after = keys[k + 1] if k + 1 < len(keys) else None
        slope_in = (v - before[1]) / (t - before[0]) if before else 0
        slope_out = (after[1] - v) / (after[0] - t) if after else 0
        frames.append({"time": t, "value": v, "inSlope": slope_in, "outSlope": slope_out})
    return {"m_Curve": frames, "m_PreInfinity": 2, "m_PostInfinity": 2, "m_RotationOrder": 4}


CURVE = [{"name": "m_Curve", "type": "vector", "element": {"type": "Keyframe", "version": 2, "fields": [
    {"name": n, "type": "float"} for n in ("time", "value", "inSlope", "outSlope")]}, "alignInside": True},
    {"name": "m_PreInfinity", "type": "int"}, {"name": "m_PostInfinity", "type": "int"}, {"name": "m_RotationOrder", "type": "int"}]
# The looks of the damage numbers by style: plain hits, critical hits, other amounts, standing changes.
DAMAGE_STYLES = [(40, WHITE), (54, {"r": 1, "g": 0.55, "b": 0.15, "a": 1}), (40, WHITE), (32, GOLD)]


def facing_text(ui, name, camera_rotation, glyph, active=False):
    """A world text's prefab in the outlined world font, its copies turned to the camera through their
    middle object, which also scales the glyphs' units to the world's, leaving the label's own scale free.
    Returns (root object, its script's identifier, bitmap text, label)."""
    w = ui.w
    root, root_tr, script, facing, facing_tr, number, number_tr, filt, rend, text, label = ui.take(11)
    w.gameobject(root, name, [root_tr, script], active=active)
    w.transform(root_tr, root, (0, 0, 0), children=(facing_tr,))
    w.gameobject(facing, "Facing", [facing_tr])
    w.transform(facing_tr, facing, (0, 0, 0), father=root_tr, children=(number_tr,), rot=camera_rotation)
    w.field(facing_tr, 'm_LocalScale').update({"x": 0.04, "y": 0.04, "z": 0.04})
    w.gameobject(number, "Text", [number_tr, filt, rend, text, label])
    w.transform(number_tr, number, (0, 0, 0), father=facing_tr)
    w.renderer(filt, rend, number, 0, WORLD_TEXT, shadows=0)
    w.behaviour(text, number, ui.script("BitmapText"), [
        {"name": "glyphSize", "type": "float", "value": glyph}, {"name": "lineHeight", "type": "float", "value": glyph},
        {"name": "wordGap", "type": "float", "value": round(glyph * 0.3)}, {"name": "verticalAlignment", "type": "int", "value": 1},
        {"name": "horizontalAlignment", "type": "int", "value": 1},
        {"name": "font", "type": "PPtr<$BitmapFont>", "value": w.ref(WORLD_FONT)},
        {"name": "text", "type": "string", "value": "", "align": True},
        {"name": "color", "type": "ColorRGBA", "fields": RGBA, "value": WHITE}])
    w.behaviour(label, number, ui.script("TextLabel"), [])
    return root, script, text, label


def cover_popup(ui, battle_mode, camera_rotation):
    """The cover a planned step would give, as a percentage over its blocker: the battle mode's popup and
    its label's prefab."""
    w = ui.w
    root, floating, text, label = facing_text(ui, "Cover percent", camera_rotation, 36)
    w.behaviour(floating, root, ui.script("FloatingLabel"), [{"name": "text", "type": "PPtr<$TextLabel>", "value": w.ref(label)}])
    go, tr, popup = ui.take(3)
    w.gameobject(go, "Cover popup", [tr, popup])
    w.transform(tr, go, (0, 0, 0))
    w.behaviour(popup, go, ui.script("PercentPopup"), [
        {"name": "labelPrefab", "type": "PPtr<$FloatingLabel>", "value": w.ref(floating)}])
    w.set_field(battle_mode, "coverPopup", "PPtr<$PercentPopup>", w.ref(popup))
    return floating


def damage_numbers(ui, fighters, camera_rotation):
    """The floating combat text over the fighters: a queue and an anchor over the head of each, and the
    popup they spawn from the scene's pool, a number in the outlined world font that faces the camera,
    pops, rises and fades over a second. fighters: (game object, combatant) of each."""
    w = ui.w
    def script_of(o):
        if o.get('className') != 'MonoBehaviour':
            return None
        return next((k for k, v in ui.scripts.items() if v == o['fields'][2]['value']['pathID']), None)
    if not any(script_of(o) == 'ObjectPool' for o in w.objs if 'fields' in o):
        go, tr, pool = ui.take(3)
        w.gameobject(go, "Interface pool", [tr, pool])
        w.transform(tr, go, (0, 0, 0))
        w.behaviour(pool, go, ui.script("ObjectPool"), [])
    # The prefab stays awake, showing nothing until a copy is given a text: a behaviour that never woke is
    # never told it goes, and the popup's curves go with it only then.
    root, rising, text, label = facing_text(ui, "Damage number", camera_rotation, 40, active=True)
    w.behaviour(rising, root, ui.script("RisingText"), [
        {"name": "label", "type": "PPtr<$TextLabel>", "value": w.ref(label)},
        {"name": "textMesh", "type": "PPtr<$BitmapText>", "value": w.ref(text)},
        {"name": "alphaCurve", "type": "AnimationCurve", "version": 2, "fields": CURVE,
         "value": curve((0, 1), (0.7, 1), (1, 0))},
        {"name": "scaleCurve", "type": "AnimationCurve", "version": 2, "fields": CURVE,
         "value": curve((0, 1.4), (0.15, 1), (1, 1))},
        {"name": "velocity", "type": "Vector3f", "fields": V3, "value": {"x": 0, "y": 0.8, "z": 0}},
        {"name": "duration", "type": "float", "value": 1.0},
        {"name": "normalColor", "type": "ColorRGBA", "fields": RGBA, "value": WHITE},
        {"name": "highlightColor", "type": "ColorRGBA", "fields": RGBA, "value": GOLD}])
    for go, combatant in fighters:
        anchor, queue = ui.take(2)
        w.behaviour(anchor, go, ui.script("UnitBounds"), [
            {"name": "centerOffset", "type": "Vector3f", "fields": V3, "value": {"x": 0, "y": 2.8, "z": 0}}])
        w.behaviour(queue, go, ui.script("FloatingTextQueue"), [
            {"name": "anchor", "type": "PPtr<$UnitBounds>", "value": w.ref(anchor)},
            {"name": "popupPrefab", "type": "PPtr<$RisingText>", "value": w.ref(rising)},
            {"name": "styles", "type": "vector", "element": {"type": "FloatingTextStyle", "fields": [
                {"name": "size", "type": "float"}, {"name": "color", "type": "ColorRGBA", "fields": RGBA}]},
             "value": [{"size": size, "color": color} for size, color in DAMAGE_STYLES]},
            {"name": "interval", "type": "float", "value": 1.0}])
        for c in (anchor, queue):
            w.add_component(go, c)
        w.set_field(combatant, "statusText", "PPtr<$FloatingTextQueue>", w.ref(queue))
    return rising


def text_style(w, text, size, color=WHITE, align=1, wrap_width=0):
    """A bitmap text of the scene drawn in the skin's body font: its fields set afresh, in the order the
    text declares them."""
    fields = [f for f in w.find(text)['fields'][:4]]
    fields += [
        {"name": "glyphSize", "type": "float", "value": size}, {"name": "lineHeight", "type": "float", "value": round(size * 1.2)},
        {"name": "wordGap", "type": "float", "value": round(size * 0.3)},
        {"name": "boxWidth", "type": "float", "value": wrap_width}, {"name": "boxHeight", "type": "float", "value": 0},
        {"name": "wrap", "type": "bool", "value": bool(wrap_width), "align": True},
        {"name": "verticalAlignment", "type": "int", "value": 1}, {"name": "horizontalAlignment", "type": "int", "value": align},
        {"name": "font", "type": "PPtr<$BitmapFont>", "value": w.ref(BODY_FONT)},
        {"name": "text", "type": "string", "value": "", "align": True},
        {"name": "color", "type": "ColorRGBA", "fields": RGBA, "value": color}]
    w.find(text)['fields'] = fields


DIALOGUE_SCREEN = 3103


def dialogue_panel(ui, hud_tr, choice):
    """The conversation's panel on the HUD, above the bottom row of buttons: the partner's name in gold, his
    words in an inset box on the left, the options on the right in a well, stacked upwards from its foot.
    The scene's choice screen (its objects from 3100) is moved under the HUD camera and given the skin's
    renderers, fonts and frames; it stays hidden until its page opens."""
    w = ui.w
    ref = w.ref
    root = w.owner(choice)
    root_tr = w.transform_of(root)
    def parts(go):
        return {script_name(ui, w.find(c['component']['pathID'])): c['component']['pathID'] for c in w.field(go, 'm_Component')}
    def at(go, x, y, z):
        w.field(w.transform_of(go), 'm_LocalPosition').update({"x": x, "y": y, "z": z})
    def drawn(go, material):
        rend = ui.take()
        w.mesh_renderer(rend, go, material)
        w.add_component(go, rend)
    def element(go, cls="UiElement"):
        w.add_component(go, ui.behaviour(go, cls))
    def become(component, cls):
        w.find(component)['fields'][2]['value'] = ref(ui.script(cls))
    def hide(go):
        w.set_layer(go, 31)
        for child in w.field(w.transform_of(go), 'm_Children'):
            hide(w.owner(child['pathID']))
    w.field(root_tr, 'm_Father')['pathID'] = hud_tr
    # The tutorial's panel hangs under the HUD camera already: linked twice, the child would be dropped
    # again at load with a consistency warning.
    if not any(c['pathID'] == root_tr for c in w.field(hud_tr, 'm_Children')):
        w.child(hud_tr, root_tr)
    at(root, 0, -120, 3)
    become(w.field(choice, 'root')['pathID'], "UiContainer")
    if not any(script_name(ui, w.find(c['component']['pathID'])) == "UiTouchPanel" for c in w.field(root, 'm_Component')):
        w.add_component(root, touch_panel(ui, root))
    anchored(ui, root, bottom=320 - 120)
    # Tall enough that a well of three options stands inside its bands, clear of its frame.
    ui.frame("ChoicePanel", root_tr, (0, -20, 2), (720, 190), SCREEN_PANEL, border=24)

    title = w.owner(w.field(choice, 'titleLabel')['pathID'])
    at(title, -130, 24, 1)
    drawn(title, BODY_TEXT)
    text_style(w, parts(title)['BitmapText'], 24, GOLD)
    # The words: the anchor, moved down by half the box's height as they are shown, holds the box and them.
    anchor = w.owner(w.field(choice, 'messageAnchor')['pathID'])
    at(anchor, -130, 0, 1)
    become(parts(anchor)['UiElement'], "UiContainer")
    box = w.owner(w.field(choice, 'messageBackground')['pathID'])
    at(box, 0, 0, 0.5)
    drawn(box, BUTTON_PRESSED)
    element(box)
    w.set_field(w.field(choice, 'messageBackground')['pathID'], "border", "Vector2f", {"x": 10, "y": 10})
    w.set_field(w.field(choice, 'messageBackground')['pathID'], "size", "Vector2f", {"x": 400, "y": 60})
    words = w.owner(w.field(choice, 'messageLabel')['pathID'])
    at(words, 0, 0, 0)
    drawn(words, BODY_TEXT)
    text_style(w, w.field(choice, 'messageText')['pathID'], 22, wrap_width=370)
    # The options' well, sized and placed around them as they are shown.
    well = w.owner(w.field(choice, 'frameAnchor')['pathID'])
    at(well, 0, 0, 1.5)
    become(parts(well)['UiElement'], "UiContainer")
    frame = w.owner(w.field(choice, 'frame')['pathID'])
    drawn(frame, BUTTON_PRESSED)
    element(frame)
    w.set_field(w.field(choice, 'frame')['pathID'], "border", "Vector2f", {"x": 8, "y": 8})
    for button in w.field(choice, 'optionButtons'):
        go = w.owner(button['pathID'])
        at(go, 0, 0, 1)
        drawn(go, BUTTON)
        own = parts(go)
        w.set_field(own['NineSliceMesh'], "border", "Vector2f", {"x": 8, "y": 8})
        w.set_field(own['NineSliceMesh'], "size", "Vector2f", {"x": 200, "y": 40})
        w.set_field(own['UiCaptionButtonVisual'], "margin", "float", 18)
        caption = w.owner(w.field(own['UiCaptionButtonVisual'], 'caption')['pathID'])
        at(caption, 0, 0, -0.3)
        drawn(caption, BODY_TEXT)
        text_style(w, w.field(own['UiCaptionButtonVisual'], 'captionText')['pathID'], 20)
    # Right-aligned inside the panel's right edge, the first option at the foot of the well, which stands
    # above the panel's bottom band.
    w.set_field(choice, "optionOffset", "Vector3f", {"x": 328, "y": -82, "z": 0})
    hide(root)


TRADE_SCREEN, TRANSFER_SCREEN = 1772, 2803
# The trade's own slot, whose background, name and count the transfer's slots are given copies of.
SLOT_TEMPLATE = 1681


def hang(ui, hud_tr, root):
    """A screen of the scene moved under the HUD camera, in front of the HUD where the other screens stand,
    with a touch panel that takes every tap while it is open; returns its transform."""
    w = ui.w
    root_tr = w.transform_of(root)
    w.field(root_tr, 'm_Father')['pathID'] = hud_tr
    w.child(hud_tr, root_tr)
    w.field(root_tr, 'm_LocalPosition').update({"x": 0, "y": 0, "z": 3})
    w.add_component(root, touch_panel(ui, root))
    return root_tr


def trade_panel(ui, hud_tr, trade):
    """The trader's screen, laid out and skinned already, under the HUD with a back button in its top right
    corner, beside the trader's name: its rows of the warden's items, the trader's wares, what is offered
    and what is asked, the load, the trader's word and the deal's bar and button at the foot."""
    w = ui.w
    tr = hang(ui, hud_tr, w.owner(trade))
    # Its rows drawn closer together, so that the panel stays above the HUD's bottom row of buttons as the
    # other screens do: each piece's height by the row it stands in, the slots a little lower.
    rows = {228: 205, 150: 140, 50: 58, -50: -24, -150: -106, -175: -150, -225: -190, -10: 0}
    for child in w.field(tr, 'm_Children'):
        go = w.owner(child['pathID'])
        at = w.field(child['pathID'], 'm_LocalPosition')
        at['y'] = rows[at['y']]
        own = {script_name(ui, w.find(c['component']['pathID'])): c['component']['pathID'] for c in w.field(go, 'm_Component')}
        if 'InventorySlot' in own:
            w.set_field(own['InventorySlot'], "height", "float", 74)
            for slot_child in w.field(child['pathID'], 'm_Children'):
                part = w.owner(slot_child['pathID'])
                if w.field(part, 'm_Name') == "Background":
                    nine = next(c['component']['pathID'] for c in w.field(part, 'm_Component')
                                if script_name(ui, w.find(c['component']['pathID'])) == 'NineSliceMesh')
                    w.field(nine, 'size')['y'] = 74
        if w.field(go, 'm_Name') == "TradePanel":
            w.field(own['NineSliceMesh'], 'size')['y'] = 470
            # Opaque, as the other screens' panels are: the world moving behind would show through the texts.
            w.field(own['MeshRenderer'], 'm_Materials')[0] = w.ref(SCREEN_PANEL)
    back = ui.button("TradeBack", tr, (400, 205, 1), (126, 40), "BACK")
    w.set_field(trade, "closeButton", "PPtr<$UiButton>", w.ref(back))
    # The bar over the deal's button fills as the offer outweighs what is asked: its name stands before it,
    # in the rows' gold.
    ui.text("DealCaption", tr, (228, -150, 1), "DEAL", size=20, color=GOLD, label=False)
    ui.frame("DealTrack", tr, (340, -150, 1.5), (158, 22), BUTTON_PRESSED, border=6)
    return back


def clone_children(ui, source_tr, father_tr):
    """Copies of the objects under source_tr, with their components, under father_tr; returns the map from
    each copied object's identifier to its copy's."""
    w = ui.w
    made, todo = {}, [c['pathID'] for c in w.field(source_tr, 'm_Children')]
    while todo:
        tr = todo.pop(0)
        go = w.owner(tr)
        for c in w.field(go, 'm_Component'):
            made[c['component']['pathID']] = ui.take()
        made[go] = ui.take()
        todo += [c['pathID'] for c in w.field(tr, 'm_Children')]
    def remap(v):
        if isinstance(v, dict):
            if v.get('fileID') == 0 and v.get('pathID') in made:
                v['pathID'] = made[v['pathID']]
            for x in v.values():
                remap(x)
        elif isinstance(v, list):
            for x in v:
                remap(x)
    for old in sorted(made, key=made.get):
        o = copy.deepcopy(w.find(old))
        remap(o)
        o['localIdentifier'] = made[old]
        w.objs.append(o)
    w.field(father_tr, 'm_Children').clear()
    for c in w.field(source_tr, 'm_Children'):
        t = made[c['pathID']]
        w.field(t, 'm_Father')['pathID'] = father_tr
        w.child(father_tr, t)
    return made


def transfer_panel(ui, hud_tr, transfer):
    """A container's transfer under the HUD: its name over what it holds on the left, what the warden carries
    on the right, three slots to a page with the page buttons and count under each column, the load and the
    back button at the foot. The scene's own screen is skinned in place: its slots and buttons move up under
    the root, whose container shows and hides only what stands directly under it, and the slots take copies
    of the trade's slot pieces."""
    w = ui.w
    ref = w.ref
    root = w.owner(transfer)
    tr = hang(ui, hud_tr, root)
    parts = lambda go: {script_name(ui, w.find(c['component']['pathID'])): c['component']['pathID'] for c in w.field(go, 'm_Component')}
    w.find(w.field(transfer, 'root')['pathID'])['fields'][2]['value'] = ref(ui.script("UiContainer"))
    ui.frame("TransferPanel", tr, (0, 0, 2), (880, 480), SCREEN_PANEL, border=24)
    def place(go, x, y):
        t = w.transform_of(go)
        father = w.field(t, 'm_Father')['pathID']
        if father != tr:
            kids = w.field(father, 'm_Children')
            kids[:] = [c for c in kids if c['pathID'] != t]
            w.field(t, 'm_Father')['pathID'] = tr
            w.child(tr, t)
        w.field(t, 'm_LocalPosition').update({"x": x, "y": y, "z": 1})
    def text(go, x, y, size, color=WHITE):
        place(go, x, y)
        rend = ui.take()
        w.mesh_renderer(rend, go, BODY_TEXT)
        w.add_component(go, rend)
        text_style(w, parts(go)['BitmapText'], size, color)
    def button(go, x, y, size, caption, glyph=20):
        place(go, x, y)
        own = parts(go)['UiButton']
        w.set_field(own, "width", "float", size[0])
        w.set_field(own, "height", "float", size[1])
        name = w.field(go, 'm_Name')
        ui.frame(name + " frame", tr, (x, y, 1.5), size, BUTTON, border=10)
        ui.text(name + " caption", tr, (x, y, 1), caption, size=glyph, label=False)
    title = w.owner(w.field(transfer, 'titleLabel')['pathID'])
    text(title, 0, 205, 30, GOLD)
    button(w.owner(w.field(transfer, 'closeButton')['pathID']), 330, -200, (130, 44), "BACK")
    text(w.owner(w.field(transfer, 'loadLabel')['pathID']), -300, -200, 22)
    template = w.transform_of(SLOT_TEMPLATE)
    template_visual = parts(SLOT_TEMPLATE)['UiItemSlotVisual']
    for pane, x, heading in (('containerPane', -210, "CONTENTS"), ('ownPane', 210, "YOURS")):
        pane = w.field(transfer, pane)['pathID']
        ui.text(heading.title() + " heading", tr, (x, 150, 1), heading, size=22, color=GOLD, label=False)
        # The pane's own text is its page count, between its page buttons.
        text(w.owner(pane), x, -125, 22)
        for k, slot in enumerate(w.field(pane, 'slots')):
            go = w.owner(slot['pathID'])
            place(go, x, 95 - 70 * k)
            w.set_field(slot['pathID'], "width", "float", 340)
            w.set_field(slot['pathID'], "height", "float", 60)
            made = clone_children(ui, template, w.transform_of(go))
            visual = parts(go)['UiItemSlotVisual']
            for field, kind in (("background", "UiVisualLink"), ("countCaption", "UiIconCaption"), ("nameCaption", "UiIconCaption")):
                w.set_field(visual, field, "PPtr<$%s>" % kind, ref(made[w.field(template_visual, field)['pathID']]))
            for old, new in made.items():
                o = w.find(new)
                if o.get('className') == 'GameObject':
                    name = w.field(o, 'm_Name')
                    at = w.field(w.transform_of(new), 'm_LocalPosition')
                    if name == "Background":
                        w.set_field(parts(new)['NineSliceMesh'], "size", "Vector2f", {"x": 340, "y": 60})
                    elif name == "Name":
                        at.update({"x": -20, "y": 0})
                    elif name == "Count":
                        at.update({"x": 135, "y": 0})
        for field, dx, caption in (('previousButton', -85, "<"), ('nextButton', 85, ">")):
            button(w.owner(w.field(pane, field)['pathID']), x + dx, -125, (64, 50), caption, glyph=24)

    def hide(go):
        w.set_layer(go, 31)
        for child in w.field(w.transform_of(go), 'm_Children'):
            hide(w.owner(child['pathID']))
    hide(root)
    return w.field(transfer, 'closeButton')['pathID']


def script_name(ui, o):
    """A component's class: its script's name, or the engine's class name."""
    if o.get('className') != 'MonoBehaviour':
        return o.get('className')
    return ui.w.field(o['fields'][2]['value']['pathID'], 'm_ClassName')


def screens_navigator(ui, hud_camera, hub, paged):
    """The screens' navigator: the hub's page shows none of them, each screen's page, named by paged's
    (name, screen) pairs, its own; a screen that is None has none."""
    w, ref = ui.w, ui.w.ref
    nav = {}
    def navigator(go):
        nav['id'] = ui.take()
        return [nav['id']]
    ngo, ntr = ui.node("Screens", hud_camera, (0, 0, 0), navigator, layer=0)
    paged = [(name, screen) for name, screen in paged if screen]
    w.behaviour(nav['id'], ngo, ui.script("UiPageNavigator"), [
        {"name": "root", "type": "PPtr<$UiElement>", "value": ref(0)},
        {"name": "panels", "type": "vector", "element": {"type": "PPtr<$UiPanel>"},
         "value": [ref(screen) for _, screen in paged]},
        {"name": "pages", "type": "vector", "element": {"type": "UiPage", "fields": [
            {"name": "name", "type": "string"}, {"name": "panelIndices", "type": "vector", "element": {"type": "int"}}]},
         "value": [{"name": "Hud", "panelIndices": []}] +
                  [{"name": name, "panelIndices": [k]} for k, (name, _) in enumerate(paged)]},
        {"name": "openOnStart", "type": "bool", "value": True, "align": True}, {"name": "startPage", "type": "int", "value": 0}])
    for _, screen in paged:
        w.set_field(screen, "navigator", "PPtr<$UiPageNavigator>", ref(nav['id']))
    w.set_field(hub, "navigator", "PPtr<$UiPageNavigator>", ref(nav['id']))
    return nav['id']


LESSON_PANEL, HINT_PANEL = 5463, 5442


def lesson_panel(ui, lesson):
    """The tutorial's lesson, a framed page in the middle of the view: its title in gold, its words wrapped
    below and a button that closes it. The scene's panel (its objects from 5460), which stood off screen
    undrawn, is given the skin's renderers, fonts and frames; it stays hidden until a lesson opens it."""
    w = ui.w
    root = w.owner(lesson)
    root_tr = w.transform_of(root)
    def at(go, x, y, z):
        w.field(w.transform_of(go), 'm_LocalPosition').update({"x": x, "y": y, "z": z})
    def drawn(go, material):
        rend = ui.take()
        w.mesh_renderer(rend, go, material)
        w.add_component(go, rend)
    def text_of(label):
        go = w.owner(label)
        return next(c['component']['pathID'] for c in w.field(go, 'm_Component')
                    if script_name(ui, w.find(c['component']['pathID'])) == "BitmapText")
    def hide(go):
        w.set_layer(go, 31)
        for child in w.field(w.transform_of(go), 'm_Children'):
            hide(w.owner(child['pathID']))
    at(root, 0, -10, 2.5)
    # Shown and hidden whole, with everything under it.
    w.find(w.field(lesson, 'root')['pathID'])['fields'][2]['value'] = w.ref(ui.script("UiContainer"))
    ui.frame("LessonFrame", root_tr, (0, 0, 2), (600, 330), SCREEN_PANEL, border=24)
    title = w.owner(w.field(lesson, 'titleLabel')['pathID'])
    at(title, 0, 120, 1)
    drawn(title, BODY_TEXT)
    text_style(w, text_of(w.field(lesson, 'titleLabel')['pathID']), 26, GOLD)
    words = w.owner(w.field(lesson, 'textLabel')['pathID'])
    at(words, 0, 30, 1)
    drawn(words, BODY_TEXT)
    text_style(w, text_of(w.field(lesson, 'textLabel')['pathID']), 22, wrap_width=540)
    close = w.owner(w.field(lesson, 'closeButton')['pathID'])
    at(close, 0, -110, 1)
    ui.frame("LessonCloseFrame", root_tr, (0, -110, 1.5), (120, 50), BUTTON, border=10)
    ui.text("LessonCloseCaption", root_tr, (0, -110, 1), "OK", size=22, label=False)
    hide(root)


def hint_panel(ui, hint):
    """The tutorial's hint, a line in a box near the top of the view that shows while it has a text: the
    scene's toast and its text (objects from 5440) are given the skin's renderers and font."""
    w = ui.w
    toast = w.field(hint, 'toast')['pathID']
    box = w.owner(toast)
    rend = ui.take()
    w.mesh_renderer(rend, box, PANEL)
    w.add_component(box, rend)
    label = w.field(toast, 'label')['pathID']
    words = w.owner(label)
    rend = ui.take()
    w.mesh_renderer(rend, words, BODY_TEXT)
    w.add_component(words, rend)
    text_style(w, w.field(toast, 'textMesh')['pathID'], 22)


def build_tutorial(w, hud_camera, hub):
    """The tutorial's HUD has the run's conversation panel, placed as the run's is, on a navigator of its
    own, and its own lesson and hint drawn in the skin; its scripts and objects take identifiers from
    2103000. Returns the options' buttons."""
    ui = Ui(w, 2103100)
    ui.next_script = 2103000
    if not exists(w, DIALOGUE_SCREEN):
        return {}
    dialogue_panel(ui, hud_camera, DIALOGUE_SCREEN)
    if exists(w, LESSON_PANEL):
        lesson_panel(ui, LESSON_PANEL)
    if exists(w, HINT_PANEL):
        hint_panel(ui, HINT_PANEL)
    # The attack lesson strikes through the battle's action panel, drawn as the run's is.
    action_panel_skin(ui, w.transform_of(w.owner(w.field(hub, "actionPanel")['pathID'])))
    screens_navigator(ui, hud_camera, hub, [("Choice", DIALOGUE_SCREEN)])
    return {"choiceOptions": [b['pathID'] for b in w.field(DIALOGUE_SCREEN, 'optionButtons')]}


def build(w, hud_camera, hub, hud_buttons):
    """The character sheet and the map under the HUD camera, their navigator, the HUD's character button and
    the HUD buttons' edge anchors. hud_buttons: (game object, left, right, bottom) of each existing button."""
    # Each part from a round number of its own, so that one's layout does not move the others' identifiers.
    ui = Ui(w, 40100)
    character, character_back = character_screen(ui, hud_camera)
    ui.next = 40600
    map_, map_back = map_screen(ui, hud_camera)
    ui.next = 40900
    exchange, exchange_back = exchange_screen(ui, hud_camera)
    ui.next = 41100
    help_, help_skip = paged_text_screen(ui, hud_camera)
    # The conversation's panel, the scene's own choice screen skinned in place (identifiers from 960000).
    ui.next = 960000
    choice = DIALOGUE_SCREEN if exists(w, DIALOGUE_SCREEN) else None
    if choice:
        dialogue_panel(ui, hud_camera, choice)
    # The trader's screen and a container's transfer (identifiers from 2101000 and 2102000).
    ui.next = 2101000
    trade = TRADE_SCREEN if exists(w, TRADE_SCREEN) else None
    trade_back = trade_panel(ui, hud_camera, trade) if trade else None
    ui.next = 2102000
    transfer = TRANSFER_SCREEN if exists(w, TRANSFER_SCREEN) else None
    transfer_back = transfer_panel(ui, hud_camera, transfer) if transfer else None
    ui.next = 40700
    ref = w.ref
    nav = screens_navigator(ui, hud_camera, hub, [
        ("Character", character), ("Map", map_), ("Exchange", exchange), ("Help", help_), ("Choice", choice),
        ("Trade", trade), ("Transfer", transfer)])
    w.field(hub, "subScreens").extend([ref(character), ref(map_), ref(exchange), ref(help_)])
    # The fourth button opens the character sheet.
    go, button = hud_button(ui, hud_camera, "Character", "CHARACTER", -152, -276)
    w.field(hub, "buttons").append(ref(button))
    for owner, left, right, bottom in list(hud_buttons) + [(go, 416, None, 44)]:
        anchored(ui, owner, left=left, right=right, bottom=bottom)
    item_icons(w)
    ui.next = 83000
    inventory_back(ui)
    # The inventory's action button reads what it does before an item tells it otherwise.
    if exists(w, INVENTORY_ACTION_TEXT):
        w.set_field(INVENTORY_ACTION_TEXT, "text", "string", "USE")
    ui.next = 83020
    fighters = [(w.owner(c), c) for c in (2133, 4648) if exists(w, c)]
    camera = w.field(w.transform_of(w.owner(2025)), 'm_LocalRotation')
    damage = damage_numbers(ui, fighters, tuple(camera[k] for k in "xyzw"))
    ui.next = 83060
    cover = cover_popup(ui, 2340, tuple(camera[k] for k in "xyzw")) if exists(w, 2340) else None
    ui.next = 40800
    action_panel_skin(ui, w.transform_of(w.owner(w.field(hub, "actionPanel")['pathID'])))
    from interface_texts import table_texts
    table_texts(w.objs, 83100)
    return {"character": character, "characterBack": character_back, "map": map_, "mapBack": map_back,
            "exchange": exchange, "exchangeBack": exchange_back, "help": help_, "helpSkip": help_skip,
            "characterButton": button, "navigator": nav, "damageNumber": damage,
            "coverLabel": cover,
            "choiceOptions": [b['pathID'] for b in w.field(choice, 'optionButtons')] if choice else [],
            "trade": trade, "tradeBack": trade_back, "tradeConfirm": w.field(trade, 'confirmButton')['pathID'] if trade else None,
            "transfer": transfer, "transferBack": transfer_back}
