"""The pixel format catalogue from Python: every format named, lookups both ways, sizes
and descriptions."""

import pytest

import vemtari

CATALOGUE = vemtari.all_pixel_formats()


def test_every_catalogue_format_is_a_named_constant():
    named = {getattr(vemtari.PixelFormat, n) for n in dir(vemtari.PixelFormat) if n.isupper()}
    assert len(CATALOGUE) == 61 and set(CATALOGUE) | {vemtari.PixelFormat.ANY, vemtari.PixelFormat.INVALID} == named


@pytest.mark.parametrize("fmt", CATALOGUE, ids=lambda f: f.fourcc_text)
def test_lookups_invert_each_other(fmt):
    assert vemtari.lookup_properties_for_fourcc(fmt.fourcc) == fmt.properties
    assert vemtari.lookup_properties_for_fourcc(fmt.fourcc_text) == fmt.properties
    assert vemtari.guess_fourcc_for_properties(fmt.properties) == fmt.fourcc == vemtari.make_fourcc(fmt.fourcc_text)
    assert vemtari.PixelFormatProperties.from_word(fmt.properties.word) == fmt.properties
    assert vemtari.pixel_format_description(fmt) == str(fmt) != ""


def test_properties_fields():
    p = vemtari.PixelFormat.BGRA_4444_8U.properties
    assert (p.color_space, p.channel_bit_depth, p.alpha, p.subsampling, p.channel_order, p.kind) == (
        vemtari.ColorSpace.RGB, vemtari.ChannelBitDepth.BITS_8, vemtari.Alpha.STRAIGHT,
        vemtari.Subsampling.CHROMA_4444, vemtari.ChannelOrder.BGRA, vemtari.PixelFormatKind.SPECIFIC)
    assert p == vemtari.PixelFormatProperties(alpha=vemtari.Alpha.STRAIGHT) and p.word == 0x20040
    assert vemtari.PixelFormatProperties(alpha=9).alpha == 1  # cut to the field's width


@pytest.mark.parametrize("fmt, width, height, size", [
    (vemtari.PixelFormat.BGRA_4444_8U, 720, 480, 1382400),
    (vemtari.PixelFormat.NTSCDV25, 1, 1, 120000),
    (vemtari.PixelFormat.V210_422_10U, 1920, 1080, 5529600),
])
def test_frame_sizes(fmt, width, height, size):
    assert vemtari.pixel_format_size(fmt, width, height) == size


def test_sizes_without_a_layout_warn(reports):
    assert vemtari.pixel_format_size(vemtari.PixelFormat.ANY, 720, 480) == 0
    assert vemtari.fixed_sized_format_dimensions(vemtari.PixelFormat.BGRA_4444_8U) is None
    assert [w.message.condition for w in reports] == ["bufferSize != 0", "IsDV(inPixelFormat)"]
    assert vemtari.fixed_sized_format_dimensions(vemtari.PixelFormat.PALDV25) == (720, 576)


def test_descriptions():
    assert vemtari.pixel_aspect_ratio_description(vemtari.PixelAspectRatio.DVPAL) == "D1/DV PAL (1.0940)"
    assert vemtari.video_frame_size_description(720, 576, vemtari.PixelAspectRatio.DVPAL) == "720w 576h (1.0940)"
    assert vemtari.video_frame_size_description(720, 576) == "720w 576h"
    assert vemtari.frame_rate_description(vemtari.FrameRate.AUDIO_48000) == "48000Hz"
    assert vemtari.audio_channel_label_description(vemtari.AudioChannelLabel.BACK_LEFT, True) == "L&eft Surround"
    assert vemtari.audio_channel_label_abbreviations(vemtari.AudioChannelLabel.DISCRETE) == "*"
    assert vemtari.render_quality_description(vemtari.RenderQuality.HIGH) == "High"
    assert vemtari.field_type_description(vemtari.FieldType.UPPER_FIRST) == "Upper Field First"
