#include "platform/text/FieldCheck.h"

#include "platform/text/NumberText.h"

#include <cmath>
#include <vector>

namespace fw {

namespace {

// ASCII only: the locale's idea of a blank or a digit must not change what a field holds.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && Blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && Blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A decimal rule's bounds are those its message shows, so that a number the message offers is
// taken.
double Scale(const FieldRule& r) { return std::pow(10.0, r.decimals); }
double Lowest(const FieldRule& r) { return r.whole ? r.min : std::ceil(r.min * Scale(r)) / Scale(r); }
double Highest(const FieldRule& r) { return r.whole ? r.max : std::floor(r.max * Scale(r)) / Scale(r); }

std::string Shown(double v, const FieldRule& r)
{
    const std::string s = platform::FormatDouble(v, r.whole ? 0 : r.decimals, !r.whole);
    return s == "-0" ? "0" : s;
}

template <typename Field, typename Out>
std::optional<Refusal> ReadAll(std::initializer_list<Field> fields, Out convert)
{
    std::vector<double> values;
    values.reserve(fields.size());
    for (const Field& f : fields) {
        FieldValue v = CheckField(f.rule, f.text);
        if (!v.number)
            return Refusal{std::move(v.message), f.id};
        values.push_back(*v.number);
    }
    size_t i = 0;
    for (const Field& f : fields)
        f.out = convert(values[i++]);
    return std::nullopt;
}

} // namespace

std::optional<long long> ReadWhole(std::string_view text)
{
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    unsigned long long value = 0;
    for (char c : text) {
        if (!Digit(c))
            return std::nullopt;
        value = value * 10 + unsigned(c - '0');
        if (value > (1ULL << 62))
            return std::nullopt;
    }
    return negative ? -static_cast<long long>(value) : static_cast<long long>(value);
}

std::optional<double> ReadNumber(std::string_view text)
{
    const std::optional<double> v = platform::ReadDecimal(text, false);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

std::string AcceptsMessage(const FieldRule& r)
{
    std::string text = std::string("Invalid \"") + r.name + "\" value.\nPlease enter a " +
                       (r.whole ? "whole number" : "number");
    const bool lowest = std::isfinite(r.min), highest = std::isfinite(r.max);
    if (lowest && highest)
        text += " from " + Shown(Lowest(r), r) + " to " + Shown(Highest(r), r);
    else if (lowest)
        text += " from " + Shown(Lowest(r), r) + " up";
    else if (highest)
        text += " up to " + Shown(Highest(r), r);
    if (*r.unit)
        text += std::string(" ") + r.unit;
    if (text.back() != '.')
        text += '.';
    return text;
}

std::string CommaMessage(const FieldRule& r)
{
    return std::string("Invalid \"") + r.name + "\" value.\nPlease type a decimal point (.), not a comma.";
}

bool HoldsComma(std::string_view text) { return text.find(',') != std::string_view::npos; }

FieldValue CheckField(const FieldRule& r, std::string_view text)
{
    if (!r.whole && HoldsComma(text))
        return {std::nullopt, CommaMessage(r)};
    std::optional<double> v;
    if (r.whole) {
        if (const auto w = ReadWhole(text))
            v = double(*w);
    } else {
        v = ReadNumber(text);
    }
    if (v && *v >= Lowest(r) && *v <= Highest(r))
        return {v, {}};
    if (v && *v < Lowest(r) && r.belowMessage)
        return {std::nullopt, r.belowMessage};
    if (v && *v > Highest(r) && r.aboveMessage)
        return {std::nullopt, r.aboveMessage};
    return {std::nullopt, AcceptsMessage(r)};
}

std::optional<Refusal> ReadFields(std::initializer_list<WholeField> fields)
{
    return ReadAll(fields, [](double v) { return ToInt32(v); });
}

std::optional<Refusal> ReadFields(std::initializer_list<NumberField> fields)
{
    return ReadAll(fields, [](double v) { return v; });
}

} // namespace fw
