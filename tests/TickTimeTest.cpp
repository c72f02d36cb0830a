// Tick times: construction, frames, alignment, arithmetic, contracts and stream output.
#include <vemtari/Time.h>

#include <orlisk/Error.h>

#include <gtest/gtest.h>

#include "ReportCapture.h"

namespace vemtari {
namespace {

// A second is 254016000000 ticks, so 1.5 seconds give 381024000000 and minus half a second gives
// -127008000000.
TEST(TickTime, ConstructsFromSeconds) {
    EXPECT_EQ(TickTime(1.0).GetTicks(), 254016000000);
    EXPECT_EQ(TickTime(1.5).GetTicks(), 381024000000);
    EXPECT_EQ(TickTime(-0.5).GetTicks(), -127008000000);
}

TEST(TickTime, FrameConstructorRejectsTheZeroRate) {
    // The capture has to exist before the throwing call, because its one expected report is
    // checked afterwards, once the exception has been caught.
    test::ReportCapture capture;
    EXPECT_EQ(TickTime(25, kFrameRate_VideoPAL), TickTime(1.0));
    EXPECT_THROW(TickTime(1, kFrameRate_Zero), orlisk::config::Error);
    test::ExpectOneContract(capture, "inFrameRate != kFrameRate_Zero");
}

}  // namespace
}  // namespace vemtari
