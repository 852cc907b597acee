#include "app/editor/gui/VQXDoc.h"

#include "app/editor/gui/EditorEnvironment.h"
#include "app/editor/gui/VQXView.h"
#include "app/framework/gui/SameFile.h"
#include "app/shell/gui/AppContext.h"
#include "core/ui/InfoView.h"
#include "core/ui/OperationContext.h"
#include "core/ui/Questions.h"

#include <QFileInfo>
#include <QPointer>

CVQXDoc::CVQXDoc(CVQXView* view) : QObject(view), m_view(view) {}

void CVQXDoc::SetPathName(const QString& path)
{
    m_path = path;
    m_calibration = path.endsWith(QStringLiteral(".tqc"), Qt::CaseInsensitive);
    Q_EMIT titleChanged();
}

QString CVQXDoc::Title() const
{
    if (!m_path.isEmpty())
        return QFileInfo(m_path).fileName();
    return m_untitled.isEmpty() ? QStringLiteral("Untitled") : m_untitled;
}

void CVQXDoc::SetUntitled(const QString& title, bool calibration)
{
    m_path.clear();
    m_untitled = title;
    m_calibration = calibration;
    Q_EMIT titleChanged();
}

bool CVQXDoc::IsModified() const { return m_view->document()->isModified(); }
void CVQXDoc::SetModifiedFlag(bool modified) { m_view->document()->setModified(modified); }

bool CVQXDoc::OnOpenDocument(const QString& path, std::string* error)
{
    // Taken before the read: a change made while it reads is asked about at the next save.
    const platform::FileStamp disk = platform::StampOf(path.toStdString());
    if (!m_view->Serialize(false, path, error))
        return false;
    m_disk = disk;
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

bool CVQXDoc::OnSaveDocument(const QString& path)
{
    std::string error;
    if (!m_view->Serialize(true, path, &error)) {
        ui::COperationContext& context = m_view->Environment().Context();
        context.Info().Show(false);
        context.Info().AddError(error);
        ui::OptionMessageBox(context.Questions(), error, ui::MB_OK | ui::MB_ICONHAND, {}, {}, {});
        return false;
    }
    m_disk = platform::StampOf(path.toStdString());
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

bool CVQXDoc::DoSave(const QString& path)
{
    QString target = path;
    // A chooser or a box lets the source window, and this document with it, close while it waits.
    const QPointer<CVQXDoc> self(this);
    if (target.isEmpty()) {
        const QString suggested = m_path.isEmpty() ? Title() : m_path;
        shell::FileChoice choice;
        choice.start = suggested;
        choice.filter = QStringLiteral("VQX Source Files (*.tqs);;Quintaloc Calibration Files (*.tqc);;All Files (*)");
        choice.defaultSuffix = QStringLiteral("tqs");
        // The chooser belongs to the main window.
        target = m_view->Environment().app->Desktop().ChooseSaveFile(m_view->window(), choice);
        if (target.isEmpty() || !self)
            return false;
    }
    // A file another window shows is not written from here: the document keeps its name and
    // its changes.
    if (m_view->Environment().app->RefuseFileShownElsewhere(target, m_view))
        return false;
    // Another program's change to the file since this document read or wrote it is not written
    // over unasked; No keeps it.
    if (const platform::FileStamp now = platform::StampOf(target.toStdString());
        fw::SameFile(target, m_path) && m_disk.exists && now.exists && now != m_disk) {
        const std::string question = std::string("\"").append(target.toStdString())
                                         .append("\" was changed by another program since it was opened. Save over it?");
        if (ui::OptionMessageBox(m_view->Environment().Context().Questions(), question,
                                 ui::MB_YESNO | ui::MB_ICONEXCLAMATION | ui::MB_DEFBUTTON2) != ui::IDYES ||
            !self)
            return false;
    }
    return OnSaveDocument(target);
}
