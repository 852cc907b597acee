// The locale-free number reader and writer on any text. A number read is a plain decimal at the
// start of the text (blanks, a sign, digits with one point, an exponent when asked) whose value is
// what the standard library's own reader makes of the same characters, never read past the end;
// and whatever the writer makes of a double (the text's, or the input's first eight bytes taken as
// one) reads back to the same text, the 17 significant digits to the same double.
#include "fuzz/FuzzTarget.h"
#include "platform/text/NumberText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool SameDouble(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// The characters a number took: after the blanks, only a sign, digits, one point and an exponent.
void CheckPlainDecimal(std::string_view number, bool exponent)
{
    size_t i = 0;
    if (i < number.size() && (number[i] == '+' || number[i] == '-'))
        ++i;
    size_t digits = 0, points = 0;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        VQX_FUZZ_CHECK((number[i] >= '0' && number[i] <= '9') || number[i] == '.');
        digits += number[i] == '.' ? 0 : 1;
        points += number[i] == '.' ? 1 : 0;
    }
    VQX_FUZZ_CHECK(digits > 0 && points <= 1);
    if (i == number.size())
        return;
    VQX_FUZZ_CHECK(exponent);
    ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-'))
        ++i;
    VQX_FUZZ_CHECK(i < number.size());
    for (; i < number.size(); ++i)
        VQX_FUZZ_CHECK(number[i] >= '0' && number[i] <= '9');
}

// The value read against the standard library's readers of the same characters. std::strtod
// (these programs never leave the "C" locale) tells with its range error that a number lies beyond
// a double: one too large reads as the infinity of its sign, one too small even for a denormal as
// the zero of its sign. Every other value, denormals included, is what std::from_chars (which
// takes no '+') makes of the digits.
void CheckValue(std::string_view number, double value)
{
    const bool negative = number.front() == '-';
    VQX_FUZZ_CHECK(std::signbit(value) == negative);
    const std::string text(number);
    char* end = nullptr;
    errno = 0;
    const double standard = std::strtod(text.c_str(), &end);
    const bool rangeError = errno == ERANGE;
    VQX_FUZZ_CHECK(end == text.c_str() + text.size());
    if (rangeError && std::isinf(standard)) {
        VQX_FUZZ_CHECK(std::isinf(value));
        return;
    }
    if (rangeError && standard == 0) {
        VQX_FUZZ_CHECK(value == 0);
        return;
    }
    if (number.front() == '+' || negative)
        number.remove_prefix(1);
    double expected = 0;
    const auto r = std::from_chars(number.data(), number.data() + number.size(), expected);
    VQX_FUZZ_CHECK(r.ptr == number.data() + number.size());
    VQX_FUZZ_CHECK(r.ec == std::errc());
    VQX_FUZZ_CHECK(SameDouble(value, negative ? -expected : expected));
}

void CheckRead(std::string_view text, bool exponent)
{
    const auto n = platform::ReadLeadingNumber(text, exponent);
    const auto whole = platform::ReadDecimal(text, exponent);
    if (!n) {
        VQX_FUZZ_CHECK(!whole);
        if (exponent)
            VQX_FUZZ_CHECK(platform::ParseDouble(text) == 0.0);
        return;
    }
    VQX_FUZZ_CHECK(n->length <= text.size());
    size_t start = 0;
    while (start < n->length && Blank(text[start]))
        ++start;
    const std::string_view number = text.substr(start, n->length - start);
    VQX_FUZZ_CHECK(!number.empty());
    CheckPlainDecimal(number, exponent);
    CheckValue(number, n->value);
    // The whole text is the number when only blanks follow it.
    bool blanksAfter = true;
    for (size_t i = n->length; i < text.size(); ++i)
        blanksAfter = blanksAfter && Blank(text[i]);
    VQX_FUZZ_CHECK(whole.has_value() == blanksAfter);
    VQX_FUZZ_CHECK(!whole || SameDouble(*whole, n->value));
    if (exponent)
        VQX_FUZZ_CHECK(SameDouble(platform::ParseDouble(text), n->value));
}

void CheckWritten(double value, int decimals, int digits)
{
    for (bool trim : {false, true}) {
        const std::string fixed = platform::FormatDouble(value, decimals, trim);
        const auto read = platform::ReadDecimal(fixed, false);
        if (!std::isfinite(value)) {
            VQX_FUZZ_CHECK(!read);
            continue;
        }
        VQX_FUZZ_CHECK(read);
        VQX_FUZZ_CHECK(platform::FormatDouble(*read, decimals, trim) == fixed);
    }
    if (!std::isfinite(value))
        return;
    const auto exact = platform::ReadDecimal(platform::FormatSignificant(value, 17));
    VQX_FUZZ_CHECK(exact && SameDouble(*exact, value));
    // Up to 15 significant digits every such text stands for one double, unless rounding took it
    // past the largest one ("1.8e+308" of 1.79e+308), which reads as infinity.
    if (digits >= 1 && digits <= 15) {
        const std::string shown = platform::FormatSignificant(value, digits);
        const auto read = platform::ReadDecimal(shown);
        VQX_FUZZ_CHECK(read);
        if (std::isinf(*read))
            VQX_FUZZ_CHECK(std::fabs(value) >= 1.5e308 && std::signbit(*read) == std::signbit(value));
        else
            VQX_FUZZ_CHECK(platform::FormatSignificant(*read, digits) == shown);
    }
}

} // namespace

VQX_FUZZ_TARGET(number_text, data, size)
{
    const std::string_view text = fuzz::Text(data, size);
    CheckRead(text, true);
    CheckRead(text, false);

    // Decimals past both ends of 0..20 too (the writer clamps them).
    const int decimals = size > 0 ? data[0] % 24 - 2 : 2;
    const int digits = size > 1 ? data[1] % 18 : 6;
    if (const auto n = platform::ReadLeadingNumber(text))
        CheckWritten(n->value, decimals, digits);
    if (size >= sizeof(double)) {
        double bits = 0;
        std::memcpy(&bits, data, sizeof bits);
        CheckWritten(bits, decimals, digits);
    }
}
