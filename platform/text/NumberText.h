#pragma once
// Numbers as text, the same in every program whatever locale the process runs in: the GUI toolkit
// switches the C library to the user's locale at start, and a decimal comma there would make the
// C library write "2,5" and read "2.5" as 2. Every number read from or written to a field, a file,
// a reply or a message goes through these, always with a decimal point.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Fixed notation with the given number of decimals (clamped to 0..20), as "%.*f" writes it in the
// "C" locale; with trim and decimals > 0, trailing "0"s and then a trailing "." removed.
std::string FormatDouble(double value, int decimals, bool trim);
// At most `digits` significant digits (1..17), as "%.*g" writes it in the "C" locale.
std::string FormatSignificant(double value, int digits);

// The decimal number at the start of a text: blanks, an optional sign, digits with at most one
// decimal point (".5" and "5." count), and, when `exponent`, an optional "e" or "E" with an
// optional sign and digits. No hexadecimal, no "inf" or "nan". `length` is how many characters it
// took, blanks before it included. A number too large for a double reads as the infinity of its
// sign, so that a caller taking only finite numbers refuses it instead of taking some other value;
// one too small even for a denormal reads as the zero of its sign.
struct LeadingNumber {
    double value = 0;
    size_t length = 0;
};
std::optional<LeadingNumber> ReadLeadingNumber(std::string_view text, bool exponent = true);
// The whole text as one such number, blanks around it allowed; nothing else may follow.
std::optional<double> ReadDecimal(std::string_view text, bool exponent = true);
// The leading number of a text, 0 when it does not start with one (what atof answers, without
// its hexadecimal and "inf").
double ParseDouble(std::string_view text);

} // namespace platform
