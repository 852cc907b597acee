#include "app/shell/gui/AppContext.h"

#include "app/framework/gui/CentreOver.h"
#include "app/framework/gui/HelpPages.h"
#include "app/framework/gui/ModalDialog.h"
#include "app/framework/gui/SaveDialog.h"
#include "app/framework/gui/Text8.h"
#include "app/res/gui/Icons.h"
#include "app/shell/gui/SelectFolderDlg.h"
#include "core/ui/OperationContext.h"
#include "core/ui/Questions.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPrintDialog>
#include <QUrl>

namespace shell {

namespace {

// Runs a chooser made over a window and reads what was chosen. The chooser goes with that window
// when the window is destroyed while the chooser waits (a project change closed it): then nothing
// was chosen.
template <class Dialog, class Read>
auto RunChooser(fw::ModalDialog<Dialog>& dialog, Read read) -> decltype(read(*dialog.get()))
{
    using Chosen = decltype(read(*dialog.get()));
    if (dialog.exec() != QDialog::Accepted || !dialog)
        return Chosen{};
    return read(*dialog.get());
}

QStringList Run(QWidget* parent, const FileChoice& choice, QFileDialog::AcceptMode mode, QFileDialog::FileMode files)
{
    fw::ModalDialog<QFileDialog> dialog(parent, choice.title, choice.start, choice.filter);
    if (mode == QFileDialog::AcceptSave) {
        fw::MakeSaveDialog(*dialog.get(), choice.defaultSuffix);
    } else {
        dialog->setAcceptMode(mode);
        if (!choice.defaultSuffix.isEmpty())
            dialog->setDefaultSuffix(choice.defaultSuffix);
    }
    dialog->setFileMode(files);
    return RunChooser(dialog, [](QFileDialog& d) { return d.selectedFiles(); });
}

} // namespace

QString DialogFilter(const char* filter)
{
    const QStringList parts = QString::fromLatin1(filter).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i];
    return out.join(QStringLiteral(";;"));
}

QString CQtDesktopServices::ChooseOpenFile(QWidget* parent, const FileChoice& choice)
{
    const QStringList files = Run(parent, choice, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
    return files.isEmpty() ? QString() : files.front();
}

QStringList CQtDesktopServices::ChooseOpenFiles(QWidget* parent, const FileChoice& choice)
{
    return Run(parent, choice, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
}

QString CQtDesktopServices::ChooseSaveFile(QWidget* parent, const FileChoice& choice)
{
    const QStringList files = Run(parent, choice, QFileDialog::AcceptSave, QFileDialog::AnyFile);
    return files.isEmpty() ? QString() : files.front();
}

QString CQtDesktopServices::ChooseFolder(QWidget* parent, const QString& start)
{
    fw::ModalDialog<CSelectFolderDlg> dialog(parent, m_questions, start);
    return RunChooser(dialog, [](CSelectFolderDlg& d) { return d.Path(); });
}

std::optional<uint32_t> CQtDesktopServices::ChooseColor(QWidget* parent, uint32_t initial)
{
    const QColor c = QColorDialog::getColor(QColor(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF), parent);
    if (!c.isValid())
        return std::nullopt;
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16;
}

CQtDesktopServices::CQtDesktopServices(ui::IQuestions& questions) : m_questions(questions)
{
    m_help = std::make_unique<fw::HelpPages>(QStringLiteral("VQX Help"), res::AppIcon());
}

CQtDesktopServices::~CQtDesktopServices() = default;

bool CQtDesktopServices::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool CQtDesktopServices::OpenHelpPage(const QString& file, const QString& anchor)
{
    return m_help->Show(file, anchor, fw::OpenerWindow(nullptr));
}

void CQtDesktopServices::ShowInHelpWindow(const QString& file, const QString& anchor)
{
    m_help->ShowInWindow(file, anchor, fw::OpenerWindow(nullptr));
}

fw::CHelpViewer* CQtDesktopServices::HelpViewer() const { return m_help->Viewer(); }

bool CQtDesktopServices::ChoosePrint(QWidget* parent, QPrinter& printer, bool hasSelection)
{
    fw::ModalDialog<QPrintDialog> dialog(&printer, parent);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, hasSelection);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    return RunChooser(dialog, [](QPrintDialog&) { return true; });
}

CAppContext::CAppContext(ui::COperationContext& operation, IDesktopServices& desktop, CScanner& scanner,
                         platform::Clock& clock)
    : m_operation(operation), m_desktop(desktop), m_scanner(scanner), m_clock(clock)
{
}

ui::IQuestions& CAppContext::Questions() const { return m_operation.Questions(); }
ui::IProgress& CAppContext::Progress() const { return m_operation.Progress(); }
ui::CInfoView& CAppContext::Info() const { return m_operation.Info(); }
COptions& CAppContext::Options() const { return m_operation.Options(); }

bool CAppContext::RefuseFileShownElsewhere(const QString& path, const QWidget* asker) const
{
    const std::string why = m_fileWindows && !path.isEmpty() ? m_fileWindows(path, asker) : std::string();
    if (why.empty())
        return false;
    ui::OptionMessageBox(Questions(), why, ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return true;
}

std::string FileShownElsewhereText(const std::string& path, const std::string& window)
{
    return "Cannot save to \"" + path + "\":\nanother window shows this file (\"" + window +
           "\").\n\nClose that window first, or choose another name.";
}

std::string OpenProjectFileText(const std::string& path)
{
    return "Cannot save to \"" + path + "\":\nit is the file of the open project.\n\nChoose another name.";
}

} // namespace shell
