// The GUI tests' main: one QApplication on the offscreen platform for every test (with the rule
// of VQX's windows where they are linked).

#include <gtest/gtest.h>

#include <QApplication>

#ifdef VQX_APP_WINDOWS
#include "app/framework/gui/ClosedUnderBox.h"
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#ifdef VQX_APP_WINDOWS
    // VQX's windows are tested under their rule, as VQX's start-up switches it on.
    fw::InstallClosedUnderBox(app);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
