#!/usr/bin/env python3
"""End-to-end runs of the program with bad sound files: a background music that cannot be played ends the
run with exit code 1, while effect and phrase files that are missing or damaged only leave their slots
silent. Uses the runner and helpers of program_test.py.

    sound_files_test.py --run-dir DIR --control WINDOW_CONTROL_EXE [unittest arguments...]
"""
import os
import time
import unittest

import program_test
from program_test import Program, program_processes, run, run_dir_copy, sound_peak

# The 28 files of the sound table, by slot.
SLOT_FILES = (["music/%s.mp3" % name for name in (
                  "diving_short", "shagi_trava_short", "swim_short", "breathe_short", "kashel_short",
                  "poperhnulsya", "smeh_short1", "smeh_short2", "jump_small2")] +
              ["speech/mp3/%d.mp3" % n for n in range(1, 18)] +
              ["speech/mp3/ostanki_pogibshey.mp3", "speech/mp3/kak_zabratsa_na_neboskreb.mp3"])

# Ways a file can be spoiled: each makes new bytes from the good file's bytes.
SPOILERS = {
    "zeros": lambda good: bytes(len(good)),
    "text": lambda good: b"This is a text file that only has the name of an MP3 file.\n" * 40,
    "cut inside its first frame": lambda good: good[:100],
    "empty": lambda good: b"",
}


def spoil(run_copy, relative, how):
    """Replaces a file of the copy (a new file: the link to the run directory's own stays untouched)."""
    path = os.path.join(run_copy, relative)
    with open(path, "rb") as f:
        good = f.read()
    os.remove(path)
    with open(path, "wb") as f:
        f.write(SPOILERS[how](good))


class CorruptMusic(unittest.TestCase):
    def test_a_music_file_that_does_not_decode_ends_the_run_with_exit_code_1(self):
        for how in ("zeros", "text", "cut inside its first frame"):
            with self.subTest(music=how):
                run_copy = run_dir_copy(self)
                spoil(run_copy, "music/1.mp3", how)
                program = Program(self, run_copy)
                self.assertEqual(program.wait_exit(90), 1)
                self.assertEqual(program_processes(), [])


class BadEffectFiles(unittest.TestCase):
    def test_missing_and_damaged_sound_files_leave_the_program_running_with_its_music(self):
        # Every file of the table goes bad, in turn missing or spoiled one of the ways above.
        run_copy = run_dir_copy(self)
        ways = ["missing"] + sorted(SPOILERS)
        for slot, relative in enumerate(SLOT_FILES):
            how = ways[slot % len(ways)]
            if how == "missing":
                os.remove(os.path.join(run_copy, relative))
            else:
                spoil(run_copy, relative, how)

        sink = os.environ["TESTBED_SOUND_FILE"]
        sink_start = os.path.getsize(sink)
        program = Program(self, run_copy)
        program.find_window()
        _, rate = program.wait_status(timeout=60)
        self.assertGreater(rate, 0, "frames run")

        time.sleep(2)
        peak, count = sound_peak(sink, sink_start)
        self.assertGreater(count, 22050, "the sink recorded less than half a second")
        self.assertGreater(peak, 1000, "the music does not play")

        program.keys("Escape")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(run(["xdotool", "search", "--name", "^Ulvar Terrain"]).stdout, "")
        self.assertEqual(program_processes(), [])


if __name__ == "__main__":
    program_test.main()
