#!/usr/bin/env python3
"""End-to-end runs of the program's menu commands, sent to its window from another process as the menu
sends them (window_control command ID): the fill mode changes the picture and back, the cameras switch
with their presets, Change Device opens the "Direct3D Settings" dialog and OK draws the world on a new
device, and Exit ends the run with exit code 0. Uses the runner and helpers of program_test.py.

    menu_test.py --run-dir DIR --control WINDOW_CONTROL_EXE [unittest arguments...]
"""
import time
import unittest

import program_test
from program_test import MENU_BAR_ROWS, SKY, Program, fresh_height, grid, pixel, run, screenshot, wait_for

# The menu's command ids.
CHANGE_DEVICE, EXIT = 40009, 40006
FIRST_PERSON, SPACE_CRAFT, THIRD_PERSON = 40010, 40011, 40012
SOLID, WIREFRAME = 40013, 40014

def client_area(program):
    """The client area below the menu bar, on the display: left, top, width, height."""
    x, y, width, height = program.geometry()
    return x, y + MENU_BAR_ROWS + 4, width, height - MENU_BAR_ROWS - 4


def bare_share(shot, left, top, width, height):
    """The share of the client area that shows the back buffer's clear colour, where nothing was drawn."""
    points = grid(left, top, width, height, 24)
    return sum(pixel(shot, x, y) == SKY for x, y in points) / len(points)


def avatar_edge_rows(shot, cx, cy):
    """Rows just above the centre of the view in which a sharp vertical edge stands on either side of the
    centre: the sides of the player's box, which the third-person camera looks at. The ground there is a
    smooth texture without such edges."""
    def jump(x, y):
        return sum(abs(a - b) for a, b in zip(pixel(shot, x, y), pixel(shot, x - 1, y)))
    rows = [y for y in range(cy - 40, cy + 11, 2)
            if max(jump(x, y) for x in range(cx - 40, cx - 4)) > 40
            and max(jump(x, y) for x in range(cx + 5, cx + 41)) > 40]
    return len(rows)


class MenuRenderStates(unittest.TestCase):
    def test_wireframe_shows_the_bare_back_buffer_through_the_ground_and_solid_fills_it_again(self):
        program = Program(self, program_test.RUN_DIR)
        program.find_window()
        program.wait_status()
        area = client_area(program)
        program.assert_world(*area, "the world at the start")

        self.assertEqual(bare_share(screenshot(), *area), 0.0)

        # Lines only: the clear colour shows between them, over most of the view.
        program.control("command", str(WIREFRAME))
        wait_for("the wireframe picture", lambda: bare_share(screenshot(), *area) > 0.5, 20, interval=0.5)

        program.control("command", str(SOLID))
        program.assert_world(*area, "the solid world again")

        program.control("command", str(EXIT))
        self.assertEqual(program.wait_exit(), 0)


class MenuCameras(unittest.TestCase):
    def test_third_person_shows_the_players_box_and_first_person_looks_from_inside_it(self):
        program = Program(self, program_test.RUN_DIR)
        program.find_window()
        program.wait_status()
        left, top, width, height = client_area(program)
        centre = (left + width // 2, top + height // 2)

        program.control("command", str(THIRD_PERSON))
        wait_for("the box at the centre of the third-person view",
                 lambda: avatar_edge_rows(screenshot(), *centre) >= 20, 20, interval=0.5)

        # The first-person camera takes over the follow camera's line of sight, from inside the box.
        program.control("command", str(FIRST_PERSON))
        wait_for("the view without the box",
                 lambda: (lambda shot: avatar_edge_rows(shot, *centre) < 5
                          and bare_share(shot, left, top, width, height) == 0.0)(screenshot()), 20, interval=0.5)

        program.control("command", str(EXIT))
        self.assertEqual(program.wait_exit(), 0)

    def test_space_craft_climbs_with_up_held_and_does_not_fall_back(self):
        program = Program(self, program_test.RUN_DIR)
        program.find_window()
        program.wait_status()

        # The craft starts along the line of sight, 25 degrees down: dragging the mouse 150 pixels up
        # turns it 50 degrees, so that Up climbs.
        program.control("command", str(SPACE_CRAFT))
        left, top, width, height = client_area(program)
        run(["xdotool", "windowfocus", program.window])
        run(["xdotool", "mousemove", str(left + width // 2), str(top + height // 2)])
        run(["xdotool", "mousedown", "1"])
        time.sleep(0.5)
        run(["xdotool", "mousemove_relative", "--", "0", "-150"])
        time.sleep(0.5)
        run(["xdotool", "mouseup", "1"])
        start = fresh_height(program)

        run(["xdotool", "windowfocus", program.window])
        time.sleep(0.3)
        run(["xdotool", "keydown", "Up"])
        self.addCleanup(run, ["xdotool", "keyup", "Up"])
        time.sleep(3)
        run(["xdotool", "keyup", "Up"])
        climbed = fresh_height(program)
        # How far depends on how many frames a loaded machine draws in that time; that it climbs does not.
        self.assertGreater(climbed, start + 5.0, "Up held for 3 s did not climb")

        # Without gravity the craft stays where it climbed to.
        time.sleep(2)
        self.assertGreaterEqual(fresh_height(program), climbed - 1.0)

        program.control("command", str(EXIT))
        self.assertEqual(program.wait_exit(), 0)


class MenuChangeDevice(unittest.TestCase):
    def test_change_device_opens_the_settings_dialog_and_ok_draws_the_world_on_a_new_device(self):
        program = Program(self, program_test.RUN_DIR)
        program.find_window()
        program.wait_status()

        def dialog():
            out = run(["wine", program_test.CONTROL_EXE, "dialog", "query"], timeout=60).stdout.split()
            state = {k: int(v) for k, v in (item.split("=") for item in out)}
            return state if state["shown"] else None

        program.control("command", str(CHANGE_DEVICE))
        state = wait_for('the "Direct3D Settings" dialog', dialog, 60, interval=0.5)
        self.assertEqual(state["owned"], 0, "the dialog opens without an owner window")
        found = run(["xdotool", "search", "--name", "^Direct3D Settings$"]).stdout.split()
        self.assertTrue(found, "no X window with the dialog's title")

        out = run(["wine", program_test.CONTROL_EXE, "dialog", "ok"], timeout=60)
        self.assertEqual(out.returncode, 0, out.stderr)
        wait_for("the dialog to close", lambda: not dialog(), 60, interval=0.5)

        # The same window, with its menu, now draws through the new device, and frames go on.
        state = wait_for("the menu", lambda: (lambda q: q if q["menu"] else None)(program.control("query")), 20)
        self.assertEqual(state["popup"], 0)
        program.assert_world(*client_area(program), "the world drawn on the new device")
        program.wait_status(differing_from=program.title())

        program.control("command", str(EXIT))
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(program_test.program_processes(), [])


if __name__ == "__main__":
    program_test.main()
