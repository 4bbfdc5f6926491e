#pragma once

#include "core/forms/uBase.h"

#include <memory>

namespace Ui
{
class ToolExemptions;
}
namespace tsln::db
{
class DataSource;
class Query;
} // namespace tsln::db

// A one-line strip that shows what a chosen state protects from creditors, starting on the state
// of the current user's current address. Made to be embedded: the document viewer makes it a
// child of its tool panel, prepares it, sizes it to the panel and executes it.
class TfrmToolExemptions : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmToolExemptions(QObject* AOwner = nullptr);
    ~TfrmToolExemptions() override;

    bool PrepareWindow() override;
    bool ExecuteWindow() override;
    void cmbxStateChange();

    std::unique_ptr<Ui::ToolExemptions> ui;
    tsln::db::Query* Query = nullptr;
    tsln::db::DataSource* QuerySource = nullptr;

protected:
    // Part of another form: Escape and Enter do not end it.
    void keyPressEvent(QKeyEvent* event) override;
};
