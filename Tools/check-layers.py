#!/usr/bin/env python3
"""The layer rule: a library uses only the libraries of lower subsystem folders.

Usage: check-layers.py <source root> [<library>=<archive> ...]

The layer order is the order of PLIMO_SUBSYSTEM_FOLDERS in the top CMakeLists.txt. Checked:
  - every library a folder's CMakeLists.txt links is of its own folder or a lower one;
  - no source of a folder includes a header of a higher folder (tests may also use Tools/);
  - no forward declaration names a class that only a higher folder defines;
  - no library source declares a weak symbol;
  - inside the platform layer (Classes/), the folders include one another without a circle;
  - given the built archives: no library refers to a symbol that only a higher library defines.
Prints each violation and exits 1 when there is any.
"""

import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
FORWARD_DECLARATION = re.compile(r"^\s*(?:class|struct)\s+(\w+)\s*;", re.M)
DEFINITION = re.compile(r"^\s*(?:class|struct)\s+(?:\w+\s+)?(\w+)\s*(?:final\s*)?(?::[^;{]*)?\{", re.M)
WEAK = re.compile(r"__attribute__\s*\(\(\s*weak\b|#\s*pragma\s+weak\b")
SUBSYSTEM = re.compile(r"plimo_add_subsystem\(\s*(\w+)([^)]*)\)", re.S)
LINK = re.compile(r"target_link_libraries\(\s*(\w+)([^)]*)\)", re.S)

# Known upward reaches, each with what removes it: (source, forward-declared class, "weak", or a pattern
# of the mangled symbols its library refers to). An entry whose source is gone is ignored; delete entries once they are.
PENDING_EXCEPTIONS = [
    # The hub's lists name the scene, the transform and the collector's mapping as opaque pointers.
    ("Runtime/Core/Callbacks/EngineCallbackHub.h", "Transform"),
    ("Runtime/Core/Callbacks/EngineCallbackHub.h", "PlimoScene"),
    ("Runtime/Core/Callbacks/EngineCallbackHub.h", "LoadSceneOperation"),
    ("Runtime/Core/Callbacks/EngineCallbackHub.h", "GarbageCollectorObjectMapping"),
    # The new-script-cache list hands out the scripting bridge's cache record as an opaque pointer.
    ("Runtime/Core/Callbacks/EngineCallbackHub.h", "ScriptingClassCacheRecord"),
    # The renderer lists hand on the renderers, and a culling's visible index lists and renderer sources,
    # as opaque pointers.
    ("Runtime/Core/Callbacks/EngineCallbackHub.h", "BaseRenderer"),
    ("Runtime/Core/Callbacks/EngineCallbackHub.h", "VisibleIndexList"),
    ("Runtime/Core/Callbacks/EngineCallbackHub.h", "CullingRendererSource"),
    # The light-probe update list hands on the light as an opaque pointer.
    ("Runtime/Core/Callbacks/EngineCallbackHub.h", "Light"),
    # The native Camera the hub names is not built yet; the only Camera defined is the managed interface's
    # PlimoEngine::Camera, another class of the same name. Goes once the cameras arrive.
    ("Runtime/Core/Callbacks/EngineCallbackHub.h", "Camera"),
    # The terrain module's interface names the records it hands on (the camera and its culling parameters,
    # terrains, their data and heightmaps, materials, meshes, game objects) as opaque pointers; only the
    # module uses them.
    ("Runtime/Core/Modules/ITerrainManager.h", "Camera"),
    ("Runtime/Core/Modules/ITerrainManager.h", "CullingParameters"),
    ("Runtime/Core/Modules/ITerrainManager.h", "GameObject"),
    ("Runtime/Core/Modules/ITerrainManager.h", "Heightmap"),
    ("Runtime/Core/Modules/ITerrainManager.h", "Material"),
    ("Runtime/Core/Modules/ITerrainManager.h", "Mesh"),
    ("Runtime/Core/Modules/ITerrainManager.h", "Terrain"),
    ("Runtime/Core/Modules/ITerrainManager.h", "TerrainData"),
    # Transforms keep their scene as an opaque pointer the scene manager gives them.
    ("Runtime/SceneGraph/Transform/SceneRootList.h", "PlimoScene"),
    # The device's bind and destroy operations pass the shaders' sub-programs on as opaque pointers. Goes
    # once the device takes a program record of its own.
    ("Runtime/GfxDevice/GfxDeviceTypes.h", "SubProgram"),
]


# A folder whose inner folders are held to call down, not round: one library, cut along its seams.
SEAMED_FOLDERS = ("Classes",)


def inner_folder(path, top):
    """The first folder below top that path is in; top itself for a file directly in it."""
    parts = path[len(top) + 1:].split("/")
    return f"{top}/{parts[0]}" if len(parts) > 1 else top


def folder_cycles(texts, top):
    """Gives each circle of includes among top's inner folders, as [(folder, an include taking it to the next)]."""
    edges = {}
    for path, (_, text) in sorted(texts.items()):
        if not path.startswith(top + "/") or is_test_source(path):
            continue
        source = inner_folder(path, top)
        for header in INCLUDE.findall(text):
            if header.startswith(top + "/"):
                target = inner_folder(header, top)
                if target != source:
                    edges.setdefault(source, {}).setdefault(target, f"{path} includes {header}")
    # Strongly connected components (Tarjan), each reported once along one of its circles.
    index, low, stack, on_stack, components = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(edges.get(node, {})):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                components.append(set(component))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    cycles = []
    for component in components:
        start = min(component)
        # The shortest way back to the start inside the component.
        paths, frontier = {start: [start]}, [start]
        while frontier and start not in [t for f in frontier for t in edges.get(f, {}) if t == start]:
            next_frontier = []
            for node in frontier:
                for target in sorted(edges.get(node, {})):
                    if target in component and target not in paths:
                        paths[target] = paths[node] + [target]
                        next_frontier.append(target)
            frontier = next_frontier
        last = next(f for f in frontier if start in edges.get(f, {}))
        circle = paths[last] + [start]
        cycles.append([(a, edges[a][b]) for a, b in zip(circle, circle[1:])])
    return cycles


def subsystem_folders(root):
    text = open(os.path.join(root, "CMakeLists.txt")).read()
    block = re.search(r"set\(PLIMO_SUBSYSTEM_FOLDERS(.*?)\)", text, re.S).group(1)
    return [f for f in block.split() if os.path.exists(os.path.join(root, f, "CMakeLists.txt"))]


def folder_of(path, folders):
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def is_test_source(path):
    parts = path.split("/")
    return "Tests" in parts or "Testing" in parts or re.search(r"Fuzzer(Seeds)?\.cpp$", path) is not None


def sources(root, folder):
    for directory, _, files in os.walk(os.path.join(root, folder)):
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(directory, name), root)


def cmake_libraries(root, folders):
    """Gives {library: folder} and [(folder, library, linked names)] from every CMakeLists.txt."""
    owner, links = {}, []
    for folder in folders:
        for directory, _, files in os.walk(os.path.join(root, folder)):
            if "CMakeLists.txt" not in files:
                continue
            text = re.sub(r"#.*", "", open(os.path.join(directory, "CMakeLists.txt")).read())
            for name, rest in SUBSYSTEM.findall(text):
                owner[name] = folder
                words = rest.split()
                depends = words[words.index("DEPENDS") + 1:] if "DEPENDS" in words else []
                links.append((folder, name, depends))
            for name in re.findall(r"add_library\(\s*(\w+)", text):
                # A folder nested in another (Platform/Brenic in Platform) owns what it adds.
                if name not in owner or len(folder) > len(owner[name]):
                    owner[name] = folder
            for name, rest in LINK.findall(text):
                links.append((folder, name, [w for w in rest.split() if w not in ("PUBLIC", "PRIVATE", "INTERFACE")]))
    return owner, links


# The global allocation functions are replaced by the core for the whole program; the C++ runtime
# defines them too, so a lower library may use them.
REPLACEABLE = re.compile(r"_Z(nw|na|dl|da)")


def symbol_tables(archives):
    """Gives {library: (defined, referenced)}, reading the archives side by side."""
    runs = {name: subprocess.Popen(["nm", "--format=posix", path], stdout=subprocess.PIPE, text=True)
            for name, path in archives.items()}
    tables = {name: parse_symbols(run.communicate()[0]) for name, run in runs.items()}
    for name, run in runs.items():
        if run.returncode != 0:
            sys.exit(f"nm failed on {archives[name]}")
    return tables


def parse_symbols(out):
    defined, referenced = set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 2 or line.endswith(":"):
            continue
        name, kind = fields[0], fields[1]
        if kind in "Uwv":
            if not REPLACEABLE.match(name):
                referenced.add(name)
        elif kind not in "Nn?":
            defined.add(name)
    return defined, referenced


def main():
    root = sys.argv[1]
    archives = dict(arg.split("=", 1) for arg in sys.argv[2:])
    folders = subsystem_folders(root)
    rank = {folder: i for i, folder in enumerate(folders)}
    owner, links = cmake_libraries(root, folders)
    errors = []

    # The link graph: a library (or test program) of a folder links only its own folder's or lower ones.
    for folder, target, linked in links:
        target_folder = owner.get(target, folder)
        for library in linked:
            if library in owner and rank[owner[library]] > rank[target_folder]:
                errors.append(f"{target_folder}: {target} links {library} of the higher {owner[library]}")

    # Sources: includes and forward declarations.
    definitions = {}
    texts = {}
    for folder in folders:
        for path in sources(root, folder):
            text = open(os.path.join(root, path), errors="replace").read()
            texts[path] = (folder, text)
            if not is_test_source(path):
                for name in DEFINITION.findall(text):
                    definitions.setdefault(name, set()).add(folder)

    for path, (folder, text) in texts.items():
        test = is_test_source(path)
        for header in INCLUDE.findall(text):
            target = folder_of(header, folders)
            if target is None or rank[target] <= rank[folder]:
                continue
            if test and target in ("Tools", "Classes"):
                continue
            errors.append(f"{path}: includes {header} of the higher {target}")
        if test:
            continue
        for name in FORWARD_DECLARATION.findall(text):
            owners = definitions.get(name)
            if owners and min(rank[o] for o in owners) > rank[folder] and (path, name) not in PENDING_EXCEPTIONS:
                errors.append(f"{path}: declares {name}, which only the higher {sorted(owners)[0]} defines")
        if WEAK.search(text) and (path, "weak") not in PENDING_EXCEPTIONS:
            errors.append(f"{path}: declares a weak symbol")

    # Inner folders of a seamed library call down, never round.
    for top in SEAMED_FOLDERS:
        for cycle in folder_cycles(texts, top):
            round_trip = " -> ".join([folder for folder, _ in cycle] + [cycle[0][0]])
            errors.append(f"{top}: its folders include one another in a circle: {round_trip} ("
                          + "; ".join(example for _, example in cycle) + ")")

    # Symbols: what each built library refers to is defined in it or below it.
    if archives:
        tables = symbol_tables({name: path for name, path in archives.items() if name in owner})
        exempt = {(folder_of(p, folders), s) for p, s in PENDING_EXCEPTIONS
                  if s.startswith("_Z") and os.path.exists(os.path.join(root, p))}
        for name, (_, referenced) in tables.items():
            here = rank[owner[name]]
            below = set()
            for other, (defined, _) in tables.items():
                if rank[owner[other]] <= here:
                    below |= defined
            for symbol in sorted(referenced - below):
                higher = [o for o, (d, _) in tables.items() if rank[owner[o]] > here and symbol in d]
                if higher and not any(f == owner[name] and re.match(s, symbol) for f, s in exempt):
                    errors.append(f"{name} refers to {symbol}, defined only in the higher {higher[0]}")

    for error in errors:
        print(error)
    if errors:
        print(f"{len(errors)} layer violation(s); the order, lowest first: {', '.join(folders)}")
        return 1
    print(f"Layers hold: {', '.join(folders)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
