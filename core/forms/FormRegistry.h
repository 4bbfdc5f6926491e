#pragma once

#include "core/forms/uBase.h"

#include <QList>
#include <QPointer>
#include <QString>

class TActionDoc;
class QWidget;

// Form classes by registered name (the class name without its leading "T"); lookups ignore case.
struct TFormRegistration {
    TFormClass FormClass;
    QString Alias;
};
void RegisterForm(const TFormClass& FormClass, const QString& Alias = QString());
const TFormRegistration* FindRegisteredForm(const QString& Name);
// Every registered form class, in the order of registration.
QList<TFormRegistration> RegisteredForms();
void ClearFormRegistry();

// Open forms embedded in the main window: the list only refers to them.
extern QList<QPointer<QWidget>> OpenForms;
QWidget* FindOpenForm(const QString& ClassName);
void AddOpenForm(QWidget* Form);
void RemoveOpenForm(QWidget* Form);
void CloseAllOpenForms();
// Closes the open forms as their Close buttons would, so each may ask about work not yet saved;
// false when one of them stays open.
bool QueryCloseOpenForms();

// The dispatcher behind TData::actNodeActionExecute: opens the action's form, embedded in
// MainPanel (when there is one and the action asks for no form of its own) or alone.
void dispatchAction(TActionDoc* Doc, QWidget* MainPanel);
