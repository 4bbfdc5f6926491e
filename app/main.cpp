// The program block: the shared objects in their start-up order, the data module, the main
// window, and the event loop. Nothing is saved at exit: settings are written when they change.
#include "app/FormRegistration.h"
#include "core/data/uData.h"
#include "core/main/uMain.h"
#include "core/data/uMy.h"
#include "core/data/uTSLNActionDoc.h"
#include "core/main/uZEPHLINMSGS.h"
#include "platform/ui/Application.h"

int main(int argc, char* argv[])
{
    tsln::ui::Application app(argc, argv);

    InitializeActionDocList();
    InitializeMy();
    RegisterProgramForms();

    QApplication::setApplicationName(QStringLiteral("Torvane - Tessaline"));
    // The desktop shows the window under the installed entry's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.torvane.Tessaline"));

    Data = new TData(&app);
    Data->DataModuleCreate();

    TfrmMain window;
    tsln::ui::guarded([&window] { window.FormCreate(); });
    window.show();
    return RunEventLoop();
}
