#pragma once

#include <exception>

// Shows an error that left a handler: one modal box with the message, the program's title,
// an error icon and an OK button. The program goes on afterwards.
void showErrorBox(std::exception_ptr error);
