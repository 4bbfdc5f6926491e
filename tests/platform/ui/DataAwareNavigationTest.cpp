/*
 * Tests the first, prior, next and last navigation actions over a query of person ids limited by
 * the parameter N. The fixture builds its own query and source, then hands the source to the
 * actions. Tests open, close or move the query, or trigger actions, and read which actions are
 * enabled as a four-letter pattern.
 */
#include "DataAwareFixture.h"

#include "platform/ui/DataSetActions.h"

#include <QAction>

using namespace tsln;

namespace
{

class NavigationActions : public test::DataAwareFixture
{
protected:
    void SetUp() override
    {
        DataAwareFixture::SetUp();
        people.SetConnection(connection.get());
        // Ordering by id keeps rows 1 to N in order, so RecNo and the enabled pattern are
        // predictable.
        people.SetSQL({ "SELECT PERSONID FROM PERSON WHERE PERSONID <= :N", "ORDER BY PERSONID" });
        peopleSource.SetDataSet(&people);
        actions.setDataSource(&peopleSource);
    }

    // "FPNL" with "-" for a disabled action.
    QString enabledActions() const
    {
        QString flags;
        // A caption's second character is its letter after the mnemonic ampersand, so '&First'
        // contributes F.
        for (const QAction* a : { actions.first(), actions.prior(), actions.next(), actions.last() })
            flags += a->isEnabled() ? a->text().at(1) : QChar('-');
        return flags;
    }

    db::Query people { nullptr };
    db::DataSource peopleSource;
    ui::DataSetNavigationActions actions;
};

TEST_F(NavigationActions, CaptionsAndClosedState)
{
    EXPECT_EQ(actions.first()->text(), "&First");
    EXPECT_EQ(actions.prior()->text(), "&Prior");
    EXPECT_EQ(actions.next()->text(), "&Next");
    EXPECT_EQ(actions.last()->text(), "&Last");
    EXPECT_EQ(enabledActions(), "----");
}

TEST_F(NavigationActions, EnabledByBofEofAndRows)
{
    struct Step {
        const char* action; // "open", "close" or an action's caption
        const char* enabled;
    };
    struct Case {
        int rows;
        std::vector<Step> steps;
    };
    // With no rows all four actions stay off even when open. On the first row only Next and Last
    // are on, on the last row only First and Prior, and on a middle row all four.
    const Case cases[] = {
        { 0, { { "open", "----" }, { "&Last", "----" }, { "close", "----" } } },
        { 1,
            { { "open", "--NL" }, { "&Next", "FP--" }, { "&First", "--NL" }, { "&Last", "FP--" },
                { "close", "----" } } },
        { 3,
            { { "open", "--NL" }, { "&Next", "FPNL" }, { "&Next", "FPNL" }, { "&Next", "FP--" },
                { "&First", "--NL" }, { "&Last", "FP--" }, { "&Prior", "FPNL" } } },
    };
    for (const Case& c : cases) {
        people.Close();
        people.ParamByName("N")->SetAsInteger(c.rows);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::to_string(c.rows) + " rows, " + step.action);
            const QString name = step.action;
            if (name == "open")
                people.Open();
            else if (name == "close")
                people.Close();
            else
                for (QAction* a : { actions.first(), actions.prior(), actions.next(), actions.last() })
                    if (a->text() == name)
                        a->trigger();
            EXPECT_EQ(enabledActions(), step.enabled);
        }
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(NavigationActions, DrivesActionsMadeByAForm)
{
    // Actions made by a form keep their own captions without an ampersand, while their enabled
    // state follows the data set.
    QAction first("First"), prior("Prior"), next("Next"), last("Last");
    ui::DataSetNavigationActions formActions(&first, &prior, &next, &last);
    formActions.setDataSource(&peopleSource);
    people.ParamByName("N")->SetAsInteger(3);
    people.Open();
    last.trigger();
    EXPECT_EQ(people.RecNo(), 3);
    EXPECT_FALSE(next.isEnabled());
    EXPECT_TRUE(first.isEnabled());
    EXPECT_EQ(first.text(), "First");
}

} // namespace
