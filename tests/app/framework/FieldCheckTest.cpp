// Every number field a user types into before a motor or a stored setting takes it: what each
// field accepts and the message of each refusal, in one table over the dialogs' own rules.

#include "app/framework/FieldCheck.h"
#include "app/setup/MotorSettings.h"
#include "app/setup/WizardFlow.h"
#include "app/shell/OptionsPages.h"
#include "app/tools/ChartSettings.h"
#include "app/tools/PlaygroundPages.h"
#include "app/tuning/CalibrationPower.h"
#include "app/tuning/TuningPages.h"

#include <gtest/gtest.h>

namespace {

using shell::options::kDownloadDelayRule;
using shell::options::kEchoTimeoutRule;
using shell::options::kMaxErrorsRule;
using shell::options::kNetworkDelayRule;
using shell::options::kResponseTimeoutRule;

struct Row {
    const fw::FieldRule& rule;
    const char* text;
    double taken;         // when message is null
    const char* message;  // the refusal, null when taken; "" for the range message
};

TEST(FieldCheck, EveryFieldTakesItsRangeAndRefusesTheRestNamingIt)
{
    const Row rows[] = {
        // Playground, Position page: the destination and the limits are 32-bit counts.
        {tools::pgfields::kDestination, "-2147483648", -2147483648.0, nullptr},
        {tools::pgfields::kDestination, " 1500 ", 1500, nullptr},
        {tools::pgfields::kDestination, "abc", 0, "Invalid \"Destination\" value.\nPlease enter a whole number from "
                                                  "-2147483648 to 2147483647."},
        {tools::pgfields::kDestination, "99999999999", 0, ""},
        {tools::pgfields::kDestination, "12a", 0, ""},
        {tools::pgfields::kDestination, "1.5", 0, ""},
        {tools::pgfields::kDestination, "", 0, ""},
        {tools::pgfields::kLeftLimit, "-", 0, ""},
        {tools::pgfields::kRightLimit, "2147483648", 0, ""},
        {tools::pgfields::kVelocity, "-1", 0, "Please Enter a Positive Number for Velocity."},
        {tools::pgfields::kFastVelocity, "-0.5", 0, "Please Enter a Positive Number for Fast Velocity."},
        {tools::pgfields::kAcceleration, "-3", 0, "Please Enter a Positive Number for Acceleration."},
        {tools::pgfields::kVelocity, "0", 0, nullptr},
        {tools::pgfields::kVelocity, "1e3", 0, ""},
        {tools::pgfields::kVelocity, "inf", 0, ""},
        {tools::pgfields::kAcceleration, "ten", 0, ""},
        {tools::pgfields::kMaximumTorque, "1023", 1023, nullptr},
        {tools::pgfields::kMaximumTorque, "x", 0, "Invalid \"Maximum Torque\" value.\nPlease enter a whole number "
                                                  "from 10 to 1023."},
        // Chart Properties: the page's own texts below the minimum, the range beyond.
        {chartsettings::kMinimumRule, "abc", 0, "Invalid \"Minimum\" value.\nPlease enter a whole number from "
                                                "-2147483648 to 2147483647."},
        {chartsettings::kMaximumRule, "-7", -7, nullptr},
        {chartsettings::kUpdateTimeRule, "99", 0, chartsettings::kUpdateTooShort},
        {chartsettings::kUpdateTimeRule, "100", 100, nullptr},
        {chartsettings::kUpdateTimeRule, "99999999999", 0, "Invalid \"Update every\" value.\nPlease enter a whole "
                                                           "number from 100 to 3600000 mSec."},
        {chartsettings::kBufferSizeRule, "99", 0, chartsettings::kBufferTooSmall},
        {chartsettings::kBufferSizeRule, "1000001", 0, chartsettings::kBufferTooLarge},
        {chartsettings::kBufferSizeRule, "many", 0, ""},
        // Motor Properties: scaling and the sample period.
        {setup::kScaleFactorRule, "abc", 0, "Invalid \"Each revolution of the shaft equals to\" value.\nPlease "
                                            "enter a number from 0.001 to 1000000000."},
        {setup::kScaleFactorRule, "0", 0, ""},
        {setup::kScaleFactorRule, "-1", 0, ""},
        {setup::kScaleFactorRule, "2.5", 2.5, nullptr},
        {setup::kSamplePeriodRule, "0.245760", 0.24576, nullptr},
        {setup::kSamplePeriodRule, "0", 0, nullptr},
        {setup::kSamplePeriodRule, "-0.1", 0, ""},
        // The tuner: positive velocities and accelerations, 16-bit gains.
        {tuning::tuningfields::kAcceleration, "-1", 0, "Invalid \"Acceleration\" value.\nPlease enter a whole "
                                                       "number from 1 to 2147483647."},
        {tuning::tuningfields::kSpeed, "0", 0, ""},
        {tuning::tuningfields::kTime, "99999999999", 0, "Invalid \"Tuning Time\" value.\nPlease enter a whole "
                                                        "number from 1 to 3600000 mSec."},
        {tuning::tuningfields::kTime, "3600000", 3600000, nullptr},
        {tuning::tuningfields::kOffset, "200000000", 0, ""},
        {tuning::tuningfields::kWait, "0", 0, nullptr},
        {tuning::tuningfields::kGains[0], "65536", 0, "Invalid \"KP\" value.\nPlease enter a whole number from 0 "
                                                      "to 65535."},
        {tuning::tuningfields::kGains[7], "-1", 0, ""},
        // Options: the Terminal page's own texts for too little, the range for the rest.
        {kNetworkDelayRule, "99999999999", 0, "Invalid \"Network Delay\" value.\nPlease enter a whole number from "
                                              "100 to 60000 mSec."},
        {kNetworkDelayRule, "99", 0, "Invalid \"Network Delay\" value.\nPlease enter a number more than 100 mSec."},
        {kEchoTimeoutRule, "10", 10, nullptr},
        {kResponseTimeoutRule, "abc", 0, ""},
        {kDownloadDelayRule, "260", 260, nullptr},
        {kMaxErrorsRule, "0", 0, "Please enter a positive number for Max Number of Errors."},
        {kMaxErrorsRule, "99999999999", 0, ""},
        // The wizards.
        {setup::kBusMaxAddressRule, "101", 0, ""},
        {tuning::calpower::kPowerRule, "100", 100, nullptr},
        {tuning::calpower::kPowerRule, "-5", 0, ""},
    };
    for (const Row& r : rows) {
        const fw::FieldValue v = fw::CheckField(r.rule, r.text);
        SCOPED_TRACE(std::string(r.rule.name) + " \"" + r.text + "\"");
        if (!r.message) {
            ASSERT_TRUE(v.number.has_value()) << v.message;
            EXPECT_DOUBLE_EQ(*v.number, r.taken);
            EXPECT_EQ(v.message, "");
            continue;
        }
        EXPECT_FALSE(v.number.has_value());
        EXPECT_EQ(v.message, *r.message ? std::string(r.message) : fw::AcceptsMessage(r.rule));
    }
}

TEST(FieldCheck, ATableOfFieldsIsTakenWholeOrNotAtAll)
{
    const fw::FieldRule a{"A", true, 0, 10}, b{"B", true, 0, 10};
    int32_t x = 7, y = 8;
    const std::string good = "3", bad = "11";
    const auto refused = fw::ReadFields({{a, good, x, 1}, {b, bad, y, 2}});
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->id, 2);
    EXPECT_EQ(x, 7); // the first field was good, but nothing is taken
    EXPECT_EQ(y, 8);
    EXPECT_FALSE(fw::ReadFields({{a, good, x, 1}, {b, good, y, 2}}).has_value());
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 3);
    // A decimal rule's bounds are those its message shows.
    fw::FieldRule speed = tools::pgfields::kVelocity;
    speed.max = 12.3456;
    EXPECT_EQ(fw::AcceptsMessage(speed), "Invalid \"Velocity\" value.\nPlease enter a number from 0 to 12.34 RPM.");
    EXPECT_TRUE(fw::CheckField(speed, "12.34").number.has_value());
    EXPECT_FALSE(fw::CheckField(speed, "12.345").number.has_value());
}

} // namespace
