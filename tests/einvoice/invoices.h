#pragma once
// Documents the electronic-invoice tests start from.

#include "einvoice/fatt_xml.h"

namespace vardo::test {

// A firm selling one consultancy at 22% to an Italian firm, as the export fills it.
TFattXml firmToFirm();

} // namespace vardo::test
