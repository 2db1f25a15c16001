"""The build options of the parts that need more packages (cmake/build_parts.cmake): with AUTO a
part whose packages are missing is left out with one status line naming its Debian packages,
with ON the configure fails with that line, with OFF the part is not looked for, and a part
whose packages are found is built. The packages are hidden from a configure of the source tree
in a scratch folder: GStreamer's by a pkg-config folder holding every .pc file but its own,
frei0r's by a frei0r.h folder that holds none."""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(sys.argv.pop(1))
CMAKE = sys.argv.pop(1)
SCRATCH = pathlib.Path(sys.argv.pop(1))
GENERATOR = sys.argv.pop(1)

GSTREAMER_PACKAGES = "libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev"
GSTREAMER_LEFT_OUT = ("The GStreamer element: not built, it needs the Debian packages "
                      + GSTREAMER_PACKAGES)
GSTREAMER_ERROR = "The GStreamer element needs the Debian packages " + GSTREAMER_PACKAGES
FREI0R_LEFT_OUT = "The frei0r filter: not built, it needs the Debian packages frei0r-plugins-dev"
FREI0R_ERROR = "The frei0r filter needs the Debian packages frei0r-plugins-dev"


def pkg_config_without_gstreamer(folder):
    """A pkg-config folder with a link to every .pc file the system's search path holds but
    GStreamer's, so that only they are missing."""
    folder.mkdir()
    path = subprocess.run(["pkg-config", "--variable", "pc_path", "pkg-config"], check=True,
                          capture_output=True, text=True).stdout.strip()
    for directory in path.split(":"):
        if not os.path.isdir(directory):
            continue
        for name in sorted(os.listdir(directory)):
            link = folder / name
            if name.endswith(".pc") and not name.startswith("gstreamer-") and not link.exists():
                link.symlink_to(os.path.join(directory, name))
    return folder


class BuildParts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        SCRATCH.mkdir(parents=True, exist_ok=True)
        cls.scratch = pathlib.Path(tempfile.mkdtemp(dir=SCRATCH))
        cls.no_gstreamer = pkg_config_without_gstreamer(cls.scratch / "pkgconfig")
        cls.no_frei0r = cls.scratch / "no-frei0r-include"
        cls.no_frei0r.mkdir()

    def configure(self, name, options, hide=()):
        """Configures the source tree with only the core parts besides the two plug-ins."""
        env = dict(os.environ)
        arguments = [CMAKE, "-S", str(SOURCE), "-B", str(self.scratch / name), "-G", GENERATOR,
                     "-DTEXTBURN_BUILD_TESTS=OFF", "-DTEXTBURN_BUILD_HOST=OFF",
                     "-DTEXTBURN_BUILD_PYTHON=OFF"] + options
        if "gstreamer" in hide:
            env["PKG_CONFIG_LIBDIR"] = str(self.no_gstreamer)
        if "frei0r" in hide:
            arguments.append("-DFREI0R_INCLUDE_DIR=" + str(self.no_frei0r))
        run = subprocess.run(arguments, env=env, capture_output=True, text=True)
        return run, self.scratch / name

    def test_auto_leaves_a_part_out_in_one_line_naming_its_packages(self):
        run, build = self.configure("auto", ["-DTEXTBURN_BUILD_GSTREAMER=AUTO",
                                             "-DTEXTBURN_BUILD_FREI0R=AUTO"],
                                    hide=("gstreamer", "frei0r"))
        self.assertEqual(run.returncode, 0, run.stderr)
        for line in (GSTREAMER_LEFT_OUT, FREI0R_LEFT_OUT):
            self.assertEqual(sum(line in l for l in run.stdout.splitlines()), 1, run.stdout)
        targets = (build / "build.ninja").read_text()
        self.assertNotIn("gsttextburn", targets)
        self.assertNotIn("textburn_frei0r", targets)

    def test_on_fails_the_configure_naming_the_packages(self):
        cases = [
            ("on-gstreamer", ["-DTEXTBURN_BUILD_GSTREAMER=ON", "-DTEXTBURN_BUILD_FREI0R=OFF"],
             ("gstreamer",), GSTREAMER_ERROR),
            ("on-frei0r", ["-DTEXTBURN_BUILD_GSTREAMER=OFF", "-DTEXTBURN_BUILD_FREI0R=ON"],
             ("frei0r",), FREI0R_ERROR),
        ]
        for name, options, hide, error in cases:
            with self.subTest(name):
                run, _ = self.configure(name, options, hide)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn(error, " ".join(run.stderr.split()))

    def test_found_parts_are_built_and_off_is_not_looked_for(self):
        run, build = self.configure("found", ["-DTEXTBURN_BUILD_GSTREAMER=ON",
                                              "-DTEXTBURN_BUILD_FREI0R=ON"])
        self.assertEqual(run.returncode, 0, run.stderr)
        targets = (build / "build.ninja").read_text()
        self.assertIn("gsttextburn", targets)
        self.assertIn("textburn_frei0r", targets)
        # OFF wins over missing packages: no error, no package named.
        run, build = self.configure("off", ["-DTEXTBURN_BUILD_GSTREAMER=OFF",
                                            "-DTEXTBURN_BUILD_FREI0R=OFF"],
                                    hide=("gstreamer", "frei0r"))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertNotIn("Debian packages", run.stdout + run.stderr)
        self.assertIn("The GStreamer element: not built (TEXTBURN_BUILD_GSTREAMER=OFF)", run.stdout)
        self.assertNotIn("gsttextburn", (build / "build.ninja").read_text())


if __name__ == "__main__":
    unittest.main(verbosity=2)
