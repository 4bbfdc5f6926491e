#pragma once

// One letter to merge, preview, print and record, and the records it is printed for.
//
//   auto item = TPrintQueItem::CreateForLetter(letterId);
//   item->Where = QStringLiteral("USERBUREAUID=%1").arg(userBureauId);
//   item->RcpName = bureauName;
//   item->AddOwner(std::make_unique<TPrintQueItemOwner>(userBureauId, QStringLiteral("BUREAU")));
//   item->Print(true);   // merges once, asks for the printer, prints, writes the history
//
// Failures of the merge, the preview or the printing are reported to the user where they happen
// (the error dialog, with the operation as its location); the operations then answer false.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTreeWidgetItem;

// A record a letter is printed for: "BUREAU", "DISPUTE", "POSACCT" or "CREDITOR" with its key.
class TPrintQueItemOwner
{
public:
    TPrintQueItemOwner(int ItemId, const QString& ItemType);
    virtual ~TPrintQueItemOwner() = default;

    // Runs once the letter's history row and this owner's row are stored.
    virtual void Printed() { }

    QString ItemType;
    int ItemId = 0;
};

// A positive account: once its letter is printed the account is marked as sent.
class TPrintQueItemOwnerPosAcct : public TPrintQueItemOwner
{
public:
    TPrintQueItemOwnerPosAcct(int ItemId, const QString& ItemType = QStringLiteral("POSACCT"));
    void Printed() override;
};

class TPrintQueItem
{
public:
    TPrintQueItem();
    ~TPrintQueItem();
    TPrintQueItem(const TPrintQueItem&) = delete;
    TPrintQueItem& operator=(const TPrintQueItem&) = delete;

    // An item of a LETTER row: its title, print item type and data set (empty when no row has
    // the id).
    static std::unique_ptr<TPrintQueItem> CreateForLetter(int LetterId);
    // The template editor's test of an edited template: merged with the whole data set, and
    // never recorded in the print history, whatever the letter's item type.
    static std::unique_ptr<TPrintQueItem> CreateForMergeTest(
        int LetterId, const QByteArray& Body, const QString& DataSet);

    int LetterId = 0;
    QString DataSet;
    QString Where; // with or without WHERE; empty or "TESTDATA" for the whole data set
    QString RcpName;
    QString Title;
    QString PrintItemType; // empty: printing writes no history
    QByteArray Body; // a template given directly, merged in place of the LETTER row
    QByteArray Merged; // the merged RTF; empty until merged
    int PrintHistId = 0;
    QTreeWidgetItem* ListItem = nullptr; // its row in a print queue, not owned
    int SourceHistId = 0; // the history row a reprint or an attachment came from
    // Rows that change because the letter is printed, written in the transaction of its history
    // rows (given the new key); raising undoes the record.
    std::function<void(int PrintHistId)> RecordAlongWith;

    void AddOwner(std::unique_ptr<TPrintQueItemOwner> Owner);
    TPrintQueItemOwner* GetOwners(int Index) const;
    int OwnerCount() const { return int(m_owners.size()); }

    // Whether printing writes a history row: an item type is set and the item is no merge test.
    bool WritesHistory() const;

    // Merges the letter into Merged (left empty when the merge was refused for missing data).
    // False when the merge failed; the failure has been reported.
    bool Merge();
    // Merges once, then shows the letter in the print preview.
    void Preview();
    // Merges once, then prints without showing the letter. True unless the print dialog was
    // cancelled or something failed; a refused merge answers true, so a batch goes on.
    bool Print(bool ShowDialog);
    // The merged letter in the print preview, modal.
    bool ShowPreview();
    // The merged letter printed through the print preview without showing it.
    bool PrintMerged(bool ShowDialog);
    // Merges the items not merged yet and prints them as one job, each letter from a new page, in
    // their order; the printer is asked for once (when ShowDialog). Items whose merge was refused
    // are left out. False when the user cancelled or something failed (reported); an item counts
    // as printed by its PrintHistId.
    static bool PrintAll(const std::vector<TPrintQueItem*>& Items, bool ShowDialog);

private:
    std::vector<std::unique_ptr<TPrintQueItemOwner>> m_owners;
};
