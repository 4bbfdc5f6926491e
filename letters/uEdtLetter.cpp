#include "letters/uEdtLetter.h"

#include "core/data/uData.h"
#include "core/data/uTSLNObjects.h"
#include "letters/uRichEdit.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/rtf/RtfReader.h"
#include "platform/ui/Application.h"
#include "ui_EdtLetter.h"

#include <QPushButton>

namespace
{
// A lookup list of the dialog: read with the dialog, never edited through it.
tsln::db::Query* listQuery(
    QObject* owner, const QString& name, const QStringList& sql, tsln::db::DataSource*& source)
{
    auto* query = new tsln::db::Query(Data ? Data->ConnectionOrNull() : nullptr, owner);
    query->SetName(name);
    query->SetSQL(sql);
    source = new tsln::db::DataSource(owner);
    source->setObjectName(name + QStringLiteral("Source"));
    source->SetAutoEdit(false);
    source->SetDataSet(query);
    return query;
}
} // namespace

TfrmEdtLetter::TfrmEdtLetter(QObject* AOwner)
    : TfrmBaseDialogDBEdit(AOwner)
    , ui(std::make_unique<Ui::EdtLetter>())
{
    ui->setupUi(ClientArea());
    resize(563, 452 + btnOK->sizeHint().height());

    Sections = listQuery(this, QStringLiteral("Sections"),
        { QStringLiteral("SELECT SUBSECTIONID, SUBSECTIONTITLE"), QStringLiteral("FROM TITLEDSECTIONS"),
            QStringLiteral("ORDER BY SUBSECTIONID") },
        SectionsSource);
    DataSets = listQuery(this, QStringLiteral("DataSets"),
        { QStringLiteral("SELECT DISTINCT DATASET FROM LETTER"), QStringLiteral("ORDER BY DATASET") },
        DataSetsSource);
    ui->DBLookupComboBox1->setListSource(SectionsSource);
    ui->DBLookupComboBox2->setListSource(DataSetsSource);

    // The system mark comes with the database; the body changes only through the editor.
    ui->DBCheckBox1->setReadOnly(true);
    ui->DBRichEdit1->setRichTextLoader([](QTextEdit* view, const QByteArray& rtf) {
        view->clear();
        if (!rtf.isEmpty())
            tsln::rtf::RtfReader().read(rtf, view->document());
    });
    QPalette shaded = ui->DBRichEdit1->palette();
    shaded.setColor(QPalette::Base, shaded.color(QPalette::Button));
    ui->DBRichEdit1->setPalette(shaded);

    connect(
        ui->btnEdit, &QPushButton::clicked, this, [this] { tsln::ui::guarded([this] { btnEditClick(); }); });
    ui->pag1->setCurrentWidget(ui->tsRequiredFields);
    ui->DBEdit2->setFocus();
}

TfrmEdtLetter::~TfrmEdtLetter() = default;

void TfrmEdtLetter::btnEditClick()
{
    // What the inputs hold but have not yet written (a title being typed) belongs to the row the
    // editor sees, as the data set chosen a moment ago does.
    Query->UpdateRecord();
    TLetter letter(*Query);
    if (!EditLetter(letter))
        return;
    EnsureEditMode();
    Query->FieldByName(QStringLiteral("BODY"))->SetAsBytes(letter.Body);
}
