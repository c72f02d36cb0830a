"""Timecode from Python: the fixed functions, the format table, strict and lenient reading
with reasons and positions, bulk calls over sequences and buffers, threads, the nearest
production rate."""

import array
import ctypes
import pickle
import threading
from fractions import Fraction

import pytest
from hypothesis import given
from hypothesis import strategies as st

import vemtari
from conftest import completed_formats

FORMATS = completed_formats()
NTSC = vemtari.FrameRate.VIDEO_NTSC
PAL = vemtari.FrameRate.VIDEO_PAL
TD = vemtari.TimeDisplay
Flag = vemtari.TimecodeFlag


# ---------------------------------------------------------------------------------------
# The fixed functions

# (frame, rate, display, flags, text), grouped by what they show.
FIXED_CASES = [
    # drop-frame: two labels dropped at minutes not divisible by ten
    (1800, NTSC, TD.FROM_FRAME_RATE, 0, "00;01;00;02"),
    (17982, NTSC, TD.FPS_2997_DF, 0, "00;10;00;00"),
    # signs and frame counts
    (1800, NTSC, TD.FRAMES, Flag.SHOW_SIGN, "+1800"),
    (-1, PAL, TD.FPS_25, 0, "23:00:00:01"),  # unsigned: hours counted back from 23
    (-1, PAL, TD.FPS_25, Flag.SHOW_SIGN, "-00:00:00:01"),
    # written shapes
    (30, PAL, TD.FPS_25, Flag.NO_LEADING_ZEROS, "0:0:1:5"),
    (30, PAL, TD.FPS_25, Flag.OMIT_HOURS, "00:01:05"),
    (25, PAL, TD.MILLISECONDS, 0, "00:00:01.000"),
]


@pytest.mark.parametrize("frame, rate, display, flags, text", FIXED_CASES)
def test_fixed_functions_write_and_read(frame, rate, display, flags, text):
    t = vemtari.TickTime.from_frames(frame, rate)
    assert vemtari.time_to_timecode(t, rate, display, flags) == text
    assert vemtari.ratio_time_to_timecode(t.to_fraction(), rate, display, flags) == text
    if flags in (0, Flag.SHOW_SIGN) and frame >= 0:
        assert vemtari.timecode_to_time(text, rate, display) == t
        assert vemtari.timecode_to_ratio_time(text, rate, display) == t.to_fraction()


def test_fixed_reader_marks_unreadable_text_invalid():
    assert vemtari.timecode_to_time("12:x", PAL, TD.FPS_25) == vemtari.TickTime.INVALID


@pytest.mark.parametrize("display", [d for d in TD if d != TD.FROM_FRAME_RATE])
@given(data=st.data())
def test_display_mode_rows_write_and_read_as_the_fixed_functions(display, data):
    row = vemtari.TimecodeFormat.find(display)
    assert row.time_display == display and vemtari.TimecodeFormat.find(row.name) == row
    rate = vemtari.get_frame_rate_for_time_display(display, NTSC if display != TD.AUDIO_SAMPLES else vemtari.FrameRate.AUDIO_48000)
    fmt = row.at_rate(rate)
    last = (fmt.labels_per_day or 10**9) - 1
    # minute and ten-minute boundaries of drop-frame, and the last label of the day
    edges = st.sampled_from([f for f in (0, 1799, 1800, 17981, 17982, 107892, last) if f <= last])
    frame = data.draw(edges | st.integers(0, last))
    t = vemtari.TickTime.from_frames(frame, fmt.rate)
    text = vemtari.time_to_timecode(t, rate, display)
    assert fmt.format(t) == text
    assert vemtari.timecode_to_time(text, rate, display).to_frame(fmt.rate) == frame, text


def test_display_predicates():
    assert [d for d in TD if vemtari.is_time_display_drop_frame(d)] == [TD.FPS_2997_DF, TD.FPS_5994_DF]
    assert {d for d in TD if vemtari.is_time_display_format_audio(d)} == {TD.AUDIO_SAMPLES, TD.MILLISECONDS}
    assert vemtari.get_time_display_for_frame_rate(vemtari.FrameRate.VIDEO_NTSC_HD, False) == TD.FPS_5994_NDF


def test_pulldown_maps_film_frames_to_video_frames():
    video = [vemtari.map_pulldown_frame_to_2997_frame(vemtari.TickTime.from_frames(f, vemtari.FrameRate.FPS_23976), NTSC,
                                                     vemtari.PulldownCadence.MARKED_PHASE_1) for f in range(8)]
    frames = [t.to_frame(NTSC) for t, _ in video]
    assert frames == sorted(frames) and frames[4] - frames[0] == 5


# ---------------------------------------------------------------------------------------
# The format table

def test_table_rows_are_found_by_name_and_mode():
    rows = vemtari.timecode_formats()
    assert len({r.name for r in rows}) == len(rows)
    for row in rows:
        assert vemtari.TimecodeFormat.find(row.name) == row
        if row.time_display is not None:
            assert vemtari.TimecodeFormat.find(row.time_display) == row
    with pytest.raises(KeyError):
        vemtari.TimecodeFormat.find("29.97")


@pytest.mark.parametrize("fmt", FORMATS, ids=str)
@given(data=st.data())
def test_every_format_reads_back_the_frame_it_wrote(fmt, data):
    day = fmt.labels_per_day or 10**9
    frame = data.draw(st.integers(0, day - 1))
    t = vemtari.TickTime.from_frames(frame, fmt.rate)
    text = fmt.format(t)
    result = fmt.read(text)
    assert (result.frame, result.time, result.normalizations) == (frame, t, 0), text
    # the bulk calls agree with the single ones, and labels give their frames back
    assert fmt.format_frames([frame]) == [text] and list(fmt.read_frames([text])) == [frame]
    if fmt.form == vemtari.TimecodeForm.TIMECODE:
        label = fmt.frame_to_label(frame)
        assert fmt.label_to_frame(label) == frame and pickle.loads(pickle.dumps(label)) == label


def test_labels_the_format_never_shows_are_refused():
    df = vemtari.TimecodeFormat.find("29.97df")
    assert df.frame_to_label(1800) == vemtari.TimecodeLabel(0, 1, 0, 2)
    with pytest.raises(vemtari.TimecodeError) as error:
        df.label_to_frame(vemtari.TimecodeLabel(0, 1, 0, 1))
    assert error.value.reason == vemtari.TimecodeErrorReason.DROPPED_LABEL and error.value.position is None


@pytest.mark.parametrize("fmt", [f for f in FORMATS if f.form == vemtari.TimecodeForm.TIMECODE], ids=str)
@given(data=st.data())
def test_linear_days_read_back_any_frame(fmt, data):
    linear = fmt.with_days(vemtari.TimecodeDays.LINEAR)
    most = (2**63 - 1) // linear.ticks_per_frame  # frames whose ticks fit 64 bits
    frame = data.draw(st.integers(-most, most))
    t = vemtari.TickTime.from_frames(frame, linear.rate)
    assert linear.read(linear.format(t)).frame == frame


# positions count characters from 1, as the messages do: text[position - 1] is at fault
@pytest.mark.parametrize("name, text, reason, position", [
    ("25", "00:00:00:30", "FIELD_OUT_OF_RANGE", 10),
    ("25", "00:60:00:00", "FIELD_OUT_OF_RANGE", 4),
    ("25", "24:00:00:00", "HOURS_OUT_OF_RANGE", 1),
    ("25", "00:00:0x:00", "UNEXPECTED_CHARACTER", 8),
    ("25", "00:00:00:2\u00e9", "UNEXPECTED_CHARACTER", 11),
    ("25", "", "EMPTY", 1),
    ("29.97df", "00;01;00;01", "DROPPED_LABEL", 10),
    ("59.94df", "00;01;00;03", "DROPPED_LABEL", 10),
    ("119.88df", "00;01;00;007", "DROPPED_LABEL", 10),
])
def test_strict_reading_says_what_and_where(name, text, reason, position):
    fmt = vemtari.TimecodeFormat.find(name)
    with pytest.raises(vemtari.TimecodeError) as error:
        fmt.read(text)
    e = error.value
    assert isinstance(e, ValueError) and (e.reason.name, e.position, e.text, e.index) == (reason, position, text, None)
    assert vemtari.timecode_error_text(e.reason) in str(e)
    with pytest.raises(vemtari.TimecodeError) as bulk:
        fmt.read_frames(["00:00:00:00" if name == "25" else "00;00;00;00", text])
    assert (bulk.value.index, bulk.value.position) == (1, position)


@pytest.mark.parametrize("name, text, frame, normalization", [
    ("25", "00:00:00:30", 30, "CARRIED_FIELD"),
    ("25", "24:00:00:00", 0, "WRAPPED_HOURS"),
    ("29.97df", "00;01;00;00", 1800, "DROPPED_LABEL"),  # the minute's first frame
])
def test_lenient_reading_reports_each_normalisation(name, text, frame, normalization):
    fmt = vemtari.TimecodeFormat.find(name)
    result = fmt.read(text, lenient=True)
    assert result.frame == frame and result.normalizations == vemtari.TimecodeNormalization[normalization]
    assert result.time == vemtari.timecode_to_time(text, fmt.rate, fmt.time_display)
    assert list(fmt.read_frames([text], lenient=True)) == [frame]


PAL_FORMAT = vemtari.TimecodeFormat.find("25")


def test_formats_of_rates_and_their_refusals():
    df = vemtari.TimecodeFormat.for_rate(vemtari.FrameRate.from_fraction(Fraction(120000, 1001)), drop_frame=True)
    assert df == vemtari.TimecodeFormat.find("119.88df") and df.dropped_labels == 8 and df.last_field_width == 3
    assert vemtari.TimecodeFormat.for_rate(PAL) == vemtari.TimecodeFormat.find("25")
    with pytest.raises(vemtari.FrameRateError):
        vemtari.TimecodeFormat.for_rate(vemtari.FrameRate.VIDEO_12_5)
    with pytest.raises(vemtari.FrameRateError):
        vemtari.TimecodeFormat.for_rate(PAL, drop_frame=True)
    with pytest.raises(ValueError):
        PAL_FORMAT.with_days(7)
    with pytest.raises(ValueError, match="at_rate"):
        vemtari.TimecodeFormat.find("frames").format(vemtari.TickTime.ZERO)


@pytest.mark.parametrize("value, rate", [
    ("23.976", vemtari.FrameRate.FPS_23976), ("23.98", vemtari.FrameRate.FPS_23976),
    (Fraction(24000, 1001), vemtari.FrameRate.FPS_23976), (29.97, NTSC), ("2997/100", NTSC),
    (59.94, vemtari.FrameRate.VIDEO_NTSC_HD), (25, PAL), ("119.88", vemtari.FrameRate.from_fraction(Fraction(120000, 1001))),
])
def test_nearest_frame_rate(value, rate):
    assert vemtari.nearest_frame_rate(value) == rate


@pytest.mark.parametrize("value, candidates", [(12.5, 0), (23.988, 2)])
def test_nearest_frame_rate_refuses_with_the_candidates(value, candidates):
    with pytest.raises(vemtari.FrameRateError) as error:
        vemtari.nearest_frame_rate(value)
    assert len(error.value.candidates) == candidates


# ---------------------------------------------------------------------------------------
# Bulk calls

DF = vemtari.TimecodeFormat.find("29.97df")
FRAMES = list(range(0, 2589408, 997)) + [2589407]


@pytest.mark.parametrize("make", [
    list, tuple, lambda f: array.array("q", f), lambda f: array.array("i", f), lambda f: array.array("L", f),
    lambda f: memoryview(array.array("q", f).tobytes()).cast("q"),
], ids=["list", "tuple", "array q", "array i", "array L", "memoryview"])
def test_format_frames_takes_sequences_and_buffers(make):
    expected = [DF.format(vemtari.TickTime.from_frames(f, DF.rate)) for f in FRAMES]
    assert DF.format_frames(make(FRAMES)) == expected
    assert DF.format_ticks(array.array("q", [vemtari.TickTime.from_frames(f, DF.rate).ticks for f in FRAMES])) == expected


def test_read_frames_takes_str_sequences_and_byte_buffers():
    texts = DF.format_frames(FRAMES)
    assert list(DF.read_frames(texts)) == FRAMES == list(DF.read_frames(tuple(texts)))
    lines = "\n".join(texts).encode()
    assert list(DF.read_frames(lines)) == FRAMES == list(DF.read_frames(bytearray(lines + b"\n")))
    assert list(DF.read_frames(lines.replace(b"\n", b"\r\n"))) == FRAMES
    assert DF.read_ticks(texts) == array.array("q", [vemtari.TickTime.from_frames(f, DF.rate).ticks for f in FRAMES])
    with pytest.raises(vemtari.TimecodeError) as error:
        DF.read_frames(lines + b"\n00;01;00;01")
    assert error.value.index == len(FRAMES)
    with pytest.raises(TypeError):
        DF.read_frames([texts[0], 5])
    with pytest.raises(TypeError):
        DF.format_frames(array.array("d", [1.0]))
    # ctypes arrays describe their items with a byte-order prefix ('<q')
    assert DF.format_frames((ctypes.c_int64 * 3)(0, 1800, 17982)) == ["00;00;00;00", "00;01;00;02", "00;10;00;00"]


def test_many_threads_at_once_agree_with_one():
    frames = array.array("q", range(0, 2589408, 7))
    expected_texts = DF.format_frames(frames)
    results = {}

    def work(index):
        texts = DF.format_frames(frames)
        results[index] = (texts == expected_texts, DF.read_frames(texts) == frames,
                          [vemtari.convert(t, "29.97df", "frames@29.97") for t in texts[:50]])

    threads = [threading.Thread(target=work, args=(i,)) for i in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    expected_converted = [str(f) for f in frames[:50]]
    assert results == {i: (True, True, expected_converted) for i in range(8)}


def test_find_takes_every_name_of_the_mode_grammar():
    # The names the command line and a C++ host take name the same formats here.
    assert vemtari.TimecodeFormat.find("29.97DF") == vemtari.TimecodeFormat.find("29.97df")
    assert vemtari.TimecodeFormat.find("2997df") == vemtari.TimecodeFormat.find("29.97df")
    frames = vemtari.TimecodeFormat.find("frames@30000/1001")
    assert frames == vemtari.TimecodeFormat.find("frames").at_rate(vemtari.FrameRate.from_ticks_per_frame(8475667200))
    assert vemtari.TimecodeFormat.find("samples@48000").labels_per_second == 48000
    for name, reason in [("seconds", "not timecode text"), ("s12m:25", "binary timecode"), ("29.97", "drop-frame")]:
        with pytest.raises(KeyError, match=reason):
            vemtari.TimecodeFormat.find(name)


def test_strict_reading_names_a_missing_field():
    pal = vemtari.TimecodeFormat.find("25")
    with pytest.raises(vemtari.TimecodeError) as caught:
        pal.read("01:00:00")
    assert caught.value.reason is vemtari.TimecodeErrorReason.MISSING_FIELD
    assert pal.read("01:00:00", lenient=True).normalizations & vemtari.TimecodeNormalization.MISSING_FIELD
