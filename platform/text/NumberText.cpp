#include "platform/text/NumberText.h"

#include <charconv>
#include <cstdlib>
#include <locale.h>

namespace platform {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// The "C" locale for the conversion of a text already known to be a plain decimal number.
locale_t CLocale()
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale;
}

} // namespace

std::string FormatDouble(double value, int decimals, bool trim)
{
    decimals = decimals < 0 ? 0 : decimals > 20 ? 20 : decimals;
    // The largest double has 309 digits before the point.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, r.ec == std::errc() ? r.ptr : buffer);
    if (trim && decimals > 0 && text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    return text;
}

std::string FormatSignificant(double value, int digits)
{
    digits = digits < 1 ? 1 : digits > 17 ? 17 : digits;
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return std::string(buffer, r.ec == std::errc() ? r.ptr : buffer);
}

std::optional<LeadingNumber> ReadLeadingNumber(std::string_view text, bool exponent)
{
    size_t i = 0;
    while (i < text.size() && Blank(text[i]))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && Digit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && Digit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (exponent && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && Digit(text[j])) {
            while (j < text.size() && Digit(text[j]))
                ++j;
            i = j;
        }
    }
    // Only a plain decimal number reaches the C library's conversion, in the "C" locale.
    const std::string number(text.substr(start, i - start));
    return LeadingNumber{strtod_l(number.c_str(), nullptr, CLocale()), i};
}

std::optional<double> ReadDecimal(std::string_view text, bool exponent)
{
    const auto n = ReadLeadingNumber(text, exponent);
    if (!n)
        return std::nullopt;
    for (size_t i = n->length; i < text.size(); ++i)
        if (!Blank(text[i]))
            return std::nullopt;
    return n->value;
}

double ParseDouble(std::string_view text)
{
    const auto n = ReadLeadingNumber(text);
    return n ? n->value : 0.0;
}

} // namespace platform
