#pragma once
// A field of a decimal number takes a point as its decimal separator in every locale. A comma
// typed or pasted into it is not taken, and the window says so at once, when the key has been
// handled; until it has said so the field takes nothing more (keys typed ahead would otherwise
// join the digits on both sides of the comma into another number).

#include <functional>

class QLineEdit;

namespace fw {

// `refused` shows the window's refusal (a box that names the field).
void RefuseDecimalComma(QLineEdit* field, std::function<void()> refused);

} // namespace fw
