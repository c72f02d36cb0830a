"""Exact arithmetic of TickTime and FrameRate with ints, Fractions and Decimals (the exact
result, rounded to the nearest tick with halves toward plus infinity, OverflowError beyond
64 bits, never a double), floor division and remainders as on ints, the operand types
taken and refused, and rates given as the numbers users type."""

import math
import operator
import warnings
from decimal import Decimal
from fractions import Fraction

import pytest
from hypothesis import assume, given
from hypothesis import strategies as st

import vemtari

K = vemtari.TICKS_PER_SECOND
INT64_MIN, INT64_MAX = -(2**63), 2**63 - 1
INT64 = st.integers(INT64_MIN, INT64_MAX)
# Ticks and factors both small and across the whole range, so that products fit and overflow.
TICKS = st.one_of(st.integers(-(10**12), 10**12), INT64)
TERMS = st.one_of(st.integers(-(10**6), 10**6), INT64)
FRACTIONS = st.builds(Fraction, TERMS, TERMS.filter(lambda d: d != 0)).filter(
    lambda f: INT64_MIN <= f.numerator <= INT64_MAX and f.denominator <= INT64_MAX)
# Decimals written as text, so that nothing rounds them: up to 21 digits, exponents +-25.
DECIMALS = st.builds(lambda c, e: Decimal(f"{c}E{e}"), st.integers(-(10**21), 10**21), st.integers(-25, 25))
T = vemtari.TickTime.from_ticks
TIMES = INT64.map(T)
R = vemtari.FrameRate


def nearest(exact):
    """The library's rounding: the nearest integer, halves toward plus infinity."""
    return math.floor(exact + Fraction(1, 2))


def fits(terms):
    return all(INT64_MIN <= term <= INT64_MAX for term in terms)


def expect_time(operation, ticks, exact):
    result = nearest(exact)
    if INT64_MIN <= result <= INT64_MAX:
        assert operation().ticks == result
    else:
        with pytest.raises(OverflowError):
            operation()


# ---------------------------------------------------------------------------------------
# TickTime times and divided by exact numbers

@given(TICKS, st.one_of(FRACTIONS, INT64))
def test_time_times_an_exact_number_is_the_rounded_exact_product(ticks, factor):
    t, exact = T(ticks), ticks * Fraction(factor)
    expect_time(lambda: t * factor, ticks, exact)
    expect_time(lambda: factor * t, ticks, exact)


@given(TICKS, st.one_of(FRACTIONS, INT64))
def test_time_divided_by_an_exact_number_is_the_rounded_exact_quotient(ticks, divisor):
    t = T(ticks)
    if divisor == 0:
        with pytest.raises(ZeroDivisionError):
            t / divisor
    else:
        expect_time(lambda: t / divisor, ticks, ticks / Fraction(divisor))


@given(TICKS, DECIMALS)
def test_time_and_decimals_are_exact(ticks, factor):
    t, value = T(ticks), Fraction(factor)
    if not fits((value.numerator, value.denominator)):
        for operation in (lambda: t * factor, lambda: factor * t, lambda: t / factor):
            with pytest.raises(OverflowError):
                operation()
        return
    expect_time(lambda: t * factor, ticks, ticks * value)
    expect_time(lambda: factor * t, ticks, ticks * value)
    if value == 0:
        with pytest.raises(ZeroDivisionError):
            t / factor
    else:
        expect_time(lambda: t / factor, ticks, ticks / value)


@pytest.mark.parametrize("ticks, factor, result", [
    (1000, Fraction(1, 2), 500),
    (1000, Fraction(3, 2), 1500),
    (1000, Decimal("1.5"), 1500),
    (1000, Decimal("0.0015"), 2),         # 1.5 ticks: the half goes up
    (-1000, Decimal("0.0015"), -1),       # -1.5 ticks: up is toward zero
    (3, Fraction(-1, 2), -1),
    (INT64_MAX, 1, INT64_MAX),
    (INT64_MIN, Fraction(1, 2), INT64_MIN // 2),
    (INT64_MIN // 2, 2, INT64_MIN),
    (-274177, Fraction(67280421310721, 2), INT64_MIN),  # -(2**64 + 1) / 2: half a tick below, rounded in
    (INT64_MAX, Decimal("1e-18"), 9),
    (0, Decimal("1e18"), 0),
])
def test_time_scaling_at_the_edges(ticks, factor, result):
    assert (T(ticks) * factor).ticks == result == (factor * T(ticks)).ticks


@pytest.mark.parametrize("operation", [
    lambda: T(INT64_MAX) * 2,
    lambda: T(INT64_MIN) * -1,
    lambda: T(INT64_MIN) / -1,
    lambda: T(INT64_MIN) / Fraction(-1),
    lambda: T(INT64_MAX) * Fraction(3, 2),
    lambda: T(-274177) * Fraction(67280421310723, 2),  # 1.5 ticks further down: beyond
    lambda: T(INT64_MIN) // -1,
    lambda: T(1) * 2**64,                       # an operand beyond 64 bits
    lambda: T(0) * Fraction(1, 2**64),
    lambda: T(1) * Decimal("1e-999999999"),     # refused before a billion digits are made
    lambda: T(1) * Decimal("1e999999999"),
    lambda: R.VIDEO_PAL * 10**11,               # a frame shorter than half a tick
    lambda: R.VIDEO_PAL / 10**9,                # a frame beyond 64 bits
])
def test_results_beyond_64_bits_raise_overflow_error(operation):
    with pytest.raises(OverflowError):
        operation()


@pytest.mark.parametrize("operation", [
    lambda: T(5) / 0, lambda: T(5) / Fraction(0), lambda: T(5) / Decimal("-0"), lambda: T(5) / 0.0,
    lambda: T(5) / T(0), lambda: T(5) // T(0), lambda: T(5) % T(0), lambda: divmod(T(5), T(0)),
    lambda: T(5) // 0, lambda: R.VIDEO_PAL / 0, lambda: R.VIDEO_PAL / 0.0, lambda: R(1, 0),
])
def test_division_by_zero_raises_zero_division_error(operation):
    with pytest.raises(ZeroDivisionError):
        operation()


@pytest.mark.parametrize("factor", [Decimal("NaN"), Decimal("-Infinity"), Decimal("sNaN")])
def test_decimals_that_are_no_number_raise_value_error(factor):
    for operation in (operator.mul, operator.truediv):
        with pytest.raises(ValueError):
            operation(T(5), factor)
    with pytest.raises(ValueError):
        factor * T(5)
    with pytest.raises(ValueError):
        R.VIDEO_PAL * factor


def saturating(value):
    """A double truncated toward zero into 64 bits, as the library converts it."""
    if math.isnan(value):
        return 0
    return INT64_MAX if value >= 2.0**63 else INT64_MIN if value < -(2.0**63) else int(value)


@given(st.integers(-(2**53), 2**53), st.floats(-1e6, 1e6))
def test_float_factors_keep_the_double_arithmetic(ticks, factor):
    # The library's double path: one double product (or quotient), truncated toward zero.
    assert (T(ticks) * factor).ticks == saturating(float(ticks) * factor) == (factor * T(ticks)).ticks
    if factor != 0:
        assert (T(ticks) / factor).ticks == saturating(float(ticks) / factor)


@given(TIMES)
def test_float_of_a_time_is_its_seconds(t):
    assert float(t) == t.seconds
    assert math.isclose(float(t), t.ticks / K, rel_tol=2**-51, abs_tol=0)
    assert int(t) == t.ticks


# ---------------------------------------------------------------------------------------
# Floor division and remainders

@given(TIMES, TIMES)
def test_divmod_of_times_is_divmod_of_their_ticks(a, b):
    assume(b.ticks != 0)
    quotient, remainder = divmod(a.ticks, b.ticks)
    assert a // b == quotient and type(a // b) is int
    assert a % b == T(remainder)
    assert divmod(a, b) == (quotient, T(remainder))


@given(TIMES, st.one_of(st.integers(-1000, 1000), INT64, st.integers(2**63, 2**70)))
def test_time_floor_divided_by_an_int_floors_its_ticks(t, n):
    assume(n != 0)
    expected = t.ticks // n
    if INT64_MIN <= expected <= INT64_MAX:
        assert t // n == T(expected)
    else:
        with pytest.raises(OverflowError):
            t // n


# ---------------------------------------------------------------------------------------
# Operand types

class Index:
    """An integer that is no int: anything with __index__ counts as one."""

    def __index__(self):
        return 3


@pytest.mark.parametrize("value", [T(10), R.VIDEO_PAL])
def test_integers_by_index_and_bools_are_ints(value):
    assert value * Index() == value * 3 == Index() * value
    assert value / Index() == value / 3
    assert value * True == value


@pytest.mark.parametrize("other", ["2", None, 2j, object(), [2], R.VIDEO_PAL])
def test_other_operands_raise_type_error(other):
    for value in (T(10), R.VIDEO_PAL):
        for operation in (operator.mul, operator.truediv, operator.floordiv, operator.mod, divmod):
            with pytest.raises(TypeError):
                operation(value, other)
            with pytest.raises(TypeError):
                operation(other, value)


def test_times_are_scaled_and_floor_divided_by_numbers_only():
    t = T(10)
    with pytest.raises(TypeError):
        t * t
    for number in (2.0, Fraction(1, 2), Decimal(2)):
        for operation in (operator.floordiv, operator.mod, divmod):
            with pytest.raises(TypeError):
                operation(t, number)
    for operation in (operator.truediv, operator.floordiv, operator.mod, divmod):
        with pytest.raises(TypeError):
            operation(2, t)


# ---------------------------------------------------------------------------------------
# FrameRate arithmetic

RATES = st.one_of(st.sampled_from([r for _, r in vars(R).items() if isinstance(r, R)]),
                  st.integers(1, INT64_MAX - 1).map(R.from_ticks_per_frame))


def expect_rate(operation, exact_length):
    length = nearest(exact_length)
    if length == 0 and exact_length != 0 or not INT64_MIN <= length < INT64_MAX:
        with pytest.raises(OverflowError):
            operation()
    else:
        assert operation().ticks_per_frame == length


@given(RATES, st.one_of(FRACTIONS, INT64, DECIMALS))
def test_rate_times_and_divided_by_exact_numbers(rate, factor):
    value = Fraction(factor)
    assume(fits((value.numerator, value.denominator)))
    if not rate or value == 0:
        assert rate * factor == R.ZERO == factor * rate
    else:
        expect_rate(lambda: rate * factor, rate.ticks_per_frame / value)
        expect_rate(lambda: factor * rate, rate.ticks_per_frame / value)
    if value == 0:
        with pytest.raises(ZeroDivisionError):
            rate / factor
    elif not rate:
        assert rate / factor == R.ZERO
    else:
        expect_rate(lambda: rate / factor, rate.ticks_per_frame * value)


def test_rate_arithmetic_names_the_rates_it_reaches():
    assert R.VIDEO_PAL * Fraction(1, 2) == R.VIDEO_12_5
    assert R.VIDEO_PAL * 2 == R.VIDEO_PAL_HD == 2 * R.VIDEO_PAL == R.VIDEO_PAL * Decimal("2.0")
    assert R.VIDEO_30 * Fraction(1000, 1001) == R.VIDEO_NTSC == R.FILM_24 / Decimal("0.8") * Fraction(1000, 1001)
    assert R.VIDEO_PAL_HD / 2 == R.VIDEO_PAL


# ---------------------------------------------------------------------------------------
# Rates from the numbers users type

NAMED_RATES = [r for _, r in sorted(vars(R).items()) if isinstance(r, R) and r]


def silently(build):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        return build()


@pytest.mark.parametrize("fps, rate", [
    (29.97, R.VIDEO_NTSC),
    (23.976, R.FPS_23976),
    (23.98, R.FPS_23976),
    (59.94, R.VIDEO_NTSC_HD),
    (119.88, R.FPS_11988),
])
def test_float_rates_of_no_whole_ticks_take_the_production_rate_and_warn(fps, rate):
    with pytest.warns(vemtari.FrameRateWarning) as caught:
        assert R(fps) == rate
    warning = caught[0].message
    assert warning.rate == rate and warning.value == fps and str(rate.to_fraction()) in str(warning)


@pytest.mark.parametrize("args, rate", [
    ((25.0,), R.VIDEO_PAL), ((24.0,), R.FILM_24), ((12.5,), R.VIDEO_12_5), ((48000.0,), R.AUDIO_48000),
    ((0.0,), R.ZERO), ((), R.ZERO), ((25,), R.VIDEO_PAL), ((0,), R.ZERO), ((Fraction(30000, 1001),), R.VIDEO_NTSC),
    ((Decimal("12.5"),), R.VIDEO_12_5), ((R.FPS_23976,), R.FPS_23976), ((30000, 1001), R.VIDEO_NTSC),
    ((-30000, -1001), R.VIDEO_NTSC), ((Index(), 1), R(3)),
])
def test_exact_rates_are_taken_silently(args, rate):
    assert silently(lambda: R(*args)) == rate


@pytest.mark.parametrize("fps, candidates", [
    (23.99, {R.FPS_23976, R.FILM_24}),  # near two
    (29.985, {R.VIDEO_NTSC, R.VIDEO_30}),
    (13.0, set()),                      # near none, and 254016000000 / 13 ticks is no whole number
    (25.1, set()),
    (-25.0, set()),
    (float("nan"), set()),
    (float("inf"), set()),
    (13, set()),                        # exact values are taken exactly or not at all
    (Fraction(2997, 100), {R.VIDEO_NTSC}),
    (Decimal("23.976"), {R.FPS_23976}),
    (Fraction(-25), set()),
])
def test_rates_of_no_whole_ticks_near_none_or_two_are_refused(fps, candidates):
    with pytest.raises(vemtari.FrameRateError) as error:
        silently(lambda: R(fps))
    assert set(error.value.candidates) == candidates and isinstance(error.value, ValueError)
    assert all(str(rate.to_fraction()) in str(error.value) for rate in candidates)


@pytest.mark.parametrize("rate", NAMED_RATES, ids=repr)
def test_the_float_of_a_named_rate_reads_back_as_the_rate(rate):
    fps = float(rate.to_fraction())
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        assert R(fps) == rate
    # Exactly the floats that are not the rate itself warn.
    assert len(caught) == (Fraction(fps) != rate.to_fraction())


@pytest.mark.parametrize("fps, error", [
    ("25", TypeError), (None, TypeError), (2j, TypeError), (2.0**-40, OverflowError),
    (Fraction(1, 10**12), OverflowError), (Fraction(2**70, 3), OverflowError),
])
def test_rate_constructor_refuses(fps, error):
    with pytest.raises(error):
        R(fps)


def test_for_rate_takes_the_numbers_users_type():
    find = vemtari.TimecodeFormat.find
    with pytest.warns(vemtari.FrameRateWarning):
        assert vemtari.TimecodeFormat.for_rate(23.976) == find("23.976")
    with pytest.warns(vemtari.FrameRateWarning):
        assert vemtari.TimecodeFormat.for_rate(29.97, drop_frame=True) == find("29.97df")
    assert silently(lambda: vemtari.TimecodeFormat.for_rate(Fraction(30000, 1001), drop_frame=True)) == find("29.97df")
    assert silently(lambda: vemtari.TimecodeFormat.for_rate(25)) == find("25") == vemtari.TimecodeFormat.for_rate(R.VIDEO_PAL)
    assert silently(lambda: vemtari.TimecodeFormat.for_rate(48.0, linear=True)) == find("48").with_days(vemtari.TimecodeDays.LINEAR)
    with pytest.raises(vemtari.FrameRateError) as error:
        vemtari.TimecodeFormat.for_rate(23.99)
    assert set(error.value.candidates) == {R.FPS_23976, R.FILM_24}
    with pytest.raises(vemtari.FrameRateError):
        vemtari.TimecodeFormat.for_rate(12.5)  # a rate of whole ticks, but no timecode
    with pytest.raises(TypeError):
        vemtari.TimecodeFormat.for_rate("25")
