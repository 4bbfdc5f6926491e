#pragma once

#include "tests/core/CoreFixture.h"
#include "tests/core/DocumentRows.h"

#include "core/views/ZephlinMsg.h"
#include "core/forms/uBase.h"
#include "core/main/uMain.h"
#include "core/main/uZEPHLINMSGS.h"
#include "tests/platform/net/QStringPrinter.h"

#include <QList>
#include <QString>

#include <memory>

namespace tsln::test
{

// Registers a test form under the name a feature looks up (the class name need not match).
template <typename Form> void registerFormAs(const QString& className)
{
    RegisterForm(
        TFormClass { className, [](QObject* owner) -> TfrmBase* { return CreateForm<Form>(owner); } });
}

// A database whose DOCUMENT table holds only the rows a test adds, a main window created on it,
// and the command channel on a socket of the test's own folder.
class MainWindowFixture : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        ClearFormRegistry();
        exec(QStringLiteral("DELETE FROM DOCUMENT"));
        channel = temp.file(QStringLiteral("zephlin"));
        SetZephlinChannelNameOverride(channel);
    }

    void TearDown() override
    {
        window.reset();
        delete ZEPHLINMSGS;
        SetZephlinChannelNameOverride(QString());
        ClearFormRegistry();
        CoreFixture::TearDown();
    }

    void addDoc(int id, int section, int subSection, int seq, const QString& title, const QString& type,
        const QString& navType, const QString& info = QString())
    {
        addDocumentRow(id, section, subSection, seq, title, type, navType, info);
    }

    // Loads the actions and runs the window's creation. The timer's fetch never leaves the process;
    // the status sweep is only noted unless a test asks for the real one.
    TfrmMain& createWindow()
    {
        ActionDocList->Clear();
        Data->LoadActions();
        window = std::make_unique<TfrmMain>();
        window->NewAdProcess = [this] {
            auto process = std::make_unique<TGetAdProcess>(ServiceAccess { QString() }, QString());
            fetches.append(process.get());
            return process;
        };
        if (!realStatusSweep)
            window->StartStatus = [this](int userId) { statusStarts.append(userId); };
        window->FormCreate();
        return *window;
    }

    bool shown(const QString& text) const
    {
        return std::any_of(
            messages.begin(), messages.end(), [&](const ui::ShownMessage& m) { return m.text == text; });
    }

    QString channel;
    std::unique_ptr<TfrmMain> window;
    QList<TGetAdProcess*> fetches; // every fetch the timer started, in order
    QList<int> statusStarts; // the users the status sweep was started for
    bool realStatusSweep = false; // true: the window starts the real sweep thread
};

} // namespace tsln::test
