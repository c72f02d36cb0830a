/*
 * Checks two sample sizes: packed 24-bit at compile time, float when run.
 */
#include <vemtari/media/Ltc.h>

#include <gtest/gtest.h>

namespace {
using namespace vemtari::media;
static_assert(SampleBytes(SampleFormat::kInt24) == 3);
TEST(Ltc, Placeholder) { EXPECT_EQ(SampleBytes(SampleFormat::kFloat32), 4u); }
}  // namespace
