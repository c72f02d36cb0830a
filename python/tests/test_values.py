"""TickTime, FrameRate, PixelAspectRatio and the pixel format values as Python objects:
constructors, exact conversions, the C++ operators, equality, order and hash agreeing,
pickling, copying, immutability and reprs that evaluate back."""

import copy
import pickle
from fractions import Fraction

import pytest
from hypothesis import given
from hypothesis import strategies as st

import vemtari

INT64 = st.integers(min_value=-(2**63), max_value=2**63 - 1)
TIMES = INT64.map(vemtari.TickTime.from_ticks)
# Rates by frame length: positive lengths, the zero rate's largest length included.
RATES = st.integers(min_value=1, max_value=2**63 - 1).map(vemtari.FrameRate.from_ticks_per_frame)
NAMESPACE = {"vemtari": vemtari}


def named(cls):
    return [(name, getattr(cls, name)) for name in dir(cls) if name.isupper()]


def wrap64(value):
    return (value + 2**63) % 2**64 - 2**63


# ---------------------------------------------------------------------------------------
# Every value type: pickling, copying, repr, immutability

VALUES = (
    [value for _, value in named(vemtari.FrameRate)]
    + [value for _, value in named(vemtari.TickTime)]
    + [value for _, value in named(vemtari.PixelAspectRatio)]
    + [value for _, value in named(vemtari.PixelFormatProperties)]
    + list(vemtari.all_pixel_formats())
    + [vemtari.PixelFormat.ANY, vemtari.PixelFormat.INVALID, vemtari.PixelFormat("@abc", vemtari.PixelFormatProperties.UNKNOWN_COMPRESSED)]
    + [vemtari.TickTime.from_ticks(-1), vemtari.FrameRate.from_ticks_per_frame(-5), vemtari.PixelAspectRatio(7, 0)]
    # the timecode formats, as rows, completed at a rate and with linear days, and what reading gives
    + list(vemtari.timecode_formats())
    + [vemtari.TimecodeFormat.find("samples").at_rate(vemtari.FrameRate.AUDIO_44100),
       vemtari.TimecodeFormat.find("25").with_days(vemtari.TimecodeDays.LINEAR),
       vemtari.TimecodeFormat.for_rate(vemtari.FrameRate.from_ticks_per_frame(254016000000 // 72)),
       vemtari.TimecodeFormat.find("29.97df").read("00;01;00;00", lenient=True),
       vemtari.TimecodeFormat.find("119.88df").frame_to_label(-1)]
)


@pytest.mark.filterwarnings("ignore::vemtari.AssertionWarning")  # the text of a placeholder ratio
@pytest.mark.parametrize("value", VALUES, ids=repr)
def test_values_pickle_copy_and_repr_back(value):
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        back = pickle.loads(pickle.dumps(value, protocol))
        assert type(back) is type(value) and back == value and repr(back) == repr(value)
    assert copy.copy(value) == value and copy.deepcopy(value) == value
    again = eval(repr(value), NAMESPACE)
    assert again == value and repr(again) == repr(value)
    assert str(value)


@pytest.mark.parametrize("value, attribute", [
    (vemtari.TickTime.ZERO, "ticks"), (vemtari.FrameRate.VIDEO_PAL, "ticks_per_frame"),
    (vemtari.PixelAspectRatio.SQUARE, "numerator"), (vemtari.PixelFormat.BGRA_4444_8U, "fourcc"),
    (vemtari.PixelFormatProperties.ANY, "word")])
def test_values_are_immutable(value, attribute):
    with pytest.raises(AttributeError):
        setattr(value, attribute, 1)
    with pytest.raises(AttributeError):
        value.something_new = 1


# ---------------------------------------------------------------------------------------
# TickTime

@given(TIMES, TIMES)
def test_time_order_equality_and_hash_follow_the_ticks(a, b):
    assert (a < b, a <= b, a == b, a != b, a > b, a >= b) == (
        a.ticks < b.ticks, a.ticks <= b.ticks, a.ticks == b.ticks, a.ticks != b.ticks, a.ticks > b.ticks, a.ticks >= b.ticks)
    if a == b:
        assert hash(a) == hash(b)
    assert hash(a) == hash(a.ticks) and len({a, b, vemtari.TickTime.from_ticks(a.ticks)}) == len({a.ticks, b.ticks})


@given(TIMES, TIMES)
def test_time_addition_is_exact_or_overflows(a, b):
    # Scaling is exact and checked: test_exact_arithmetic.py.
    for result, exact in ((lambda: a + b, a.ticks + b.ticks), (lambda: a - b, a.ticks - b.ticks),
                          (lambda: -a, -a.ticks), (lambda: abs(a), abs(a.ticks))):
        if wrap64(exact) == exact:
            assert result().ticks == exact
        else:
            with pytest.raises(OverflowError):
                result()


@given(TIMES)
def test_time_exact_seconds_round_trip(t):
    seconds = t.to_fraction()
    assert seconds == Fraction(t.ticks, vemtari.TICKS_PER_SECOND)
    assert Fraction(*t.as_integer_ratio()) == seconds
    assert vemtari.TickTime.from_fraction(seconds) == t == vemtari.ratio_time_to_time(seconds)
    assert vemtari.time_to_ratio_time(t) == seconds
    assert int(t) == t.ticks and bool(t) == (t.ticks != 0)


def test_time_from_fraction_takes_the_nearest_tick_halves_up():
    tick = Fraction(1, vemtari.TICKS_PER_SECOND)
    assert [vemtari.TickTime.from_fraction(k * tick / 2).ticks for k in (-3, -1, 1, 3)] == [-1, 0, 1, 2]
    with pytest.raises(ValueError):
        vemtari.TickTime.from_fraction(Fraction(2**70, 3))


@pytest.mark.parametrize("frames, rate, ticks", [
    (90, vemtari.FrameRate.VIDEO_NTSC, 762810048000),
    (1, vemtari.FrameRate.FPS_23976, 10594584000),
    (-25, vemtari.FrameRate.VIDEO_PAL, -vemtari.TICKS_PER_SECOND),
    (48000, vemtari.FrameRate.AUDIO_48000, vemtari.TICKS_PER_SECOND),
])
def test_time_from_frames_and_back(frames, rate, ticks):
    t = vemtari.TickTime.from_frames(frames, rate)
    assert t.ticks == ticks and t.to_frame(rate) == frames
    assert t.add_frames(1, rate).to_frame(rate) == frames + 1
    assert (t + vemtari.TickTime.from_ticks(1)).align_to_frame(rate) == t or frames < 0


def test_time_contract_errors_raise_and_leave_no_result():
    with pytest.raises(vemtari.ContractError) as error:
        vemtari.TickTime.from_frames(1, vemtari.FrameRate.ZERO)
    assert error.value.condition == "inFrameRate != kFrameRate_Zero" and isinstance(error.value, ValueError)
    assert error.value.key.startswith("$$$/")


def test_time_constants_and_text():
    assert vemtari.TickTime.MAX.to_fraction() == 360000 and vemtari.TickTime.MIN == -vemtari.TickTime.MAX
    assert vemtari.TickTime.INVALID.to_fraction() == -400000
    assert str(vemtari.TickTime.from_fraction(Fraction(3, 2))) == "1.5 s"
    assert vemtari.TickTime.from_seconds(1.5).seconds == 1.5
    with pytest.raises(TypeError):
        vemtari.TickTime(5)  # seconds or ticks? a named constructor says


# ---------------------------------------------------------------------------------------
# FrameRate

@given(RATES, RATES)
def test_rate_order_runs_opposite_to_the_frame_length(a, b):
    assert (a < b) == (a.ticks_per_frame > b.ticks_per_frame) == (b > a)
    assert (a <= b) == (a.ticks_per_frame >= b.ticks_per_frame)
    assert (a == b) == (a.ticks_per_frame == b.ticks_per_frame) == (hash(a) == hash(b) and a.ticks_per_frame == b.ticks_per_frame)
    if a != vemtari.FrameRate.ZERO and b != vemtari.FrameRate.ZERO:
        assert (a < b) == (a.to_fraction() < b.to_fraction())


def test_named_rates_are_exact():
    rates = dict(named(vemtari.FrameRate))
    assert len(rates) == 30 and not rates["ZERO"] and rates["ZERO"].to_fraction() == 0
    assert rates["VIDEO_NTSC"].to_fraction() == Fraction(30000, 1001)
    assert rates["FPS_23976"].to_fraction() == Fraction(24000, 1001)
    assert rates["VIDEO_NTSC_HD"].to_fraction() == Fraction(60000, 1001)
    assert rates["VIDEO_12_5"].to_fraction() == Fraction(25, 2)
    for name, rate in rates.items():
        if rate:
            assert vemtari.FrameRate.from_fraction(rate.to_fraction()) == rate, name
    assert sorted(r for r in rates.values() if r) == sorted((r for r in rates.values() if r), key=lambda r: r.to_fraction())


def test_rate_construction_and_scaling():
    assert vemtari.FrameRate(25) == vemtari.FrameRate.VIDEO_PAL and vemtari.FrameRate() == vemtari.FrameRate.ZERO
    assert vemtari.FrameRate.VIDEO_PAL * 2 == vemtari.FrameRate.VIDEO_PAL_HD == 2 * vemtari.FrameRate.VIDEO_PAL
    assert vemtari.FrameRate.VIDEO_PAL_HD / 2 == vemtari.FrameRate.VIDEO_PAL
    with pytest.raises(ValueError):
        vemtari.FrameRate.from_fraction(Fraction(11, 1))  # 254016000000 / 11 ticks is no whole number
    assert str(vemtari.FrameRate.VIDEO_NTSC) == "29.97 fps"


# ---------------------------------------------------------------------------------------
# PixelAspectRatio

@pytest.mark.parametrize("a, b, equal", [
    ((1920, 1440), (4, 3), True), ((1000, 1001), (1, 1), True), ((10, 11), (9, 10), False),
    ((0, 2), (0, 1), True), ((0, 1), (1, 1), False), ((3, 0), (5, 0), True)])
def test_ratio_equality_is_the_librarys_tolerant_one(a, b, equal):
    x, y = vemtari.PixelAspectRatio(*a), vemtari.PixelAspectRatio(*b)
    assert (x == y) == equal and (x != y) != equal


def test_ratio_is_unhashable_because_its_equality_is_not_transitive():
    a, b, c = (vemtari.PixelAspectRatio(n, 10000) for n in (10000, 10006, 10012))
    assert a == b and b == c and a != c  # no hash could agree with that
    with pytest.raises(TypeError):
        hash(a)


@given(st.integers(1, 10**6), st.integers(1, 10**6), st.integers(1, 10**6), st.integers(1, 10**6))
def test_ratio_order_agrees_with_equality_and_value(n1, d1, n2, d2):
    a, b = vemtari.PixelAspectRatio(n1, d1), vemtari.PixelAspectRatio(n2, d2)
    assert sum([a < b, a == b, a > b]) == 1
    if a != b:
        assert (a < b) == (Fraction(n1, d1) < Fraction(n2, d2))


def test_ratio_corrections_and_sizes(reports):
    assert vemtari.correct_legacy_pixel_aspect_ratio(vemtari.PixelAspectRatio(648, 720)) == vemtari.PixelAspectRatio.DVNTSC
    assert vemtari.is_legacy_pixel_aspect_ratio(vemtari.PixelAspectRatio.DVPAL_INCORRECT)
    assert vemtari.adjust_pixel_aspect_dimension_to_square_pixel_dimension((720, 480), vemtari.PixelAspectRatio.DVNTSC) == (655, 480)
    assert vemtari.adjust_pixel_aspect_rect_to_square_pixel_rect((0, 0, 720, 480), vemtari.PixelAspectRatio.DVNTSC) == (0, 0, 655, 480)
    assert str(vemtari.PixelAspectRatio.DVPAL) == "1.0940" and vemtari.PixelAspectRatio(3, 6).to_fraction() == Fraction(1, 2)
    assert not reports
    assert vemtari.PixelAspectRatio.ANY.value == 0.0
    assert [w.message.condition for w in reports] == ["mNumerator > 0"]


@pytest.mark.parametrize("seconds, scale, corrected", [
    (Fraction(1), 2997, Fraction(999999, 1000000)),  # a legacy NTSC-family scale moves to the exact family
    (Fraction(1), 5994, Fraction(999999, 1000000)),
    (Fraction(1), 25, Fraction(1)),                  # other scales are left alone
])
def test_legacy_ratio_times(seconds, scale, corrected):
    assert vemtari.correct_legacy_ratio_time_at_time_scale(seconds, scale) == corrected
    assert vemtari.legacy_ratio_time_to_ratio_time(seconds) == seconds
    assert vemtari.is_legacy_time_scale(scale) == (scale % 2997 == 0)


def test_ratio_time_to_legacy_keeps_small_terms_and_approximates_large_ones():
    assert vemtari.ratio_time_to_legacy_ratio_time(Fraction(1001, 30000)) == Fraction(1001, 30000)
    large = Fraction(10**12 + 7, 3 * 10**11)
    legacy = vemtari.ratio_time_to_legacy_ratio_time(large)
    assert max(abs(legacy.numerator), legacy.denominator) <= 2**31 - 2 and abs(legacy - large) / large < 1e-9
    with pytest.raises(ValueError):
        vemtari.legacy_ratio_time_to_ratio_time(Fraction(2**40, 3))
