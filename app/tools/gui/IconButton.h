#pragma once
// The icon button: one of three icons by its state (LEDs, the link indicator, the playground's
// buttons). The rules are IconButtonState's.

#include "app/tools/IconButtonState.h"

#include <QAbstractButton>
#include <QIcon>

namespace tools::gui {

class CIconButton : public QAbstractButton {
public:
    explicit CIconButton(QWidget* parent);

    // icon1 and iconOther default to icon0. The button takes icon0's size.
    void SetIcons(const QIcon& icon0, const QIcon& icon1 = {}, const QIcon& iconOther = {}, QSize size = {14, 14});
    void SetState(int state);
    int State() const { return m_logic.State(); }
    bool framed = false;
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconButtonState m_logic;
    QIcon m_icons[3];
    QSize m_size{14, 14};
};

// Painted LED icons: a round lamp in `on` colour, or grey when off.
QIcon LedIcon(bool lit, QColor on = QColor(230, 0, 0), int size = 14);

} // namespace tools::gui
