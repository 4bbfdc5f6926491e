/*
 * Tests how EditMask turns old-style masks into Qt input masks, and how it reads the value to
 * store from a Qt line edit's display text.
 */
#include "platform/ui/EditMask.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using tsln::ui::EditMask;

TEST(EditMask, TranslatesOldMasksToQtInputMasks)
{
    struct Case {
        const char* oldMask;
        const char* qtMask;
    };
    // Each old mask is paired with the Qt mask it must yield; an empty mask gives an empty Qt
    // mask.
    const Case cases[] = {
        { "!000-000-0000;1;_", "999-999-9999;_" },
        { "!00000-9999;0;_", "99999-0000;_" },
        { "!90/90/0000;1;_", "09/09/9999;_" },
        { "!000-00-0000;1;_", "999-99-9999;_" },
        { "00000\\-9999;1;_", "99999-0000;_" },
        { "LL;0; ", "AA; " },
        { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldMask);
        EXPECT_EQ(EditMask(c.oldMask).qtInputMask(), QString(c.qtMask));
    }
}

TEST(EditMask, StoredValueKeepsLiteralsOnlyWhenTheMaskSavesThem)
{
    struct Case {
        const char* oldMask;
        const char* typed;
        const char* stored;
    };
    // The masks with 1 in the middle part store the dashes or slashes, and the masks with 0 store
    // digits only. A mask with nothing typed stores an empty string rather than its literals.
    const Case cases[] = {
        { "!000-000-0000;1;_", "5551234567", "555-123-4567" },
        { "!00000-9999;0;_", "123456789", "123456789" },
        { "!00000-9999;0;_", "12345", "12345" },
        { "!000-00-0000;1;_", "123456789", "123-45-6789" },
        { "!000-000-0000;1;_", "", "" }, // only the literals: empty
        { "!90/90/0000;1;_", "", "" },
        { "!90/90/0000;1;_", "01022020", "01/02/2020" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldMask) + " <- " + c.typed);
        EditMask mask(c.oldMask);
        QLineEdit edit;
        edit.setInputMask(mask.qtInputMask());
        // The cursor starts at 0 so that insert fills the mask from its first blank.
        edit.setCursorPosition(0);
        edit.insert(c.typed);
        EXPECT_EQ(mask.valueOf(edit.displayText()), QString(c.stored));
    }
}

TEST(EditMask, NoMaskKeepsTextAsTyped)
{
    // Without a mask, the text is returned as it stands, spaces included.
    EXPECT_EQ(EditMask("").valueOf("  free text "), QString("  free text "));
}
