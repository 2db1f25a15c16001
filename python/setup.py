"""Builds the extension against an installed caption library, which pkg-config finds
(textburn-caption.pc, from cmake --install), and pybind11's headers (pybind11-dev)."""

import shlex
import subprocess

from setuptools import Extension, setup


def pkg_config(*flags):
    try:
        out = subprocess.run(["pkg-config", *flags, "textburn-caption"], check=True,
                             capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        raise SystemExit("textburn: the caption library is not installed where pkg-config finds "
                         "it (cmake --install build/default, or set PKG_CONFIG_PATH): "
                         f"{getattr(e, 'stderr', e)}".strip())
    return shlex.split(out)


setup(ext_modules=[Extension(
    "textburn._textburn",
    sources=["src/module.cpp", "src/frame_formats.cpp", "src/staged_frame.cpp"],
    include_dirs=["src"],
    extra_compile_args=["-std=c++17", "-fvisibility=hidden", *pkg_config("--cflags")],
    extra_link_args=pkg_config("--libs"),
    language="c++",
)])
