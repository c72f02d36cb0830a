"""vemtari.convert gives what `vemtari convert` gives: the same text for every value and
mode, the same refusals, the same warnings."""

import os
import subprocess
import warnings

import pytest

import vemtari

TOOL = os.environ.get("VEMTARI_TOOL")

# (value, from, to, options), grouped by what they exercise.
CASES = [
    # same instant, relabelled
    ("00;10;00;00", "29.97df", "frames@29.97", {}),
    ("00;10;00;00", "29.97df", "25", {}),
    ("00;10;00;00", "29.97df", "25", {"round": True}),
    ("01:00:00:00", "25", "ms", {}),
    ("1.5", "seconds", "25", {}),
    ("1001/30000", "seconds", "ticks", {}),
    ("00:00:01:24000", "samples@48000", "seconds", {}),
    ("100+05", "feet35@24", "24", {}),
    ("00:00:01:00", "119.88df", "frames@119.88", {}),
    # kept frame counts (conform)
    ("01:00:00:00", "25", "24", {"keep_frames": True}),
    ("00;01;00;02", "29.97df", "29.97ndf", {"keep_frames": True}),
    ("01:00:00:00", "23.976", "24", {"keep_frames": True}),
    # signs and days
    ("-25", "frames@25", "25", {"show_sign": True}),
    ("2250000", "frames@25", "25", {}),
    # reading leniently
    ("00:00:00:30", "25", "frames@25", {"lenient": True}),
    # binary timecode forms, and the names' other spellings
    ("40000001", "s12m:29.97df", "29.97df", {}),
    ("01;00;00;00", "29.97DF", "st12:29.97df", {}),
    ("00:00:10:00", "25", "ltc:25", {}),
    ("0001000000000400", "ST12:2997df", "frames@30000/1001", {}),
    ("90000", "frames@25", "gop:25", {}),
]
OPTION_FLAGS = {"keep_frames": "--keep-frames", "round": "--round", "show_sign": "--show-sign", "lenient": "--lenient"}


def as_keywords(message):
    """The tool's message as Python words it: each option named by its keyword."""
    for keyword, flag in OPTION_FLAGS.items():
        message = message.replace(flag, f"{keyword}=True")
    return message


def run_tool(value, source, target, options):
    args = [TOOL, "convert", "--from", source, "--to", target] + [OPTION_FLAGS[k] for k, v in options.items() if v]
    return subprocess.run(args + ["--", value], capture_output=True, text=True)


needs_tool = pytest.mark.skipif(not TOOL, reason="VEMTARI_TOOL names the command-line tool to compare with")


@needs_tool
@pytest.mark.parametrize("value, source, target, options", CASES)
def test_convert_gives_what_the_command_line_gives(value, source, target, options):
    tool = run_tool(value, source, target, options)
    assert tool.returncode == 0, tool.stderr
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = vemtari.convert(value, source, target, **options)
    assert result == tool.stdout.rstrip("\n")
    # every warning the tool prints, as a ConvertWarning
    tool_warnings = [line.split(": warning: ", 1)[1].split(": ", 1)[1] for line in tool.stderr.splitlines()
                     if ": warning: " in line]
    ours = [str(w.message) for w in caught if issubclass(w.category, vemtari.ConvertWarning)]
    assert ours == [as_keywords(w) for w in tool_warnings]


# position counts from 1, as the messages' "character N" does
@needs_tool
@pytest.mark.parametrize("value, source, target, options, position", [
    ("00:00:00:30", "25", "frames@25", {}, 10),
    ("00;01;00;01", "29.97df", "frames@29.97", {}, 10),
    ("24:00:00:00", "25", "frames@25", {}, 1),
    ("00:00:00.0005", "ms", "seconds", {}, 13),
    ("00:00:0x:00", "25", "frames@25", {}, 8),
    ("abc", "seconds", "25", {}, None),
])
def test_convert_refuses_what_the_command_line_refuses(value, source, target, options, position):
    tool = run_tool(value, source, target, options)
    assert tool.returncode == 1
    with pytest.raises(vemtari.ConvertError) as error:
        vemtari.convert(value, source, target, **options)
    e = error.value
    assert isinstance(e, ValueError) and (e.text, e.position, e.index) == (value, position, None)
    # the tool's message, with the options named as keywords
    message = tool.stderr.split(": error: argument 1: ", 1)[1].rstrip("\n")
    assert str(e) == as_keywords(message) and "--" not in str(e)
    if position is not None:
        assert f"(character {position})" in str(e)
    # in a list, the same refusal names the value's place
    zero = vemtari.convert("0", "ticks", source)
    with pytest.raises(vemtari.ConvertError) as listed:
        vemtari.convert([zero, zero, value, "abc"], source, target, **options)
    assert (listed.value.index, listed.value.position, listed.value.text) == (2, position, value)
    assert str(listed.value) == "index 2: " + str(e)


@pytest.mark.parametrize("source, target, options", [
    ("29.97", "25", {}),              # 29.97 needs df or ndf
    ("bogus", "25", {}),
    ("25", "ms", {"keep_frames": True}),  # ms counts no frames
    ("frames@25", "25", {"round": True}),  # nothing falls between frames
])
def test_convert_refuses_modes_and_options_that_do_not_go_together(source, target, options):
    with pytest.raises(vemtari.ModeError) as error:
        vemtari.convert("1", source, target, **options)
    assert "--" not in str(error.value)
    for keyword in options:
        assert f"{keyword}=True" in str(error.value)


def test_convert_takes_lists_and_int_frame_counts():
    assert vemtari.convert(["0", "1800", 17982], "frames@29.97", "29.97df") == ["00;00;00;00", "00;01;00;02", "00;10;00;00"]
    assert vemtari.convert(1800, "frames@29.97", "29.97df") == "00;01;00;02"
    with pytest.raises(TypeError):
        vemtari.convert(1.5, "seconds", "25")


@needs_tool
@pytest.mark.parametrize("source, target, options", [
    ("29.97df", "frames@29.97", {}),
    ("29.97df", "25", {"round": True}),
    ("23.976", "24", {"keep_frames": True}),
    ("59.94df", "ms", {}),
])
def test_convert_agrees_with_the_command_line_over_a_day(source, target, options):
    fmt = vemtari.TimecodeFormat.find(source)
    texts = fmt.format_frames(range(fmt.labels_per_day))  # every label of the day
    args = [TOOL, "convert", "--quiet", "--from", source, "--to", target] + [OPTION_FLAGS[k] for k in options]
    tool = subprocess.run(args, input="\n".join(texts) + "\n", capture_output=True, text=True)
    assert tool.returncode == 0, tool.stderr
    assert vemtari.convert(texts, source, target, **options) == tool.stdout.splitlines()


def test_binary_forms_without_the_tool():
    # The conform library reads and writes binary forms itself: no command line needed.
    assert vemtari.convert("40000001", "s12m:29.97df", "29.97df") == "01;00;00;00"
    for form in ("s12m", "st12", "ltc", "dpx", "gop"):
        packed = vemtari.convert("01:02:03:04", "25", form + ":25")
        assert vemtari.convert(packed, form + ":25", "25") == "01:02:03:04"
    with pytest.raises(vemtari.ModeError, match="unknown form"):
        vemtari.convert("0", "xyz:25", "25")
