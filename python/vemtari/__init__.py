"""Exact media values for pipeline scripts: tick-exact times and rates, timecode text in
every display mode and production rate, pixel aspect ratios, pixel formats and their
descriptions, at C++ speed.

Times are counted in ticks, 254016000000 to the second, so every frame of every common
rate is a whole number of ticks and nothing is rounded:

>>> import vemtari
>>> rate = vemtari.FrameRate.VIDEO_NTSC
>>> t = vemtari.TickTime.from_frames(1800, rate)
>>> vemtari.time_to_timecode(t, rate)
'00;01;00;02'
>>> vemtari.convert("00;01;00;02", "29.97df", "frames@29.97")
'1800'

Names follow the C++ library in Python's spelling: functions in snake_case
(TimeToTimecode is time_to_timecode), constants as upper-case class attributes
(kFrameRate_VideoNTSC is FrameRate.VIDEO_NTSC, kPixelFormat_BGRA_4444_8u is
PixelFormat.BGRA_4444_8U, kTime_Max is TickTime.MAX), enumerations as enum.IntEnum
(TimeDisplay.FPS_2997_DF) and flags as enum.IntFlag (TimecodeFlag.SHOW_SIGN).
"""

from ._vemtari import *  # noqa: F401,F403
from ._vemtari import __doc__ as _compiled_doc  # noqa: F401

__all__ = [name for name in dir() if not name.startswith("_")]
