#!/usr/bin/env python3
"""How the textburn program writes its output, over every kind of output path, and what a
signal during the write leaves behind.

Usage: output_paths_e2e.py --textburn PATH [unittest arguments, e.g. a test class name]
Some rows need root (another file owner, a device node, a small mounted file system); where
they cannot run they are skipped with a message saying why.
"""
import argparse
import os
import signal
import stat
import subprocess
import sys
import threading
import time
import unittest

import host_e2e
from host_e2e import Kind, Workdir, make_bmp

TEXTBURN = None
TEXT = ["--text", "Hi", "--font", "DejaVu Sans", "--size", "10", "--pos", "2,1"]
IS_ROOT = os.geteuid() == 0


def burn(args, **kwargs):
    return subprocess.run(TEXTBURN + args, capture_output=True, timeout=120, **kwargs)


def textured(width, height):
    return make_bmp(Kind("rgb24", 24), width, height,
                    lambda k: bytes((k * 7 + x) % 251 for x in range(width * 3)))


class Mount:
    """A small tmpfs, mounted where the test may (as root); None where it may not."""

    @staticmethod
    def make(test, where, options):
        os.makedirs(where)
        if not IS_ROOT:
            return "mounting a file system needs root"
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", where],
                                capture_output=True)
        if result.returncode != 0:
            return "cannot mount a tmpfs here: " + result.stderr.decode().strip()
        test.addCleanup(subprocess.run, ["umount", "-l", where])
        return None


class OutputPaths(Workdir):
    """One table over kinds of output path. Each row says what is there before the run, what
    the run must say, and what must be there after it."""

    def setUp(self):
        super().setUp()
        self.source = self.write("in.bmp", textured(40, 12))
        # What any correct output holds: the picture written to a plain new file.
        result = burn(["image", self.source, self.path("reference.bmp")] + TEXT)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.expected = self.read("reference.bmp")
        self.assertNotEqual(self.expected, self.read("in.bmp"))

    def leftovers(self, folder):
        return [name for name in os.listdir(folder) if name.startswith(".textburn-")]

    def run_row(self, output, status=0, message=None, stdin=None):
        result = burn(["image", self.source, output] + TEXT, cwd=self.dir, input=stdin)
        err = result.stderr.decode()
        self.assertEqual(result.returncode, status, err)
        if message is None:
            self.assertEqual(err, "")
        else:
            self.assertIn(message, err)
            self.assertEqual(err.count("\n"), 1, err)
        return result

    def assert_no_leftovers(self, *folders):
        for folder in folders + (self.dir,):
            self.assertEqual(self.leftovers(folder), [], folder)

    def test_regular_files(self):
        # A new file gets the permissions a plain new file would.
        mask = os.umask(0)
        os.umask(mask)
        self.run_row(self.path("new.bmp"))
        self.assertEqual(self.read("new.bmp"), self.expected)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("new.bmp")).st_mode), 0o666 & ~mask)

        # An old file keeps its permission bits and, under root, its owner and group.
        old = self.write("old.bmp", b"old picture")
        os.chmod(old, 0o640)
        if IS_ROOT:
            os.chown(old, 1234, 5678)
        self.run_row(old)
        self.assertEqual(self.read("old.bmp"), self.expected)
        after = os.stat(old)
        self.assertEqual(stat.S_IMODE(after.st_mode), 0o640)
        if IS_ROOT:
            self.assertEqual((after.st_uid, after.st_gid), (1234, 5678))
        self.assert_no_leftovers()

    def test_read_only_file(self):
        old = self.write("locked.bmp", b"old picture")
        os.chmod(old, 0o444)
        if IS_ROOT:
            # Root may write any file, so the file is replaced and stays read-only.
            self.run_row(old)
            self.assertEqual(self.read("locked.bmp"), self.expected)
        else:
            self.run_row(old, 1, "locked.bmp: cannot write it: Permission denied")
            self.assertEqual(self.read("locked.bmp"), b"old picture")
        self.assertEqual(stat.S_IMODE(os.stat(old).st_mode), 0o444)
        self.assert_no_leftovers()

    def test_refusals(self):
        os.mkdir(self.path("folder"))
        os.symlink("in.bmp", self.path("link-to-input"))
        os.link(self.source, self.path("hard-link-to-input"))
        rows = [
            ("missing directory", "no/such/out.bmp", 1,
             "no/such/out.bmp: cannot create a temporary file beside it: No such file"),
            ("a directory", "folder", 1, "folder: is a directory"),
            ("empty path", "", 1, "the output path is empty"),
            ("the input itself", "in.bmp", 2, "in.bmp is the input file"),
            ("a link to the input", "link-to-input", 2, "link-to-input is the input file"),
            ("a hard link to the input", "hard-link-to-input", 2, "is the input file"),
        ]
        before = {name: os.lstat(self.path(name)) for name in os.listdir(self.dir)}
        for name, output, status, message in rows:
            with self.subTest(name):
                self.run_row(output, status, message)
                self.assertEqual(self.read("in.bmp"), textured(40, 12))
                self.assertTrue(os.path.isdir(self.path("folder")))
                self.assertTrue(os.path.islink(self.path("link-to-input")))
                self.assertEqual(sorted(os.listdir(self.dir)), sorted(before))
        self.assertEqual(os.listdir(self.path("folder")), [])

    def test_symbolic_links(self):
        os.mkdir(self.path("real"))
        target = self.path("real/target.bmp")
        with open(target, "wb") as f:
            f.write(b"old")
        os.chmod(target, 0o600)
        os.symlink("real/target.bmp", self.path("link.bmp"))
        os.symlink("link.bmp", self.path("link-to-link.bmp"))
        os.symlink("real/created.bmp", self.path("dangling.bmp"))
        rows = [("a link to a file", "link.bmp", "real/target.bmp"),
                ("a link to a link", "link-to-link.bmp", "real/target.bmp"),
                ("a dangling link", "dangling.bmp", "real/created.bmp")]
        for name, link, lands in rows:
            with self.subTest(name):
                self.run_row(link)
                # The link stays a link, and the file it leads to holds the picture.
                self.assertTrue(os.path.islink(self.path(link)))
                self.assertEqual(self.read(lands), self.expected)
                self.assert_no_leftovers(self.path("real"))
        self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o600)
        self.assertEqual(os.readlink(self.path("link.bmp")), "real/target.bmp")

    def test_relative_links_from_another_folder(self):
        # A relative link is read from the folder it stands in, not from the working folder:
        # the program runs in work/inner/, the output is ../../links/out.bmp, which leads to
        # ../real/target.bmp from links/ (from work/inner/ that would be work/real/).
        for folder in ("work/inner", "work/real", "links", "real"):
            os.makedirs(self.path(folder))
        target = self.path("real/target.bmp")
        with open(target, "wb") as f:
            f.write(b"old")
        os.symlink("../real/target.bmp", self.path("links/out.bmp"))
        os.symlink("out.bmp", self.path("links/again.bmp"))  # a link to the link beside it
        for output in ("../../links/out.bmp", "../../links/again.bmp"):
            with self.subTest(output):
                result = burn(["image", self.source, output] + TEXT, cwd=self.path("work/inner"))
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                self.assertEqual(self.read("real/target.bmp"), self.expected)
                with open(target, "wb") as f:
                    f.write(b"old")
        self.assertTrue(os.path.islink(self.path("links/out.bmp")))
        self.assertTrue(os.path.islink(self.path("links/again.bmp")))
        self.assertEqual(os.listdir(self.path("work/real")), [])
        self.assert_no_leftovers(self.path("links"), self.path("real"), self.path("work/inner"))

    def test_written_through(self):
        # Standard output, by name and by a link to the descriptor.
        result = self.run_row("-")
        self.assertEqual(result.stdout, self.expected)
        os.symlink("/proc/self/fd/1", self.path("stdout-link"))
        result = self.run_row("stdout-link")
        self.assertEqual(result.stdout, self.expected)
        self.assertTrue(os.path.islink(self.path("stdout-link")))

        # A FIFO: its reader gets every byte, and it stays a FIFO.
        fifo = self.path("pipe")
        os.mkfifo(fifo)
        got = []
        def read_fifo():
            with open(fifo, "rb") as f:
                got.append(f.read())
        reader = threading.Thread(target=read_fifo)
        reader.start()
        self.run_row("pipe")
        reader.join(timeout=60)
        self.assertEqual(got, [self.expected])
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))

        self.assert_no_leftovers()

    def test_device_nodes(self):
        # Character devices: written through, never replaced by a file. Only nodes made here:
        # a fault that took a device for a regular file would rename a file over the machine's
        # own. A null device, and a link to it from another folder.
        node = self.path("mynull")
        try:
            os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        except OSError as e:
            self.skipTest("cannot make a device node here (%s): character devices untested" %
                          e.strerror)
        os.mkdir(self.path("links"))
        os.symlink("../mynull", self.path("links/to-null"))
        for device in (node, self.path("links/to-null")):
            with self.subTest(device):
                self.run_row(device)
                self.assertTrue(stat.S_ISCHR(os.stat(device).st_mode), device)
                self.assertEqual(self.leftovers(os.path.dirname(device)), [])
        self.assertTrue(os.path.islink(self.path("links/to-null")))
        self.assertEqual(os.stat(node).st_rdev, os.makedev(1, 3))
        self.assert_no_leftovers(self.path("links"))

    def test_full_file_system(self):
        where = self.path("small")
        why = Mount.make(self, where, "size=64k")
        if why:
            self.skipTest("full file system: " + why)
        old = os.path.join(where, "out.bmp")
        with open(old, "wb") as f:
            f.write(b"old picture")
        big = self.write("big.bmp", textured(200, 200))  # 120 KB: more than the file system
        result = burn(["image", big, old] + TEXT)
        self.assertEqual(result.returncode, 1)
        self.assertIn("out.bmp: write failed: No space left on device", result.stderr.decode())
        with open(old, "rb") as f:
            self.assertEqual(f.read(), b"old picture")
        self.assertEqual(sorted(os.listdir(where)), ["out.bmp"])

    def test_read_only_file_system(self):
        where = self.path("frozen")
        why = Mount.make(self, where, "ro,size=64k")
        if why:
            self.skipTest("read-only file system: " + why)
        self.run_row(os.path.join(where, "out.bmp"), 1, "Read-only file system")
        self.assertEqual(os.listdir(where), [])


class Inputs(Workdir):
    """An input is judged by its headers before the rest is read, and read no further than
    they describe."""

    def burn_from(self, source, feed=None):
        fifo_feeder = None
        if feed is not None:
            os.mkfifo(source)

            def write_fifo():
                with open(source, "wb") as f:
                    try:
                        f.write(feed)
                    except BrokenPipeError:
                        pass
            fifo_feeder = threading.Thread(target=write_fifo)
            fifo_feeder.start()
        result = burn(["image", source, self.path("out.bmp")] + TEXT)
        if fifo_feeder:
            fifo_feeder.join(timeout=60)
        return result

    def test_endless_device_is_refused_at_once(self):
        import resource
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        result = self.burn_from("/dev/zero")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(),
                         "textburn: /dev/zero: not a BMP file nor a PNG file (it starts with "
                         "neither signature)\n")
        # Peak resident size of the program in KiB: far below the 1 GiB it once read.
        peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        self.assertLess(max(peak, before), 200 * 1024)

    def test_stream_input(self):
        picture = textured(40, 12)
        result = self.burn_from(self.path("exact"), feed=picture)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        os.remove(self.path("out.bmp"))
        result = self.burn_from(self.path("longer"), feed=picture + bytes(100000))
        self.assertEqual(result.returncode, 1)
        self.assertIn("longer: more bytes follow the %d that its headers describe" % len(picture),
                      result.stderr.decode())
        self.assertFalse(os.path.exists(self.path("out.bmp")))


class Messages(Workdir):
    """Messages of the plug-in's path that once said too little, and a range check's edge."""

    def test_refusals_name_what_is_wrong(self):
        source = self.write("in.bmp", textured(8, 4))
        rows = [
            (["--size", "1001"], 2, "--size: expected a character height 1 to 1000 pixels"),
            (["--pos", "8,0"], 1, "in.bmp: --pos 8,0 puts the text wholly outside the 8x4"),
        ]
        # The caption engine's own path says the same of its caption.
        result = burn(["image", source, self.path("out.bmp"), "--text", "x", "--pos", "8,0"])
        self.assertEqual(result.returncode, 1)
        self.assertIn("in.bmp: the caption lies wholly outside the 8x4 picture",
                      result.stderr.decode())
        for extra, status, message in rows:
            with self.subTest(extra):
                result = burn(["image", source, self.path("out.bmp"), "--plugin", "--text", "x"] +
                              extra)
                self.assertEqual(result.returncode, status)
                self.assertIn(message, result.stderr.decode())
                self.assertFalse(os.path.exists(self.path("out.bmp")))
        result = burn(["image", source, self.path("out.bmp"), "--plugin", "--text", "x", "--size",
                       "1000"])
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        # About 800 characters at 1000 pixels: a box beyond what the library draws.
        result = burn(["image", source, self.path("out.bmp"), "--plugin", "--text", "W" * 800,
                       "--size", "1000"])
        self.assertEqual(result.returncode, 1)
        self.assertIn("Prepare returned 0: the library could not render the text (too large: the "
                      "text's box may hold at most 536870912 pixels", result.stderr.decode())

    def test_a_range_of_one_frame(self):
        frame = bytes(16 * 12 * 3)
        result = burn(["video", "--size", "16x12", "--pix-fmt", "bgr24", "--text", "x",
                       "--size", "10", "--from", "1", "--to", "1"], input=frame * 3)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        frames = [result.stdout[i * len(frame):(i + 1) * len(frame)] for i in range(3)]
        self.assertEqual(len(result.stdout), 3 * len(frame))
        self.assertEqual(frames[0], frame)
        self.assertNotEqual(frames[1], frame)
        self.assertEqual(frames[2], frame)


def wait_until_stopped(pid):
    """Returns once the process is stopped (or gone), as /proc shows it."""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            return
        if state in ("T", "t", "Z", "X"):
            return
        time.sleep(0.001)


class Signals(Workdir):
    """A signal while the output is being written removes the temporary file, keeps the old
    output, and ends the program with that signal."""

    def setUp(self):
        super().setUp()
        self.big = self.write("big.bmp", make_bmp(Kind("rgb24", 24), 6000, 4000,
                                                   lambda k: bytes(18000)))
        self.old = self.write("out.bmp", b"old picture")

    def interrupt_mid_write(self, number):
        """True when the signal hit while the temporary file existed; False when the write
        finished before the program could be stopped (then the caller tries again)."""
        child = subprocess.Popen(TEXTBURN + ["image", self.big, self.old, "--text", "x"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            deadline = time.monotonic() + 60
            while child.poll() is None and time.monotonic() < deadline:
                if any(name.startswith(".textburn-") for name in os.listdir(self.dir)):
                    os.kill(child.pid, signal.SIGSTOP)
                    # The stop lands a moment later: until then the program may finish and
                    # rename its file, which the look below must not miss.
                    wait_until_stopped(child.pid)
                    break
            if child.poll() is not None:
                return False
            still_writing = any(name.startswith(".textburn-") for name in os.listdir(self.dir))
            if still_writing:
                os.kill(child.pid, number)
            os.kill(child.pid, signal.SIGCONT)
            status = child.wait(timeout=60)
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
            child.stderr.close()
        if not still_writing:
            self.assertEqual(status, 0)
            self.write("out.bmp", b"old picture")
            return False
        self.assertEqual(status, -number)
        self.assertEqual(sorted(os.listdir(self.dir)), ["big.bmp", "out.bmp"])
        self.assertEqual(self.read("out.bmp"), b"old picture")
        return True

    def test_an_ignored_hangup_stays_ignored(self):
        """Started under nohup, the program must not make SIGHUP fatal again."""
        child = subprocess.Popen(TEXTBURN + ["image", self.big, self.old, "--text", "x"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        deadline = time.monotonic() + 60
        while child.poll() is None and time.monotonic() < deadline:
            if any(name.startswith(".textburn-") for name in os.listdir(self.dir)):
                os.kill(child.pid, signal.SIGHUP)
                break
        self.assertEqual(child.wait(timeout=60), 0, child.stderr.read().decode())
        child.stderr.close()
        self.assertNotEqual(self.read("out.bmp"), b"old picture")
        self.assertEqual(sorted(os.listdir(self.dir)), ["big.bmp", "out.bmp"])

    def test_signal_during_write(self):
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal.Signals(number).name):
                hit = any(self.interrupt_mid_write(number) for _ in range(20))
                self.assertTrue(hit, "never caught the program while it wrote")


def main():
    global TEXTBURN
    parser = argparse.ArgumentParser()
    parser.add_argument("--textburn", required=True)
    options, rest = parser.parse_known_args()
    TEXTBURN = [os.path.abspath(options.textburn)]
    host_e2e.TEXTBURN = TEXTBURN
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
