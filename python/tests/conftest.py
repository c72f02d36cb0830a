"""Shared set-up of the Python module's tests: the package under test, and bounded
hypothesis runs (no deadline: a shared machine can stall any one example)."""

import os
import pathlib
import warnings

import pytest
from hypothesis import HealthCheck, settings

import vemtari

settings.register_profile(
    "vemtari", max_examples=200, deadline=None, database=None, suppress_health_check=[HealthCheck.too_slow]
)
settings.load_profile("vemtari")


def pytest_report_header(config):
    return f"vemtari package: {pathlib.Path(vemtari.__file__).parent}"


def pytest_sessionstart(session):
    # The build tree's tests must import the build tree's package and the installed tests
    # the installed one, never a stray copy elsewhere on the path.
    expected = os.environ.get("VEMTARI_EXPECT_PACKAGE")
    if expected and pathlib.Path(vemtari.__file__).parent.resolve() != pathlib.Path(expected).resolve():
        raise pytest.UsageError(f"imported vemtari from {vemtari.__file__}, expected {expected}")


@pytest.fixture
def reports():
    """Every AssertionWarning a block raises, shown each time."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        yield caught


@pytest.fixture(autouse=True)
def no_localizer_left_behind():
    yield
    vemtari.set_localizer(None)


def completed_formats():
    """Every row of the format table, completed at a rate where it counts the caller's
    (samples at 48000 Hz, frame counts and feet at 29.97)."""
    formats = []
    for row in vemtari.timecode_formats():
        if row.counts_callers_rate:
            timecode = row.form == vemtari.TimecodeForm.TIMECODE
            row = row.at_rate(vemtari.FrameRate.AUDIO_48000 if timecode else vemtari.FrameRate.VIDEO_NTSC)
        formats.append(row)
    return formats
