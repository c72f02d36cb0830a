"""Ranges as in and out points of a mode: read_time_range and write_time_range give what
`vemtari range` reads and writes (the same ticks, the same next day, the same texts, the
same refusals and warnings); what is written reads back as the frames the range holds;
TimeRange.from_label_times keeps from_labels' rule for labels already read."""

import json
import os
import pickle
import subprocess
import warnings

import pytest
from hypothesis import given
from hypothesis import strategies as st

import vemtari
from vemtari import TickTime, TimeRange

TOOL = os.environ.get("VEMTARI_TOOL")
needs_tool = pytest.mark.skipif(not TOOL, reason="VEMTARI_TOOL names the command-line tool to compare with")
FLAG = vemtari.TimecodeFlag
OPTION_FLAGS = {"lenient": "--lenient", "show_sign": "--show-sign"}
PAL = vemtari.FrameRate.VIDEO_PAL
NTSC = vemtari.FrameRate.VIDEO_NTSC


def s12m(label):
    return vemtari.convert(label, "29.97df", "s12m:29.97df")


# (in, out, mode, to, options), grouped by what they exercise; to is the mode the texts are
# written in (None: mode).
CASES = [
    # across midnight: the out point on the next day
    ("23;59;59;00", "00;00;01;00", "29.97df", None, {}),
    ("23:59:59:00", "00:00:00:05", "25", None, {}),
    ("23;59;59;29", "00;00;00;00", "29.97df", None, {}),
    # the same day, over drop-frame's missing labels
    ("00;00;59;28", "00;01;00;02", "29.97df", None, {}),
    ("10:00:00:00", "10:00:01:00", "25", None, {}),
    ("00:00:00:00", "00:00:00:00", "25", None, {}),
    # counts, feet, samples, milliseconds, seconds and ticks
    ("100", "150", "frames@25", None, {}),
    ("0", "1001", "frames@30000/1001", "29.97df", {}),
    ("100+00", "101+08", "feet35@24", None, {}),
    ("00:00:01:00000", "00:00:01:24000", "samples@48000", None, {}),
    ("00:00:01.000", "00:00:02.500", "ms", None, {}),
    ("1.5", "2", "seconds", None, {}),
    ("1.5", "2", "seconds", "25", {}),
    ("1001/30000", "1", "seconds", "29.97df", {}),
    ("0", "254016000000", "ticks", "frames@25", {}),
    # signed timecode, written with and without the sign
    ("-00:00:01:00", "00:00:01:00", "25", None, {"show_sign": True}),
    ("-00:00:01:00", "00:00:01:00", "25", None, {}),
    # read leniently
    ("00:00:00:30", "00:00:02:00", "25", None, {"lenient": True}),
    ("25:00:00:00", "00:00:00:00", "25", None, {"lenient": True}),
    # binary timecode
    (s12m("01;00;00;00"), s12m("01;00;00;10"), "s12m:29.97df", "29.97df", {}),
]


def run_tool(in_point, out_point, mode, to, options):
    # hull of one range is the range itself, in every mode (frames wants a rate)
    args = [TOOL, "range", "hull", "--json", "--mode", mode] + (["--to", to] if to else [])
    args += [OPTION_FLAGS[k] for k, v in options.items() if v]
    return subprocess.run(args + ["--", in_point, out_point], capture_output=True, text=True)


def tool_warnings(stderr):
    """{place: [warning, ...]} of the tool's warnings."""
    found = {}
    for line in stderr.splitlines():
        place, _, text = line.split(": warning: ", 1)[1].partition(": ")
        found.setdefault(place, []).append(text)
    return found


def python_options(options):
    return {"lenient": options.get("lenient", False), "flags": FLAG.SHOW_SIGN if options.get("show_sign") else 0}


@needs_tool
@pytest.mark.parametrize("in_point, out_point, mode, to, options", CASES)
def test_a_pair_reads_and_writes_as_the_command_line_does(in_point, out_point, mode, to, options):
    tool = run_tool(in_point, out_point, mode, to, options)
    assert tool.returncode == 0, tool.stderr
    expected = json.loads(tool.stdout)["inputs"][0]
    keywords = python_options(options)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        read = vemtari.read_time_range(in_point, out_point, mode, **keywords)
    assert (read.range.start.ticks, read.range.end.ticks, read.next_day) == (
        expected["start_ticks"], expected["end_ticks"], expected["next_day"])
    text = vemtari.write_time_range(read.range, to or mode, flags=keywords["flags"])
    assert (text.in_point, text.out_point, text.duration, text.reads_back) == (
        expected["in"], expected["out"], expected["duration"], expected["reads_back"])
    # the tool warns of each point read leniently, and of texts that do not read back
    told = tool_warnings(tool.stderr)
    lenient = [f"the {point} point: {warning}"
               for point in ("in", "out") for warning in told.get(f"range 1, {point} point", [])]
    assert [str(w.message) for w in caught if issubclass(w.category, vemtari.ConvertWarning)] == lenient
    assert set(told.get("range 1", [])) == ({text.note} if text.note else set())
    assert text.reads_back == (text.note == "")


def test_a_day_of_wrapping_labels_is_the_next_day():
    df = vemtari.TimecodeFormat.find("29.97df")
    read = vemtari.read_time_range("23;59;59;00", "00;00;01;00", "29.97df")
    assert read.next_day and read.range.frame_count(NTSC) == 60
    assert read.range == TimeRange.from_labels("23;59;59;00", "00;00;01;00", df)
    assert read.range.end.ticks - df.read("00;00;01;00").time.ticks == df.labels_per_day * NTSC.ticks_per_frame


# (in, out, mode, reason, point, position): position counts characters from 1,
# None where no character is at fault.
REFUSALS = [
    ("10:00:00:00", "10:00:0x:00", "25", "LABEL", "out", 8),
    ("1x", "5", "frames@25", "LABEL", "in", 2),
    ("00:00:00:00", "00:00:00:30", "25", "LABEL", "out", 10),
    ("00:00:00.0001", "00:00:01.000", "ms", "LABEL", "in", 13),
    ("1.5x", "2", "seconds", "LABEL", "in", None),
    ("zz", "40000001", "s12m:29.97df", "LABEL", "in", None),
    ("", "00:00:01:00", "25", "LABEL", "in", None),
    ("100", "50", "frames@25", "NEGATIVE_DURATION", None, None),
    ("2", "1", "seconds", "NEGATIVE_DURATION", None, None),
    ("-1", "9223372036854775807", "ticks", "DURATION_TOO_LARGE", None, None),
]


@pytest.mark.parametrize("in_point, out_point, mode, reason, point, position", REFUSALS)
def test_a_refusal_names_the_point_and_where(in_point, out_point, mode, reason, point, position):
    with pytest.raises(vemtari.TimeRangeError) as caught:
        vemtari.read_time_range(in_point, out_point, mode)
    error = caught.value
    assert error.reason is vemtari.TimeRangeErrorReason[reason]
    assert (error.label, error.position) == (point, position)
    assert error.text == {"in": in_point, "out": out_point, None: None}[point]
    assert isinstance(error, OverflowError) == (reason == "DURATION_TOO_LARGE")
    message = str(error)
    if point:
        assert message.startswith(f"the {point} point ")
    else:
        assert f"'{in_point}'" in message and f"'{out_point}'" in message
    if position is not None:
        assert f"character {position}" in message
    assert "--" not in message


def test_a_timecode_refusal_has_the_readers_reason():
    with pytest.raises(vemtari.TimecodeError) as reader:
        vemtari.TimecodeFormat.find("25").read("10:00:0x:00")
    with pytest.raises(vemtari.TimeRangeError) as caught:
        vemtari.read_time_range("10:00:00:00", "10:00:0x:00", "25")
    assert caught.value.timecode_reason is reader.value.reason
    assert caught.value.position == reader.value.position


def test_a_position_counts_characters_not_bytes():
    with pytest.raises(vemtari.TimeRangeError) as caught:
        vemtari.read_time_range("10:00:00:00", "10:00:0é:00", "25")
    error = caught.value
    assert error.text[error.position - 1] == "é"


@needs_tool
@pytest.mark.parametrize("in_point, out_point, mode, reason, point, position", REFUSALS)
def test_a_refusal_is_the_command_lines_message(in_point, out_point, mode, reason, point, position):
    tool = run_tool(in_point, out_point, mode, None, {})
    assert tool.returncode != 0
    expected = json.loads(tool.stdout)["errors"][0]["error"]
    with pytest.raises(vemtari.TimeRangeError) as caught:
        vemtari.read_time_range(in_point, out_point, mode)
    for keyword, flag in OPTION_FLAGS.items():
        expected = expected.replace(flag, f"{keyword}=True")
    assert str(caught.value) == expected


def test_a_hint_names_the_keyword():
    with pytest.raises(vemtari.TimeRangeError, match=r"lenient=True"):
        vemtari.read_time_range("00:00:00:30", "00:00:01:00", "25")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(vemtari.ConvertWarning, match="^the in point: "):
            vemtari.read_time_range("00:00:00:30", "00:00:01:00", "25", lenient=True)


@pytest.mark.parametrize("mode", ["bogus", "29.97", "frames", "s12m:bogus"])
def test_an_unknown_mode_is_a_mode_error(mode):
    with pytest.raises(vemtari.ModeError, match="mode"):
        vemtari.read_time_range("0", "1", mode)
    with pytest.raises(vemtari.ModeError):
        vemtari.write_time_range(TimeRange.from_frames(0, 1, PAL), mode)


# Modes with labels of a rate, and the rate.
LABELLED = [("25", PAL), ("29.97df", NTSC), ("29.97ndf", NTSC), ("59.94df", vemtari.FrameRate.VIDEO_NTSC_HD),
            ("frames@25", PAL), ("feet35@24", vemtari.FrameRate.FILM_24), ("ms", vemtari.FrameRate.VIDEO_1000)]
HALF_DAY = 12 * 60 * 60 * vemtari.TICKS_PER_SECOND


@given(mode=st.sampled_from(LABELLED), start=st.integers(0, HALF_DAY), length=st.integers(0, HALF_DAY),
       aligned=st.booleans())
def test_what_is_written_reads_back_as_the_frames_it_holds(mode, start, length, aligned):
    # within the first day, so that no label wraps
    name, rate = mode
    r = TimeRange(TickTime.from_ticks(start), TickTime.from_ticks(length))
    if aligned:
        r = r.snap(rate, vemtari.TimeRangeSnap.INWARD)
    text = vemtari.write_time_range(r, name)
    held = TimeRange.from_frames(*r.frames(rate), rate)
    assert vemtari.read_time_range(text.in_point, text.out_point, name).range == held
    assert text.on_labels == text.reads_back == (held == r)
    assert (text.note == "") == text.reads_back
    assert held == r or name in text.note


def test_a_day_of_wrapping_labels_does_not_read_back():
    day = vemtari.TimecodeFormat.find("25").labels_per_day
    text = vemtari.write_time_range(TimeRange.from_frames(0, day, PAL), "25")
    assert text.on_labels and not text.reads_back and text.note
    assert text.in_point == text.out_point and text.duration == "24:00:00:00"
    linear = vemtari.write_time_range(TimeRange.from_frames(0, day, PAL), "frames@25")
    assert linear.reads_back and linear.out_point == str(day)


@given(start=st.integers(-2**40, 2**40), length=st.integers(0, 2**40), mode=st.sampled_from(["seconds", "ticks"]))
def test_seconds_and_ticks_are_exact(start, length, mode):
    r = TimeRange(TickTime.from_ticks(start), TickTime.from_ticks(length))
    text = vemtari.write_time_range(r, mode)
    assert text.on_labels and text.reads_back and text.note == ""
    assert vemtari.read_time_range(text.in_point, text.out_point, mode).range == r


WRAPPING = ["25", "29.97df", "30", "23.976", "59.94df"]


@given(name=st.sampled_from(WRAPPING), a=st.integers(0, 10**7), b=st.integers(0, 10**7))
def test_from_label_times_is_from_labels_of_labels_already_read(name, a, b):
    fmt = vemtari.TimecodeFormat.find(name)
    a, b = a % fmt.labels_per_day, b % fmt.labels_per_day
    in_label, out_label = fmt.format_frames([a, b])
    times = fmt.read(in_label).time, fmt.read(out_label).time
    made = TimeRange.from_label_times(*times, fmt)
    assert made == TimeRange.from_labels(in_label, out_label, fmt)
    assert made == vemtari.read_time_range(in_label, out_label, name).range
    linear = fmt.with_days(vemtari.TimecodeDays.LINEAR)
    if b < a:
        with pytest.raises(vemtari.TimeRangeError) as caught:
            TimeRange.from_label_times(*times, linear)
        assert caught.value.reason is vemtari.TimeRangeErrorReason.NEGATIVE_DURATION


def test_from_label_times_refuses_a_next_day_beyond_ticks():
    fmt = vemtari.TimecodeFormat.find("25")
    with pytest.raises(vemtari.TimeRangeOverflowError) as caught:
        TimeRange.from_label_times(TickTime.from_ticks(2**63 - 1), TickTime.from_ticks(2**63 - 2), fmt)
    assert caught.value.reason is vemtari.TimeRangeErrorReason.FRAME_TOO_LARGE


def test_the_results_are_values():
    read = vemtari.read_time_range("1", "2", "frames@25")
    assert read == vemtari.read_time_range(1, 2, "frames@25") and len({read, read}) == 1
    assert read != vemtari.read_time_range("1", "3", "frames@25")
    assert repr(read).startswith("vemtari.TimeRangeReadResult(range=vemtari.TimeRange(")
    text = vemtari.write_time_range(read.range, "25")
    assert eval(repr(text).replace("vemtari.TimeRangeText", "dict")) == {
        "in_point": "00:00:00:01", "out_point": "00:00:00:02", "duration": "00:00:00:01", "on_labels": True,
        "reads_back": True, "note": ""}
    for cls in (vemtari.TimeRangeReadResult, vemtari.TimeRangeText):
        with pytest.raises(TypeError):
            cls.__new__(cls)


def test_results_refuse_pickling_at_every_protocol():
    # No public constructor rebuilds them: pickling is refused, never an abort in the base class.
    read = vemtari.read_time_range("10:00:00:00", "10:00:01:00", "25")
    text = vemtari.write_time_range(read.range, "25")
    for value in (read, text):
        for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
            with pytest.raises(TypeError, match="cannot pickle"):
                pickle.dumps(value, protocol)
