// A test fixture that captures contract and assertion reports.
//
// While a ReportCapture lives, every report goes to it instead of stderr, and no site is
// silenced unless SilenceSites(true) was asked for, so each failing check reports on
// every run of a test.
#pragma once

#include <orlisk/Debug.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace vemtari::test {

struct CapturedReport {
    orlisk::debug::Report::Kind kind;
    std::string condition;
    std::string message;
    std::string file;
    int line;
    std::string function;
};

class ReportCapture {
public:
    ReportCapture() : mPrevious(orlisk::debug::SetReportHandler(&Handle)) {
        const std::lock_guard<std::mutex> lock(Mutex());
        Reports().clear();
        SilenceFlag() = false;
    }
    ~ReportCapture() { orlisk::debug::SetReportHandler(mPrevious); }
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    // Whether the handler answers "silence this site".
    void SilenceSites(bool inSilence) {
        const std::lock_guard<std::mutex> lock(Mutex());
        SilenceFlag() = inSilence;
    }

    std::vector<CapturedReport> Take() {
        const std::lock_guard<std::mutex> lock(Mutex());
        std::vector<CapturedReport> taken;
        taken.swap(Reports());
        return taken;
    }

    std::size_t Count() {
        const std::lock_guard<std::mutex> lock(Mutex());
        return Reports().size();
    }

private:
    static orlisk::debug::Answer Handle(const orlisk::debug::Report& inReport) {
        const std::lock_guard<std::mutex> lock(Mutex());
        Reports().push_back(
            {inReport.kind, inReport.condition, inReport.message, inReport.file, inReport.line, inReport.function});
        return orlisk::debug::Answer{false, SilenceFlag()};
    }
    static std::mutex& Mutex() {
        static std::mutex sMutex;
        return sMutex;
    }
    static std::vector<CapturedReport>& Reports() {
        static std::vector<CapturedReport> sReports;
        return sReports;
    }
    static bool& SilenceFlag() {
        static bool sSilence = false;
        return sSilence;
    }

    orlisk::debug::ReportHandler mPrevious;
};

// Expects exactly one assertion report with the given condition and function, and takes it.
inline void ExpectOneAssertion(ReportCapture& ioCapture, const std::string& inCondition,
                               const std::string& inFunction) {
    const auto reports = ioCapture.Take();
    ASSERT_EQ(reports.size(), 1u) << "expected one report of \"" << inCondition << "\"";
    EXPECT_EQ(reports[0].kind, orlisk::debug::Report::Kind::Assertion);
    EXPECT_EQ(reports[0].condition, inCondition);
    EXPECT_EQ(reports[0].function, inFunction);
}

// Expects exactly one contract report with the given condition, and takes it.
inline void ExpectOneContract(ReportCapture& ioCapture, const std::string& inCondition) {
    const auto reports = ioCapture.Take();
    ASSERT_EQ(reports.size(), 1u) << "expected one report of \"" << inCondition << "\"";
    EXPECT_EQ(reports[0].kind, orlisk::debug::Report::Kind::Contract);
    EXPECT_EQ(reports[0].condition, inCondition);
}

}  // namespace vemtari::test
