#!/usr/bin/env python3
"""The layer check's own tests (CTest runs them): small trees made here, each
with one fault planted, and this checkout's tree with an upward include
planted in the shell, the physics kit, the GUI and the engine."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
LAYERCHECK = os.path.join(HERE, 'layercheck')
ROOT = os.path.dirname(HERE)


def run(root):
    p = subprocess.run([sys.executable, LAYERCHECK, '--root', root], capture_output=True, text=True)
    return p.returncode, p.stdout


def write(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)


# Three folders, bottom to top; "top" has floors: base (a), top (b), and c
# and d on the base floor, one concept in two files.
TREE = {
    'src/CMakeLists.txt': 'set(BM_FOLDERS\n  low mid top\n)\n',
    'src/low/CMakeLists.txt': 'bm_folder(low)\n',
    'src/low/l.h': '#pragma once\n',
    'src/low/l.cpp': '#include "low/l.h"\n',
    'src/mid/CMakeLists.txt': 'bm_folder(mid DEPS low)\n',
    'src/mid/m.h': '#pragma once\n#include "low/l.h"\n',
    'src/mid/m_testkit.h': '#pragma once\n',
    'src/top/CMakeLists.txt': 'bm_folder(top DEPS mid\n  TEST_DEPS low)  # low: for the tests\n',
    'src/top/floors.txt': 'circles: named\nbase: a c d\ntop: b\ntogether: c d\n',
    'src/top/a.h': '#pragma once\n#include "mid/m.h"\n',
    'src/top/a.cpp': '#include "top/a.h"\n',
    'src/top/b.cpp': '#include "top/a.h"\n#include "generated/none.h"\n#include <vector>\n',
    'src/top/c.h': '#pragma once\n#include "top/d.h"\n',
    'src/top/d.h': '#pragma once\n#include "top/c.h"\n',
    'src/top/b_test.cpp': '#include "top/b.cpp"\n#include "low/l.h"\n#include "mid/m_testkit.h"\n',
}


class SmallTrees(unittest.TestCase):
    def check(self, changes, expected):
        with tempfile.TemporaryDirectory() as root:
            write(root, dict(TREE, **changes))
            code, out = run(root)
            if expected is None:
                self.assertEqual(code, 0, out)
                self.assertIn('every include keeps the layers', out)
            else:
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)

    def test_cases(self):
        cases = [
            ('clean', {}, None),
            ('a lower folder includes a higher one',
             {'src/low/l.cpp': '#include "low/l.h"\n#include "mid/m.h"\n'},
             'src/low/l.cpp:2: includes mid/m.h: mid is not in the DEPS of low'),
            ('a layer reached only through another one\'s DEPS',
             {'src/top/b.cpp': '#include "top/a.h"\n#include "low/l.h"\n'},
             'src/top/b.cpp:2: includes low/l.h: low is not in the DEPS of top'),
            ('an include up a floor',
             {'src/top/a.cpp': '#include "top/a.h"\n\n#include "top/b.cpp"\n'},
             'src/top/a.cpp:3: includes b.cpp, up from floor base to floor top'),
            ('a module with no floor',
             {'src/top/e.cpp': '#include "top/a.h"\n'},
             'e has no floor'),
            ('a circle not named as one concept',
             {'src/top/floors.txt': 'circles: named\nbase: a c d\ntop: b\n'},
             'src/top/c.h:2: includes d, and so closes a circle (c d)'),
            ('a library that links a folder listed after it',
             {'src/low/CMakeLists.txt': 'bm_folder(low DEPS mid)\n'},
             'src/low/CMakeLists.txt:1: DEPS names mid, which src/CMakeLists.txt lists after low'),
            ('a library file includes a test kit',
             {'src/top/a.cpp': '#include "top/a.h"\n#include "mid/m_testkit.h"\n'},
             'src/top/a.cpp:2: includes the test kit mid/m_testkit.h: only tests may'),
            ('a test includes what its tests do not link',
             {'src/mid/m_test.cpp': '#include "top/a.h"\n'},
             'src/mid/m_test.cpp:1: includes top/a.h: top is not among the layers its tests link'),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                self.check(changes, expected)


class ThisTree(unittest.TestCase):
    """The checkout's own sources, copied once, with one upward include
    planted at a time."""

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.root = cls.temp.name
        shutil.copytree(os.path.join(ROOT, 'src'), os.path.join(cls.root, 'src'),
                        ignore=lambda d, names: [n for n in names if not (
                            n.endswith(('.h', '.cpp', '.cc', '.txt')) or os.path.isdir(os.path.join(d, n)))])

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def plant(self, rel, line, include, expected):
        path = os.path.join(self.root, 'src', rel)
        with open(path) as f:
            text = f.read()
        lines = text.split('\n')
        lines.insert(line - 1, '#include "%s"' % include)
        try:
            with open(path, 'w') as f:
                f.write('\n'.join(lines))
            code, out = run(self.root)
        finally:
            with open(path, 'w') as f:
                f.write(text)
        self.assertEqual(code, 1, out)
        self.assertIn(expected, out)

    def test_the_tree_keeps_the_layers(self):
        code, out = run(self.root)
        self.assertEqual(code, 0, out)

    def test_planted_upward_includes(self):
        cases = [
            ('game/shell/levelheap.cpp', 2, 'game/shell/gameframe.h',
             'src/game/shell/levelheap.cpp:2: includes gameframe.h, up from floor base to floor frame'),
            ('gameapi/rigosdk/entities/rigidbody.cpp', 8, 'gameapi/rigosdk/engine/island.h',
             'src/gameapi/rigosdk/entities/rigidbody.cpp:8: includes engine/island.h, up from floor bodies to floor engine'),
            ('gameapi/gui/guiwords.cpp', 8, 'gameapi/gui/guimanager.h',
             'src/gameapi/gui/guiwords.cpp:8: includes guimanager.h, up from floor base to floor manager'),
            ('vx2api/vxcore/vxfile.cpp', 3, 'game/shell/thing.h',
             'src/vx2api/vxcore/vxfile.cpp:3: includes game/shell/thing.h: game/shell is not in the DEPS of vx2api_vxcore'),
        ]
        for rel, line, include, expected in cases:
            with self.subTest(rel):
                self.plant(rel, line, include, expected)


if __name__ == '__main__':
    unittest.main()
