#pragma once

// Registers the record forms that the navigator and the main window open by name.
void RegisterRecordForms();
