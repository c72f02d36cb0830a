"""Time ranges: every operation against a model of a range as the Python set of its ticks
(small integer ticks, so the sets are small), the thirteen relations against their
textbook definitions, the set of ranges against a set of ints under random adds and
removes, round trips through repr and pickle, the refusals and their attributes, and the
labels of a range's frames against write_frames of the same frame numbers."""

import copy
import pickle
import threading

import pytest
from hypothesis import given
from hypothesis import strategies as st

import vemtari
from conftest import completed_formats
from vemtari import TickTime, TimeRange, TimeRangeRelation, TimeRangeSet, TimeRangeSnap

R = TimeRangeRelation
INT64 = (-2**63, 2**63 - 1)
FORMATS = completed_formats()
LINEAR = [f.with_days(vemtari.TimecodeDays.LINEAR) for f in FORMATS if f.form == vemtari.TimecodeForm.TIMECODE]
PAL = vemtari.FrameRate.VIDEO_PAL


def t(ticks):
    return TickTime.from_ticks(ticks)


def rng(start, duration):
    return TimeRange(t(start), t(duration))


def ticks(r):
    """The model: the set of a range's ticks."""
    return set(range(r.start.ticks, r.end.ticks))


def span(r):
    return r.start.ticks, r.end.ticks


small_ranges = st.builds(rng, st.integers(-20, 20), st.integers(0, 12))
small_times = st.integers(-25, 35).map(t)
small_rates = st.integers(1, 7).map(vemtari.FrameRate.from_ticks_per_frame)


# ---------------------------------------------------------------------------------------
# Relations

# The textbook relations of non-empty ranges, by their ends (A first).
TEXTBOOK = {
    R.BEFORE: lambda a, b: a[1] < b[0],
    R.MEETS: lambda a, b: a[1] == b[0],
    R.OVERLAPS: lambda a, b: a[0] < b[0] < a[1] < b[1],
    R.STARTS: lambda a, b: a[0] == b[0] and a[1] < b[1],
    R.DURING: lambda a, b: b[0] < a[0] and a[1] < b[1],
    R.FINISHES: lambda a, b: b[0] < a[0] and a[1] == b[1],
    R.EQUALS: lambda a, b: a == b,
}
for _relation, _holds in list(TEXTBOOK.items()):
    if _relation != R.EQUALS:
        TEXTBOOK[R(12 - _relation)] = lambda a, b, holds=_holds: holds(b, a)
assert len(TEXTBOOK) == len(R) == 13


@given(small_ranges, small_ranges)
def test_exactly_one_textbook_relation_holds_and_it_is_the_one_given(a, b):
    relation = a.relation(b)
    assert b.relation(a) == relation.inverse
    if not a.is_empty and not b.is_empty:
        holding = [r for r, holds in TEXTBOOK.items() if holds(span(a), span(b))]
        assert holding == [relation]


@given(small_ranges, small_ranges)
def test_relations_agree_with_containment_and_shared_ticks(a, b):
    # An empty range lies as its point does: inside b when b holds that tick.
    inside = ticks(a) <= ticks(b) if not a.is_empty else a.start.ticks in ticks(b) or a == b
    assert b.contains(a) == (a in b) == inside
    assert inside == (a.relation(b) in (R.EQUALS, R.STARTS, R.DURING, R.FINISHES))
    assert a.intersects(b) == bool(ticks(a) & ticks(b))


def test_relation_members_are_the_librarys_names():
    assert [m.text for m in R] == ["before", "meets", "overlaps", "starts", "during", "finishes", "equals",
                                   "finished-by", "contains", "started-by", "overlapped-by", "met-by", "after"]
    assert [m.name for m in R] == [m.text.upper().replace("-", "_") for m in R]
    assert all(m.inverse.inverse is m and m.inverse == 12 - m for m in R)
    # The examples of empty ranges the library documents.
    assert rng(5, 0).relation(rng(5, 5)) is R.STARTS
    assert rng(10, 0).relation(rng(5, 5)) is R.MET_BY
    assert rng(3, 2).relation(rng(5, 0)) is R.MEETS


# ---------------------------------------------------------------------------------------
# Operations against the model

@given(small_ranges, small_times)
def test_contains_and_clamp_a_time(r, time):
    assert r.contains(time) == (time in r) == (time.ticks in ticks(r))
    assert r.clamp(time).ticks == min(max(time.ticks, r.start.ticks), r.end.ticks)


@given(small_ranges, small_ranges)
def test_intersection_hull_subtract_and_clamp_of_two_ranges(a, b):
    shared = a.intersection(b)
    if ticks(a) & ticks(b):
        assert shared is not None and ticks(shared) == ticks(a) & ticks(b)
    else:
        assert shared is None
    hull = a.hull(b)
    assert span(hull) == (min(a.start.ticks, b.start.ticks), max(a.end.ticks, b.end.ticks))
    parts = a.subtract(b)
    assert len(parts) <= 2 and all(not p.is_empty for p in parts) and list(parts) == sorted(parts)
    assert set().union(*map(ticks, parts)) == ticks(a) - ticks(b)
    assert sum(len(ticks(p)) for p in parts) == len(ticks(a) - ticks(b))  # disjoint
    clamped = b.clamp(a)
    assert span(clamped) == tuple(min(max(x, b.start.ticks), b.end.ticks) for x in span(a))


@given(small_ranges, st.integers(-50, 50))
def test_shift_moves_the_start_and_keeps_the_duration(r, offset):
    moved = r.shift(t(offset))
    assert ticks(moved) == {x + offset for x in ticks(r)} and moved.duration == r.duration
    assert moved.start.ticks == r.start.ticks + offset


@given(small_ranges, small_ranges)
def test_order_equality_and_hash_follow_start_then_duration(a, b):
    key = lambda r: (r.start.ticks, r.duration.ticks)  # noqa: E731
    assert (a < b, a <= b, a > b, a >= b, a == b, a != b) == (key(a) < key(b), key(a) <= key(b), key(a) > key(b),
                                                                key(a) >= key(b), key(a) == key(b), key(a) != key(b))
    if a == b:
        assert hash(a) == hash(b)
    assert len({a, b, rng(a.start.ticks, a.duration.ticks)}) == len({key(a), key(b)})


@given(small_ranges, small_rates)
def test_frames_are_those_whose_start_lies_inside(r, rate):
    starts = [k for k in range(-40, 60) if r.start.ticks <= k * rate.ticks_per_frame < r.end.ticks]
    first, count = r.frames(rate)
    assert count == r.frame_count(rate) == len(starts)
    if starts:
        assert list(range(first, first + count)) == starts


@given(small_ranges, small_rates, st.sampled_from(list(TimeRangeSnap)))
def test_snap_puts_both_ends_on_frame_boundaries(r, rate, mode):
    snapped = r.snap(rate, mode)
    tpf = rate.ticks_per_frame
    assert snapped.start.ticks % tpf == 0 and snapped.end.ticks % tpf == 0
    if mode == TimeRangeSnap.OUTWARD:
        assert ticks(r) <= ticks(snapped) and snapped.duration.ticks < r.duration.ticks + 2 * tpf
    elif mode == TimeRangeSnap.INWARD:
        # The whole frames inside: every frame [k, k + tpf) within r, and nothing else.
        whole = {x for k in range(-40, 60) if set(range(k * tpf, (k + 1) * tpf)) <= ticks(r)
                 for x in range(k * tpf, (k + 1) * tpf)}
        assert ticks(snapped) == whole
    else:
        for end, original in zip(span(snapped), span(r)):
            assert abs(end - original) * 2 <= tpf


@given(st.integers(-10**6, 10**6), st.integers(0, 10**4), st.sampled_from(FORMATS))
def test_frames_and_labels_build_the_range_they_name(first, count, fmt):
    r = TimeRange.from_frames(first, count, fmt.rate)
    assert r.frames(fmt.rate) == (first, count) or count == 0
    assert r == TimeRange.from_end(TickTime.from_frames(first, fmt.rate), TickTime.from_frames(first + count, fmt.rate))
    if first >= 0 and fmt.days == vemtari.TimecodeDays.LINEAR or fmt.form != vemtari.TimecodeForm.TIMECODE:
        return
    # A label pair as an edit list writes it reads back as the same frames, within a day.
    if first >= 0 and first + count < fmt.labels_per_day:
        start, end = (fmt.format(TickTime.from_frames(f, fmt.rate)) for f in (first, first + count))
        assert TimeRange.from_labels(start, end, fmt).frames(fmt.rate) == (first, count) or count == 0


def test_labels_across_midnight_and_equal_labels():
    fmt = vemtari.TimecodeFormat.find("25")
    assert TimeRange.from_labels("23:59:59:00", "00:00:00:05", fmt).frame_count(fmt.rate) == 30
    assert TimeRange.from_labels("10:00:00:00", "10:00:00:00", fmt).is_empty
    df = vemtari.TimecodeFormat.find("29.97df")
    assert TimeRange.from_labels("23;59;59;00", "00;00;01;00", df).frame_count(df.rate) == 60


# ---------------------------------------------------------------------------------------
# The set against a set of ints

operations = st.lists(st.tuples(st.booleans(), small_ranges), max_size=12)


@given(st.lists(small_ranges, max_size=5), operations)
def test_set_is_the_union_of_what_was_added_less_what_was_removed(initial, steps):
    held = TimeRangeSet(initial)
    model = set().union(*map(ticks, initial))
    for add, r in steps:
        (held.add if add else held.remove)(r)
        model = model | ticks(r) if add else model - ticks(r)
    ranges = held.ranges
    assert tuple(held) == ranges and len(held) == len(ranges) and bool(held) == bool(model)
    assert all(not r.is_empty for r in ranges)
    assert all(a.end.ticks < b.start.ticks for a, b in zip(ranges, ranges[1:]))  # sorted, apart
    assert set().union(*map(ticks, ranges)) == model
    assert held.total_duration.ticks == len(model)
    if model:
        between = set(range(min(model), max(model) + 1)) - model
        assert set().union(*map(ticks, held.gaps)) == between and all(not g.is_empty for g in held.gaps)
    else:
        assert held.gaps == ()
    for x in range(-25, 35):
        assert held.contains(t(x)) == (t(x) in held) == (x in model)
    for r in (rng(s, d) for s in range(-22, 34, 3) for d in (0, 1, 4)):
        inside = ticks(r) <= model if not r.is_empty else r.start.ticks in model
        assert held.contains(r) == (r in held) == inside
    assert TimeRangeSet(ranges) == held and pickle.loads(pickle.dumps(held)) == held


def test_set_copies_are_independent_and_unhashable():
    held = TimeRangeSet([rng(0, 5)])
    for other in (copy.copy(held), copy.deepcopy(held), pickle.loads(pickle.dumps(held))):
        other.add(rng(10, 5))
        assert held.ranges == (rng(0, 5),) and other.ranges == (rng(0, 5), rng(10, 5))
    with pytest.raises(TypeError):
        hash(held)
    assert TimeRangeSet() == TimeRangeSet([rng(3, 0)]) and not TimeRangeSet()
    with pytest.raises(TypeError):
        TimeRangeSet([rng(0, 1), t(5)])


# ---------------------------------------------------------------------------------------
# Round trips

extreme_ranges = st.one_of(
    small_ranges,
    st.integers(*INT64).flatmap(lambda s: st.builds(rng, st.just(s), st.integers(0, INT64[1] - s if s >= 0
                                                                                else INT64[1]))))


@given(extreme_ranges)
def test_repr_pickle_and_copies_give_the_range_back(r):
    assert eval(repr(r), {"vemtari": vemtari}) == r
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        back = pickle.loads(pickle.dumps(r, protocol))
        assert type(back) is TimeRange and back == r and hash(back) == hash(r)
    assert copy.copy(r) is r and copy.deepcopy(r) is r
    held = TimeRangeSet([r])
    assert eval(repr(held), {"vemtari": vemtari}) == held


# ---------------------------------------------------------------------------------------
# Refusals

Reason = vemtari.TimeRangeErrorReason
MAX = t(INT64[1])
MIN = t(INT64[0])
REFUSALS = [
    # (what, call, reason, also an OverflowError)
    ("a negative duration", lambda: rng(0, -1), Reason.NEGATIVE_DURATION, False),
    ("an end before the start", lambda: TimeRange.from_end(t(5), t(4)), Reason.NEGATIVE_DURATION, False),
    ("a negative frame count", lambda: TimeRange.from_frames(0, -1, PAL), Reason.NEGATIVE_DURATION, False),
    ("frames of the zero rate", lambda: TimeRange.from_frames(0, 1, vemtari.FrameRate.ZERO), Reason.NO_FRAMES, False),
    ("the frames of a range at the zero rate", lambda: rng(0, 5).frames(vemtari.FrameRate.ZERO), Reason.NO_FRAMES,
     False),
    ("snapping to the zero rate", lambda: rng(0, 5).snap(vemtari.FrameRate.ZERO, TimeRangeSnap.INWARD),
     Reason.NO_FRAMES, False),
    ("an end past 64-bit ticks", lambda: TimeRange(MAX, t(1)), Reason.END_TOO_LARGE, True),
    ("ends too far apart", lambda: TimeRange.from_end(MIN, MAX), Reason.DURATION_TOO_LARGE, True),
    ("a frame past 64-bit ticks", lambda: TimeRange.from_frames(2**62, 1, PAL), Reason.FRAME_TOO_LARGE, True),
    ("a shift past the end", lambda: rng(0, 5).shift(MAX), Reason.END_TOO_LARGE, True),
    ("a shift below the start", lambda: rng(-1, 5).shift(MIN), Reason.START_TOO_SMALL, True),
    ("a hull too wide", lambda: rng(INT64[0], 1).hull(TimeRange(t(INT64[1] - 1), t(1))), Reason.DURATION_TOO_LARGE,
     True),
    ("a set too wide", lambda: TimeRangeSet([rng(INT64[0], 1), rng(INT64[1] - 1, 1)]), Reason.DURATION_TOO_LARGE,
     True),
]


@pytest.mark.parametrize("what, call, reason, overflow", REFUSALS, ids=[r[0] for r in REFUSALS])
def test_refusals_raise_the_reason(what, call, reason, overflow):
    with pytest.raises(vemtari.TimeRangeError) as caught:
        call()
    error = caught.value
    assert error.reason is reason and isinstance(error, ValueError)
    assert isinstance(error, OverflowError) == isinstance(error, vemtari.TimeRangeOverflowError) == overflow
    assert (error.label, error.text, error.timecode_reason, error.position) == (None, None, None, None)


def test_a_set_that_would_span_too_much_is_left_unchanged():
    held = TimeRangeSet([rng(INT64[0], 1)])
    with pytest.raises(OverflowError):
        held.add(rng(INT64[1] - 1, 1))
    assert held.ranges == (rng(INT64[0], 1),)


LABELS = [
    # (in label, out label, which is refused)
    ("00:00:0x:00", "00:00:01:00", "in"),
    ("00:00:00:00", "00:00:01:99", "out"),
    ("00:00:00:00", "00:00:0é:00", "out"),  # positions count characters, not bytes
    ("日本:00:00:00", "00:00:01:00", "in"),
    ("00:00:00:00", "00:00:01:", "out"),  # ends too soon: just past the end
    ("", "00:00:01:00", "in"),
    ("00:00:00:00", "\ud800", "out"),
]


@pytest.mark.parametrize("in_label, out_label, which", LABELS)
def test_a_label_that_does_not_read_says_which_where_and_why(in_label, out_label, which):
    fmt = vemtari.TimecodeFormat.find("25")
    text = in_label if which == "in" else out_label
    # The oracle: what the format's reader says of that label alone.
    try:
        fmt.read(text)
    except vemtari.TimecodeError as expected:
        reason, position = expected.reason, expected.position
    except UnicodeError:  # a lone surrogate is no UTF-8: neither call reads it
        with pytest.raises(UnicodeError):
            TimeRange.from_labels(in_label, out_label, fmt)
        return
    with pytest.raises(vemtari.TimeRangeError) as caught:
        TimeRange.from_labels(in_label, out_label, fmt)
    error = caught.value
    assert (error.reason, error.label, error.text) == (Reason.LABEL, which, text)
    assert (error.timecode_reason, error.position) == (reason, position)
    assert not isinstance(error, OverflowError) and f"{which} label" in str(error)


def test_an_out_label_before_the_in_label_of_a_linear_format_is_a_negative_duration():
    fmt = vemtari.TimecodeFormat.find("25").with_days(vemtari.TimecodeDays.LINEAR)
    with pytest.raises(vemtari.TimeRangeError) as caught:
        TimeRange.from_labels("23:59:59:00", "00:00:00:05", fmt)
    assert caught.value.reason is Reason.NEGATIVE_DURATION


@pytest.mark.parametrize("call", [
    lambda: rng(0, 1).contains(5), lambda: 5 in rng(0, 1), lambda: rng(0, 1).clamp(None),
    lambda: TimeRangeSet().contains("x"), lambda: TimeRange(0, 1), lambda: rng(0, 1).relation(None),
    lambda: TimeRange.contains(None, t(0)), lambda: TimeRange.from_labels(b"00:00:00:00", "00:00:00:01",
                                                                           vemtari.TimecodeFormat.find("25")),
])
def test_wrong_types_are_type_errors(call):
    with pytest.raises(TypeError):
        call()


def test_a_snap_mode_outside_the_enumeration_is_refused():
    with pytest.raises(ValueError):
        rng(0, 5).snap(PAL, 3)


# ---------------------------------------------------------------------------------------
# The labels of a range's frames

FLAGS = [0, vemtari.TimecodeFlag.OMIT_HOURS, vemtari.TimecodeFlag.NO_LEADING_ZEROS, vemtari.TimecodeFlag.SHOW_SIGN,
         vemtari.TimecodeFlag.SHOW_SIGN | vemtari.TimecodeFlag.NO_LEADING_ZEROS]
SEPARATORS = [b"\n", b",", b"\t", b"\0", b" ", b"\xff"]


@st.composite
def ranges_of(draw, fmt):
    """A range near frame 0, near a day's end, or far out, with a start on a frame or off it."""
    tpf = fmt.ticks_per_frame
    most = INT64[1] // tpf - 400
    first = draw(st.one_of(st.integers(-3000, 3000), st.integers(fmt.labels_per_day - 300, fmt.labels_per_day + 300),
                           st.integers(-most, most)))
    start = first * tpf + draw(st.sampled_from([0, 1, tpf // 2, tpf - 1]))
    return TimeRange(t(start), t(draw(st.integers(0, 300)) * tpf + draw(st.sampled_from([0, 1, tpf - 1]))))


@given(st.data())
def test_range_labels_are_the_labels_of_its_frame_numbers(data):
    fmt = data.draw(st.sampled_from(FORMATS + LINEAR))
    r = data.draw(ranges_of(fmt))
    flags = data.draw(st.sampled_from(FLAGS))
    separator = data.draw(st.sampled_from(SEPARATORS))
    first, count = r.frames(fmt.rate)
    expected = fmt.write_frames(range(first, first + count), flags, separator=separator)
    assert fmt.write_range_labels(r, flags, separator=separator) == expected
    into = bytearray(b"left over from before" * 3)
    assert fmt.write_range_labels(r, flags, separator=separator, out=into) is into and into == expected


@pytest.mark.parametrize("fmt", [vemtari.TimecodeFormat.find("29.97df"), vemtari.TimecodeFormat.find("frames")
                                 .at_rate(PAL), vemtari.TimecodeFormat.find("25").with_days(vemtari.TimecodeDays.LINEAR)])
def test_range_labels_across_chunks(fmt):
    # Some 250000 labels: a few of the writer's chunks of a megabyte, and across a day's end.
    first = fmt.labels_per_day - 100000 if fmt.form == vemtari.TimecodeForm.TIMECODE else 10**7 - 100000
    r = TimeRange.from_frames(first, 250000, fmt.rate)
    assert fmt.write_range_labels(r) == fmt.write_frames(array_of(first, 250000))


def array_of(first, count):
    import array
    return array.array("q", range(first, first + count))


def test_range_labels_from_several_threads_at_once():
    fmt = vemtari.TimecodeFormat.find("25")
    r = TimeRange.from_frames(0, 200000, fmt.rate)
    expected = fmt.write_frames(array_of(0, 200000))
    results = []
    threads = [threading.Thread(target=lambda: results.append(fmt.write_range_labels(r))) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == [expected] * 4


def test_range_labels_of_an_empty_range_and_between_frames():
    fmt = vemtari.TimecodeFormat.find("25")
    tpf = fmt.ticks_per_frame
    assert fmt.write_range_labels(rng(5 * tpf, 0)) == b""
    assert fmt.write_range_labels(rng(5 * tpf + 1, tpf - 1)) == b""  # no frame starts inside
    assert fmt.write_range_labels(rng(5 * tpf - 1, 2)) == b"00:00:00:05\n"  # frame 4 starts before


def test_range_labels_refusals():
    fmt = vemtari.TimecodeFormat.find("25")
    r = TimeRange.from_frames(0, 10, fmt.rate)
    # Far more frames than a call writes: refused before anything is made.
    with pytest.raises(ValueError, match="write it in parts"):
        fmt.write_range_labels(TimeRange(t(0), t(2**62)))
    for separator in (b"", b"\r\n"):
        with pytest.raises(ValueError, match="one byte"):
            fmt.write_range_labels(r, separator=separator)
    with pytest.raises(ValueError, match="at_rate"):
        vemtari.TimecodeFormat.find("frames").write_range_labels(r)
    for out in (bytes(4), memoryview(bytearray(4)), [], "x"):
        with pytest.raises(TypeError):
            fmt.write_range_labels(r, out=out)
    exported = bytearray(b"x")
    with memoryview(exported):
        with pytest.raises(BufferError):
            fmt.write_range_labels(r, out=exported)
    assert exported == b"x"
