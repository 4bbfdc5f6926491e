/*
 * Registers five form classes with the registry, one RegisterForm call each: TfrmDocViewer,
 * TfrmDocViewerHTML, TfrmWebBrowser, TfrmWelcome and TfrmCalculator.
 */
#include "core/CoreForms.h"

#include "core/uCalculator.h"
#include "core/FormRegistry.h"
#include "core/uData.h"
#include "core/uDocViewer.h"
#include "core/uDocViewerHTML.h"
#include "core/uWebBrowser.h"
#include "core/uWelcome.h"

void RegisterCoreForms()
{
    RegisterForm(FormClass<TfrmDocViewer>());
    RegisterForm(FormClass<TfrmDocViewerHTML>());
    RegisterForm(FormClass<TfrmWebBrowser>());
    RegisterForm(FormClass<TfrmWelcome>());
    RegisterForm(FormClass<TfrmCalculator>());
}
