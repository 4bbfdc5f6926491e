/*
 * Tests DataSource as it sits between a dataset and its controls. It forwards the dataset's state,
 * record and reload signals. It starts editing on request only when auto-edit is on, and it calls
 * update handlers registered per owner object when the dataset posts. Destroying the dataset or an
 * owner is expected to drop the source's link to it.
 */
#include "platform/db/DataSource.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/platform/db/DbFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tsln::db::test {
namespace {

class DataSourceTest : public DbFixture {
};

TEST_F(DataSourceTest, ForwardsTheNotificationsOfItsDataSet)
{
    auto q = query({ QStringLiteral("SELECT * FROM \"USER\" ORDER BY USERID") });
    DataSource source;
    source.SetDataSet(q.get());
    QSignalSpy states(&source, &DataSource::StateChange);
    QSignalSpy records(&source, &DataSource::DataChange);
    QSignalSpy reloads(&source, &DataSource::DataSetChanged);

    q->Open();
    // Opening gives one state change and one reload; Edit, Post and Close each add a state change,
    // and Close adds a second reload.
    EXPECT_EQ(states.count(), 1);
    EXPECT_EQ(reloads.count(), 1);
    q->Edit();
    EXPECT_EQ(states.count(), 2);
    records.clear();
    Field* name = q->FieldByName(QStringLiteral("FIRSTNAME"));
    name->SetAsString(QStringLiteral("Anne"));
    ASSERT_EQ(records.count(), 1);
    // records was cleared after Edit, so this is the SetAsString change alone; the signal's second
    // argument is the changed field.
    EXPECT_EQ(records.at(0).at(1).value<Field*>(), name);
    q->Post();
    EXPECT_EQ(states.count(), 3);
    q->Close();
    EXPECT_EQ(states.count(), 4);
    EXPECT_EQ(reloads.count(), 2);
}

TEST_F(DataSourceTest, EditsByItselfOnlyWithAutoEdit)
{
    auto q = opened({ QStringLiteral("SELECT * FROM \"USER\"") });
    DataSource source;
    source.SetDataSet(q.get());
    source.SetAutoEdit(false);
    EXPECT_FALSE(source.EnsureEditing());
    EXPECT_EQ(q->State(), DataSetState::Browse);
    source.SetAutoEdit(true);
    EXPECT_TRUE(source.EnsureEditing());
    EXPECT_EQ(q->State(), DataSetState::Edit);
    q->Close();
    // A closed dataset does not go into editing, even with auto-edit on.
    EXPECT_FALSE(source.EnsureEditing());
}

TEST_F(DataSourceTest, OutlivesItsDataSetAndItsControls)
{
    DataSource source;
    int written = 0;
    {
        auto q = opened({ QStringLiteral("SELECT * FROM \"USER\"") });
        source.SetDataSet(q.get());
        {
            QObject gone;
            source.AddUpdateDataHandler(&gone, [&] { ++written; });
        }
        QObject editor;
        source.AddUpdateDataHandler(&editor, [&] { written += 10; });
        q->Edit();
        q->Post();
        // Only 10: the handler whose owner object was destroyed is not called on post.
        EXPECT_EQ(written, 10);
    }
    // Once the query is destroyed, the source no longer points to it.
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_FALSE(source.EnsureEditing());

    auto q = opened({ QStringLiteral("SELECT * FROM \"USER\"") });
    {
        DataSource shortLived;
        shortLived.SetDataSet(q.get());
    }
    q->Next(); // no notification reaches the destroyed source
    EXPECT_EQ(q->RecNo(), 2);
}

} // namespace
} // namespace tsln::db::test
