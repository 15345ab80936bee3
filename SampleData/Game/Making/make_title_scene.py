# The title scene from the menu scene, which wears the interface skin: the caption the skin lacks, the
# first launch's turn to the tutorial and the preview's figure.
#   python3 SampleData/Game/Making/make_title_scene.py SampleData/Game/Bases/menu.json <out>/Menu.json   (from the repository root)
import json, copy, os, sys
src, out = sys.argv[1], sys.argv[2]
d = json.load(open(src))
# The menu scene's own table of the game's lines is its tests'; the title makes its own below.
from interface_texts import without_fixture_lines
objs = d['objects'] = without_fixture_lines(d['objects'])
ids = {o.get('localIdentifier'): o for o in objs}
def F(o, name):
    for x in o['fields']:
        if x['name'] == name: return x
def ref(i, fid=0): return {"fileID": fid, "pathID": i}

# The base wears the interface skin, which captions the title and every button; the title adds the one
# caption it lacks, the runs' header, styled as the skin's own sound caption: (id, name, text, x, y, size).
labels = [
    (3350, "Runs header label", "DIFFICULTY", -420, -100, 24),
]
soundGo, soundTr = ids[3246], ids[3247]
hud = ids[3225]
for i, name, text, x, y, size in labels:
    go = copy.deepcopy(soundGo); go['localIdentifier'] = i
    F(go, 'm_Name')['value'] = name
    F(go, 'm_Component')['value'] = [{"component": ref(i + k)} for k in (1, 2, 3, 4, 5)]
    tr = copy.deepcopy(soundTr); tr['localIdentifier'] = i + 1
    F(tr, 'm_GameObject')['value'] = ref(i)
    F(tr, 'm_LocalPosition')['value'] = {"x": x, "y": y, "z": 1}
    F(tr, 'm_Children')['value'] = []
    F(tr, 'm_Father')['value'] = ref(3225)
    filt = copy.deepcopy(ids[3248]); filt['localIdentifier'] = i + 2; F(filt, 'm_GameObject')['value'] = ref(i)
    rend = copy.deepcopy(ids[3249]); rend['localIdentifier'] = i + 3; F(rend, 'm_GameObject')['value'] = ref(i)
    bt = copy.deepcopy(ids[3250]); bt['localIdentifier'] = i + 4; F(bt, 'm_GameObject')['value'] = ref(i)
    F(bt, 'text')['value'] = text
    F(bt, 'glyphSize')['value'] = size; F(bt, 'lineHeight')['value'] = size; F(bt, 'wordGap')['value'] = size / 3
    tl = copy.deepcopy(ids[3251]); tl['localIdentifier'] = i + 5; F(tl, 'm_GameObject')['value'] = ref(i)
    for f in tl['fields']:
        if isinstance(f.get('value'), dict) and f['value'].get('pathID') == 3250: f['value'] = ref(i + 4)
    objs.extend([go, tr, filt, rend, bt, tl])
    F(hud, 'm_Children')['value'].append(ref(i + 1))

# The first launch plays the tutorial: the title hands its start to a launcher that records the launch.
def script(i, name):
    objs.append({"localIdentifier": i, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
        {"name": "m_Name", "type": "string", "align": True, "value": name}, {"name": "m_ExecutionOrder", "type": "int", "value": 0},
        {"name": "m_ClassName", "type": "string", "align": True, "value": name}, {"name": "m_Namespace", "type": "string", "align": True, "value": ""},
        {"name": "m_AssemblyName", "type": "string", "align": True, "value": "Marrowtide.dll"}, {"name": "m_IsEditorScript", "type": "bool", "value": False}]})
def behaviour(i, go, scr, fields):
    objs.append({"localIdentifier": i, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)}, {"name": "m_Enabled", "type": "UInt8", "align": True, "value": 1},
        {"name": "m_Script", "type": "PPtr<MonoScript>", "value": ref(scr)}, {"name": "m_Name", "type": "string", "align": True, "value": ""}] + fields})
script(3400, "SceneLauncher")
script(3401, "FirstLaunchStart")
title = ids[3231]
F(title, 'm_Component')['value'] += [{"component": ref(3402)}, {"component": ref(3403)}]
behaviour(3402, 3231, 3400, [
    {"name": "notified", "type": "vector", "element": {"type": "PPtr<$LaunchListener>"}, "value": []},
    {"name": "sceneName", "type": "string", "align": True, "value": "Tutorial"},
    {"name": "firstLaunchValue", "type": "int", "value": 1}])
behaviour(3403, 3231, 3401, [{"name": "launcher", "type": "PPtr<$SceneLauncher>", "value": ref(3402)}])

# The preview is a posed warden in his prefab, to the right of the buttons, facing the camera, with his
# rifle; it plays its action after its delay, silently (the title has its music).
def preview():
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from characters import wear
    stand = ids[3285]
    F(stand, 'm_LocalPosition')['value'] = {"x": 8.5, "y": -4.6, "z": 5}
    F(stand, 'm_LocalRotation')['value'] = {"x": 0, "y": 1, "z": 0, "w": 0}
    # The stand-in shadow gives way to the figure's own.
    kids = F(stand, 'm_Children')['value']
    for old in [k['pathID'] for k in kids]:
        go = F(ids[old], 'm_GameObject')['value']['pathID']
        objs[:] = [o for o in objs if o.get('localIdentifier') not in (old, go)]
    F(stand, 'm_Children')['value'] = []
    wear(objs, "warden", 3285, 1000000, "menu.resS", silent=True)
preview()

# The title's shadow light, which every scene with characters holds.
def characters_light():
    from characters import light_for_characters
    light_for_characters(objs, None)
characters_light()

# The title's sounds: a binder with a pool of two sources plays a press and a click for every button of the
# title and of its runs' list, and a chime as the list opens and closes; the clips are generated by the
# writer into the menu's resource file.
def title_sounds():
    i = 3700
    for k, (name, preset) in enumerate([("Click", "click"), ("Press", "click"), ("Open", "chime"), ("Close", "chime")]):
        objs.append({"localIdentifier": i + k, "classID": 83, "className": "AudioClip", "version": 1, "sound": {
            "m_Name": "Title " + name, "m_LoadType": 0, "m_PreloadAudioData": True, "resource": "menu.resS",
            "synth": {"preset": preset, "seed": 21 + k, "rate": 48000}, "format": "wav"}})
    script(i + 4, "UiSoundBinder")
    sources = [i + 7, i + 8]
    objs.append({"localIdentifier": i + 5, "classID": 1, "className": "GameObject", "version": 5, "fields": [
        {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [{"name": "component", "type": "PPtr<Component>"}]},
         "value": [{"component": ref(c)} for c in [i + 6] + sources + [i + 10]]},
        {"name": "m_Layer", "type": "unsigned int", "value": 0}, {"name": "m_Name", "type": "string", "value": "Interface sounds"},
        {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "align": True, "value": True}]})
    V3 = [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}]
    objs.append({"localIdentifier": i + 6, "classID": 4, "className": "Transform", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(i + 5)},
        {"name": "m_LocalRotation", "type": "Quaternionf", "fields": V3 + [{"name": "w", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0, "w": 1}},
        {"name": "m_LocalPosition", "type": "Vector3f", "fields": V3, "value": {"x": 0, "y": 0, "z": 0}},
        {"name": "m_LocalScale", "type": "Vector3f", "fields": V3, "value": {"x": 1, "y": 1, "z": 1}},
        {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
        {"name": "m_Father", "type": "PPtr<Transform>", "value": ref(0)}]})
    for source in sources:
        objs.append({"localIdentifier": source, "classID": 82, "className": "AudioSource", "version": 4, "fields": [
            {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(i + 5)}, {"name": "m_Enabled", "type": "UInt8", "align": True, "value": 1},
            {"name": "m_audioClip", "type": "PPtr<AudioClip>", "value": ref(0)},
            {"name": "m_PlayOnAwake", "type": "bool", "align": True, "value": False}, {"name": "m_Pitch", "type": "float", "value": 1.0}]})
    buttons = [3236, 3239, 3242, 3245, 3263, 3266]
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
         "value": [{"openClip": clip(2), "closeClip": clip(3), "screens": [ref(3260)]}]}])
title_sounds()

# CONTINUE is selected while there is no run to go on with, and a selected button takes no touch: its caption
# then dims, so that it does not look like a way on.
def continue_look():
    RGBA = [{"name": n, "type": "float"} for n in "rgba"]
    colour = lambda c: {"r": c[0], "g": c[1], "b": c[2], "a": c[3]}
    F(ids[3635], 'm_Component')['value'].append({"component": ref(3410)})
    behaviour(3410, 3635, 3202, [])
    script(3411, "UiTintButtonVisual")
    F(ids[3234], 'm_Component')['value'].append({"component": ref(3412)})
    behaviour(3412, 3234, 3411, [
        {"name": "parts", "type": "vector", "element": {"type": "PPtr<$UiElement>"}, "value": []},
        {"name": "tintParts", "type": "vector", "element": {"type": "PPtr<$UiVisualLink>"}, "value": []},
        {"name": "labels", "type": "vector", "element": {"type": "PPtr<$TextLabel>"}, "value": [ref(3410)]},
        {"name": "normalColor", "type": "ColorRGBA", "fields": RGBA, "value": colour((1, 1, 1, 1))},
        {"name": "selectedColor", "type": "ColorRGBA", "fields": RGBA, "value": colour((0.45, 0.45, 0.45, 1))},
        {"name": "disabledColor", "type": "ColorRGBA", "fields": RGBA, "value": colour((0, 0, 0, 0))},
        {"name": "hideWhenDisabled", "type": "bool", "align": True, "value": False}])
    F(ids[3236], 'visual')['value'] = ref(3412)
continue_look()

# The title's captions take their words from the interface's text table, and its sound switch the game's
# lines there.
from interface_texts import table_texts, lines_with_front
table_texts(objs, 83100)
lines_with_front(objs, 960100)

# The title's music player plays the game's music (music.py) in place of the menu scene's plain tones.
def title_music():
    import music
    music.score(ids, 3277, [3278, 3279], [3280], "menu.resS")
title_music()

# The title's music and interface sounds play through their groups of the game's mixer (mixing.py).
__import__('mixing').route(objs)

with __import__('written').Written(out) as o:
    o.write('{"externals": %s, "objects": [\n' % json.dumps(d['externals']))
    o.write(',\n'.join('  ' + json.dumps(x) for x in objs))
    o.write('\n]}\n')
