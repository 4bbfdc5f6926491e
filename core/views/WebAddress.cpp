/*
 * Decides whether an address is an http or https URL with a host, and opens such addresses by
 * handing a one-off URL action to the data module's dispatcher.
 */
#include "core/views/WebAddress.h"

#include "core/forms/FormRegistry.h"
#include "core/data/uData.h"
#include "core/data/uTSLNActionDoc.h"

#include <QUrl>

#include <memory>

bool IsWebAddress(const QString& Address)
{
    const QUrl url(Address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool OpenWebAddress(const QString& Address)
{
    if (!IsWebAddress(Address) || !Data)
        return false;
    std::unique_ptr<TActionDoc> action(TActionDoc::CreateForURL(Address));
    // The form that receives the action owns it; without a browser form nobody takes it.
    const bool taken = FindRegisteredForm(action->FormName) != nullptr;
    // release() hands the pointer on unfreed; without the form, get() only lends it and the
    // unique_ptr deletes it on return.
    TActionDoc* doc = taken ? action.release() : action.get();
    Data->actNodeActionExecute(doc);
    return true;
}
