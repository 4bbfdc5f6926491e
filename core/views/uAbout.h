#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QPushButton;

namespace Ui
{
class About;
}

// The program's identity from its version strings, with its logo. Ctrl+Shift+D inside it turns
// the demonstration mode on or off; "[DEMO MODE]" shows while it is on, here and in the main
// window's caption.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

    void FormCreate();
    void FormKeyUp(QKeyEvent* event);

    QLabel* LogoImage = nullptr;
    QLabel* lblCompanyName = nullptr;
    QLabel* lblCopyRight = nullptr;
    QLabel* lblProdname = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDemo = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::About> m_ui;
};

// Runs the About box modally over the main window.
void ShowAbout();

// A main-window caption with " [DEMO MODE]" at its end exactly while the mode is on.
QString WithDemoModeMark(const QString& Caption);
