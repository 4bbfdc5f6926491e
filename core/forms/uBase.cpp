#include "core/forms/uBase.h"

#include "core/forms/FormRegistry.h"
#include "core/forms/uDBMessages.h"
#include "core/data/uData.h"
#include "core/data/uMy.h"
#include "core/forms/uQuickHelp.h"
#include "core/data/uTSLNActionDoc.h"
#include "platform/ui/AccessibleNames.h"
#include "platform/ui/TabOrder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Constant-initialised, so the calculator's registration at static initialisation cannot come first.
TfrmBase::CalculatorKeyHandler CalculatorKey = nullptr;

// Key preview: a key pressed anywhere inside a form reaches the form first, innermost form first,
// so an embedded form and the main window around it both see it. A window holding no form (the
// main window's own controls) still opens the calculator with F11.
class KeyPreviewFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat() && key->key() == Qt::Key_F11)
            return false;
        // A key no form consumes goes on as it came: left unaccepted, every parent of the control
        // would handle it again (Tab would move the focus once per level of the form).
        const bool accepted = key->isAccepted();
        bool inForm = false;
        // The walk ends at the window: a window parented to a dialog (the calculator) is no part of it.
        for (QWidget* w = static_cast<QWidget*>(watched); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (auto* form = qobject_cast<TfrmBase*>(w)) {
                inForm = true;
                key->setAccepted(false);
                form->FormKeyDown(key);
                if (key->isAccepted())
                    return true; // the form consumed the key
            }
        }
        if (!inForm && key->key() == Qt::Key_F11 && CalculatorKey) {
            CalculatorKey();
            return true;
        }
        key->setAccepted(accepted);
        return false;
    }
};

void installKeyPreview()
{
    static QPointer<KeyPreviewFilter> filter;
    if (!filter && qApp) {
        filter = new KeyPreviewFilter(qApp);
        qApp->installEventFilter(filter);
    }
}
} // namespace

QString FormClassName(const QObject* form)
{
    return QString::fromLatin1(form->metaObject()->className());
}

TfrmBase::TfrmBase(QObject* AOwner)
    : QDialog(nullptr)
{
    if (auto* doc = qobject_cast<TActionDoc*>(AOwner))
        m_actionDoc = doc;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8.5);
    setFont(font);
    installKeyPreview();
}

TfrmBase::~TfrmBase()
{
    FormDestroy();
    // Any form may have been embedded, not only the embedded kinds: none stays listed once freed.
    RemoveOpenForm(this);
}

void TfrmBase::FormCreate()
{
    const QString file = (My ? My->AppPath : QString()) + QStringLiteral("ToolTips.xml");
    // Reading the file is most of a small form's creation: a form without places for hints
    // (the start page) skips it, though a missing file is still told at once.
    if (!HasHintPlaces(this) && QFile::exists(file)) {
        ApplyHints(this); // buttons still take their actions' hints
        return;
    }
    if (OpenHints(file)) {
        ApplyHints(this);
        CloseHints();
    }
}

void TfrmBase::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (m_actionDoc && m_actionDoc->IsTransient())
        delete m_actionDoc.data();
    m_dbMessages.reset();
}

void TfrmBase::SetActionDoc(TActionDoc* Doc)
{
    if (m_actionDoc && m_actionDoc->IsTransient() && m_actionDoc != Doc)
        delete m_actionDoc.data();
    m_actionDoc = Doc;
}

TActionDoc* TfrmBase::ActionDoc() const
{
    return m_actionDoc.data();
}

TDBMessageList* TfrmBase::DBMessages()
{
    if (!m_dbMessages)
        m_dbMessages = std::make_unique<TDBMessageList>(FormClassName(this));
    return m_dbMessages.get();
}

void TfrmBase::SetCalculatorKeyHandler(CalculatorKeyHandler Handler)
{
    CalculatorKey = Handler;
}

void TfrmBase::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F11 && CalculatorKey)
        CalculatorKey(); // the key is passed on
}

void TfrmBase::showEvent(QShowEvent* event)
{
    if (!m_tabOrderSet) {
        m_tabOrderSet = true;
        tsln::ui::prepareKeyboardNavigation(this);
        tsln::ui::nameUnnamedInputs(this);
    }
    QDialog::showEvent(event);
}

bool TfrmBase::focusNextPrevChild(bool next)
{
    // A form inside the main window hands the focus on to the window at its ends.
    if (tsln::ui::focusNextInReadingOrder(this, next, isWindow()))
        return true;
    return QDialog::focusNextPrevChild(next);
}

void TfrmBase::done(int result)
{
    m_modalResult = result;
    if (!FormCloseQuery())
        return;
    QDialog::done(result);
}
