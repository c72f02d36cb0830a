"""Code that uses every public name of vemtari as its users write it, for mypy --strict to
check against the package's stubs (the python_typing test): each result goes into a
variable of the type the documentation promises, so a stub that says otherwise fails.
test_stubs.py runs it too, so every call here is one the module takes."""

import array
import copy
import pathlib
import pickle
import warnings
from fractions import Fraction
from typing import Callable, FrozenSet, List, Mapping, Optional, Tuple, Union

import vemtari


def used(*values: object) -> None:
    """Takes the values a check has no test for."""


def errors_and_warnings() -> None:
    try:
        vemtari.TimecodeFormat.find("25").read("25:00:00:00")
    except vemtari.TimecodeError as error:
        reason: vemtari.TimecodeErrorReason = error.reason
        position: Optional[int] = error.position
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


def exact_arithmetic() -> None:
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        vemtari.FrameRate(29.97)
    report = caught[0].message
    assert isinstance(report, vemtari.FrameRateWarning)
    taken: vemtari.FrameRate = report.rate
    value: float = report.value
    used(taken, value)


def bulk_writing() -> None:
    df = vemtari.TimecodeFormat.find("29.97df")
    records: bytes = df.write_frames([0, 1800], vemtari.TimecodeFlag.SHOW_SIGN, separator=b"\r\n")
    out = bytearray()
    same: bytearray = df.write_frames(array.array("q", [0, 1800]), out=out)
    ticks: bytes = df.write_ticks([0, df.ticks_per_frame])
    into: bytearray = df.write_ticks(array.array("q", [0]), 0, separator=b";", out=bytearray(b"old"))
    assert same is out and df.read_frames(records, separator=b"\r\n") == df.read_frames(same)
    used(ticks, into)


MODEL_LIST = (
    "TITLE: MODEL REEL\n"
    "FCM: NON-DROP FRAME\n"
    "001  A001     V     C        01:00:00:00 01:00:04:12 01:00:00:00 01:00:04:12\n"
    "* FROM CLIP NAME: SHOT_010.MOV\n"
    "002  A002     V     C        02:10:25:00 02:10:25:00 01:00:04:12 01:00:04:12\n"
    "002  A003     AA/V  D    030 03:00:00:00 03:00:10:00 01:00:04:12 01:00:14:12\n"
    "M2   A003     060.0                03:00:00:00\n"
    "SPLIT:    AUDIO DELAY=  00:00:00:10\n"
    "003  A004     A2    W012 015 04:30:00:00 04:30:02:20 01:00:14:12 01:00:16:02\n"
)


def edit_lists() -> None:
    edl: vemtari.EdlList[str] = vemtari.read_edl(MODEL_LIST, "29.97", lenient=True)
    from_bytes: vemtari.EdlList[bytes] = vemtari.read_edl(MODEL_LIST.encode(), "29.97")
    state: Tuple[bool, bool, bool, Tuple[str, ...]] = (edl.is_list, edl.has_error, edl.changed, edl.modes)
    messages: Tuple[vemtari.EdlMessage, ...] = edl.messages
    for message in messages:
        message_fields: Tuple[int, int, str, bool] = (message.line, message.column, message.text, message.is_error)
        used(message_fields, {message: 1})

    kinds: List[vemtari.EdlLineKind] = []
    lines: Tuple[vemtari.EdlLine, ...] = edl.lines
    for line in lines:
        span: vemtari.EdlSpan = line.span
        span_fields: Tuple[int, int, int, int, bool] = (span.offset, span.size, span.line, span.column, bool(span))
        line_fields: Tuple[int, str, str, bool] = (line.number, line.text, line.line_end, line.has_error)
        element: Union[None, vemtari.EdlEvent, vemtari.EdlMotion, vemtari.EdlSplit, vemtari.EdlComment,
                       vemtari.EdlTitle, vemtari.EdlFrameCodeMode] = line.element
        kinds.append(line.kind)
        used(span_fields, line_fields, element, {span: 1})
    assert vemtari.EdlLineKind.TITLE in kinds and vemtari.EdlLineKind.EVENT in kinds

    event = edl.events[1]
    event_fields: Tuple[int, int, Optional[int], str, str, vemtari.EdlSpan, str] = (
        event.index, event.line, event.number, event.number_text, event.reel, event.reel_span, event.clip_name)
    channels: vemtari.EdlChannels = event.channels
    channel_fields: Tuple[str, vemtari.EdlSpan, bool, int, bool, FrozenSet[int]] = (
        channels.text, channels.span, channels.read, channels.tracks, channels.video, channels.audio)
    transition: vemtari.EdlTransition = edl.events[2].transition
    transition_fields: Tuple[vemtari.EdlTransitionKind, str, vemtari.EdlSpan, Optional[int], Optional[int],
                             vemtari.EdlSpan, bool] = (
        transition.kind, transition.text, transition.span, transition.wipe, transition.frames,
        transition.frames_span, transition.is_timed)
    points: List[vemtari.EdlTimecode] = [event.point(vemtari.EdlPoint.SOURCE_IN), event.source_in, event.source_out,
                                         event.record_in, event.record_out]
    timecode = points[0]
    timecode_fields: Tuple[str, vemtari.EdlSpan, str, bool, Optional[vemtari.TickTime], Optional[int]] = (
        timecode.text, timecode.span, timecode.mode, timecode.read, timecode.time, timecode.frame)
    lengths: Tuple[Optional[int], Optional[int], Optional[vemtari.TickTime], Optional[vemtari.TickTime]] = (
        event.source_frames, event.record_frames, event.source_duration, event.record_duration)
    neighbours: Tuple[Optional[vemtari.EdlEvent], Optional[vemtari.EdlEvent]] = (event.outgoing, event.incoming)
    attached: Tuple[Tuple[vemtari.EdlComment, ...], Tuple[vemtari.EdlMotion, ...], Tuple[vemtari.EdlSplit, ...]] = (
        edl.events[0].comments, event.motions, event.splits)
    used(event_fields, channel_fields, transition_fields, timecode_fields, lengths, neighbours, attached)

    motion: vemtari.EdlMotion = edl.motions[0]
    motion_fields: Tuple[int, int, str, Optional[Fraction], str, vemtari.EdlSpan, int, vemtari.EdlTimecode,
                         Optional[vemtari.EdlEvent]] = (
        motion.index, motion.line, motion.reel, motion.speed, motion.speed_text, motion.speed_span,
        motion.speed_decimals, motion.source, motion.event)
    split: vemtari.EdlSplit = edl.splits[0]
    split_fields: Tuple[int, int, vemtari.EdlSplitKind, Tuple[vemtari.EdlTimecode, ...], Optional[vemtari.EdlEvent]] = (
        split.index, split.line, split.kind, split.delays, split.event)
    comment: vemtari.EdlComment = edl.comments[0]
    comment_fields: Tuple[int, int, str, vemtari.EdlCommentKind, Optional[str], Optional[vemtari.EdlEvent]] = (
        comment.index, comment.line, comment.text, comment.kind, comment.clip_name, comment.event)
    title: vemtari.EdlTitle = edl.titles[0]
    title_fields: Tuple[int, str, vemtari.EdlSpan] = (title.line, title.text, title.span)
    fcm: vemtari.EdlFrameCodeMode = edl.frame_code_modes[0]
    fcm_fields: Tuple[int, int, str, vemtari.EdlSpan, bool, Optional[bool], str] = (
        fcm.index, fcm.line, fcm.text, fcm.span, fcm.read, fcm.drop_frame, fcm.mode)
    assert comment.kind == vemtari.EdlCommentKind.FROM_CLIP_NAME and split.kind == vemtari.EdlSplitKind.AUDIO
    used(motion_fields, split_fields, comment_fields, title_fields, fcm_fields)

    one_second = vemtari.TickTime.from_seconds(1)
    event.set_point(vemtari.EdlPoint.RECORD_OUT, one_second * 3600)
    event.set_point(vemtari.EdlPoint.RECORD_IN, one_second * 3600, mode="29.97ndf")
    edl.events[2].set_transition_frames(25)
    motion.set_speed(500)
    motion.set_source(one_second * 10800, "29.97ndf")
    split.set_delay(0, one_second)
    fcm.set_drop_frame(False)
    written: str = edl.write()
    written_bytes: bytes = from_bytes.write()
    edl.raise_for_errors()
    assert edl.changed and written != MODEL_LIST and written_bytes == MODEL_LIST.encode()

    conformed: vemtari.EdlConformResult[str] = vemtari.conform_edl(MODEL_LIST, "29.97ndf", "25", keep_frames=True,
                                                                   round=False, lenient=False, points=False,
                                                                   keep_going=True)
    from_list: vemtari.EdlConformResult[bytes] = vemtari.conform_edl(from_bytes, "29.97ndf", "25")
    of_bytes: vemtari.EdlConformResult[bytes] = vemtari.conform_edl(MODEL_LIST.encode(), "29.97ndf", "25")
    result_fields: Tuple[Optional[str], vemtari.EdlList[str], bool, int, Tuple[vemtari.EdlMessage, ...], bool] = (
        conformed.text, conformed.list, conformed.applied, conformed.failed_lines, conformed.messages,
        conformed.has_error)
    conformed.raise_for_errors()
    changes: Tuple[vemtari.EdlChange, ...] = conformed.changes
    assert changes
    for change in changes:
        change_fields: Tuple[int, int, str, str, str] = (change.line, change.column, change.field, change.input,
                                                          change.output)
        used(change_fields)
    text_of_bytes: Optional[bytes] = of_bytes.text
    used(state, result_fields, from_list, text_of_bytes)

    try:
        vemtari.read_edl("001  A  V  C  01:00:00:30 01:00:01:00 01:00:00:00 01:00:01:00\n", "29.97").raise_for_errors()
    except vemtari.EdlError as error:
        where: Tuple[int, int, Tuple[vemtari.EdlMessage, ...]] = (error.line, error.column, error.messages)
        used(where)
    else:
        raise AssertionError("a label 29.97 never shows is read")


def calculator_and_pulldown() -> None:
    total: str = vemtari.calc("01:00:00:00 + 25", "25", to="frames@25")
    same_mode: str = vemtari.calc("2 * 00:00:01:00", "25")
    try:
        vemtari.calc("1 +", "25")
    except vemtari.ExpressionError as error:
        error_fields: Tuple[str, int, int, vemtari.ExpressionErrorReason, Optional[vemtari.TimecodeErrorReason]] = (
            error.expression, error.position, error.column, error.reason, error.timecode_reason)
        assert error.reason == vemtari.ExpressionErrorReason.EXPECTED_OPERAND
        used(error_fields)
    marks: bool = vemtari.pulldown_cadence_marks(vemtari.PulldownCadence.MARKED_PHASE_1)
    landing: vemtari.PulldownLanding = vemtari.film_frame_to_video(4, vemtari.PulldownCadence.MARKED_PHASE_1)
    landing_fields: Tuple[int, bool] = (landing.video, landing.marked)
    shown: vemtari.PulldownShown = vemtari.video_frame_to_film(landing.video)
    shown_fields: Tuple[Optional[int], bool, bool] = (shown.film, shown.marked, shown.is_added)
    rates: Tuple[vemtari.FrameRate, vemtari.FrameRate] = (vemtari.PULLDOWN_FILM_RATE, vemtari.PULLDOWN_VIDEO_RATE)
    last: Tuple[int, int] = (vemtari.LAST_PULLDOWN_FILM_FRAME, vemtari.LAST_PULLDOWN_VIDEO_FRAME)
    used(total, same_mode, marks, landing_fields, shown_fields, rates, last, {landing: 1, shown: 2})


def binary_timecode() -> None:
    df = vemtari.TimecodeFormat.find("29.97df")
    layouts: Tuple[vemtari.BinaryTimecodeLayout, ...] = vemtari.binary_timecode_layouts()
    st12: vemtari.BinaryTimecodeLayout = vemtari.BinaryTimecodeLayout.find("st12")
    ltc = vemtari.BinaryTimecodeLayout.find("ltc")
    layout_fields: Tuple[str, Tuple[str, ...], str, str, int, int, type, int, int] = (
        st12.name, st12.other_names, st12.title, st12.field_name, st12.bits, st12.hex_digits, st12.value_type,
        st12.max_labels_per_second, st12.max_hours)
    pairs: vemtari.BinaryTimecodeFramePairs = st12.frame_pairs
    parts: vemtari.BinaryTimecodePart = st12.parts
    fit: vemtari.BinaryTimecodeFit = st12.fit(df)
    fit_fields: Tuple[vemtari.BinaryTimecodeMisfit, vemtari.BinaryTimecodePart, str, bool] = (
        fit.misfit, fit.parts, fit.reason, bool(fit))
    assert bool(parts & vemtari.BinaryTimecodePart.DROP_FRAME) and pairs in tuple(vemtari.BinaryTimecodeFramePairs)

    label = vemtari.BinaryTimecodeLabel(1, 2, 3, 4, drop_frame=True, color_frame=False, field=False,
                                        binary_group_flags=vemtari.BinaryGroupFlag.BGF0, user_bits=0x12345678)
    label_fields: Tuple[int, int, int, int, bool, bool, bool, vemtari.BinaryGroupFlag, int] = (
        label.hours, label.minutes, label.seconds, label.frames, label.drop_frame, label.color_frame, label.field,
        label.binary_group_flags, label.user_bits)
    group: int = label.binary_group(1)
    changed: vemtari.BinaryTimecodeLabel = label.with_binary_group(1, 9).replace(frames=5, user_bits=None)
    at_frame: vemtari.BinaryTimecodeLabel = vemtari.BinaryTimecodeLabel.at_frame(1800, df)
    at_time = vemtari.BinaryTimecodeLabel.at_time(vemtari.TickTime.from_frames(1800, df.rate), df)
    positions: Tuple[int, vemtari.TickTime, vemtari.BinaryTimecodeErrorReason] = (
        at_frame.frame(df), at_time.time(df), label.check(df))
    packed: Union[int, bytes] = st12.pack(label, df)
    back: vemtari.BinaryTimecodeLabel = st12.unpack(packed, df)
    values: List[Union[int, bytes]] = [st12.pack_frame(1800, df), st12.pack_time(at_time.time(df), df),
                                       ltc.pack_frame(1800, df)]
    assert isinstance(packed, int)  # st12 is 64 bits: an int
    read: vemtari.BinaryTimecodeLabel = st12.read_text(f"{packed:0{st12.hex_digits}x}", df)
    many: Union[array.array[int], bytes] = st12.pack_frames([0, 1800], df)
    ltc_many: Union[array.array[int], bytes] = ltc.pack_frames(array.array("q", [0, 1800]), df)
    frames: array.array[int] = st12.unpack_frames(many, df)
    ltc_frames: array.array[int] = ltc.unpack_frames(ltc_many, df)
    labels: List[vemtari.BinaryTimecodeLabel] = st12.unpack_labels(st12.pack_labels([label, at_frame], df), df)
    error_text: str = vemtari.binary_timecode_error_text(vemtari.BinaryTimecodeErrorReason.NOT_A_DIGIT)
    try:
        st12.unpack(0x0000000A, df)
    except vemtari.BinaryTimecodeError as error:
        why: Tuple[vemtari.BinaryTimecodeErrorReason, Optional[int]] = (error.reason, error.index)
        used(why)
    else:
        raise AssertionError("a frames digit of 10 is unpacked")
    assert back == read == label and list(frames) == list(ltc_frames) == [0, 1800] and labels[0] == label
    assert copy.deepcopy(copy.copy(st12)) == st12 and pickle.loads(pickle.dumps(label)) == label
    used(layouts, layout_fields, fit_fields, label_fields, group, changed, positions, values, read, error_text)
    used({label: 1, st12: 2})


def time_ranges() -> None:
    pal = vemtari.FrameRate.VIDEO_PAL
    fmt = vemtari.TimecodeFormat.find("25")
    r: vemtari.TimeRange = vemtari.TimeRange(vemtari.TickTime.from_ticks(0), vemtari.TickTime.from_frames(10, pal))
    later: vemtari.TimeRange = vemtari.TimeRange.from_end(r.end, r.end + r.duration)
    frames: vemtari.TimeRange = vemtari.TimeRange.from_frames(5, 10, pal)
    labels: vemtari.TimeRange = vemtari.TimeRange.from_labels("23:59:59:00", "00:00:00:05", fmt)
    fields: Tuple[vemtari.TickTime, vemtari.TickTime, vemtari.TickTime, bool] = (r.start, r.duration, r.end,
                                                                                 r.is_empty)
    counted: Tuple[Tuple[int, int], int] = (labels.frames(pal), labels.frame_count(pal))
    relation: vemtari.TimeRangeRelation = r.relation(later)
    named: Tuple[vemtari.TimeRangeRelation, str] = (relation.inverse, relation.text)
    tests: Tuple[bool, bool, bool, bool] = (r.contains(frames), r.contains(r.start), r.start in r, r.intersects(frames))
    shared: Optional[vemtari.TimeRange] = r.intersection(frames)
    hull: vemtari.TimeRange = r.hull(later)
    clamped: Tuple[vemtari.TickTime, vemtari.TimeRange] = (r.clamp(later.end), r.clamp(frames))
    parts: Tuple[vemtari.TimeRange, ...] = r.subtract(frames)
    moved: vemtari.TimeRange = r.shift(vemtari.TickTime.from_frames(-1, pal))
    snapped: vemtari.TimeRange = moved.snap(vemtari.FrameRate.VIDEO_NTSC, vemtari.TimeRangeSnap.OUTWARD)
    assert relation is vemtari.TimeRangeRelation.MEETS and shared == r.subtract(parts[0])[0] and r < hull < later
    text: bytes = fmt.write_range_labels(frames, 0, separator=b" ")
    into: bytearray = fmt.write_range_labels(frames, out=bytearray())
    assert text.replace(b" ", b"\n") == into == fmt.write_frames(range(5, 15))

    ranges = vemtari.TimeRangeSet([r, later])
    ranges.add(vemtari.TimeRange.from_frames(40, 5, pal))
    ranges.remove(frames)
    held: Tuple[Tuple[vemtari.TimeRange, ...], Tuple[vemtari.TimeRange, ...], vemtari.TickTime] = (
        ranges.ranges, ranges.gaps, ranges.total_duration)
    each: List[vemtari.TimeRange] = list(ranges)
    member: Tuple[bool, bool, int, bool] = (ranges.contains(r.start), later in ranges, len(ranges), bool(ranges))
    assert pickle.loads(pickle.dumps(ranges)) == ranges == copy.deepcopy(ranges) and copy.copy(r) == r
    try:
        vemtari.TimeRange.from_labels("00:00:00:00", "00:00:0x:00", fmt)
    except vemtari.TimeRangeError as error:
        why: Tuple[vemtari.TimeRangeErrorReason, Optional[str], Optional[str], Optional[vemtari.TimecodeErrorReason],
                   Optional[int]] = (error.reason, error.label, error.text, error.timecode_reason, error.position)
        used(why)
    try:
        r.shift(vemtari.TickTime.from_ticks(2**63 - 1))
    except vemtari.TimeRangeOverflowError as error:
        assert isinstance(error, OverflowError) and error.reason is vemtari.TimeRangeErrorReason.END_TOO_LARGE
    used(fields, counted, named, tests, clamped, parts, snapped, held, each, member, {r: 1})


def timeline_forms() -> None:
    timebase: Tuple[int, bool] = vemtari.fcp7_rate_of(Fraction(30000, 1001))
    rate: vemtari.FrameRate = vemtari.frame_rate_of_fcp7(*timebase)
    json: str = vemtari.convert("86400", "frames@24", "otio@24")
    assert timebase == (30, True) and vemtari.fcp7_rate_of(rate) == timebase and json.startswith("{")
    span: vemtari.TimeRange = vemtari.TimeRange.from_frames(86400, 48, vemtari.FrameRate.FILM_24)
    otio: str = vemtari.write_otio_time_range(span, 24)
    assert vemtari.read_otio_time_range(otio, 24, lenient=False) == span


def range_points() -> None:
    fmt = vemtari.TimecodeFormat.find("25")
    read: vemtari.TimeRangeReadResult = vemtari.read_time_range("23:59:59:00", "00:00:00:05", "25")
    frames: vemtari.TimeRangeReadResult = vemtari.read_time_range(100, 150, "frames@25", lenient=False,
                                                                  flags=vemtari.TimecodeFlag.ADJUST_ONE_FRAME)
    crossed: Tuple[vemtari.TimeRange, bool] = (read.range, read.next_day)
    assert read.next_day and not frames.next_day and read == vemtari.read_time_range("23:59:59:00", "00:00:00:05", "25")
    late, early = fmt.read("23:59:59:00").time, fmt.read("00:00:00:05").time
    assert vemtari.TimeRange.from_label_times(late, early, fmt) == read.range
    text: vemtari.TimeRangeText = vemtari.write_time_range(read.range, "25", flags=vemtari.TimecodeFlag.SHOW_SIGN)
    texts: Tuple[str, str, str, bool, bool, str] = (text.in_point, text.out_point, text.duration, text.on_labels,
                                                    text.reads_back, text.note)
    assert vemtari.read_time_range(text.in_point, text.out_point, "25").range == read.range
    try:
        vemtari.read_time_range("10:00:00:00", "10:00:0x:00", "25")
    except vemtari.TimeRangeError as error:
        where: Tuple[Optional[str], Optional[int]] = (error.label, error.position)
        used(where)
    used(crossed, texts, {read: 1, text: 2})


def ltc_audio() -> None:
    df = vemtari.TimecodeFormat.find("29.97df")
    encoder = vemtari.LtcEncoder(df, "01;00;00;00", sample_rate=48000, rise_time=40e-6, level=-18.0,
                                 sample_format=vemtari.SampleFormat.S16, channels=2, channel=1, color_frame=False,
                                 user_bits=0x12345678, binary_group_flags=0)
    settings: Tuple[vemtari.TimecodeFormat, int, vemtari.SampleFormat, int, int] = (
        encoder.format, encoder.sample_rate, encoder.sample_format, encoder.channels, encoder.channel)
    where: Tuple[int, int, int, vemtari.BinaryTimecodeLabel] = (
        encoder.position, encoder.frame_index, encoder.frame, encoder.label)
    count: int = encoder.samples_for_frames(3)
    pcm: bytes = encoder.write(count)
    more = bytearray(4 * encoder.samples_for_frames(2))
    written: int = encoder.write_into(more)
    assert encoder.position == encoder.frame_start_sample(5) == count + written

    decoder = vemtari.LtcDecoder(df, sample_rate=48000, sample_format="s16", channels=2, channel=1,
                                 check_polarity=True)
    frames: List[vemtari.LtcDecodedFrame] = decoder.decode(pcm)
    arrays: vemtari.LtcDecodedArrays = decoder.decode_arrays(memoryview(more), final=True)
    first: vemtari.LtcDecodedFrame = frames[0]
    frame_fields: Tuple[vemtari.BinaryTimecodeLabel, int, int, int, float, bool, bytes] = (
        first.label, first.frame, first.first_sample, first.last_sample, first.samples_per_frame, first.reverse,
        first.bits)
    columns: Tuple[array.array[int], array.array[int], array.array[int], array.array[float], array.array[int],
                   array.array[int], List[vemtari.BinaryTimecodeLabel]] = (
        arrays.first_sample, arrays.last_sample, arrays.frame, arrays.samples_per_frame, arrays.reverse,
        arrays.user_bits, arrays.labels)
    counts: Tuple[int, int, int] = (decoder.dropped, decoder.overflowed, decoder.position)
    options: Tuple[vemtari.TimecodeFormat, int, vemtari.SampleFormat, int, int, bool] = (
        decoder.format, decoder.sample_rate, decoder.sample_format, decoder.channels, decoder.channel,
        decoder.check_polarity)
    decoder.reset()
    assert first.frame == 107892 and first.label.user_bits == 0x12345678 and len(arrays) == 3
    assert pickle.loads(pickle.dumps(first)) == first and copy.copy(first) == first
    try:
        vemtari.LtcEncoder(df, 0, sample_rate=1000)
    except vemtari.LtcError as error:
        reason: vemtari.LtcErrorReason = error.reason
        assert reason == vemtari.LtcErrorReason.SAMPLE_RATE
    used(settings, where, frame_fields, columns, counts, options, {first: 1})


def file_timecode() -> None:
    # A Broadcast WAV of a bext time reference at 01:00:00:00 (48 kHz, mono, 16-bit, no samples).
    fmt = b"fmt " + (16).to_bytes(4, "little") + bytes.fromhex("01000100 80bb0000 00770100 02001000")
    bext = b"bext" + (602).to_bytes(4, "little") + bytes(338) + (172800000).to_bytes(8, "little") + bytes(256)
    data = b"data" + bytes(4)
    body = b"WAVE" + fmt + bext + data
    riff = b"RIFF" + len(body).to_bytes(4, "little") + body
    df = vemtari.TimecodeFormat.find("29.97df")
    result: vemtari.FileTimecodeResult = vemtari.probe(riff, format=df)
    assert vemtari.probe(memoryview(riff), format="29.97df") == result
    container: str = result.container
    timecodes: Tuple[vemtari.FileTimecode, ...] = result.timecodes
    omitted: int = result.omitted
    t = timecodes[0]
    source: vemtari.FileTimecodeSource = t.source
    fields: Tuple[str, int, vemtari.TimecodeFormat, int, vemtari.TimecodeLabel, vemtari.TickTime, int] = (
        t.source_text, t.track_id, t.format, t.frame, t.label, t.time, t.edit_frames)
    written: Tuple[Optional[int], Optional[bool], Optional[bool], int, int, int, Optional[int], str, bool] = (
        t.duration_frames, t.max_24_hours, t.negative_times, t.rate_numerator, t.rate_denominator,
        t.frames_per_second, t.user_bits, t.name, t.name_truncated)
    reference: Optional[vemtari.FileTimeReference] = t.time_reference
    assert reference is not None and source == vemtari.FileTimecodeSource.TIME_REFERENCE
    bext_fields: Tuple[int, int, bool, bool, Optional[int], str, bool] = (
        reference.samples, reference.sample_rate, reference.exact, reference.on_frame_boundary,
        reference.duration_samples, reference.originator, reference.originator_truncated)
    assert container == "bwf" and t.frame == 107892 and omitted == 0
    assert copy.copy(result) == copy.deepcopy(result) and {t: 1, reference: 2, result: 3}
    try:
        vemtari.probe(riff[:40])
    except vemtari.FileTimecodeError as error:
        why: vemtari.FileTimecodeErrorReason = error.reason
        where: Tuple[int, str, Optional[str], Union[str, bytes, None]] = (
            error.offset, error.context, error.container, error.filename)
        assert why == vemtari.FileTimecodeErrorReason.PAST_END  # the RIFF size says more
        used(where)
    try:
        vemtari.probe(pathlib.Path("/no/such/file.mov"))
    except FileNotFoundError:
        pass
    used(fields, written, bext_fields, vemtari.FileTimecodeErrorReason.NONE)


def main() -> None:
    for part in (errors_and_warnings, enumerations, frame_rates, tick_times, rational_times, fixed_timecode,
                 timecode_formats, conversion, pixels, descriptions, exact_arithmetic, bulk_writing, edit_lists,
                 calculator_and_pulldown, binary_timecode, time_ranges, range_points,
                 timeline_forms, ltc_audio, file_timecode):
        part()


if __name__ == "__main__":
    main()
