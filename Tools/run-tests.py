#!/usr/bin/env python3
"""Runs a build's tests with each GoogleTest program whole, in one process, in a shuffled order.

CTest knows every case of every program (each was discovered into a test of its own, with the program's
environment, working directory and time-out); running a case per process costs the program's start-up
each time and hides cases that depend on one another. Here each program runs once, whole, with
--gtest_shuffle and a fixed seed printed in the log, so an order dependence shows and is repeatable. The
tests that are not GoogleTest cases run through CTest itself. Programs run side by side, the longest first.

    run-tests.py <build folder> [--jobs N] [--seed S] [--label L] [--exclude-label L] [--program NAME]

--label keeps only the cases carrying that CTest label (the program then runs just those cases, still
shuffled); --exclude-label drops them; --program runs only the named test programs, whole. Ends with the line "N passed, N failed" and status 1 on a failure.

A program that would take longer alone than the whole run should on the cores there are splits into that
many shards, each still shuffled. The shards take the program's cases by their last wall seconds
(.ci/case-times.json, from a run's <build>/case-times.tsv), the costliest first, each to the shard with the
least so far, so that no shard ends long after the others. The programs' durations come from .ci/test-times.json (written
from a run's <build>/test-times.json); a program it does not list is weighed by its number of cases.

Each case's wall and CPU seconds (its own and those of the programs it ran, players included) go to
<build>/case-times.tsv, and the costliest are printed before the closing line, with each program's CPU
seconds (its shards added up), which say where a run's cost goes on a smaller machine.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def apply_environment(props):
    env = dict(os.environ)
    for item in props.get("ENVIRONMENT", []):
        name, _, value = item.partition("=")
        env[name] = value
    for item in props.get("ENVIRONMENT_MODIFICATION", []):
        name, _, rest = item.partition("=")
        op, _, value = rest.partition(":")
        if op == "set":
            env[name] = value
        elif op == "unset":
            env.pop(name, None)
        elif op in ("reset",):
            if name in os.environ:
                env[name] = os.environ[name]
            else:
                env.pop(name, None)
        elif op in ("string_append", "path_list_append", "cmake_list_append"):
            sep = {"string_append": "", "path_list_append": ":", "cmake_list_append": ";"}[op]
            env[name] = env[name] + sep + value if env.get(name) else value
        elif op in ("string_prepend", "path_list_prepend", "cmake_list_prepend"):
            sep = {"string_prepend": "", "path_list_prepend": ":", "cmake_list_prepend": ";"}[op]
            env[name] = value + sep + env[name] if env.get(name) else value
        else:
            sys.exit(f"run-tests: unknown environment modification '{item}'")
    return env


def case_name(command):
    for arg in command:
        if arg.startswith("--gtest_filter="):
            return arg[len("--gtest_filter="):]
    return None


class Program:
    def __init__(self, executable):
        self.executable = executable
        self.cases = []
        self.props = None
        self.timeout = 0.0
        self.cost = 0.0
        self.shards = 1
        # The cases of each shard, when the program runs in several.
        self.shard_cases = []
        # Whether a label left some of its cases out, so that it runs only the cases kept.
        self.partial = False
        # Cases that share one run within the process; run-tests keeps them in one shard.
        self.together = set()

    @property
    def name(self):
        return os.path.basename(self.executable)


def collect(build, labels, excluded):
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True).stdout
    programs = {}
    others = []
    for test in json.loads(listing)["tests"]:
        props = properties(test)
        test_labels = set(props.get("LABELS", []))
        command = test.get("command", [])
        case = case_name(command)
        if (labels and not labels & test_labels) or excluded & test_labels:
            if case is not None:
                programs.setdefault(command[0], Program(command[0])).partial = True
            continue
        if case is None:
            others.append(test["name"])
            continue
        program = programs.setdefault(command[0], Program(command[0]))
        if program.props is None:
            program.props = dict(props)
            program.props["ENVIRONMENT_MODIFICATION"] = list(props.get("ENVIRONMENT_MODIFICATION", []))
        elif (props.get("ENVIRONMENT"), props.get("WORKING_DIRECTORY")) != (
                program.props.get("ENVIRONMENT"), program.props.get("WORKING_DIRECTORY")):
            sys.exit(f"run-tests: the cases of {program.name} differ in environment; they cannot run whole")
        else:
            # The cases that draw on Mesa change the leak checker's options; whole, the program takes them.
            for item in props.get("ENVIRONMENT_MODIFICATION", []):
                if item not in program.props["ENVIRONMENT_MODIFICATION"]:
                    program.props["ENVIRONMENT_MODIFICATION"].append(item)
        program.cases.append(case)
        if "one-process" in test_labels:
            program.together.add(case)
        program.timeout += min(float(props.get("TIMEOUT", 300)), 300.0)
        program.cost += float(props.get("COST", 0)) or 1.0
    return [p for p in programs.values() if p.cases], others


RESULT = re.compile(r"^\[\s+(PASSED|FAILED|SKIPPED)\s+\] (\d+) tests?[,.]")
FAILED_CASE = re.compile(r"^\[\s+FAILED\s+\] ([^ ,]+)")


def failure_report(output, failures, limit=20000):
    """What to print of a failed program: each failed case's own output, from its start to its verdict,
    then the program's last lines. The tail alone loses a case that failed early in a long program."""
    parts = []
    for case in failures:
        start = output.find(f"[ RUN      ] {case}\n")
        end = output.find(f"[  FAILED  ] {case} (", start) if start >= 0 else -1
        if start >= 0 and end >= 0:
            block = output[start:output.find("\n", end) + 1]
            if len(block) > limit:
                block = block[:limit // 2] + "\n[...]\n" + block[-limit // 2:]
            parts.append(block)
    tail = limit // 4 if parts else limit
    parts.append(output[-tail:])
    return "".join(parts)


def run_measured(args, cwd, env, log, timeout):
    """Runs a program to its end or its time-out; its status and the CPU seconds it and the processes it
    waited for (the players a case starts) used."""
    process = subprocess.Popen(args, cwd=cwd, env=env, stdout=log, stderr=subprocess.STDOUT,
                               stdin=subprocess.DEVNULL)
    deadline = time.monotonic() + timeout
    timed_out = False
    while True:
        pid, wait_status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            process.kill()
            pid, wait_status, usage = os.wait4(process.pid, 0)
            timed_out = True
            break
        time.sleep(0.2)
    process.returncode = os.waitstatus_to_exitcode(wait_status)
    status = "timed out" if timed_out else process.returncode
    return status, usage.ru_utime + usage.ru_stime


def run_program(program, shard, seed, log_folder, print_lock):
    args = [program.executable, "--gtest_shuffle", f"--gtest_random_seed={seed}"]
    cases = program.shard_cases[shard] if program.shards > 1 else program.cases
    if program.partial or program.shards > 1:
        args.append("--gtest_filter=" + ":".join(cases))
    env = apply_environment(program.props)
    env.pop("GTEST_TOTAL_SHARDS", None)
    env.pop("GTEST_SHARD_INDEX", None)
    name = program.name
    if program.shards > 1:
        name = f"{program.name} (shard {shard + 1} of {program.shards})"
    log_path = os.path.join(log_folder, f"{program.name}-{shard}.log")
    # A program's cases have their own time-outs under CTest; whole, it gets their sum, bounded.
    timeout = max(600.0, min(program.timeout, 3600.0))
    start = time.monotonic()
    with open(log_path, "w") as log:
        status, cpu = run_measured(args, program.props.get("WORKING_DIRECTORY"), env, log, timeout)
    took = time.monotonic() - start
    passed = failed = skipped = 0
    failures = []
    with open(log_path, errors="replace") as log:
        output = log.read()
    for line in output.splitlines():
        match = RESULT.match(line)
        if match:
            count = int(match.group(2))
            if match.group(1) == "PASSED":
                passed = count
            elif match.group(1) == "SKIPPED":
                skipped = count
        failed_case = FAILED_CASE.match(line)
        if failed_case and failed_case.group(1) not in failures and "." in failed_case.group(1):
            failures.append(failed_case.group(1))
    failed = len(failures)
    ok = status == 0 and failed == 0
    if not ok and failed == 0:
        # A crash, a time-out or a sanitizer report at exit: the program as a whole failed.
        failed = 1
    with print_lock:
        state = "ok" if ok else f"FAILED (status {status})"
        print(f"{name}: {passed} passed, {failed} failed, {skipped} skipped, {took:.0f} s, CPU {cpu:.0f} s: "
              f"{state}", flush=True)
        if not ok:
            print(failure_report(output, failures), flush=True)
            print(f"-- {name} failed; seed {seed}; cases failed: {' '.join(failures) or '(none named)'}",
                  flush=True)
    return passed, failed, skipped, took, cpu


def weigh(programs, build, jobs):
    """Sets each program's cost (seconds) and its number of shards."""
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    times = {}
    for path in (os.path.join(build, "test-times.json"), os.path.join(root, ".ci", "test-times.json")):
        if os.path.exists(path):
            with open(path) as f:
                for name, seconds in json.load(f).items():
                    times.setdefault(name, float(seconds))
    # Unlisted programs: the listed ones' seconds per case, or a second a case.
    listed = [p for p in programs if p.name in times]
    per_case = (sum(times[p.name] for p in listed) / max(1, sum(len(p.cases) for p in listed))) if listed else 1.0
    case_times = {}
    path = os.path.join(root, ".ci", "case-times.json")
    if os.path.exists(path):
        with open(path) as f:
            case_times = json.load(f)
    for program in programs:
        program.cost = times.get(program.name, per_case * len(program.cases))
        if program.partial and case_times:
            # A label kept some of its cases: they weigh what they took, not the whole program.
            program.cost = sum(case_times.get(case, 1.0) for case in program.cases)
    ideal = sum(p.cost for p in programs) / max(1, jobs)
    for program in programs:
        if ideal > 0 and program.cost > ideal:
            program.shards = min(jobs, len(program.cases), int(-(-program.cost // ideal)))
            program.shard_cases = split_cases(program.cases, case_times, program.shards, program.together)


def split_cases(cases, seconds, shards, together=()):
    """The cases in that many shards of about equal seconds, each kept in the program's order. The cases in
    together (labelled "one-process": they share one run, which the first of them makes) go to one shard."""
    # The table lists the cases of a second or more; a case it does not list, quicker or new, weighs a second.
    unknown = 1.0
    loads = [0.0] * shards
    picked = [[] for _ in range(shards)]
    units = [[c] for c in cases if c not in together]
    if together:
        units.append([c for c in cases if c in together])
    for unit in sorted(units, key=lambda u: sum(seconds.get(c, unknown) for c in u), reverse=True):
        least = loads.index(min(loads))
        loads[least] += sum(seconds.get(c, unknown) for c in unit)
        picked[least].extend(unit)
    order = {case: i for i, case in enumerate(cases)}
    return [sorted(p, key=order.get) for p in picked]


def run_others(build, names, jobs):
    if not names:
        return 0, 0
    pattern = "^(" + "|".join(re.escape(n) for n in names) + ")$"
    result = subprocess.run(["ctest", "--test-dir", build, "-j", str(jobs), "--output-on-failure",
                             "--timeout", "600", "-R", pattern], stdin=subprocess.DEVNULL,
                            capture_output=True, text=True)
    print(result.stdout, end="", flush=True)
    print(result.stderr, end="", file=sys.stderr, flush=True)
    match = re.search(r"(\d+)% tests passed, (\d+) tests failed out of (\d+)", result.stdout)
    if not match:
        return 0, max(1, len(names))
    failed = int(match.group(2))
    return int(match.group(3)) - failed, failed


def print_costliest(path, count):
    if not os.path.exists(path):
        return
    cases = []
    with open(path) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 4:
                cases.append((float(fields[2]) + float(fields[3]), float(fields[1]), fields[0]))
    cases.sort(reverse=True)
    total = sum(cpu for cpu, _, _ in cases)
    print(f"run-tests: the cases took {total:.0f} CPU s; the costliest (CPU s, wall s):", flush=True)
    for cpu, wall, name in cases[:count]:
        print(f"   {cpu:7.1f} {wall:7.1f}  {name}", flush=True)


def print_program_cpu(cpu, took, count):
    """The programs by CPU seconds, shards added up: where a run's cost goes on a smaller machine."""
    if not cpu:
        return
    print(f"run-tests: the programs took {sum(cpu.values()):.0f} CPU s; the costliest (CPU s, wall s):",
          flush=True)
    for name in sorted(cpu, key=cpu.get, reverse=True)[:count]:
        print(f"   {cpu[name]:7.1f} {took[name]:7.1f}  {name}", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--label", action="append", default=[])
    parser.add_argument("--exclude-label", action="append", default=[])
    parser.add_argument("--program", action="append", default=[])
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else int(time.time()) % 100000
    print(f"run-tests: every program whole, shuffled with seed {seed} "
          f"(repeat with --seed {seed})", flush=True)
    programs, others = collect(args.build, set(args.label), set(args.exclude_label))
    if args.program:
        unknown = set(args.program) - {p.name for p in programs}
        if unknown:
            sys.exit(f"run-tests: no test program {' '.join(sorted(unknown))} in {args.build}")
        programs = [p for p in programs if p.name in args.program]
        others = []
    # The test main appends a line for each case (Runtime/Core/Testing/TestMain.cpp).
    case_times = os.path.join(os.path.abspath(args.build), "case-times.tsv")
    if os.path.exists(case_times):
        os.remove(case_times)
    os.environ["PLIMO_TEST_CASE_TIMES"] = case_times
    weigh(programs, args.build, args.jobs)
    runs = sorted(((p, shard) for p in programs for shard in range(p.shards)),
                  key=lambda run: run[0].cost / run[0].shards, reverse=True)
    lock = threading.Lock()
    totals = [0, 0, 0]
    took = {}
    cpu = {}
    with tempfile.TemporaryDirectory() as logs, ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [(p, pool.submit(run_program, p, shard, seed, logs, lock)) for p, shard in runs]
        others_future = pool.submit(run_others, args.build, others, 1)
        for program, future in futures:
            result = future.result()
            for i in range(3):
                totals[i] += result[i]
            took[program.name] = took.get(program.name, 0.0) + result[3]
            cpu[program.name] = cpu.get(program.name, 0.0) + result[4]
        other_result = others_future.result()
    totals[0] += other_result[0]
    totals[1] += other_result[1]
    whole = {p.name for p in programs if not p.partial}
    if whole:
        # The programs run whole; those a label cut keep the times of their last whole run.
        path = os.path.join(args.build, "test-times.json")
        times = {}
        if os.path.exists(path):
            with open(path) as f:
                times = json.load(f)
        times.update({name: round(seconds) for name, seconds in took.items() if name in whole})
        with open(path, "w") as f:
            json.dump(dict(sorted(times.items())), f, indent=1)
    print_costliest(case_times, 10)
    print_program_cpu(cpu, took, 12)
    print(f"{totals[0]} passed, {totals[1]} failed, {totals[2]} skipped")
    return 1 if totals[1] else 0


if __name__ == "__main__":
    sys.exit(main())
