# The title scene from the menu scene, which wears the interface skin: the caption the skin lacks and the
# first launch's turn to the tutorial.
#   python3 SampleData/Game/Making/make_title_scene.py Game/Tests/Scenes/menu.json SampleData/Game/Menu.json
import json, copy, os, sys
src, out = sys.argv[1], sys.argv[2]
d = json.load(open(src))
objs = d['objects']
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

# The music player's clips are generated and play through the game mixer's music group (make_effects.py).
def music():
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import make_effects
    make_effects.menu_music(ids)
music()

with open(out, 'w') as o:
    o.write('{"externals": %s, "objects": [\n' % json.dumps(d['externals']))
    o.write(',\n'.join('  ' + json.dumps(x) for x in objs))
    o.write('\n]}\n')
