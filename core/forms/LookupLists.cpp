/*
 * Resolves a lookup list name against a fixed table of definitions and gives each list one open
 * query that every form shares. sharedLookupList finds or creates a single holder object named
 * "SharedLookupLists" directly under Data. The holder keeps one DataSource per list, named after
 * the list, creating and opening it on the first request and reusing it afterwards.
 * bindLookupLists hands those sources to a form's lookup combos. An unknown name throws DbError
 * from either entry point.
 */
#include "core/forms/LookupLists.h"

#include "core/data/uData.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FormBinding.h"

#include <QObject>

namespace
{

struct ListDefinition {
    const char* name;
    const char* sql;
    const char* keyField;
    const char* listField;
};

const ListDefinition Lists[] = {
    { "STATE", "SELECT STATEID, ABRV FROM STATE ORDER BY ABRV", "STATEID", "ABRV" },
};

// The match ignores case, so "state" finds the STATE entry. The returned reference points into the
// static table.
const ListDefinition& definition(const QString& name)
{
    for (const ListDefinition& list : Lists)
        if (name.compare(QLatin1String(list.name), Qt::CaseInsensitive) == 0)
            return list;
    throw tsln::db::DbError(QStringLiteral("There is no lookup list named '%1'.").arg(name));
}

// The lists live as children of the data module: a new connection reads them anew.
class SharedLists : public QObject
{
public:
    using QObject::QObject;

    tsln::db::DataSource* source(const ListDefinition& list)
    {
        const QString name = QString::fromLatin1(list.name);
        // Sources are matched by the table's spelling of the name, not the caller's, so "state"
        // and "STATE" share one source.
        for (tsln::db::DataSource* source : findChildren<tsln::db::DataSource*>())
            if (source->objectName() == name)
                return source;
        auto* query = new tsln::db::Query(&Data->DatabaseConnection(), this);
        query->SetName(name);
        query->SetSQL({ QString::fromLatin1(list.sql) });
        // If Open throws, no DataSource of this name exists yet, so the next request builds a new
        // query.
        query->Open();
        auto* source = new tsln::db::DataSource(this);
        source->setObjectName(name);
        source->SetAutoEdit(false);
        source->SetDataSet(query);
        return source;
    }
};

} // namespace

tsln::db::DataSource* sharedLookupList(const QString& name)
{
    const ListDefinition& list = definition(name);
    const QString holder = QStringLiteral("SharedLookupLists");
    // The cast relies on the direct child of that name being the SharedLists created just below.
    auto* lists = static_cast<SharedLists*>(Data->findChild<QObject*>(holder, Qt::FindDirectChildrenOnly));
    if (!lists) {
        lists = new SharedLists(Data);
        lists->setObjectName(holder);
    }
    return lists->source(list);
}

void bindLookupLists(QWidget* form)
{
    for (const auto& [combo, name] : tsln::ui::lookupListChildren(form)) {
        const ListDefinition& list = definition(name);
        if (combo->keyField().isEmpty())
            combo->setKeyField(QString::fromLatin1(list.keyField));
        if (combo->listField().isEmpty())
            combo->setListField(QString::fromLatin1(list.listField));
        combo->setListSource(sharedLookupList(name));
    }
}
