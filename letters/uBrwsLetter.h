#pragma once

#include "core/forms/uBaseEmbeddedClosableDBBrowse.h"

// Every letter template, by section and then by its place in the section, embedded in the main
// window. Add and Open run the letter dialog; the letters the program prints by itself cannot be
// deleted.
class TfrmBrwsLetter : public TfrmBaseEmbeddedClosableDBBrowse
{
    Q_OBJECT
public:
    explicit TfrmBrwsLetter(QObject* AOwner = nullptr);

    void FormCreate() override;

    // The letter of the current row may go: not a system letter, and no row of the list's rule
    // refers to it. A refusal shows why.
    bool MayDeleteLetter();
};
