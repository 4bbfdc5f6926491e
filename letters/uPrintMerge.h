#pragma once

// The letter merge: a letter template merged with its data set for one recipient, in a small
// window that shows each step.
//
//   QByteArray merged;
//   MergeLetter(letterId, QStringLiteral("USERBUREAUID=5"), bureauName, merged);
//   if (merged.isEmpty()) ...   // refused: the user was told what data is missing
//
// Failures (a data set the database lacks, a condition it rejects, a broken template) raise;
// the caller reports them.

#include "core/forms/uBase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLabel;
class QProgressBar;

namespace Ui
{
class frmPrintMerge;
}
namespace mg
{
class TMgRTF;
class TMgUDFList;
class TMgEvalContext;
struct TMgArg;
} // namespace mg
namespace tsln::db
{
class Query;
}

// Merges the LETTER row's template with its data set narrowed by Where.
void MergeLetter(int LetterId, const QString& Where, const QString& RcpName, QByteArray& Merged);
// The same for a template given directly; no required-field check.
void MergeDocument(const QByteArray& Body, const QString& DataSet, const QString& Where, QByteArray& Merged,
    const QString& RcpName);

// The SQL lines a merge data set is opened with: its name quoted after "SELECT * FROM", and the
// condition as a second line with " WHERE " in front unless it holds WHERE already. "TESTDATA"
// (the template editor's test) and an empty condition select the whole data set.
QStringList MergeDataSetSql(const QString& DataSetName, const QString& Where);

// The descriptions of the required fields (lines FIELD=Description) that are empty on the data
// set's current row, in the list's order; a field the data set lacks is passed over.
QStringList MissingRequiredFields(const QStringList& RequiredFields, tsln::db::Query& DataSet);

class TfrmPrintMerge : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmPrintMerge(QObject* AOwner = nullptr);
    ~TfrmPrintMerge() override;

    bool ExecuteWindow() override;

    // The steps of a merge; each raises on failure.
    void LoadLetter();
    void OpenDataSet();
    bool CheckRequired();
    void DoMerge();
    void SetStatus(const QString& Text);

    // The "IsEmpty" function of the templates: a field or value whose text is empty.
    static void RTFMergeUDFFunctions0Calculate(
        mg::TMgEvalContext& Sender, const std::vector<mg::TMgArg>& Args, int ArgCount, mg::TMgArg& Result);

    QLabel* lblStatus = nullptr;
    QProgressBar* Progress = nullptr;
    tsln::db::Query* Letter = nullptr;
    tsln::db::Query* DataSet = nullptr;
    std::unique_ptr<mg::TMgRTF> RTFMerge;
    std::shared_ptr<mg::TMgUDFList> RTFMergeUDF;

    int LetterId = 0;
    QString Title;
    QString RcpName;
    QByteArray Body; // the template; after the merge, the merged RTF
    QStringList RequiredFields; // lines FIELD=Description
    QString DataSetName;
    QString Where;

signals:
    // Each step's text as the window shows it.
    void statusChanged(const QString& Text);

private:
    std::unique_ptr<Ui::frmPrintMerge> ui;
};
