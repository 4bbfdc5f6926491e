#include "tests/resources/DeliveredDatabase.h"

#include <map>
#include <set>

namespace tsln::test {
namespace {

// An action as the program loads it.
struct Action {
    std::string id, section, subSection, seq, title, form, navType;
    std::map<std::string, std::string> info;
    std::string body;
};

// INFO is comma text: items separated by commas or blanks, an item with either in quotes.
// Only Name=Value items count.
std::map<std::string, std::string> parseInfo(const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ',' || c == ' ')) {
            if (!item.empty())
                items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty())
        items.push_back(item);
    std::map<std::string, std::string> info;
    for (const auto& i : items) {
        const auto eq = i.find('=');
        if (eq != std::string::npos)
            info[i.substr(0, eq)] = i.substr(eq + 1);
    }
    return info;
}

// How each registered form must be shown: embedded forms size themselves to the main
// window's panel, dialogs run modally and are freed, the calculators float on their own.
const std::map<std::string, std::string>& registeredForms()
{
    static const std::map<std::string, std::string> forms = {
        {"frmCalculator", "Window"},          {"frmPrintMerge", "Modal"},
        {"frmSelConsumerStatement", "Modal"}, {"FrmSelDisputeReasonLong", "Modal"},
        {"frmBrwsUserQueue", ""},             {"frmBrwsBureau", ""},
        {"frmBrwsLetter", ""},                {"FrmBrwsUserBureau", ""},
        {"FrmBrwsUserCreditor", ""},          {"FrmBrwsUserDisputeItem", ""},
        {"FrmBrwsUserPositiveAcct", ""},      {"frmCalcDTI", "Window"},
        {"frmCalcInterest", "Window"},        {"frmWizardPositiveAcct", "Modal"},
        {"frmDocViewerHTML", ""},             {"frmBrwsUserPrintHist", ""},
        {"frmUserWorksheet", ""},             {"frmWebBrowser", ""},
        {"frmWelcome", ""},                   {"frmWizardCreditorComm", "Modal"},
        {"frmWizardDispute", "Modal"},        {"frmWizardOrderReport", "Modal"},
        {"frmDocViewer", ""},                 {"frmToolExemptions", ""},
    };
    return forms;
}

class Navigation : public DeliveredDatabase {
protected:
    std::vector<Action> loadActions()
    {
        std::vector<Action> actions;
        for (const auto& r : rows("SELECT DocumentId,SectionId,SubSectionId,Seq,Title,Type,NavType,Info,Body "
                                  "from Document Where Enabled = true And ((SubSectionId > 99) or "
                                  "(SectionId = 1)) Order By SectionId,SubSectionId,Seq")) {
            actions.push_back({r[0].value_or(""), r[1].value_or(""), r[2].value_or(""), r[3].value_or(""),
                               r[4].value_or(""), r[5].value_or(""), r[6].value_or(""),
                               parseInfo(r[7].value_or("")), r[8].value_or("")});
        }
        return actions;
    }

    std::vector<const Action*> titled(const std::vector<Action>& actions, const std::string& title)
    {
        std::vector<const Action*> found;
        for (const auto& a : actions)
            if (a.title == title) // the program compares titles with case
                found.push_back(&a);
        return found;
    }
};

// The navigator walks the actions in order: a BUTTON starts a section, ROOTNODEs follow it,
// TREENODEs follow a root or another tree node, BRANCHes a tree node. Anything out of place
// is silently dropped, so every navigation row must fit, and each group must stay in the
// section whose button it follows.
TEST_F(Navigation, EveryNavigationRowHasItsPlace)
{
    const auto actions = loadActions();
    ASSERT_FALSE(actions.empty());
    std::string previous = "";
    std::string section;
    std::string group;
    std::set<std::string> seen;
    int buttons = 0;
    for (const auto& a : actions) {
        SCOPED_TRACE(a.id + " " + a.title);
        EXPECT_TRUE(seen.insert(a.section + "/" + a.subSection + "/" + a.seq).second) << "ambiguous order";
        if (a.navType == "STARTUP") {
            EXPECT_EQ(a.section, "1") << "outside the navigator, before the first section";
            continue;
        }
        if (a.navType == "BUTTON") {
            ++buttons;
            section = a.section;
            group.clear();
        } else if (a.navType == "ROOTNODE") {
            EXPECT_TRUE(previous == "BUTTON" || previous == "ROOTNODE" || previous == "TREENODE");
            group = a.subSection;
        } else if (a.navType == "TREENODE") {
            EXPECT_TRUE(previous == "ROOTNODE" || previous == "TREENODE");
            EXPECT_EQ(a.subSection, group);
        } else {
            ADD_FAILURE() << "navigation type " << a.navType;
        }
        EXPECT_EQ(a.section, section);
        previous = a.navType;
    }
    EXPECT_GE(buttons, 2);
}

TEST_F(Navigation, ActionsOpenRegisteredFormsTheWayTheyAreShown)
{
    const std::set<std::string> knownItems = {"UserRequired", "Show", "TVImage", "BtnImage",
                                              "URL",          "Tool", "Image"};
    std::set<std::string> opened;
    for (const auto& a : loadActions()) {
        SCOPED_TRACE(a.id + " " + a.title);
        EXPECT_FALSE(a.title.empty());
        EXPECT_LE(a.title.size(), 50u);
        for (const auto& [name, value] : a.info)
            EXPECT_TRUE(knownItems.count(name)) << name;
        const auto form = registeredForms().find(a.form);
        ASSERT_NE(form, registeredForms().end()) << "unregistered form " << a.form;
        opened.insert(a.form);
        EXPECT_EQ(a.info.count("Show") ? a.info.at("Show") : "", form->second);

        const std::string picture = a.navType == "BUTTON" ? "BtnImage" : "TVImage";
        if (a.navType != "STARTUP") {
            EXPECT_TRUE(a.info.count(picture)) << picture;
        }
        if (a.form == "frmWebBrowser") {
            EXPECT_EQ(a.info.count("URL") ? a.info.at("URL").substr(0, 8) : "", "https://");
        }
        if (a.info.count("Tool")) {
            EXPECT_TRUE(registeredForms().count(a.info.at("Tool")));
        }
        // Pages show their body, and a wizard's first page shows its action's body.
        const bool showsBody = a.form.rfind("frmDocViewer", 0) == 0 || a.form == "frmWelcome"
                               || a.form.find("Wizard") != std::string::npos;
        if (showsBody) {
            EXPECT_FALSE(a.body.empty());
        }
    }
    // Every form a user opens on purpose is reachable from the navigator.
    for (const auto& [form, show] : registeredForms()) {
        if (form != "frmPrintMerge" && form != "frmToolExemptions") {
            EXPECT_TRUE(opened.count(form)) << form;
        }
    }
}

// Forms that work on the current user's rows refuse to open without one.
TEST_F(Navigation, UserFormsRequireAUser)
{
    const std::set<std::string> userForms = {
        "frmBrwsUserQueue",      "FrmBrwsUserBureau",     "FrmBrwsUserCreditor",
        "FrmBrwsUserDisputeItem", "FrmBrwsUserPositiveAcct", "frmBrwsUserPrintHist",
        "frmUserWorksheet",      "frmWizardPositiveAcct", "frmWizardCreditorComm",
        "frmWizardDispute",      "frmWizardOrderReport"};
    for (const auto& a : loadActions()) {
        SCOPED_TRACE(a.id + " " + a.title);
        EXPECT_EQ(a.info.count("UserRequired") == 1, userForms.count(a.form) == 1);
    }
}

// Rows other features find by id or title.
TEST_F(Navigation, KeyedActionsExist)
{
    const auto actions = loadActions();
    const Action* centre = nullptr;
    for (const auto& a : actions)
        if (a.id == "58")
            centre = &a;
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->title, "Credit Improvement Center");

    const auto manage = titled(actions, "Manage Disputes");
    ASSERT_EQ(manage.size(), 1u);
    EXPECT_EQ(manage.front()->form, "frmBrwsUserQueue");

    const auto report = titled(actions, "3-IN-1 Report");
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report.front()->form, "frmWebBrowser");

    int startup = 0;
    for (const auto& a : actions)
        startup += a.navType == "STARTUP";
    EXPECT_GE(startup, 1);

    // Per-form texts are never loaded as actions.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM DOCUMENT WHERE SECTIONID = 1 AND SUBSECTIONID = 99"), "0");
}

// A text added for a form after the navigation rows takes an id that no navigation row
// holds, and is not loaded as an action.
TEST_F(Navigation, PerFormTextsStayOutOfTheNavigator)
{
    exec("INSERT INTO DOCUMENT (SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, ENABLED) "
         "VALUES (2, 99, 0, 'REQUIREDFIELDS', 'frmEdtuser', 'MSG', 1)");
    EXPECT_EQ(scalar("SELECT DOCUMENTID > 199 FROM DOCUMENT WHERE TYPE = 'FRMEDTUSER'"), "1");
    for (const auto& a : loadActions())
        EXPECT_NE(a.form, "frmEdtuser");
}

} // namespace
} // namespace tsln::test
