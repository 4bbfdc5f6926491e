#pragma once

#include "tests/core/CoreFixture.h"
#include "tests/support/GuiHelpers.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QPushButton>

#include <functional>
#include <map>

namespace tsln::test
{

// A fresh database with two users; the record dialogs run modally and the test steps in through
// the next modal widget. Message boxes are answered by their text (Yes when no answer is given).
class RecordsFixture : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        ui::setMessageAnswerer([this](const ui::ShownMessage& m) {
            messages.push_back(m);
            const auto answer = answers.find(m.text);
            return answer != answers.end() ? answer->second : ui::Answer::Yes;
        });
    }

    // Runs step on the next modal widget, which must be a Form.
    template <typename Form> void onNext(std::function<void(Form*)> step)
    {
        onNextModal([step](QWidget* modal) {
            auto* form = qobject_cast<Form*>(modal);
            if (!form) {
                ADD_FAILURE() << "expected " << Form::staticMetaObject.className() << ", got "
                              << (modal ? modal->metaObject()->className() : "nothing");
                if (modal)
                    modal->close();
                return;
            }
            step(form);
        });
    }

    // The texts of the boxes shown so far, in order.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const ui::ShownMessage& m : messages)
            texts << m.text;
        return texts;
    }

    int stateId(const QString& abrv)
    {
        return int(scalar(QStringLiteral("SELECT STATEID FROM STATE WHERE ABRV = '%1'").arg(abrv)));
    }

    std::map<QString, ui::Answer> answers;
};

} // namespace tsln::test
