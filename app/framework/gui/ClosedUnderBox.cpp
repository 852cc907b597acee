#include "app/framework/gui/ClosedUnderBox.h"

#include "app/framework/LongOperation.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHash>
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

IUnattendedBox* Unattended(QWidget* box) { return dynamic_cast<IUnattendedBox*>(box); }

// Whether the box ends for the closed window `closed`.
bool EndsFor(QWidget* box, const QWidget* closed)
{
    const IUnattendedBox* own = Unattended(box);
    return !own || own->EndsFor(closed);
}

// Ends a box as a user who closes it would: its own unattended close where Escape does nothing.
void Dismiss(QWidget* box)
{
    if (IUnattendedBox* own = Unattended(box))
        own->CloseUnattended();
    else if (auto* dialog = qobject_cast<QDialog*>(box))
        dialog->reject();
    else
        box->close();
}

class Keeper final : public QObject {
public:
    explicit Keeper(QApplication& app) : QObject(&app)
    {
        app.installEventFilter(this);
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
        case QEvent::DeferredDelete: {
            if (!IsWindow(w))
                return false;
            const QPointer<QWidget> boxAtClose = m_boxAtClose.take(w);
            if (!BoxWaits())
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
            // Its popup menus close with it: none of their commands runs in the hidden window.
            for (QWidget* popup; (popup = QApplication::activePopupWidget()) && Within(w, popup) && popup->close();) {
            }
            // Only a box that was open when it was closed can be one its call waits in; a window
            // closed before a box opened (under the busy pump alone, or by the call that then
            // asks) leaves the box to its asker.
            Closing(w, -1, boxAtClose);
            return true; // destroyed by Release, once no box waits
        }
        case QEvent::Close:
            if (!event->spontaneous() && IsWindow(w) && !IsModal(w))
                m_boxAtClose.insert(w, Innermost());
            return false;
        case QEvent::Show:
            if (event->spontaneous())
                return false;
            if (!IsModal(w)) {
                m_boxAtClose.remove(w); // shown again, or a new window where an old one was
                return false;
            }
            m_modal.removeAll(w);
            m_modal.append(w);
            m_quiet = false;
            m_closed.removeAll(w);
            // The next box after a closed window's box ended is taken as its call's: the call is
            // to stop. One only: the box that ended may have been another window's, whose call
            // asks again, and that one's user must answer.
            if (m_nextBoxes > 0 && EndsForAClosed(w)) {
                --m_nextBoxes;
                DismissLater(w);
            }
            return false;
        case QEvent::Hide: {
            if (event->spontaneous())
                return false;
            if (!IsModal(w)) {
                // Hidden before its delete (a window deleted later): closed as of now.
                if (IsWindow(w) && !m_boxAtClose.contains(w))
                    m_boxAtClose.insert(w, Innermost());
                return false;
            }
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
    // Whether a window closed under a box and not destroyed yet is one `box` ends for.
    bool EndsForAClosed(QWidget* box) const
    {
        for (const QList<QPointer<QWidget>>* list : {&m_kept, &m_closed})
            for (const QPointer<QWidget>& w : *list)
                if (w && EndsFor(box, w))
                    return true;
        return false;
    }

    // The innermost box shown now.
    QPointer<QWidget> Innermost() const
    {
        for (qsizetype i = m_modal.size() - 1; i >= 0; --i)
            if (m_modal[i] && m_modal[i]->isVisible())
                return m_modal[i];
        return nullptr;
    }

    // The boxes its call waits in end: those over a modal window (from its place `at` in the
    // modal order); for any other the innermost box that was open when it was closed
    // (`boxAtClose`), the one a call of its own waits in if any does. The next box opened after
    // them ends too.
    void Closing(QWidget* w, qsizetype at, const QPointer<QWidget>& boxAtClose = nullptr)
    {
        bool ended = false;
        if (at >= 0) {
            for (qsizetype i = m_modal.size() - 1; i > at; --i)
                if (QWidget* box = m_modal[i]; box && box != w && box->isVisible() && EndsFor(box, w)) {
                    DismissLater(box);
                    ended = true;
                }
        } else if (boxAtClose && boxAtClose->isVisible() && EndsFor(boxAtClose, w)) {
            DismissLater(boxAtClose);
            ended = true;
        }
        m_nextBoxes += ended ? 1 : 0;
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
        m_nextBoxes = 0;
        m_boxAtClose.clear();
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
    QHash<const QWidget*, QPointer<QWidget>> m_boxAtClose; // the innermost box as each window closed
    QTimer m_release;
    bool m_quiet = false;
    int m_nextBoxes = 0; // boxes still to end as the closed windows' calls open them
};

Keeper* Keeper::s_keeper = nullptr;

} // namespace

bool IUnattendedBox::EndsFor(const QWidget*) const { return true; }

bool Within(const QWidget* window, const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (widget == window)
            return true;
    return false;
}

void InstallClosedUnderBox(QApplication& app)
{
    if (Keeper::s_keeper)
        return;
    Keeper::s_keeper = new Keeper(app);
    QObject::connect(Keeper::s_keeper, &QObject::destroyed, [] { Keeper::s_keeper = nullptr; });
}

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
