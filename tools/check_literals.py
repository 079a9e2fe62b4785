#!/usr/bin/env python3
"""Tolerances are named once: no e-N floating literal in the libraries.

Scans the .cpp and .h files of the library folders (tests, bench and fuzz
folders excluded) for floating literals with a negative exponent (1e-9,
1.0e-12, 5E-7f ...) in code, comments and string literals left aside, and
fails (exit 1) on every one found outside the tolerance headers. A value
that is data and not a tolerance (an SI prefix, a file format's accuracy
value, the edge of the representable range ...) is listed in the allowlist
with its file, its literal and the reason; an allowlist entry that no longer
matches anything fails too, so the list stays honest.

    check_literals.py [--root <source tree>] [--allow <allowlist>] [--list]
"""
import argparse
import os
import re
import sys
import tempfile

LIBRARY_ROOTS = ("Platform", "TopologicalOperators", "SystemServices", "STEPIntegratedResources",
                 "SpaceAnalysisInterfaces", "ZimPLXInteroperability")
LIBRARY_PREFIXES = ("PhaseModel",)
EXCLUDED_DIRS = {"tests", "test", "bench", "fuzz"}
# The headers where tolerances and numeric constants are named.
TOLERANCE_HEADERS = {
    "Platform/MathBase/include/KROMathConstants.h",
    "Platform/Kernel/include/KROKernelTolerances.h",
    "Platform/GeomAlgos/src/core/KROTolerances.h",
    "Platform/MathAdvanced/src/KROMathAdvancedTolerances.h",
    "Platform/SpatialMap/src/KROSiTolerances.h",
}

PP_NUMBER = re.compile(r"\.?[0-9](?:[eEpP][+-]|[A-Za-z0-9_.']|)*")
NEGATIVE_EXPONENT = re.compile(r"^(?:[0-9][0-9']*\.?[0-9']*|\.[0-9][0-9']*)[eE]-[0-9']+[fFlL]?$")


def literals(text):
    """(line, literal) of each floating literal with a negative exponent in code."""
    found = []
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            k = text.find("(", i + 2)
            delim = ")" + text[i + 2:k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            line += text.count("\n", i, j)
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif c.isalpha() or c == "_":
            j = i
            while j < n and (text[j].isalnum() or text[j] == "_"):
                j += 1
            i = j
        elif c.isdigit() or (c == "." and i + 1 < n and text[i + 1].isdigit()):
            m = PP_NUMBER.match(text, i)
            token = m.group(0)
            if NEGATIVE_EXPONENT.match(token):
                found.append((line, token))
            i = m.end()
        else:
            i += 1
    return found


def library_files(root):
    tops = [d for d in sorted(os.listdir(root))
            if os.path.isdir(os.path.join(root, d)) and (d in LIBRARY_ROOTS or d.startswith(LIBRARY_PREFIXES))]
    for top in tops:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d not in EXCLUDED_DIRS)
            for f in sorted(files):
                if f.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(folder, f), root).replace(os.sep, "/")


def read_allowlist(path):
    """([(file, value, reason)], {file: (count, reason)}, errors).

    A data line is `file | literal | reason`; a pending line,
    `pending | file | count | reason`, holds the count of literals of a file
    still to be named (exact: a new literal fails, and so does a named one
    until the count is lowered). # starts a comment."""
    entries, pending, errors = [], {}, []
    for number, raw in enumerate(open(path, encoding="utf-8"), 1):
        text = raw.split("#", 1)[0].strip()
        if not text:
            continue
        parts = [p.strip() for p in text.split("|")]
        if parts[0] == "pending":
            if len(parts) != 4 or not all(parts) or not parts[2].isdigit():
                errors.append(f"{path}:{number}: expected `pending | file | count | reason`")
            else:
                pending[parts[1]] = (int(parts[2]), parts[3])
            continue
        if len(parts) != 3 or not all(parts):
            errors.append(f"{path}:{number}: expected `file | literal | reason`")
            continue
        try:
            value = float(parts[1].rstrip("fFlL").replace("'", ""))
        except ValueError:
            errors.append(f"{path}:{number}: {parts[1]} is not a number")
            continue
        entries.append((parts[0], value, parts[2]))
    return entries, pending, errors


def value_of(token):
    return float(token.rstrip("fFlL").replace("'", ""))


def self_test():
    sample = ('double a = 1e-9; float b = 5E-7f; double c = .5e-3 + 2.0e+3 + 1e5;\n'
              '// 1e-12 in a comment\n/* 1.0e-12\n */ const char* s = "1e-4"; int x = 0x1e-1;\n'
              "long y = 1'000; char q = '1'; double z = 1.0e-12 * kro_v2e-3;\n")
    got = [t for _, t in literals(sample)]
    want = ["1e-9", "5E-7f", ".5e-3", "1.0e-12"]
    if got != want:
        print(f"check_literals self-test: found {got}, expected {want}")
        return False
    # The allowlist: a data value passes, a pending count holds exactly, a
    # new literal and a stale entry fail.
    with tempfile.TemporaryDirectory() as root:
        src = os.path.join(root, "Platform", "Lib", "src")
        os.makedirs(os.path.join(root, "Platform", "Lib", "tests"))
        os.makedirs(src)
        with open(os.path.join(root, "Platform", "Lib", "tests", "t.cpp"), "w") as f:
            f.write("double t = 1e-9;\n")
        with open(os.path.join(src, "a.cpp"), "w") as f:
            f.write("double a = 1e-3;\ndouble b = 1.0e-12;\n")
        with open(os.path.join(src, "b.cpp"), "w") as f:
            f.write("double c = 1e-9 + 1e-9;\n")
        allow = os.path.join(root, "allow.txt")
        cases = [("Platform/Lib/src/a.cpp | 1e-3 | data\nPlatform/Lib/src/a.cpp | 1e-12 | data\n"
                  "pending | Platform/Lib/src/b.cpp | 2 | later\n", 0, 0),
                 ("Platform/Lib/src/a.cpp | 1e-3 | data\npending | Platform/Lib/src/b.cpp | 2 | later\n", 1, 0),
                 ("Platform/Lib/src/a.cpp | 1e-3 | data\nPlatform/Lib/src/a.cpp | 1e-12 | data\n"
                  "pending | Platform/Lib/src/b.cpp | 1 | later\n", 2, 0),
                 ("Platform/Lib/src/a.cpp | 1e-3 | data\nPlatform/Lib/src/a.cpp | 1e-12 | data\n"
                  "Platform/Lib/src/a.cpp | 5e-7 | stale\npending | Platform/Lib/src/b.cpp | 3 | later\n", 0, 2)]
        for text, unnamed, errors in cases:
            with open(allow, "w") as f:
                f.write(text)
            bad, errs, _, _, _ = check(root, allow)
            if (len(bad), len(errs)) != (unnamed, errors):
                print(f"check_literals self-test: {len(bad)} unnamed and {len(errs)} errors, expected "
                      f"{unnamed} and {errors} with\n{text}")
                return False
    return True


def check(root, allow, show_allowed=False):
    """(unnamed literals, allowlist errors, allowed count, pending count, pending files)."""
    entries, pending, errors = read_allowlist(allow)
    used = [0] * len(entries)
    bad, allowed, waiting = [], 0, {}
    for rel in library_files(root):
        if rel in TOLERANCE_HEADERS:
            continue
        text = open(os.path.join(root, rel), encoding="utf-8", errors="replace").read()
        for line, token in literals(text):
            hit = [k for k, (f, v, _) in enumerate(entries) if f == rel and v == value_of(token)]
            if hit:
                used[hit[0]] += 1
                allowed += 1
                if show_allowed:
                    print(f"{rel}:{line}: {token} allowed: {entries[hit[0]][2]}")
            elif rel in pending:
                waiting.setdefault(rel, []).append(f"{rel}:{line}: {token}")
            else:
                bad.append(f"{rel}:{line}: {token}")
    for k, (f, v, _) in enumerate(entries):
        if not used[k]:
            errors.append(f"allowlist entry {f} | {v!r} matches nothing: remove it")
    for rel, (count, _) in sorted(pending.items()):
        held = waiting.get(rel, [])
        if len(held) > count:
            bad.extend(held)
        elif len(held) < count:
            errors.append(f"pending {rel}: {len(held)} left, not {count}: lower the count")
    left = sum(len(v) for v in waiting.values())
    return bad, errors, allowed, left, len(pending)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default=os.path.dirname(here))
    ap.add_argument("--allow", default=os.path.join(here, "literal_allowlist.txt"))
    ap.add_argument("--list", action="store_true", help="print the allowed literals too")
    args = ap.parse_args()
    if not self_test():
        return 2
    bad, errors, allowed, left, files = check(args.root, args.allow, args.list)
    for b in bad:
        print(f"{b}: unnamed e-N literal; name it in a tolerance header or derive it from the resolution")
    for e in errors:
        print(e)
    print(f"check_literals: {len(bad)} unnamed, {allowed} allowed as data, {left} pending in {files} files, "
          f"{len(errors)} allowlist errors")
    return 1 if bad or errors else 0


if __name__ == "__main__":
    sys.exit(main())
