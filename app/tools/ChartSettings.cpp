#include "app/tools/ChartSettings.h"

namespace chartsettings {

Fields FieldsOf(const chartview::CChartViewForm::Settings& s)
{
    return {s.chartTitle,
            s.verticalAxis,
            std::to_string(s.vMin),
            std::to_string(s.vMax),
            std::to_string(s.updateTime),
            std::to_string(s.bufferSize)};
}

Check CheckOk(const Fields& f)
{
    Check c;
    c.settings.chartTitle = f.chartTitle;
    c.settings.verticalAxis = f.verticalAxis;
    auto& s = c.settings;
    auto refuse = [&c](std::string message, int focus) {
        c.message = std::move(message);
        c.focus = focus;
        return c;
    };
    if (auto refused = fw::ReadFields(
            {{kMinimumRule, f.minimum, s.vMin, IDC_MINIMUM}, {kMaximumRule, f.maximum, s.vMax, IDC_MAXIMUM}}))
        return refuse(std::move(refused->message), refused->id);
    if (s.vMin >= s.vMax)
        return refuse(kMinBelowMax, IDC_MINIMUM);
    if (auto refused = fw::ReadFields({{kUpdateTimeRule, f.updateTime, s.updateTime, IDC_UPDATE_TIME},
                                       {kBufferSizeRule, f.bufferSize, s.bufferSize, IDC_BUFFER_SIZE}}))
        return refuse(std::move(refused->message), refused->id);
    c.ok = true;
    return c;
}

} // namespace chartsettings
