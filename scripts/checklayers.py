#!/usr/bin/env python3
"""Checks the program's layers from the source files' own includes.

    scripts/checklayers.py [SOURCE_DIR]

The program's folders form layers, each using only the ones below it:

    foundation -> catalogue core -> views -> web -> windows and accounts -> shell

A file may include files of its own layer and of the layers below, never one
of a layer above. The programs and tools beside the layers (updater/,
uninstaller/, tools/) may use the layers, but no layer includes them. Across
the whole tree (tests, benchmarks and fuzzers too) no two units include each
other, directly or round a longer circle; a unit is a header with its source
file (x.h and x.cpp) and a class's private half (xprivate.h, xprivate.cpp).

Quoted includes are resolved as the build does: first beside the including
file, then by name among the tree's headers. Includes that name no file of
the tree (Qt's, generated ones) are skipped.

Prints every fault and exits 1 when there is one, else prints a summary and
exits 0.
"""

import os
import re
import sys
from collections import defaultdict

# Layer folders, lowest first. A folder's subfolders belong to it unless named
# themselves.
LAYERS = [
    ("foundation", ["foundation", "resources"]),
    ("catalogue core", ["catalogue/core"]),
    ("views", ["catalogue/views"]),
    ("web", ["web"]),
    ("windows and accounts", ["catalogue/windows", "accounts"]),
    ("shell", ["shell"]),
]
BESIDE = ["updater", "uninstaller", "tools"]
# Checked for circles only.
OTHERS = ["tests", "bench", "fuzz"]

# Circles known and being taken apart elsewhere: (unit, unit). Reported as
# allowed while they last and as stale once they are gone, so the entry is
# dropped then.
KNOWN_CIRCLES = []

SOURCE_SUFFIXES = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def layer_of(path):
    """(index, name) of the layer holding path, -1 for a folder beside the
    layers, None for one checked for circles only."""
    best = None
    for index, (name, folders) in enumerate(LAYERS):
        for folder in folders:
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > best[2]:
                    best = (index, name, len(folder))
    if best:
        return best[0], best[1]
    for folder in BESIDE:
        if path.startswith(folder + "/"):
            return -1, folder
    return None


def source_files(root):
    for top in [f for _, folders in LAYERS for f in folders] + BESIDE + OTHERS:
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def unit_of(path):
    """x.h and x.cpp are one unit; so are a class and its private half
    (xprivate.h, xprivate.cpp), which holds its state and emits its signals."""
    unit = os.path.splitext(path)[0]
    return unit[:-len("private")] if unit.endswith("private") else unit


def strongly_connected(graph):
    """Tarjan's components of more than one node."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        # Iterative, so deep include chains cannot overflow Python's stack.
        work = [(node, iter(sorted(graph[node])))]
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        while work:
            current, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph[nxt]))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[current] = min(low[current], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[current])
            if low[current] == index[current]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == current:
                        break
                if len(component) > 1:
                    found.append(sorted(component))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    files = list(source_files(root))
    by_name = defaultdict(list)
    for path in files:
        by_name[os.path.basename(path)].append(path)

    faults = []
    graph = defaultdict(set)
    edges = defaultdict(list)  # (unit, unit) -> "file: include"
    for path in files:
        with open(os.path.join(root, path), encoding="utf-8") as handle:
            text = handle.read()
        unit = unit_of(path)
        graph[unit]
        for included in INCLUDE.findall(text):
            beside = os.path.normpath(os.path.join(os.path.dirname(path), included))
            if beside in by_name.get(os.path.basename(included), []):
                target = beside
            else:
                candidates = by_name.get(os.path.basename(included), [])
                if not candidates:
                    continue
                if len(candidates) > 1:
                    faults.append(f"{path}: include \"{included}\" names several files: "
                                  + ", ".join(candidates))
                    continue
                target = candidates[0]
            to_unit = unit_of(target)
            if to_unit != unit:
                graph[unit].add(to_unit)
                edges[(unit, to_unit)].append(f"{path} includes {target}")

            source_layer, target_layer = layer_of(path), layer_of(target)
            if source_layer is None or target_layer is None:
                continue
            if target_layer[0] == -1 and source_layer[0] != -1:
                faults.append(f"{path} ({source_layer[1]}) includes {target} "
                              f"of {target_layer[1]}/, which stands beside the layers")
            elif source_layer[0] >= 0 and target_layer[0] > source_layer[0]:
                faults.append(f"{path} ({source_layer[1]}) includes {target} "
                              f"of a layer above ({target_layer[1]})")

    known = {frozenset(pair) for pair in KNOWN_CIRCLES}
    seen_known = set()
    for component in strongly_connected(graph):
        members = set(component)
        if frozenset(component) in known:
            seen_known.add(frozenset(component))
            print("allowed for now (being taken apart): " + " <-> ".join(component))
            continue
        lines = [f"  {how}" for (a, b), hows in sorted(edges.items())
                 if a in members and b in members for how in hows]
        faults.append("circle: " + " <-> ".join(component) + "\n" + "\n".join(lines))
    for pair in known - seen_known:
        print("note: the known circle " + " <-> ".join(sorted(pair))
              + " is gone; drop it from KNOWN_CIRCLES in " + os.path.basename(__file__))

    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layer fault(s)")
        return 1
    print(f"layers and circles checked: {len(files)} files, "
          f"{sum(len(v) for v in graph.values())} unit dependencies, no fault")
    return 0


if __name__ == "__main__":
    sys.exit(main())
