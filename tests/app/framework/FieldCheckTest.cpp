// Every number field a user types into before a motor or a stored setting takes it: what each
// field accepts and the message of each refusal, in one table over the rules as the dialogs build
// them.

#include "platform/text/FieldCheck.h"
#include "app/setup/MotorSettings.h"
#include "app/setup/WizardFlow.h"
#include "app/shell/OptionsPages.h"
#include "app/tools/ChartSettings.h"
#include "app/tools/PlaygroundPages.h"
#include "app/tuning/CalibrationPower.h"
#include "app/tuning/TuningPages.h"
#include "core/motor/Motor.h"

#include <gtest/gtest.h>

namespace {

using shell::options::kDownloadDelayRule;
using shell::options::kEchoTimeoutRule;
using shell::options::kMaxErrorsRule;
using shell::options::kNetworkDelayRule;
using shell::options::kResponseTimeoutRule;

struct Row {
    fw::FieldRule rule;   // as the dialog builds it
    const char* text;
    double taken;         // when message is null
    const char* message;  // the refusal, null when taken; "" for the range message
};

// The rules as the dialogs read their fields at run time: the playground's speeds with the
// maximum of the connected motor's registers, the calibration power with its size's ST11 max.
TEST(FieldCheck, EveryFieldTakesWhatItsDialogTakesAndRefusesTheRestNamingIt)
{
    CMotor motor; // encoder 2000 counts, sample period 0.24576 ms
    CMotor fine;
    fine.EnRes = 4000;
    using namespace tools::pgfields;
    const Row rows[] = {
        // Playground, Position page: the destination and the limits are any 32-bit count, the
        // destination beyond the page's own limits too.
        {kDestination, "-2147483648", -2147483648.0, nullptr},
        {kDestination, " 1500 ", 1500, nullptr},
        {kDestination, "150000", 150000, nullptr},
        {kDestination, "2147483647", 2147483647.0, nullptr},
        {kDestination, "abc", 0, "Invalid \"Destination\" value.\nPlease enter a whole number from "
                                 "-2147483648 to 2147483647."},
        {kDestination, "99999999999", 0, ""},
        {kDestination, "12a", 0, ""},
        {kDestination, "1.5", 0, ""},
        {kDestination, "1,5", 0, ""},
        {kDestination, "", 0, ""},
        {kLeftLimit, "-", 0, ""},
        {kRightLimit, "2147483648", 0, ""},
        // Speeds up to what the motor's velocity register holds, accelerations likewise.
        {SpeedRule(kVelocity, &motor), "-1", 0, "Please Enter a Positive Number for Velocity."},
        {SpeedRule(kFastVelocity, &motor), "-0.5", 0, "Please Enter a Positive Number for Fast Velocity."},
        {AccelerationRule(kAcceleration, &motor), "-3", 0, "Please Enter a Positive Number for Acceleration."},
        {SpeedRule(kVelocity, &motor), "0", 0, nullptr},
        {SpeedRule(kVelocity, &motor), "1.25", 1.25, nullptr},
        {SpeedRule(kVelocity, &motor), "3999999.99", 3999999.99, nullptr},
        {SpeedRule(kVelocity, &motor), "4000000", 0, "Invalid \"Velocity\" value.\nPlease enter a number from 0 to "
                                                     "3999999.99 RPM."},
        {SpeedRule(kFastVelocity, &fine), "2000000", 0, "Invalid \"Fast Velocity\" value.\nPlease enter a number "
                                                        "from 0 to 1999999.99 RPM."},
        {SpeedRule(kMaximumSpeed, &motor), "4000000", 0, ""},
        {SpeedRule(kMaximumSpeed, &motor), "500.5", 500.5, nullptr},
        {AccelerationRule(kAcceleration, &motor), "271267360.98", 271267360.98, nullptr},
        {AccelerationRule(kAcceleration, &motor), "271267361", 0, "Invalid \"Acceleration\" value.\nPlease enter a "
                                                                  "number from 0 to 271267360.98 RPS/S."},
        {SpeedRule(kVelocity, &motor), "1e3", 0, ""},
        {SpeedRule(kVelocity, &motor), "inf", 0, ""},
        // A decimal comma is named as such, in every decimal field; a whole field takes neither.
        {SpeedRule(kVelocity, &motor), "1,5", 0, "Invalid \"Velocity\" value.\nPlease type a decimal point (.), not "
                                                  "a comma."},
        {SpeedRule(kMaximumSpeed, &motor), "12,5", 0, "Invalid \"Maximum Speed\" value.\nPlease type a decimal "
                                                      "point (.), not a comma."},
        {SpeedRule(kMaximumSpeed, &motor), "1,000", 0, "Invalid \"Maximum Speed\" value.\nPlease type a decimal "
                                                       "point (.), not a comma."},
        {AccelerationRule(kAcceleration, &motor), "ten", 0, ""},
        {kMaximumTorque, "1023", 1023, nullptr},
        {kMaximumTorque, "x", 0, "Invalid \"Maximum Torque\" value.\nPlease enter a whole number from 10 to 1023."},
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
        // Motor Properties: the factor is any decimal number; the sample period.
        {setup::kScaleFactorRule, "abc", 0, "Invalid \"Each revolution of the shaft equals to\" value.\nPlease "
                                            "enter a number."},
        {setup::kScaleFactorRule, "0", 0, nullptr},
        {setup::kScaleFactorRule, "-2.5", -2.5, nullptr},
        {setup::kScaleFactorRule, "0.0001", 0.0001, nullptr},
        {setup::kScaleFactorRule, "2.54321", 2.54321, nullptr},
        {setup::kScaleFactorRule, "25400000000", 25400000000.0, nullptr},
        {setup::kScaleFactorRule, "2,54321", 0, "Invalid \"Each revolution of the shaft equals to\" value.\n"
                                                "Please type a decimal point (.), not a comma."},
        {setup::kSamplePeriodRule, "0,24576", 0, "Invalid \"Sample Period\" value.\nPlease type a decimal point "
                                                 "(.), not a comma."},
        {setup::kSamplePeriodRule, "0.245760", 0.24576, nullptr},
        {setup::kSamplePeriodRule, "0", 0, nullptr},
        {setup::kSamplePeriodRule, "-0.1", 0, ""},
        // The tuner: positive velocities and accelerations, 32-bit signed gains.
        {tuning::tuningfields::kAcceleration, "-1", 0, "Invalid \"Acceleration\" value.\nPlease enter a whole "
                                                       "number from 1 to 2147483647."},
        {tuning::tuningfields::kSpeed, "0", 0, ""},
        {tuning::tuningfields::kTime, "99999999999", 0, "Invalid \"Tuning Time\" value.\nPlease enter a whole "
                                                        "number from 1 to 3600000 mSec."},
        {tuning::tuningfields::kTime, "3600000", 3600000, nullptr},
        {tuning::tuningfields::kOffset, "200000000", 0, ""},
        {tuning::tuningfields::kWait, "0", 0, nullptr},
        {tuning::tuningfields::kGains[0], "65536", 65536, nullptr},
        {tuning::tuningfields::kGains[0], "2147483647", 2147483647, nullptr},
        {tuning::tuningfields::kGains[7], "-1", -1, nullptr},
        {tuning::tuningfields::kGains[7], "-2147483648", -2147483648.0, nullptr},
        {tuning::tuningfields::kGains[3], "2147483648", 0, "Invalid \"KL\" value.\nPlease enter a whole number "
                                                           "from -2147483648 to 2147483647."},
        // Options: the Terminal page's own texts for too little, the range for the rest.
        {kNetworkDelayRule, "99999999999", 0, "Invalid \"Network Delay\" value.\nPlease enter a whole number from "
                                              "100 to 60000 mSec."},
        {kNetworkDelayRule, "99", 0, "Invalid \"Network Delay\" value.\nPlease enter a number more than 100 mSec."},
        {kEchoTimeoutRule, "10", 10, nullptr},
        {kResponseTimeoutRule, "abc", 0, ""},
        {kDownloadDelayRule, "260", 260, nullptr},
        {kMaxErrorsRule, "0", 0, "Please enter a positive number for Max Number of Errors."},
        {kMaxErrorsRule, "99999999999", 0, ""},
        // The wizards and the calibration power: any percentage whose value the block's word holds.
        {setup::kBusMaxAddressRule, "101", 0, ""},
        {tuning::calpower::PowerRule(1000), "100", 100, nullptr},
        {tuning::calpower::PowerRule(1000), "150", 150, nullptr},
        {tuning::calpower::PowerRule(1000), "6553", 6553, nullptr},
        {tuning::calpower::PowerRule(1000), "6554", 0, "Invalid \"New Calibration Power\" value.\nPlease enter a "
                                                       "whole number from 0 to 6553 %."},
        {tuning::calpower::PowerRule(65535), "101", 0, ""},
        {tuning::calpower::PowerRule(1000), "-5", 0, ""},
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
