#pragma once
// Answers the program's modal dialogs as a user does: with the real pointer
// on the button, while the dialog waits for its answer.
#include <string>
#include <vector>

namespace test {

// Once a dialog with a button captioned `caption` (mnemonic marks left
// out) is on the screen, records the captions of its buttons, in order, in
// `captions` (when given) and clicks that button with the real pointer.
// Returns at once: the answer comes from the main loop, also the loop of a
// modal dialog. A dialog that has not come within 20 seconds is a failure.
void ClickDialogButtonWhenShown(const std::string& caption, std::vector<std::string>* captions = nullptr);

}  // namespace test
