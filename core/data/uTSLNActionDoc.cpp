/*
 * Builds navigation actions from DOCUMENT rows and keeps them in the global ActionDocList, which
 * owns them as their Qt parent. Triggering any TActionDoc hands it to Data's dispatcher. The two
 * lookups scan the list in load order and return the first match. Before InitializeActionDocList
 * they return null.
 */
#include "core/data/uTSLNActionDoc.h"

#include "core/data/uData.h"
#include "platform/db/Query.h"
#include "platform/sys/CommaText.h"

#include <QCoreApplication>

TActionDocList* ActionDocList = nullptr;

TActionDoc::TActionDoc(QObject* owner)
    : QAction(owner)
{
    // The dispatcher is reached only when Data exists; a trigger before that does nothing.
    connect(this, &QAction::triggered, this, [this] {
        if (Data)
            Data->actNodeActionExecute(this);
    });
}

TActionDoc* TActionDoc::CreateFromDataSet(QObject* owner, tsln::db::Query& DataSet)
{
    auto* action = new TActionDoc(owner);
    action->DocumentId = int(DataSet.FieldByName(QStringLiteral("DOCUMENTID"))->AsInteger());
    action->SectionId = int(DataSet.FieldByName(QStringLiteral("SECTIONID"))->AsInteger());
    action->setText(DataSet.FieldByName(QStringLiteral("TITLE"))->AsString());
    action->SubSectionId = int(DataSet.FieldByName(QStringLiteral("SUBSECTIONID"))->AsInteger());
    action->Seq = int(DataSet.FieldByName(QStringLiteral("SEQ"))->AsInteger());
    action->NavType = DataSet.FieldByName(QStringLiteral("NAVTYPE"))->AsString();
    // NavKind is derived once at load; any NAVTYPE other than the four known words gives Other.
    action->NavKind = NavKindOf(action->NavType);
    action->FormName = DataSet.FieldByName(QStringLiteral("TYPE"))->AsString();
    // INFO holds comma text of Name=Value items, which InfoValue and HasInfo search.
    action->Info = tsln::sys::parseCommaText(DataSet.FieldByName(QStringLiteral("INFO"))->AsString());
    return action;
}

TActionDoc* TActionDoc::CreateForURL(const QString& URL)
{
    auto* action = new TActionDoc(nullptr);
    action->DocumentId = 0;
    action->FormName = QStringLiteral("frmWebBrowser");
    action->Info = QStringList { QStringLiteral("URL=") + URL };
    return action;
}

TNavKind TActionDoc::NavKindOf(const QString& navType)
{
    if (navType == QLatin1String("BUTTON"))
        return TNavKind::Button;
    if (navType == QLatin1String("ROOTNODE"))
        return TNavKind::RootNode;
    if (navType == QLatin1String("TREENODE"))
        return TNavKind::TreeNode;
    if (navType == QLatin1String("BRANCH"))
        return TNavKind::Branch;
    return TNavKind::Other;
}

QString TActionDoc::InfoValue(const QString& name, bool* found) const
{
    return tsln::sys::commaTextValue(Info, name, found);
}

bool TActionDoc::HasInfo(const QString& name) const
{
    bool found = false;
    InfoValue(name, &found);
    return found;
}

void TActionDoc::Describe(QString& Text) const
{
    Text = QStringLiteral("Action Document Information:\r\nTitle        =") + Caption()
        + QStringLiteral("\r\n") + QStringLiteral("DocumentId   =") + QString::number(DocumentId)
        + QStringLiteral("\r\n") + QStringLiteral("SectionId    =") + QString::number(SectionId)
        + QStringLiteral("\r\n") + QStringLiteral("SubSectionId =") + QString::number(SubSectionId)
        + QStringLiteral("\r\n") + QStringLiteral("Type         =") + FormName + QStringLiteral("\r\n")
        + QStringLiteral("NavType      =") + NavType;
}

QString TActionDoc::Describe() const
{
    QString text;
    Describe(text);
    return text;
}

void TActionDoc::GetBody(QString& Body) const
{
    // Needs Data for its connection; when no row has this DocumentId the body is empty.
    tsln::db::Query query(&Data->DatabaseConnection());
    query.SetSQL({ QStringLiteral("SELECT BODY FROM DOCUMENT WHERE DOCUMENTID = :ID") });
    query.ParamByName(QStringLiteral("ID"))->SetAsInteger(DocumentId);
    query.Open();
    Body = query.IsEmpty() ? QString() : query.Fields(0)->AsString();
}

QString TActionDoc::GetBody() const
{
    QString body;
    GetBody(body);
    return body;
}

void TActionDocList::Add(TActionDoc* action)
{
    // Reparenting makes the list the owner, so destroying the list destroys every action in it.
    action->setParent(this);
    m_actions.append(action);
}

void TActionDocList::Clear()
{
    // Pointers obtained from FindActionByDocId or FindActionByTitle are invalid after this.
    qDeleteAll(m_actions);
    m_actions.clear();
}

void InitializeActionDocList()
{
    // Parented to the application object, so qApp must already exist; repeated calls keep the
    // first list.
    if (!ActionDocList)
        ActionDocList = new TActionDocList(qApp);
}

TActionDoc* FindActionByDocId(int Id)
{
    if (!ActionDocList)
        return nullptr;
    // Only the first action with the id in load order is ever returned.
    for (TActionDoc* action : ActionDocList->Actions()) {
        if (action->DocumentId == Id)
            return action;
    }
    return nullptr;
}

TActionDoc* FindActionByTitle(const QString& Title)
{
    if (!ActionDocList)
        return nullptr;
    for (TActionDoc* action : ActionDocList->Actions()) {
        if (action->Caption() == Title)
            return action;
    }
    return nullptr;
}
