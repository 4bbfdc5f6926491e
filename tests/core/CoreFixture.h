/*
 * Gives each test a program folder in a temporary folder, holding an images folder, the tooltip
 * file and a database built by the project's loader from the resource scripts, with a fresh data
 * module connected to it. SetUp resets the globals that earlier tests may have changed before
 * building anything, and TearDown clears the seams, forms, action list, data module and folder
 * override again. Every message box is recorded in messages and answered with nextAnswer, and
 * errors sent to ShowError become plain error boxes. The helpers run SQL through the data module's
 * own connection.
 */
#pragma once

#include "core/data/Config.h"
#include "core/forms/FormRegistry.h"
#include "core/data/uConsts.h"
#include "core/data/uData.h"
#include "core/data/ErrorReporting.h"
#include "core/data/uMy.h"
#include "core/data/uTSLNActionDoc.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLoader.h"
#include "platform/db/Query.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tsln::test
{

// A fresh program folder with a database built by the project's loader, the data module
// connected to it, and every message box recorded and answered by the test.
class CoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before My and the data module are created, so anything they look up in the program
        // folder resolves to this test's temporary folder.
        sys::setProgramFolderOverride(temp.path());
        QDir(temp.path()).mkpath(QStringLiteral("images"));
        QFile::copy(QStringLiteral(TSLN_SOURCE_DIR "/resources/ToolTips.xml"),
            temp.file(QStringLiteral("ToolTips.xml")));
        // My is deleted and rebuilt so each test starts from freshly initialised values rather
        // than those an earlier test left.
        delete My;
        My = nullptr;
        InitializeMy();
        InitializeActionDocList();
        // No user chosen, not in demonstration mode and errors reported, whatever an earlier test
        // set.
        CurrentUserId = 0;
        DemonstrationMode = false;
        ReportErrors = true;
        dbPath = temp.file(QStringLiteral("TSLN.MDB"));
        // The database file must exist before Connect, which opens it rather than building it.
        db::createDatabase(dbPath, QStringLiteral(TSLN_SOURCE_DIR "/resources/db"));
        Data = new TData;
        Data->Connect(dbPath);
        // nextAnswer is read each time a box is shown, so a test can change it just before the
        // call that shows one.
        ui::setMessageAnswerer([this](const ui::ShownMessage& m) {
            messages.push_back(m);
            return nextAnswer;
        });
        // Errors reported through ShowError are recorded as plain error boxes; the tests of the
        // error dialog itself clear this.
        SetErrorDialogSeam([](const QString& message, const QString& location) {
            ui::showError(message + QStringLiteral("\n\n") + location);
        });
    }

    void TearDown() override
    {
        ui::setMessageAnswerer(nullptr);
        SetErrorDialogSeam(nullptr);
        CloseAllOpenForms();
        ActionDocList->Clear();
        delete Data;
        Data = nullptr;
        CurrentUserId = 0;
        sys::setProgramFolderOverride(QString());
    }

    void exec(const QString& sql) { Data->DatabaseConnection().exec(sql); }

    // Reads the first column of the first row as an integer, so the query must return at least one
    // row.
    qint64 scalar(const QString& sql)
    {
        db::Query query(&Data->DatabaseConnection());
        query.SetSQL({ sql });
        query.Open();
        return query.Fields(0)->AsInteger();
    }

    QString text(const QString& sql)
    {
        db::Query query(&Data->DatabaseConnection());
        query.SetSQL({ sql });
        query.Open();
        // An empty result gives an empty string instead of reading a field.
        return query.IsEmpty() ? QString() : query.Fields(0)->AsString();
    }

    int addUser(const QString& first, const QString& last)
    {
        // The names are placed into the SQL text as they are, so callers pass names without single
        // quotes.
        exec(QStringLiteral("INSERT INTO [USER] (FIRSTNAME, LASTNAME) VALUES ('%1', '%2')").arg(first, last));
        // The new row's id is the USERID that tests then assign to CurrentUserId.
        return int(Data->DatabaseConnection().lastInsertRowId());
    }

    TempFolder temp;
    QString dbPath;
    std::vector<ui::ShownMessage> messages;
    ui::Answer nextAnswer = ui::Answer::Ok;
};

} // namespace tsln::test
