#pragma once
// Checking what a user typed into a number field before it is sent to a motor or stored: one
// reader and one set of messages for every dialog of every program (VQX, Synmove, the samples).
// A dialog keeps a table of rules (the field's name, whole or decimal, the range the field and the
// motor can take) and reads its fields through it; the first refusal names the field and what it
// accepts, and nothing is written. Numbers are read and shown with a decimal point whatever the
// user's locale (platform/text/NumberText.h).

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// Blanks, an optional sign, digits, blanks: nothing else, and no more than 64 bits can hold.
std::optional<long long> ReadWhole(std::string_view text);
// Blanks, an optional sign, digits with at most one decimal point, blanks. No exponent, no
// "inf" or "nan", no hexadecimal: what a user types as a plain number. The point is a point in
// every locale.
std::optional<double> ReadNumber(std::string_view text);

// What one field accepts.
struct FieldRule {
    const char* name;       // as the field's label names it
    bool whole = true;      // a whole number, else any decimal number
    // A decimal rule may leave a bound infinite: any number is taken on that side.
    double min = std::numeric_limits<int32_t>::min();
    double max = std::numeric_limits<int32_t>::max();
    const char* unit = "";  // written after the range ("mSec.", "RPM")
    // The dialog's own text for a number below min, when it has one; other refusals get the
    // message that names the range.
    const char* belowMessage = nullptr;
    const char* aboveMessage = nullptr; // the same for a number above max
    int decimals = 2;                   // of a decimal rule's bounds as its message shows them
};

// "Invalid "<name>" value.\nPlease enter a whole number from <min> to <max> <unit>.", without the
// range for a rule that has none.
std::string AcceptsMessage(const FieldRule& rule);
// A decimal rule's refusal of a comma: "Invalid "<name>" value.\nPlease type a decimal point (.),
// not a comma." A comma is never read as a decimal separator, whatever the locale.
std::string CommaMessage(const FieldRule& rule);
// Whether a decimal rule's text holds a comma (then CheckField answers CommaMessage).
bool HoldsComma(std::string_view text);
// The number when the text is one within the rule's range, else the refusal's message.
struct FieldValue {
    std::optional<double> number;
    std::string message;
};
FieldValue CheckField(const FieldRule& rule, std::string_view text);
// Within [min, max] of a whole rule, so it fits the rule's integer type.
inline int32_t ToInt32(double v) { return static_cast<int32_t>(v); }

// A refusal: its message and the control that gets the focus.
struct Refusal {
    std::string message;
    int id = 0;
};
// One field of a table: its rule, its text, where the number goes and its control.
struct WholeField {
    const FieldRule& rule;
    const std::string& text;
    int32_t& out;
    int id = 0;
};
struct NumberField {
    const FieldRule& rule;
    const std::string& text;
    double& out;
    int id = 0;
};
// Reads the fields in order; at the first refusal none of the outputs is written.
std::optional<Refusal> ReadFields(std::initializer_list<WholeField> fields);
std::optional<Refusal> ReadFields(std::initializer_list<NumberField> fields);

} // namespace fw
