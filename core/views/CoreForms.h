#pragma once

// Registers the forms of the core that the navigator opens by name: the document, HTML, web and
// welcome viewers and the calculator.
void RegisterCoreForms();
