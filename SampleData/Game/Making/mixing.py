# The game's audio mixer, kept in the shared assets (make_shared_assets.py) so that every scene's sources
# reach the same groups: music, effects, interface and characters under the master. The effects group sends
# what it plays to a ducking unit on the music, so the world's sounds of a fight (shots, hits, blasts) push
# the music down under them and let it back up as they fade; the interface's clicks and cues leave it alone.
# The effects play 6 dB down, leaving room for a hit's sound over a bang and a hurt voice. The characters'
# voices and footsteps play in a group of their own, beside the effects rather than under them (a walk's
# steps would otherwise duck the music at every step), 9 dB down, under the hit that makes them cry out.
# The interface plays as far down: a turn's end and the next's beginning cue together over the click of
# the button that ended it, and a fight's last hit, its victim's voice and the battle-left cue come at once.

MIXER = 300000
MASTER, MUSIC, EFFECTS, INTERFACE = 300001, 300002, 300003, 300004
CHARACTERS = 2200001
SNAPSHOT = 300010

# The ducking unit's parameters: the side chain's threshold (dB) and ratio, the detector's attack and
# release (s), make-up gain (dB), knee (dB) and how much of the side chain it hears. A bang well above the
# threshold holds the music at a small part of its level; the release lets it back over half a second.
DUCKING = [("Threshold", -32), ("Ratio", 5), ("Attack Time", 0.01), ("Release Time", 0.4),
           ("Make-up Gain", 0), ("Knee", 6), ("Sidechain Mix", 1)]


def mixer():
    """The mixer's asset, with its groups and its one snapshot."""
    return {"localIdentifier": MIXER, "classID": 240, "className": "AudioMixer", "audioMixer": {
        "name": "Game Mix",
        "groups": [{"name": "Master", "localIdentifier": MASTER},
                   {"name": "Music", "parent": "Master", "localIdentifier": MUSIC},
                   {"name": "Effects", "parent": "Master", "localIdentifier": EFFECTS, "volume": -6},
                   {"name": "Interface", "parent": "Master", "localIdentifier": INTERFACE, "volume": -9},
                   {"name": "Characters", "parent": "Master", "localIdentifier": CHARACTERS, "volume": -9}],
        "effects": [{"name": "Under effects", "group": "Music", "kind": "duckVolume",
                     "parameters": [{"name": n, "value": v} for n, v in DUCKING]},
                    {"name": "To the music's ducking", "group": "Effects", "kind": "send",
                     "sendTarget": "Under effects", "wet": 0}],
        "snapshots": [{"name": "Play", "localIdentifier": SNAPSHOT}]}}


# Sources by the name of their game object; any other source of a scene is a sound of the world.
BY_NAME = {"Music": MUSIC, "Interface sounds": INTERFACE, "Game sounds": INTERFACE}


def route(objs, shared_file_id=1):
    """Routes every audio source among a scene's objects to its group in the shared file (the scene's
    external number `shared_file_id`), in place. A source without a clip is one a script gives each sound
    it plays: it does not play on awake, where, with a listener in the scene, it would only warn that it
    has nothing to play."""
    names = {o['localIdentifier']: next(f['value'] for f in o['fields'] if f['name'] == 'm_Name')
             for o in objs if o.get('className') == 'GameObject'}
    for o in objs:
        if o.get('className') != 'AudioSource':
            continue
        described = o.get('audioSource')
        owner = (described['m_GameObject'] if described else
                 next(f['value'] for f in o['fields'] if f['name'] == 'm_GameObject'))['pathID']
        group = {"fileID": shared_file_id, "pathID": BY_NAME.get(names.get(owner), EFFECTS)}
        if described:
            described['OutputAudioMixerGroup'] = group
            if not described.get('m_audioClip', {}).get('pathID'):
                described['m_PlayOnAwake'] = False
        else:
            # The typed form lists the source's fields in their stored order: the group follows m_Enabled.
            o['fields'] = [f for f in o['fields'] if f['name'] != 'OutputAudioMixerGroup']
            at = next(n for n, f in enumerate(o['fields']) if f['name'] == 'm_Enabled') + 1
            o['fields'].insert(at, {"name": "OutputAudioMixerGroup", "type": "PPtr<AudioMixerGroup>", "value": group})
            fields = o['fields']
            clip = next((f['value'] for f in fields if f['name'] == 'm_audioClip'), {})
            listed = [f['name'] for f in fields]
            if 'm_audioClip' in listed and not clip.get('pathID') and 'm_PlayOnAwake' not in listed:
                at = next(n for n, f in enumerate(fields) if f['name'] == 'm_audioClip') + 1
                fields.insert(at, {"name": "m_PlayOnAwake", "type": "bool", "align": True, "value": False})
