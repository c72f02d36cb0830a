"""Binary timecode from Python: labels as values, every row of the library's layout table
packing and unpacking every label it holds, refusals with the library's reasons, bulk calls
that are the single calls over sequences and buffers (without the GIL), vemtari.convert with
every binary form both ways, and the command line's reading and writing of the same values."""

import array
import copy
import json
import os
import pickle
import random
import subprocess
import threading
import time

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import vemtari
from conftest import completed_formats

TOOL = os.environ.get("VEMTARI_TOOL")
needs_tool = pytest.mark.skipif(not TOOL, reason="VEMTARI_TOOL names the command-line tool to compare with")

Label = vemtari.BinaryTimecodeLabel
Layout = vemtari.BinaryTimecodeLayout
Part = vemtari.BinaryTimecodePart
Reason = vemtari.BinaryTimecodeErrorReason
LAYOUTS = vemtari.binary_timecode_layouts()

# Every row of the format table, a linear format and a rate's format outside the table.
DF = vemtari.TimecodeFormat.find("29.97df")
PAL = vemtari.TimecodeFormat.find("25")
FIFTY = vemtari.TimecodeFormat.find("50")
LINEAR = PAL.with_days(vemtari.TimecodeDays.LINEAR)
FORMATS = completed_formats() + [
    LINEAR, vemtari.TimecodeFormat.for_rate(vemtari.FrameRate.from_ticks_per_frame(vemtari.TICKS_PER_SECOND // 36))]
FITS = [(layout, fmt) for layout in LAYOUTS for fmt in FORMATS if layout.fit(fmt)]
MISFITS = [(layout, fmt) for layout in LAYOUTS for fmt in FORMATS if not layout.fit(fmt)]
# A few formats of each kind for the slower checks: 30- and 25-frame systems, drop-frame,
# film, frame pairs in both systems.
SAMPLE_NAMES = ("25", "29.97df", "23.976", "50", "59.94df")
SAMPLE_FITS = [(layout, fmt) for layout, fmt in FITS
               if fmt.name in SAMPLE_NAMES and fmt.days == vemtari.TimecodeDays.WRAP]
# The bulk calls at a 30-frame system's drop-frame, at frame pairs and in a linear format.
BULK_FITS = [(layout, fmt) for layout in LAYOUTS for fmt in (DF, FIFTY, LINEAR)]


def fit_id(pair):
    layout, fmt = pair
    return f"{layout.name}:{fmt}"


def ids(pairs):
    return [fit_id(p) for p in pairs]


def text_of(layout, value):
    """A value's text as the command line writes it: its hexadecimal digits, most significant
    first (a value of bytes is the number its bytes make, byte 0 lowest)."""
    number = int.from_bytes(value, "little") if isinstance(value, bytes) else value
    return f"{number:0{layout.hex_digits}x}"


def computes_field(layout):
    """A layout whose field bit is no flag of the label but computed on packing (LTC's polarity)."""
    return bool(layout.field_name) and Part.FIELD not in layout.parts


def held(layout, fmt, frame):
    """Whether the layout holds the label of a frame (LTC holds the first frame of a pair only)."""
    return outcome(layout.pack_frame, frame, fmt)[0] == "ok"


def labels_held(layout, fmt):
    """Labels of fmt the layout holds, with every flag and user bit it holds at fmt, the others clear."""
    parts = layout.fit(fmt).parts
    return st.builds(
        lambda frame, color, field, groups, user: Label.at_frame(frame, fmt).replace(
            color_frame=color and Part.COLOR_FRAME in parts, field=field and Part.FIELD in parts,
            binary_group_flags=groups if Part.BINARY_GROUP_FLAGS in parts else 0,
            user_bits=user if Part.USER_BITS in parts else 0),
        st.integers(0, fmt.labels_per_day - 1).filter(lambda frame: held(layout, fmt, frame)), st.booleans(),
        st.booleans(), st.integers(0, 7), st.integers(0, 2**32 - 1))


def values_near_labels(layout, fmt):
    """Values of the layout's bits, their digits mostly below 8 so that many are labels; a value
    of bytes mostly with the bytes past the 64th bit of a label's value (LTC's sync word)."""
    mask = (1 << min(layout.bits, 64)) - 1

    def make(a, b, tail_kept, tail):
        low = a & (b | 0x7777777777777777) & mask
        if layout.value_type is int:
            return low
        kept = layout.pack_frame(0, fmt)[8:]
        return low.to_bytes(8, "little") + (kept if tail_kept else tail[:len(kept)].ljust(len(kept), b"\0"))

    return st.builds(make, st.integers(0, 2**64 - 1), st.integers(0, 2**64 - 1),
                     st.integers(0, 7).map(lambda n: n != 0), st.binary(min_size=2, max_size=2))


def outcome(call, *args):
    """What a call gives: ("ok", result) or ("error", reason, message)."""
    try:
        return ("ok", call(*args))
    except vemtari.BinaryTimecodeError as error:
        return ("error", error.reason, str(error))


# ---------------------------------------------------------------------------------------
# The label


def test_a_label_is_a_value():
    label = Label(10, 20, 30, 15, drop_frame=True, color_frame=True, field=True, binary_group_flags=5,
                  user_bits=0x87654321)
    assert (label.hours, label.minutes, label.seconds, label.frames) == (10, 20, 30, 15)
    assert label.drop_frame and label.color_frame and label.field and label.user_bits == 0x87654321
    assert label.binary_group_flags == vemtari.BinaryGroupFlag.BGF0 | vemtari.BinaryGroupFlag.BGF2
    assert eval(repr(label), {"vemtari": vemtari}) == label
    assert Label() == Label(0, 0, 0, 0) and repr(Label()) == "vemtari.BinaryTimecodeLabel(0, 0, 0, 0)"
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        assert pickle.loads(pickle.dumps(label, protocol)) == label
    assert copy.copy(label) == label == copy.deepcopy(label)
    assert label != (10, 20, 30, 15) and label != label.replace(user_bits=0)


FIELDS = ("hours", "minutes", "seconds", "frames", "drop_frame", "color_frame", "field", "binary_group_flags",
          "user_bits")
label_fields = st.tuples(*[st.integers(0, 3)] * 4, st.booleans(), st.booleans(), st.booleans(), st.integers(0, 3),
                         st.integers(0, 3))


@given(a=label_fields, b=label_fields)
def test_labels_are_equal_when_every_field_is(a, b):
    la, lb = (Label(*t[:4], **dict(zip(FIELDS[4:], t[4:]))) for t in (a, b))
    assert (la == lb) == (a == b) and (la != lb) == (a != b)
    if a == b:
        assert hash(la) == hash(lb)
    assert tuple(getattr(la, name) for name in FIELDS) == a
    assert la.replace(**dict(zip(FIELDS, b))) == lb


@given(user=st.integers(0, 2**32 - 1), group=st.integers(1, 8), value=st.integers(0, 15))
def test_binary_groups_are_the_user_bits_four_by_four(user, group, value):
    label = Label(user_bits=user)
    assert [label.binary_group(n) for n in range(1, 9)] == [(user >> 4 * (n - 1)) & 15 for n in range(1, 9)]
    changed = label.with_binary_group(group, value)
    assert changed.binary_group(group) == value
    assert changed.user_bits & ~(15 << 4 * (group - 1)) == user & ~(15 << 4 * (group - 1))


@pytest.mark.parametrize("call, error", [
    (lambda: Label(256), ValueError),
    (lambda: Label(-1), ValueError),
    (lambda: Label(frames=1.5), TypeError),
    (lambda: Label(drop_frame=1), TypeError),
    (lambda: Label(user_bits=2**32), ValueError),
    (lambda: Label(binary_group_flags=256), ValueError),
    (lambda: Label().replace(field="yes"), TypeError),
    (lambda: Label().binary_group(0), ValueError),
    (lambda: Label().binary_group(9), ValueError),
    (lambda: Label().with_binary_group(1, 16), ValueError),
])
def test_a_label_refuses_fields_its_type_cannot_hold(call, error):
    with pytest.raises(error):
        call()


@pytest.mark.parametrize("fmt", [f for f in FORMATS if any(layout.fit(f) for layout in LAYOUTS)], ids=str)
@given(data=st.data())
def test_the_label_of_a_frame_is_the_formats_label(fmt, data):
    frame = data.draw(st.integers(0, 3 * fmt.labels_per_day))
    linear = fmt.days == vemtari.TimecodeDays.LINEAR
    if linear and frame >= fmt.labels_per_day:
        with pytest.raises(vemtari.BinaryTimecodeError) as error:
            Label.at_frame(frame, fmt)
        assert error.value.reason == Reason.FIELD_OUT_OF_RANGE
        return
    label = Label.at_frame(frame, fmt)
    text = fmt.frame_to_label(frame)
    assert (label.hours, label.minutes, label.seconds, label.frames) == (text.hours, text.minutes, text.seconds,
                                                                         text.frames)
    assert label == Label(text.hours, text.minutes, text.seconds, text.frames, drop_frame=fmt.is_drop_frame)
    day_frame = frame % fmt.labels_per_day
    assert label.frame(fmt) == day_frame and label.check(fmt) == Reason.NONE
    assert label.time(fmt) == vemtari.TickTime.from_frames(day_frame, fmt.rate)
    inside = vemtari.TickTime.from_frames(frame, fmt.rate) + vemtari.TickTime.from_ticks(fmt.ticks_per_frame // 2)
    assert Label.at_time(inside, fmt) == label


# A label a format never shows: its reason from check, and the same reason from every layout's pack.
@pytest.mark.parametrize("label, fmt, reason", [
    (Label(24, 0, 0, 0), PAL, "FIELD_OUT_OF_RANGE"),
    (Label(0, 0, 0, 25), PAL, "FIELD_OUT_OF_RANGE"),
    (Label(0, 0, 0, 0, binary_group_flags=8), PAL, "FIELD_OUT_OF_RANGE"),
    (Label(0, 0, 0, 0), DF, "DROP_FRAME_MISMATCH"),
    (Label(0, 0, 0, 0, drop_frame=True), PAL, "DROP_FRAME_MISMATCH"),
    (Label(0, 1, 0, 1, drop_frame=True), DF, "DROPPED_LABEL"),
])
def test_labels_a_format_never_shows_are_refused_with_the_librarys_reason(label, fmt, reason):
    assert label.check(fmt) == Reason[reason]
    for calls in (lambda: label.frame(fmt), lambda: label.time(fmt)):
        with pytest.raises(vemtari.BinaryTimecodeError) as error:
            calls()
        assert error.value.reason == Reason[reason]
    for layout in LAYOUTS:
        with pytest.raises(vemtari.BinaryTimecodeError) as error:
            layout.pack(label, fmt)
        e = error.value
        assert isinstance(e, ValueError) and e.reason == Reason[reason] and e.index is None
        assert str(e) == f"{layout.name}:{fmt} cannot hold {label!r}: {vemtari.binary_timecode_error_text(e.reason)}"


# ---------------------------------------------------------------------------------------
# The layouts


def test_layouts_are_found_by_any_of_their_names_and_are_values():
    names = [layout.name for layout in LAYOUTS]
    assert len(set(names)) == len(names) and names
    for layout in LAYOUTS:
        for name in (layout.name,) + layout.other_names:
            assert Layout.find(name) == layout == Layout.find(name.upper())
            assert hash(Layout.find(name)) == hash(layout)
        assert eval(repr(layout), {"vemtari": vemtari}) == layout and str(layout) == layout.name
        for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
            assert pickle.loads(pickle.dumps(layout, protocol)) == layout
        assert copy.copy(layout) == layout == copy.deepcopy(layout)
        assert layout.title and layout.max_hours == 23 and 4 * layout.hex_digits >= layout.bits
    assert len(set(LAYOUTS)) == len(LAYOUTS)
    with pytest.raises(KeyError, match=", ".join(names)):
        Layout.find("nope")
    with pytest.raises(TypeError):
        Layout()


@pytest.mark.parametrize("layout, fmt", FITS, ids=ids(FITS))
@settings(max_examples=25)
@given(data=st.data())
def test_unpack_reads_back_every_label_the_layout_holds(layout, fmt, data):
    label = data.draw(labels_held(layout, fmt))
    value = layout.pack(label, fmt)
    assert isinstance(value, layout.value_type)
    if isinstance(value, int):
        assert 0 <= value < 1 << layout.bits
    else:
        assert len(value) * 8 == layout.bits
    back = layout.unpack(value, fmt)
    if Part.FIELD not in layout.fit(fmt).parts:
        back = back.replace(field=False)  # LTC's polarity, or the bit that marks frame pairs
    assert back == label
    # A value read packs back to itself (LTC's polarity computed again), and has its label's frame.
    assert layout.pack(layout.unpack(value, fmt), fmt) == value
    assert layout.unpack_frames([value], fmt)[0] == label.frame(fmt)
    assert layout.read_text(text_of(layout, value), fmt) == layout.unpack(value, fmt)
    plain = Label.at_frame(label.frame(fmt), fmt)
    assert layout.pack_frame(label.frame(fmt), fmt) == layout.pack(plain, fmt)


@pytest.mark.parametrize("layout, fmt", FITS, ids=ids(FITS))
@settings(max_examples=25)
@given(data=st.data())
def test_every_value_unpack_accepts_packs_back_to_itself(layout, fmt, data):
    value = data.draw(values_near_labels(layout, fmt))
    result = outcome(layout.unpack, value, fmt)
    if result[0] == "error":
        _, reason, message = result
        assert reason != Reason.NONE and message.endswith(f" is not {layout.name}:{fmt}: "
                                                          f"{vemtari.binary_timecode_error_text(reason)}")
        return
    label = result[1]
    if computes_field(layout):
        assert layout.unpack(layout.pack(label, fmt), fmt).replace(field=label.field) == label
    else:
        assert layout.pack(label, fmt) == value


@pytest.mark.parametrize("layout", LAYOUTS, ids=str)
def test_values_outside_the_layout_are_refused(layout):
    fmt = PAL
    zero = layout.pack_frame(0, fmt)
    if layout.value_type is int:
        for value in (zero | 1 << layout.bits, -1, 2**64, 2**64 + zero):
            with pytest.raises(vemtari.BinaryTimecodeError) as error:
                layout.unpack(value, fmt)
            assert error.value.reason == Reason.RESERVED_BIT and error.value.index is None
        with pytest.raises(TypeError):
            layout.unpack(bytes(8), fmt)
        with pytest.raises(TypeError):
            layout.unpack(1.0, fmt)
    else:
        with pytest.raises(ValueError):
            layout.unpack(zero + b"\0", fmt)
        with pytest.raises(TypeError):
            layout.unpack(0, fmt)
        assert layout.unpack(bytearray(zero), fmt) == layout.unpack(memoryview(zero), fmt) == layout.unpack(zero, fmt)
    with pytest.raises(vemtari.BinaryTimecodeError) as error:
        layout.read_text("0" * (layout.hex_digits + 1), fmt)
    assert error.value.reason == Reason.NOT_HEXADECIMAL


@pytest.mark.parametrize("layout, fmt", FITS, ids=ids(FITS))
def test_parts_a_layout_lacks_at_a_format_are_not_held(layout, fmt):
    parts = layout.fit(fmt).parts
    base = Label.at_frame(2, fmt)
    for part, label in ((Part.COLOR_FRAME, base.replace(color_frame=True)),
                        (Part.BINARY_GROUP_FLAGS, base.replace(binary_group_flags=2)),
                        (Part.USER_BITS, base.replace(user_bits=1)), (Part.FIELD, base.replace(field=True))):
        if part in parts:
            layout.pack(label, fmt)
        elif part != Part.FIELD or not computes_field(layout):
            with pytest.raises(vemtari.BinaryTimecodeError) as error:
                layout.pack(label, fmt)
            assert error.value.reason == Reason.NOT_HELD


@pytest.mark.parametrize("layout, fmt", MISFITS, ids=ids(MISFITS))
def test_a_format_the_layout_cannot_hold_is_refused_whatever_the_value(layout, fmt):
    fit = layout.fit(fmt)
    assert not fit and fit.parts == 0 and fit.misfit != vemtari.BinaryTimecodeMisfit.NONE and fit.reason
    expected = Reason.NO_FRAME_TIMECODE if fit.misfit == vemtari.BinaryTimecodeMisfit.NO_FRAME_TIMECODE \
        else Reason.FORMAT_NOT_HELD
    value = layout.pack_frame(0, PAL)
    for call in (lambda: layout.pack(Label(), fmt), lambda: layout.unpack(value, fmt),
                 lambda: layout.pack_frame(0, fmt), lambda: layout.pack_time(vemtari.TickTime.ZERO, fmt),
                 lambda: layout.pack_frames([0], fmt), lambda: layout.unpack_labels([value], fmt)):
        with pytest.raises(vemtari.BinaryTimecodeError) as error:
            call()
        assert error.value.reason == expected and f"({fit.reason})" in str(error.value)


def test_the_headers_worked_values():
    # 01;00;00;00 at 29.97 drop-frame is 0x40000001; 01;01;00;00 is never shown.
    s12m = Layout.find("s12m")
    assert s12m.pack_frame(107892, DF) == 0x40000001
    with pytest.raises(vemtari.BinaryTimecodeError, match="drop-frame never shows") as error:
        s12m.unpack(0x40000101, DF)
    assert error.value.reason == Reason.DROPPED_LABEL
    # 10:20:30:15 at 25 with user bits 0x87654321 in the 64-bit layout, and the MPEG-2 time_code of an hour.
    assert Layout.find("st12").pack(Label(10, 20, 30, 15, user_bits=0x87654321), PAL) == 0x8170625043302115
    assert Layout.find("mpeg2").pack_frame(90000, PAL) == 0x0081000


# ---------------------------------------------------------------------------------------
# Bulk calls

def int_containers():
    return [list, tuple, lambda v: array.array("Q", v), lambda v: memoryview(array.array("Q", v))]


def byte_containers():
    return [list, b"".join, lambda v: bytearray(b"".join(v)), lambda v: memoryview(b"".join(v))]


def joined(layout, values):
    return array.array("Q", values) if layout.value_type is int else b"".join(values)


def expect_bulk(bulk, singles):
    """bulk() against the outcome of each single call: the list of results, or the first
    refusal with its index."""
    failed = next(((i, o) for i, o in enumerate(singles) if o[0] == "error"), None)
    if failed is None:
        return bulk()
    index, (_, reason, message) = failed
    with pytest.raises(vemtari.BinaryTimecodeError) as error:
        bulk()
    assert (error.value.index, error.value.reason, str(error.value)) == (index, reason, f"value {index}: {message}")
    return None


@pytest.mark.parametrize("layout, fmt", BULK_FITS, ids=ids(BULK_FITS))
@settings(max_examples=25)
@given(data=st.data())
def test_bulk_packing_is_packing_each(layout, fmt, data):
    day = fmt.labels_per_day
    frames = data.draw(st.lists(st.one_of(st.integers(0, day - 1), st.integers(-2 * day, 3 * day)), max_size=30))
    singles = [outcome(layout.pack_frame, f, fmt) for f in frames]
    packed = expect_bulk(lambda: layout.pack_frames(frames, fmt), singles)
    if packed is not None:
        assert packed == joined(layout, [o[1] for o in singles])
        assert layout.pack_frames(array.array("q", frames), fmt) == packed
        assert type(packed) is (array.array if layout.value_type is int else bytes)
    labels = data.draw(st.lists(labels_held(layout, fmt), max_size=10))
    labels += data.draw(st.lists(st.builds(lambda t: Label(*t[:4], **dict(zip(FIELDS[4:], t[4:]))), label_fields),
                                 max_size=3))
    data.draw(st.randoms()).shuffle(labels)
    singles = [outcome(layout.pack, label, fmt) for label in labels]
    packed = expect_bulk(lambda: layout.pack_labels(labels, fmt), singles)
    if packed is not None:
        assert packed == joined(layout, [o[1] for o in singles])


@pytest.mark.parametrize("layout, fmt", BULK_FITS, ids=ids(BULK_FITS))
@settings(max_examples=25)
@given(data=st.data())
def test_bulk_unpacking_is_unpacking_each(layout, fmt, data):
    values = data.draw(st.lists(st.one_of(labels_held(layout, fmt).map(lambda label: layout.pack(label, fmt)),
                                          values_near_labels(layout, fmt)), max_size=30))
    containers = int_containers() if layout.value_type is int else byte_containers()
    make = data.draw(st.sampled_from(containers))
    singles = [outcome(layout.unpack, v, fmt) for v in values]
    labels = expect_bulk(lambda: layout.unpack_labels(make(values), fmt), singles)
    if labels is not None:
        assert labels == [o[1] for o in singles]
        frames = layout.unpack_frames(make(values), fmt)
        assert frames == array.array("q", [label.frame(fmt) for label in labels])
    else:
        expect_bulk(lambda: layout.unpack_frames(make(values), fmt), singles)


@pytest.mark.parametrize("layout", [layout for layout in LAYOUTS if layout.value_type is int], ids=str)
def test_bulk_calls_take_any_native_integer_buffer_and_refuse_the_others(layout):
    frames = list(range(0, 2160000, 4999))
    expected = layout.pack_frames(frames, PAL)
    for code in "qQlLiI":
        bits = 8 * array.array(code).itemsize - (1 if code.islower() else 0)
        if max(expected) < 1 << bits:
            assert layout.unpack_frames(array.array(code, expected), PAL) == array.array("q", frames)
    assert layout.pack_frames(array.array("i", frames), PAL) == expected
    # A signed buffer's negative value has bits above every layout's; so has a list's value past 64 bits.
    for values in (array.array("q", [expected[0], -1]), [expected[0], 2**64]):
        with pytest.raises(vemtari.BinaryTimecodeError) as error:
            layout.unpack_frames(values, PAL)
        assert (error.value.index, error.value.reason) == (1, Reason.RESERVED_BIT)
    with pytest.raises(ValueError, match="value 1: the frame"):
        layout.pack_frames([0, 2**63], PAL)
    with pytest.raises(ValueError, match="value 1: the frame"):
        layout.pack_frames(array.array("Q", [0, 2**63]), PAL)
    with pytest.raises(TypeError):
        layout.unpack_frames(array.array("d", [0.0]), PAL)
    with pytest.raises(TypeError):
        layout.unpack_frames(memoryview(expected)[::2], PAL)
    with pytest.raises(TypeError):
        layout.pack_frames([0, "1"], PAL)
    with pytest.raises(TypeError):
        layout.pack_labels([Label(), 0], PAL)
    assert layout.unpack_frames([], PAL) == array.array("q") and layout.pack_frames([], PAL) == array.array("Q")


@pytest.mark.parametrize("layout", [layout for layout in LAYOUTS if layout.value_type is bytes], ids=str)
def test_bulk_calls_of_a_layout_of_bytes_take_values_end_to_end(layout):
    size = layout.bits // 8
    packed = layout.pack_frames(range(100), PAL)
    assert len(packed) == 100 * size
    assert layout.unpack_frames(packed, PAL) == array.array("q", range(100))
    with pytest.raises(ValueError, match=f"{size} bytes each"):
        layout.unpack_frames(packed[:-1], PAL)
    with pytest.raises(ValueError, match="value 1:"):
        layout.unpack_frames([packed[:size], packed[:size - 1]], PAL)
    with pytest.raises(TypeError):
        layout.unpack_frames([packed[:size], 0], PAL)
    with pytest.raises(TypeError):
        layout.unpack_frames(array.array("Q", [0]), PAL)
    assert layout.pack_frames([], PAL) == b"" and layout.unpack_labels(b"", PAL) == []


def test_bulk_calls_release_the_gil():
    # While one thread unpacks, another wakes every millisecond: it is seen awake all through
    # the calls, where calls holding the GIL would let it wake only between them.
    layout, frames = Layout.find("st12"), array.array("q", range(3_000_000))
    values = layout.pack_frames(frames, PAL)
    ticks, span = [], []

    def work():
        start = time.perf_counter()
        for _ in range(4):
            layout.unpack_frames(values, PAL)
        span.extend((start, time.perf_counter()))

    worker = threading.Thread(target=work)
    worker.start()
    while worker.is_alive():
        time.sleep(0.001)
        ticks.append(time.perf_counter())
    worker.join()
    start, end = span
    middle = [t for t in ticks if start + (end - start) / 4 < t < end - (end - start) / 4]
    assert len(middle) > 25, (len(middle), end - start)


def test_threads_packing_at_once_agree_with_one():
    frames = array.array("q", range(0, 2589408, 3))
    expected = {layout.name: layout.pack_frames(frames, DF) for layout in LAYOUTS}
    results = {}

    def work(index):
        results[index] = all(layout.unpack_frames(layout.pack_frames(frames, DF), DF) == frames
                             and layout.pack_frames(frames, DF) == expected[layout.name] for layout in LAYOUTS)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(6)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == {i: True for i in range(6)}


# The bulk calls share chunks of this many values between two threads: sizes about their
# ends, and bad values where either thread meets them.
CHUNK = 65536
SHARED_SIZES = [0, 1, CHUNK - 1, CHUNK, CHUNK + 1, 3 * CHUNK + 5]
SHARED_BAD = [[-1], [CHUNK - 1, -1], [3, CHUNK, -2], [CHUNK + 1, 2 * CHUNK]]


def each(call, values, fmt):
    """outcome of call for each value, called once for each distinct value."""
    seen = {}
    return [seen[v] if v in seen else seen.setdefault(v, outcome(call, v, fmt)) for v in values]


def shared_frames(fmt, size, step=1):
    """size frames of 997 distinct ones (a prime: no two chunks start alike), multiples of step."""
    pool = range(0, fmt.labels_per_day - step, (fmt.labels_per_day // 997) // step * step)
    return [pool[i % 997] for i in range(size)]


@pytest.mark.parametrize("size", SHARED_SIZES)
@pytest.mark.parametrize("layout", LAYOUTS, ids=str)
def test_bulk_calls_over_two_threads_are_the_single_calls(layout, size):
    frames = shared_frames(DF, size)
    singles = {f: layout.pack_frame(f, DF) for f in set(frames)}
    packed = layout.pack_frames(array.array("q", frames), DF)
    assert packed == joined(layout, [singles[f] for f in frames])
    assert layout.unpack_frames(packed, DF) == array.array("q", frames)


@pytest.mark.parametrize("bad", SHARED_BAD, ids=str)
@pytest.mark.parametrize("layout", LAYOUTS, ids=str)
def test_bulk_calls_over_two_threads_refuse_the_first_bad_value(layout, bad):
    size = 3 * CHUNK + 5
    first = min(i % size for i in bad)
    good = shared_frames(FIFTY, size, step=2)  # the first of a frame pair, which LTC holds
    frames = array.array("Q", good)
    for i in bad:
        frames[i] = 2**63
    with pytest.raises(ValueError, match=f"^value {first}: the frame {2**63} is beyond 64 bits"):
        layout.pack_frames(frames, FIFTY)
    # a frame the layout does not hold (LTC's second frame of a pair); every layout holds the others
    frames = array.array("q", good)
    for i in bad:
        frames[i] += 1
    singles = each(layout.pack_frame, frames, FIFTY)
    assert (singles[first][0] == "error") == (layout.name == "ltc")
    expect_bulk(lambda: layout.pack_frames(frames, FIFTY), singles)
    # values that are no label
    values = [o[1] for o in each(layout.pack_frame, good, FIFTY)]
    for i in bad:
        values[i] = (1 << 64) - 1 if layout.value_type is int else b"\xff" * len(values[i])
    singles = each(layout.unpack, values, FIFTY)
    assert singles[first][0] == "error"
    expect_bulk(lambda: layout.unpack_frames(joined(layout, values), FIFTY), singles)


# ---------------------------------------------------------------------------------------
# vemtari.convert and the command line

def forms(layout, fmt):
    return [f"{name}:{fmt.name}" for name in (layout.name,) + layout.other_names]


CONVERT_FITS = [(layout, fmt) for layout, fmt in FITS if fmt.name and vemtari.TimecodeFormat.find(fmt.name) == fmt]


@pytest.mark.parametrize("layout, fmt", CONVERT_FITS, ids=ids(CONVERT_FITS))
def test_convert_writes_and_reads_every_binary_form(layout, fmt):
    day = fmt.labels_per_day
    frames = [f for f in sorted({0, 1, fmt.labels_per_second - 1, 1800, 17982, day // 3, day - 1})
              if held(layout, fmt, f)]
    texts = fmt.format_frames(frames)
    values = [text_of(layout, layout.pack_frame(frame, fmt)) for frame in frames]
    for form in forms(layout, fmt):
        assert vemtari.convert(texts, fmt.name, form) == values
        assert vemtari.convert(values, form, fmt.name) == texts
        assert vemtari.convert([v.upper() for v in values], form, fmt.name) == texts


def test_convert_names_every_form_of_the_table():
    # A form the table does not hold is refused, with the table's names in the message.
    with pytest.raises(vemtari.ModeError) as error:
        vemtari.convert("0", "xyz:25", "25")
    for layout in LAYOUTS:
        assert f"{layout.name}:" in str(error.value)


MODE_MISFITS = [(layout, fmt) for layout, fmt in MISFITS
                if fmt.form == vemtari.TimecodeForm.TIMECODE and fmt.name and not fmt.counts_callers_rate
                and vemtari.TimecodeFormat.find(fmt.name) == fmt]


@pytest.mark.parametrize("layout, fmt", MODE_MISFITS, ids=ids(MODE_MISFITS))
def test_convert_refuses_a_form_whose_layout_cannot_hold_the_mode(layout, fmt):
    with pytest.raises(vemtari.ModeError) as error:
        vemtari.convert("0", "frames@25", f"{layout.name}:{fmt.name}")
    assert layout.fit(fmt).reason in str(error.value)


def sample_labels(layout, fmt, count, seed):
    """Labels of fmt with random parts among those the layout holds there."""
    rng = random.Random(seed)
    parts = layout.fit(fmt).parts
    labels = []
    while len(labels) < count:
        frame = rng.randrange(fmt.labels_per_day)
        if not held(layout, fmt, frame):
            continue
        label = Label.at_frame(frame, fmt)
        labels.append(label.replace(
            color_frame=Part.COLOR_FRAME in parts and rng.random() < 0.5,
            field=Part.FIELD in parts and rng.random() < 0.5,
            binary_group_flags=rng.randrange(8) if Part.BINARY_GROUP_FLAGS in parts else 0,
            user_bits=rng.getrandbits(32) if Part.USER_BITS in parts else 0))
    return labels


@needs_tool
@pytest.mark.parametrize("layout, fmt", SAMPLE_FITS, ids=ids(SAMPLE_FITS))
def test_the_command_line_shows_the_label_of_each_value(layout, fmt):
    form = f"{layout.name}:{fmt.name}"
    for label in sample_labels(layout, fmt, 4, fit_id((layout, fmt))):
        value = layout.pack(label, fmt)
        tool = subprocess.run([TOOL, "show", "--json", "--from", form, "--", text_of(layout, value)],
                              capture_output=True, text=True)
        assert tool.returncode == 0, tool.stderr
        shown = json.loads(tool.stdout)
        back = layout.unpack(value, fmt)
        flags = back.binary_group_flags
        assert (shown["hours"], shown["minutes"], shown["seconds"], shown["frames"]) == (
            back.hours, back.minutes, back.seconds, back.frames)
        assert (shown["drop_frame"], shown["color_frame"], shown[layout.field_name or "field"]) == (
            back.drop_frame, back.color_frame, back.field)
        assert [shown["bgf0"], shown["bgf1"], shown["bgf2"]] == [bool(flags & f) for f in vemtari.BinaryGroupFlag]
        assert int(shown["user_bits"], 16) == back.user_bits and shown["frame"] == back.frame(fmt)


@needs_tool
@pytest.mark.parametrize("layout, fmt", SAMPLE_FITS, ids=ids(SAMPLE_FITS))
def test_the_command_line_writes_the_values_python_packs(layout, fmt):
    parts = layout.fit(fmt).parts
    frames = [f for f in sorted(random.Random(fit_id((layout, fmt))).sample(range(fmt.labels_per_day), 200))
              if held(layout, fmt, f)]
    user = 0x9ABCDEF1 if Part.USER_BITS in parts else 0
    color = Part.COLOR_FRAME in parts
    args = [TOOL, "convert", "--from", fmt.name, "--to", f"{layout.name}:{fmt.name}"]
    args += (["--user-bits", f"{user:x}"] if user else []) + (["--color-frame"] if color else [])
    tool = subprocess.run(args, input="\n".join(fmt.format_frames(frames)) + "\n", capture_output=True, text=True)
    assert tool.returncode == 0, tool.stderr
    labels = [Label.at_frame(f, fmt).replace(user_bits=user, color_frame=color) for f in frames]
    packed = layout.pack_labels(labels, fmt)
    size = layout.bits // 8
    values = list(packed) if layout.value_type is int else [packed[i:i + size] for i in range(0, len(packed), size)]
    assert tool.stdout.splitlines() == [text_of(layout, v) for v in values]
