#include "platform/ui/FormBinding.h"

#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FieldDataLink.h"

#include <QVariant>
#include <QWidget>

namespace tsln::ui
{
namespace
{
DataAwareControl* dataAware(QWidget* widget)
{
    return dynamic_cast<DataAwareControl*>(widget);
}

bool boundTo(const db::DataSource* source, const db::Query& dataSet)
{
    return source && source->DataSet() == &dataSet;
}

void requireField(const db::Query& dataSet, const QString& name)
{
    if (!name.isEmpty() && !dataSet.FindField(name))
        throw db::DbError(
            QStringLiteral("Field '%1' not found in %2")
                .arg(name, dataSet.Name().isEmpty() ? QStringLiteral("Query") : dataSet.Name()));
}
} // namespace

int bindDataAwareChildren(QWidget* Root, db::DataSource* Source)
{
    int bound = 0;
    for (QWidget* child : Root->findChildren<QWidget*>()) {
        const QString field = child->property(DataFieldProperty).toString();
        DataAwareControl* control = dataAware(child);
        if (field.isEmpty() || !control || control->dataSource())
            continue;
        control->setDataSource(Source);
        control->setDataField(field);
        ++bound;
    }
    return bound;
}

QList<QPair<DBLookupComboBox*, QString>> lookupListChildren(QWidget* Root)
{
    QList<QPair<DBLookupComboBox*, QString>> lookups;
    for (DBLookupComboBox* combo : Root->findChildren<DBLookupComboBox*>()) {
        const QString list = combo->property(LookupListProperty).toString();
        if (!list.isEmpty())
            lookups.append({ combo, list });
    }
    return lookups;
}

void checkBoundFields(QWidget* Root, const db::Query& DataSet)
{
    if (!DataSet.Active())
        return;
    for (QWidget* child : Root->findChildren<QWidget*>()) {
        if (DataAwareControl* control = dataAware(child); control && boundTo(control->dataSource(), DataSet))
            requireField(DataSet, control->dataField());
        if (auto* combo = qobject_cast<DBLookupComboBox*>(child);
            combo && boundTo(combo->listSource(), DataSet)) {
            requireField(DataSet, combo->keyField());
            requireField(DataSet, combo->listField());
        }
        if (auto* grid = qobject_cast<DBGrid*>(child); grid && boundTo(grid->dataSource(), DataSet)) {
            for (const GridColumn& column : grid->dataSetModel()->columns())
                requireField(DataSet, column.fieldName);
        }
    }
}

} // namespace tsln::ui
