#!/usr/bin/env python3
"""The module graph of a walled library (cmake/KroModules.cmake).

Reads the modules and the modules each declares below it, either from the
kro_add_module declarations of a CMakeLists.txt or from the graph CMake writes
with --graphviz, and fails (exit 1) when the graph holds a cycle. With the
declarations it also checks the headers a module shares upward: a header of a
module's include/ (installed for hosts) includes no internal/ or src/ header
of any module, and no header of a module above it.

    module_graph.py --cmake TopologicalOperators/CMakeLists.txt [--print]
    module_graph.py --dot build/graph.dot --library BrepOps [--print]
"""
import argparse
import os
import re
import sys


def declared(cmake_file):
    """{module: [modules declared below it]} in declaration order."""
    text = re.sub(r"#[^\n]*", "", open(cmake_file, encoding="utf-8").read())
    graph = {}
    for m in re.finditer(r"kro_add_module\s*\(([^)]*)\)", text):
        words = m.group(1).split()
        if len(words) < 2 or "PROBE" in words:
            continue
        deps, on = [], False
        for w in words[2:]:
            if w == "DEPS":
                on = True
            elif w in ("PROBE",):
                on = False
            elif on:
                deps.append(w)
        graph[words[1]] = deps
    return graph


def from_dot(dot_file, library):
    """{module: [modules below it]} from CMake's graphviz output: nodes named
    <library>_<module> or <library>_<module>_headers."""
    text = open(dot_file, encoding="utf-8").read()
    names = dict(re.findall(r'"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', text))
    pattern = re.compile("^" + re.escape(library) + r"_(\w+?)(?:_headers)?$")

    def module(node):
        m = pattern.match(names.get(node, ""))
        if not m or m.group(1).endswith("_tests") or m.group(1).startswith("probe_"):
            return None
        return m.group(1)

    graph = {}
    for n in names:
        if module(n):
            graph.setdefault(module(n), [])
    for a, b in re.findall(r'"(node\d+)"\s*->\s*"(node\d+)"', text):
        ma, mb = module(a), module(b)
        if ma and mb and ma != mb and mb not in graph[ma]:
            graph[ma].append(mb)
    return graph


def cycle(graph):
    """One cycle of the graph as a list of modules, or None."""
    state, stack = {}, []

    def visit(m):
        state[m] = 1
        stack.append(m)
        for d in graph.get(m, []):
            if state.get(d) == 1:
                return stack[stack.index(d):] + [d]
            if d not in state:
                found = visit(d)
                if found:
                    return found
        stack.pop()
        state[m] = 2
        return None

    for m in graph:
        if m not in state:
            found = visit(m)
            if found:
                return found
    return None


def layers(graph):
    """Level of every module: 0 for a module that declares none, else one
    above the highest module it declares."""
    level = {}

    def of(m):
        if m not in level:
            level[m] = 1 + max((of(d) for d in graph.get(m, [])), default=-1)
        return level[m]

    for m in graph:
        of(m)
    return level


def below(graph, m):
    seen, todo = set(), list(graph.get(m, []))
    while todo:
        d = todo.pop()
        if d not in seen:
            seen.add(d)
            todo.extend(graph.get(d, []))
    return seen


def header_faults(graph, root):
    """Includes of include/ headers that reach past the walls."""
    where = {}
    for m in graph:
        for folder in ("include", "internal", "src"):
            d = os.path.join(root, m, folder)
            for dirpath, _, files in os.walk(d):
                for f in files:
                    if f.endswith((".h", ".hpp")):
                        where.setdefault(f, (m, folder))
    faults = []
    for m in graph:
        d = os.path.join(root, m, "include")
        allowed = below(graph, m) | {m}
        for dirpath, _, files in os.walk(d):
            for f in sorted(files):
                path = os.path.join(dirpath, f)
                for inc in re.findall(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', open(path, encoding="utf-8").read(), re.M):
                    owner = where.get(os.path.basename(inc))
                    if not owner:
                        continue
                    om, folder = owner
                    if folder != "include":
                        faults.append(f"{path}: includes {inc}, a header of {om}/{folder} (not installed)")
                    elif om not in allowed:
                        faults.append(f"{path}: includes {inc} of {om}, which {m} does not declare below it")
    return faults


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cmake")
    p.add_argument("--dot")
    p.add_argument("--library", default="BrepOps")
    p.add_argument("--print", action="store_true")
    a = p.parse_args()
    if bool(a.cmake) == bool(a.dot):
        p.error("give one of --cmake and --dot")
    graph = declared(a.cmake) if a.cmake else from_dot(a.dot, a.library)
    if not graph:
        print("module_graph: no module found", file=sys.stderr)
        return 1
    c = cycle(graph)
    if c:
        print("module_graph: cycle " + " -> ".join(c), file=sys.stderr)
        return 1
    faults = header_faults(graph, os.path.dirname(os.path.abspath(a.cmake))) if a.cmake else []
    for f in faults:
        print("module_graph: " + f, file=sys.stderr)
    if a.print:
        level = layers(graph)
        for m in sorted(graph, key=lambda m: (level[m], m)):
            print(f"{level[m]}  {m:14} -> {', '.join(graph[m]) or '-'}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
