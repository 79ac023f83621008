#pragma once

class QMessageBox;

namespace cpe {

// Gives a message box the skin's buttons (flat accent fill, white text, no stock icons) and
// button texts from the language pack, so boxes look like the rest of the console in every
// language. Call after the buttons are added.
void SkinMessageBox(QMessageBox& box);

} // namespace cpe
