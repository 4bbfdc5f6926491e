#pragma once

#include <QAction>
#include <QList>
#include <QPointer>
#include <QStringList>

namespace tsln::db
{
class Query;
}

// Navigation kinds of an action, from its NAVTYPE.
enum class TNavKind { Other = -1, Button = 0, RootNode = 1, TreeNode = 2, Branch = 3 };

// An action built from one DOCUMENT row: a section button, tree node, menu entry or start-up
// action. Executing it runs the dispatcher, which opens the action's form.
class TActionDoc : public QAction
{
    Q_OBJECT
public:
    explicit TActionDoc(QObject* owner = nullptr);

    // Reads the current row of a query over DOCUMENT.
    static TActionDoc* CreateFromDataSet(QObject* owner, tsln::db::Query& DataSet);
    // A transient action that opens a web address in the browser form; the form that receives
    // it owns it.
    static TActionDoc* CreateForURL(const QString& URL);

    int DocumentId = 0;
    int SectionId = 0;
    int SubSectionId = 0;
    TNavKind NavKind = TNavKind::Other;
    int Seq = 0;
    QString NavType;
    QString FormName;
    QStringList Info; // Name=Value items

    // The picture indexes: the tree node shows its tree picture, the section button its own.
    int ImageIndex = -1;
    int TreeImageIndex = -1;
    int ButtonImageIndex = -1;

    QString Caption() const { return text(); }
    QString Category() const { return QString::number(SectionId); }
    bool IsTransient() const { return DocumentId == 0; }

    // The value of an Info item "Name=Value"; found is false when no such item exists.
    QString InfoValue(const QString& name, bool* found = nullptr) const;
    bool HasInfo(const QString& name) const;

    void Describe(QString& Text) const;
    QString Describe() const;
    // The BODY of the action's DOCUMENT row.
    void GetBody(QString& Body) const;
    QString GetBody() const;

    static TNavKind NavKindOf(const QString& navType);
};

// The loaded actions, in load order; it owns them.
class TActionDocList : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void Add(TActionDoc* action);
    void Clear();
    const QList<TActionDoc*>& Actions() const { return m_actions; }
    int Count() const { return int(m_actions.size()); }

private:
    QList<TActionDoc*> m_actions;
};

extern TActionDocList* ActionDocList;
void InitializeActionDocList();

TActionDoc* FindActionByDocId(int Id);
// Letter case counts.
TActionDoc* FindActionByTitle(const QString& Title);
