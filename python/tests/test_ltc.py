"""LTC audio: what LtcEncoder writes, LtcDecoder reads back (labels, user bits, flags and
sample positions), in every sample format, however the samples are cut into calls, from
any channel, in reverse, and from two threads at once; and what both refuse."""

import array
import copy
import math
import pickle
import random
import threading
from fractions import Fraction

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import vemtari

SampleFormat = vemtari.SampleFormat
# The array type code whose items are each format's samples (None: bytes only).
ITEM_CODES = {SampleFormat.U8: "B", SampleFormat.S16: "h", SampleFormat.S24: None, SampleFormat.S32: "i",
              SampleFormat.F32: "f"}
SAMPLE_BYTES = {SampleFormat.U8: 1, SampleFormat.S16: 2, SampleFormat.S24: 3, SampleFormat.S32: 4,
                SampleFormat.F32: 4}


def fmt(name):
    return vemtari.TimecodeFormat.find(name)


def frame_start(k, sample_rate, timecode_format):
    """The first sample of LTC frame k, by its definition: ceil(k x sample rate / frame rate)."""
    return math.ceil(Fraction(k * sample_rate) / timecode_format.rate.to_fraction())


def encode(timecode_format, start, frames, **options):
    encoder = vemtari.LtcEncoder(timecode_format, start, **options)
    return encoder, encoder.write(encoder.samples_for_frames(frames))


def reversed_samples(pcm, frame_bytes):
    return b"".join(pcm[i:i + frame_bytes] for i in range(len(pcm) - frame_bytes, -1, -frame_bytes))


def test_the_sample_formats_are_the_librarys_short_names():
    assert [f.name for f in SampleFormat] == ["U8", "S16", "S24", "S32", "F32"]
    for member in SampleFormat:  # each name selects its format
        encoder = vemtari.LtcEncoder(fmt("25"), 0, sample_format=member.name.lower())
        assert encoder.sample_format is member and len(encoder.write(10)) == 10 * SAMPLE_BYTES[member]


# ---------------------------------------------------------------------------------------
# Round trips

ROUND_TRIPS = [  # (format, start label, sample rate)
    ("25", "10:00:00:00", 48000),
    ("29.97df", "00;09;59;28", 48000),  # across a minute that drops no labels and one that does
    ("29.97df", "23;59;59;27", 44100),  # across midnight: labels wrap
    ("24", "01:00:00:00", 96000),
    ("30", "00:00:59:25", 8000),
    ("23.976", "00:00:00:00", 192000),
]


@pytest.mark.parametrize("sample_format", list(SampleFormat), ids=lambda f: f.name)
@pytest.mark.parametrize("name, start, sample_rate", ROUND_TRIPS)
def test_what_is_encoded_decodes_to_the_same_labels_at_the_same_samples(name, start, sample_rate, sample_format):
    df = fmt(name)
    options = dict(sample_rate=sample_rate, sample_format=sample_format)
    encoder, pcm = encode(df, start, 12, color_frame=True, user_bits=0x87654321,
                          binary_group_flags=vemtari.BinaryGroupFlag.BGF2, **options)
    first = df.read(start).frame
    decoder = vemtari.LtcDecoder(df, **options)
    frames = decoder.decode(pcm)
    # The last frame's sync word is closed only by the next frame's first edge, or the end.
    assert len(frames) == 11
    frames += decoder.decode(b"", final=True)
    assert len(frames) == 12 and frames[-1].last_sample == len(pcm) // SAMPLE_BYTES[sample_format] - 1
    for k, frame in enumerate(frames):
        assert frame.frame == vemtari.BinaryTimecodeLabel.at_frame(first + k, df).frame(df)  # within a day
        label = vemtari.BinaryTimecodeLabel.at_frame(frame.frame, df).replace(
            color_frame=True, user_bits=0x87654321, binary_group_flags=vemtari.BinaryGroupFlag.BGF2)
        assert frame.label.replace(field=False) == label
        assert encoder.frame_start_sample(k) == frame_start(k, sample_rate, df)
        # The decoder places each frame at its first edge's interpolated crossing: exact.
        assert frame.first_sample == encoder.frame_start_sample(k)
        assert frame.last_sample == encoder.frame_start_sample(k + 1) - 1
        assert abs(frame.samples_per_frame - (frame.last_sample - frame.first_sample + 1)) < 1
        assert not frame.reverse
        assert vemtari.BinaryTimecodeLayout.find("ltc").unpack(frame.bits, df) == frame.label


@pytest.mark.parametrize("sample_format", list(SampleFormat), ids=lambda f: f.name)
def test_samples_read_the_same_from_bytes_and_from_an_array_of_their_items(sample_format):
    df = fmt("25")
    _, pcm = encode(df, 0, 5, sample_format=sample_format, channels=2, channel=1)
    decoder = vemtari.LtcDecoder(df, sample_format=sample_format, channels=2, channel=1)
    from_bytes = decoder.decode(pcm)
    assert [f.frame for f in from_bytes] == [0, 1, 2, 3]
    views = [bytearray(pcm), memoryview(pcm), array.array("B", pcm)]
    code = ITEM_CODES[sample_format]
    if code:
        views.append(array.array(code, pcm))
        views.append(memoryview(pcm).cast(code))
    for view in views:
        decoder.reset()
        assert decoder.decode(view) == from_bytes, type(view)


def test_the_encoder_continues_the_signal_across_calls_and_counts_its_frames():
    df = fmt("29.97df")
    encoder = vemtari.LtcEncoder(df, 107892, sample_rate=48000)
    assert (encoder.frame_index, encoder.frame, encoder.label) == (0, 107892, vemtari.BinaryTimecodeLabel.at_frame(
        107892, df))
    assert encoder.samples_for_frames(0) == encoder.samples_for_frames(-5) == 0
    _, whole = encode(df, 107892, 30)
    pieces, rng, total = [], random.Random(7), len(whole) // 2
    while encoder.position < total:
        pieces.append(encoder.write(min(rng.randrange(1, 3000), total - encoder.position)))
        k = encoder.frame_index
        assert encoder.frame_start_sample(k) <= encoder.position < encoder.frame_start_sample(k + 1)
        assert encoder.frame == 107892 + k
    assert b"".join(pieces) == whole
    # At a frame start, one frame is a whole frame.
    assert (encoder.position, encoder.frame_index) == (encoder.frame_start_sample(30), 30)
    assert encoder.samples_for_frames(1) == encoder.frame_start_sample(31) - encoder.position


def test_a_start_label_is_its_frame():
    df = fmt("29.97df")
    by_label, by_frame = vemtari.LtcEncoder(df, "01;00;00;00"), vemtari.LtcEncoder(df, 107892)
    assert by_label.frame == by_frame.frame == 107892 and by_label.write(5000) == by_frame.write(5000)
    with pytest.raises(vemtari.TimecodeError):
        vemtari.LtcEncoder(df, "00;01;00;00")  # a dropped label


@settings(max_examples=25, deadline=None)
@given(cuts=st.lists(st.integers(1, 4000), min_size=1, max_size=40), data=st.data())
def test_decoding_in_chunks_finds_what_one_call_finds(cuts, data):
    sample_format = data.draw(st.sampled_from(list(SampleFormat)))
    df, frame_bytes = fmt("25"), SAMPLE_BYTES[sample_format]
    _, pcm = encode(df, 1000, 20, sample_format=sample_format)
    whole = vemtari.LtcDecoder(df, sample_format=sample_format).decode(pcm)
    decoder, found, at = vemtari.LtcDecoder(df, sample_format=sample_format), [], 0
    for cut in cuts * (len(pcm) // (frame_bytes * sum(cuts)) + 1):
        found += decoder.decode(pcm[at:at + cut * frame_bytes])
        at += cut * frame_bytes
    assert at >= len(pcm) and found == whole and decoder.position == len(pcm) // frame_bytes


def test_played_backwards_it_reads_the_same_frames_in_reverse():
    df = fmt("25")
    encoder, pcm = encode(df, 500, 12)
    n = len(pcm) // 2
    decoder = vemtari.LtcDecoder(df)
    frames = decoder.decode(reversed_samples(pcm, 2))
    forward = vemtari.LtcDecoder(df).decode(pcm, final=True)
    # The first frame played (the last written) opens just before the first sample, which
    # stands for its edge; the last is closed by the end of the signal only.
    assert [f.frame for f in frames] == list(range(511, 500, -1)) and all(f.reverse for f in frames)
    frames += decoder.decode(b"", final=True)
    assert [f.frame for f in frames] == list(range(511, 499, -1)) and all(f.reverse for f in frames)
    for frame in frames:
        k = frame.frame - 500
        assert (frame.bits, frame.label) == (forward[k].bits, forward[k].label)
        # An edge at time t of the signal is at n - 1 - t played backwards, the first frame
        # from the first sample, the last to the last.
        assert (frame.first_sample, frame.last_sample) == (max(0, n - 1 - encoder.frame_start_sample(k + 1)),
                                                           n - 2 - encoder.frame_start_sample(k) if k else n - 1)


# ---------------------------------------------------------------------------------------
# Channels

def test_the_encoder_writes_its_channel_only_and_the_decoder_reads_its_channel():
    df = fmt("25")
    encoder = vemtari.LtcEncoder(df, 0, channels=3, channel=1)
    samples = array.array("h", [1234, 0, -4321]) * encoder.samples_for_frames(6)
    assert encoder.write_into(samples) == len(samples) // 3 == encoder.position
    assert set(samples[0::3]) == {1234} and set(samples[2::3]) == {-4321} and len(set(samples[1::3])) > 2
    assert [f.frame for f in vemtari.LtcDecoder(df, channels=3, channel=1).decode(samples)] == [0, 1, 2, 3, 4]
    for other in (0, 2):
        assert vemtari.LtcDecoder(df, channels=3, channel=other).decode(samples) == []
    # write() leaves the other channels silent: the format's centre.
    for sample_format, silence in ((SampleFormat.U8, 0x80), (SampleFormat.S16, 0)):
        pcm = vemtari.LtcEncoder(df, 0, channels=2, channel=0, sample_format=sample_format).write(100)
        assert set(array.array(ITEM_CODES[sample_format], pcm)[1::2]) == {silence}


# ---------------------------------------------------------------------------------------
# Values

def test_decode_arrays_gives_what_decode_gives():
    df = fmt("29.97df")
    _, pcm = encode(df, 17982, 40, user_bits=0x01020304, channels=2, channel=1)
    one, other = vemtari.LtcDecoder(df, channels=2, channel=1), vemtari.LtcDecoder(df, channels=2, channel=1)
    frames = one.decode(pcm) + one.decode(reversed_samples(pcm, 4))
    arrays = [other.decode_arrays(pcm), other.decode_arrays(reversed_samples(pcm, 4))]
    columns = {name: [v for a in arrays for v in getattr(a, name)] for name in
               ("first_sample", "last_sample", "frame", "samples_per_frame", "reverse", "user_bits", "labels")}
    assert [(a.first_sample.typecode, a.frame.typecode, a.reverse.typecode, a.user_bits.typecode) for a in arrays] \
        == [("Q", "q", "b", "I")] * 2
    assert sum(map(len, arrays)) == len(frames) and any(f.reverse for f in frames)
    assert columns == {
        "first_sample": [f.first_sample for f in frames], "last_sample": [f.last_sample for f in frames],
        "frame": [f.frame for f in frames], "samples_per_frame": [f.samples_per_frame for f in frames],
        "reverse": [int(f.reverse) for f in frames], "user_bits": [f.label.user_bits for f in frames],
        "labels": [f.label for f in frames]}
    assert (one.dropped, one.overflowed, one.position) == (other.dropped, other.overflowed, other.position)
    assert len(other.decode_arrays(b"")) == 0


def test_a_decoded_frame_is_an_immutable_value_that_pickles():
    df = fmt("25")
    _, pcm = encode(df, 0, 3)
    first, second = vemtari.LtcDecoder(df).decode(pcm)
    again = vemtari.LtcDecoder(df).decode(pcm)[0]
    assert first == again and hash(first) == hash(again) and first != second
    assert len({first, again, second}) == 2
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        assert pickle.loads(pickle.dumps(second, protocol)) == second
    assert repr(first).startswith("vemtari.LtcDecodedFrame(frame=0, label=vemtari.BinaryTimecodeLabel(0, 0, 0, 0")
    with pytest.raises(AttributeError):
        first.frame = 5
    with pytest.raises(TypeError):
        vemtari.LtcDecodedFrame()


def test_reset_forgets_the_signal_and_the_counts():
    df = fmt("25")
    _, pcm = encode(df, 0, 6)
    decoder = vemtari.LtcDecoder(df)
    first = decoder.decode(pcm)
    decoder.decode(pcm[: len(pcm) // 3])  # a jump back: frames missing where the sync was due
    decoder.reset()
    assert (decoder.dropped, decoder.overflowed, decoder.position) == (0, 0, 0) and decoder.decode(pcm) == first


# ---------------------------------------------------------------------------------------
# Refusals

REFUSED = [  # (arguments, reason)
    (dict(format="60"), "FORMAT_NOT_HELD"),
    (dict(format="frames"), "FORMAT_NOT_HELD"),
    (dict(sample_rate=7999), "SAMPLE_RATE"),
    (dict(sample_rate=384001), "SAMPLE_RATE"),
    (dict(sample_rate=-48000), "SAMPLE_RATE"),
    (dict(sample_rate=2**40), "SAMPLE_RATE"),
    (dict(channels=0), "LAYOUT"),
    (dict(channels=2, channel=2), "LAYOUT"),
    (dict(channels=2**16), "LAYOUT"),
    (dict(sample_format=5), "LAYOUT"),
    (dict(sample_format="s8"), "LAYOUT"),
    (dict(rise_time=101e-6), "RISE_TIME"),
    (dict(rise_time=-1e-6), "RISE_TIME"),
    (dict(rise_time=float("nan")), "RISE_TIME"),
    (dict(level=0.5), "LEVEL"),
    (dict(level=-97.0), "LEVEL"),
    (dict(level=float("-inf")), "LEVEL"),
    (dict(binary_group_flags=8), "BINARY_GROUP_FLAGS"),
    (dict(binary_group_flags=-1), "BINARY_GROUP_FLAGS"),
]
DECODER_ARGUMENTS = {"sample_rate", "channels", "channel", "sample_format"}


@pytest.mark.parametrize("arguments, reason", REFUSED, ids=lambda v: str(v))
def test_the_factories_refuse_with_the_librarys_reason(arguments, reason):
    arguments = dict(arguments)
    timecode_format = fmt(arguments.pop("format", "25"))
    makers = [lambda: vemtari.LtcEncoder(timecode_format, 0, **arguments)]
    if set(arguments) <= DECODER_ARGUMENTS:
        makers.append(lambda: vemtari.LtcDecoder(timecode_format, **arguments))
    for make in makers:
        with pytest.raises(vemtari.LtcError) as error:
            make()
        assert isinstance(error.value, ValueError) and error.value.reason == vemtari.LtcErrorReason[reason]
        named = next(iter(arguments), "format")
        assert f"{named}=" in str(error.value)


def test_the_limits_themselves_are_taken():
    df = fmt("25")
    for arguments in (dict(sample_rate=8000), dict(sample_rate=384000), dict(rise_time=0.0), dict(rise_time=100e-6),
                      dict(level=0.0), dict(level=-96.0), dict(binary_group_flags=7), dict(channels=65535,
                                                                                           channel=65534)):
        assert vemtari.LtcEncoder(df, 0, **arguments).write(1)


BAD_BUFFERS = [  # (sample format, channels, buffer, error)
    (SampleFormat.S32, 1, array.array("h", [0] * 8), TypeError),  # items of another size
    (SampleFormat.F32, 1, array.array("i", [0] * 8), TypeError),  # the right size, another type
    (SampleFormat.S16, 1, array.array("H", [0] * 8), TypeError),  # unsigned
    (SampleFormat.S24, 1, array.array("i", [0] * 8), TypeError),  # 24 bits come as bytes only
    (SampleFormat.S16, 1, b"\x00" * 7, ValueError),  # half a sample
    (SampleFormat.S16, 2, array.array("h", [0] * 7), ValueError),  # half a sample frame
    (SampleFormat.S24, 1, b"\x00" * 10, ValueError),
    (SampleFormat.S16, 1, memoryview(array.array("h", range(8)))[::2], TypeError),  # strided
    (SampleFormat.S16, 1, "0000", TypeError),
    (SampleFormat.S16, 1, [0, 1, 2], TypeError),
    (SampleFormat.S16, 1, None, TypeError),
]


@pytest.mark.parametrize("sample_format, channels, buffer, error", BAD_BUFFERS)
def test_buffers_of_other_samples_are_refused(sample_format, channels, buffer, error):
    decoder = vemtari.LtcDecoder(fmt("25"), sample_format=sample_format, channels=channels)
    encoder = vemtari.LtcEncoder(fmt("25"), 0, sample_format=sample_format, channels=channels)
    with pytest.raises(error):
        decoder.decode(buffer)
    with pytest.raises(error):
        decoder.decode_arrays(buffer)
    with pytest.raises(error):
        encoder.write_into(bytearray(buffer) if isinstance(buffer, bytes) else buffer)
    assert decoder.position == encoder.position == 0


def test_the_encoder_writes_into_writable_buffers_only():
    encoder = vemtari.LtcEncoder(fmt("25"), 0)
    for read_only in (b"\x00" * 8, memoryview(bytearray(8)).toreadonly()):
        with pytest.raises(TypeError):
            encoder.write_into(read_only)
    for count in (-1, 2**63, 1.5, "3"):
        with pytest.raises((TypeError, ValueError)):
            encoder.write(count)
    with pytest.raises(ValueError):
        encoder.frame_start_sample(-1)
    assert encoder.position == 0 and encoder.write(0) == b""


# ---------------------------------------------------------------------------------------
# Threads

def test_two_decoders_in_two_threads_read_what_each_reads_alone():
    streams = [(fmt("25"), 0, SampleFormat.S16), (fmt("29.97df"), 107892, SampleFormat.F32)]
    pcms = [encode(f, start, 200, sample_format=s)[1] for f, start, s in streams]
    alone = [vemtari.LtcDecoder(f, sample_format=s).decode(pcm) for (f, _, s), pcm in zip(streams, pcms)]
    found = [[], []]

    def run(index):
        timecode_format, _, sample_format = streams[index]
        decoder = vemtari.LtcDecoder(timecode_format, sample_format=sample_format)
        step = 4 * 1001
        for at in range(0, len(pcms[index]), step):
            found[index] += decoder.decode(pcms[index][at:at + step])

    threads = [threading.Thread(target=run, args=(i,)) for i in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert found == alone and len(alone[0]) == len(alone[1]) == 199


def test_one_decoder_shared_by_two_threads_takes_the_calls_in_turn():
    df = fmt("25")
    _, pcm = encode(df, 0, 50)
    decoder, found = vemtari.LtcDecoder(df), []

    def run():
        for _ in range(20):
            found.extend(decoder.decode(pcm))

    threads = [threading.Thread(target=run) for _ in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    # Each call read the whole of pcm: the stream is 40 copies end to end.
    assert decoder.position == 40 * (len(pcm) // 2)
    assert len(found) == 40 * 50 - 1 - decoder.dropped


def test_a_copy_continues_from_the_same_place_and_the_objects_refuse_pickling():
    df = fmt("25")
    encoder = vemtari.LtcEncoder(df, 0)
    head = encoder.write(3000)
    twin = copy.copy(encoder)
    assert copy.deepcopy(encoder).write(5000) == twin.write(5000) == encoder.write(5000)
    decoder = vemtari.LtcDecoder(df)
    decoder.decode(head)
    split = copy.copy(decoder)
    assert split.position == decoder.position == 3000
    assert split.decode(twin.write(9000)) == decoder.decode(encoder.write(9000)) != []
    for value in (encoder, decoder, decoder.decode_arrays(b"")):
        for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
            with pytest.raises(TypeError):
                pickle.dumps(value, protocol)
