#!/usr/bin/env python3
"""scripts/check-includes and scripts/check-includes-used on small trees written for each case."""
import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPTS = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else __file__).resolve()
if SCRIPTS.is_file():
    SCRIPTS = SCRIPTS.parent.parent.parent / "scripts"

LAYERS = """\
# Architecture

## Layers

```
src/low/      the lower library
src/high/     the higher one, which links low
```
"""


def write_tree(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(textwrap.dedent(text))


def run(script, files):
    with tempfile.TemporaryDirectory() as folder:
        write_tree(pathlib.Path(folder), files)
        done = subprocess.run([sys.executable, str(SCRIPTS / script), folder],
                              capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class LibraryGraphCheck(unittest.TestCase):
    """check-includes: a file includes headers only of libraries its library links."""

    def tree(self, low_include):
        return {
            "docs/architecture.md": LAYERS,
            "src/low/CMakeLists.txt": "syw_library(low)\n",
            "src/high/CMakeLists.txt": "syw_library(high DEPS low)\n",
            "src/low/Low.h": "#pragma once\nclass Low {};\n",
            "src/high/High.h": "#pragma once\nclass High {};\n",
            "src/low/Low.cpp": f"#include \"low/Low.h\"\n{low_include}\n",
            "src/high/High.cpp": '#include "high/High.h"\n#include "../low/Low.h"\n',
        }

    def test_an_include_of_a_library_not_linked_fails_however_it_is_written(self):
        for include in ('#include "high/High.h"', '#include "../high/High.h"',
                        "#include <high/High.h>"):
            with self.subTest(include=include):
                status, output = run("check-includes", self.tree(include))
                self.assertEqual(status, 1, output)
                self.assertIn("does not link high", output)

    def test_includes_of_linked_libraries_and_outside_headers_pass(self):
        for include in ("#include <vector>", '#include "Low.h"', "#include <low/Low.h>"):
            with self.subTest(include=include):
                status, output = run("check-includes", self.tree(include))
                self.assertEqual(status, 0, output)


class NamesIncludedCheck(unittest.TestCase):
    """check-includes-used: a file that uses a project class includes its header."""

    def tree(self, user_header):
        return {
            "src/widgets/Badge.h": "#pragma once\nclass Badge {};\n",
            "src/screens/Card.h": user_header,
            "src/screens/Card.cpp": '#include "screens/Card.h"\n',
        }

    def test_a_header_that_uses_a_class_without_its_include_fails(self):
        status, output = run("check-includes-used",
                             self.tree("#pragma once\nstruct Card { Badge badge; };\n"))
        self.assertEqual(status, 1, output)
        self.assertIn('src/screens/Card.h: uses "widgets/Badge.h" (Badge)', output)

    def test_a_header_that_uses_a_class_it_only_declares_whole_fails(self):
        for header in ("#pragma once\nclass Badge;\nstruct Card { Badge badge; };\n",
                       "#pragma once\nclass Badge;\nstruct Card : public Badge {};\n",
                       "#pragma once\nclass Badge;\nstruct Card { int n = sizeof(Badge); };\n"):
            with self.subTest(header=header):
                status, output = run("check-includes-used", self.tree(header))
                self.assertEqual(status, 1, output)
                self.assertIn('src/screens/Card.h: uses "widgets/Badge.h" (Badge)', output)

    def test_a_header_passes_with_the_include_a_forward_declaration_or_its_own_enumerator(self):
        for header in ('#pragma once\n#include "widgets/Badge.h"\nstruct Card { Badge badge; };\n',
                       "#pragma once\n#include <widgets/Badge.h>\nstruct Card { Badge badge; };\n",
                       "#pragma once\nclass Badge;\nstruct Card { Badge* badge; };\n",
                       "#pragma once\nclass Badge;\nstruct Card { Badge make(const Badge& b);"
                       " void (Badge::*shine)(); };\n",
                       "#pragma once\nstruct Card { enum class Kind { Badge, Plain }; };\n"):
            with self.subTest(header=header):
                status, output = run("check-includes-used", self.tree(header))
                self.assertEqual(status, 0, output)

    def source_tree(self, source):
        return {
            "src/widgets/Badge.h": "#pragma once\nenum class Shade { Light, Dark };\n"
                                   "class Badge { public: void shine(); };\n",
            "src/screens/Card.h": "#pragma once\nclass Badge;\n"
                                  "struct Card { Badge* badge = nullptr; void show(); };\n",
            "src/screens/Card.cpp": source,
        }

    def test_a_source_file_fails_on_what_it_uses_without_the_defining_header(self):
        cases = {
            # The header it includes only forward-declares the class.
            "a class only forward-declared":
                ('#include "screens/Card.h"\nvoid Card::show() { badge = new Badge(); }\n',
                 '(Badge)'),
            # A scoped enumeration reached only through its values.
            "a scoped enumeration's value":
                ('#include "screens/Card.h"\nint shade() { return int(Shade::Dark); }\n',
                 '(Shade)'),
            # Its own forward declaration does not make the class whole.
            "its own forward declaration of a class it uses whole":
                ('#include "screens/Card.h"\nclass Badge;\n'
                 'void Card::show() { badge = new Badge(); }\n', '(Badge)'),
            # An opaque enumeration has no enumerators to use.
            "an opaque enumeration used by value":
                ('#include "screens/Card.h"\nenum class Shade : int;\n'
                 'Shade shade = Shade::Dark;\n', '(Shade)'),
        }
        for name, (source, used) in cases.items():
            with self.subTest(name):
                status, output = run("check-includes-used", self.source_tree(source))
                self.assertEqual(status, 1, output)
                self.assertIn(f'src/screens/Card.cpp: uses "widgets/Badge.h" {used}', output)

    def test_a_source_file_passes_with_the_defining_header_or_its_own_declarations(self):
        for source in ('#include "screens/Card.h"\n#include "widgets/Badge.h"\n'
                       "void Card::show() { badge = new Badge(); badge->shine(); }\n"
                       "int shade() { return int(Shade::Dark); }\n",
                       '#include "screens/Card.h"\nstruct Card::Part {};\nCard::Part part;\n'):
            with self.subTest(source=source):
                status, output = run("check-includes-used", self.source_tree(source))
                self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
