#pragma once

// Registers the letter forms that the navigator and the main window open by name.
void RegisterLetterForms();
