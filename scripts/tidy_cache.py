#!/usr/bin/env python3
"""The files that clang-tidy has to check, and the record of those it found clean.

clang-tidy's verdict on a file depends only on what the compiler sees of it (its text after the
preprocessor, headers included), the compile options, the checks (.clang-tidy) and the tool itself: a
file found clean before with all of them the same is not checked again.

    tidy_cache.py todo ROOT PATTERN CACHE    prints "key<TAB>file" for each file of build/native's
                                             compile commands that matches PATTERN and is not known clean
    tidy_cache.py clean CACHE TODO OUTPUT    records as clean each file of TODO that OUTPUT (clang-tidy's)
                                             names in no diagnostic, when no diagnostic names another file
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys


def tool_key(root):
    h = hashlib.sha256()
    h.update(subprocess.run(["clang-tidy", "--version"], capture_output=True).stdout)
    with open(os.path.join(root, ".clang-tidy"), "rb") as f:
        h.update(f.read())
    return h.hexdigest()


def file_key(entry, tool):
    args = shlex.split(entry["command"])
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif a not in ("-c", "-MD", "-MMD"):
            kept.append(a)
    h = hashlib.sha256(tool.encode())
    h.update(" ".join(kept).encode())
    # Comments stay: a NOLINT in one changes the verdict.
    seen = subprocess.run(kept + ["-E", "-C", "-o", "-"], cwd=entry["directory"], capture_output=True)
    if seen.returncode != 0:
        return None  # not known: clang-tidy checks it and says why
    h.update(seen.stdout)
    return h.hexdigest()


def todo(root, pattern, cache):
    with open(os.path.join(root, "build/native/compile_commands.json")) as f:
        entries = [e for e in json.load(f) if re.search(pattern, e["file"])]
    known = set()
    if os.path.exists(cache):
        with open(cache) as f:
            known = {line.rstrip("\n") for line in f}
    tool = tool_key(root)
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        keys = list(pool.map(lambda e: file_key(e, tool), entries))
    for entry, key in zip(entries, keys):
        if key is None or key + "\t" + entry["file"] not in known:
            print(f"{key or '-'}\t{entry['file']}")


def clean(cache, todo_file, output):
    with open(todo_file) as f:
        rows = [line.rstrip("\n").split("\t", 1) for line in f if line.strip()]
    with open(output, errors="replace") as f:
        text = re.sub(r"\x1b\[[0-9;]*m", "", f.read())  # clang-tidy colours its output
    named = set(re.findall(r"^(/[^:\n]+):\d+:\d+: (?:warning|error):", text, re.M))
    files = {path for _, path in rows}
    if named - files:
        return  # a header's diagnostic: which files include it is not known here
    with open(cache, "a") as f:
        for key, path in rows:
            if key != "-" and path not in named:
                f.write(f"{key}\t{path}\n")


if __name__ == "__main__":
    if sys.argv[1] == "todo":
        todo(*sys.argv[2:5])
    else:
        clean(*sys.argv[2:5])
