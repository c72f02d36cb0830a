"""The times of timeline files as modes of vemtari.convert (rational seconds, the
interchange JSON's RationalTime, the older XML's frame counts), and the older XML's rates
as a timebase and an ntsc flag."""

import json
import subprocess
import warnings
from fractions import Fraction

import pytest
from hypothesis import given, strategies as st

import vemtari

# Every production rate: the modes' names of each, and its exact value.
RATES = ["23.976", "24", "25", "29.97", "30", "47.952", "48", "50", "59.94", "60", "95.904", "96", "100",
         "119.88", "120"]


def fraction_of(rate):
    """The exact rate: one over the exact seconds of a frame."""
    return 1 / Fraction(vemtari.convert("1", f"frames@{rate}", "seconds"))


def timeline_modes(rate):
    fcp7 = vemtari.fcp7_rate_of(fraction_of(rate))
    return [f"rational@{rate}", f"otio@{rate}", f"fcp7@{fcp7[0]}{'ntsc' if fcp7[1] else ''}"]


@pytest.mark.parametrize("rate", RATES)
@given(frame=st.integers(min_value=0, max_value=86400 * 120))
def test_every_mode_reads_back_what_it_writes(rate, frame):
    for mode in timeline_modes(rate):
        text = vemtari.convert(frame, f"frames@{rate}", mode)
        assert vemtari.convert(text, mode, f"frames@{rate}") == str(frame), (mode, text)


@given(frame=st.integers(min_value=-10**8, max_value=10**8))
def test_rational_seconds_are_the_frames_time(frame):
    # k frames of 30000/1001 fps are k*1001/30000 seconds.
    text = vemtari.convert(frame, "frames@29.97", "rational@29.97")
    assert text.endswith("s")
    assert Fraction(text[:-1]) == Fraction(frame * 1001, 30000)
    assert vemtari.convert(text, "rational@29.97", "seconds") == vemtari.convert(frame, "frames@29.97", "seconds")


@given(frame=st.integers(min_value=-8 * 10**8, max_value=8 * 10**8))
def test_otio_json_is_the_interchange_objects(frame):
    text = vemtari.convert(frame, "frames@23.976", "otio@23.976")
    # Python writes doubles as the interchange library does: the shortest text, ".0" on whole numbers.
    assert text == json.dumps({"OTIO_SCHEMA": "RationalTime.1", "rate": 24000 / 1001, "value": float(frame)})
    assert vemtari.convert(text, "otio@23.976", "frames@23.976") == str(frame)


@pytest.mark.parametrize("rate,text", [("24", "24.0"), ("23.976", "23.976023976023978"),
                                       ("29.97", "29.97002997002997"), ("59.94", "59.94005994005994")])
def test_rates_as_the_interchange_library_writes_them(rate, text):
    assert json.loads(vemtari.convert("1", f"frames@{rate}", f"otio@{rate}"))["rate"] == float(text)
    assert f'"rate": {text},' in vemtari.convert("1", f"frames@{rate}", f"otio@{rate}")


@pytest.mark.parametrize("text,mode,position", [
    ("1001/30000", "rational@29.97", 11),
    ("1.5s", "rational", 2),
    ("1/30s", "rational@29.97", 1),
    ('{"OTIO_SCHEMA": "RationalTime.1", "rate": 25.0, "value": 1.0}', "otio@24", 43),
    ('{"OTIO_SCHEMA": "RationalTime.1", "rate": 24.0, "value": 1.0} x', "otio@24", 63),
    ('{"OTIO_SCHEMA": "RationalTime.1", "rate": 24, "rate": 24, "value": 1}', "otio@24", 47),
    ("-1", "fcp7@25", 1),
    ("12a", "fcp7@25", 3),
])
def test_errors_are_convert_errors_with_positions_from_one(text, mode, position):
    with pytest.raises(vemtari.ConvertError) as caught:
        vemtari.convert(text, mode, "ticks")
    assert isinstance(caught.value, ValueError)
    assert caught.value.position == position
    assert caught.value.text == text
    assert f"character {position}" in str(caught.value) or mode == "fcp7@25" and text == "-1"


def test_messages_say_what_reads_it():
    with pytest.raises(vemtari.ConvertError, match="otio@25 reads it"):
        vemtari.convert('{"OTIO_SCHEMA": "RationalTime.1", "rate": 25.0, "value": 1.0}', "otio@24", "ticks")
    with pytest.raises(vemtari.ConvertError, match="-1"):
        vemtari.convert("-1", "fcp7@25", "ticks")
    with pytest.raises(vemtari.ConvertError, match="lenient=True"):
        vemtari.convert("1/30s", "rational@29.97", "ticks")
    with pytest.raises(vemtari.ConvertError, match="never negative"):
        vemtari.convert("-1", "frames@25", "fcp7@25")


def test_lenient_takes_the_nearest_frame_with_a_warning():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        assert vemtari.convert("1/50s", "rational@25", "frames@25", lenient=True) == "1"
    assert [type(w.message) for w in caught] == [vemtari.ConvertWarning]
    assert "nearest frame" in str(caught[0].message)


def test_calc_counts_in_rational_seconds_and_writes_every_form():
    assert vemtari.calc("1001/30000s * 30 + 2", "rational@29.97") == "32032/30000s"
    assert vemtari.calc("10/2", "rational@29.97") == "5"
    assert vemtari.calc("01:00:00:00", "25", to="fcp7@25") == "90000"
    assert json.loads(vemtari.calc("01:00:00:00", "24", to="otio@24"))["value"] == 86400.0
    with pytest.raises(ValueError, match="cannot be told from calc's numbers"):
        vemtari.calc("1 + 2", "fcp7@25")


@pytest.mark.parametrize("rate", RATES)
def test_fcp7_helpers_round_trip_every_production_rate(rate):
    exact = fraction_of(rate)
    timebase, ntsc = vemtari.fcp7_rate_of(exact)
    assert Fraction(timebase) * (Fraction(1000, 1001) if ntsc else 1) == exact
    assert vemtari.frame_rate_of_fcp7(timebase, ntsc) == vemtari.FrameRate.from_fraction(exact)


def test_fcp7_helpers_refuse():
    with pytest.raises(vemtari.FrameRateError):
        vemtari.fcp7_rate_of(12.5)
    with pytest.raises(vemtari.FrameRateError):
        vemtari.frame_rate_of_fcp7(25, True)
    with pytest.raises(vemtari.FrameRateError):
        vemtari.frame_rate_of_fcp7(0, False)
    with pytest.raises(TypeError):
        vemtari.frame_rate_of_fcp7(30.0, True)
    with pytest.raises(TypeError):
        vemtari.frame_rate_of_fcp7(30, 1)
    with pytest.raises(vemtari.ModeError):
        vemtari.convert("1", "fcp7@25ntsc", "ticks")


@pytest.mark.parametrize("rate", RATES)
@given(first=st.integers(min_value=-10**6, max_value=10**7), count=st.integers(min_value=0, max_value=10**6))
def test_otio_time_ranges_read_back_what_is_written(rate, first, count):
    exact = vemtari.FrameRate(fraction_of(rate))
    span = vemtari.TimeRange.from_frames(first, count, exact)
    text = vemtari.write_otio_time_range(span, exact)
    obj = json.loads(text)
    assert list(obj) == ["OTIO_SCHEMA", "duration", "start_time"]
    assert obj["duration"]["value"] == count and obj["start_time"]["value"] == first
    assert obj["start_time"]["rate"] == float(fraction_of(rate))
    assert vemtari.read_otio_time_range(text, exact) == span


def test_otio_time_range_refusals_are_convert_errors():
    one = '{"OTIO_SCHEMA": "RationalTime.1", "rate": 24.0, "value": 1.0}'
    half = '{"OTIO_SCHEMA": "RationalTime.1", "rate": 24.0, "value": 0.5}'
    negative = '{"OTIO_SCHEMA": "TimeRange.1", "duration": ' + one.replace("1.0", "-1.0") + ', "start_time": ' + one + "}"
    with pytest.raises(vemtari.ConvertError) as error:
        vemtari.read_otio_time_range(negative, 24)
    assert error.value.text == negative and error.value.position == negative.index('{"OTIO_SCHEMA": "Rat') + 1
    assert "negative" in str(error.value)

    off = '{"OTIO_SCHEMA": "TimeRange.1", "duration": ' + half + ', "start_time": ' + one + "}"
    with pytest.raises(vemtari.ConvertError) as error:
        vemtari.read_otio_time_range(off, 24)
    assert "lenient=True" in str(error.value) and "--" not in str(error.value)
    with pytest.warns(vemtari.ConvertWarning):
        rounded = vemtari.read_otio_time_range(off, 24, lenient=True)
    assert rounded.frame_count(vemtari.FrameRate.FILM_24) == 1  # 0.5 frames, halves up

    wrong = '{"OTIO_SCHEMA": "TimeRange.1", "duration": ' + one + ', "start_time": ' + one + "}"
    with pytest.raises(vemtari.ConvertError, match="is 24 fps, not 25"):
        vemtari.read_otio_time_range(wrong, 25)
    with pytest.raises(vemtari.ConvertError):
        vemtari.read_otio_time_range(one, 24)  # a RationalTime is no TimeRange
    with pytest.raises(TypeError):
        vemtari.read_otio_time_range(b"{}", 24)
