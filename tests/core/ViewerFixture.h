#pragma once

#include "tests/core/CoreFixture.h"
#include "tests/core/DocumentRows.h"

#include "core/views/CoreForms.h"
#include "core/views/PageView.h"
#include "core/views/uWebPager.h"
#include "core/main/uZEPHLINMSGS.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace tsln::test
{

// The core's forms registered, a main panel for embedded forms, the command window answering in
// this process, and the user's web browser replaced by a list of the addresses handed to it.
class ViewerFixture : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        ClearFormRegistry();
        RegisterCoreForms();
        panel = std::make_unique<QWidget>();
        panel->resize(700, 500);
        Data->MainPanel = panel.get();
        commands = std::make_unique<TZEPHLINMSGS>();
        SetSystemBrowserSeam([this](const QString& address) {
            browserOpened.append(address);
            return browserOpens;
        });
    }

    void TearDown() override
    {
        SetSystemBrowserSeam(nullptr);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<TfrmWebPager*>(window))
                window->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        commands.reset();
        CoreFixture::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        panel.reset();
        ClearFormRegistry();
    }

    // Writes a page into the images folder; answers its path.
    QString writePage(const QString& name, const QString& html)
    {
        const QString path = temp.file(QStringLiteral("images/") + name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(html.toUtf8());
        return path;
    }

    // A DOCUMENT row with its texts, loaded as an action; answers the action.
    TActionDoc* addDocument(int id, const QString& title, const QString& form, const QString& info,
        const QString& body, const QString& summary = QString())
    {
        addDocumentRow(id, 800, 810, id, title, form, QStringLiteral("TREENODE"), info);
        db::Query q(&Data->DatabaseConnection());
        q.SetSQL({ "UPDATE DOCUMENT SET BODY = :B, SUMMARY = :S WHERE DOCUMENTID = :ID" });
        q.ParamByName("B")->SetAsString(body);
        q.ParamByName("S")->SetAsString(summary);
        q.ParamByName("ID")->SetAsInteger(id);
        q.ExecSQL();
        ActionDocList->Clear();
        Data->LoadActions();
        return FindActionByDocId(id);
    }

    template <typename Form> Form* openForm()
    {
        return qobject_cast<Form*>(FindOpenForm(QString::fromLatin1(Form::staticMetaObject.className())));
    }

    QList<TfrmWebPager*> pagers() const
    {
        QList<TfrmWebPager*> found;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* pager = qobject_cast<TfrmWebPager*>(window); pager && pager->isVisible())
                found.append(pager);
        }
        return found;
    }

    std::unique_ptr<QWidget> panel;
    std::unique_ptr<TZEPHLINMSGS> commands;
    QStringList browserOpened;
    bool browserOpens = true; // false: no browser is set up
};

} // namespace tsln::test
