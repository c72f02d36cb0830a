"""Edit decision lists from Python: read_edl's model (every value where the text has it, the
text written back byte for byte, values changed in place) and conform_edl, which gives what
`vemtari edl` gives for the same list and options."""

import json
import os
import pathlib
import subprocess
import threading
from fractions import Fraction

import pytest
from hypothesis import given, strategies as st

import vemtari

TOOL = os.environ.get("VEMTARI_TOOL")
needs_tool = pytest.mark.skipif(not TOOL, reason="VEMTARI_TOOL names the command-line tool to compare with")
EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "conform.edl"

BOM = b"\xef\xbb\xbf"

# Every kind of line, as an editor writes them: a two-line dissolve with its clip names, a
# motion effect, a split edit before the event it delays, a wipe and a key.
MODEL = (
    "TITLE: MODEL REEL\n"
    "FCM: NON-DROP FRAME\n"
    "001  A001     V     C        01:00:00:00 01:00:04:12 01:00:00:00 01:00:04:12\n"
    "* FROM CLIP NAME: SHOT_010.MOV\n"
    "002  A002     V     C        02:10:25:00 02:10:25:00 01:00:04:12 01:00:04:12\n"
    "002  A003     AA/V  D    030 03:00:00:00 03:00:10:00 01:00:04:12 01:00:14:12\n"
    "* FROM CLIP NAME: SHOT_020.MOV\n"
    "* TO CLIP NAME:   SHOT_030.MOV  \n"
    "* EFFECT NAME IS CROSS DISSOLVE\n"
    "M2   A003     060.0                03:00:00:00\n"
    "SPLIT:    AUDIO DELAY=  00:00:00:10\n"
    "003  A004     A2    W012 015 04:30:00:00 04:30:02:20 01:00:14:12 01:00:16:02\n"
    "004  A005     B     K B      07:00:00:00 07:00:03:00 01:00:16:02 01:00:19:02\n"
)

MIDNIGHT = (
    "TITLE: MIDNIGHT\n"
    "FCM: DROP FRAME\n"
    "001  A  V  C  23:59:50;00 00:00:00;00 23:59:50;00 00:00:00;00\n"
    "002  B  V  C  00:10:00;00 00:10:05;00 00:00:00;00 00:00:05;00\n"
    "002  C  V  D    045 01:00:00;00 01:00:01;10 00:00:05;00 00:00:06;10\n"
    "M2   C       -030.0                01:00:01;10\n"
    "FCM: NON-DROP FRAME\n"
    "003  D  V  C  00:00:00:00 00:00:00:00 00:00:06:10 00:00:10:00\n"
    "M2   D       000.0                00:00:00:00\n"
)

# A list with a label 29.97 never shows (frame 30) and one drop-frame skips.
BAD_LABELS = (
    "TITLE: BAD\n"
    "FCM: NON-DROP FRAME\n"
    "001  A  V  C  01:00:00:30 01:00:01:00 01:00:00:00 01:00:01:00\n"
    "002  B  V  C  01:00:00:00 01:00:02:00 01:00:01:00 01:00:03:00\n"
    "FCM: DROP FRAME\n"
    "003  C  V  C  01:01:00;00 01:01:02;00 01:00:03;00 01:00:05;00\n"
)

ODD = [
    "\r\n".join(MODEL.split("\n")),                          # CRLF
    "\ufeff" + MODEL,                                         # a byte order mark
    MODEL[:-1],                                               # no line end after the last line
    "title:lower case\nfcm:drop-frame\n001\tA\tV\tK O\t010 01:00:00;02\t01:00:00;04 01:00:00;02\t01:00:00;04\t \n"
    ">>> SOURCE A 00:00:00:00\nM2 A -000.5 00:00:00;00\nSPLIT: VIDEO DELAY= 00:00:01;00 00:00:00;05\r\n",
    "  001   A   V   C   00:00:00:00   00:00:00:01  00:00:00:00 00:00:00:01   \r\n\r\n\n",
    "001  A  V  C  00:00:00:30 00:00:01:00 00:00:00:00 00:00:01:00\n002  A  V  X  1 2 3 4\nM2 A 2X 00:00:00:00\n",
    "FCM: HALF FRAME\nSPLIT: nothing\nM2\n001\n* \n*\nTITLE:\nFCM:\n",
    "",
    "\r",
]
ODD_BYTES = [s.encode() for s in ODD] + [
    b"TITLE: LATIN-1 NAMES\n001  A  V  C  00:00:00:00 00:00:00:01 00:00:00:00 00:00:00:01\n* FROM CLIP NAME: CAF\xc9.MOV\n",
    b"001  A\0  V  C  00:00:00:00 00:00:00:01 00:00:00:00 00:00:00:01\n\x01\x02\xff\n",
    b"001  A  V  D  99999999999999999999 00:00:00:00 00:00:00:01 00:00:00:00 00:00:00:01\r\r\n",
]
READINGS = [("29.97ndf", False), ("29.97df", True), ("25", False), ("25", True), ("29.97", False), ("23.976", False)]


def values(edl):
    """Every timecode of the list with the span it was read from."""
    for event in edl.events:
        yield from (event.source_in, event.source_out, event.record_in, event.record_out)
    for motion in edl.motions:
        yield motion.source
    for split in edl.splits:
        yield from split.delays


# ---------------------------------------------------------------------------------------
# Reading and writing


@pytest.mark.parametrize("text", ODD_BYTES, ids=range(len(ODD_BYTES)))
@pytest.mark.parametrize("mode, lenient", READINGS)
def test_written_unchanged_is_byte_for_byte(text, mode, lenient):
    edl = vemtari.read_edl(text, mode, lenient=lenient)
    assert edl.write() == text and not edl.changed
    # The same text as a str writes the same str, and reads into the same lines.
    as_str = text.decode("utf-8", "surrogateescape")
    edl_str = vemtari.read_edl(as_str, mode, lenient=lenient)
    assert edl_str.write() == as_str
    assert [line.text for line in edl_str.lines] == [line.text for line in edl.lines]
    # Its lines tile the text: each begins where the one before ended, its line end after it.
    tiled = b"".join(line.text.encode("utf-8", "surrogateescape") + line.line_end.encode() for line in edl.lines)
    assert tiled == text.removeprefix(BOM)
    for line in edl.lines:
        assert text[line.span.offset:line.span.offset + line.span.size].decode("utf-8", "surrogateescape") == line.text


LINE_ENDS = st.sampled_from(["\n", "\r\n"])
BLANKS = st.text(alphabet=" \t", min_size=1, max_size=4)
FRAMES = st.integers(0, 25 * 86400 - 1)


@st.composite
def event_lines(draw):
    fmt = vemtari.TimecodeFormat.find("25")
    times = fmt.format_frames([draw(FRAMES) for _ in range(4)])
    if draw(st.booleans()):  # now and then a label the mode never shows
        times[draw(st.integers(0, 3))] = "00:00:00:" + str(draw(st.integers(25, 99)))
    words = [draw(st.from_regex(r"\A[0-9]{3}\Z")), draw(st.from_regex(r"\A[A-Z0-9_]{1,8}\Z")),
             draw(st.sampled_from(["V", "A", "AA/V", "B", "A2/A3", "NONE", "XYZ"])),
             draw(st.sampled_from(["C", "D    030", "W001 015", "K B", "KO 010", "Q"]))] + times
    line = words[0]
    for word in words[1:]:
        line += draw(BLANKS) + word
    return line + draw(st.sampled_from(["", " ", "\t "]))


LINES = st.one_of(
    event_lines(),
    st.builds(lambda t: "TITLE: " + t, st.text(alphabet=st.characters(min_codepoint=32, max_codepoint=126), max_size=20)),
    st.sampled_from(["FCM: NON-DROP FRAME", "FCM: DROP FRAME", "fcm:non-drop frame", "FCM: HALF"]),
    st.builds(lambda t: "* " + t, st.text(max_size=20).filter(lambda t: "\n" not in t and "\r" not in t)),
    st.builds(lambda r, s: f"M2   {r}  {s}  00:00:10:00", st.from_regex(r"\A[A-Z]{1,4}\Z"),
              st.sampled_from(["050.0", "-025.0", "000.0", "12", "+048.50"])),
    st.sampled_from(["SPLIT:    AUDIO DELAY=  00:00:00:10", "SPLIT: VIDEO DELAY= 00:00:01:00", "", "   ", ">>> ?"]),
)


@given(st.lists(st.tuples(LINES, LINE_ENDS), max_size=12), st.booleans(), st.booleans(),
       st.sampled_from(READINGS))
def test_any_list_written_unchanged_is_byte_for_byte(lines, bom, last_end, reading):
    text = ("\ufeff" if bom else "") + "".join(line + end for line, end in lines)
    if lines and not last_end:
        text = text[: -len(lines[-1][1])]
    mode, lenient = reading
    for given_text in (text, text.encode("utf-8", "surrogateescape")):
        edl = vemtari.read_edl(given_text, mode, lenient=lenient)
        assert edl.write() == given_text
    # Every value is where its span says, on the line and at the column it names.
    raw = text.encode("utf-8", "surrogateescape")
    for value in values(edl):
        span = value.span
        assert raw[span.offset:span.offset + span.size].decode() == value.text
        line = edl.lines[span.line - 1].text.encode()
        assert line[span.column - 1:].startswith(value.text.encode())


def test_reads_every_kind_of_line():
    edl = vemtari.read_edl(MODEL, "29.97ndf")
    assert edl.is_list and not edl.messages and not edl.has_error
    K = vemtari.EdlLineKind
    assert [line.kind for line in edl.lines] == [K.TITLE, K.FRAME_CODE_MODE, K.EVENT, K.COMMENT, K.EVENT, K.EVENT,
                                                 K.COMMENT, K.COMMENT, K.COMMENT, K.MOTION, K.SPLIT, K.EVENT, K.EVENT]
    assert all(line.element is not None for line in edl.lines)
    assert [t.text for t in edl.titles] == ["MODEL REEL"]
    (fcm,) = edl.frame_code_modes
    assert fcm.read and fcm.drop_frame is False and fcm.mode == "29.97ndf" and fcm.text == "NON-DROP FRAME"

    T = vemtari.EdlTransitionKind
    one, out, dissolve, wipe, key = edl.events
    event = edl.lines[2].element
    assert [e.number for e in edl.events] == [1, 2, 2, 3, 4]
    assert [e.reel for e in edl.events] == ["A001", "A002", "A003", "A004", "A005"]
    assert [(e.channels.video, e.channels.audio) for e in edl.events] == [
        (True, frozenset()), (True, frozenset()), (True, {1, 2}), (False, {2}), (True, {1})]
    assert [(e.transition.kind, e.transition.wipe, e.transition.frames) for e in edl.events] == [
        (T.CUT, None, None), (T.CUT, None, None), (T.DISSOLVE, None, 30), (T.WIPE, 12, 15),
        (T.KEY_BACKGROUND, None, None)]
    assert key.transition.text == "K B" and not one.transition.is_timed and dissolve.transition.is_timed
    # 01:00:00:00 to 01:00:04:12 is 132 frames; 2 s 20 frames of source against 50 of record.
    assert (one.source_frames, one.record_frames) == (132, 132)
    assert (wipe.source_frames, wipe.record_frames) == (80, 50)
    assert wipe.record_duration == vemtari.TickTime.from_frames(50, vemtari.FrameRate.VIDEO_NTSC)
    # The two lines of the dissolve know each other; the outgoing side takes the FROM name.
    assert dissolve.outgoing == out and out.incoming == dissolve and dissolve.outgoing != dissolve
    assert len({event, *edl.events}) == len(edl.events)  # a view of the same event is the same view
    assert one.outgoing is None and one.incoming is None
    assert [e.clip_name for e in edl.events] == ["SHOT_010.MOV", "SHOT_020.MOV", "SHOT_030.MOV", "", ""]
    C = vemtari.EdlCommentKind
    assert [(c.kind, c.clip_name, c.event.index) for c in dissolve.comments] == [
        (C.FROM_CLIP_NAME, "SHOT_020.MOV", 2), (C.TO_CLIP_NAME, "SHOT_030.MOV", 2), (C.NOTE, None, 2)]
    (motion,) = dissolve.motions
    assert motion.reel == "A003" and motion.speed == Fraction(60) and motion.speed_text == "060.0"
    assert motion.source.text == "03:00:00:00" and motion.event.index == dissolve.index
    # A split edit belongs to the event after it.
    (split,) = wipe.splits
    assert split.kind == vemtari.EdlSplitKind.AUDIO and split.event.index == wipe.index
    assert [d.text for d in split.delays] == ["00:00:00:10"]


@pytest.mark.parametrize("text, mode", [(MODEL, "29.97ndf"), (MIDNIGHT, "29.97"),
                                        (ODD[3].replace(">>> SOURCE A 00:00:00:00\n", ""), "29.97df")])
def test_timecodes_are_what_the_value_library_reads(text, mode):
    edl = vemtari.read_edl(text, mode)
    assert not edl.has_error
    for value in values(edl):
        reading = vemtari.TimecodeFormat.find(value.mode).read(value.text)
        assert value.read and value.time == reading.time and value.frame == reading.frame


def test_fcm_lines_choose_the_mode_and_speeds_keep_their_sign():
    edl = vemtari.read_edl(MIDNIGHT, "29.97")
    assert edl.modes == ("29.97ndf", "29.97df")
    assert [e.record_in.mode for e in edl.events] == ["29.97df", "29.97df", "29.97df", "29.97ndf"]
    assert [m.speed for m in edl.motions] == [Fraction(-30), Fraction(0)]
    # Named in full, an FCM line that says otherwise is an error of that line.
    named = vemtari.read_edl(MIDNIGHT, "29.97df")
    assert [m.line for m in named.messages if m.is_error] == [7]


# ---------------------------------------------------------------------------------------
# Messages


@pytest.mark.parametrize("text, mode, at", [
    # the frames out of range; the frames of a label drop-frame skips
    (BAD_LABELS, "29.97", [(3, "30 01:00:01:00"), (6, "00 01:01:02;00")]),
    ("TITLE: T\n001  A  V  C  24:00:00:00 24:00:01:00 01:00:00:00 01:00:01:00\n", "25",
     [(2, "24:00:00:00 24"), (2, "24:00:01:00 01")]),
    ("TITLE: T\n001  A  V  C  01:00:00:00 01:00:01:00 01:00:00:00\n", "25", [(2, "001")]),  # seven words
])
def test_messages_name_the_line_and_the_column_at_fault(text, mode, at):
    edl = vemtari.read_edl(text, mode)
    errors = [m for m in edl.messages if m.is_error]
    assert [m.line for m in errors] == [line for line, _ in at]
    for message, (line, field) in zip(errors, at):
        assert edl.lines[message.line - 1].has_error
        assert edl.lines[message.line - 1].text[message.column - 1:].startswith(field)
        assert str(message) == f"line {message.line}, column {message.column}: {message.text}"
        assert "--" not in message.text  # options are named as Python passes them
    with pytest.raises(vemtari.EdlError) as raised:
        edl.raise_for_errors()
    assert isinstance(raised.value, ValueError)
    assert (raised.value.line, raised.value.column) == (errors[0].line, errors[0].column)
    assert raised.value.messages == tuple(errors) and str(raised.value).startswith(str(errors[0]))


def test_lenient_reading_warns_and_names_the_keyword():
    strict = vemtari.read_edl(BAD_LABELS, "29.97")
    assert all("lenient=True" in m.text for m in strict.messages)
    lenient = vemtari.read_edl(BAD_LABELS, "29.97", lenient=True)
    assert lenient.messages and not lenient.has_error
    lenient.raise_for_errors()  # warnings alone raise nothing
    assert lenient.events[0].source_in.time == vemtari.TimecodeFormat.find("29.97ndf").read("01:00:01:00").time


@pytest.mark.parametrize("text", ["", b"\x00\x01\x02", "hello\nworld\n", b"TITLE: \xff\xfe\n"])
def test_text_that_is_no_list_is_refused_as_a_whole(text):
    edl = vemtari.read_edl(text, "25")
    assert not edl.is_list
    with pytest.raises(vemtari.EdlError):
        edl.raise_for_errors()
    result = vemtari.conform_edl(text, "25", "24")
    assert not result.applied and result.text is None
    with pytest.raises(vemtari.EdlError):
        result.raise_for_errors()


@pytest.mark.parametrize("call", [
    lambda: vemtari.read_edl(MODEL, "bogus"),
    lambda: vemtari.read_edl(MODEL, "auto"),
    lambda: vemtari.read_edl(MODEL, "frames@25"),
    lambda: vemtari.conform_edl(MODEL, "29.97ndf", "100"),
    lambda: vemtari.conform_edl(MODEL, "29.97ndf", "ms"),
    lambda: vemtari.conform_edl(MODEL, "seconds", "25"),
    lambda: vemtari.conform_edl(MODEL, "25", "24", keep_frames=True, round=True),
])
def test_modes_and_options_that_do_not_go_are_mode_errors(call):
    with pytest.raises(vemtari.ModeError) as raised:
        call()
    assert "--" not in str(raised.value)


@pytest.mark.parametrize("call, error", [
    (lambda: vemtari.read_edl(1, "25"), TypeError),
    (lambda: vemtari.read_edl(MODEL, 25), TypeError),
    (lambda: vemtari.conform_edl(None, "25", "24"), TypeError),
    (lambda: vemtari.read_edl(MODEL, "29.97").events[0].point(4), ValueError),
    (lambda: vemtari.read_edl(MODEL, "29.97").events[0].point("0"), TypeError),
])
def test_bad_arguments_raise_type_or_value_errors(call, error):
    with pytest.raises(error):
        call()


# ---------------------------------------------------------------------------------------
# Changing values


def test_setters_rewrite_only_their_own_bytes():
    edl = vemtari.read_edl(MODEL.encode(), "29.97ndf")
    one, _, dissolve, wipe, _ = edl.events
    rate = vemtari.FrameRate.VIDEO_NTSC
    record_out = one.record_out
    one.set_point(vemtari.EdlPoint.RECORD_OUT, vemtari.TickTime.from_frames(108000 + 140, rate))
    dissolve.set_transition_frames(25)
    dissolve.motions[0].set_speed(500)
    edl.frame_code_modes[0].set_drop_frame(True)
    wipe.splits[0].set_delay(0, vemtari.TickTime.from_frames(5, rate))
    written = edl.write()
    assert edl.changed and isinstance(written, bytes)
    expected = (MODEL.replace("01:00:00:00 01:00:04:12\n", "01:00:00:00 01:00:04:20\n", 1)
                .replace("D    030", "D    025").replace("060.0", "050.0")
                .replace("NON-DROP FRAME", "DROP FRAME").replace("00:00:00:10", "00:00:00:05"))
    assert written == expected.encode()
    # The views show the values as they are now: the point read back, its duration with it.
    assert one.record_out.text == "01:00:04:20" and one.record_frames == 140
    assert one.record_out.span == record_out.span and one.record_out.span != None  # noqa: E711
    assert dissolve.transition.frames == 25
    assert dissolve.motions[0].speed == Fraction(50)
    # A value set back to what it read as is no change.
    one.set_point(vemtari.EdlPoint.RECORD_OUT, record_out.time)
    assert edl.write().split(b"\n")[2] == MODEL.encode().split(b"\n")[2]


def test_a_point_written_in_another_mode_takes_that_mode():
    edl = vemtari.read_edl(MODEL, "29.97ndf")
    event = edl.events[0]
    event.set_point(vemtari.EdlPoint.SOURCE_IN, vemtari.TimecodeFormat.find("29.97df").read("01:00:00;00").time,
                    "29.97df")
    assert event.source_in.text == "01:00:00;00" and event.source_in.mode == "29.97df"
    assert "29.97df" in edl.modes and event.source_frames is None  # its two points are in two modes now


@pytest.mark.parametrize("change, error", [
    (lambda e: e.events[0].set_transition_frames(25), ValueError),        # a cut has no duration
    (lambda e: e.events[2].set_transition_frames(-1), ValueError),
    (lambda e: e.motions[0].set_speed(-5), ValueError),
    (lambda e: e.motions[0].set_speed(2 ** 70), ValueError),
    (lambda e: e.events[0].set_point(vemtari.EdlPoint.SOURCE_IN, vemtari.TickTime.ZERO, "ms"), ValueError),
    (lambda e: e.events[0].set_point(vemtari.EdlPoint.SOURCE_IN, vemtari.TickTime.ZERO, "bogus"), vemtari.ModeError),
    (lambda e: e.events[0].set_point(vemtari.EdlPoint.SOURCE_IN, 0), TypeError),
    (lambda e: e.splits[0].set_delay(1, vemtari.TickTime.ZERO), IndexError),
])
def test_values_that_cannot_be_written_change_nothing(change, error):
    edl = vemtari.read_edl(MODEL, "29.97ndf")
    with pytest.raises(error):
        change(edl)
    assert edl.write() == MODEL and not edl.changed


# ---------------------------------------------------------------------------------------
# Conforming

PYTHON_NAMES = {"--lenient": "lenient=True", "--keep-frames": "keep_frames=True", "--round": "round=True",
                "--show-sign": "show_sign=True", "--from": "from_mode", "--to": "to_mode"}
FLAGS = {"keep_frames": "--keep-frames", "round": "--round", "lenient": "--lenient", "points": "--points",
         "keep_going": "--keep-going"}

CONFORMS = [
    (EXAMPLE.read_bytes(), "29.97", "25", {}),
    (EXAMPLE.read_bytes(), "29.97ndf", "29.97df", {}),
    (EXAMPLE.read_bytes(), "29.97", "25", {"round": True}),
    (EXAMPLE.read_bytes(), "29.97", "25", {"points": True}),
    (MODEL.encode(), "23.976", "24", {"keep_frames": True}),
    (MODEL.encode(), "29.97ndf", "23.976", {}),
    ("\r\n".join(MODEL.split("\n")).encode(), "29.97ndf", "59.94df", {}),
    (BOM + ODD[3].encode(), "29.97df", "25", {}),
    (MIDNIGHT.encode(), "29.97", "25", {}),
    (MIDNIGHT.encode(), "29.97", "24", {"points": True}),
    (BAD_LABELS.encode(), "29.97", "25", {}),
    (BAD_LABELS.encode(), "29.97", "25", {"keep_going": True}),
    (BAD_LABELS.encode(), "29.97", "25", {"lenient": True}),
    (b"hello\n", "25", "24", {}),
    (b"\x00binary", "25", "24", {}),
]


def tool_messages(lines):
    messages, changes = [], []
    for line in lines:
        for m in line["messages"]:
            text = m.get("error", m.get("warning"))
            for cli, python in PYTHON_NAMES.items():
                text = text.replace(cli, python)
            messages.append((line["line"], m["column"], "error" in m, text))
        changes += [(line["line"], c["column"], c["field"], c["input"], c["output"]) for c in line["changes"]]
    return messages, changes


@needs_tool
@pytest.mark.parametrize("text, source, target, options", CONFORMS)
def test_conform_gives_what_the_command_line_gives(text, source, target, options):
    args = [TOOL, "edl", "--from", source, "--to", target] + [FLAGS[k] for k in options]
    plain = subprocess.run(args, input=text, capture_output=True)
    report = json.loads(subprocess.run(args + ["--json"], input=text, capture_output=True).stdout)
    result = vemtari.conform_edl(text, source, target, **options)
    assert result.applied == report["written"]
    assert result.text == (plain.stdout if report["written"] else None)
    messages, changes = tool_messages(report["lines"])
    assert [(m.line, m.column, m.is_error, m.text) for m in result.messages] == messages
    assert [(c.line, c.column, c.field, c.input, c.output) for c in result.changes] == changes
    if result.list.is_list:
        assert result.failed_lines == report["failed_lines"]
    # A str gives a str, and a list read first the same conform.
    as_str = vemtari.conform_edl(text.decode("utf-8", "surrogateescape"), source, target, **options)
    assert as_str.text == (None if result.text is None else result.text.decode("utf-8", "surrogateescape"))
    read = vemtari.read_edl(text, source, lenient=options.get("lenient", False))
    again = vemtari.conform_edl(read, source, target, **options)
    assert again.text == result.text and again.messages == result.messages


def test_conform_all_or_nothing_and_keep_going():
    strict = vemtari.conform_edl(BAD_LABELS, "29.97", "25")
    assert not strict.applied and strict.text is None and strict.failed_lines == 2 and not strict.changes
    with pytest.raises(vemtari.EdlError) as raised:
        strict.raise_for_errors()
    assert (raised.value.line, raised.value.column) == (3, 24)
    going = vemtari.conform_edl(BAD_LABELS, "29.97", "25", keep_going=True)
    assert going.applied and going.failed_lines == 2
    failing = BAD_LABELS.splitlines(keepends=True)
    kept = going.text.splitlines(keepends=True)
    assert kept[2] == failing[2] and kept[5] == failing[5]  # each failing line as it was
    assert kept[3] != failing[3]
    with pytest.raises(vemtari.EdlError):
        going.raise_for_errors()  # the lines that failed still raise
    vemtari.conform_edl(MODEL, "29.97ndf", "25").raise_for_errors()


def test_conform_leaves_the_list_given_and_conforms_back():
    edl = vemtari.read_edl(MODEL, "29.97ndf")
    to_drop = vemtari.conform_edl(edl, "29.97ndf", "29.97df")
    assert edl.write() == MODEL and not edl.changed
    assert to_drop.list.events[0].record_in.mode == "29.97df"
    back = vemtari.conform_edl(to_drop.list, "29.97df", "29.97ndf")
    assert back.text == MODEL
    # The same mode on both sides changes nothing.
    same = vemtari.conform_edl(MODEL, "29.97ndf", "29.97ndf")
    assert same.applied and same.text == MODEL and not same.changes


@given(st.lists(st.tuples(st.integers(0, 20 * 3600 * 30), st.integers(0, 3000)), min_size=1, max_size=20),
       st.sampled_from(["\n", "\r\n"]))
def test_drop_frame_and_back_is_the_list_as_read(events, end):
    fmt = vemtari.TimecodeFormat.find("29.97ndf")
    lines = ["TITLE: T", "FCM: NON-DROP FRAME"]
    record = 108000
    for number, (source, length) in enumerate(events, 1):
        points = fmt.format_frames([source, source + length, record, record + length])
        lines.append(f"{number:03d}  R{number}  V  C  " + " ".join(points))
        record += length
    text = end.join(lines) + end
    there = vemtari.conform_edl(text, "29.97", "29.97df")
    assert there.applied and not there.has_error
    assert vemtari.conform_edl(there.list, "29.97df", "29.97ndf").text == text


def test_conform_in_threads_gives_one_result():
    edl = vemtari.read_edl(EXAMPLE.read_bytes() * 200, "29.97ndf")
    expected = vemtari.conform_edl(edl, "29.97ndf", "25").text
    results = [None] * 8

    def work(i):
        results[i] = vemtari.conform_edl(edl, "29.97ndf", "25").text

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(results))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == [expected] * len(results)
    assert not edl.changed
