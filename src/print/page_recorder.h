#pragma once
// The pages of a print job, recorded as they are drawn, to be shown, printed,
// saved or mailed afterwards as often as the person likes.

#include <string>

#include "print/page.h"

namespace vardo {

class PageRecorder : public PrintPage {
public:
    virtual int pageCount() const = 0;
    // Writes every recorded page, in order, as one page of a PDF file with its
    // text kept as text; the file is complete or absent. False when it cannot
    // be written.
    virtual bool writePdf(const std::string& path, const std::string& title) const = 0;
};

} // namespace vardo
