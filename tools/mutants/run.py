#!/usr/bin/env python3
"""Seeded-fault check: applies each fault of faults.txt, one at a time, to a
scratch copy of the source tree, builds the test program of the fault's test
folder and runs it. A fault whose program still passes survived.

    tools/mutants/run.py [--jobs N] [--scratch DIR] [--only WORD] [--list]

The scratch copy (default build-mutants/ in the tree) keeps its build folder
between faults, so that each fault rebuilds one source file and relinks one
program. Exit status: 0 when every fault was caught, 1 when one survived or
could not be applied or built.

faults.txt holds blocks separated by blank lines; '#' lines are comments:
    name: a short name
    file: path of the source file, from the tree's root
    from: the exact original text (it must occur once in the file)
    to:   its replacement
    test: the test folder under tests/ whose program must fail
    build: (optional) "plain" (the default) or "tsan": a fault that only a
           data race shows is run in a ThreadSanitizer build
    filter: (optional) a GoogleTest filter: only these tests of the program run
In "from" and "to", \\n stands for a line break and \\t for a tab.
"""
import argparse
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
KEYS = ("name", "file", "from", "to", "test", "build", "filter")
REQUIRED = ("name", "file", "from", "to", "test")
BUILDS = {
    "plain": ("build", ["-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DPQ_BENCH=OFF"], {}),
    "tsan": ("build-tsan", ["-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DPQ_BENCH=OFF", "-DPQ_TSAN=ON"],
             {"TSAN_OPTIONS": "halt_on_error=1"}),
}


def unescape(text):
    return text.replace("\\n", "\n").replace("\\t", "\t")


def read_faults(path):
    faults, block, line_no = [], {}, 0
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for raw in lines + [""]:
        line_no += 1
        if raw.startswith("#"):
            continue
        if not raw.strip():
            if block:
                missing = [k for k in REQUIRED if k not in block]
                if block.setdefault("build", "plain") not in BUILDS:
                    sys.exit("%s: block ending at line %d: unknown build %s" % (path, line_no, block["build"]))
                if missing:
                    sys.exit("%s: block ending at line %d lacks %s" % (path, line_no, ", ".join(missing)))
                faults.append(block)
                block = {}
            continue
        key, sep, value = raw.partition(":")
        key = key.strip()
        if not sep or key not in KEYS:
            sys.exit("%s:%d: expected one of %s" % (path, line_no, ", ".join(KEYS)))
        value = value[1:] if value.startswith(" ") else value
        block[key] = unescape(value) if key in ("from", "to") else value.strip()
    return faults


def sync(scratch):
    src = os.path.join(scratch, "src")
    os.makedirs(src, exist_ok=True)
    subprocess.check_call(["rsync", "-a", "--delete", "--exclude=/build*/", "--exclude=/.git", "--exclude=*.db",
                           ROOT + "/", src + "/"])
    return src


def run(cmd, cwd, log, timeout=None, env=None):
    with open(log, "ab") as out:
        try:
            return subprocess.call(cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, timeout=timeout,
                                   env=dict(os.environ, **(env or {})))
        except subprocess.TimeoutExpired:
            return "timeout"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--jobs", type=int, default=5)
    parser.add_argument("--scratch", default=os.path.join(ROOT, "build-mutants"))
    parser.add_argument("--only", help="run only the faults whose name holds this word")
    parser.add_argument("--list", action="store_true", help="print the faults and end")
    parser.add_argument("--timeout", type=int, default=600, help="seconds a test program may run")
    args = parser.parse_args()

    faults = read_faults(os.path.join(ROOT, "tools", "mutants", "faults.txt"))
    if args.only:
        faults = [f for f in faults if args.only in f["name"]]
    if args.list:
        for f in faults:
            print("%-55s %-50s tests/%s (%s)" % (f["name"], f["file"], f["test"], f["build"]), flush=True)
        return 0

    scratch = os.path.abspath(args.scratch)
    src = sync(scratch)
    log = os.path.join(scratch, "mutants.log")
    open(log, "w").close()
    configured = set()

    survivors, broken = [], []
    for n, fault in enumerate(faults, 1):
        path = os.path.join(src, fault["file"])
        with open(os.path.join(ROOT, fault["file"]), encoding="utf-8") as f:
            original = f.read()
        count = original.count(fault["from"])
        label = "[%d/%d] %s" % (n, len(faults), fault["name"])
        if count != 1:
            print("%s: NOT APPLIED (the original text occurs %d times in %s)" % (label, count, fault["file"]), flush=True)
            broken.append(fault["name"])
            continue
        target = "test_" + fault["test"]
        folder, options, env = BUILDS[fault["build"]]
        build = os.path.join(scratch, folder)
        if fault["build"] not in configured:
            if run(["cmake", "-S", src, "-B", build] + options, src, log) != 0:
                print("cmake of the %s build failed, see %s" % (fault["build"], log), flush=True)
                return 1
            configured.add(fault["build"])
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original.replace(fault["from"], fault["to"]))
            with open(log, "a") as out:
                out.write("\n==== %s\n" % fault["name"])
            if run(["cmake", "--build", build, "-j", str(args.jobs), "--target", target], src, log) != 0:
                print("%s: NOT BUILT (see %s)" % (label, log), flush=True)
                broken.append(fault["name"])
                continue
            command = [os.path.join(build, "tests", target), "--gtest_brief=1"]
            if fault.get("filter"):
                command.append("--gtest_filter=" + fault["filter"])
            status = run(command, os.path.join(build, "tests"),
                         log, timeout=args.timeout, env=env)
            if status == 0:
                print("%s: SURVIVED (tests/%s passed)" % (label, fault["test"]), flush=True)
                survivors.append(fault["name"])
            else:
                print("%s: caught" % label, flush=True)
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)

    print("%d faults, %d survived, %d not applied or not built" % (len(faults), len(survivors), len(broken)), flush=True)
    for name in survivors:
        print("survivor: " + name, flush=True)
    for name in broken:
        print("not run: " + name, flush=True)
    return 1 if survivors or broken else 0


if __name__ == "__main__":
    sys.exit(main())
