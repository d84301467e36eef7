#pragma once
// The archive window: the customers in name order, with type-ahead search, and
// the commands that add, change and delete them. It holds the archive
// exclusively while it shows.

namespace vardo {

class Dialog;
class WorkArea;

// Opens the archive window, unless someone else has the archive open; returns
// when it is closed, with the deleted customers removed for good and the
// previously current table current again.
void CLIENTI();

// The template "CLIENTI" over the open archive table.
void buildArchiveDialog(Dialog& dialog, WorkArea& archive);

} // namespace vardo
