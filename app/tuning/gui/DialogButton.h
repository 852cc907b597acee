#pragma once
// A push button of the tuning dialogs, named by its control id; Enter does not press it.

#include <QPushButton>

namespace tuning::gui {

inline QPushButton* Button(const char* text, int id, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    return b;
}

} // namespace tuning::gui
