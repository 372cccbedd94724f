"""scripts/run in a copy of the tree whose cmake, setup and brain install are stand-ins."""

import json
import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

SOURCE = pathlib.Path(__file__).resolve().parents[2]

CMAKE_STUB = """#!/bin/sh
printf '%s\\n' "$*" >> "$CMAKE_CALLS"
"""


class RunScriptTest(unittest.TestCase):
    def setUp(self):
        self.tmp = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.tmp)
        tree = self.tmp / "tree"
        (tree / "scripts").mkdir(parents=True)
        shutil.copy(SOURCE / "scripts" / "run", tree / "scripts" / "run")
        shutil.copy(SOURCE / "CMakePresets.json", tree / "CMakePresets.json")
        self.write(tree / "scripts" / "setup", "#!/bin/sh\n")
        self.write(tree / "scripts" / "brain-install", "")
        self.presets = json.loads((SOURCE / "CMakePresets.json").read_text())
        # Every configure preset's build holds a noravel that says which build it is.
        for preset in self.presets["configurePresets"]:
            binary = preset["binaryDir"].replace("${sourceDir}", str(tree))
            self.write(pathlib.Path(binary) / "src" / "app" / "noravel",
                       "#!/bin/sh\necho \"started %s $*\"\n" % preset["name"])
        bin_dir = self.tmp / "bin"
        self.write(bin_dir / "cmake", CMAKE_STUB)
        self.write(bin_dir / "xdpyinfo", "#!/bin/sh\n")
        self.calls = self.tmp / "calls"
        env = dict(os.environ, PATH="%s:%s" % (bin_dir, os.environ.get("PATH", "/usr/bin:/bin")),
                   CMAKE_CALLS=str(self.calls), DISPLAY=":99", XDG_DATA_HOME=str(self.tmp / "data"))
        self.result = subprocess.run([str(tree / "scripts" / "run"), "--flag"], env=env, cwd=self.tmp,
                                     capture_output=True, text=True, timeout=60)

    @staticmethod
    def write(path, text):
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        path.chmod(0o755)

    def configure_preset(self, name):
        return next(p for p in self.presets["configurePresets"] if p["name"] == name)

    def build_preset(self, name):
        return next(p for p in self.presets["buildPresets"] if p["name"] == name)

    def test_starts_an_optimized_build_of_noravel_alone(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        calls = [line.split() for line in self.calls.read_text().splitlines()]
        self.assertEqual(len(calls), 2, calls)
        configure, build = calls
        self.assertEqual(configure[0], "--preset")
        configured = self.configure_preset(configure[1])
        self.assertEqual(configured["cacheVariables"]["CMAKE_BUILD_TYPE"], "RelWithDebInfo")

        self.assertEqual(build[:2], ["--build", "--preset"])
        self.assertEqual(self.build_preset(build[2])["configurePreset"], configured["name"])
        self.assertEqual(build[build.index("--target") + 1:], ["noravel"])

        self.assertEqual(self.result.stdout.splitlines()[-1], "started %s --flag" % configured["name"])

    def test_development_build_stays_a_debug_build(self):
        self.assertEqual(self.configure_preset("dev")["cacheVariables"]["CMAKE_BUILD_TYPE"], "Debug")
        self.assertNotIn("dev", self.calls.read_text())


if __name__ == "__main__":
    unittest.main()
