"""Type stubs of the vemtari package (the compiled module vemtari._vemtari and its
re-exports). Each name's documentation is its docstring: help(vemtari.convert)."""

import enum
from fractions import Fraction
from typing import Callable, ClassVar, Iterable, List, Mapping, Optional, Sequence, Tuple, Union, overload
from array import array

Buffer = Union[bytes, bytearray, memoryview, array]
FractionLike = Union[Fraction, int]

TICKS_PER_SECOND: int

# Errors and warnings -------------------------------------------------------------------

class AssertionWarning(RuntimeWarning):
    condition: str
    detail: str
    function: str
    file: str
    line: int

class ContractError(ValueError):
    key: str
    condition: str

class TimecodeError(ValueError):
    reason: TimecodeErrorReason
    position: Optional[int]  # counted from 1: text[position - 1] is the first character at fault
    text: str
    index: Optional[int]

class ConvertError(ValueError):
    text: str
    position: Optional[int]  # counted from 1, as the message counts ("character 10")
    reason: Optional[TimecodeErrorReason]
    index: Optional[int]

class ModeError(ValueError): ...

class FrameRateError(ValueError):
    candidates: Tuple[FrameRate, ...]

class ConvertWarning(UserWarning): ...

def set_localizer(localizer: Union[None, Callable[[str], Optional[str]], Mapping[str, str]]) -> None: ...
def get_localizer() -> Union[None, Callable[[str], Optional[str]], Mapping[str, str]]: ...

# Enumerations ----------------------------------------------------------------------------

class Alpha(enum.IntEnum):
    NONE = 0
    STRAIGHT = 1
    PREMULTIPLIED = 2
    IGNORED = 3

class AudioChannelLabel(enum.IntEnum):
    DISCRETE = 0
    FRONT_LEFT = 100
    FRONT_RIGHT = 101
    FRONT_CENTER = 102
    LOW_FREQUENCY = 103
    BACK_LEFT = 104
    BACK_RIGHT = 105
    BACK_CENTER = 106
    FRONT_LEFT_OF_CENTER = 107
    FRONT_RIGHT_OF_CENTER = 108
    SIDE_LEFT = 109
    SIDE_RIGHT = 110
    TOP_CENTER = 111
    TOP_FRONT_LEFT = 112
    TOP_FRONT_RIGHT = 113
    TOP_FRONT_CENTER = 114
    TOP_BACK_LEFT = 115
    TOP_BACK_RIGHT = 116
    TOP_BACK_CENTER = 117
    FRONT_LEFT_WIDE = 118
    FRONT_RIGHT_WIDE = 119
    LEFT_SURROUND_DIFFUSE = 120
    LEFT_SURROUND_DIRECT = 121
    BACK_SURROUND = 122
    RIGHT_SURROUND_DIFFUSE = 123
    RIGHT_SURROUND_DIRECT = 124
    LOW_FREQUENCY_LEFT = 125
    LOW_FREQUENCY_RIGHT = 126
    LEFT_HEIGHT = 127
    RIGHT_HEIGHT = 128

class ChannelBitDepth(enum.IntEnum):
    BITS_8 = 0
    BITS_10 = 1
    BITS_15 = 2
    BITS_16 = 3
    BITS_24 = 4
    BITS_32 = 5

class ChannelOrder(enum.IntEnum):
    BGRA = 0
    ARGB = 1

class ColorSpace(enum.IntEnum):
    RGB = 0
    YUV = 1

class Colorimetry(enum.IntEnum):
    REC_601 = 0
    REC_709 = 1

class Compression(enum.IntEnum):
    NONE = 0
    NTSCDV25 = 1
    PALDV25 = 2
    NTSC_DV100_720P = 3
    PAL_DV100_720P = 4
    NTSC_DV100_1080I = 5
    PAL_DV100_1080I = 6
    NTSCDV50 = 7
    PALDV50 = 8
    MPEG2_FIELD_PICTURE_PLANAR = 9
    MPEG2_FRAME_PICTURE_PLANAR = 10
    UNKNOWN = 15

class FieldType(enum.IntEnum):
    INVALID = -1
    NO_FIELDS = 0
    UPPER_FIRST = 1
    LOWER_FIRST = 2
    UNKNOWN_DOMINANCE = 3
    ANY = 4

class PixelFormatKind(enum.IntEnum):
    INVALID = 0
    SPECIFIC = 1
    ANY = 2

class PulldownCadence(enum.IntEnum):
    MARKED_PHASE_1 = 1
    MARKED_PHASE_2 = 2
    MARKED_PHASE_3 = 3
    MARKED_PHASE_4 = 4
    MARKED_PHASE_5 = 5
    UNMARKED_PHASE_1 = 6
    UNMARKED_PHASE_2 = 7
    UNMARKED_PHASE_3 = 8
    UNMARKED_PHASE_4 = 9
    UNMARKED_PHASE_5 = 10

class RenderQuality(enum.IntEnum):
    DRAFT = 1
    LOW = 2
    MEDIUM = 3
    HIGH = 4
    MAX = 5

class Subsampling(enum.IntEnum):
    CHROMA_4444 = 0
    CHROMA_422 = 1
    COMPRESSED = 2
    CHROMA_420 = 3

class TimeDisplay(enum.IntEnum):
    FPS_24 = 100
    FPS_25 = 101
    FPS_2997_DF = 102
    FPS_2997_NDF = 103
    FPS_30 = 104
    FPS_50 = 105
    FPS_5994_DF = 106
    FPS_5994_NDF = 107
    FPS_60 = 108
    FRAMES = 109
    FPS_23976 = 110
    FILM_16MM_FEET_FRAMES = 111
    FILM_35MM_FEET_FRAMES = 112
    AUDIO_SAMPLES = 200
    MILLISECONDS = 201
    FROM_FRAME_RATE = 999

class TimecodeDays(enum.IntEnum):
    WRAP = 0
    LINEAR = 1

class TimecodeErrorReason(enum.IntEnum):
    NONE = 0
    EMPTY = 1
    UNEXPECTED_CHARACTER = 2
    UNEXPECTED_SIGN = 3
    TOO_MANY_FIELDS = 4
    FIELD_OUT_OF_RANGE = 5
    DROPPED_LABEL = 6
    HOURS_OUT_OF_RANGE = 7
    TOO_LARGE = 8
    NO_RATE = 9
    NO_TIMECODE_FORMAT = 10
    DROP_FRAME_UNAVAILABLE = 11
    BUFFER_TOO_SMALL = 12
    INVALID_FORMAT = 13
    NON_ASCII_SEPARATOR = 14
    MISSING_FIELD = 15

class TimecodeFlag(enum.IntFlag):
    OMIT_HOURS = 1
    NO_LEADING_ZEROS = 2
    SHOW_SIGN = 4
    ADJUST_ONE_FRAME = 8

class TimecodeForm(enum.IntEnum):
    TIMECODE = 0
    FRAME_COUNT = 1
    FEET_FRAMES = 2

class TimecodeNormalization(enum.IntFlag):
    CARRIED_FIELD = 1
    DROPPED_LABEL = 2
    WRAPPED_HOURS = 4
    MISSING_FIELD = 8
    CLOCK_SECONDS = 16

# Values ----------------------------------------------------------------------------------

class FrameRate:
    AUDIO_11025: ClassVar[FrameRate]
    AUDIO_192000: ClassVar[FrameRate]
    AUDIO_22050: ClassVar[FrameRate]
    AUDIO_32000: ClassVar[FrameRate]
    AUDIO_44100: ClassVar[FrameRate]
    AUDIO_48000: ClassVar[FrameRate]
    AUDIO_8000: ClassVar[FrameRate]
    AUDIO_88200: ClassVar[FrameRate]
    AUDIO_96000: ClassVar[FrameRate]
    FILM_24: ClassVar[FrameRate]
    FILM_48: ClassVar[FrameRate]
    FPS_11988: ClassVar[FrameRate]
    FPS_23976: ClassVar[FrameRate]
    FPS_47952: ClassVar[FrameRate]
    FPS_95904: ClassVar[FrameRate]
    VIDEO_10: ClassVar[FrameRate]
    VIDEO_100: ClassVar[FrameRate]
    VIDEO_1000: ClassVar[FrameRate]
    VIDEO_12: ClassVar[FrameRate]
    VIDEO_120: ClassVar[FrameRate]
    VIDEO_12_5: ClassVar[FrameRate]
    VIDEO_15: ClassVar[FrameRate]
    VIDEO_30: ClassVar[FrameRate]
    VIDEO_60: ClassVar[FrameRate]
    VIDEO_96: ClassVar[FrameRate]
    VIDEO_NTSC: ClassVar[FrameRate]
    VIDEO_NTSC_HD: ClassVar[FrameRate]
    VIDEO_PAL: ClassVar[FrameRate]
    VIDEO_PAL_HD: ClassVar[FrameRate]
    ZERO: ClassVar[FrameRate]
    def __init__(self, fps: float = 0.0) -> None: ...
    @staticmethod
    def from_ticks_per_frame(ticks_per_frame: int) -> FrameRate: ...
    @staticmethod
    def from_fraction(fps: FractionLike) -> FrameRate: ...
    @property
    def ticks_per_frame(self) -> int: ...
    @property
    def value(self) -> float: ...
    def to_fraction(self) -> Fraction: ...
    def __bool__(self) -> bool: ...
    def __lt__(self, other: FrameRate) -> bool: ...
    def __le__(self, other: FrameRate) -> bool: ...
    def __gt__(self, other: FrameRate) -> bool: ...
    def __ge__(self, other: FrameRate) -> bool: ...
    def __hash__(self) -> int: ...
    def __mul__(self, factor: Union[int, float]) -> FrameRate: ...
    def __rmul__(self, factor: Union[int, float]) -> FrameRate: ...
    def __truediv__(self, divisor: Union[int, float]) -> FrameRate: ...

class TickTime:
    INVALID: ClassVar[TickTime]
    MAX: ClassVar[TickTime]
    MIN: ClassVar[TickTime]
    ZERO: ClassVar[TickTime]
    def __init__(self) -> None: ...
    @staticmethod
    def from_ticks(ticks: int) -> TickTime: ...
    @staticmethod
    def from_seconds(seconds: float) -> TickTime: ...
    @staticmethod
    def from_frames(frames: int, rate: FrameRate) -> TickTime: ...
    @staticmethod
    def from_fraction(seconds: FractionLike) -> TickTime: ...
    @property
    def ticks(self) -> int: ...
    @property
    def seconds(self) -> float: ...
    def to_fraction(self) -> Fraction: ...
    def as_integer_ratio(self) -> Tuple[int, int]: ...
    def to_frame(self, rate: FrameRate) -> int: ...
    def to_frame32(self, rate: FrameRate) -> int: ...
    def align_to_frame(self, rate: FrameRate) -> TickTime: ...
    def add_frames(self, frames: int, rate: FrameRate) -> TickTime: ...
    def frame_rate_for(self, frame_count: int) -> FrameRate: ...
    def __int__(self) -> int: ...
    def __bool__(self) -> bool: ...
    def __lt__(self, other: TickTime) -> bool: ...
    def __le__(self, other: TickTime) -> bool: ...
    def __gt__(self, other: TickTime) -> bool: ...
    def __ge__(self, other: TickTime) -> bool: ...
    def __hash__(self) -> int: ...
    def __add__(self, other: TickTime) -> TickTime: ...
    def __sub__(self, other: TickTime) -> TickTime: ...
    def __neg__(self) -> TickTime: ...
    def __pos__(self) -> TickTime: ...
    def __abs__(self) -> TickTime: ...
    def __mul__(self, factor: Union[int, float]) -> TickTime: ...
    def __rmul__(self, factor: Union[int, float]) -> TickTime: ...
    @overload
    def __truediv__(self, divisor: TickTime) -> float: ...
    @overload
    def __truediv__(self, divisor: Union[int, float]) -> TickTime: ...

class PixelAspectRatio:
    ANAMORPHIC: ClassVar[PixelAspectRatio]
    ANY: ClassVar[PixelAspectRatio]
    DVC_PRO_HD: ClassVar[PixelAspectRatio]
    DVNTSC: ClassVar[PixelAspectRatio]
    DVNTSC_INCORRECT: ClassVar[PixelAspectRatio]
    DVNTSC_WIDE: ClassVar[PixelAspectRatio]
    DVNTSC_WIDE_INCORRECT: ClassVar[PixelAspectRatio]
    DVPAL: ClassVar[PixelAspectRatio]
    DVPAL_INCORRECT: ClassVar[PixelAspectRatio]
    DVPAL_TOO_PRECISE: ClassVar[PixelAspectRatio]
    DVPAL_WIDE: ClassVar[PixelAspectRatio]
    DVPAL_WIDE_INCORRECT: ClassVar[PixelAspectRatio]
    HD_ANAMORPHIC_1080: ClassVar[PixelAspectRatio]
    SQUARE: ClassVar[PixelAspectRatio]
    UNKNOWN: ClassVar[PixelAspectRatio]
    __hash__: ClassVar[None]  # type: ignore[assignment]
    def __init__(self, numerator: int = 1, denominator: int = 1) -> None: ...
    @staticmethod
    def from_fraction(value: FractionLike) -> PixelAspectRatio: ...
    @property
    def numerator(self) -> int: ...
    @property
    def denominator(self) -> int: ...
    @property
    def value(self) -> float: ...
    def to_fraction(self) -> Fraction: ...
    def __lt__(self, other: PixelAspectRatio) -> bool: ...
    def __le__(self, other: PixelAspectRatio) -> bool: ...
    def __gt__(self, other: PixelAspectRatio) -> bool: ...
    def __ge__(self, other: PixelAspectRatio) -> bool: ...

class PixelFormatProperties:
    ANY: ClassVar[PixelFormatProperties]
    INVALID: ClassVar[PixelFormatProperties]
    UNKNOWN_COMPRESSED: ClassVar[PixelFormatProperties]
    def __init__(self, *, color_space: int = 0, channel_bit_depth: int = 0, is_float: bool = False,
                 colorimetry: int = 0, alpha: int = 0, subsampling: int = 0, channel_order: int = 0,
                 is_linear: bool = False, compression: int = 0, kind: int = 1) -> None: ...
    @staticmethod
    def from_word(word: int) -> PixelFormatProperties: ...
    @property
    def word(self) -> int: ...
    @property
    def color_space(self) -> int: ...
    @property
    def channel_bit_depth(self) -> int: ...
    @property
    def is_float(self) -> bool: ...
    @property
    def colorimetry(self) -> int: ...
    @property
    def alpha(self) -> int: ...
    @property
    def subsampling(self) -> int: ...
    @property
    def channel_order(self) -> int: ...
    @property
    def is_linear(self) -> bool: ...
    @property
    def compression(self) -> int: ...
    @property
    def kind(self) -> int: ...
    def __hash__(self) -> int: ...

class PixelFormat:
    ANY: ClassVar[PixelFormat]
    ARGB_4444_15U: ClassVar[PixelFormat]
    ARGB_4444_32F: ClassVar[PixelFormat]
    ARGB_4444_32F_LINEAR: ClassVar[PixelFormat]
    ARGB_4444_8U: ClassVar[PixelFormat]
    BGRA_4444_15U: ClassVar[PixelFormat]
    BGRA_4444_32F: ClassVar[PixelFormat]
    BGRA_4444_32F_LINEAR: ClassVar[PixelFormat]
    BGRA_4444_8U: ClassVar[PixelFormat]
    BGRP_4444_15U: ClassVar[PixelFormat]
    BGRP_4444_32F: ClassVar[PixelFormat]
    BGRP_4444_32F_LINEAR: ClassVar[PixelFormat]
    BGRP_4444_8U: ClassVar[PixelFormat]
    BGRX_4444_15U: ClassVar[PixelFormat]
    BGRX_4444_32F: ClassVar[PixelFormat]
    BGRX_4444_32F_LINEAR: ClassVar[PixelFormat]
    BGRX_4444_8U: ClassVar[PixelFormat]
    INVALID: ClassVar[PixelFormat]
    NTSCDV25: ClassVar[PixelFormat]
    NTSCDV50: ClassVar[PixelFormat]
    NTSC_DV100_1080I: ClassVar[PixelFormat]
    NTSC_DV100_720P: ClassVar[PixelFormat]
    PALDV25: ClassVar[PixelFormat]
    PALDV50: ClassVar[PixelFormat]
    PAL_DV100_1080I: ClassVar[PixelFormat]
    PAL_DV100_720P: ClassVar[PixelFormat]
    PRGB_4444_15U: ClassVar[PixelFormat]
    PRGB_4444_32F: ClassVar[PixelFormat]
    PRGB_4444_32F_LINEAR: ClassVar[PixelFormat]
    PRGB_4444_8U: ClassVar[PixelFormat]
    UYVY_422_32F: ClassVar[PixelFormat]
    UYVY_422_32F_709: ClassVar[PixelFormat]
    UYVY_422_8U: ClassVar[PixelFormat]
    UYVY_422_8U_709: ClassVar[PixelFormat]
    V210_422_10U: ClassVar[PixelFormat]
    V210_422_10U_709: ClassVar[PixelFormat]
    VUYA_4444_15U: ClassVar[PixelFormat]
    VUYA_4444_32F: ClassVar[PixelFormat]
    VUYA_4444_32F_709: ClassVar[PixelFormat]
    VUYA_4444_8U: ClassVar[PixelFormat]
    VUYA_4444_8U_709: ClassVar[PixelFormat]
    VUYP_4444_15U: ClassVar[PixelFormat]
    VUYP_4444_32F: ClassVar[PixelFormat]
    VUYP_4444_32F_709: ClassVar[PixelFormat]
    VUYP_4444_8U: ClassVar[PixelFormat]
    VUYP_4444_8U_709: ClassVar[PixelFormat]
    VUYX_4444_15U: ClassVar[PixelFormat]
    VUYX_4444_32F: ClassVar[PixelFormat]
    VUYX_4444_32F_709: ClassVar[PixelFormat]
    VUYX_4444_8U: ClassVar[PixelFormat]
    VUYX_4444_8U_709: ClassVar[PixelFormat]
    XRGB_4444_15U: ClassVar[PixelFormat]
    XRGB_4444_32F: ClassVar[PixelFormat]
    XRGB_4444_32F_LINEAR: ClassVar[PixelFormat]
    XRGB_4444_8U: ClassVar[PixelFormat]
    YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8U_601: ClassVar[PixelFormat]
    YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8U_709: ClassVar[PixelFormat]
    YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8U_601: ClassVar[PixelFormat]
    YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8U_709: ClassVar[PixelFormat]
    YUYV_422_32F: ClassVar[PixelFormat]
    YUYV_422_32F_709: ClassVar[PixelFormat]
    YUYV_422_8U: ClassVar[PixelFormat]
    YUYV_422_8U_709: ClassVar[PixelFormat]
    def __init__(self, fourcc: Union[str, int], properties: PixelFormatProperties) -> None: ...
    @property
    def fourcc(self) -> int: ...
    @property
    def fourcc_text(self) -> str: ...
    @property
    def properties(self) -> PixelFormatProperties: ...
    def __hash__(self) -> int: ...

# Timecode formats --------------------------------------------------------------------------

class TimecodeReadResult:
    def __init__(self, time: TickTime, frame: int, normalizations: int = 0) -> None: ...
    def __hash__(self) -> int: ...
    @property
    def time(self) -> TickTime: ...
    @property
    def frame(self) -> int: ...
    @property
    def normalizations(self) -> TimecodeNormalization: ...

class TimecodeLabel:
    def __init__(self, hours: int, minutes: int, seconds: int, frames: int, negative: bool = False) -> None: ...
    @property
    def hours(self) -> int: ...
    @property
    def minutes(self) -> int: ...
    @property
    def seconds(self) -> int: ...
    @property
    def frames(self) -> int: ...
    @property
    def negative(self) -> bool: ...
    def __hash__(self) -> int: ...

class TimecodeFormat:
    @staticmethod
    def find(key: Union[str, TimeDisplay, int]) -> TimecodeFormat: ...
    @staticmethod
    def for_rate(rate: FrameRate, drop_frame: bool = False, linear: bool = False) -> TimecodeFormat: ...
    def at_rate(self, rate: FrameRate) -> TimecodeFormat: ...
    def with_days(self, days: TimecodeDays) -> TimecodeFormat: ...
    @property
    def name(self) -> str: ...
    @property
    def time_display(self) -> Optional[TimeDisplay]: ...
    @property
    def form(self) -> TimecodeForm: ...
    @property
    def ticks_per_frame(self) -> int: ...
    @property
    def rate(self) -> FrameRate: ...
    @property
    def labels_per_second(self) -> int: ...
    @property
    def dropped_labels(self) -> int: ...
    @property
    def is_drop_frame(self) -> bool: ...
    @property
    def counts_callers_rate(self) -> bool: ...
    @property
    def separator(self) -> str: ...
    @property
    def last_separator(self) -> str: ...
    @property
    def last_field_width(self) -> int: ...
    @property
    def frames_per_foot(self) -> int: ...
    @property
    def days(self) -> TimecodeDays: ...
    @property
    def labels_per_day(self) -> int: ...
    @property
    def display_key(self) -> str: ...
    def frame_to_label(self, frame: int) -> TimecodeLabel: ...
    def label_to_frame(self, label: TimecodeLabel) -> int: ...
    def format(self, time: TickTime, flags: int = 0) -> str: ...
    def read(self, text: str, *, lenient: bool = False) -> TimecodeReadResult: ...
    # Bulk calls
    def format_frames(self, frames: Union[Iterable[int], Buffer], flags: int = 0) -> List[str]: ...
    def format_ticks(self, ticks: Union[Iterable[int], Buffer], flags: int = 0) -> List[str]: ...
    @overload
    def write_frames(self, frames: Union[Iterable[int], Buffer], flags: int = 0, *, separator: bytes = b"\n",
                     out: None = None) -> bytes: ...
    @overload
    def write_frames(self, frames: Union[Iterable[int], Buffer], flags: int = 0, *, separator: bytes = b"\n",
                     out: bytearray) -> bytearray: ...
    @overload
    def write_ticks(self, ticks: Union[Iterable[int], Buffer], flags: int = 0, *, separator: bytes = b"\n",
                    out: None = None) -> bytes: ...
    @overload
    def write_ticks(self, ticks: Union[Iterable[int], Buffer], flags: int = 0, *, separator: bytes = b"\n",
                    out: bytearray) -> bytearray: ...
    def read_frames(self, texts: Union[Iterable[str], Buffer], *, lenient: bool = False,
                    separator: bytes = b"\n") -> array[int]: ...
    def read_ticks(self, texts: Union[Iterable[str], Buffer], *, lenient: bool = False,
                   separator: bytes = b"\n") -> array[int]: ...
    def __hash__(self) -> int: ...

def timecode_formats() -> Tuple[TimecodeFormat, ...]: ...
def timecode_error_text(reason: int) -> str: ...
def nearest_frame_rate(fps: Union[float, FractionLike, str]) -> FrameRate: ...

@overload
def convert(value: Union[str, int], from_mode: str, to_mode: str, *, keep_frames: bool = False, round: bool = False,
            show_sign: bool = False, lenient: bool = False) -> str: ...
@overload
def convert(value: Sequence[Union[str, int]], from_mode: str, to_mode: str, *, keep_frames: bool = False,
            round: bool = False, show_sign: bool = False, lenient: bool = False) -> List[str]: ...

# Fixed timecode functions ----------------------------------------------------------------

def time_to_timecode(time: TickTime, rate: FrameRate, display: int = 999, flags: int = 0) -> str: ...
def ratio_time_to_timecode(seconds: FractionLike, rate: FrameRate, display: int = 999, flags: int = 0) -> str: ...
def timecode_to_time(text: str, rate: FrameRate, display: int = 999, flags: int = 0) -> TickTime: ...
def timecode_to_ratio_time(text: str, rate: FrameRate, display: int = 999, flags: int = 0) -> Fraction: ...
def get_time_display_for_frame_rate(rate: FrameRate, drop_frame: bool = True) -> TimeDisplay: ...
def get_frame_rate_for_time_display(display: int, rate: FrameRate = ...) -> FrameRate: ...
def is_time_display_format_audio(display: int) -> bool: ...
def is_time_display_drop_frame(display: int) -> bool: ...
def is_drop_frame_applicable_for_time_display(display: int) -> bool: ...
def map_pulldown_frame_to_2997_frame(time: TickTime, rate: FrameRate, cadence: int) -> Tuple[TickTime, bool]: ...

# Rational times ----------------------------------------------------------------------------

def ratio_time_to_time(seconds: FractionLike) -> TickTime: ...
def time_to_ratio_time(time: TickTime) -> Fraction: ...
def ratio_time_to_legacy_ratio_time(seconds: FractionLike) -> Fraction: ...
def is_legacy_time_scale(time_scale: int) -> bool: ...
def legacy_ratio_time_to_ratio_time(seconds: FractionLike) -> Fraction: ...
def correct_legacy_ratio_time_at_time_scale(seconds: FractionLike, time_scale: int) -> Fraction: ...

# Pixels ------------------------------------------------------------------------------------

def correct_legacy_pixel_aspect_ratio(ratio: PixelAspectRatio) -> PixelAspectRatio: ...
def is_legacy_pixel_aspect_ratio(ratio: PixelAspectRatio) -> bool: ...
def adjust_pixel_aspect_dimension_to_square_pixel_dimension(size: Tuple[int, int], ratio: PixelAspectRatio) -> Tuple[int, int]: ...
def adjust_square_pixel_dimension_to_pixel_aspect_dimension(size: Tuple[int, int], ratio: PixelAspectRatio) -> Tuple[int, int]: ...
def adjust_pixel_aspect_rect_to_square_pixel_rect(rect: Tuple[int, int, int, int], ratio: PixelAspectRatio) -> Tuple[int, int, int, int]: ...
def adjust_square_pixel_rect_to_pixel_aspect_rect(rect: Tuple[int, int, int, int], ratio: PixelAspectRatio) -> Tuple[int, int, int, int]: ...
def make_fourcc(code: Union[str, int]) -> int: ...
def all_pixel_formats() -> Tuple[PixelFormat, ...]: ...
def lookup_properties_for_fourcc(fourcc: Union[str, int]) -> PixelFormatProperties: ...
def guess_fourcc_for_properties(properties: PixelFormatProperties) -> int: ...
def is_dv(format: PixelFormat) -> bool: ...
def is_uncompressed(format: PixelFormat) -> bool: ...
def is_422(format: PixelFormat) -> bool: ...
def is_v210(format: PixelFormat) -> bool: ...
def is_mpeg2_planar(format: PixelFormat) -> bool: ...
def bytes_per_pixel(format: PixelFormat) -> int: ...
def uncompressed_pixel_format_row_bytes(format: PixelFormat, width: int) -> int: ...
def pixel_format_size(format: PixelFormat, width: int, height: int) -> int: ...
def fixed_sized_format_dimensions(format: PixelFormat) -> Optional[Tuple[int, int]]: ...
def is_rect_valid_for_format(format: PixelFormat, width: int, height: int, ratio: PixelAspectRatio) -> bool: ...

# Descriptions ------------------------------------------------------------------------------

def time_display_description(display: int) -> str: ...
def render_quality_description(quality: int) -> str: ...
def field_type_description(field_type: int) -> str: ...
def audio_channel_label_description(label: int, mnemonic: bool = False) -> str: ...
def audio_channel_label_abbreviations(label: int) -> str: ...
def frame_rate_description(rate: FrameRate) -> str: ...
def pixel_format_description(format: PixelFormat) -> str: ...
def pixel_aspect_ratio_description(ratio: PixelAspectRatio) -> str: ...
def video_frame_size_description(width: int, height: int, ratio: PixelAspectRatio = ...) -> str: ...
