#!/usr/bin/env python3
"""End-to-end runs of the real program in the headless bed: it is started from the run directory, found
by its X window, driven with keys (xdotool) and with Win32 calls from another process (window_control),
watched through its title, screenshots of the display and the bed's sound sink, and ended; its exit
code and what it leaves behind are checked. Every wait is bounded; a program that hangs is killed.

    program_test.py --run-dir DIR --control WINDOW_CONTROL_EXE [unittest arguments...]
"""
import argparse
import array
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

RUN_DIR = None
CONTROL_EXE = None

START_TITLE = "Ulvar Terrain :: Pastrel"
# The status line: frame rate, then the player's x, z and y.
STATUS_RE = re.compile(r"^Ulvar Terrain - Pastrel  : (\d+) FPS  : (-?\d+\.\d{6}) : (-?\d+\.\d{6}) : (-?\d+\.\d{6})$")
SKY = (0x79, 0xD3, 0xFF)    # the colour the back buffer is cleared to, under the sky box
SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 800
MENU_BAR_ROWS = 18      # the menu bar's height in Wine's default theme, a little less


def run(args, timeout=20):
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout)


def wait_for(what, predicate, timeout, interval=0.1):
    """Polls predicate until it gives something true; fails the test after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %ss waiting for %s" % (timeout, what))
        time.sleep(interval)


def screenshot():
    """The whole display as rows of RGB bytes."""
    xwd = subprocess.run(["xwd", "-root", "-silent", "-display", os.environ["DISPLAY"]],
                         capture_output=True, timeout=30, check=True).stdout
    rgb = subprocess.run(["convert", "xwd:-", "-depth", "8", "rgb:-"], input=xwd,
                         capture_output=True, timeout=30, check=True).stdout
    assert len(rgb) == SCREEN_WIDTH * SCREEN_HEIGHT * 3, len(rgb)
    return rgb


def pixel(shot, x, y):
    i = (y * SCREEN_WIDTH + x) * 3
    return tuple(shot[i:i + 3])


def grid(left, top, width, height, steps=8):
    """Points spread over a rectangle, its edges included."""
    return [(left + (width - 1) * i // steps, top + (height - 1) * j // steps)
            for i in range(steps + 1) for j in range(steps + 1)]


def sound_peak(path, offset):
    """The largest sample in the sink (S16_LE) after offset bytes, and how many samples were read."""
    with open(path, "rb") as sink:
        sink.seek(offset)
        data = sink.read()
    samples = array.array("h")
    samples.frombytes(data[:len(data) // 2 * 2])
    return (max((abs(s) for s in samples), default=0), len(samples))


def is_sky(rgb):
    """A pixel of the sky box's clouds and blue, not the flat colour the back buffer is cleared to."""
    r, g, b = rgb
    return rgb != SKY and b >= r and b >= g and b > 120


def is_ground(rgb):
    r, g, b = rgb
    return g > r and g > b


def world_problem(shot, left, top, width, height):
    """What is wrong with the picture of the start in a rectangle of the display, or None. The camera
    looks 25 degrees down over meadow, so the horizon lies about a fifth from the top: the upper band is
    sky or the green trees that stand in front of it, the lower part textured ground, with no bare back
    buffer in it."""
    sky = grid(left + width // 4, top + height * 3 // 100, width // 2, height * 5 // 100)
    ground = grid(left, top + height * 70 // 100, width, height * 25 // 100, 16)
    sky_pixels = [pixel(shot, x, y) for x, y in sky]
    sky_share = sum(is_sky(p) or is_ground(p) for p in sky_pixels) / len(sky_pixels)
    ground_pixels = [pixel(shot, x, y) for x, y in ground]
    ground_share = sum(is_ground(p) for p in ground_pixels) / len(ground_pixels)
    if SKY in sky_pixels:
        return "the back buffer's clear colour shows in the upper band"
    if sky_share < 0.6:
        return "the upper band is neither sky nor trees (%.0f%% such pixels)" % (100 * sky_share)
    if SKY in ground_pixels:
        return "the back buffer's clear colour shows in the ground"
    if ground_share < 0.6:
        return "the lower part is not ground (%.0f%% ground pixels)" % (100 * ground_share)
    if len(set(ground_pixels)) < 20:
        return "the ground is flat (%d colours)" % len(set(ground_pixels))
    return None


def link_or_copy(source, target):
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


def fresh_height(program):
    """The player's height from a status line written after this call. The title is rewritten only when
    the counted frame rate changes; a second minimised counts frames that draw nothing, so the first
    rate after the restore differs and brings a new line."""
    before = program.title()
    program.control("minimize")
    time.sleep(1.5)
    program.control("restore")
    title, _ = program.wait_status(differing_from=before)
    return float(STATUS_RE.match(title).group(4))


def run_dir_copy(test):
    """A copy of the run directory in the bed, its files linked, so that a test can remove or replace files
    in it (replacing a file, never writing through the link to the run directory's own)."""
    work_dir = tempfile.mkdtemp(dir=os.environ.get("TESTBED_DIR"))
    test.addCleanup(shutil.rmtree, work_dir, True)
    run_copy = os.path.join(work_dir, "run")
    shutil.copytree(RUN_DIR, run_copy, copy_function=link_or_copy)
    return run_copy


def program_processes():
    """Pids of our program's processes in this bed's Wine prefix."""
    prefix = os.environ["WINEPREFIX"].encode()
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                cmdline = f.read()
            with open("/proc/%s/environ" % entry, "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if b"UlvarTerrain.exe" in cmdline and b"WINEPREFIX=" + prefix in environ:
            pids.append(int(entry))
    return pids


class Program:
    """One run of the program, from a working directory."""

    def __init__(self, test, work_dir):
        self.test = test
        self.process = subprocess.Popen(["wine", "UlvarTerrain.exe"], cwd=work_dir,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        test.addCleanup(self.kill)
        self.window = None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=20)

    def find_window(self, timeout=60):
        def search():
            found = run(["xdotool", "search", "--name", "^Ulvar Terrain"]).stdout.split()
            return found[0] if found else None
        try:
            self.window = wait_for("the main window", search, timeout, interval=0.02)
        except AssertionError as error:
            # A message box (the audio start-up's, say) shows instead: name what is on the display.
            shown = [run(["xdotool", "getwindowname", w]).stdout.strip()
                     for w in run(["xdotool", "search", "--onlyvisible", "--name", "."]).stdout.split()]
            raise AssertionError("%s; windows shown: %s" % (error, shown)) from None
        return self.window

    def title(self):
        return run(["xdotool", "getwindowname", self.window]).stdout.rstrip("\n")

    def wait_status(self, timeout=30, differing_from=None):
        """Waits for a status line (other than the given one) and returns it with its rate."""
        def status():
            title = self.title()
            match = STATUS_RE.match(title)
            return (title, int(match.group(1))) if match and title != differing_from else None
        return wait_for("a status line in the title", status, timeout)

    def geometry(self):
        """The X window's place and size on the display: x, y, width, height."""
        out = run(["xdotool", "getwindowgeometry", "--shell", self.window]).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def keys(self, *keys):
        run(["xdotool", "windowfocus", self.window])
        time.sleep(0.3)
        run(["xdotool", "key"] + list(keys))

    def control(self, *command):
        """A command of window_control; returns the window's Win32 state after it."""
        out = run(["wine", CONTROL_EXE] + list(command), timeout=60)
        self.test.assertEqual(out.returncode, 0, out.stderr)
        return {k: int(v) for k, v in (item.split("=") for item in out.stdout.split())}

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("the program did not end within %ss" % timeout)

    def assert_world(self, left, top, width, height, why):
        """Waits (bounded) until the rectangle of the display shows the world drawn at the start."""
        wait_for(why, lambda: world_problem(screenshot(), left, top, width, height) is None, 20, interval=0.5)


class ProgramRun(unittest.TestCase):
    def test_shows_its_window_plays_its_music_counts_frames_and_ends_on_escape(self):
        sink = os.environ["TESTBED_SOUND_FILE"]
        sink_start = os.path.getsize(sink)
        program = Program(self, RUN_DIR)
        program.find_window()
        self.assertEqual(program.title(), START_TITLE, "before a second of frames has been counted")

        _, rate = program.wait_status()
        self.assertGreater(rate, 0)

        # The client area below the menu bar shows the world; the menu bar itself is drawn above it.
        x, y, width, height = program.geometry()
        program.assert_world(x, y + MENU_BAR_ROWS + 4, width, height - MENU_BAR_ROWS - 4, "the world in the window")
        shot = screenshot()
        self.assertTrue(any(pixel(shot, px, py) != SKY for px, py in grid(x, y, width, MENU_BAR_ROWS, 16)),
                        "no menu bar above the client area")

        # The icon of the resources is the window's icon.
        icon = run(["xprop", "-id", program.window, "_NET_WM_ICON"]).stdout
        self.assertIn("Icon (32 x 32)", icon)

        # The music plays while the program runs.
        time.sleep(2)
        peak, count = sound_peak(sink, sink_start)
        self.assertGreater(count, 22050, "the sink recorded less than half a second")
        self.assertGreater(peak, 1000, "the sink holds only silence")

        program.keys("Escape")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(run(["xdotool", "search", "--name", "^Ulvar Terrain"]).stdout, "")
        self.assertEqual(program_processes(), [])

    def test_without_its_music_it_ends_with_exit_code_1(self):
        run_copy = run_dir_copy(self)
        os.remove(os.path.join(run_copy, "music", "1.mp3"))

        program = Program(self, run_copy)
        self.assertEqual(program.wait_exit(60), 1)
        self.assertEqual(program_processes(), [])


class FullScreenToggle(unittest.TestCase):
    def test_shift_enter_goes_full_screen_at_the_chosen_mode_and_back_to_a_window_with_menu(self):
        program = Program(self, RUN_DIR)
        program.find_window()
        program.wait_status()

        program.keys("shift+Return")
        wait_for("the full-screen window", lambda: program.geometry() == (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT), 20)
        state = program.control("query")
        self.assertEqual((state["menu"], state["popup"]), (0, 1), "full screen: a popup window without menu")
        self.assertEqual((state["client_width"], state["client_height"]), (SCREEN_WIDTH, SCREEN_HEIGHT))
        program.assert_world(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, "the world over the whole display")

        program.keys("shift+Return")
        wait_for("the window again", lambda: program.geometry()[2] < SCREEN_WIDTH, 20)
        # The restyle shows first; the menu comes back after the render states went to the reset device.
        state = wait_for("the menu again", lambda: (lambda q: q if q["menu"] else None)(program.control("query")), 20)
        self.assertEqual((state["menu"], state["popup"]), (1, 0), "windowed: an overlapped window with menu")
        self.assertEqual((state["x"], state["y"], state["width"], state["height"]), (50, 50, 400, 400))
        x, y, width, height = program.geometry()
        program.assert_world(x, y + MENU_BAR_ROWS + 4, width, height - MENU_BAR_ROWS - 4, "the world in the window")
        shot = screenshot()
        self.assertTrue(any(pixel(shot, px, py) != SKY for px, py in grid(x, y, width, MENU_BAR_ROWS, 16)),
                        "no menu bar above the client area")

        program.keys("Escape")
        self.assertEqual(program.wait_exit(), 0)


class WindowEvents(unittest.TestCase):
    def test_frames_stop_while_minimised_run_after_restore_and_resize_and_close_ends_the_run(self):
        program = Program(self, RUN_DIR)
        program.find_window()
        program.wait_status()

        # Minimised, a frame only ticks the timer: the title stays as it was.
        self.assertEqual(program.control("minimize")["iconic"], 1)
        frozen = program.title()
        for _ in range(6):
            time.sleep(0.5)
            self.assertEqual(program.title(), frozen, "the title changed while minimised")

        # Restored, frames draw and count again; the rate counted while minimised differs from any
        # rate of drawn frames, so the title changes.
        self.assertEqual(program.control("restore")["iconic"], 0)
        title, _ = program.wait_status(differing_from=frozen)
        x, y, width, height = program.geometry()
        program.assert_world(x, y + MENU_BAR_ROWS + 4, width, height - MENU_BAR_ROWS - 4, "the world after restore")

        # A resize resets the device to the new client size, and frames go on.
        state = program.control("resize", "700", "500")
        self.assertEqual((state["width"], state["height"]), (700, 500))
        wait_for("the smaller window", lambda: program.geometry()[2] < width, 20)
        x, y, width, height = program.geometry()
        program.assert_world(x, y + MENU_BAR_ROWS + 4, width, height - MENU_BAR_ROWS - 4, "the world after resize")
        program.wait_status(differing_from=title)

        # The close box ends the run as Escape does.
        out = run(["wine", CONTROL_EXE, "close"], timeout=60)
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(program_processes(), [])


def main():
    """Runs the test groups named on the command line against the given run directory and control tool;
    every test file of the end-to-end runs starts through here."""
    global RUN_DIR, CONTROL_EXE
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--run-dir", required=True)
    parser.add_argument("--control", required=True)
    options, rest = parser.parse_known_args()
    RUN_DIR = os.path.abspath(options.run_dir)
    CONTROL_EXE = os.path.abspath(options.control)
    unittest.main(module="__main__", argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
