"""The bulk calls: each value comes out as the single-value call gives it, or is refused as
that call refuses it, with the value's index; one bytes of labels reads back; convert's
errors say which value and where."""

import array
import sys
import threading

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import vemtari
from conftest import completed_formats

FORMATS = completed_formats()
LINEAR = [f.with_days(vemtari.TimecodeDays.LINEAR) for f in FORMATS if f.form == vemtari.TimecodeForm.TIMECODE]
DF = vemtari.TimecodeFormat.find("29.97df")
INT64 = (-2**63, 2**63 - 1)
CHUNK = 65536  # the bulk calls' chunk: lists longer than two cross chunk boundaries
SEPARATORS = [b"\n", b"\r\n", b",", b"\t", b"\0", b" | "]


def fits(fmt, frame):
    """Whether the start of frame, in ticks, fits 64 bits."""
    return INT64[0] <= frame * fmt.ticks_per_frame <= INT64[1]


def largest_frame(fmt):
    return INT64[1] // fmt.ticks_per_frame


def single_label(fmt, frame, flags=0):
    return fmt.format(vemtari.TickTime.from_frames(frame, fmt.rate), flags)


def frames_of(fmt):
    """Frame numbers whose starts fit ticks, the ends of the range included."""
    most = largest_frame(fmt)
    return st.one_of(st.integers(-most, most), st.sampled_from([0, most, -most, -most - 1]).filter(
        lambda f: fits(fmt, f)))


def outcome(call):
    """What call gives, or what a caller sees of the TimecodeError it raises."""
    try:
        return ("gives", call())
    except vemtari.TimecodeError as e:
        return ("refuses", e.reason, e.position, e.text, e.index)


def refusal(call):
    """The refusal of call, without its index."""
    result = outcome(call)
    assert result[0] == "refuses", result
    return result[:4]


# ---------------------------------------------------------------------------------------
# What comes out: the single-value call's result for each value

FLAGS = [0, vemtari.TimecodeFlag.SHOW_SIGN, vemtari.TimecodeFlag.NO_LEADING_ZEROS, vemtari.TimecodeFlag.OMIT_HOURS]


@settings(max_examples=500)
@given(fmt=st.sampled_from(FORMATS + LINEAR), data=st.data())
def test_bulk_writing_gives_what_format_gives(fmt, data):
    frames = data.draw(st.lists(frames_of(fmt), max_size=20))
    flags = data.draw(st.sampled_from(FLAGS))
    expected = [single_label(fmt, f, flags) for f in frames]
    assert fmt.format_frames(frames, flags) == expected
    assert fmt.format_frames(array.array("q", frames), flags) == expected
    ticks = [f * fmt.ticks_per_frame for f in frames]
    assert fmt.format_ticks(ticks, flags) == expected
    separator = data.draw(st.sampled_from(SEPARATORS))
    written = b"".join(label.encode("ascii") + separator for label in expected)
    assert fmt.write_frames(frames, flags, separator=separator) == written
    assert fmt.write_ticks(array.array("q", ticks), flags, separator=separator) == written


# Text the readers may meet: labels, near-labels and junk, non-ASCII included.
TEXTS = st.text(alphabet="0123456789:;.+- x\u00e9\u20ac", max_size=16)


@settings(max_examples=500)
@given(fmt=st.sampled_from(FORMATS + LINEAR), data=st.data())
def test_bulk_reading_gives_what_read_gives(fmt, data):
    labels = [single_label(fmt, f) for f in data.draw(st.lists(frames_of(fmt), max_size=8))]
    texts = data.draw(st.lists(st.one_of(TEXTS, st.sampled_from(labels or ["0"])), max_size=8))
    lenient = data.draw(st.booleans())
    # each text as read reads it, up to the first it refuses: the bulk call refuses that one
    results = []
    for index, text in enumerate(texts):
        single = outcome(lambda: fmt.read(text, lenient=lenient))
        if single[0] == "refuses":
            frames = ticks = single[:4] + (index,)
            break
        results.append(single[1])
    else:
        frames = ("gives", [r.frame for r in results])
        ticks = ("gives", [r.time.ticks for r in results])
    for given_texts in (texts, tuple(texts), iter(texts)):
        assert outcome(lambda: list(fmt.read_frames(given_texts, lenient=lenient))) == frames
    assert outcome(lambda: list(fmt.read_ticks(texts, lenient=lenient))) == ticks
    # the same texts as the records of one buffer
    buffer = b"".join(t.encode() + b"\n" for t in texts)
    assert outcome(lambda: list(fmt.read_frames(buffer, lenient=lenient))) == frames


# ---------------------------------------------------------------------------------------
# Refusals: the first bad value, wherever it is, with its index


def with_bad_value(data, good, bad, sizes=(1, 5, 2 * CHUNK + 3)):
    """A list of good values (long enough, sometimes, to span chunks) with bad ones from a
    random place on: that place is what a refusal names."""
    size = data.draw(st.sampled_from(sizes))
    values = [good] * size
    index = data.draw(st.integers(0, size - 1))
    values[index] = bad
    if index + 1 < size:
        values[data.draw(st.integers(index + 1, size - 1))] = bad  # a later one is not named
    return values, index


@pytest.mark.parametrize("fmt", [DF, vemtari.TimecodeFormat.find("frames@25"), LINEAR[0]], ids=str)
@settings(max_examples=25)
@given(data=st.data())
def test_every_writing_call_refuses_a_frame_beyond_ticks_with_its_index(fmt, data):
    most = largest_frame(fmt)
    bad_frame = data.draw(st.sampled_from([most + 1, -most - 2, 2**40, 2**62, INT64[1]]))
    assert not fits(fmt, bad_frame)
    frames, index = with_bad_value(data, 1, bad_frame)
    for call in (fmt.format_frames, fmt.write_frames):
        for values in (frames, array.array("q", frames)):
            with pytest.raises(vemtari.TimecodeError) as error:
                call(values)
            e = error.value
            assert (e.index, e.reason, e.position, e.text) == (index, vemtari.TimecodeErrorReason.TOO_LARGE, None,
                                                              str(bad_frame))
            assert str(e).startswith(f"index {index}: ")
    # the single-value calls refuse nothing in range: the last frame that fits is written
    assert fmt.format_frames([most]) == [single_label(fmt, most)]


@settings(max_examples=25)
@given(data=st.data())
def test_every_writing_call_refuses_numbers_beyond_64_bits_with_their_index(data):
    bad = data.draw(st.sampled_from([2**63, 2**64 + 5, -2**63 - 1, 10**30]))
    values, index = with_bad_value(data, 7, bad)
    unsigned = [v if v >= 0 else 0 for v in values]  # an unsigned buffer past int64
    calls = [DF.format_frames, DF.format_ticks, DF.write_frames, DF.write_ticks]
    for call in calls:
        inputs = [values] + ([array.array("Q", unsigned)] if 2**63 <= bad < 2**64 else [])
        for given_values in inputs:
            with pytest.raises(vemtari.TimecodeError) as error:
                call(given_values)
            e = error.value
            assert (e.index, e.reason, e.text) == (index, vemtari.TimecodeErrorReason.TOO_LARGE, str(bad))


@settings(max_examples=25)
@given(data=st.data(), bad=st.sampled_from(["00;01;00;01", "00:00:00:0\u00e9", "", "24;00;00;00", "x"]))
def test_every_reading_call_refuses_a_bad_text_with_its_index(data, bad):
    texts, index = with_bad_value(data, "00;00;01;00", bad)
    expected = refusal(lambda: DF.read(bad)) + (index,)
    buffer = "".join(t + "\n" for t in texts).encode()
    for call in (DF.read_frames, DF.read_ticks):
        for given_texts in (texts, buffer, bytearray(buffer), memoryview(buffer)):
            assert outcome(lambda: call(given_texts)) == expected


@settings(max_examples=25)
@given(data=st.data())
def test_convert_of_a_list_names_the_refused_value(data):
    values, index = with_bad_value(data, "00:00:01:00", "00:00:00:30", sizes=(1, 5, 300))
    with pytest.raises(vemtari.ConvertError) as error:
        vemtari.convert(values, "25", "frames@25")
    e = error.value
    assert (e.index, e.text, e.position, e.reason) == (index, "00:00:00:30", 10,
                                                       vemtari.TimecodeErrorReason.FIELD_OUT_OF_RANGE)
    assert str(e).startswith(f"index {index}: ")


@pytest.mark.parametrize("call, values, words", [
    (DF.format_frames, [0, 1.5], "index 1: frames are ints, not float"),
    (DF.write_ticks, [0, 1, "2"], "index 2: ticks are ints, not str"),
    (DF.format_frames, "123", "not one str"),
    (DF.read_frames, ["00;00;00;00", 5], "index 1: texts are str"),
    (DF.read_frames, "00;00;00;00", "not one str"),
    (lambda v: vemtari.convert(v, "25", "ms"), ["00:00:00:00", 2.5], "index 1: "),
])
def test_items_of_the_wrong_type_are_type_errors_with_their_index(call, values, words):
    with pytest.raises(TypeError, match=words):
        call(values)


def test_bad_arguments_are_type_or_value_errors():
    with pytest.raises(TypeError):
        DF.write_frames([1], out=b"")  # out is a bytearray
    with pytest.raises(TypeError):
        DF.write_frames([1], separator="\n")  # separators are bytes
    with pytest.raises(ValueError):
        DF.read_frames(b"00;00;00;00", separator=b"")


def test_a_list_that_shrinks_during_the_call_is_refused():
    frames = [1, 2, 3]

    class Shrinking:
        def __index__(self):
            frames.clear()
            return 0

    frames[1] = Shrinking()
    with pytest.raises(ValueError, match="changed size"):
        DF.format_frames(frames)


# ---------------------------------------------------------------------------------------
# Bytes: what is written reads back


@settings(max_examples=500)
@given(fmt=st.sampled_from(FORMATS + LINEAR), data=st.data())
def test_bytes_read_back_as_the_labels_do(fmt, data):
    frames = data.draw(st.lists(frames_of(fmt), max_size=30))
    separator = data.draw(st.sampled_from(SEPARATORS))
    written = fmt.write_frames(frames, separator=separator)
    expected = fmt.read_frames(fmt.format_frames(frames))
    for buffer in (written, bytearray(written), memoryview(written)):
        assert fmt.read_frames(buffer, separator=separator) == expected
    # the last separator may be left out
    assert fmt.read_frames(written[:len(written) - len(separator)], separator=separator) == expected
    if separator == b"\n":
        assert fmt.read_frames(written.replace(b"\n", b"\r\n")) == expected
    # into a caller's bytearray: its contents replaced, the same bytearray back
    out = bytearray(b"old contents")
    assert fmt.write_frames(frames, separator=separator, out=out) is out and out == written


@given(fmt=st.sampled_from([f for f in FORMATS if f.form == vemtari.TimecodeForm.TIMECODE]), data=st.data())
def test_wrapping_timecode_labels_have_one_width(fmt, data):
    frames = data.draw(st.lists(frames_of(fmt), min_size=1, max_size=30))
    records = fmt.write_frames(frames).split(b"\n")[:-1]
    assert len({len(r) for r in records}) == 1


@pytest.mark.parametrize("fmt", [LINEAR[0], vemtari.TimecodeFormat.find("frames@25")], ids=str)
def test_many_frames_read_back_across_chunks(fmt):
    # labels that widen after many of one width: the bytes grow past their first guess
    frames = list(range(-5, 3 * CHUNK)) + [largest_frame(fmt), 2]
    written = fmt.write_frames(frames)
    assert list(fmt.read_frames(written)) == frames == list(fmt.read_frames(fmt.format_frames(frames)))


@pytest.mark.parametrize("record, text, position", [
    (b"00:00:00:0\xe9", "00:00:00:0\u00e9", 11),   # no UTF-8: a character a byte
    ("00:00:00:2\u00e9".encode(), "00:00:00:2\u00e9", 11),  # UTF-8: its characters
    ("\u20ac0:00:00:00".encode(), "\u20ac0:00:00:00", 1),
])
def test_bytes_that_are_no_label_are_timecode_errors(record, text, position):
    fmt = vemtari.TimecodeFormat.find("25")
    with pytest.raises(vemtari.TimecodeError) as error:
        fmt.read_frames(b"00:00:00:00\n" + record + b"\n")
    e = error.value
    assert (e.index, e.text, e.position, e.reason) == (1, text, position,
                                                       vemtari.TimecodeErrorReason.UNEXPECTED_CHARACTER)
    assert e.text[e.position - 1] != "0" and f"character {position}" in str(e)


# ---------------------------------------------------------------------------------------
# Chunks shared by two threads: the labels of one width written in place, each chunk in
# its place whichever thread writes it, the first refusal by index whichever thread meets it

# None, one, either side of a chunk's end, odd counts over several chunks.
SHARED_SIZES = [0, 1, 2, CHUNK - 1, CHUNK, CHUNK + 1, 2 * CHUNK + 1, 5 * CHUNK + 3]
POOL = 997  # distinct frames repeated: a prime, so that no two chunks start alike


def pattern(frames, size):
    return [frames[i % len(frames)] for i in range(size)]


def written_singly(fmt, frames, flags=0, separator=b"\n"):
    """What write_frames gives, made from format's labels, one call a frame."""
    labels = {f: single_label(fmt, f, flags).encode("ascii") + separator for f in set(frames)}
    return b"".join(labels[f] for f in frames)


def write_calls(fmt, flags=0, separator=b"\n"):
    """write_frames of a list and of an array, into a new bytes and into a used bytearray."""
    def into_bytearray(values):
        out = bytearray(b"x" * 100)
        assert fmt.write_frames(values, flags, separator=separator, out=out) is out
        return bytes(out)
    for make in (list, lambda v: array.array("q", v)):
        yield lambda v, make=make: fmt.write_frames(make(v), flags, separator=separator)
        yield lambda v, make=make: into_bytearray(make(v))


@pytest.mark.parametrize("size", SHARED_SIZES)
@pytest.mark.parametrize("fmt, flags, separator", [
    (DF, 0, b"\n"),
    (vemtari.TimecodeFormat.find("25"), vemtari.TimecodeFlag.OMIT_HOURS, b" | "),
    (vemtari.TimecodeFormat.find("119.88df"), 0, b"\r\n"),
], ids=["29.97df", "25-omit-hours", "119.88df-crlf"])
def test_labels_of_one_width_over_two_threads_are_the_single_calls(fmt, flags, separator, size):
    frames = pattern(range(0, fmt.labels_per_day, fmt.labels_per_day // POOL), size)
    expected = written_singly(fmt, frames, flags, separator)
    for call in write_calls(fmt, flags, separator):
        assert call(frames) == expected


FRAMES25 = vemtari.TimecodeFormat.find("frames@25")


@pytest.mark.parametrize("fmt, narrow, wide, flags", [
    (FRAMES25, range(1000, 1000 + POOL), range(10**6, 10**6 + POOL), 0),
    (LINEAR[0], range(0, 10**6, 10**6 // POOL), [100 * 3600 * LINEAR[0].labels_per_second + 7], 0),
    (DF, [0, 1, 2, 3], [-1, -2], vemtari.TimecodeFlag.SHOW_SIGN),
], ids=["frames", "linear", "29.97df-sign"])
@pytest.mark.parametrize("at", [1, CHUNK - 1, CHUNK + 5, 3 * CHUNK, 4 * CHUNK + 2])
def test_labels_that_change_width_are_written_on_as_they_come(fmt, narrow, wide, flags, at):
    # one width up to index at, another after: where the width changes, the labels in place
    # are kept, and the rest is written as it comes
    size = 4 * CHUNK + 3
    frames = pattern(narrow, at) + pattern(wide, size - at)
    assert len(single_label(fmt, frames[0], flags)) != len(single_label(fmt, frames[-1], flags))
    expected = written_singly(fmt, frames, flags)
    for call in write_calls(fmt, flags):
        assert call(frames) == expected


class Index:
    """An int by its __index__: a list's item that is read with the GIL."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


BEYOND = largest_frame(DF) + 1  # its start leaves 64-bit ticks


@pytest.mark.parametrize("size", [CHUNK + 1, 5 * CHUNK + 3])
@pytest.mark.parametrize("bad", [
    {-1: BEYOND},                                  # in the last chunk
    {CHUNK - 1: BEYOND, -1: BEYOND},               # the end of the first chunk, and the last
    {3: BEYOND, -2: BEYOND, CHUNK: BEYOND},        # in both halves
    {-1: BEYOND, CHUNK + 1: "x"},                  # a list's item of the wrong type first
    {CHUNK - 1: BEYOND, CHUNK + 1: "x"},           # ... and after a frame beyond ticks
    {5: Index(BEYOND), -1: "x"},
], ids=["last", "first-and-last", "both-halves", "type-first", "type-after", "index-item"])
def test_writing_over_two_threads_refuses_the_first_bad_value(size, bad):
    frames = pattern(range(0, 100000, 7), size)
    for index, value in bad.items():
        frames[index % size] = value
    first = min(i % size for i in bad)
    kind = bad[next(i for i in bad if i % size == first)]
    only_lists = any(not isinstance(v, int) for v in bad.values())
    for values in [frames] + ([] if only_lists else [array.array("q", frames)]):
        for call in (DF.write_frames, lambda v: DF.write_frames(v, out=bytearray())):
            if kind == "x":
                with pytest.raises(TypeError, match=f"^index {first}: "):
                    call(values)
                continue
            with pytest.raises(vemtari.TimecodeError) as error:
                call(values)
            assert (error.value.index, error.value.reason) == (first, vemtari.TimecodeErrorReason.TOO_LARGE)


@pytest.mark.parametrize("at", [CHUNK - 3, 2 * CHUNK + 1])
def test_a_refusal_after_a_change_of_width_is_the_first(at):
    # the width changes at index at; a frame beyond ticks just after it and a wrong item in
    # a later chunk: the frame, read again as the labels come, is the first refusal
    frames = pattern(range(1000, 2000), 4 * CHUNK)
    frames[at] = 10**7
    frames[at + 2] = largest_frame(FRAMES25) + 1
    frames[3 * CHUNK + 1] = "x"
    with pytest.raises(vemtari.TimecodeError) as error:
        FRAMES25.write_frames(frames)
    assert (error.value.index, error.value.reason) == (at + 2, vemtari.TimecodeErrorReason.TOO_LARGE)
    del frames[3 * CHUNK + 1]
    frames[at + 2] = 1
    assert FRAMES25.write_frames(frames) == written_singly(FRAMES25, frames)


def test_a_list_and_an_out_changed_by_another_thread_meanwhile_are_no_crash():
    # the items are read with the GIL while the labels are written without it: another
    # thread shortens, lengthens and spoils the list, and tries to resize out, meanwhile
    frames = list(range(6 * CHUNK))
    out = bytearray()
    stop = threading.Event()

    def change():
        while not stop.is_set():
            del frames[-CHUNK:]
            frames.extend(range(CHUNK))
            frames[len(frames) // 2] = "x"
            frames[len(frames) // 2] = 5
            try:  # refused while a call writes into it
                out.extend(b"y")
            except BufferError:
                pass

    switch = sys.getswitchinterval()
    sys.setswitchinterval(1e-5)
    changer = threading.Thread(target=change)
    changer.start()
    try:
        for _ in range(30):
            for call in (lambda: DF.write_frames(frames), lambda: DF.write_frames(frames, out=out)):
                try:
                    written = call()
                except (TypeError, ValueError):
                    continue
                # labels of the items as they were read, each in its place: every record reads
                assert len(DF.read_frames(written)) * len(b"00;00;00;00\n") == len(written)
    finally:
        stop.set()
        changer.join()
        sys.setswitchinterval(switch)
