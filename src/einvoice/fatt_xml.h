#pragma once
// One invoice as an Italian electronic invoice (FatturaPA 1.2, format FPR12)
// and the document that carries it. The caller fills the members from the
// invoice, the customer and the parameters; the class computes its own line
// totals, VAT summary, fund contribution, withholding and total from the rows,
// rounding each amount only where it is written.
//
// The document is pure ASCII: every byte of a caller's text above 0x7F, and
// the markup characters, become character references or ASCII look-alikes as
// they enter it (HTMLENCODE), so any XML reader takes the file as UTF-8.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/date.h"

namespace vardo {

struct FatRow {
    std::string description;
    double quantity = 0;
    double price = 0;
    double rate = 0;                    // VAT percent, 0 for none
    std::optional<std::string> nature;  // filled by Export when absent
    std::vector<double> discounts;      // percentages, applied in order
};

struct FatDdt {
    long number = 0;
    Date date;
    std::vector<long> rows;             // row numbers the note refers to
};

// An invoice summary group: the rows (and the fund contribution) of one rate
// and nature.
struct FatSummary {
    double rate = 0;
    std::string nature;
    double base = 0;
};

// The amounts of the document, unrounded.
struct FatAmounts {
    double taxable = 0;       // S: sum of the row totals
    double gross = 0;         // G: rows and contribution with their VAT
    double contribution = 0;  // C
    double withholding = 0;   // W
    double total = 0;         // T = G - W
    std::vector<FatSummary> summary;
};

class TFattXml {
public:
    bool lPri = true;
    std::string cPae = "IT";
    std::string cReg = "RF01";
    std::string cDoc = "TD01";
    std::string cDiv = "EUR";
    std::string cNat = "N1";
    std::string cEsi = "I";
    std::string cPrg;
    std::string cBan;
    std::string cIba;
    std::string cTraCdf;
    std::string cDesCod;
    std::string cDesPec;
    std::string cCedIva;
    std::string cCedDen;
    std::string cCedNom;
    std::string cCedCog;
    std::string cCedInd;
    std::string cCedCap;
    std::string cCedCom;
    std::string cCedPro;
    std::string cCesIva;
    std::string cCesCdf;
    std::string cCesPae;
    std::string cCesDen;
    std::string cCesNom;
    std::string cCesCog;
    std::string cCesInd;
    std::string cCesCap;
    std::string cCesCom;
    std::string cCesPro;
    std::string cIntDen;
    std::string cIntPae;
    std::string cIntIva;
    Date dFatDat;
    std::variant<std::monostate, long, std::string> nFatNum;
    std::string cFatCau;
    std::vector<FatRow> aFatRig;
    std::optional<int> nPreDec;
    bool lRit = false;
    std::string cRitTip = "RT01";
    double nRitAli = 0;
    bool lCas = false;
    std::string cCasTip = "TC22";
    double nCasAli = 0;
    std::optional<double> nCasIva;
    std::vector<FatDdt> aDdt;
    std::string cModPag = "MP05";
    std::string cConPag = "TP02";
    Date dScaPag;
    std::vector<std::string> aAttach;

    // Fills the recipient code and the customer's VAT number when empty, and the
    // nature of rows without one (empty for a taxed row, cNat otherwise).
    void prepare();
    // The amounts of the rows as they are now.
    FatAmounts amounts() const;
    // The document's bytes (after prepare()).
    std::string document();
    // Writes the document to the path completely, or leaves the path as it
    // was; the text is written beside it and renamed over it. Returns 0 or the
    // system error number of the failed write.
    int Export(const std::string& path);

    // The invoice number as the document writes it.
    std::string numberText() const;
};

// yyyy-mm-dd; the empty date gives "    -  -  ".
std::string D2FE(const Date& date);
// The number with `decimals` digits after the point, halves away from zero.
std::string N2FE(double value, int decimals = 2);
// The row total, unrounded: quantity times price, less each discount in turn.
double PTOT(const FatRow& row);
// The file's bytes in Base64 on one line (one final byte 26 left out); empty
// when the file cannot be read.
std::string FILEENCODE(const std::string& path);
// A text made fit for the document: "&", "<", ">" and every byte from 0xA0 up
// as a character reference, other control bytes as a blank, and the Windows
// typographic bytes 0x80 to 0x9F as ASCII look-alikes.
std::string HTMLENCODE(std::string_view text);

} // namespace vardo
