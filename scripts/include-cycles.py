#!/usr/bin/env python3
"""Prints the include circles of one folder of the project (client/ unless told otherwise).

A unit is a header and its source of the same name in the same folder. Unit A points at unit B
when a file of A has `#include "b.h"` for B's header; a quoted name is looked up the way the
build finds it: beside the including file first, then in the folders of the measured tree, then
anywhere else in the repository (the lower layers, which never include the measured tree). Every
circle (strongly connected set of two or more units) is printed with its size, largest first;
the last line names the largest size, 0 when the graph points one way.

With --touched HEADER it also counts the sources of the measured tree that include the header,
directly or through other headers: those a build compiles again when the header changes.

    scripts/include-cycles.py [--root DIR] [--folder client] [--units] [--touched client/MainFrm.h]
"""

import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_ENDINGS = (".h", ".cpp")
SKIPPED_FOLDERS = {".git", "build", "build-fuzz", "node_modules"}


def source_files(top):
    for folder, subfolders, files in os.walk(top):
        subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED_FOLDERS and not d.startswith("build"))
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.relpath(os.path.join(folder, name), top)


def unit_of(path):
    return os.path.splitext(path)[0]


class Resolver:
    """Finds the file a quoted include names, preferring the measured tree's own folders."""

    def __init__(self, files, measured):
        self.by_name = defaultdict(list)
        for path in files:
            self.by_name[os.path.basename(path)].append(path)
        self.measured = measured

    def resolve(self, including, name):
        beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
        candidates = self.by_name.get(os.path.basename(name), [])
        if beside in candidates:
            return beside
        for path in candidates:
            if path.startswith(self.measured + os.sep) and path.endswith(name):
                return path
        return next((path for path in candidates if path.endswith(name)), None)


def file_includes(top, measured):
    """Each file of the measured tree and the files of the tree it includes."""
    files = list(source_files(top))
    resolver = Resolver(files, measured)
    includes = {}
    for path in files:
        if not path.startswith(measured + os.sep):
            continue
        with open(os.path.join(top, path), encoding="utf-8", errors="replace") as source:
            names = INCLUDE.findall(source.read())
        targets = (resolver.resolve(path, name) for name in names)
        includes[path] = {target for target in targets if target and target.startswith(measured + os.sep)}
    return includes


def unit_graph(includes):
    graph = defaultdict(set)
    for path, targets in includes.items():
        unit = unit_of(path)
        graph[unit].update(unit_of(target) for target in targets if unit_of(target) != unit)
    return graph


def sources_including(includes, header):
    """The sources that reach header through their includes."""
    reached = {}

    def reaches(path, seen):
        if path in reached:
            return reached[path]
        seen.add(path)
        found = any(target == header or (target not in seen and reaches(target, seen))
                    for target in includes.get(path, ()))
        return found

    count = 0
    for path in includes:
        if path.endswith(".cpp"):
            reached[path] = reaches(path, set())
            count += reached[path]
    return count


def strongly_connected(graph):
    """Tarjan's algorithm without recursion (the graph may be deep)."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    found = []
    counter = 0
    for root in sorted(graph):
        if root in index:
            continue
        work = [(root, iter(sorted(graph[root])))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, targets = work[-1]
            advanced = False
            for target in targets:
                if target not in index:
                    index[target] = low[target] = counter
                    counter += 1
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, iter(sorted(graph[target]))))
                    advanced = True
                    break
                if target in on_stack:
                    low[node] = min(low[node], index[target])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                members = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    members.append(member)
                    if member == node:
                        break
                found.append(sorted(members))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--folder", default="client", help="the tree to measure, from the repository's top")
    parser.add_argument("--units", action="store_true", help="name the units of each circle")
    parser.add_argument("--root", help="the repository's top folder; this script's own by default")
    parser.add_argument("--touched", help="a header of the tree: count the sources that include it")
    arguments = parser.parse_args()
    top = arguments.root or os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir)
    top = os.path.normpath(top)
    measured = os.path.normpath(arguments.folder)
    includes = file_includes(top, measured)
    graph = unit_graph(includes)
    circles = sorted((c for c in strongly_connected(graph) if len(c) > 1), key=lambda c: (-len(c), c))
    edges = sum(len(targets) for targets in graph.values())
    print(f"{measured}: {len(graph)} units, {edges} include edges, {len(circles)} circles")
    for circle in circles:
        print(f"circle of {len(circle)}" + (":" if arguments.units else ""))
        if arguments.units:
            for unit in circle:
                print(f"  {unit}")
    print(f"largest circle: {len(circles[0]) if circles else 0}")
    if arguments.touched:
        sources = sum(path.endswith(".cpp") for path in includes)
        touched = sources_including(includes, os.path.normpath(arguments.touched))
        print(f"{arguments.touched} reaches {touched} of {sources} sources")
    return 0


if __name__ == "__main__":
    sys.exit(main())
