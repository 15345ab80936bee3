# Places the game's effect prefabs (SampleData/Game/Effects/, made by make_effects.py) in a scene as they
# are: their identifiers are their own (50000..59999), their sounds written into the scene's resource file.
import json, os

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'Effects')


def place(objs, kind, resource):
    """Appends prefab `kind`'s objects once; answers its root game object's identifier."""
    prefab = json.load(open(os.path.join(FOLDER, kind + '.json')))
    taken = {o.get('localIdentifier') for o in objs}
    for o in prefab['objects']:
        if o['localIdentifier'] in taken:
            continue
        if 'sound' in o:
            o['sound']['resource'] = resource
        objs.append(o)
    return prefab['description']['root']
