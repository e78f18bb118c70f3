#!/usr/bin/env python3
"""The include check on small trees: what it must let through and what it must refuse."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402

LINKS = {
    "core": "Qt6::Core", "xls": "torvane_core", "modbus": "Qt6::Core",
    "params": "torvane_core", "link": "torvane_params torvane_modbus", "live": "torvane_link",
    "scope": "torvane_link", "cli": "torvane_live", "gui/params": "torvane_params Qt6::Widgets",
    "gui/live": "torvane_live torvane_gui_params", "gui/scope": "torvane_scope torvane_gui_params",
    "gui/windows": "torvane_gui_live torvane_gui_scope torvane_xls",
}


class CheckIncludes(unittest.TestCase):
    def tree(self, links=None, files=None):
        top = tempfile.mkdtemp()
        self.addCleanup(lambda: __import__("shutil").rmtree(top))
        links = dict(LINKS, **(links or {}))
        for folder in check_includes.LAYERS:
            os.makedirs(os.path.join(top, folder))
            with open(os.path.join(top, folder, "CMakeLists.txt"), "w") as f:
                if folder.startswith("programs/"):
                    lib = "torvane_cli" if folder.endswith("torvane") else "torvane_gui_windows"
                    f.write(f"add_executable(x main.cpp)\ntarget_link_libraries(x PRIVATE {lib})\n")
                else:
                    name = "torvane_" + folder.replace("/", "_")
                    f.write(f"torvane_library({name}\n    LIBS {links[folder]}\n    FILES\n"
                            "        a.cpp\n)\n")
        for path, text in (files or {}).items():
            with open(os.path.join(top, path), "w") as f:
                f.write(text)
        return top

    def test_includes_of_linked_folders_and_below_pass(self):
        top = self.tree(files={
            "gui/windows/a.cpp": '#include "gui/windows/a.h"\n#include "core/x.h"\n'
                                 '#include "modbus/m.h"\n#include "xls/w.h"\n#include <QWidget>\n',
            "link/a.cpp": '#include "params/p.h"\n#include "modbus/m.h"\n',
            "programs/torvane/main.cpp": '#include "cli/c.h"\n#include "core/x.h"\n',
        })
        self.assertEqual(check_includes.main(top), 0)

    def test_refused_includes(self):
        cases = {
            "an upward include": ("params/a.cpp", '#include "gui/params/tree.h"\n'),
            "a view from the model": ("live/a.h", '#include "gui/live/panel.h"\n'),
            "a folder beside, not linked": ("scope/a.cpp", '#include "live/monitoring.h"\n'),
            "the windows from the command line": ("cli/a.cpp", '#include "gui/windows/w.h"\n'),
            "the command line from the windows": ("gui/windows/a.cpp", '#include "cli/c.h"\n'),
        }
        for what, (path, text) in cases.items():
            with self.subTest(what):
                self.assertEqual(check_includes.main(self.tree(files={path: text})), 1)

    def test_a_link_to_a_folder_above_is_refused(self):
        top = self.tree(links={"params": "torvane_core torvane_gui_params"})
        self.assertEqual(check_includes.main(top), 1)


TESTS = """torvane_tests(core torvane_core)
torvane_tests(modbus torvane_modbus)
torvane_tests(link torvane_link modbus_test_support)
torvane_tests(gui/live torvane_gui_live link_test_support)
"""


class CheckTestIncludes(unittest.TestCase):
    tree = CheckIncludes.tree

    def tests_tree(self, lines=TESTS, files=None):
        top = tempfile.mkdtemp()
        self.addCleanup(lambda: __import__("shutil").rmtree(top))
        for folder in ("core", "modbus/support", "link/support", "gui/live"):
            os.makedirs(os.path.join(top, folder))
        with open(os.path.join(top, "CMakeLists.txt"), "w") as f:
            f.write(lines)
        for path, text in (files or {}).items():
            with open(os.path.join(top, path), "w") as f:
                f.write(text)
        return top

    def test_includes_of_what_a_test_folder_links_pass(self):
        tests = self.tests_tree(files={
            "link/test_a.cpp": '#include "link/l.h"\n#include "params/p.h"\n'
                               '#include "support/schema_link.h"\n#include "message_recorder.h"\n',
            "link/support/schema_link.h": '#include "modbus/m.h"\n',
            "gui/live/test_b.cpp": '#include "gui/live/panel.h"\n#include "live/monitoring.h"\n',
        })
        self.assertEqual(check_includes.main(self.tree(), tests), 0)

    def test_refused_test_includes(self):
        cases = {
            "the live views from the link tests": ("link/test_a.cpp", '#include "gui/live/x.h"\n'),
            "the live layer from a helper": ("link/support/h.h", '#include "live/monitoring.h"\n'),
            "a widget from the protocol tests": ("modbus/test_a.cpp", '#include "gui/params/t.h"\n'),
        }
        for what, (path, text) in cases.items():
            with self.subTest(what):
                tests = self.tests_tree(files={path: text})
                self.assertEqual(check_includes.main(self.tree(), tests), 1)

    def test_helpers_used_before_they_are_defined_are_refused(self):
        lines = "torvane_tests(link torvane_link modbus_test_support)\n" \
                "torvane_tests(modbus torvane_modbus)\n"
        self.assertEqual(check_includes.main(self.tree(), self.tests_tree(lines)), 1)


if __name__ == "__main__":
    unittest.main()
