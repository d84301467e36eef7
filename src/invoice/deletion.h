#pragma once
// Deleting an invoice. Only the last invoice of the file may go, so that the
// numbering keeps no gaps; an invoice numbered 0 may go from anywhere.

namespace vardo {

// Deletes the selected invoice of the current table after the person confirms;
// a short beep when there is none.
void ELIMFAT();

} // namespace vardo
