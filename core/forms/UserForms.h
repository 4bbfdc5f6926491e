#pragma once

// The user picker and the user dialog, found in the form registry by name ("frmBrwsUser",
// "frmEdtuser"). When a form is not registered the user is told as the dispatcher tells of a
// missing form, and the call answers false.

// Lets the user pick a user; true with its id on OK.
bool SelectUserForm(int& UserId);
// Edits the user UserId; true on OK.
bool EditUserForm(int UserId);
// Adds a user; true with the new id on OK.
bool AddUserForm(int& NewUserId);
