// The display modes, timecode flags and pulldown cadences as Python enumerations, the
// fixed timecode functions, pulldown, and the descriptions of enumerations, rates and
// sizes.

#include <pybind11/pybind11.h>

#include "Support.h"

namespace vemtari::python {

namespace {

using Ratio = boost::rational<std::int64_t>;

// Takes a Python value to the 64-bit rational that the library's ratio functions expect.
// SplitFraction writes the two terms into the variables, and the Ratio constructor then brings
// them to lowest terms with a positive denominator, so 90/60 and 3/2 arrive as the same value.
// ratio_time_to_timecode is the caller here. An error thrown by SplitFraction passes straight
// through to Python.
Ratio FractionToRatio(const py::handle& inValue) {
    std::int64_t numerator = 0, denominator = 1;
    SplitFraction(inValue, numerator, denominator);
    return Ratio(numerator, denominator);
}

// Python names follow the C++ enumerators: kTimeDisplay_2997DF is TimeDisplay.FPS_2997_DF.
#define VEMTARI_PY_MEMBER(prefix, name, digitPrefix) \
    { PythonName(#name, digitPrefix), static_cast<long long>(prefix##name) }

// Each entry pairs a Python name with the number of the C++ enumerator. The macro uses its second
// argument twice, as text for PythonName and pasted onto the prefix to name the enumerator, so the
// two cannot drift apart. A Python attribute cannot begin with a digit, hence the third argument:
// 2997DF becomes FPS_2997_DF and 16mmFeetFrames becomes FILM_16MM_FEET_FRAMES, while AudioSamples
// needs no prefix and becomes AUDIO_SAMPLES. A mode that the library can return has to be listed
// here, as get_time_display_for_frame_rate looks its result up among these members.
EnumMembers TimeDisplayMembers() {
    return {
        VEMTARI_PY_MEMBER(kTimeDisplay_, 24, "FPS_"),
        VEMTARI_PY_MEMBER(kTimeDisplay_, 25, "FPS_"),
        VEMTARI_PY_MEMBER(kTimeDisplay_, 2997DF, "FPS_"),
        VEMTARI_PY_MEMBER(kTimeDisplay_, 2997NDF, "FPS_"),
        VEMTARI_PY_MEMBER(kTimeDisplay_, 30, "FPS_"),
        VEMTARI_PY_MEMBER(kTimeDisplay_, 50, "FPS_"),
        VEMTARI_PY_MEMBER(kTimeDisplay_, 5994DF, "FPS_"),
        VEMTARI_PY_MEMBER(kTimeDisplay_, 5994NDF, "FPS_"),
        VEMTARI_PY_MEMBER(kTimeDisplay_, 60, "FPS_"),
        VEMTARI_PY_MEMBER(kTimeDisplay_, Frames, ""),
        VEMTARI_PY_MEMBER(kTimeDisplay_, 23976, "FPS_"),
        VEMTARI_PY_MEMBER(kTimeDisplay_, 16mmFeetFrames, "FILM_"),
        VEMTARI_PY_MEMBER(kTimeDisplay_, 35mmFeetFrames, "FILM_"),
        VEMTARI_PY_MEMBER(kTimeDisplay_, AudioSamples, ""),
        VEMTARI_PY_MEMBER(kTimeDisplay_, Milliseconds, ""),
        VEMTARI_PY_MEMBER(kTimeDisplay_, FromFrameRate, ""),
    };
}

// The digit prefix is empty because these names begin with a letter; the digits stand at their
// end, where Python allows them. The entries take their values from the C++ enumerators, so
// map_pulldown_frame_to_2997_frame can cast the number it is given straight back to
// PulldownCadence.
EnumMembers CadenceMembers() {
    return {
        VEMTARI_PY_MEMBER(kPulldownCadence_, MarkedPhase1, ""),
        VEMTARI_PY_MEMBER(kPulldownCadence_, MarkedPhase2, ""),
        VEMTARI_PY_MEMBER(kPulldownCadence_, MarkedPhase3, ""),
        VEMTARI_PY_MEMBER(kPulldownCadence_, MarkedPhase4, ""),
        VEMTARI_PY_MEMBER(kPulldownCadence_, MarkedPhase5, ""),
        VEMTARI_PY_MEMBER(kPulldownCadence_, UnmarkedPhase1, ""),
        VEMTARI_PY_MEMBER(kPulldownCadence_, UnmarkedPhase2, ""),
        VEMTARI_PY_MEMBER(kPulldownCadence_, UnmarkedPhase3, ""),
        VEMTARI_PY_MEMBER(kPulldownCadence_, UnmarkedPhase4, ""),
        VEMTARI_PY_MEMBER(kPulldownCadence_, UnmarkedPhase5, ""),
    };
}

// Built like the other tables, with an empty digit prefix since no label begins with a digit. The
// numbers come from the C++ enumerators and not from the order of the lines, so lines may be moved
// without changing a value, whereas renaming one changes the public Python name. The two audio
// channel label functions below cast these numbers back to AudioChannelLabel.
EnumMembers AudioChannelLabelMembers() {
    return {
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, Discrete, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, FrontLeft, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, FrontRight, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, FrontCenter, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, LowFrequency, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, BackLeft, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, BackRight, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, BackCenter, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, FrontLeftOfCenter, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, FrontRightOfCenter, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, SideLeft, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, SideRight, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, TopCenter, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, TopFrontLeft, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, TopFrontRight, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, TopFrontCenter, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, TopBackLeft, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, TopBackRight, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, TopBackCenter, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, FrontLeftWide, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, FrontRightWide, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, LeftSurroundDiffuse, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, LeftSurroundDirect, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, BackSurround, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, RightSurroundDiffuse, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, RightSurroundDirect, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, LowFrequencyLeft, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, LowFrequencyRight, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, LeftHeight, ""),
        VEMTARI_PY_MEMBER(kAudioChannelLabel_, RightHeight, ""),
    };
}

#undef VEMTARI_PY_MEMBER

// The bound functions take a display mode as a plain 32-bit integer, so that a member of the
// Python enumeration and a bare number such as 102 can both be given. This cast is the one step
// back to the C++ type. It does not check the number: a value that is no listed mode goes on to
// the library function, which decides what to do with it.
TimeDisplay ToDisplay(std::int32_t inValue) { return static_cast<TimeDisplay>(inValue); }

}  // namespace

// Fills the module in an order that matters. TimeDisplay has to exist before it is fetched as an
// attribute further down, and FrameRate has to be registered with pybind11 before this runs,
// because a default argument of that type is turned into a Python object at the moment the
// function is defined. BindValues does that registration, so it must be called first.
void BindTimecode(py::module_& ioModule) {
    MakeEnum(ioModule, "TimeDisplay", TimeDisplayMembers(),
             "The library's time display modes, numbered as in C++ (kTimeDisplay_2997DF is\n"
             "TimeDisplay.FPS_2997_DF == 102; feet and frames are FILM_16MM_FEET_FRAMES and\n"
             "FILM_35MM_FEET_FRAMES).");
    // The last argument, true, is given for this enumeration alone, as its members are meant to be
    // joined with |. The joined value reaches the text functions as one unsigned 32-bit number,
    // and their default of 0 means that no flag is set.
    MakeEnum(ioModule, "TimecodeFlag",
             {{"OMIT_HOURS", kTimecodeFlag_OmitHours},
              {"NO_LEADING_ZEROS", kTimecodeFlag_NoLeadingZeros},
              {"SHOW_SIGN", kTimecodeFlag_ShowSign},
              {"ADJUST_ONE_FRAME", kTimecodeFlag_AdjustOneFrame}},
             "The flags of the timecode text functions; combine with |.", true);
    MakeEnum(ioModule, "PulldownCadence", CadenceMembers(), "The phases of a 3:2 pulldown, numbered as in C++.");
    // The members are written out by hand here and for FieldType, so these Python names are
    // spelled independently of the C++ ones. A new enumerator needs its own line; nothing derives
    // it.
    MakeEnum(ioModule, "RenderQuality",
             {{"DRAFT", kRenderQuality_Draft},
              {"LOW", kRenderQuality_Low},
              {"MEDIUM", kRenderQuality_Medium},
              {"HIGH", kRenderQuality_High},
              {"MAX", kRenderQuality_Max}},
             "Render qualities, lowest first.");
    MakeEnum(ioModule, "FieldType",
             {{"INVALID", kFieldType_Invalid},
              {"NO_FIELDS", kFieldType_NoFields},
              {"UPPER_FIRST", kFieldType_UpperFirst},
              {"LOWER_FIRST", kFieldType_LowerFirst},
              {"UNKNOWN_DOMINANCE", kFieldType_UnknownDominance},
              {"ANY", kFieldType_Any}},
             "The field structure of video frames.");
    MakeEnum(ioModule, "AudioChannelLabel", AudioChannelLabelMembers(), "Loudspeaker positions of audio channels.");

    // Display modes --------------------------------------------------------------------
    const py::object display = ioModule.attr("TimeDisplay");
    // The lambda captures the TimeDisplay class by value and so holds a reference to it for as
    // long as the function exists. Later calls therefore do not look the name up in the module
    // again, and still work if the module attribute is replaced.
    ioModule.def(
        "get_time_display_for_frame_rate",
        [display](FrameRate inRate, bool inDropFrame) {
            // Calling the enumeration class with a number gives the member of that value, so the
            // caller gets TimeDisplay.FPS_2997_DF and not a bare 102. A number without a member
            // would raise ValueError from this call.
            return display(static_cast<std::int32_t>(GetTimeDisplayForFrameRate(inRate, inDropFrame)));
        },
        py::arg("rate"), py::arg("drop_frame") = true, Guard(),
        "The display mode that suits rate; other rates warn and give TimeDisplay.FPS_2997_DF.");
    // The rate may be left out for modes that carry their own, such as FPS_25, where the zero rate
    // serves as a placeholder. For FRAMES the same default comes back as the zero rate, since such
    // a mode counts in whatever rate it is given.
    ioModule.def(
        "get_frame_rate_for_time_display",
        [](std::int32_t inDisplay, FrameRate inRate) {
            return GetFrameRateForTimeDisplay(ToDisplay(inDisplay), inRate);
        },
        py::arg("display"), py::arg("rate") = kFrameRate_Zero, Guard(),
        "The rate display counts in: its own for the fixed timecode modes, rate for frames, feet and samples.");
    ioModule.def(
        "is_time_display_format_audio",
        [](std::int32_t inDisplay) { return IsTimeDisplayFormatAudio(ToDisplay(inDisplay)); }, py::arg("display"),
        "True for AUDIO_SAMPLES and MILLISECONDS.");
    // Asks whether the mode itself drops frame numbers, while the next function asks whether the
    // choice between dropping and not dropping exists at its rate. FPS_2997_NDF shows the
    // difference: False here, True there. FPS_25 is False for both.
    ioModule.def(
        "is_time_display_drop_frame",
        [](std::int32_t inDisplay) { return IsTimeDisplayDropFrame(ToDisplay(inDisplay)); }, py::arg("display"),
        "True for FPS_2997_DF and FPS_5994_DF.");
    ioModule.def(
        "is_drop_frame_applicable_for_time_display",
        [](std::int32_t inDisplay) { return IsDropFrameApplicableForTimeDisplay(ToDisplay(inDisplay)); },
        py::arg("display"), "True for the four 29.97 and 59.94 modes.");

    // Timecode text --------------------------------------------------------------------
    ioModule.def(
        "time_to_timecode",
        [](TickTime inTime, FrameRate inRate, std::int32_t inDisplay, std::uint32_t inFlags) {
            return ToPython(TimeToTimecode(inTime, inRate, ToDisplay(inDisplay), inFlags));
        },
        py::arg("time"), py::arg("rate"), py::arg("display") = static_cast<std::int32_t>(kTimeDisplay_FromFrameRate),
        py::arg("flags") = 0u, Guard(),
        R"(time as text in the display mode, counted in the mode's rate; times between frames truncate.

>>> t = vemtari.TickTime.from_frames(1800, vemtari.FrameRate.VIDEO_NTSC)
>>> vemtari.time_to_timecode(t, vemtari.FrameRate.VIDEO_NTSC)
'00;01;00;02'
>>> vemtari.time_to_timecode(t, vemtari.FrameRate.VIDEO_NTSC, vemtari.TimeDisplay.FRAMES, vemtari.TimecodeFlag.SHOW_SIGN)
'+1800')");
    // The seconds become a Ratio before the library sees them, so no double is involved and a
    // value such as 1001/30000 arrives exactly. The rounding to a tick happens inside the library
    // call, after which the text follows the same rules as time_to_timecode.
    ioModule.def(
        "ratio_time_to_timecode",
        [](const py::object& inSeconds, FrameRate inRate, std::int32_t inDisplay, std::uint32_t inFlags) {
            return ToPython(RatioTimeToTimecode(FractionToRatio(inSeconds), inRate, ToDisplay(inDisplay), inFlags));
        },
        py::arg("seconds"), py::arg("rate"), py::arg("display") = static_cast<std::int32_t>(kTimeDisplay_FromFrameRate),
        py::arg("flags") = 0u, Guard(), "time_to_timecode of the nearest tick to seconds (a Fraction).");
    // The parameter is a py::str, so pybind11 refuses bytes or numbers before the body runs, and
    // ToUTF16 gives the library the encoding it reads. In the example, 00;01;00;02 is frame 1800:
    // the first minute uses up the numbers of frames 0 to 1799, and drop-frame counting skips ;00
    // and ;01 at the start of minute one.
    ioModule.def(
        "timecode_to_time",
        [](const py::str& inText, FrameRate inRate, std::int32_t inDisplay, std::uint32_t inFlags) {
            return TimecodeToTime(ToUTF16(inText), inRate, ToDisplay(inDisplay), inFlags);
        },
        py::arg("text"), py::arg("rate"), py::arg("display") = static_cast<std::int32_t>(kTimeDisplay_FromFrameRate),
        py::arg("flags") = 0u, Guard(),
        R"(Reads timecode text leniently as the library's fixed reader does; unreadable text gives
TickTime.INVALID (TimecodeFormat.read refuses instead, with the reason and position).

>>> vemtari.timecode_to_time("00;01;00;02", vemtari.FrameRate.VIDEO_NTSC).to_frame(vemtari.FrameRate.VIDEO_NTSC)
1800)");
    ioModule.def(
        "timecode_to_ratio_time",
        [](const py::str& inText, FrameRate inRate, std::int32_t inDisplay, std::uint32_t inFlags) {
            // The rational is kept in a variable because both of its terms are needed for the
            // Fraction. Text naming frame 1800 at 30000/1001 gives 1800 x 1001/30000 seconds,
            // which is 3003/50 in lowest terms.
            const Ratio seconds = TimecodeToRatioTime(ToUTF16(inText), inRate, ToDisplay(inDisplay), inFlags);
            return MakeFraction(seconds.numerator(), seconds.denominator());
        },
        py::arg("text"), py::arg("rate"), py::arg("display") = static_cast<std::int32_t>(kTimeDisplay_FromFrameRate),
        py::arg("flags") = 0u, Guard(), "timecode_to_time as exact seconds (a Fraction).");

    // Pulldown -------------------------------------------------------------------------
    ioModule.def(
        "map_pulldown_frame_to_2997_frame",
        [](TickTime inTime, FrameRate inRate, std::int32_t inCadence) {
            // The library reports this second result through a reference. It starts as false so
            // that it has a defined value whatever the call does, and one call yields both parts
            // of the tuple, which keeps them in agreement.
            bool marked = false;
            const TickTime video =
                MapPulldownFrameTo2997Frame(inTime, inRate, static_cast<PulldownCadence>(inCadence), marked);
            return py::make_tuple(video, marked);
        },
        py::arg("time"), py::arg("rate"), py::arg("cadence"), Guard(),
        "(video frame start, marked): where the source frame holding time lands in a 3:2 pulldown at rate.");

    // Descriptions ---------------------------------------------------------------------
    ioModule.def(
        "time_display_description",
        [](std::int32_t inDisplay) { return ToPython(TimeDisplayDescription(ToDisplay(inDisplay))); },
        py::arg("display"), Guard(),
        "The display name of a mode, e.g. '25fps Timecode'; '' (with a warning) for others.");
    // This and the functions after it cast the number to its C++ enumeration without a range
    // check, as ToDisplay does for modes, and convert the library's text with ToPython. What comes
    // back for a number outside the enumeration is the library's choice.
    ioModule.def(
        "render_quality_description",
        [](std::int32_t inQuality) {
            return ToPython(RenderQualityDescription(static_cast<RenderQuality>(inQuality)));
        },
        py::arg("quality"), Guard(), "The display name of a render quality.");
    ioModule.def(
        "field_type_description",
        [](std::int32_t inType) { return ToPython(FieldTypeDescription(static_cast<FieldType>(inType))); },
        py::arg("field_type"), Guard(), "The display name of a field order.");
    ioModule.def(
        "audio_channel_label_description",
        [](std::int32_t inLabel, bool inMnemonic) {
            return ToPython(AudioChannelLabelDescription(static_cast<AudioChannelLabel>(inLabel), inMnemonic));
        },
        py::arg("label"), py::arg("mnemonic") = false, Guard(),
        "The display name of a channel label ('Front Left'), or its menu text with '&' ('Front &Left').");
    ioModule.def(
        "audio_channel_label_abbreviations",
        [](std::int32_t inLabel) {
            return ToPython(AudioChannelLabelAbbreviations(static_cast<AudioChannelLabel>(inLabel)));
        },
        py::arg("label"), Guard(), "The fixed abbreviation of a channel label ('L', 'LFE').");
    ioModule.def(
        "frame_rate_description", [](FrameRate inRate) { return ToPython(FrameRateDescription(inRate)); },
        py::arg("rate"), Guard(), "'29.97fps', '48000Hz'.");
}

}  // namespace vemtari::python
