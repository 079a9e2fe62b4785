#!/usr/bin/env python3
"""The graph check against copies of the READMEs: the copies as they are
pass; a copy whose generated table differs from the build (a row edited, a
row dropped, a row added, the markers lost) fails, naming that README; and
--write puts the build's table back.

    test_module_graph.py <source tree>
"""
import io
import os
import re
import shutil
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import module_graph  # noqa: E402

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))


def run(*args):
    err = io.StringIO()
    with redirect_stderr(err), redirect_stdout(io.StringIO()):
        rc = module_graph.main(list(args))
    return rc, err.getvalue()


def in_table(text, name, change):
    """Applies change to the part of text between the generated table's markers only."""
    begin = text.index("<!-- BEGIN " + name)
    end = text.index("<!-- END " + name)
    return text[:begin] + change(text[begin:end]) + text[end:]


class ReadmeTables(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="module-graph-")
        self.copies = self._dir.name
        self.restore()

    def restore(self):
        for rel in module_graph.TABLES.values():
            os.makedirs(os.path.join(self.copies, os.path.dirname(rel)), exist_ok=True)
            shutil.copy(os.path.join(ROOT, rel), os.path.join(self.copies, rel))

    def tearDown(self):
        self._dir.cleanup()

    def check(self, write=False):
        return run("--root", ROOT, "--readmes", self.copies, *(["--write"] if write else []))

    def edit(self, rel, change):
        path = os.path.join(self.copies, rel)
        text = module_graph.read(path)
        edited = change(text)
        self.assertNotEqual(edited, text)
        with open(path, "w", encoding="utf-8") as f:
            f.write(edited)

    def test_copies_as_they_are_pass(self):
        self.assertEqual(self.check(), (0, ""))

    def test_every_kind_of_drift_fails_naming_its_readme(self):
        modules, capabilities, links = (module_graph.TABLES[k] for k in ("modules", "capabilities", "upward links"))
        cases = [
            # the sweeps two levels below where the build puts them, as the
            # hand-written table had them
            ("level", modules, lambda t: re.sub(r"\| (\d+) \| BO0SWEEP \|",
                                                lambda m: f"| {int(m.group(1)) - 2} | BO0SWEEP |", t)),
            # a module's row dropped
            ("row dropped", modules, lambda t: re.sub(r"\n\| \d+ \| GCell \|[^\n]*", "", t)),
            # a header the module does not install
            ("header", modules, lambda t: re.sub(r"(\n\| 0 \| [^\n]*) \|\n", r"\1, `KROGone.h` |\n", t, count=1)),
            # a capability the build does not declare
            ("capability added", capabilities,
             lambda t: in_table(t, "capabilities", lambda s: s.replace(
                 "|---|---|---|---|\n", "|---|---|---|---|\n| Drafts | `BrepOps` | `TopologicalOperators/Draft` | `KRODraft.h` |\n",
                 1))),
            # a capability's wording changed by hand
            ("wording", capabilities,
             lambda t: in_table(t, "capabilities",
                                lambda s: s.replace("|---|---|---|---|\n| ", "|---|---|---|---|\n| Thickness; ", 1))),
            # an upward link the build does not name
            ("link", links, lambda t: t.replace("`LegacyFileIO`", "`BusClient`", 1)),
            # the markers lost
            ("markers", links, lambda t: t.replace("<!-- BEGIN upward links", "<!-- upward links", 1)),
        ]
        for name, rel, change in cases:
            with self.subTest(name):
                self.restore()
                self.edit(rel, change)
                rc, err = self.check()
                self.assertEqual(rc, 1)
                self.assertIn(os.path.join(self.copies, rel), err)

    def test_write_puts_the_build_table_back(self):
        rel = module_graph.TABLES["modules"]
        self.edit(rel, lambda t: t.replace(" | BO0SWEEP | ", " | BO0SWEEPS | ", 1))
        self.assertEqual(self.check(write=True)[0], 0)
        self.assertEqual(self.check(), (0, ""))
        self.assertEqual(module_graph.read(os.path.join(self.copies, rel)),
                         module_graph.read(os.path.join(ROOT, rel)))


class LibraryLinks(unittest.TestCase):
    def test_an_unnamed_upward_link_fails_and_a_named_one_passes(self):
        tree = module_graph.Tree(ROOT)
        self.assertEqual(tree.check(), [])
        self.assertIn(("PlatformLegacy", "LegacyFileIO"), tree.upward())
        saved = module_graph.UPWARD_LINKS.pop(("PlatformLegacy", "LegacyFileIO"))
        try:
            faults = tree.check()
        finally:
            module_graph.UPWARD_LINKS[("PlatformLegacy", "LegacyFileIO")] = saved
        self.assertEqual(len(faults), 1)
        self.assertIn("PlatformLegacy (platform) links LegacyFileIO", faults[0])

    def test_a_named_link_the_build_no_longer_makes_fails(self):
        module_graph.UPWARD_LINKS[("PlatformKernel", "BrepOps")] = "never linked"
        try:
            faults = module_graph.Tree(ROOT).check()
        finally:
            del module_graph.UPWARD_LINKS[("PlatformKernel", "BrepOps")]
        self.assertEqual(faults, ["UPWARD_LINKS names PlatformKernel -> BrepOps, which the build does not link"])


if __name__ == "__main__":
    unittest.main()
