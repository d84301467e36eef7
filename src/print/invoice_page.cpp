/*
 * Draws one invoice page from the current record: an optional logo, the address block, the
 * heading, ten item lines and the totals with their notes. The blocks write in sequence through
 * the PageGrid's line position. Each one starts new lines with empty PRINTTXT calls and places
 * texts on the current line, so their order in STAMPAFAT fixes the layout. Amounts are
 * right-aligned to end at column 63.
 */
#include "print/invoice_page.h"

#include <cstdio>
#include <string>

#include "common/format.h"
#include "common/settings.h"
#include "invoice/amounts.h"
#include "platform/os.h"
#include "print/page_grid.h"
#include "store/engine.h"

namespace vardo {

namespace {

constexpr double kAddressColumn = 35;
constexpr double kAmountEnd = 63; // where amounts end
const std::string kAmountHeading = "        IMPONIBILE";

std::string fieldName(const char* stem, int item) {
    char name[16];
    // Example: stem QUANT and item 3 give QUANT03; results longer than 15 characters are cut by
    // the 16-byte buffer.
    std::snprintf(name, sizeof name, "%s%02d", stem, item);
    return name;
}

// Blank lines: new lines without text.
void blankLines(PageGrid& grid, int count) {
    for (int i = 0; i < count; ++i) grid.PRINTTXT({});
}

// Amount text of 14 places ending at the amount column, on the current line.
void amountAt(PageGrid& grid, const std::string& amount, PrintFont font) {
    const double width = static_cast<double>(amount.size());
    // The start column is 63 minus the text length, so a 14-character amount starts at 49 and the
    // 18-character heading at 45, both ending at 63.
    grid.PRINTTXT({amount}, {.column = kAmountEnd - width, .right = true, .width = width, .font = font});
}

// The town and the province of the postcode line: when the province field is
// empty, the town field ends with the province ("ROMA RM").
std::pair<std::string, std::string> townAndProvince(WorkArea& t) {
    const std::string province = trim(t.text("PROVINCIA"));
    const std::string town = trim(t.text("LOCALITA"));
    if (!province.empty()) return {town, province};
    // Example: town "ROMA RM" with no province gives the town "ROMA" and the province "RM"; a town
    // of two characters is taken whole as the province.
    const std::string head = town.size() > 3 ? town.substr(0, town.size() - 3) : std::string();
    return {trim(head), town.size() > 2 ? town.substr(town.size() - 2) : town};
}

// A new line, then the texts placed on it.
void nextLine(PageGrid& grid, const std::vector<std::string>& texts, TextPlace place) {
    grid.PRINTTXT({});
    grid.PRINTTXT(texts, place);
}

// The address block: customer, street, postcode line, tax identifiers, padded
// to the same height whatever the customer's lines.
void addressBlock(PageGrid& grid, WorkArea& t, bool allInvoices) {
    const std::string vatNumber = trimRight(t.text("PIVA"));
    const std::string taxCode = trimRight(t.text("CODFISC"));
    const TextPlace address{.column = kAddressColumn};
    grid.PRINTTXT({t.text("INTESTAZ")}, address);
    // Description lines are bold when there is a VAT number or the fifth description is empty.
    const bool bold = !vatNumber.empty() || trim(t.text("DESCR5")).empty();
    // Counts description, VAT and tax-code lines so the padding keeps the block height: two
    // descriptions and a VAT number leave 2 blank lines, and above 5 the count goes negative and
    // no blank line is added.
    int lines = 0;
    for (int i = 1; i <= 5; ++i) {
        const std::string line = trimRight(t.text("DESCR" + std::to_string(i)));
        if (line.empty()) continue;
        nextLine(grid, {line}, {.column = kAddressColumn, .font = bold ? PrintFont::Bold : PrintFont::Normal});
        ++lines;
    }
    nextLine(grid, {t.text("INDIRIZZO")}, address);
    auto [town, province] = townAndProvince(t);
    std::vector<std::string> postcodeLine = {trim(t.text("CAP")), town};
    // The province is printed only when there is a VAT number.
    if (!vatNumber.empty()) postcodeLine.push_back(province);
    nextLine(grid, postcodeLine, address);
    if (!vatNumber.empty()) {
        nextLine(grid, {"P.IVA: " + vatNumber}, address);
        ++lines;
    }
    if (!taxCode.empty()) {
        nextLine(grid, {"C.F.: " + taxCode}, address);
        ++lines;
    }
    blankLines(grid, 5 - lines);
    // The payment state goes on the line the padding ended on, right-aligned in 30 columns from
    // 36. A filled SALDATO field means paid, and the second payment date is added when it is set.
    if (allInvoices) {
        std::string state = "NON ANCORA PAGATA";
        if (!trim(t.text("SALDATO")).empty()) {
            state = "PAGATA IL: " + t.date("DATAPAG").listText();
            if (!t.date("DATAPAG2").empty()) state += " - " + t.date("DATAPAG2").listText();
        }
        grid.PRINTTXT({state}, {.column = 36, .right = true, .width = 30, .font = PrintFont::Bold});
    }
}

// Invoice number and date, payment terms and delivery note.
void headingBlock(PageGrid& grid, WorkArea& t) {
    blankLines(grid, 2);
    grid.PRINTTXT({"FATTURA N. "}, {.font = PrintFont::Bold});
    grid.PRINTTXT({numberText(t.number("NUMERO"))}, {.column = 0});
    grid.PRINTTXT({"     DATA: "}, {.column = 0, .font = PrintFont::Bold});
    grid.PRINTTXT({t.date("DATA").listText()}, {.column = 0});
    blankLines(grid, 1);
    grid.PRINTTXT({"PAGAMENTO: "}, {.font = PrintFont::Bold});
    grid.PRINTTXT({trim(t.text("PAGAMENTO"))}, {.column = 0});
    // The delivery note goes on the payment line at the address column, and only when its number
    // is not 0.
    if (t.number("NBOLLA") != 0) {
        grid.PRINTTXT({"DDT N. "}, {.column = kAddressColumn, .font = PrintFont::Bold});
        grid.PRINTTXT({numberText(t.number("NBOLLA"))}, {.column = 0});
        grid.PRINTTXT({"     DATA: "}, {.column = 0, .font = PrintFont::Bold});
        grid.PRINTTXT({t.date("DBOLLA").listText()}, {.column = 0});
    }
    blankLines(grid, 3);
}

// The ten item lines under their headings, empty ones included.
void itemBlock(PageGrid& grid, WorkArea& t) {
    grid.PRINTTXT({"DESCRIZIONE"}, {.font = PrintFont::Bold});
    amountAt(grid, kAmountHeading, PrintFont::Bold);
    grid.PRINTLINE();
    blankLines(grid, 1);
    // All ten items are drawn, empty ones too, so the block always takes the same height. With a
    // quantity of 0 the stored amount is printed as it is; otherwise quantity times amount, so
    // quantity 2 and amount 15.5 print 31.
    for (int item = 1; item <= 10; ++item) {
        const double quantity = t.number(fieldName("QUANT", item));
        const double amount = t.number(fieldName("IMPOR", item));
        const std::string description = t.text(fieldName("DESCR", item));
        if (quantity == 0) {
            grid.PRINTTXT({description});
            amountAt(grid, EZSTR(amount, 14), PrintFont::Normal);
        } else {
            grid.PRINTTXT({ZSTR(quantity, 3), description});
            amountAt(grid, EZSTR(quantity * amount, 14), PrintFont::Normal);
        }
    }
    blankLines(grid, 1);
    grid.PRINTLINE();
    blankLines(grid, 2);
}

// One line of the totals: label, dots, euro sign and amount; then the blank
// lines that follow it.
void totalLine(PageGrid& grid, const std::string& label, double amount, PrintFont font, int blanksAfter) {
    grid.PRINTTXT({label}, {.font = font});
    // A run of 100 dots from column 20, clipped to 30 columns, fills the gap between the label and
    // the amount.
    grid.PRINTTXT({std::string(100, '.')}, {.column = 20, .clip = 30});
    grid.PRINTTXT({"\x80"}, {.column = 52, .font = font});
    amountAt(grid, ENSTR(amount, 14), font);
    blankLines(grid, blanksAfter);
}

std::string rateText(double rate) {
    return numberText(rate) + "%";
}

// The totals, computed here from the line total without rounding (only their
// text is rounded), and the legal notes the invoice's tax status calls for.
void totalsBlock(PageGrid& grid, WorkArea& t) {
    const InvoiceFigures figures = invoiceFigures(t);
    // Article 1 needs the setting both present and true; it drops the VAT line and amount whatever
    // chargesVat says.
    const bool article1 = settingExists("CFG_ART1") && asBool(setting("CFG_ART1"));
    const double lines = computeAmounts(figures).lines;
    const double inps = lines * figures.inpsRate / 100;
    const double taxable = lines + inps;
    const double vat = taxable * figures.vatRate / 100;
    const double withholding = taxable * figures.withholdingRate / 100;
    const bool chargeVat = !article1 && chargesVat(figures);
    const double total = taxable + (chargeVat ? vat : 0);
    const bool withheld = figures.withholding;
    const PrintFont normal = PrintFont::Normal, bold = PrintFont::Bold;

    totalLine(grid, "TOTALE", lines, normal, 1);
    if (figures.inpsRate != 0) totalLine(grid, "RIVALSA INPS " + rateText(figures.inpsRate), inps, normal, 1);
    totalLine(grid, "TOTALE IMPONIBILE", taxable, normal, 1);
    if (chargeVat) totalLine(grid, "IVA " + rateText(figures.vatRate), vat, normal, 1);
    totalLine(grid, "TOTALE FATTURA", total, bold, withheld ? 1 : 2);
    if (withheld) totalLine(grid, "R.A. " + rateText(figures.withholdingRate), -withholding, normal, 2);
    totalLine(grid, "NETTO A PAGARE", withheld ? total - withholding : total, bold, 0);

    auto note = [&](const char* text) {
        blankLines(grid, 3);
        grid.PRINTTXT({text}, {.centre = true, .font = PrintFont::Note});
    };
    if (article1) note("OPERAZIONE EFFETTUATA AI SENSI DELL'ART.1, COMMA 100, DELLA FINANZIARIA 2008");
    // With a withholding, no other note and no closing blank lines are drawn.
    if (withheld) return;
    if (figures.euCustomer)
        note("OPERAZIONE SOGGETTA A REVERSE CHARGE - F.C. IVA ART. 7-TER D.P.R. 633/72");
    else if (trim(figures.vatNumber).empty())
        note("OPERAZIONE NON SOGGETTA IVA ART. 7-TER D.P.R. 633/72");
    blankLines(grid, 2);
}

// The logo box: 1.2 to 3.2 cm from the top of the paper, 1 to 3 cm from its left.
void logo(PageGrid& grid) {
    // The file name is resolved against the current folder and matched without regard to case;
    // with no file there is no logo.
    const std::string file = os::findCaseless(os::absolutePath("LOGO.BMP"));
    if (!os::exists(file)) return;
    const PageMetrics m = grid.page().metrics();
    // Pixels per millimetre come from the page metrics; a zero paper size gives 0 and collapses
    // the box onto the negated offsets.
    const double perMmX = m.widthMm > 0 ? m.width / m.widthMm : 0;
    const double perMmY = m.heightMm > 0 ? m.height / m.heightMm : 0;
    grid.page().bitmap(file, {10 * perMmX - m.offsetX, 12 * perMmY - m.offsetY,
                              30 * perMmX - m.offsetX, 32 * perMmY - m.offsetY});
}

} // namespace

void STAMPAFAT(PageGrid& grid, bool allInvoices) {
    WorkArea& t = db().current();
    grid.startPage();
    logo(grid);
    // The logo sits outside the line grid; the rows start again at 0, and the address block begins
    // after 10 blank lines.
    grid.SETPROW(0);
    blankLines(grid, 10);
    addressBlock(grid, t, allInvoices);
    headingBlock(grid, t);
    itemBlock(grid, t);
    totalsBlock(grid, t);
    grid.endPage();
}

} // namespace vardo
