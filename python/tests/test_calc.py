"""vemtari.calc gives what `vemtari calc` prints, and refuses what it refuses, at the same
column; the pulldown tables give what `vemtari pulldown` prints."""

import json
import os
import subprocess
import warnings
from fractions import Fraction

import pytest
from hypothesis import given, strategies as st

import vemtari

TOOL = os.environ.get("VEMTARI_TOOL")
needs_tool = pytest.mark.skipif(not TOOL, reason="VEMTARI_TOOL names the command-line tool to compare with")

# (mode, expression, to), grouped by what they exercise.
EXPRESSIONS = [
    # drop-frame durations
    ("29.97df", "00;10;00;00 - 00;00;00;02", None),
    ("29.97df", "00;01;00;02 - 1", None),
    ("59.94df", "00;01;00;04 - 1", None),
    # precedence, signs, truncating division
    ("25", "00:00:01:00 + 00:00:00:10 * 2", None),
    ("25", "- ( - 00:00:01:00 )", None),
    ("25", "00:00:00:00 - 00:00:01:00", None),
    ("24", "00:01:00:00 / 7", None),
    ("25", "-7 / 2", None),
    ("25", "1 + 2 * 3", None),
    ("25", "-9223372036854775807 - 1", None),
    # durations past a day
    ("25", "23:00:00:00 + 02:00:00:00", None),
    ("119.88df", "00;00;01;000 + 1", None),
    # another mode
    ("29.97df", "00;10;00;00", "frames@29.97"),
    ("23.976", "01:00:00:00", "24"),
    ("25", "00:00:00:01", "seconds"),
    ("29.97ndf", "00:00:00:00 - 01:00:00:00", "25"),
    ("25", "30:00:00:00", "29.97df"),
]

REFUSED = [
    ("25", "01:00:00:25 + 1"),
    ("29.97df", "00;01;00;00"),
    ("25", "(1"),
    ("25", "1 +"),
    ("25", "1)"),
    ("25", "2 $ 3"),
    ("25", ""),
    ("25", "00:00:01:00 * 00:00:01:00"),
    ("25", "1 / 00:00:01:00"),
    ("25", "1 / 0"),
    ("25", "99999999999999999999"),
    ("25", "-9223372036854775808 / -1"),
    ("25", "(" * 70 + "1" + ")" * 70),
]


def run_calc(mode, expression, to=None, json_output=False):
    args = [TOOL, "calc", "--mode", mode] + (["--to", to] if to else []) + (["--json"] if json_output else [])
    return subprocess.run(args + ["--", expression], capture_output=True, text=True)


@needs_tool
@pytest.mark.parametrize("mode, expression, to", EXPRESSIONS)
def test_calc_gives_what_the_command_line_prints(mode, expression, to):
    tool = run_calc(mode, expression, to)
    assert tool.returncode == 0, tool.stderr
    assert vemtari.calc(expression, mode, to=to) == tool.stdout.rstrip("\n")


@needs_tool
@pytest.mark.parametrize("mode, expression", REFUSED)
def test_calc_refuses_what_the_command_line_refuses_at_its_column(mode, expression):
    tool = json.loads(run_calc(mode, expression, json_output=True).stdout)
    with pytest.raises(vemtari.ExpressionError) as raised:
        vemtari.calc(expression, mode)
    error = raised.value
    assert isinstance(error, ValueError) and str(error) == tool["error"]
    assert str(error).startswith(f"column {error.column}: ") and error.column == error.position + 1
    assert error.expression == expression and error.reason != vemtari.ExpressionErrorReason.NONE
    # The column is where the expression goes wrong: at its end when it ends too soon.
    assert 0 <= error.position <= len(expression)
    is_timecode = error.reason == vemtari.ExpressionErrorReason.TIMECODE
    assert (error.timecode_reason is not None) == is_timecode


@given(st.integers(0, 10 * 25 * 86400), st.integers(0, 10 * 25 * 86400), st.sampled_from(["25", "29.97df", "24"]))
def test_a_difference_of_timecodes_is_the_difference_of_their_frames(a, b, mode):
    linear = vemtari.TimecodeFormat.find(mode).with_days(vemtari.TimecodeDays.LINEAR)
    first, second = linear.format_frames([a, b])
    text = vemtari.calc(f"{first} - {second}", mode)
    negative = text.startswith("-")
    assert negative == (a < b)
    assert linear.read(text.removeprefix("-")).frame == abs(a - b)


@given(st.integers(-(2 ** 62), 2 ** 62), st.integers(-(2 ** 31), 2 ** 31).filter(lambda n: n != 0))
def test_numbers_divide_toward_zero(a, b):
    quotient = abs(a) // abs(b) * (1 if (a < 0) == (b < 0) else -1)
    assert vemtari.calc(f"{a} / {b}", "25") == str(quotient)
    assert vemtari.calc(f"{a} - {b} * 2", "25") == str(a - b * 2)


def test_a_number_written_in_another_mode_is_told():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        assert vemtari.calc("3 * 4", "25", to="24") == "12"
    assert [w.category for w in caught] == [vemtari.ConvertWarning]
    assert "--" not in str(caught[0].message)


@pytest.mark.parametrize("call, error", [
    (lambda: vemtari.calc("1", "bogus"), vemtari.ModeError),
    (lambda: vemtari.calc("1", "frames@25"), ValueError),  # counts no HH:MM:SS:FF
    (lambda: vemtari.calc("1", "s12m:25"), ValueError),
    (lambda: vemtari.calc("1", "25", to="bogus"), vemtari.ModeError),
    (lambda: vemtari.calc(1, "25"), TypeError),
])
def test_calc_refuses_modes_it_cannot_count_in(call, error):
    with pytest.raises(error) as raised:
        call()
    assert "--" not in str(raised.value)


# ---------------------------------------------------------------------------------------
# Pulldown


def tool_table(cadence, frames, video):
    args = [TOOL, "pulldown", "--json", "--cadence", str(cadence)] + (["--video"] if video else []) + [frames]
    tool = subprocess.run(args, capture_output=True, text=True)
    assert tool.returncode == 0, tool.stderr
    return json.loads(tool.stdout)


FRAME_RANGES = ["0-40", "870574200-870574251"]


@needs_tool
@pytest.mark.parametrize("cadence", list(vemtari.PulldownCadence))
@pytest.mark.parametrize("frames", FRAME_RANGES)
def test_film_frames_land_where_the_command_line_says(cadence, frames):
    table = tool_table(cadence, frames, video=False)
    assert vemtari.pulldown_cadence_marks(cadence) == table["marks"]
    assert vemtari.PULLDOWN_FILM_RATE.to_fraction() == Fraction(table["film_rate"])
    assert vemtari.PULLDOWN_VIDEO_RATE.to_fraction() == Fraction(table["video_rate"])
    for row in table["frames"]:
        landing = vemtari.film_frame_to_video(row["film"], cadence)
        assert (landing.video, landing.marked) == (row["video"], row["marked"])


@needs_tool
@pytest.mark.parametrize("cadence", list(vemtari.PulldownCadence))
@pytest.mark.parametrize("frames", ["0-40", "1088217780-1088217814"])
def test_video_frames_show_what_the_command_line_says(cadence, frames):
    for row in tool_table(cadence, frames, video=True)["frames"]:
        shown = vemtari.video_frame_to_film(row["video"], cadence)
        assert (shown.film, shown.marked, shown.is_added) == (row["film"], row["marked"], row["added"])


@given(st.integers(0, vemtari.LAST_PULLDOWN_FILM_FRAME), st.sampled_from(list(vemtari.PulldownCadence)))
def test_a_film_frame_is_shown_on_the_frame_it_lands_on(film, cadence):
    landing = vemtari.film_frame_to_video(film, cadence)
    if landing.video > vemtari.LAST_PULLDOWN_VIDEO_FRAME:
        return  # beyond the last whole group of five
    shown = vemtari.video_frame_to_film(landing.video, cadence)
    assert shown.film == film and not shown.is_added and shown.marked == landing.marked


@pytest.mark.parametrize("call, error", [
    (lambda: vemtari.film_frame_to_video(-1), ValueError),
    (lambda: vemtari.film_frame_to_video(vemtari.LAST_PULLDOWN_FILM_FRAME + 1), ValueError),
    (lambda: vemtari.film_frame_to_video(2 ** 80), ValueError),
    (lambda: vemtari.video_frame_to_film(vemtari.LAST_PULLDOWN_VIDEO_FRAME + 1), ValueError),
    (lambda: vemtari.film_frame_to_video(0, 0), ValueError),
    (lambda: vemtari.film_frame_to_video(0, 11), ValueError),
    (lambda: vemtari.video_frame_to_film(0, 2 ** 40), ValueError),
    (lambda: vemtari.film_frame_to_video(1.0), TypeError),
    (lambda: vemtari.video_frame_to_film("1"), TypeError),
    (lambda: vemtari.pulldown_cadence_marks(None), TypeError),
])
def test_frames_and_cadences_out_of_range_are_refused(call, error):
    with pytest.raises(error):
        call()

