#pragma once

// Registers every form class the navigator can open, under its class name without the leading
// "T". One explicit call at start-up rather than static initializers, so the order is known.
void RegisterProgramForms();
