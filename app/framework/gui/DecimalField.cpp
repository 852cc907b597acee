#include "app/framework/gui/DecimalField.h"

#include "platform/text/FieldCheck.h"

#include <QLineEdit>
#include <QPointer>
#include <QValidator>

namespace fw {
namespace {

class NoCommaValidator final : public QValidator {
public:
    NoCommaValidator(QLineEdit* field, std::function<void()> refused)
        : QValidator(field), m_refused(std::move(refused))
    {
    }
    State validate(QString& input, int&) const override
    {
        if (m_telling)
            return Invalid;
        if (!fw::HoldsComma(input.toStdString()))
            return Acceptable;
        m_telling = true;
        // Not from inside the key's handling: the box runs its own loop.
        auto* me = const_cast<NoCommaValidator*>(this);
        QMetaObject::invokeMethod(
            me,
            [self = QPointer<NoCommaValidator>(me)] {
                if (!self)
                    return;
                self->m_refused();
                if (self)
                    self->m_telling = false;
            },
            Qt::QueuedConnection);
        return Invalid;
    }

private:
    std::function<void()> m_refused;
    mutable bool m_telling = false;
};

} // namespace

void RefuseDecimalComma(QLineEdit* field, std::function<void()> refused)
{
    field->setValidator(new NoCommaValidator(field, std::move(refused)));
}

} // namespace fw
