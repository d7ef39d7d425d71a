#!/usr/bin/env python3
"""End-to-end runs of the program's world in the headless bed: the picture at the start, the player
standing on the ground as the title line reports it, and start-ups that end because a data file of the
scene is missing. Uses the runner and helpers of program_test.py.

    scene_test.py --run-dir DIR --control WINDOW_CONTROL_EXE [unittest arguments...]
"""
import os
import unittest

import program_test
from program_test import (MENU_BAR_ROWS, STATUS_RE, Program, grid, pixel, program_processes, run, run_dir_copy,
                          screenshot, wait_for, world_problem)

WATER_LINE = 864.0      # world units; the start stands on a meadow above it


def run_dir_without(test, relative):
    """A copy of the run directory in the bed without one of its files."""
    run_copy = run_dir_copy(test)
    os.remove(os.path.join(run_copy, relative))
    return run_copy


class SceneStart(unittest.TestCase):
    def test_the_start_shows_sky_above_textured_ground_and_the_player_comes_to_rest_on_it(self):
        program = Program(self, program_test.RUN_DIR)
        program.find_window()

        # The height is the title's last number; it is read until two successive lines agree. The title
        # changes only when the frame rate does, so a loaded machine may take a while to show two.
        heights = []

        def rests():
            match = STATUS_RE.match(program.title())
            if match and (not heights or heights[-1][0] != match.group(0)):
                heights.append((match.group(0), float(match.group(4))))
            return len(heights) >= 2 and heights[-1][1] == heights[-2][1]
        wait_for("the height in the title to settle", rests, 90, interval=0.2)
        for _, height in heights:
            self.assertGreater(height, WATER_LINE, [h for _, h in heights])

        x, y, width, height = program.geometry()
        top, client_height = y + MENU_BAR_ROWS + 4, height - MENU_BAR_ROWS - 4
        self.assertIsNone(world_problem(screenshot(), x, top, width, client_height))

        program.keys("Escape")
        self.assertEqual(program.wait_exit(), 0)


def run_dir_with_red(test, relatives):
    """A copy of the run directory in the bed whose listed textures are flat pure red, a colour that
    nothing else of the world shows."""
    run_copy = run_dir_copy(test)
    for relative in relatives:
        # The program tells image formats by their content, so a PNG under a .jpg name loads as well.
        target = os.path.join(run_copy, relative)
        os.remove(target)
        run(["convert", "-size", "64x64", "xc:#FF0000", "PNG32:" + target])
    return run_copy


def is_red(rgb):
    r, g, b = rgb
    return r > 200 and g < 60 and b < 60


class SceneScenery(unittest.TestCase):
    def test_the_skyscrapers_and_trees_stand_in_the_start_view(self):
        # The start looks towards building A over the meadow where the trees grow; either may hide the
        # other, so both are painted red.
        red = ("Data/skyscraperwall.jpg", "Data/skyscraperwall2.jpg", "Data/tree.png", "Data/tree3.png")
        program = Program(self, run_dir_with_red(self, red))
        program.find_window()
        x, y, width, height = program.geometry()
        top, client_height = y + MENU_BAR_ROWS + 4, height - MENU_BAR_ROWS - 4
        points = grid(x, top, width, client_height // 2, 48)

        def red_share():
            shot = screenshot()
            return sum(is_red(pixel(shot, px, py)) for px, py in points) / len(points)
        wait_for("red scenery in the upper half of the view", lambda: red_share() > 0.02, 60, interval=0.5)

        program.keys("Escape")
        self.assertEqual(program.wait_exit(), 0)


class SceneMissingData(unittest.TestCase):
    def test_a_missing_file_of_the_scene_ends_the_start_up_with_exit_code_0_and_no_window(self):
        for relative in ("Data/HeightMap.raw", "Data/Detail_Texture.jpg", "Data/SkyBox_Bottom.jpg"):
            with self.subTest(missing=relative):
                program = Program(self, run_dir_without(self, relative))
                self.assertEqual(program.wait_exit(60), 0)
                self.assertEqual(run(["xdotool", "search", "--name", "^Ulvar Terrain"]).stdout, "")
                self.assertEqual(program_processes(), [])


if __name__ == "__main__":
    program_test.main()
