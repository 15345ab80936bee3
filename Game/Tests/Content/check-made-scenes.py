#!/usr/bin/env python3
"""The game's scenes as the build makes them say what the game's sources say:
  - the run holds one room (tile prefab) per shape its maze can take, each room its people (the spawners
    of a camp in a dead end, of a hold elsewhere, where the tiles' description puts them), its chest and
    its strongbox with the loot tiers and counts described, and its lamp in the described colour;
  - a changed source (a room's loot, its people, its lamp) changes the made scene as it says, in a copy
    that holds the game's sources alone (so a maker reading a test fixture fails), and a maker run again
    on unchanged sources leaves its output untouched;
  - the shipped bundle is made from every source and script of the game and from no test fixture.
    check-made-scenes.py <repository> <build folder>"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import warnings

REPOSITORY, BUILD = (os.path.abspath(a) for a in sys.argv[1:3])
GAME = os.path.join(REPOSITORY, 'SampleData', 'Game')
MADE = os.path.join(BUILD, 'GameDescriptions')
# The game's sources, as a game developer edits them.
SOURCE_FOLDERS = ('Making', 'Bases', 'Tiles', 'Characters', 'Interface')
sys.dont_write_bytecode = True  # nothing is written into the sources
sys.path.insert(0, os.path.join(GAME, 'Making'))
import tiles  # noqa: E402  (the maze's shapes from the tiles' description)


def load(path):
    with open(path, encoding='utf-8') as f:
        return json.load(f)


def field(o, name):
    return next((x['value'] for x in o.get('fields', []) if x['name'] == name), None)


def script_names(objects):
    return {o['localIdentifier']: field(o, 'm_Name') for o in objects if o.get('className') == 'MonoScript'}


def rooms(scene_path):
    """The scene's tile prefabs: {shape code: {'people', 'containers', 'lamps'}} read from its objects."""
    objects = [o for o in load(scene_path)['objects'] if 'localIdentifier' in o]
    by_id = {o['localIdentifier']: o for o in objects}
    scripts = script_names(objects)
    father = {o['localIdentifier']: field(o, 'm_Father')['pathID'] for o in objects if o.get('className') == 'Transform'}
    transform_of = {}
    for o in objects:
        if o.get('className') == 'GameObject':
            for c in field(o, 'm_Component'):
                if by_id.get(c['component']['pathID'], {}).get('className') == 'Transform':
                    transform_of[o['localIdentifier']] = c['component']['pathID']

    def owner(component):
        return field(component, 'm_GameObject')['pathID']

    def room_of(go):
        t = transform_of.get(go)
        while t:
            if t in tile_transforms:
                return tile_transforms[t]
            t = father.get(t)
        return None

    behaviours = [o for o in objects if o.get('className') == 'MonoBehaviour']
    tile_transforms, found = {}, {}
    for b in behaviours:
        if scripts.get(field(b, 'm_Script')['pathID']) == 'MazeTile':
            code = field(b, 'openings')['bits']
            tile_transforms[transform_of[owner(b)]] = code
            found[code] = {'people': [], 'containers': [], 'lamps': []}
    for b in behaviours:
        room = room_of(owner(b))
        name = scripts.get(field(b, 'm_Script')['pathID'])
        if room is None:
            continue
        if name == 'UnitSpawner':
            t = by_id[transform_of[owner(b)]]
            at = field(t, 'm_LocalPosition')
            found[room]['people'].append((field(b, 'id'), [at['x'], at['z']], field(b, 'NearRange'), field(b, 'FarRange')))
        elif field(b, 'containerId') is not None:
            # A crate holds what it is given, a chest or strongbox draws its loot from the tiers.
            drawn = field(b, 'firstTier') is not None
            found[room]['containers'].append((field(b, 'containerId'),
                                              [field(b, 'firstTier'), field(b, 'lastTier')] if drawn else None,
                                              [field(b, 'minCount'), field(b, 'maxCount')] if drawn else None))
    for o in objects:
        if o.get('className') == 'Light' and room_of(owner(o)) is not None:
            c = field(o, 'm_Color')
            found[room_of(owner(o))]['lamps'].append(([c['r'], c['g'], c['b']], field(o, 'm_Intensity'), field(o, 'm_Range')))
    return found


def described_rooms(tiles_folder):
    """What the tiles' description says each room holds: {shape code: {'people', 'containers', 'lamps'}}."""
    tiles.FOLDER = tiles_folder
    d = tiles.description()
    people = d['people']
    lamp = d['lamp']
    said = {}
    for code in tiles.shape_codes(d['maze']['columns'], d['maze']['rows']):
        dead_end = bin(code & 0x1E).count('1') == 3
        said[code] = {
            'people': [(p['id'], p['at'], people['nearRange'], people['farRange'])
                       for p in people['camp' if dead_end else 'hold']],
            'containers': [(box['id'], box['tiers'], box['count']) for box in (d['chest'], d['strongbox'])] +
                          ([(d['crate']['id'], None, None)] if d['crate']['cover'] < len(d['cover']['at']) else []),
            'lamps': [(lamp['color'], lamp['intensity'], lamp['range'])]}
    return said


def sorted_rooms(found):
    return {code: {k: sorted(v, key=repr) for k, v in room.items()} for code, room in found.items()}


def make_run(root, out):
    """The run scene made in `root` (a copy of the repository's game sources) into `out`."""
    making = os.path.join(root, 'SampleData', 'Game', 'Making')
    effects = os.path.join(out, 'Effects')
    for command in (['make_effects.py', effects], ['impacts.py', effects],
                    ['make_run_scene.py', 'SampleData/Game/Bases/explore.json', os.path.join(out, 'Game.json'), effects]):
        subprocess.run([sys.executable, '-B', os.path.join(making, command[0])] + command[1:], cwd=root, check=True)
    return os.path.join(out, 'Game.json')


class MadeScenes(unittest.TestCase):
    def test_the_run_holds_the_described_rooms_people_and_loot(self):
        found = sorted_rooms(rooms(os.path.join(MADE, 'Game.json')))
        said = sorted_rooms(described_rooms(os.path.join(GAME, 'Tiles')))
        self.assertEqual(sorted(said), sorted(found), "the rooms' shapes")
        for code in said:
            self.assertEqual(said[code], found[code], "room 0x%x" % code)
        # The description names people and loot at all, so the comparison above compares something.
        self.assertTrue(any(room['people'] for room in said.values()))

    def test_the_built_scenes_are_the_descriptions_the_bundle_lists(self):
        managers = load(os.path.join(MADE, 'globalgamemanagers.json'))['objects']
        listed = field(next(o for o in managers if o.get('className') == 'BuildSettings'), 'scenes')
        names = [os.path.splitext(os.path.basename(path))[0] for path in listed]
        self.assertEqual(['Menu', 'Game', 'Tutorial'], names)
        for level, scene in enumerate(names):
            self.assertTrue(os.path.exists(os.path.join(MADE, scene + '.json')), scene)
            self.assertTrue(os.path.exists(os.path.join(BUILD, 'GameBundle', 'Data', 'level%d' % level)), scene)

    def test_a_changed_source_changes_the_made_run_and_an_unchanged_one_leaves_it(self):
        with tempfile.TemporaryDirectory() as scratch:
            root = os.path.join(scratch, 'repository')
            for name in SOURCE_FOLDERS:
                shutil.copytree(os.path.join(GAME, name), os.path.join(root, 'SampleData', 'Game', name),
                                ignore=shutil.ignore_patterns('__pycache__'))
            for name in ('level0.json', 'sharedassets0.assets.json'):
                shutil.copy(os.path.join(REPOSITORY, 'SampleData', name), os.path.join(root, 'SampleData', name))
            tiles_path = os.path.join(root, 'SampleData', 'Game', 'Tiles', 'tiles.json')
            d = load(tiles_path)
            d['chest']['count'] = [d['chest']['count'][0] + 1, d['chest']['count'][1] + 2]
            d['strongbox']['tiers'] = [1, 2]
            d['people']['camp'] = d['people']['camp'][:-1]
            d['people']['hold'].append({"id": "Worker", "at": [-8, 12], "facing": 90})
            d['lamp']['color'] = [0.2, 0.4, 1.0]
            with open(tiles_path, 'w', encoding='utf-8') as f:
                json.dump(d, f, indent=1)

            made = make_run(root, os.path.join(scratch, 'made'))
            found = sorted_rooms(rooms(made))
            changed = sorted_rooms(described_rooms(os.path.dirname(tiles_path)))
            unchanged = sorted_rooms(described_rooms(os.path.join(GAME, 'Tiles')))
            self.assertEqual(changed, found)
            self.assertNotEqual(unchanged, found)
            with open(made, 'rb') as a, open(os.path.join(MADE, 'Game.json'), 'rb') as b:
                self.assertNotEqual(a.read(), b.read())

            before = os.stat(made).st_mtime_ns
            os.utime(made, ns=(before - 10**9, before - 10**9))
            make_run(root, os.path.join(scratch, 'made'))
            self.assertEqual(before - 10**9, os.stat(made).st_mtime_ns, "an unchanged run was written again")

    def test_the_bundle_is_made_from_every_game_source_and_no_fixture(self):
        if not os.path.exists(os.path.join(BUILD, 'build.ninja')):
            self.skipTest("the build's inputs are read from Ninja's graph")
        inputs = subprocess.run(['ninja', '-C', BUILD, '-t', 'inputs', 'GameBundle/Data/level1', 'GameBundle/Data/level2',
                                 'GameBundle/Data/level0', 'GameBundle/Data/sharedassets0.assets',
                                 'GameBundle/Data/globalgamemanagers', 'GameBundle/Data/demo'],
                                capture_output=True, text=True, check=True).stdout.split()
        inputs = {os.path.normpath(os.path.join(BUILD, i)) for i in inputs}
        fixtures = os.path.join(REPOSITORY, 'Game', 'Tests')
        self.assertEqual([], sorted(i for i in inputs if i.startswith(fixtures + os.sep)))
        sources = [os.path.join(folder, name) for top in SOURCE_FOLDERS
                   for folder, _, names in os.walk(os.path.join(GAME, top)) if '__pycache__' not in folder
                   for name in names if name.endswith(('.py', '.json'))]
        sources.append(os.path.join(GAME, 'globalgamemanagers.json'))
        self.assertEqual([], sorted(s for s in sources if s not in inputs))


if __name__ == '__main__':
    warnings.simplefilter('ignore', ResourceWarning)  # the makers read their inputs in passing
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
