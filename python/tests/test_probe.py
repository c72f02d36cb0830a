"""Media files' start timecode from Python: vemtari.probe over WAVE files written here and
movies made by ffmpeg (when installed) gives what `vemtari probe --json` gives for the same
files; bytes in memory read as the file does; a time reference is labelled in the format
asked for; refusals carry the library's reason and offset, files that do not open their
OSError; the results are immutable values that pickle."""

import concurrent.futures
import copy
import json
import os
import pathlib
import pickle
import shutil
import struct
import subprocess
from fractions import Fraction

import pytest
from hypothesis import given
from hypothesis import strategies as st

import vemtari

TOOL = os.environ.get("VEMTARI_TOOL")
needs_tool = pytest.mark.skipif(not TOOL, reason="VEMTARI_TOOL names the command-line tool to compare with")
needs_ffmpeg = pytest.mark.skipif(not shutil.which("ffmpeg"), reason="ffmpeg is not installed")

Reason = vemtari.FileTimecodeErrorReason


def chunk(name, payload):
    return name + struct.pack("<I", len(payload)) + payload + (b"\0" if len(payload) % 2 else b"")


def wave(sample_rate=48000, reference=172800000, description=b"sTAKE=3", originator=b"Recorder", channels=2,
         bits=24, data_bytes=600):
    """A RIFF WAVE file of PCM samples; with a bext chunk holding reference (samples since
    midnight) unless it is None."""
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 1, channels, sample_rate, sample_rate * block, block, bits)
    body = b"WAVE" + chunk(b"fmt ", fmt)
    if reference is not None:
        bext = (description.ljust(256, b"\0")[:256] + originator.ljust(32, b"\0")[:32] + b"REF".ljust(32, b"\0")
                + b"2024-01-02" + b"10:11:12" + struct.pack("<QH", reference, 1)).ljust(602, b"\0")
        body += chunk(b"bext", bext)
    body += chunk(b"data", bytes(data_bytes))
    return b"RIFF" + struct.pack("<I", len(body)) + body


@pytest.fixture
def files(tmp_path):
    """Paths of WAVE files (one without a time reference) and, with ffmpeg, of movies."""
    made = {
        "hour.wav": wave(),
        "between.wav": wave(44100, 44100 * 36000 + 1000, b"scene 4, take \"2\"", b"", 1, 16, 8820),
        "odd rate.wav": wave(44056, 44056 * 3600 + 7, b"caf\xe9", b"\xff\xfe"),
        "plain.wav": wave(reference=None),
    }
    paths = []
    for name, data in made.items():
        (tmp_path / name).write_bytes(data)
        paths.append(tmp_path / name)
    if shutil.which("ffmpeg"):
        for rate, start, name in (("30000/1001", "01:02:03;04", "df.mov"), ("25", "10:00:00:00", "pal.mov")):
            subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            f"testsrc=size=32x32:rate={rate}:duration=0.2", "-timecode", start, "-c:v", "mpeg4",
                            str(tmp_path / name)], check=True)
            paths.append(tmp_path / name)
    return paths


def tool_probe(paths, *options):
    run = subprocess.run([TOOL, "probe", "--json", *options, *map(str, paths)], capture_output=True)
    return run.returncode, json.loads(run.stdout)


def expect_like_the_tool(result, entry):
    """A probe() result holds what the tool's JSON object of the same file says."""
    assert result.container == entry["container"]
    assert entry["status"] == ("timecode" if result.timecodes else "no_timecode")
    assert result.omitted == entry["omitted"]
    assert len(result.timecodes) == len(entry["timecodes"])
    for t, j in zip(result.timecodes, entry["timecodes"]):
        assert t.source_text == j["source"]
        assert t.track_id == j["track_id"]
        assert t.format.format(t.time) == j["start"]
        assert t.frame == j["frame"]
        assert t.label == t.format.frame_to_label(t.frame)
        assert (t.format.name or None) == j["format"]
        assert t.format.rate.to_fraction() == Fraction(j["format_rate"])
        assert t.format.is_drop_frame == j["drop_frame"]
        assert t.format.days.name.lower() == j["days"]
        assert t.time.ticks == j["time_ticks"]
        assert t.time.to_fraction() == Fraction(j["time_seconds"])
        assert t.edit_frames == j["edit_frames"]
        assert t.duration_frames == j["duration_frames"]
        assert t.max_24_hours == j["max_24_hours"]
        assert t.negative_times == j["negative_times"]
        written = f"{t.rate_numerator}/{t.rate_denominator}" if t.rate_denominator else None
        assert written == j["rate"]
        assert (t.frames_per_second or None) == j["frames_per_second"]
        assert (None if t.user_bits is None else f"{t.user_bits:08x}") == j["user_bits"]
        assert t.name == j["name"] and t.name_truncated == j["name_truncated"]
        r = t.time_reference
        assert (t.source == vemtari.FileTimecodeSource.TIME_REFERENCE) == (r is not None)
        fields = (None,) * 6 if r is None else (r.samples, r.sample_rate, r.exact, r.on_frame_boundary,
                                                 r.duration_samples, r.originator)
        assert fields == (j["time_reference_samples"], j["time_reference_sample_rate"], j["time_reference_exact"],
                          j["time_reference_on_frame_boundary"], j["time_reference_duration_samples"],
                          j["time_reference_originator"])


@needs_tool
@pytest.mark.parametrize("format", [None, "29.97df", "23.976", "50"])
def test_probe_gives_what_the_tool_gives(files, format):
    status, tree = tool_probe(files, *(["--format", format] if format else []))
    assert status == 0 and tree["failed"] == 0
    assert [entry["path"] for entry in tree["files"]] == [str(p) for p in files]
    for path, entry in zip(files, tree["files"]):
        expect_like_the_tool(vemtari.probe(path, format=format), entry)


@needs_tool
def test_refusals_carry_what_the_tool_says(tmp_path):
    good = wave()
    bext = good.index(b"bext")
    cases = {
        "cut.wav": good[:bext + 100],
        "huge.wav": good[:bext + 4] + struct.pack("<I", 0xFFFFFFF0) + good[bext + 8:],
        "empty.wav": b"",
        "text.txt": b"not a media file\n",
        "nofmt.wav": good.replace(good[12:12 + 24], b""),  # a time reference without its sample rate
    }
    paths = []
    for name, data in cases.items():
        (tmp_path / name).write_bytes(data)
        paths.append(tmp_path / name)
    status, tree = tool_probe(paths)
    assert status == 1 and tree["failed"] == len(paths)
    for path, entry in zip(paths, tree["files"]):
        for source in (path, path.read_bytes()):
            with pytest.raises(vemtari.FileTimecodeError) as caught:
                vemtari.probe(source)
            error = caught.value
            assert isinstance(error, ValueError) and error.reason != Reason.NONE
            assert error.offset == entry["offset"] and error.context == entry["context"]
            assert error.container == entry["container"]
            assert str(error).startswith(entry["error"])
            assert error.filename == (str(path) if isinstance(source, pathlib.Path) else None)


def test_what_does_not_open_raises_its_oserror(tmp_path):
    with pytest.raises(FileNotFoundError) as caught:
        vemtari.probe(tmp_path / "missing.wav")
    assert caught.value.filename == str(tmp_path / "missing.wav")
    with pytest.raises(NotADirectoryError):
        (tmp_path / "file").write_bytes(wave())
        vemtari.probe(str(tmp_path / "file" / "inside.wav"))
    with pytest.raises(vemtari.FileTimecodeError) as caught:
        vemtari.probe(tmp_path)
    assert caught.value.reason == Reason.NOT_A_FILE
    with pytest.raises(ValueError, match="null byte"):
        vemtari.probe("take\0.wav")


@st.composite
def waves(draw):
    rate = draw(st.sampled_from([8000, 44056, 44100, 48000, 96000, 192000]))
    reference = draw(st.integers(0, rate * 86400 * 2))
    return rate, reference, wave(rate, reference, channels=1, bits=16, data_bytes=2 * draw(st.integers(0, 100)))


FORMATS = [vemtari.TimecodeFormat.find(name) for name in ("25", "29.97df", "29.97ndf", "23.976", "24", "50", "59.94df")]


@given(waves(), st.sampled_from(FORMATS))
def test_a_time_reference_is_labelled_by_the_frame_it_falls_in(made, format):
    rate, reference, data = made
    result = vemtari.probe(data, format=format)
    assert result.container == "bwf"
    (t,) = result.timecodes
    seconds = Fraction(reference, rate)
    ticks = seconds * vemtari.TICKS_PER_SECOND
    assert t.time.ticks == ticks // 1
    assert t.time_reference.exact == (ticks.denominator == 1)
    frame = seconds * format.rate.to_fraction() // 1
    assert t.frame == frame
    assert t.label == format.frame_to_label(frame)
    assert t.time_reference.on_frame_boundary == (seconds * format.rate.to_fraction() == frame)
    assert t.format == format
    assert (t.time_reference.samples, t.time_reference.sample_rate) == (reference, rate)
    # The mode name reads as the format does.
    assert vemtari.probe(data, format=format.name) == result


@given(waves(), st.data())
def test_every_cut_of_a_file_is_read_or_refused_inside_it(made, data):
    _, _, whole = made
    size = data.draw(st.integers(0, len(whole)))
    try:
        result = vemtari.probe(whole[:size])
    except vemtari.FileTimecodeError as error:
        assert error.reason != Reason.NONE and 0 <= error.offset <= size
    else:
        assert result.container in ("wav", "bwf")


def test_bytes_and_paths_read_alike(tmp_path, files):
    for path in files:
        data = path.read_bytes()
        expected = vemtari.probe(path)
        assert expected.container in ("wav", "bwf", "mov")
        for source in (str(path), pathlib.PurePath(path), data, bytearray(data), memoryview(data),
                       memoryview(bytearray(data))[4:].obj):
            assert vemtari.probe(source) == expected, type(source)
    # A path that is not UTF-8: as str with surrogate escapes, and as a PathLike giving bytes.
    name = os.fsdecode(b"take\xff.wav")
    (tmp_path / name).write_bytes(wave())
    by_name = vemtari.probe(tmp_path / name)
    (entry,) = [e for e in os.scandir(os.fsencode(tmp_path)) if e.name == b"take\xff.wav"]
    assert vemtari.probe(entry) == by_name and by_name.timecodes
    with pytest.raises(TypeError):
        vemtari.probe(memoryview(bytes(wave()))[::2])
    for bad in (12, None, [b"RIFF"]):
        with pytest.raises(TypeError):
            vemtari.probe(bad)


def test_format_arguments():
    data = wave()
    assert vemtari.probe(data).timecodes[0].format.name == "25"
    assert vemtari.probe(data, format=None) == vemtari.probe(data, format="25")
    with pytest.raises(vemtari.ModeError):
        vemtari.probe(data, format="seconds")
    with pytest.raises(vemtari.ModeError):
        vemtari.probe(data, format="nonsense")
    with pytest.raises(TypeError):
        vemtari.probe(data, format=25)
    # A format that counts no timecode at a rate: the library's refusal, when it is needed.
    frames = vemtari.TimecodeFormat.find("frames")
    with pytest.raises(vemtari.FileTimecodeError) as caught:
        vemtari.probe(data, format=frames)
    assert caught.value.reason == Reason.BAD_OPTION
    assert vemtari.probe(wave(reference=None), format=frames).timecodes == ()


def test_results_are_immutable_values(files):
    first, again = vemtari.probe(files[0]), vemtari.probe(files[0].read_bytes())
    assert first == again and hash(first) == hash(again) and first != vemtari.probe(files[1])
    t = first.timecodes[0]
    assert {t: 1}[again.timecodes[0]] == 1 and hash(t.time_reference) == hash(again.timecodes[0].time_reference)
    assert copy.copy(first) is first and copy.deepcopy(t) is t
    assert repr(t) == ("vemtari.FileTimecode(source='bext', format='25', frame=90000, "
                       "label=vemtari.TimecodeLabel(1, 0, 0, 0), name='sTAKE=3')")
    for value in (first, t, t.time_reference):
        for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
            back = pickle.loads(pickle.dumps(value, protocol))
            assert type(back) is type(value) and back == value and hash(back) == hash(value)
        with pytest.raises(TypeError):
            type(value)()
        with pytest.raises(AttributeError):
            value.name = "x"
    # What pickling keeps is checked when it comes back.
    caller, _ = t.__reduce__()  # operator.methodcaller("_from_state", state)
    state = caller.__reduce__()[1][1]
    assert vemtari.FileTimecode._from_state(state) == t
    for field, bad, error in ((0, 99, ValueError), (2, "25", TypeError), (14, "x" * 300, ValueError),
                              (16, (1, 2), TypeError), (8, 1, TypeError)):
        broken = state[:field] + (bad,) + state[field + 1:]
        with pytest.raises(error):
            vemtari.FileTimecode._from_state(broken)
    with pytest.raises(ValueError):
        vemtari.FileTimecodeResult._from_state(("avi", (), 0))


def test_threads_read_what_one_thread_reads(files):
    sources = [p.read_bytes() for p in files] + [str(p) for p in files]
    expected = [vemtari.probe(s) for s in sources]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        for _ in range(20):
            assert list(pool.map(vemtari.probe, sources)) == expected
