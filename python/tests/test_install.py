"""Both installs the README gives: cmake --install puts a package on the interpreter's path
that finds its library from its own place, and pip builds one against that installed library."""

import os
import pathlib
import shutil
import subprocess
import sys

BUILD = pathlib.Path(os.environ["TEXTBURN_BUILD_DIR"])
SOURCE = pathlib.Path(os.environ["TEXTBURN_SOURCE_DIR"])
CHECK = ("import numpy, textburn; f = numpy.zeros((40, 80, 3), numpy.uint8); "
         "textburn.Caption('Hi', size=24, color='red').paint(f, format='rgb'); "
         "assert f[..., 0].any(); print(textburn.__file__)")


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "LD_LIBRARY_PATH")}
    env.update(extra)
    return env


def imported_from(path, env):
    out = subprocess.run([sys.executable, "-c", CHECK], cwd="/", env=env, check=True,
                         capture_output=True, text=True).stdout
    assert out.startswith(str(path)), out


def install(prefix):
    subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(prefix)], check=True,
                   capture_output=True)
    version = f"python{sys.version_info.major}.{sys.version_info.minor}"
    return prefix / "lib" / version / "dist-packages"


def test_cmake_install_gives_an_importable_package(tmp_path):
    site = install(tmp_path / "prefix")
    assert (site / "textburn" / "__init__.pyi").exists()
    imported_from(site / "textburn", clean_env(PYTHONPATH=str(site)))


def test_pip_builds_the_package_against_the_installed_library(tmp_path):
    prefix = tmp_path / "prefix"
    install(prefix)
    pkgconfig = next(prefix.glob("lib/**/pkgconfig/textburn-caption.pc")).parent
    target = tmp_path / "pip"
    # A copy of the sources, so that setuptools' build folder is made fresh and not in the tree.
    sources = shutil.copytree(SOURCE / "python", tmp_path / "python",
                              ignore=shutil.ignore_patterns("build", "*.egg-info", "tests"))
    subprocess.run([sys.executable, "-m", "pip", "install", "-q", "--no-build-isolation",
                    "--no-index", "--target", str(target), str(sources)],
                   check=True, env=clean_env(PKG_CONFIG_PATH=str(pkgconfig)), timeout=280)
    assert (target / "textburn" / "py.typed").exists()
    imported_from(target / "textburn", clean_env(PYTHONPATH=str(target)))
