#!/usr/bin/env python3
"""End-to-end runs of the program driven with held keys in the headless bed: walking forward on land moves
the position of the title line and starts the steps and the breathing, which reach the bed's sound sink;
J lifts the player; the arrows turn the view. Uses the runner and helpers of program_test.py.

    input_test.py --run-dir DIR --control WINDOW_CONTROL_EXE [unittest arguments...]
"""
import array
import os
import subprocess
import tempfile
import time
import unittest

import program_test
from program_test import (MENU_BAR_ROWS, STATUS_RE, Program, fresh_height, pixel, run, run_dir_copy, screenshot,
                          wait_for)

# The run directory's files that the sound check replaces: the music by silence, the steps on grass by a
# tone in the left channel only and the breathing by one in the right channel only, so the sink tells
# them apart.
MUSIC = os.path.join("music", "1.mp3")
STEPS = os.path.join("music", "shagi_trava_short.mp3")
BREATHING = os.path.join("music", "breathe_short.mp3")

SPACE_CRAFT_MODE = 40011     # the Camera menu's command

# The sink holds 32-bit float stereo frames. A tone made by sox peaks near full scale; decoded silence is 0.
LOUD = 0.1
QUIET = 0.001
FRAME_BYTES = 8


def make_mp3(path, *effect):
    """A two-second stereo MP3 from sox's null input with the given effects, as plain stereo so that
    neither channel leaks into the other."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "sound.wav")
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", wav] + list(effect), check=True, timeout=30)
        subprocess.run(["lame", "--quiet", "--cbr", "-b", "128", "-m", "s", wav, path], check=True, timeout=30)


def run_dir_with_test_sounds(test):
    """A copy of the run directory whose music is silent and whose steps and breathing are test tones."""
    run_copy = run_dir_copy(test)
    for relative, effect in ((MUSIC, ["trim", "0", "2"]),
                             (STEPS, ["synth", "2", "sine", "440", "remix", "1", "0"]),
                             (BREATHING, ["synth", "2", "sine", "660", "remix", "0", "1"])):
        target = os.path.join(run_copy, relative)
        # The copy may be a hard link to the run directory's own file: it is replaced, never written through.
        if os.path.exists(target):
            os.remove(target)
        make_mp3(target, *effect)
    return run_copy


def sink_peaks(offset):
    """The largest left and right samples in the sink after offset bytes, and how many frames were read."""
    with open(os.environ["TESTBED_SOUND_FILE"], "rb") as sink:
        sink.seek(offset)
        data = sink.read()
    samples = array.array("f")
    samples.frombytes(data[:len(data) // FRAME_BYTES * FRAME_BYTES])
    left = max((abs(s) for s in samples[0::2]), default=0.0)
    right = max((abs(s) for s in samples[1::2]), default=0.0)
    return left, right, len(samples) // 2


def sink_size():
    return os.path.getsize(os.environ["TESTBED_SOUND_FILE"]) // FRAME_BYTES * FRAME_BYTES


def position(title):
    """The player's x, z and y from a status line, or None."""
    match = STATUS_RE.match(title)
    return tuple(float(match.group(i)) for i in (2, 3, 4)) if match else None


def hold(program, key):
    run(["xdotool", "windowfocus", program.window])
    time.sleep(0.3)
    run(["xdotool", "keydown", key])
    program.test.addCleanup(run, ["xdotool", "keyup", key])


def release(key):
    run(["xdotool", "keyup", key])


def settled_position(program, timeout=90):
    """The position once two successive status lines agree on it."""
    seen = []

    def settled():
        title = program.title()
        where = position(title)
        if where and (not seen or seen[-1][0] != title):
            seen.append((title, where))
        return len(seen) >= 2 and seen[-1][1] == seen[-2][1] and seen[-1][1]
    return wait_for("the position in the title to settle", settled, timeout, interval=0.2)


def column_profile(shot, left, top, width, height):
    """For every fourth column of a rectangle, its mean brightness: a picture of the trees, buildings and
    hills that a turn carries sideways, and that falling rain and flying birds barely change."""
    profile = []
    for x in range(left, left + width, 4):
        column = [pixel(shot, x, y) for y in range(top, top + height, 2)]
        profile.append(sum(r + g + b for r, g, b in column) / (3.0 * len(column)))
    return profile


def profile_shift(before, after):
    """The shift, in pixels, that carries the profile before onto the profile after: positive when the
    world moved to the left on the screen, as it does when the view turns right."""
    def mismatch(step):
        pairs = [(before[i + step], after[i]) for i in range(len(after)) if 0 <= i + step < len(before)]
        return sum(abs(a - b) for a, b in pairs) / len(pairs)
    steps = range(-len(after) // 2, len(after) // 2)
    return 4 * min(steps, key=mismatch), min(mismatch(step) for step in steps)


class InputWalk(unittest.TestCase):
    def test_holding_up_on_land_moves_the_title_position_and_starts_steps_and_breathing(self):
        program = Program(self, run_dir_with_test_sounds(self))
        program.find_window()
        start = settled_position(program)
        self.assertGreater(start[2], 872.0, "the start stands on land, above the shore")

        # The music plays silence, and before the first direction key nothing else sounds.
        wait_for("half a second in the sink", lambda: sink_peaks(0)[2] > 22050, 30)
        before_key = sink_size()
        left, right, _ = sink_peaks(0)
        self.assertLess(max(left, right), QUIET, "something sounded before the first direction key")

        hold(program, "Up")

        def moved():
            where = position(program.title())
            return where and abs(where[0] - start[0]) + abs(where[1] - start[1]) > 5 and where
        where = wait_for("the title to show the player walked", moved, 60, interval=0.2)
        self.assertGreater(where[0], start[0], "the start looks towards growing x and z")
        self.assertGreater(where[1], start[1])

        def both_sound():
            left, right, _ = sink_peaks(before_key)
            return left > LOUD and right > LOUD
        wait_for("the steps (left) and the breathing (right) in the sink", both_sound, 30, interval=0.5)
        release("Up")

        program.keys("Escape")
        self.assertEqual(program.wait_exit(), 0)


class InputJumpAndTurn(unittest.TestCase):
    def test_the_arrows_turn_the_view_and_j_lifts_the_player(self):
        program = Program(self, program_test.RUN_DIR)
        program.find_window()
        rest = settled_position(program)
        x, y, width, height = program.geometry()
        top, client_height = y + MENU_BAR_ROWS + 4, height - MENU_BAR_ROWS - 4

        # The world in the upper half of the view stays where it is while the player stands, and moves to
        # the left while the view turns right.
        band = client_height // 2
        still = column_profile(screenshot(), x, top, width, band)
        time.sleep(1.5)
        self.assertLessEqual(abs(profile_shift(still, column_profile(screenshot(), x, top, width, band))[0]), 4)
        hold(program, "Right")
        time.sleep(3)
        release("Right")
        shift, mismatch = profile_shift(still, column_profile(screenshot(), x, top, width, band))
        self.assertGreater(shift, 20, "the view moved %d pixels (mismatch %.1f)" % (shift, mismatch))
        self.assertEqual(position(program.title())[:2], rest[:2], "turning does not walk")

        # J lifts the player a fixed step each frame. On foot gravity takes it back within a frame or two at
        # the frame rates of software rendering, so the lift is watched without gravity, in space craft mode.
        program.control("command", str(SPACE_CRAFT_MODE))
        start = fresh_height(program)
        hold(program, "j")
        time.sleep(2)
        release("j")
        self.assertGreater(fresh_height(program), start + 5.0, "J held for 2 s did not lift the player")

        program.keys("Escape")
        self.assertEqual(program.wait_exit(), 0)


if __name__ == "__main__":
    program_test.main()
