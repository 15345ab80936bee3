# The prefabs of what a shot or a throw leaves where it lands, beside make_effects.py's, numbered in
# 64000..64599: the three impacts of a round (dust on the ground, sparks on a wall, blood on a body), each a
# burst of particles with its own sound; the thrown grenade flying its arc and its blast (a fireball
# flipbook, rising smoke, a light, the bang and a scorch mark fading into the floor); and the weapon a
# disarmed fighter drops, falling and spinning to the floor.
#   python3 SampleData/Game/Making/impacts.py <out>/Effects
import copy, os
from make_effects import Prefab, F, ref, S, flipbook_shader, sheet_material, point_light

V3 = [{"name": "x", "type": "float"}, {"name": "y", "type": "float"}, {"name": "z", "type": "float"}]
RANGE = [{"name": "min", "type": "float"}, {"name": "max", "type": "float"}]
DOWN_TO_UP = (-0.7071068, 0, 0, 0.7071068)   # local forward turned to the world's up
FLAT = (0.7071068, 0, 0, 0.7071068)           # the local xy plane laid on the floor

SCRIPTS = {"TimedSoundEffect": 64000, "FlipbookEffect": 64001, "FadingDecal": 64002, "ArcProjectile": 64003,
           "Debris": 64004}


def scripts(p, *names):
    for name in names:
        p.script(SCRIPTS[name], name)


def dot_material(p):
    """The soft round dot every particle here is drawn with, tinted by its particle's colour."""
    p.objs.append({"localIdentifier": 64010, "classID": 28, "className": "Texture2D", "version": 2, "texture": {
        "name": "Soft Dot", "width": 32, "height": 32,
        "generate": {"kind": "gradient", "direction": "radial", "from": "ffffffff", "to": "ffffff00"}}})
    p.objs.append({"localIdentifier": 64011, "classID": 21, "className": "Material", "material": {
        "m_Name": "Soft Particle", "m_Shader": ref(434, 1), "m_ShaderKeywords": "", "m_LightmapFlags": 4,
        "m_CustomRenderQueue": -1, "stringTagMap": {"RenderType": "Transparent"}, "disabledShaderPasses": [],
        "m_SavedProperties": {"m_TexEnvs": {"_MainTex": {"m_Texture": ref(64010), "m_Scale": {"x": 1, "y": 1},
                                                         "m_Offset": {"x": 0, "y": 0}}},
                              "m_Floats": {}, "m_Colors": {}}}})
    return 64011


# Written into a resource file of its own when a prefab is read alone; a scene names its own (effects.py).
def sound(p, i, name, voices, seed):
    p.objs.append({"localIdentifier": i, "classID": 83, "className": "AudioClip", "version": 1, "sound": {
        "m_Name": name, "m_LoadType": 0, "m_PreloadAudioData": True, "resource": "effects.resS",
        "synth": dict(voices, rate=48000, seed=seed), "format": "wav"}})


def source(p, i, go, clip):
    # Heard at full strength wherever the camera rig hangs; the effect starts it as the pool hands it out.
    p.objs.append({"localIdentifier": i, "classID": 82, "className": "AudioSource", "audioSource": {
        "m_GameObject": ref(go), "m_Enabled": 1, "m_audioClip": ref(clip), "m_PlayOnAwake": False, "Loop": False,
        "panLevelCustomCurve": {"m_Curve": [{"time": 0, "value": 0, "inSlope": 0, "outSlope": 0}],
                                "m_PreInfinity": 2, "m_PostInfinity": 2}}})


def mm(a, b=None):
    """A particle value: one number, or a random one between two."""
    return {"minMaxState": 0, "scalar": a} if b is None else {"minMaxState": 3, "minScalar": a, "scalar": b}


def particles(p, i, go, material, system, max_size=0.2):
    system = dict(system, m_GameObject=ref(go))
    p.objs.append({"localIdentifier": i, "classID": 198, "className": "ParticleSystem", "particleSystem": system})
    r = copy.deepcopy(S[2043]); r['localIdentifier'] = i + 1
    F(r, 'm_GameObject')['value'] = ref(go); F(r, 'm_Materials')['value'] = [ref(material)]
    F(r, 'm_MaxParticleSize')['value'] = max_size
    p.objs.append(r)


# Seeded, so that a run plays the same particles each time.
def burst(count, seed, length=1):
    return {"lengthInSec": length, "looping": False, "playOnAwake": True, "autoRandomSeed": False, "randomSeed": seed,
            "EmissionModule": {"enabled": True, "rateOverTime": mm(0), "m_BurstCount": 1,
                               "m_Bursts": [{"time": 0, "minCount": count, "maxCount": count, "cycleCount": 1,
                                             "repeatInterval": 0.01}]}}


def receiver(count, lifetime, size, color, seed):
    """A system that only emits when its parent's particles hit something."""
    return {"lengthInSec": 1, "looping": True, "playOnAwake": True, "autoRandomSeed": False, "randomSeed": seed,
            "ShapeModule": {"enabled": False},
            "InitialModule": {"startLifetime": mm(*lifetime), "startSpeed": mm(0.1, 0.4), "startSize": mm(*size),
                              "startColor": {"minMaxState": 0, "maxColor": color}, "maxNumParticles": 200},
            "EmissionModule": {"enabled": False, "m_BurstCount": 1,
                               "m_Bursts": [{"time": 0, "minCount": count, "maxCount": count, "cycleCount": 1,
                                             "repeatInterval": 0.01}]}}


def floor_collision(plane, sub):
    """Bounce off the floor the child transform `plane` marks and hand each touch to the `sub` system."""
    return {"CollisionModule": {"enabled": True, "type": 0, "plane0": ref(plane), "m_Bounce": mm(0.3),
                                "m_EnergyLossOnCollision": mm(0.5), "minKillSpeed": 0, "maxKillSpeed": 10000,
                                "radiusScale": 1},
            "SubModule": {"enabled": True, "subEmitters": [{"emitter": ref(sub), "type": 1, "properties": 0}]}}


# One round's impact: the burst at `root`, facing out of the struck surface; `spray` adds a collision with a
# floor a metre below and a second system that its touches feed.
def impact(file, root, name, clip_name, voices, seed, lifetime, system, spray=None):
    p = Prefab()
    scripts(p, "TimedSoundEffect")
    material = dot_material(p)
    clip = root + 40
    sound(p, clip, clip_name, voices, seed)
    comps = [root + 1, root + 2, root + 3, root + 4, root + 5]
    children = []
    if spray:
        floor, sub = root + 10, root + 20
        children = [floor + 1, sub + 1]
        p.gameobject(floor, "Floor", [floor + 1])
        p.transform(floor + 1, floor, (0, -1, 0), father=root + 1)
        p.gameobject(sub, spray["name"], [sub + 1, sub + 2, sub + 3])
        p.transform(sub + 1, sub, (0, 0, 0), father=root + 1)
        particles(p, sub + 2, sub, material, receiver(**spray["receiver"]))
        system = dict(system, **floor_collision(floor + 1, sub + 2))
    p.gameobject(root, name, comps, active=False)
    p.transform(root + 1, root, (0, 0, 0), children=children)
    source(p, root + 2, root, clip)
    p.behaviour(root + 3, root, SCRIPTS["TimedSoundEffect"], [
        {"name": "audioSource", "type": "PPtr<$AudioSource>", "value": ref(root + 2)},
        {"name": "lifetime", "type": "float", "value": lifetime}])
    particles(p, root + 4, root, material, system)
    p.write(file, {"root": root, "pooled": True})


def noise(start, seconds, gain, low=None, high=None):
    v = {"wave": "noise", "frequency": 1, "start": start, "seconds": seconds, "gain": gain,
         "envelope": {"attack": 0.002, "decay": seconds * 0.4, "sustain": 0.2, "release": seconds * 0.5}}
    if low:
        v["lowPass"] = low
    if high:
        v["highPass"] = high
    return v


def tone(wave, frequency, start, seconds, gain, sweep=None):
    v = {"wave": wave, "frequency": frequency, "start": start, "seconds": seconds, "gain": gain,
         "envelope": {"attack": 0.002, "decay": seconds * 0.4, "sustain": 0.3, "release": seconds * 0.5}}
    if sweep:
        v["sweepTo"] = sweep
    return v


def ground_impact():
    impact("impact_ground.json", 64100, "Ground Impact", "Ground Impact", {"voices": [noise(0, 0.25, 0.9, low=900)]},
           31, 1.2, dict(burst(14, 6101), InitialModule={
               "startLifetime": mm(0.5, 1.0), "startSpeed": mm(0.6, 1.8), "startSize": mm(0.15, 0.4),
               "startColor": {"minMaxState": 0, "maxColor": {"r": 0.55, "g": 0.47, "b": 0.36, "a": 0.8}},
               "maxNumParticles": 50, "gravityModifier": mm(0.15)},
               ShapeModule={"enabled": True, "type": 4, "angle": 35, "radius": 0.05, "radiusThickness": 1}))


def wall_impact():
    impact("impact_wall.json", 64150, "Wall Impact", "Wall Ricochet",
           {"voices": [noise(0, 0.08, 0.8, high=2500), tone("sine", 3200, 0.01, 0.3, 0.35, sweep=1400)]},
           32, 1.2, dict(burst(16, 6151), InitialModule={
               "startLifetime": mm(0.3, 0.7), "startSpeed": mm(2.5, 5.5), "startSize": mm(0.05, 0.1),
               "startColor": {"minMaxState": 0, "maxColor": {"r": 1, "g": 0.85, "b": 0.45, "a": 1}},
               "maxNumParticles": 50, "gravityModifier": mm(1)},
               ShapeModule={"enabled": True, "type": 4, "angle": 40, "radius": 0.02, "radiusThickness": 1}),
           spray={"name": "Spark Dust", "receiver": {"count": 2, "lifetime": (0.3, 0.6), "size": (0.08, 0.16),
                                                      "color": {"r": 0.6, "g": 0.55, "b": 0.5, "a": 0.6}, "seed": 6152}})


def body_impact():
    impact("impact_body.json", 64200, "Body Impact", "Body Hit",
           {"voices": [noise(0, 0.12, 1.0, low=700), tone("sine", 110, 0, 0.15, 0.6, sweep=70)]},
           33, 1.5, dict(burst(12, 6201), InitialModule={
               "startLifetime": mm(0.6, 1.1), "startSpeed": mm(0.8, 2.2), "startSize": mm(0.08, 0.18),
               "startColor": {"minMaxState": 0, "maxColor": {"r": 0.6, "g": 0.02, "b": 0.02, "a": 1}},
               "maxNumParticles": 50, "gravityModifier": mm(1)},
               ShapeModule={"enabled": True, "type": 4, "angle": 30, "radius": 0.05, "radiusThickness": 1}),
           spray={"name": "Splatter", "receiver": {"count": 1, "lifetime": (1.0, 1.4), "size": (0.15, 0.3),
                                                    "color": {"r": 0.4, "g": 0.0, "b": 0.0, "a": 0.9}, "seed": 6202}})


def curve(*keys):
    """An animation curve through (time, value) keys, straight between them."""
    points = []
    for k, (t, v) in enumerate(keys):
        t1, v1 = keys[min(k + 1, len(keys) - 1)]
        t0, v0 = keys[max(k - 1, 0)]
        into = (v - v0) / (t - t0) if t != t0 else 0
        out = (v1 - v) / (t1 - t) if t1 != t else 0
        points.append({"time": t, "value": v, "inSlope": into, "outSlope": out})
    return {"m_Curve": points, "m_PreInfinity": 2, "m_PostInfinity": 2, "m_RotationOrder": 4}


CURVE = [{"name": "m_Curve", "type": "vector", "element": {"type": "Keyframe", "version": 2, "fields": [
    {"name": "time", "type": "float"}, {"name": "value", "type": "float"}, {"name": "inSlope", "type": "float"},
    {"name": "outSlope", "type": "float"}]}, "alignInside": True}, {"name": "m_PreInfinity", "type": "int"},
    {"name": "m_PostInfinity", "type": "int"}, {"name": "m_RotationOrder", "type": "int"}]


# The grenade's blast, a pool's template, as wide as the blast: the fireball's sheet plays once over its
# first 0.8 s, smoke rises and the light burns while the bang sounds; the scorch mark under it spreads,
# holds and fades out over 1.8 s, and the pool takes the whole back once the mark is gone.
def grenade_blast():
    p = Prefab()
    scripts(p, "TimedSoundEffect", "FlipbookEffect", "FadingDecal")
    material = dot_material(p)
    # Blended rather than added: the sheet's fire turns to dark smoke, which adding light would not show.
    shader = flipbook_shader(64016, "Marrowtide/Blended Flipbook")
    blend = shader['shader']['parsedForm']['m_SubShaders'][0]['m_Passes'][0]['m_State']['rtBlend0']
    blend['destBlend'] = {"val": 10}
    p.objs.append(shader)
    p.objs.append({"localIdentifier": 64017, "classID": 28, "className": "Texture2D", "version": 2, "texture": {
        "name": "Explosion Sheet", "width": 512, "height": 256,
        "generate": {"kind": "flipbook", "effect": "explosion", "columns": 4, "rows": 2, "seed": 7, "upwards": True}}})
    fireball = sheet_material(64018, "Explosion", 64016, 64017)
    # Drawn over the smoke that rises through it.
    fireball['material']['m_CustomRenderQueue'] = 3100
    p.objs.append(fireball)
    p.objs.append({"localIdentifier": 64019, "classID": 43, "className": "Mesh", "version": 8, "mesh": {
        "name": "Blast Quad", "generate": {"kind": "plane", "size": [1, 1], "segments": [1, 1]}}})
    p.objs.append({"localIdentifier": 64020, "classID": 28, "className": "Texture2D", "version": 2, "texture": {
        "name": "Scorch", "width": 64, "height": 64,
        "generate": {"kind": "gradient", "direction": "radial", "from": "0a0806f0", "to": "0a080600"}}})
    p.objs.append({"localIdentifier": 64021, "classID": 21, "className": "Material", "material": {
        "m_Name": "Scorch Mark", "m_Shader": ref(434, 1), "m_ShaderKeywords": "", "m_LightmapFlags": 4,
        "m_CustomRenderQueue": 2900, "stringTagMap": {"RenderType": "Transparent"}, "disabledShaderPasses": [],
        "m_SavedProperties": {"m_TexEnvs": {"_MainTex": {"m_Texture": ref(64020), "m_Scale": {"x": 1, "y": 1},
                                                         "m_Offset": {"x": 0, "y": 0}}},
                              "m_Floats": {}, "m_Colors": {}}}})
    # The mark rolls about its own forward, so it is drawn in its xy plane, a thin tile with vertex colours.
    p.objs.append({"localIdentifier": 64022, "classID": 43, "className": "Mesh", "version": 8, "mesh": {
        "name": "Scorch Tile", "generate": {"kind": "box", "size": [1, 1, 0.002], "color": [255, 255, 255, 255]}}})
    sound(p, 64023, "Grenade Blast", {"preset": "explosion"}, 41)
    root, fire, smoke, mark = 64300, 64310, 64320, 64330
    p.gameobject(root, "Grenade Blast", [root + 1, root + 2, root + 3, root + 4], active=False)
    p.transform(root + 1, root, (0, 0, 0), children=[fire + 1, smoke + 1, mark + 1])
    source(p, root + 2, root, 64023)
    p.behaviour(root + 3, root, SCRIPTS["TimedSoundEffect"], [
        {"name": "audioSource", "type": "PPtr<$AudioSource>", "value": ref(root + 2)},
        {"name": "lifetime", "type": "float", "value": 2.0}])
    p.objs.append(point_light(root + 4, root, (1, 0.6, 0.25, 1), 2, 4))
    p.gameobject(fire, "Fireball", [fire + 1, fire + 2, fire + 3, fire + 4])
    p.transform(fire + 1, fire, (0, 0.6, 0), father=root + 1, scale=(5, 1, 5))
    p.mesh_renderer(fire + 2, fire + 3, fire, 64019, 64018)
    p.behaviour(fire + 4, fire, SCRIPTS["FlipbookEffect"], [
        {"name": "sheetRenderer", "type": "PPtr<$Renderer>", "value": ref(fire + 3)},
        {"name": "duration", "type": "float", "value": 0.8},
        {"name": "columns", "type": "int", "value": 4}, {"name": "rows", "type": "int", "value": 2},
        {"name": "frame", "type": "int", "value": 0}])
    p.gameobject(smoke, "Smoke", [smoke + 1, smoke + 2, smoke + 3])
    p.transform(smoke + 1, smoke, (0, 0.3, 0), father=root + 1, rot=DOWN_TO_UP)
    particles(p, smoke + 2, smoke, material, dict(burst(18, 6321, 2), InitialModule={
        "startLifetime": mm(0.5, 1.0), "startSpeed": mm(0.8, 2.0), "startSize": mm(1.0, 2.0),
        "startColor": {"minMaxState": 0, "maxColor": {"r": 0.16, "g": 0.15, "b": 0.14, "a": 0.7}},
        "maxNumParticles": 60, "gravityModifier": mm(-0.05)},
        ShapeModule={"enabled": True, "type": 4, "angle": 45, "radius": 0.6, "radiusThickness": 1}), max_size=0.5)
    p.gameobject(mark, "Scorch", [mark + 1, mark + 2, mark + 3, mark + 4])
    p.transform(mark + 1, mark, (0, 0.03, 0), father=root + 1, rot=FLAT, scale=(2.5, 2.5, 2.5))
    p.mesh_renderer(mark + 2, mark + 3, mark, 64022, 64021)
    p.behaviour(mark + 4, mark, SCRIPTS["FadingDecal"], [
        {"name": "duration", "type": "float", "value": 1.8},
        {"name": "scaleCurve", "type": "AnimationCurve", "version": 2, "fields": CURVE,
         "value": curve((0, 2.5), (0.1, 4), (1, 4.4))},
        {"name": "alphaCurve", "type": "AnimationCurve", "version": 2, "fields": CURVE,
         "value": curve((0, 1), (0.3, 1), (1, 0))},
        {"name": "rollRange", "type": "FloatRange", "fields": RANGE, "value": {"min": 0, "max": 360}},
        {"name": "meshFilter", "type": "PPtr<MeshFilter>", "value": ref(mark + 2)},
        {"name": "meshRenderer", "type": "PPtr<Renderer>", "value": ref(mark + 3)},
        {"name": "despawnAtEnd", "type": "bool", "align": True, "value": False},
        {"name": "playOnEnable", "type": "bool", "align": True, "value": True}])
    p.write("grenade_blast.json", {"root": root, "pooled": True})


# A template that runs on its own once active (a flight, a fall) waits under a switched-off holder: its
# copies are made active and fly, it never starts.
def held(p, holder, name, child):
    p.gameobject(holder, name, [holder + 1], active=False)
    p.transform(holder + 1, holder, (0, -10, 0), children=[child])


def grenade():
    p = Prefab()
    scripts(p, "ArcProjectile")
    p.objs.append({"localIdentifier": 64401, "classID": 43, "className": "Mesh", "version": 8, "mesh": {
        "name": "Grenade", "generate": {"kind": "sphere", "radius": 0.12, "color": [70, 90, 50, 255]}}})
    holder, root = 64410, 64420
    held(p, holder, "Grenade Templates", root + 1)
    p.gameobject(root, "Grenade", [root + 1, root + 2, root + 3, root + 4])
    p.transform(root + 1, root, (0, 0, 0), father=holder + 1)
    p.mesh_renderer(root + 2, root + 3, root, 64401, 7102)
    F(p.objs[-1], 'm_Materials')['value'] = [ref(7102, 1)]
    p.behaviour(root + 4, root, SCRIPTS["ArcProjectile"], [
        {"name": "speed", "type": "float", "value": 9}, {"name": "spinSpeed", "type": "float", "value": 540},
        {"name": "arcHeight", "type": "float", "value": 0.35}])
    p.write("grenade.json", {"root": root, "projectile": root + 4, "pooled": False})


def dropped_weapon():
    p = Prefab()
    scripts(p, "Debris")
    holder, root = 64450, 64460
    held(p, holder, "Debris Templates", root + 1)
    p.gameobject(root, "Dropped Weapon", [root + 1, root + 2, root + 3, root + 4])
    p.transform(root + 1, root, (0, 0, 0), father=holder + 1)
    p.mesh_renderer(root + 2, root + 3, root, 0, 7102)
    F(p.objs[-1], 'm_Materials')['value'] = [ref(7102, 1)]
    p.behaviour(root + 4, root, SCRIPTS["Debris"], [
        {"name": "meshFilter", "type": "PPtr<MeshFilter>", "value": ref(root + 2)},
        {"name": "floorHeight", "type": "float", "value": 0.05},
        {"name": "spinSpeed", "type": "float", "value": 720},
        {"name": "launchSpeed", "type": "FloatRange", "fields": RANGE, "value": {"min": 2.5, "max": 4}},
        {"name": "gravity", "type": "Vector3f", "fields": V3, "value": {"x": 0, "y": -12, "z": 0}}])
    p.write("dropped_weapon.json", {"root": root, "debris": root + 4, "pooled": False})


# Into the run scene's objects (identifiers 64600..64999): the impacts and the blast warmed in the pool
# beside the muzzle flashes, the pistol round showing its impact where it lands, and the raider carrying
# two grenades he throws at the warden when the warden stays put, hurting whoever stands in the blast less
# the further from its centre.
def place_in_run(objs, resource):
    import effects
    every = {o.get('localIdentifier'): o for o in objs}
    impacts = {kind: effects.place(objs, kind, resource) for kind in ("impact_ground", "impact_wall", "impact_body")}
    blast = effects.place(objs, "grenade_blast", resource)
    effects.place(objs, "grenade", resource)
    effects.place(objs, "dropped_weapon", resource)
    p = Prefab()
    p.objs = objs
    warmer = next(o['localIdentifier'] for o in objs if o.get('className') == 'MonoScript' and
                  F(o, 'm_ClassName')['value'] == 'PoolWarmer')
    p.script(64600, "RoundImpact")
    p.script(64601, "ThrownExplosive")
    p.script(64602, "AreaDamage")
    i = 64610
    p.gameobject(i, "Impacts pool warmer", [i + 1, i + 2])
    p.transform(i + 1, i, (0, 0, 0))
    p.behaviour(i + 2, i, warmer, [
        {"name": "prefabs", "type": "vector", "element": {"type": "PPtr<$GameObject>"},
         "value": [ref(x) for x in list(impacts.values()) + [blast]]},
        {"name": "copies", "type": "int", "value": 2}])
    # The pistol's round, placed by the muzzle's maker, as the one game object of the round's prefab.
    rounds = [o for o in objs if o.get('className') == 'GameObject' and F(o, 'm_Name')['value'] == 'Pistol Round']
    if rounds:
        go = rounds[0]['localIdentifier']
        comps = F(rounds[0], 'm_Component')['value']
        projectile = next(c['component']['pathID'] for c in comps
                          if every.get(c['component']['pathID'], {}).get('className') == 'MonoBehaviour')
        p.behaviour(64620, go, 64600, [
            {"name": "projectile", "type": "PPtr<$StraightProjectile>", "value": ref(projectile)},
            {"name": "bodyEffect", "type": "PPtr<$PooledEffect>", "value": ref(impacts["impact_body"] + 3)},
            {"name": "wallEffect", "type": "PPtr<$PooledEffect>", "value": ref(impacts["impact_wall"] + 3)},
            {"name": "groundEffect", "type": "PPtr<$PooledEffect>", "value": ref(impacts["impact_ground"] + 3)},
            {"name": "bodyRadius", "type": "float", "value": 0.5}, {"name": "reach", "type": "float", "value": 12}])
        comps.append({"component": ref(64620)})
    raider = every.get(4640)
    if raider is None:
        return
    p.behaviour(64630, 4640, 64601, grenade_fields(blast, 64631))
    p.behaviour(64631, 4640, 64602, BLAST_DAMAGE)
    F(raider, 'm_Component')['value'] += [{"component": ref(64630)}, {"component": ref(64631)}]
    inventory = next((o for o in objs if o.get('className') == 'MonoBehaviour' and F(o, 'm_GameObject')['value']['pathID'] == 4640
                      and F(o, 'items')), None)
    if inventory:
        F(inventory, 'items')['value'].append(ref(64630))
    warden_grenades(p, every, blast)


# A grenade's item fields: two in a stack of up to five, thrown for four points up to 12 units, its blast
# 2.5 units wide and scattering more the further it is thrown.
def grenade_fields(blast, damage):
    return [
        {"name": "kind", "type": "int", "value": 2}, {"name": "shortName", "type": "string", "align": True, "value": "Grenade"},
        {"name": "title", "type": "string", "align": True, "value": "Grenade"},
        {"name": "stackable", "type": "bool", "align": True, "value": True}, {"name": "count", "type": "int", "value": 2},
        {"name": "maxCount", "type": "int", "value": 5},
        {"name": "description", "type": "string", "align": True,
         "value": "A tin of black powder and nails. Thrown, it bursts where it lands."},
        {"name": "unitValue", "type": "int", "value": 15},
        {"name": "unitWeight", "type": "float", "value": 0.4}, {"name": "actionCost", "type": "int", "value": 4},
        {"name": "projectilePrefab", "type": "PPtr<$ArcProjectile>", "value": ref(64424)},
        {"name": "explosionPrefab", "type": "PPtr<$PooledEffect>", "value": ref(blast + 3)},
        {"name": "maxThrowRange", "type": "float", "value": 12}, {"name": "blastRadius", "type": "float", "value": 2.5},
        {"name": "nearScatter", "type": "FloatRange", "fields": RANGE, "value": {"min": 0, "max": 0.5}},
        {"name": "farScatter", "type": "FloatRange", "fields": RANGE, "value": {"min": 0.5, "max": 2}},
        {"name": "damage", "type": "PPtr<$AreaDamage>", "value": ref(damage)}]


BLAST_DAMAGE = [{"name": "edgeDamage", "type": "float", "value": 8}, {"name": "centreDamage", "type": "float", "value": 30}]


# The warden sets out with two grenades, an item of his own under him, and the item catalogue names the
# kind, so that a saved "Grenade:n" comes back as grenades (identifiers 700000..700019).
def warden_grenades(p, every, blast):
    warden, catalogue = every.get(2130), every.get(2712)
    if warden is None:
        return
    def item(go, father):
        p.gameobject(go, "Grenade", [go + 1, go + 2, go + 3])
        p.transform(go + 1, go, (0, 0, 0), father=father)
        p.behaviour(go + 2, go, 64601, grenade_fields(blast, go + 3))
        p.behaviour(go + 3, go, 64602, BLAST_DAMAGE)
        F(every[father], 'm_Children')['value'].append(ref(go + 1))
        return go + 2
    own = item(700000, 2131)
    inventory = next(o for o in p.objs if o.get('localIdentifier') == 2337)
    F(inventory, 'items')['value'].append(ref(own))
    if catalogue is not None:
        kind = item(700010, F(every[F(catalogue, 'm_GameObject')['value']['pathID']], 'm_Component')['value'][0]['component']['pathID'])
        F(catalogue, 'AllItems')['value'].append(ref(kind))

if __name__ == '__main__':
    __import__('make_effects').OUT = __import__('sys').argv[1]
    ground_impact()
    wall_impact()
    body_impact()
    grenade_blast()
    grenade()
    dropped_weapon()
