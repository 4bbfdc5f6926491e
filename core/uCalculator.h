#pragma once

// Opens the one calculator window, or brings it to the front.
void ShowCalculator();
