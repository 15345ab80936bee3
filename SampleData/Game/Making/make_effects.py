# The game's effects and sound: the effect prefabs of SampleData/Game/Effects/ (a muzzle effect per weapon
# kind, the bolt with its trail), the shared mixer and effect shader, the scene's sound cues, its level music
# and the menu's music. Run it to write the prefab files; the scene scripts import it to place them:
#   python3 SampleData/Game/Making/make_effects.py
import copy, json, os

HERE = os.path.dirname(os.path.abspath(__file__))
EFFECTS = os.path.join(HERE, '..', 'Effects')

V3 = [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}]
Q = V3 + [{"name": "w", "type": "float"}]
RGBA = [{"name": n, "type": "float"} for n in "rgba"]
RANGE = [{"name": "min", "type": "float"}, {"name": "max", "type": "float"}]

def ref(i, fid=0): return {"fileID": fid, "pathID": i}
def F(o, name):
    for x in o['fields']:
        if x['name'] == name: return x

# Shared assets (sharedassets0.assets): the mixer with its groups, and the effect shader.
MIXER, MASTER, MUSIC, EFFECTS_GROUP, INTERFACE, NORMAL = 700, 701, 702, 703, 704, 710
EFFECT_SHADER = 30
PARTICLE_SHADER = 434
LIT_SHADER = 15

def shared_objects(effects_scene):
    """The mixer and the additive flipbook shader, for the shared assets."""
    mixer = {"localIdentifier": MIXER, "classID": 240, "className": "AudioMixer", "audioMixer": {
        "name": "Game Mix",
        "groups": [{"name": "Master", "localIdentifier": MASTER},
                   # A shot over the loudest of the music, a turn's cues over each other (its end, the next
                   # one's start, the button's click): the groups sit low enough to stay below full scale.
                   {"name": "Music", "parent": "Master", "localIdentifier": MUSIC, "volume": -2},
                   {"name": "Effects", "parent": "Master", "localIdentifier": EFFECTS_GROUP, "volume": -3},
                   {"name": "Interface", "parent": "Master", "localIdentifier": INTERFACE, "volume": -5}],
        # Shots and blasts push the music down while they sound.
        "effects": [{"name": "Duck", "group": "Music", "kind": "duckVolume",
                     "parameters": [{"name": "Threshold", "value": -30}, {"name": "Ratio", "value": 3},
                                    {"name": "Attack Time", "value": 0.02}, {"name": "Release Time", "value": 0.5},
                                    {"name": "Make-up Gain", "value": 0}, {"name": "Knee", "value": 10},
                                    {"name": "Sidechain Mix", "value": 1}]},
                    {"name": "Effects to duck", "group": "Effects", "kind": "send", "sendTarget": "Duck", "wet": 0}],
        "snapshots": [{"name": "Normal", "localIdentifier": NORMAL}],
        "startSnapshot": "Normal"}}
    shader = copy.deepcopy([o for o in effects_scene['objects'] if o.get('localIdentifier') == 25][0])
    shader['localIdentifier'] = EFFECT_SHADER
    form = shader['shader']['parsedForm']
    form['m_Name'] = 'Marrowtide/Flipbook Additive'
    sub = form['m_SubShaders'][0]
    sub['m_Tags'] = {"tags": {"RenderType": "Transparent", "Queue": "Transparent"}}
    state = sub['m_Passes'][0]['m_State']
    state['zWrite'] = {"val": 0}
    state['culling'] = {"val": 0}
    state['rtBlend0'] = {"srcBlend": {"val": 5}, "destBlend": {"val": 1}, "srcBlendAlpha": {"val": 1},
                         "destBlendAlpha": {"val": 1}, "colMask": {"val": 15}}
    return [mixer, shader]

# Records of a prefab or scene.
def script(i, name, asm="Marrowtide.dll"):
    return {"localIdentifier": i, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
        {"name": "m_Name", "type": "string", "align": True, "value": name}, {"name": "m_ExecutionOrder", "type": "int", "value": 0},
        {"name": "m_ClassName", "type": "string", "align": True, "value": name}, {"name": "m_Namespace", "type": "string", "align": True, "value": ""},
        {"name": "m_AssemblyName", "type": "string", "align": True, "value": asm}, {"name": "m_IsEditorScript", "type": "bool", "value": False}]}
def gameobject(i, name, comps, active=True, layer=0):
    return {"localIdentifier": i, "classID": 1, "className": "GameObject", "version": 5, "fields": [
        {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [{"name": "component", "type": "PPtr<Component>"}]},
         "value": [{"component": ref(c)} for c in comps]},
        {"name": "m_Layer", "type": "unsigned int", "value": layer}, {"name": "m_Name", "type": "string", "value": name},
        {"name": "m_Tag", "type": "UInt16", "value": 0}, {"name": "m_IsActive", "type": "bool", "align": True, "value": active}]}
def transform(i, go, pos, father=0, children=(), rot=(0, 0, 0, 1), scale=(1, 1, 1)):
    return {"localIdentifier": i, "classID": 4, "className": "Transform", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)},
        {"name": "m_LocalRotation", "type": "Quaternionf", "fields": Q, "value": dict(zip("xyzw", rot))},
        {"name": "m_LocalPosition", "type": "Vector3f", "fields": V3, "value": dict(zip("xyz", pos))},
        {"name": "m_LocalScale", "type": "Vector3f", "fields": V3, "value": dict(zip("xyz", scale))},
        {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": [ref(c) for c in children]},
        {"name": "m_Father", "type": "PPtr<Transform>", "value": ref(father)}]}
def behaviour(i, go, scr, fields):
    return {"localIdentifier": i, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
        {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(go)}, {"name": "m_Enabled", "type": "UInt8", "align": True, "value": 1},
        {"name": "m_Script", "type": "PPtr<MonoScript>", "value": ref(scr)}, {"name": "m_Name", "type": "string", "align": True, "value": ""}] + fields}
def audio_source(i, go, group, clip=0, play_on_awake=False, loop=False, volume=1.0):
    return {"localIdentifier": i, "classID": 82, "className": "AudioSource", "audioSource": {
        "m_GameObject": ref(go), "m_Enabled": 1, "OutputAudioMixerGroup": ref(group, 1), "m_audioClip": ref(clip),
        "m_PlayOnAwake": play_on_awake, "Loop": loop, "m_Volume": volume,
        "panLevelCustomCurve": {"m_Curve": [{"time": 0, "value": 0, "inSlope": 0, "outSlope": 0}],
                                "m_PreInfinity": 2, "m_PostInfinity": 2}}}
def sound(i, name, resource, synth):
    return {"localIdentifier": i, "classID": 83, "className": "AudioClip", "version": 1, "sound": {
        "m_Name": name, "m_LoadType": 0, "m_PreloadAudioData": True, "resource": resource,
        "synth": dict(synth, rate=48000), "format": "wav"}}
def curve(keys):
    return {"m_Curve": [{"time": t, "value": v, "inSlope": s, "outSlope": s} for t, v, s in keys],
            "m_PreInfinity": 2, "m_PostInfinity": 2, "m_RotationOrder": 4}
CURVE_FIELDS = [{"name": "m_Curve", "type": "vector", "element": {"type": "Keyframe", "version": 2, "fields": [
    {"name": "time", "type": "float"}, {"name": "value", "type": "float"}, {"name": "inSlope", "type": "float"},
    {"name": "outSlope", "type": "float"}]}, "alignInside": True},
    {"name": "m_PreInfinity", "type": "int"}, {"name": "m_PostInfinity", "type": "int"}, {"name": "m_RotationOrder", "type": "int"}]

def mesh_renderer_fields(go, materials, shadows=0):
    # The sample's renderer record, without shadows or probes.
    sample = json.load(open(os.path.join(HERE, '..', '..', 'level0.json')))
    r = copy.deepcopy([o for o in sample['objects'] if o.get('localIdentifier') == 104][0])
    F(r, 'm_GameObject')['value'] = ref(go)
    F(r, 'm_Materials')['value'] = materials
    F(r, 'm_CastShadows')['value'] = shadows
    F(r, 'm_ReceiveShadows')['value'] = 0
    return r
def light(i, go, color, intensity, rng):
    sample = json.load(open(os.path.join(HERE, '..', '..', 'level0.json')))
    l = copy.deepcopy([o for o in sample['objects'] if o.get('localIdentifier') == 522][0])
    l['localIdentifier'] = i
    F(l, 'm_GameObject')['value'] = ref(go)
    F(l, 'm_Type')['value'] = 2
    F(l, 'm_Color')['value'] = color
    F(l, 'm_Intensity')['value'] = intensity
    F(l, 'm_Range')['value'] = rng
    F(l, 'm_Shadows')['value']['m_Type'] = 0
    return l
def trail(i, go, material, seconds, width, head, tail):
    sample = json.load(open(os.path.join(HERE, '..', '..', 'level0.json')))
    t = copy.deepcopy([o for o in sample['objects'] if o.get('localIdentifier') == 313][0])
    t['localIdentifier'] = i
    F(t, 'm_GameObject')['value'] = ref(go)
    F(t, 'm_Materials')['value'] = [ref(material)]
    F(t, 'm_ReceiveShadows')['value'] = 0
    F(t, 'm_Time')['value'] = seconds
    F(t, 'm_MinVertexDistance')['value'] = 0.05
    p = F(t, 'm_Parameters')['value']
    p['widthMultiplier'] = width
    p['colorGradient']['key0'] = head
    p['colorGradient']['key1'] = tail
    return t

# The shot of each weapon kind: its sound (the writer's shot preset with its own seed and pitch), and its
# flash's size and colour. Pistols crack, rifles bark lower, shotguns boom longest.
WEAPON_KINDS = [
    # (kind, name, flash size, light intensity, sound)
    ("pistol", "Pistol", 1.0, 2.0, {"preset": "shot", "seed": 21, "seconds": 0.25, "level": 0.8}),
    ("rifle", "Rifle", 1.3, 2.5, {"preset": "shot", "seed": 22, "seconds": 0.35, "level": 0.9}),
    ("shotgun", "Shotgun", 1.6, 3.0, {"preset": "shot", "seed": 23, "seconds": 0.5, "level": 0.95}),
]

def muzzle_prefab(kind, name, size, intensity, shot):
    """A pooled muzzle effect: the shot's sound as a timed sound effect, a warm light for its lifetime and
    a flash quad playing the writer's muzzle-flash sheet once. Local identifiers from 1."""
    objs = [
        script(1, "TimedSoundEffect"), script(2, "FlipbookEffect"),
        {"localIdentifier": 3, "classID": 28, "className": "Texture2D", "version": 2,
         "texture": {"name": name + " Flash Sheet", "width": 256, "height": 128,
                     "generate": {"kind": "flipbook", "effect": "muzzleFlash", "columns": 4, "rows": 2, "seed": 7}}},
        {"localIdentifier": 4, "classID": 21, "className": "Material", "material": {
            "m_Name": name + " Flash", "m_Shader": ref(EFFECT_SHADER, 1), "m_ShaderKeywords": "", "m_LightmapFlags": 4,
            "m_CustomRenderQueue": -1, "stringTagMap": {}, "disabledShaderPasses": [],
            "m_SavedProperties": {"m_TexEnvs": {
                "_MainTex": {"m_Texture": ref(3), "m_Scale": {"x": 1, "y": 1}, "m_Offset": {"x": 0, "y": 0}},
                "_NextTex": {"m_Texture": ref(3), "m_Scale": {"x": 1, "y": 1}, "m_Offset": {"x": 0, "y": 0}}},
                "m_Floats": {"_Blend": 0}, "m_Colors": {}}}},
        {"localIdentifier": 5, "classID": 43, "className": "Mesh", "version": 8,
         "mesh": {"name": name + " Flash Quad", "generate": {"kind": "plane", "size": [size, size], "segments": [1, 1]}}},
        sound(6, name + " Shot", "run.resS", shot),
        gameobject(10, name + " muzzle", [11, 12, 13, 14], active=False),
        transform(11, 10, (0, 0, 0), children=[21]),
        audio_source(12, 10, EFFECTS_GROUP, clip=6, play_on_awake=True),
        behaviour(13, 10, 1, [{"name": "audioSource", "type": "PPtr<$AudioSource>", "value": ref(12)},
                              {"name": "lifetime", "type": "float", "value": shot["seconds"]}]),
        light(14, 10, {"r": 1, "g": 0.75, "b": 0.35, "a": 1}, intensity, 4),
        # The flash lies ahead of the muzzle, flat, so the camera above sees it whichever way the shot goes.
        gameobject(20, "Flash", [21, 22, 23, 24]),
        transform(21, 20, (0, 0, size * 0.4), father=11),
        {"localIdentifier": 22, "classID": 33, "className": "MeshFilter", "version": 1, "fields": [
            {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(20)}, {"name": "m_Mesh", "type": "PPtr<Mesh>", "value": ref(5)}]},
        dict(mesh_renderer_fields(20, [ref(4)]), localIdentifier=23),
        behaviour(24, 20, 2, [{"name": "sheetRenderer", "type": "PPtr<$Renderer>", "value": ref(23)},
                              {"name": "duration", "type": "float", "value": 0.12},
                              {"name": "columns", "type": "int", "value": 4}, {"name": "rows", "type": "int", "value": 2},
                              {"name": "frame", "type": "int", "value": 0}]),
    ]
    return {"objects": objs}

def bolt_prefab():
    """The firearms' bolt: a straight projectile drawn as a short hot trail. Launched copies are made from
    it (not pooled); the template waits below the ground, where nothing moves it."""
    objs = [
        script(1, "StraightProjectile"),
        {"localIdentifier": 2, "classID": 21, "className": "Material", "material": {
            "m_Name": "Bolt Trail", "m_Shader": ref(PARTICLE_SHADER, 1), "m_ShaderKeywords": "", "m_LightmapFlags": 4,
            "m_CustomRenderQueue": -1, "stringTagMap": {}, "disabledShaderPasses": [],
            "m_SavedProperties": {"m_TexEnvs": {}, "m_Floats": {}, "m_Colors": {}}}},
        gameobject(10, "Bolt", [11, 12, 13]),
        transform(11, 10, (0, -20, 0)),
        behaviour(12, 10, 1, [{"name": "speed", "type": "float", "value": 24}]),
        trail(13, 10, 2, 0.15, 0.16, {"r": 1, "g": 0.95, "b": 0.6, "a": 1}, {"r": 1, "g": 0.45, "b": 0.1, "a": 0}),
    ]
    return {"objects": objs}

def write_prefabs():
    os.makedirs(EFFECTS, exist_ok=True)
    files = {"bolt.json": bolt_prefab()}
    for kind, name, size, intensity, shot in WEAPON_KINDS:
        files["muzzle_%s.json" % kind] = muzzle_prefab(kind, name, size, intensity, shot)
    for name, d in files.items():
        with open(os.path.join(EFFECTS, name), 'w') as o:
            o.write('{"objects": [\n')
            o.write(',\n'.join('  ' + json.dumps(x) for x in d['objects']))
            o.write('\n]}\n')

# Placing prefabs in a scene: every local identifier and reference within the file moves by the base.
def place(objs, name, base, position=None):
    d = json.load(open(os.path.join(EFFECTS, name)))
    def moved(v):
        if isinstance(v, dict):
            if set(v) == {'fileID', 'pathID'}:
                return ref(v['pathID'] + base) if v['fileID'] == 0 and v['pathID'] else v
            return {k: moved(x) for k, x in v.items()}
        if isinstance(v, list):
            return [moved(x) for x in v]
        return v
    placed = []
    for o in d['objects']:
        o = moved(o)
        o['localIdentifier'] += base
        placed.append(o)
    if position is not None:
        for o in placed:
            if o.get('className') == 'Transform' and F(o, 'm_Father')['value']['pathID'] == 0:
                F(o, 'm_LocalPosition')['value'] = dict(zip("xyz", position))
    # Scripts before the behaviours that name them.
    objs[0:0] = [o for o in placed if o['className'] == 'MonoScript']
    objs.extend(o for o in placed if o['className'] != 'MonoScript')
    return base

# The scene's sound cues, in GameSounds' order: discard, turn begins, turn ends, battle entered, battle
# left, target selected, action refused, level reached.
CUES = [
    ("Discard", {"level": 0.6, "voices": [{"wave": "noise", "seconds": 0.18, "lowPass": 1800,
                                            "envelope": {"attack": 0.005, "decay": 0.08, "sustain": 0.3, "release": 0.08}}]}),
    ("Turn begins", {"level": 0.7, "voices": [{"wave": "triangle", "frequency": 523.25, "seconds": 0.14},
                                              {"wave": "triangle", "frequency": 783.99, "start": 0.12, "seconds": 0.22}]}),
    ("Turn ends", {"level": 0.7, "voices": [{"wave": "triangle", "frequency": 783.99, "seconds": 0.14},
                                            {"wave": "triangle", "frequency": 523.25, "start": 0.12, "seconds": 0.22}]}),
    ("Battle entered", {"level": 0.85, "voices": [
        {"wave": "saw", "frequency": 146.83, "seconds": 0.7, "lowPass": 1400,
         "envelope": {"attack": 0.01, "decay": 0.2, "sustain": 0.6, "release": 0.3}},
        {"wave": "saw", "frequency": 220.0, "seconds": 0.7, "lowPass": 1400,
         "envelope": {"attack": 0.01, "decay": 0.2, "sustain": 0.6, "release": 0.3}},
        {"wave": "noise", "seconds": 0.15, "lowPass": 600}]}),
    ("Battle left", {"level": 0.75, "voices": [
        {"wave": "sine", "frequency": 392.0, "seconds": 0.2}, {"wave": "sine", "frequency": 493.88, "start": 0.15, "seconds": 0.2},
        {"wave": "sine", "frequency": 587.33, "start": 0.3, "seconds": 0.45}]}),
    ("Target selected", {"level": 0.6, "voices": [{"wave": "square", "frequency": 1318.5, "seconds": 0.09, "lowPass": 4000,
                                                  "envelope": {"attack": 0.003, "decay": 0.02, "sustain": 0.6, "release": 0.04}}]}),
    ("Action refused", {"level": 0.7, "voices": [{"wave": "square", "frequency": 138.59, "seconds": 0.12, "lowPass": 900},
                                                 {"wave": "square", "frequency": 130.81, "start": 0.16, "seconds": 0.16, "lowPass": 900}]}),
    ("Level reached", {"level": 0.75, "voices": [
        {"wave": "sine", "frequency": 523.25, "seconds": 0.15}, {"wave": "sine", "frequency": 659.25, "start": 0.12, "seconds": 0.15},
        {"wave": "sine", "frequency": 783.99, "start": 0.24, "seconds": 0.15}, {"wave": "sine", "frequency": 1046.5, "start": 0.36, "seconds": 0.5}]}),
]

def game_sounds(objs, base, father=0):
    """The scene's GameSounds on three sources of the interface group, and its eight generated cues."""
    objs.insert(0, script(base, "GameSounds"))
    for k, (name, synth) in enumerate(CUES):
        objs.append(sound(base + 10 + k, "Cue " + name, "run.resS", synth))
    go, sources = base + 1, [base + 3, base + 4, base + 5]
    objs.append(gameobject(go, "Game sounds", [base + 2] + sources + [base + 6]))
    objs.append(transform(base + 2, go, (0, 0, 0), father))
    for s in sources:
        objs.append(audio_source(s, go, INTERFACE))
    objs.append(behaviour(base + 6, go, base, [
        {"name": "sources", "type": "vector", "element": {"type": "PPtr<$AudioSource>"}, "value": [ref(s) for s in sources]}] +
        [{"name": "cue%d" % k, "type": "PPtr<$AudioClip>", "value": ref(base + 10 + k)} for k in range(8)] +
        [{"name": "music", "type": "PPtr<$MusicPlayer>", "value": ref(0)}]))
    return base + 6

def level_music(objs, base):
    """The level's music: the playlist while exploring, a tension clip in battle."""
    objs.insert(0, script(base, "LevelMusic"))
    objs.append(gameobject(base + 1, "Level music", [base + 2, base + 3]))
    objs.append(transform(base + 2, base + 1, (0, 0, 0)))
    objs.append(behaviour(base + 3, base + 1, base, []))
    return base + 3

# The menu's music, generated: the theme, the exploring playlist and the tension loops, each a seamless loop
# whose chords (and so whose spectrum) are its own.
MUSIC_CLIPS = {
    "Menu theme": {"music": {"tempo": 76, "bars": 8, "beatsPerBar": 4, "chords": ["Am", "F", "C", "G", "Am", "F", "E", "E"],
                             "bass": True, "drums": False, "pad": True}, "level": 0.7},
    "Tide": {"music": {"tempo": 92, "bars": 8, "beatsPerBar": 4, "chords": ["C", "G", "Am", "F", "C", "G", "F", "F"],
                       "bass": True, "drums": True, "pad": True}, "level": 0.6},
    "Reef": {"music": {"tempo": 100, "bars": 8, "beatsPerBar": 4, "chords": ["D", "Bm", "G", "A", "D", "Bm", "G", "A"],
                       "bass": True, "drums": True, "pad": True}, "level": 0.6},
    "Drums": {"music": {"tempo": 138, "bars": 4, "beatsPerBar": 4, "chords": ["Ebm", "Ebm", "B", "Bb7"],
                        "bass": True, "drums": True, "pad": False}, "level": 0.8},
}

def menu_music(ids):
    """The menu's music player plays through the mixer's music group, its clips generated."""
    for o in ids.values():
        if o.get('className') == 'AudioClip' and o['sound']['m_Name'] in MUSIC_CLIPS:
            s = o['sound']
            s.pop('tone', None)
            s['synth'] = dict(MUSIC_CLIPS[s['m_Name']], rate=48000)
            s['format'] = 'wav'
        if o.get('className') == 'AudioSource' and o.get('audioSource', {}).get('m_GameObject') == ref(3273):
            o['audioSource']['OutputAudioMixerGroup'] = ref(MUSIC, 1)

# Firearms: each names its kind's muzzle effect and the bolt.
def arm(firearm, bolt, muzzle):
    fields = firearm['fields']
    for name, value in (("projectilePrefab", bolt), ("muzzleEffectPrefab", muzzle)):
        field = F(firearm, name)
        if field is None:
            fields.append({"name": name, "type": "PPtr<$%s>" % ("StraightProjectile" if name == "projectilePrefab" else "PooledEffect"),
                           "value": ref(value)})
        else:
            field['value'] = ref(value)

def pool(objs, base, prefabs, count):
    """The scene's object pool, warmed at start with copies of the pooled effects."""
    objs[0:0] = [script(base, "ObjectPool"), script(base + 1, "PoolWarmer")]
    objs.append(gameobject(base + 2, "Object pool", [base + 3, base + 4, base + 5]))
    objs.append(transform(base + 3, base + 2, (0, -20, 0)))
    objs.append(behaviour(base + 4, base + 2, base, []))
    objs.append(behaviour(base + 5, base + 2, base + 1, [
        {"name": "prefabs", "type": "vector", "element": {"type": "PPtr<$GameObject>"}, "value": [ref(p) for p in prefabs]},
        {"name": "copies", "type": "int", "value": count}]))

def arm_raider(objs, ids, bolt, muzzle, base):
    """The run's raider shoots: his club becomes a pistol with a dozen rounds in his pack."""
    raider, weapon, character, rig = ids[4640], ids[4646], ids[4648], ids[4645]
    level0 = {o['localIdentifier']: o for o in json.load(open(os.path.join(HERE, '..', '..', '..', 'Game', 'Tests', 'Scenes', 'level0.json')))['objects']}
    firearm = copy.deepcopy(level0[115])
    firearm['localIdentifier'] = 4646
    F(firearm, 'm_GameObject')['value'] = ref(4640)
    F(firearm, 'm_Script')['value'] = ref(2180)
    for name, value in (("unitValue", 30), ("unitWeight", 1.5), ("actionCost", 3), ("range", 12), ("sourceType", 2),
                        ("minDamage", 14), ("maxDamage", 24), ("burst", False)):
        F(firearm, name)['value'] = value
    F(firearm, 'nearAccuracy')['value'] = {"min": 0.7, "max": 0.9}
    F(firearm, 'farAccuracy')['value'] = {"min": 0.35, "max": 0.6}
    arm(firearm, bolt, muzzle)
    objs[objs.index(weapon)] = firearm
    ids[4646] = firearm
    F(rig, 'models')['value'] = [{"index": 0, "name": "Pistol", "muzzleOffset": {"x": 0, "y": 1.1, "z": 0.55}, "times": [0.5]}]
    rounds = copy.deepcopy(level0[92])
    rounds['localIdentifier'] = base + 2
    F(rounds, 'm_GameObject')['value'] = ref(base)
    F(rounds, 'm_Script')['value'] = ref(2183)
    F(rounds, 'count')['value'] = 12
    objs.append(gameobject(base, "Pistol Rounds", [base + 1, base + 2]))
    objs.append(transform(base + 1, base, (0, 0, 0), father=4641))
    objs.append(rounds)
    F(ids[4641], 'm_Children')['value'].append(ref(base + 1))
    inventory = copy.deepcopy(level0[116]); inventory['localIdentifier'] = base + 3
    F(inventory, 'm_GameObject')['value'] = ref(4640); F(inventory, 'm_Script')['value'] = ref(2181)
    F(inventory, 'items')['value'] = [ref(base + 2)]
    store = copy.deepcopy(level0[117]); store['localIdentifier'] = base + 4
    F(store, 'm_GameObject')['value'] = ref(4640); F(store, 'm_Script')['value'] = ref(2182)
    objs += [inventory, store]
    F(raider, 'm_Component')['value'] += [{"component": ref(base + 3)}, {"component": ref(base + 4)}]
    F(character, 'inventory')['value'] = ref(base + 3)

def run_scene(objs, ids):
    """The run's effects and sound: the bolt and the muzzle effects placed as pooled templates, the pool
    that warms them, the cues, the level's music and the raider's pistol."""
    ids = {o.get('localIdentifier'): o for o in objs if 'localIdentifier' in o}
    place(objs, 'bolt.json', 9000)
    bolt = 9012
    roots = []
    for n, each in enumerate(WEAPON_KINDS):
        place(objs, 'muzzle_%s.json' % each[0], 9100 + 100 * n)
        roots.append(9110 + 100 * n)
    pool(objs, 9400, roots, 3)
    # The main camera hears the scene: without a listener the sources that play as they wake stay silent.
    camera = ids.get(2023)
    if camera is not None:
        objs.append({"localIdentifier": 9470, "classID": 81, "className": "AudioListener", "version": 1, "fields": [
            {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": ref(2023)},
            {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": True}]})
        F(camera, 'm_Component')['value'].append({"component": ref(9470)})
    game_sounds(objs, 9420)
    level_music(objs, 9460)
    if 4646 in ids:
        arm_raider(objs, ids, bolt, 9113, 9500)

if __name__ == '__main__':
    write_prefabs()
