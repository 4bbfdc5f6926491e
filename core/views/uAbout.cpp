/*
 * Fills an About dialog from the program's version strings, which are looked up as "Name=value"
 * lines in My->VersionInfo. The dialog's keyReleaseEvent forwards to FormKeyUp, where Ctrl+Shift+D
 * toggles the global demonstration flag and updates the main window's caption through
 * WithDemoModeMark.
 */
#include "core/views/uAbout.h"

#include "core/data/uConsts.h"
#include "core/data/uData.h"
#include "core/data/uMy.h"

#include "ui_About.h"

#include <QKeyEvent>
#include <QPixmap>

namespace
{
const QLatin1String DemoMark(" [DEMO MODE]");

QString versionString(const QString& name)
{
    const QString prefix = name + QLatin1Char('=');
    // Returns the value of the first matching line; a missing key or no My gives an empty string,
    // so that label is blank and the version label reads "Version " alone.
    for (const QString& line : My ? My->VersionInfo : QStringList()) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return QString();
}

// The main window, reached through the panel it lends the data module.
QWidget* mainWindow()
{
    return Data && Data->MainPanel ? Data->MainPanel->window() : nullptr;
}
} // namespace

TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui::About>())
{
    m_ui->setupUi(this);
    setFixedSize(436, 310);
    LogoImage = m_ui->LogoImage;
    lblCompanyName = m_ui->lblCompanyName;
    lblCopyRight = m_ui->lblCopyRight;
    lblProdname = m_ui->lblProdname;
    lblVersion = m_ui->lblVersion;
    lblDemo = m_ui->lblDemo;
    OKButton = m_ui->OKButton;
    FormCreate();
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::FormCreate()
{
    lblDemo->setVisible(DemonstrationMode);
    lblCompanyName->setText(versionString(QStringLiteral("CompanyName")));
    lblCopyRight->setText(versionString(QStringLiteral("LegalCopyright")));
    lblProdname->setText(versionString(QStringLiteral("ProductName")));
    lblVersion->setText(QStringLiteral("Version ") + versionString(QStringLiteral("FileVersion")));
    // A logo that cannot be read leaves the box without a picture.
    QPixmap logo;
    if (My && logo.load(My->ImagesPath() + QStringLiteral("bFull_Shield_Info.jpg")))
        LogoImage->setPixmap(logo);
}

void TfrmAbout::FormKeyUp(QKeyEvent* event)
{
    const bool ctrlShift
        = event->modifiers().testFlag(Qt::ControlModifier) && event->modifiers().testFlag(Qt::ShiftModifier);
    // Auto-repeat is excluded so holding the keys toggles the mode once, not on every repeat.
    if (event->key() == Qt::Key_D && ctrlShift && !event->isAutoRepeat()) {
        DemonstrationMode = !DemonstrationMode;
        if (QWidget* main = mainWindow())
            main->setWindowTitle(WithDemoModeMark(main->windowTitle()));
    }
    lblDemo->setVisible(DemonstrationMode);
}

void TfrmAbout::keyReleaseEvent(QKeyEvent* event)
{
    // The OK button passes on every release but the space bar's: the box sees the keys.
    FormKeyUp(event);
    QDialog::keyReleaseEvent(event);
}

void ShowAbout()
{
    // Created on the stack and run with exec(), so the dialog is destroyed when its modal loop
    // returns.
    TfrmAbout about(mainWindow());
    about.exec();
}

QString WithDemoModeMark(const QString& Caption)
{
    QString caption = Caption;
    // Stripping any mark first means repeated calls never stack marks: with the mode off, "Main
    // [DEMO MODE]" becomes "Main", and with it on it stays "Main [DEMO MODE]".
    if (caption.endsWith(DemoMark))
        caption.chop(DemoMark.size());
    return DemonstrationMode ? caption + DemoMark : caption;
}
