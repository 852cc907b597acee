#include "app/frame/gui/OptionsCommand.h"

#include "app/editor/gui/VQXView.h"
#include "app/framework/gui/DockDlg.h"
#include "app/project/gui/TerminalBar.h"
#include "app/setup/gui/AnalyzerWnd.h"
#include "app/frame/gui/MainFrame.h"
#include "app/shell/gui/AppContext.h"
#include "app/shell/gui/OptionsDlg.h"
#include "core/settings/Options.h"
#include "platform/registry/Profile.h"

void EditProgramOptions(CMainFrame& frame, CTerminalBar& bar)
{
    shell::CAppContext& context = frame.Context();
    COptions& options = context.Options();
    OptionsSurroundings s{options,
                          context.Scanner(),
                          platform::AppProfile(),
                          platform::DefaultRegistry(),
                          context.Questions(),
                          context.Desktop(),
                          context};
    EditOptions(&frame, s);
    if (s.reformatSources)
        for (CVQXView* view : frame.findChildren<CVQXView*>())
            view->HighlightSyntax();
    for (int i = 0; s.clearTerminals && i < CTerminalBar::kPanes; ++i)
        bar.Pane(i).Clear();
    if (auto* analyzer = qobject_cast<CSerialDataAnalyzerWnd*>(frame.AnalyzerBar()->widget()); analyzer && s.applyAnalyzer) {
        analyzer->ApplyOptions(options);
        analyzer->RefreshPage();
    }
    frame.RebuildFirmwareList();
}
