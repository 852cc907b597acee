#include "app/framework/gui/ClosedUnderBox.h"

#include "app/framework/LongOperation.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace fw {

namespace {

bool IsWindow(const QWidget* w)
{
    if (qobject_cast<const QMdiSubWindow*>(w))
        return true;
    return w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
}

bool IsModal(const QWidget* w) { return w->isWindow() && w->windowModality() != Qt::NonModal; }

// Ends a box as a user who closes it would: its own unattended close where Escape does nothing.
void Dismiss(QWidget* box)
{
    if (box->metaObject()->indexOfMethod("CloseUnattended()") >= 0 && QMetaObject::invokeMethod(box, "CloseUnattended"))
        return;
    if (auto* dialog = qobject_cast<QDialog*>(box))
        dialog->reject();
    else
        box->close();
}

class Keeper final : public QObject {
public:
    explicit Keeper(QObject* app) : QObject(app)
    {
        app->installEventFilter(this);
        m_release.setInterval(10);
        connect(&m_release, &QTimer::timeout, this, &Keeper::Release);
    }

    static Keeper* Get() { return s_keeper; }
    static Keeper* s_keeper;

    bool Closed(const QObject* object) const
    {
        for (const QList<QPointer<QWidget>>* list : {&m_kept, &m_closed})
            for (const QPointer<QWidget>& w : *list)
                if (w && (w == object || (object->isWidgetType() && w->isAncestorOf(static_cast<const QWidget*>(object)))))
                    return true;
        return false;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::DeferredDelete:
            if (!IsWindow(w) || !BoxWaits())
                return false;
            if (IsModal(w)) {
                // A box that went (the please-wait box of an operation that ended): no call
                // waits in it any more, but a call may still be in its loop's stack.
                if (!m_boxes.contains(w))
                    m_boxes.append(w);
                m_release.start();
                return true;
            }
            if (!m_kept.contains(w))
                m_kept.append(w);
            w->hide();
            Closing(w);
            return true; // destroyed by Release, once no box waits
        case QEvent::Show:
            if (event->spontaneous() || !IsModal(w))
                return false;
            m_modal.removeAll(w);
            m_modal.append(w);
            m_quiet = false;
            m_closed.removeAll(w);
            // A box opened under a window that was closed: its call is to stop.
            if (HoldsClosed())
                DismissLater(w);
            return false;
        case QEvent::Hide: {
            if (event->spontaneous() || !IsModal(w))
                return false;
            const qsizetype at = m_modal.indexOf(w);
            if (at < 0)
                return false;
            const bool under = std::any_of(m_modal.begin() + at + 1, m_modal.end(),
                                           [](const QPointer<QWidget>& box) { return box && box->isVisible(); });
            if (under && qobject_cast<QDialog*>(w) && !m_kept.contains(w)) {
                // A wizard closed under its own box.
                m_closed.append(w);
                Closing(w, at);
            }
            m_modal.removeAt(at);
            return false;
        }
        default:
            return false;
        }
    }

private:
    bool HoldsClosed() const
    {
        auto live = [](const QPointer<QWidget>& w) { return !w.isNull(); };
        return std::any_of(m_kept.begin(), m_kept.end(), live) || std::any_of(m_closed.begin(), m_closed.end(), live);
    }

    // The boxes its call waits in end: those over a modal window (from its place `at` in the
    // modal order), every box open for any other.
    void Closing(QWidget* w, qsizetype at = -1)
    {
        if (at < 0)
            at = m_modal.indexOf(w);
        for (qsizetype i = m_modal.size() - 1; i > at; --i)
            if (QWidget* box = m_modal[i]; box && box != w && box->isVisible())
                DismissLater(box);
        if (at < 0)
            for (QWidget* box : m_modal)
                if (box && box != w && box->isVisible())
                    DismissLater(box);
        m_release.start();
    }

    // After the current event: the box's own handlers may ask again (a cancel confirmed).
    static void DismissLater(QWidget* box)
    {
        QTimer::singleShot(0, box, [box] {
            if (box->isVisible())
                Dismiss(box);
        });
    }

    // A tick with no box waiting may still come in the last pass of a box's loop, whose exec has
    // not returned yet; the next quiet tick comes from a loop the call has returned to (any loop
    // a call runs is a box's or the busy pump's).
    void Release()
    {
        if (BoxWaits()) {
            m_quiet = false;
            return;
        }
        if (!std::exchange(m_quiet, true))
            return;
        m_quiet = false;
        m_release.stop();
        m_closed.clear();
        QList<QPointer<QWidget>> kept = std::exchange(m_kept, {});
        kept += std::exchange(m_boxes, {});
        // From the keeper's own timer, with no call of theirs on the stack.
        for (const QPointer<QWidget>& w : kept)
            delete w.data();
    }

    QList<QPointer<QWidget>> m_kept;   // closed under a box, destroyed here
    QList<QPointer<QWidget>> m_boxes;  // boxes deleted while another waited, destroyed here
    QList<QPointer<QWidget>> m_closed; // modal dialogs closed under their own box, their owner's to destroy
    QList<QPointer<QWidget>> m_modal;  // modal windows shown, in the order they opened
    QTimer m_release;
    bool m_quiet = false;
};

Keeper* Keeper::s_keeper = nullptr;

void Install()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* keeper = new Keeper(QCoreApplication::instance());
    Keeper::s_keeper = keeper;
    QObject::connect(keeper, &QObject::destroyed, [] { Keeper::s_keeper = nullptr; });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)

bool BoxWaits()
{
    return QApplication::activeModalWidget() || QApplication::activePopupWidget() || LongOperation::Active();
}

bool ClosedUnderBox(const QObject* window)
{
    const Keeper* keeper = Keeper::Get();
    return keeper && window && keeper->Closed(window);
}

} // namespace fw
