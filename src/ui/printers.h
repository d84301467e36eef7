#pragma once
// The system's printers as print jobs see them: the printer of the run (the
// system's default until the person chooses another in the printer set-up),
// the paper a job is laid out on, and printing recorded pages.

#include <QPrinter>
#include <functional>
#include <string>
#include <vector>

#include "render/picture_pages.h"

class QWidget;

namespace vardo {

// The printer, paper and orientation chosen for the rest of the run.
QPrinter& runPrinter();
// The system's printer set-up over the run's printer: the printer, paper and
// orientation chosen replace it when the person confirms; true then.
bool setUpRunPrinter(QWidget* owner);
// The installed printers' names; empty without any printer.
std::vector<std::string> installedPrinters();
// The paper and printable area of a printer, in its device pixels.
PaperLayout paperOf(QPrinter& printer);
// Prints `pages` (indexes from 0) of the recording as one document on the named
// printer, each scaled to its printable area; false when it cannot print.
bool printRecordedPages(const PicturePages& recording, const std::string& document,
                        const std::string& printer, const std::vector<int>& pages,
                        const std::function<void()>& beforePage);

// The same on a printer already set up (its document, its output).
bool printRecordedPages(const PicturePages& recording, QPrinter& printer, const std::vector<int>& pages,
                        const std::function<void()>& beforePage);

} // namespace vardo
