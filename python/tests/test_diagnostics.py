"""The library's reports as Python warnings, contract errors as exceptions, and
localizers written in Python, including calls from many threads and from calls that run
without the GIL."""

import ctypes
import sys
import threading
import warnings

import pytest

import vemtari

UNKNOWN_MODE = 5  # no display mode has this number


def test_assertion_reports_are_warnings_of_the_modules_own_category(reports):
    assert vemtari.time_display_description(UNKNOWN_MODE) == ""
    assert vemtari.time_display_description(UNKNOWN_MODE) == ""
    assert len(reports) == 2  # each report, not once per site: Python's filters decide
    warning = reports[0].message
    assert isinstance(warning, vemtari.AssertionWarning) and isinstance(warning, RuntimeWarning)
    assert warning.condition == "false" and "TimeDisplayDescription" in warning.function
    assert warning.file.endswith(".cpp") and warning.line > 0 and not warning.detail.endswith("\n")
    assert reports[0].filename == __file__  # attributed to the calling line


def test_warnings_turned_into_errors_raise_from_the_call():
    with warnings.catch_warnings():
        warnings.simplefilter("error", vemtari.AssertionWarning)
        with pytest.raises(vemtari.AssertionWarning):
            vemtari.pixel_format_size(vemtari.PixelFormat.ANY, 720, 480)
        # the next call is not affected by the last one's error
        assert vemtari.pixel_format_size(vemtari.PixelFormat.BGRA_4444_8U, 2, 2) == 128


def test_reports_from_many_threads_at_once():
    counts = []

    def work():
        with warnings.catch_warnings(record=True):  # not thread-safe: only the count matters here
            warnings.simplefilter("ignore")
            counts.append(sum(vemtari.time_display_description(UNKNOWN_MODE) == "" for _ in range(300)))

    threads = [threading.Thread(target=work) for _ in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert counts == [300] * 8


def test_contract_errors_are_exceptions_with_the_condition():
    with pytest.raises(vemtari.ContractError) as error:
        vemtari.timecode_to_time("12", vemtari.FrameRate.ZERO, vemtari.TimeDisplay.FRAMES)
    assert error.value.condition and error.value.key.startswith("$$$/orlisk/")


@pytest.mark.parametrize("localizer", [
    {"$$$/vemtari/TimeDisplay/25": "Zeitcode 25"},
    {"$$$/vemtari/TimeDisplay/25=25fps Timecode": "Zeitcode 25"},
    lambda key: "Zeitcode 25" if key.startswith("$$$/vemtari/TimeDisplay/25=") else None,
], ids=["mapping by path", "mapping by whole key", "callable"])
def test_localizers_from_python_translate_every_text(localizer):
    default = vemtari.time_display_description(vemtari.TimeDisplay.FPS_25)
    vemtari.set_localizer(localizer)
    assert vemtari.get_localizer() is localizer
    assert vemtari.time_display_description(vemtari.TimeDisplay.FPS_25) == "Zeitcode 25"
    assert vemtari.time_display_description(vemtari.TimeDisplay.FPS_24) == "24fps Timecode"  # default text
    vemtari.set_localizer(None)
    assert vemtari.time_display_description(vemtari.TimeDisplay.FPS_25) == default and vemtari.get_localizer() is None


def test_localizer_markers_are_filled_by_the_library():
    vemtari.set_localizer(lambda key: "@0 Bilder/s" if "fps" in key.split("=", 1)[-1] else None)
    assert vemtari.frame_rate_description(vemtari.FrameRate.VIDEO_PAL) == "25 Bilder/s"


def test_a_localizer_that_raises_raises_from_the_call():
    def broken(key):
        raise LookupError(key)

    vemtari.set_localizer(broken)
    with pytest.raises(LookupError):
        vemtari.time_display_description(vemtari.TimeDisplay.FPS_25)
    vemtari.set_localizer(lambda key: 42)
    with pytest.raises(TypeError):
        vemtari.time_display_description(vemtari.TimeDisplay.FPS_25)
    with pytest.raises(TypeError):
        vemtari.set_localizer(42)


def test_localizer_from_many_threads():
    vemtari.set_localizer({"$$$/vemtari/TimeDisplay/25": "Zeitcode 25"})
    texts = []
    threads = [threading.Thread(target=lambda: texts.extend(
        vemtari.time_display_description(vemtari.TimeDisplay.FPS_25) for _ in range(200))) for _ in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert texts == ["Zeitcode 25"] * 1600


def library_function_without_the_gil():
    """GetTimeDisplayForFrameRate of the library the module loaded, called through ctypes,
    which releases the GIL around the call (FrameRate is one 64-bit integer in the
    platform's calling convention)."""
    with open("/proc/self/maps") as maps:
        if "libvemtari.so" not in maps.read():
            pytest.skip("the module holds a static copy of the library")
    library = ctypes.CDLL("libvemtari.so.1")
    function = library["_ZN7vemtari26GetTimeDisplayForFrameRateENS_9FrameRateEb"]
    function.argtypes = [ctypes.c_int64, ctypes.c_bool]
    function.restype = ctypes.c_int32
    return lambda rate: function(rate.ticks_per_frame, True)


def test_reports_inside_calls_without_the_gil_and_on_other_threads(reports):
    call = library_function_without_the_gil()
    assert call(vemtari.FrameRate.VIDEO_12_5) == vemtari.TimeDisplay.FPS_2997_DF  # 12.5 fps has no mode: a report
    thread = threading.Thread(target=call, args=(vemtari.FrameRate.VIDEO_12_5,))
    thread.start()
    thread.join()
    assert [(w.category, w.message.condition) for w in reports] == [(vemtari.AssertionWarning, "false")] * 2


def test_a_report_no_call_can_raise_is_unraisable(monkeypatch):
    call = library_function_without_the_gil()
    unraisable = []
    monkeypatch.setattr(sys, "unraisablehook", unraisable.append)
    with warnings.catch_warnings():
        warnings.simplefilter("error", vemtari.AssertionWarning)
        call(vemtari.FrameRate.VIDEO_12_5)
    assert [type(u.exc_value) for u in unraisable] == [vemtari.AssertionWarning]
    # nothing is left for the next call
    assert vemtari.time_display_description(vemtari.TimeDisplay.FPS_25) == "25fps Timecode"
