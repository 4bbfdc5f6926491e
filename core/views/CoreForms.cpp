/*
 * Registers the five core forms (document, HTML document, web browser, welcome and calculator
 * views) with the form registry through their form classes, so lookups by form name can find them.
 */
#include "core/views/CoreForms.h"

#include "core/views/uCalculator.h"
#include "core/forms/FormRegistry.h"
#include "core/data/uData.h"
#include "core/views/uDocViewer.h"
#include "core/views/uDocViewerHTML.h"
#include "core/views/uWebBrowser.h"
#include "core/views/uWelcome.h"

void RegisterCoreForms()
{
    RegisterForm(FormClass<TfrmDocViewer>());
    RegisterForm(FormClass<TfrmDocViewerHTML>());
    RegisterForm(FormClass<TfrmWebBrowser>());
    RegisterForm(FormClass<TfrmWelcome>());
    RegisterForm(FormClass<TfrmCalculator>());
}
