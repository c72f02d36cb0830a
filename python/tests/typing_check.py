"""Code that uses every public name of vemtari as its users write it, for mypy --strict to
check against the package's stubs (the python_typing test): each result goes into a
variable of the type the documentation promises, so a stub that says otherwise fails.
test_stubs.py runs it too, so every call here is one the module takes."""

import array
import copy
import pickle
import warnings
from fractions import Fraction
from typing import Callable, List, Mapping, Optional, Tuple, Union

import vemtari


def used(*values: object) -> None:
    """Takes the values a check has no test for."""


def errors_and_warnings() -> None:
    try:
        vemtari.TimecodeFormat.find("25").read("25:00:00:00")
    except vemtari.TimecodeError as error:
        reason: vemtari.TimecodeErrorReason = error.reason
        position: int = error.position
        text: str = error.text
        index: Optional[int] = error.index
        used(reason, position, text, index)
    try:
        vemtari.convert("x", "25", "24")
    except vemtari.ConvertError as error:
        value_text: str = error.text
        at: Optional[int] = error.position
        why: Optional[vemtari.TimecodeErrorReason] = error.reason
        used(value_text, at, why)
    try:
        vemtari.convert("1", "no such mode", "25")
    except vemtari.ModeError as error:
        assert isinstance(error, ValueError)
    try:
        vemtari.nearest_frame_rate(7.3)
    except vemtari.FrameRateError as error:
        candidates: Tuple[vemtari.FrameRate, ...] = error.candidates
        assert isinstance(candidates, tuple)
    try:
        vemtari.TickTime.from_frames(1, vemtari.FrameRate.ZERO)
    except vemtari.ContractError as error:
        key: str = error.key
        condition: str = error.condition
        used(key, condition)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        none: Optional[Tuple[int, int]] = vemtari.fixed_sized_format_dimensions(vemtari.PixelFormat.BGRA_4444_8U)
    report = caught[0].message
    assert none is None and isinstance(report, vemtari.AssertionWarning)
    fields: Tuple[str, str, str, str, int] = (report.condition, report.detail, report.function, report.file,
                                              report.line)
    used(fields)
    assert issubclass(vemtari.ConvertWarning, UserWarning)

    texts: Mapping[str, str] = {"$$$/vemtari/TimeDisplay/25": "Timecode 25"}
    vemtari.set_localizer(texts)
    localizer: Union[None, Callable[[str], Optional[str]], Mapping[str, str]] = vemtari.get_localizer()
    assert localizer is texts
    vemtari.set_localizer(lambda key: None)
    vemtari.set_localizer(None)


def enumerations() -> None:
    members: List[int] = [
        vemtari.Alpha.STRAIGHT, vemtari.AudioChannelLabel.FRONT_LEFT, vemtari.ChannelBitDepth.BITS_10,
        vemtari.ChannelOrder.BGRA, vemtari.ColorSpace.YUV, vemtari.Colorimetry.REC_709, vemtari.Compression.NONE,
        vemtari.FieldType.UPPER_FIRST, vemtari.PixelFormatKind.SPECIFIC, vemtari.PulldownCadence.MARKED_PHASE_1,
        vemtari.RenderQuality.HIGH, vemtari.Subsampling.CHROMA_422, vemtari.TimeDisplay.FPS_2997_DF,
        vemtari.TimecodeDays.LINEAR, vemtari.TimecodeErrorReason.EMPTY, vemtari.TimecodeForm.FRAME_COUNT,
    ]
    flags: vemtari.TimecodeFlag = vemtari.TimecodeFlag.SHOW_SIGN | vemtari.TimecodeFlag.OMIT_HOURS
    changed: vemtari.TimecodeNormalization = vemtari.TimecodeNormalization.CARRIED_FIELD
    used(members, flags, changed)


def frame_rates() -> None:
    rate = vemtari.FrameRate(25)
    exact: vemtari.FrameRate = vemtari.FrameRate.from_fraction(Fraction(30000, 1001))
    by_length: vemtari.FrameRate = vemtari.FrameRate.from_ticks_per_frame(vemtari.TICKS_PER_SECOND // 24)
    ticks: int = rate.ticks_per_frame
    fps: float = rate.value
    fraction: Fraction = exact.to_fraction()
    ordered: bool = vemtari.FrameRate.FILM_24 < rate <= vemtari.FrameRate.VIDEO_PAL and rate > by_length >= by_length
    scaled: List[vemtari.FrameRate] = [rate * 2, 2 * rate, rate * 1.5, rate / 2, rate / 2.5]
    keyed = {rate: "25"}
    same: vemtari.FrameRate = copy.deepcopy(copy.copy(rate))
    used(ticks, fps, fraction, ordered, scaled, keyed, bool(same))


def tick_times() -> None:
    rate = vemtari.FrameRate.VIDEO_NTSC
    time: vemtari.TickTime = vemtari.TickTime.from_frames(90, rate)
    zero = vemtari.TickTime()
    made: List[vemtari.TickTime] = [vemtari.TickTime.from_ticks(1), vemtari.TickTime.from_seconds(1.5),
                                    vemtari.TickTime.from_fraction(Fraction(1001, 30000)), vemtari.TickTime.MAX,
                                    vemtari.TickTime.MIN, vemtari.TickTime.INVALID, vemtari.TickTime.ZERO]
    ticks: int = time.ticks
    seconds: float = time.seconds
    exact: Fraction = time.to_fraction()
    ratio: Tuple[int, int] = time.as_integer_ratio()
    frames: List[int] = [time.to_frame(rate), time.to_frame32(rate), int(time)]
    moved: List[vemtari.TickTime] = [time.align_to_frame(rate), time.add_frames(2, rate), time + zero, time - zero,
                                     -time, +time, abs(time), time * 2, 2 * time, time * 0.5, time / 3, time / 1.5]
    fraction_of: float = time / made[0]
    rate_for: vemtari.FrameRate = time.frame_rate_for(90)
    ordered: bool = zero < time <= time and time > zero >= zero and bool(time)
    keyed = {time: 1}
    same: vemtari.TickTime = copy.deepcopy(copy.copy(time))
    used(made, ticks, seconds, exact, ratio, frames, moved, fraction_of, rate_for)
    used(ordered, keyed)
    assert same == time


def rational_times() -> None:
    time: vemtari.TickTime = vemtari.ratio_time_to_time(Fraction(1, 3))
    seconds: Fraction = vemtari.time_to_ratio_time(time)
    legacy: Fraction = vemtari.ratio_time_to_legacy_ratio_time(Fraction(1, 3))
    is_legacy: bool = vemtari.is_legacy_time_scale(2997)
    widened: Fraction = vemtari.legacy_ratio_time_to_ratio_time(Fraction(1, 3))
    corrected: Fraction = vemtari.correct_legacy_ratio_time_at_time_scale(Fraction(1, 3), 2997)
    used(time, seconds, legacy, is_legacy, widened, corrected)


def fixed_timecode() -> None:
    rate = vemtari.FrameRate.VIDEO_NTSC
    time = vemtari.TickTime.from_frames(1800, rate)
    text: str = vemtari.time_to_timecode(time, rate)
    signed: str = vemtari.time_to_timecode(time, rate, vemtari.TimeDisplay.FRAMES, vemtari.TimecodeFlag.SHOW_SIGN)
    from_ratio: str = vemtari.ratio_time_to_timecode(Fraction(1001, 30), rate, flags=0)
    read: vemtari.TickTime = vemtari.timecode_to_time(text, rate)
    read_exact: Fraction = vemtari.timecode_to_ratio_time(text, rate, display=vemtari.TimeDisplay.FPS_2997_DF)
    display: vemtari.TimeDisplay = vemtari.get_time_display_for_frame_rate(rate, drop_frame=False)
    counted: vemtari.FrameRate = vemtari.get_frame_rate_for_time_display(vemtari.TimeDisplay.FRAMES, rate)
    checks: List[bool] = [vemtari.is_time_display_format_audio(display), vemtari.is_time_display_drop_frame(display),
                          vemtari.is_drop_frame_applicable_for_time_display(display)]
    video, marked = vemtari.map_pulldown_frame_to_2997_frame(time, vemtari.FrameRate.FPS_23976,
                                                              vemtari.PulldownCadence.MARKED_PHASE_1)
    landed: Tuple[vemtari.TickTime, bool] = (video, marked)
    used(text, signed, from_ratio, read, read_exact, counted, checks, landed)


def timecode_formats() -> None:
    rows: Tuple[vemtari.TimecodeFormat, ...] = vemtari.timecode_formats()
    df: vemtari.TimecodeFormat = vemtari.TimecodeFormat.find("29.97df")
    by_display = vemtari.TimecodeFormat.find(vemtari.TimeDisplay.FPS_25)
    for_rate: vemtari.TimecodeFormat = vemtari.TimecodeFormat.for_rate(vemtari.FrameRate.VIDEO_PAL, drop_frame=False,
                                                                     linear=True)
    frames = vemtari.TimecodeFormat.find("frames").at_rate(vemtari.FrameRate.VIDEO_PAL)
    linear: vemtari.TimecodeFormat = df.with_days(vemtari.TimecodeDays.LINEAR)
    fields: Tuple[str, Optional[vemtari.TimeDisplay], vemtari.TimecodeForm, int, vemtari.FrameRate, int, int] = (
        df.name, df.time_display, df.form, df.ticks_per_frame, df.rate, df.labels_per_second, df.dropped_labels)
    more: Tuple[bool, bool, str, str, int, int, vemtari.TimecodeDays, int, str] = (
        df.is_drop_frame, df.counts_callers_rate, df.separator, df.last_separator, df.last_field_width,
        df.frames_per_foot, df.days, df.labels_per_day, df.display_key)
    label: vemtari.TimecodeLabel = df.frame_to_label(1800)
    label_fields: Tuple[int, int, int, int, bool] = (label.hours, label.minutes, label.seconds, label.frames,
                                                     label.negative)
    frame: int = df.label_to_frame(vemtari.TimecodeLabel(0, 1, 0, 2, negative=False))
    text: str = df.format(vemtari.TickTime.from_frames(1800, df.rate), vemtari.TimecodeFlag.SHOW_SIGN)
    result: vemtari.TimecodeReadResult = df.read("00;01;00;02", lenient=True)
    read_fields: Tuple[vemtari.TickTime, int, vemtari.TimecodeNormalization] = (result.time, result.frame,
                                                                                 result.normalizations)
    made = vemtari.TimecodeReadResult(vemtari.TickTime.ZERO, 0, normalizations=0)
    many: List[str] = by_display.format_frames([0, 25, 90000]) + by_display.format_frames(array.array("q", [1]))
    many_ticks: List[str] = by_display.format_ticks(array.array("q", [0]), flags=0)
    numbers: array.array[int] = by_display.read_frames(["00:00:01:00"], lenient=False)
    from_bytes: array.array[int] = by_display.read_ticks(b"00:00:01:00\n00:00:02:00")
    error_text: str = vemtari.timecode_error_text(vemtari.TimecodeErrorReason.DROPPED_LABEL)
    nearest: List[vemtari.FrameRate] = [vemtari.nearest_frame_rate(23.976), vemtari.nearest_frame_rate("30000/1001"),
                                        vemtari.nearest_frame_rate(Fraction(25)), vemtari.nearest_frame_rate(50)]
    keyed = {df: 1, label: 2, result: 3}
    used(rows, for_rate, frames, linear, fields, more, label_fields, frame, text)
    used(read_fields, made, many, many_ticks, numbers, from_bytes, error_text, nearest)
    used(keyed)
    assert pickle.loads(pickle.dumps(df)) == df and copy.copy(label) == label
    assert copy.deepcopy(result) == result


def conversion() -> None:
    one: str = vemtari.convert("00;10;00;00", "29.97df", "frames@29.97")
    count: str = vemtari.convert(17982, "frames@29.97", "25", round=True)
    many: List[str] = vemtari.convert(["00:00:01:00", "00:00:02:00"], "25", "ms", keep_frames=False)
    mixed: List[str] = vemtari.convert(("25", 50), "frames@25", "25", show_sign=True, lenient=True)
    used(one, count, many, mixed)


def pixels() -> None:
    ratio = vemtari.PixelAspectRatio(10, 11)
    from_fraction: vemtari.PixelAspectRatio = vemtari.PixelAspectRatio.from_fraction(Fraction(4, 3))
    terms: Tuple[int, int, float, Fraction] = (ratio.numerator, ratio.denominator, ratio.value, ratio.to_fraction())
    ordered: bool = from_fraction > ratio >= ratio and ratio < from_fraction <= from_fraction
    legacy: bool = vemtari.is_legacy_pixel_aspect_ratio(vemtari.PixelAspectRatio.DVNTSC_INCORRECT)
    corrected: vemtari.PixelAspectRatio = vemtari.correct_legacy_pixel_aspect_ratio(ratio)
    size: Tuple[int, int] = vemtari.adjust_pixel_aspect_dimension_to_square_pixel_dimension((720, 480), ratio)
    back: Tuple[int, int] = vemtari.adjust_square_pixel_dimension_to_pixel_aspect_dimension(size, ratio)
    rect: Tuple[int, int, int, int] = vemtari.adjust_pixel_aspect_rect_to_square_pixel_rect((0, 0, 720, 480), ratio)
    rect_back: Tuple[int, int, int, int] = vemtari.adjust_square_pixel_rect_to_pixel_aspect_rect(rect, ratio)

    properties: vemtari.PixelFormatProperties = vemtari.lookup_properties_for_fourcc("bgra")
    built = vemtari.PixelFormatProperties(color_space=vemtari.ColorSpace.RGB, channel_bit_depth=0, is_float=False,
                                          colorimetry=0, alpha=vemtari.Alpha.STRAIGHT, subsampling=0,
                                          channel_order=0, is_linear=False, compression=0, kind=1)
    from_word: vemtari.PixelFormatProperties = vemtari.PixelFormatProperties.from_word(built.word)
    property_fields: Tuple[int, int, bool, int, int, int, int, bool, int, int] = (
        properties.color_space, properties.channel_bit_depth, properties.is_float, properties.colorimetry,
        properties.alpha, properties.subsampling, properties.channel_order, properties.is_linear,
        properties.compression, properties.kind)
    fourcc: int = vemtari.make_fourcc("bgra")
    guessed: int = vemtari.guess_fourcc_for_properties(from_word)
    pixel_format = vemtari.PixelFormat("@abc", vemtari.PixelFormatProperties.UNKNOWN_COMPRESSED)
    bgra = vemtari.PixelFormat.BGRA_4444_8U
    format_fields: Tuple[int, str, vemtari.PixelFormatProperties] = (bgra.fourcc, bgra.fourcc_text, bgra.properties)
    formats: Tuple[vemtari.PixelFormat, ...] = vemtari.all_pixel_formats()
    kinds: List[bool] = [vemtari.is_dv(bgra), vemtari.is_uncompressed(bgra), vemtari.is_422(bgra),
                         vemtari.is_v210(bgra), vemtari.is_mpeg2_planar(bgra),
                         vemtari.is_rect_valid_for_format(bgra, 720, 480, ratio)]
    sizes: List[int] = [vemtari.bytes_per_pixel(bgra), vemtari.uncompressed_pixel_format_row_bytes(bgra, 720),
                        vemtari.pixel_format_size(bgra, 720, 480)]
    dv_size: Optional[Tuple[int, int]] = vemtari.fixed_sized_format_dimensions(vemtari.PixelFormat.NTSCDV25)
    keyed = {bgra: 1, properties: 2}
    same: vemtari.PixelAspectRatio = copy.deepcopy(copy.copy(ratio))
    used(terms, ordered, legacy, corrected, back, rect_back, property_fields, fourcc)
    used(guessed, pixel_format, format_fields, formats, kinds, sizes, dv_size, keyed, same)
    assert copy.copy(bgra) == copy.deepcopy(bgra) and copy.copy(built) == copy.deepcopy(built)


def descriptions() -> None:
    texts: List[str] = [
        vemtari.time_display_description(vemtari.TimeDisplay.FPS_25),
        vemtari.render_quality_description(vemtari.RenderQuality.HIGH),
        vemtari.field_type_description(vemtari.FieldType.UPPER_FIRST),
        vemtari.audio_channel_label_description(vemtari.AudioChannelLabel.FRONT_LEFT, mnemonic=True),
        vemtari.audio_channel_label_abbreviations(vemtari.AudioChannelLabel.LOW_FREQUENCY),
        vemtari.frame_rate_description(vemtari.FrameRate.VIDEO_NTSC),
        vemtari.pixel_format_description(vemtari.PixelFormat.BGRA_4444_8U),
        vemtari.pixel_aspect_ratio_description(vemtari.PixelAspectRatio.DVPAL),
        vemtari.video_frame_size_description(720, 576, vemtari.PixelAspectRatio.DVPAL),
        vemtari.video_frame_size_description(720, 576),
    ]
    assert all(texts)


def main() -> None:
    for part in (errors_and_warnings, enumerations, frame_rates, tick_times, rational_times, fixed_timecode,
                 timecode_formats, conversion, pixels, descriptions):
        part()


if __name__ == "__main__":
    main()
