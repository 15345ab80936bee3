# The game's music, made by the writer's music generator: the title's theme, the exploring playlist (soft
# pads and bass, no drums) and the battle's tension loop (fast, drums and bass, no pad), each a seamless
# loop of its bars. The title's music player plays them and carries them into the run, where the level's
# music turns it from the playlist to tension and back with the encounter.

# (name, the generator's music description)
THEME = ("Menu theme", {"tempo": 80, "bars": 4, "chords": ["Am", "F", "C", "G"], "bass": True, "drums": False, "pad": True})
PLAYLIST = [("Tide", {"tempo": 92, "bars": 4, "chords": ["C", "Am", "F", "G"], "bass": True, "drums": False, "pad": True}),
            ("Reef", {"tempo": 100, "bars": 4, "chords": ["Dm", "Bb", "F", "C"], "bass": True, "drums": False, "pad": True})]
TENSION = [("Drums", {"tempo": 144, "bars": 4, "chords": ["Em", "Em", "C", "B7"], "bass": True, "drums": True, "pad": False})]


def clip(i, name, music, resource):
    return {"localIdentifier": i, "classID": 83, "className": "AudioClip", "version": 1, "sound": {
        "m_Name": name, "m_LoadType": 0, "m_PreloadAudioData": True, "resource": resource,
        "synth": {"music": music, "rate": 48000, "level": 0.5}, "format": "wav"}}


def score(ids, theme, playlist, tension, resource):
    """Gives the clips of the identifiers their music, in place."""
    for i, (name, music) in zip([theme] + playlist + tension, [THEME] + PLAYLIST + TENSION):
        ids[i].update(clip(i, name, music, resource))
        ids[i].pop('fields', None)


def level_music(first, script, gameobject, transform, behaviour):
    """Appends the level's music, numbered from `first`, with the run's own record makers."""
    script(first, "LevelMusic")
    gameobject(first + 1, "Level music", [first + 2, first + 3])
    transform(first + 2, first + 1, (0, 0, 0))
    behaviour(first + 3, first + 1, first, [])
