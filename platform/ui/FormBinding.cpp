/*
 * Connects a form's widgets to data sources through the dynamic properties named in the header,
 * and checks that the fields they name exist. bindDataAwareChildren and lookupListChildren walk
 * every descendant of root. checkBoundFields walks them again, does nothing while the data set is
 * closed, and raises a db::DbError at the first missing field.
 */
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
    // Controls take DataAwareControl as a second base, so dynamic_cast finds it where qobject_cast
    // cannot; other widgets give nullptr.
    return dynamic_cast<DataAwareControl*>(widget);
}

bool boundTo(const db::DataSource* source, const db::Query& dataSet)
{
    return source && source->DataSet() == &dataSet;
}

void requireField(const db::Query& dataSet, const QString& name)
{
    // An empty name asks for no field and passes; a query with an empty name is called "Query" in
    // the message.
    if (!name.isEmpty() && !dataSet.FindField(name))
        throw db::DbError(
            QStringLiteral("Field '%1' not found in %2")
                .arg(name, dataSet.Name().isEmpty() ? QStringLiteral("Query") : dataSet.Name()));
}
} // namespace

int bindDataAwareChildren(QWidget* root, db::DataSource* source)
{
    int bound = 0;
    for (QWidget* child : root->findChildren<QWidget*>()) {
        const QString field = child->property(DataFieldProperty).toString();
        DataAwareControl* control = dataAware(child);
        // A widget that already has a data source keeps it, so a binding made in code is not
        // overwritten.
        if (field.isEmpty() || !control || control->dataSource())
            continue;
        // Each setter reloads the control; after the second one it shows the named field of the
        // new source.
        control->setDataSource(source);
        control->setDataField(field);
        ++bound;
    }
    return bound;
}

QList<QPair<DBLookupComboBox*, QString>> lookupListChildren(QWidget* root)
{
    QList<QPair<DBLookupComboBox*, QString>> lookups;
    for (DBLookupComboBox* combo : root->findChildren<DBLookupComboBox*>()) {
        const QString list = combo->property(LookupListProperty).toString();
        if (!list.isEmpty())
            lookups.append({ combo, list });
    }
    return lookups;
}

void checkBoundFields(QWidget* root, const db::Query& dataSet)
{
    if (!dataSet.Active())
        return;
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (DataAwareControl* control = dataAware(child); control && boundTo(control->dataSource(), dataSet))
            requireField(dataSet, control->dataField());
        if (auto* combo = qobject_cast<DBLookupComboBox*>(child);
            combo && boundTo(combo->listSource(), dataSet)) {
            requireField(dataSet, combo->keyField());
            requireField(dataSet, combo->listField());
        }
        if (auto* grid = qobject_cast<DBGrid*>(child); grid && boundTo(grid->dataSource(), dataSet)) {
            // Every column is checked, and a column with an empty field name passes by
            // requireField's rule.
            for (const GridColumn& column : grid->dataSetModel()->columns())
                requireField(dataSet, column.fieldName);
        }
    }
}

} // namespace tsln::ui
