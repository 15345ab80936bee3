#!/usr/bin/env python3
"""Checks that sources compile on their own, as the build without the jumbo option compiles them.

A jumbo build compiles several sources as one unit, so a source that uses what an earlier source of its
unit included, or declares a file-scope name another one declares too, builds there and fails on its own.
This takes each source's compile command from a jumbo build's compile_commands.json (the command of the
unit that includes it) and runs the compiler on the source alone, checking syntax only.

    check-standalone.py <build folder> [--all | --since REV] [--jobs N]

By default it checks the sources changed since the commit named in .ci/standalone-base (the last commit
whose every source was checked; `--all` checks them all and, when they pass, `--record` writes HEAD
there), and the sources that include a header changed since then.
"""

import argparse
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

UNIT_INCLUDE = re.compile(r'^#include "(.+\.(?:cpp|c|cc|cxx))"', re.M)
LOCAL_INCLUDE = re.compile(r'^\s*#\s*include "([^"]+)"', re.M)


def source_commands(build, root):
    commands = {}
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    for entry in entries:
        args = entry.get("arguments") or shlex.split(entry["command"])
        unit = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if "/Jumbo/jumbo_" in unit:
            with open(unit) as f:
                # The build's own units name their sources from the source root.
                sources = [s if os.path.isabs(s) else os.path.join(root, s) for s in UNIT_INCLUDE.findall(f.read())]
        else:
            sources = [unit]
        for source in sources:
            commands.setdefault(os.path.normpath(source), (entry["directory"], args, entry["file"]))
    return commands


def standalone_args(args, unit, source):
    result = []
    skip = False
    for arg in args:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD") or arg.startswith("-fsanitize"):
            continue
        if arg == unit or os.path.normpath(arg) == os.path.normpath(unit):
            result.append(source)
            continue
        result.append(arg)
    return result + ["-fsyntax-only"]


def changed_files(root, base):
    names = subprocess.run(["git", "-C", root, "diff", "--name-only", "--diff-filter=AMR", base],
                           check=True, capture_output=True, text=True).stdout.split()
    untracked = subprocess.run(["git", "-C", root, "ls-files", "--others", "--exclude-standard"],
                               check=True, capture_output=True, text=True).stdout.split()
    return {os.path.join(root, n) for n in names + untracked}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--since")
    parser.add_argument("--record", action="store_true")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    commands = source_commands(args.build, root)
    if args.all:
        selected = sorted(commands)
    else:
        base = args.since
        if base is None:
            with open(os.path.join(root, ".ci", "standalone-base")) as f:
                base = f.read().split()[0]
        changed = changed_files(root, base)
        headers = {os.path.relpath(c, root) for c in changed if c.endswith(".h")}
        selected = []
        for source in sorted(commands):
            if not source.startswith(root + os.sep):
                continue
            if source in changed:
                selected.append(source)
                continue
            if headers:
                with open(source, errors="replace") as f:
                    if set(LOCAL_INCLUDE.findall(f.read())) & headers:
                        selected.append(source)
        print(f"check-standalone: {len(selected)} sources changed since {base[:12]} or including a changed header",
              flush=True)

    def check(source):
        directory, unit_args, unit = commands[source]
        result = subprocess.run(standalone_args(unit_args, unit, source), cwd=directory, capture_output=True,
                                text=True, stdin=subprocess.DEVNULL)
        return source, result.returncode, result.stdout + result.stderr

    failures = 0
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for source, status, output in pool.map(check, selected):
            if status != 0:
                failures += 1
                print(f"-- {os.path.relpath(source, root)} does not compile on its own:\n{output}", flush=True)
    print(f"check-standalone: {failures} of {len(selected)} sources do not compile on their own")
    if failures == 0 and args.all and args.record:
        head = subprocess.run(["git", "-C", root, "rev-parse", "HEAD"], check=True, capture_output=True,
                              text=True).stdout.strip()
        with open(os.path.join(root, ".ci", "standalone-base"), "w") as f:
            f.write(head + "\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
