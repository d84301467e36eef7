/*
 * Checks an electronic invoice document against the limits of the exchange system, collecting
 * every problem rather than stopping at the first. checkDocument calls prepare() on the document
 * before a Checker is built, because the constructor copies the document's amounts once. run()
 * then works through seven sections in a fixed order: transmission, seller, customer, general
 * data, rows, summary and payment. Each problem carries its text, converted from UTF-8 to
 * Windows-1252, and the place where it must be mended, which describe appends in words. Lengths
 * are counted on the text as encoded, and amounts are compared as they will be written.
 */
#include "einvoice/check.h"

#include "common/format.h"
#include "common/validate.h"
#include "platform/cp1252.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vardo {

namespace {

// Plain ASCII tests, independent of locale; isAlnum accepts lower case, isUpper does not.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isAlnum(char c) { return isDigit(c) || isUpper(c) || (c >= 'a' && c <= 'z'); }

// True for an empty string, so callers that need a value check for emptiness or size on their own.
template <class Rule> bool all(const std::string& s, Rule rule) { return std::all_of(s.begin(), s.end(), rule); }

// The text as the document holds it, and its length as a reader counts it
// (a character reference is one character).
std::string inDocument(const std::string& text) { return trim(HTMLENCODE(trim(text))); }
// Counts a character reference from "&#" to its ";" as one character: "caff&#232;" counts 5.
size_t readLength(const std::string& encoded) {
    size_t n = 0;
    for (size_t i = 0; i < encoded.size(); ++i, ++n)
        if (encoded.compare(i, 2, "&#") == 0) i = encoded.find(';', i);
    return n;
}

// The amount as written, read back.
double written(double value) { return std::strtod(N2FE(value).c_str(), nullptr); }
// The 1e-9 keeps a difference that equals the tolerance, but is computed slightly above it, from
// counting as a problem.
bool sameCents(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance + 1e-9; }

// Nature codes the exchange system still takes (the generic N2, N3 and N6 no longer).
bool knownNature(const std::string& n) {
    static const char* const codes[] = {"N1",   "N2.1", "N2.2", "N3.1", "N3.2", "N3.3", "N3.4", "N3.5", "N3.6",
                                        "N4",   "N5",   "N6.1", "N6.2", "N6.3", "N6.4", "N6.5", "N6.6", "N6.7",
                                        "N6.8", "N6.9", "N7"};
    // Exact comparison, so the caller must trim the nature first.
    return std::find(std::begin(codes), std::end(codes), n) != std::end(codes);
}

class Checker {
public:
    // a_ is a copy taken here, so the document must already be prepared.
    explicit Checker(TFattXml& x) : x_(x), a_(x.amounts()) {}

    std::vector<DocumentProblem> run() {
        transmission();
        seller();
        customer();
        general();
        rows();
        summary();
        payment();
        return std::move(problems_);
    }

private:
    // Message texts are written in UTF-8 here and stored converted.
    void problem(const std::string& utf8, MendIn where) { problems_.push_back({utf8ToCp1252(utf8), where}); }

    // A text that must be there and fit `longest` characters.
    void text(const std::string& value, size_t longest, const std::string& what, MendIn where) {
        // Trimmed around the encoding, so a value of blanks is reported as missing.
        std::string t = inDocument(value);
        if (t.empty())
            problem(what + " mancante.", where);
        else if (readLength(t) > longest)
            problem(what + ": più di " + std::to_string(longest) + " caratteri.", where);
    }
    void cap(const std::string& value, const std::string& whose, MendIn where) {
        std::string t = trim(value);
        // Exactly five digits after trimming: "1234" and "0010A" both fail.
        if (t.size() != 5 || !all(t, isDigit)) problem("CAP " + whose + " di 5 cifre mancante o non valido.", where);
    }
    void twoCapitals(const std::string& value, const std::string& what, MendIn where) {
        std::string t = trim(value);
        if (t.size() != 2 || !all(t, isUpper)) problem(what + " non valida: servono due lettere maiuscole.", where);
    }

    void transmission() {
        std::string transmitter = trim(x_.cTraCdf);
        if (transmitter.empty())
            problem("Codice fiscale del trasmittente mancante.", MendIn::Parameters);
        else if (transmitter.size() > 28 || !all(transmitter, isAlnum))
            problem("Codice fiscale del trasmittente non valido.", MendIn::Parameters);
        std::string progressive = trim(x_.cPrg);
        if (progressive.empty() || progressive.size() > 10 || !all(progressive, isAlnum))
            problem("Progressivo di invio non valido: " + progressive + ".", MendIn::Parameters);
        std::string code = trim(x_.cDesCod);
        // The recipient code is checked only when lPri is set, and must be 7 upper-case letters or
        // digits.
        if (x_.lPri && (code.size() != 7 || !all(code, [](char c) { return isUpper(c) || isDigit(c); })))
            problem("Codice destinatario non valido: servono 7 lettere maiuscole o cifre.", MendIn::Customer);
        // Checked whether or not lPri is set: XXXXXXX needs a customer VAT number and a country
        // other than IT.
        if (code == "XXXXXXX" && (trim(x_.cCesIva).empty() || trim(x_.cCesPae) == "IT"))
            problem("Codice destinatario XXXXXXX ammesso solo per un cliente estero con partita IVA.",
                    MendIn::Customer);
        std::string pec = trim(x_.cDesPec);
        // Besides ISEMAIL, at most 256 characters, all printable ASCII with no blanks.
        if (!pec.empty() && (pec.size() > 256 || !ISEMAIL(pec) || !all(pec, [](char c) { return c > ' ' && c < 0x7F; })))
            problem("PEC del destinatario non valida.", MendIn::Customer);
    }

    void seller() {
        const MendIn p = MendIn::Parameters;
        std::string vat = trim(x_.cCedIva);
        if (vat.empty())
            problem("Partita IVA del cedente mancante.", p);
        else if (!ISIVA(vat))
            problem("Partita IVA del cedente non valida.", p);
        // Tested untrimmed: a denomination of blanks takes this branch and is then reported
        // missing, rather than name and surname being asked for.
        if (!x_.cCedDen.empty()) {
            text(x_.cCedDen, 80, "Denominazione del cedente", p);
        } else {
            text(x_.cCedNom, 60, "Nome del cedente (o la denominazione)", p);
            text(x_.cCedCog, 60, "Cognome del cedente (o la denominazione)", p);
        }
        text(x_.cCedInd, 60, "Indirizzo del cedente", p);
        cap(x_.cCedCap, "del cedente", p);
        text(x_.cCedCom, 60, "Comune del cedente", p);
        if (!trim(x_.cCedPro).empty()) twoCapitals(x_.cCedPro, "Provincia del cedente", p);
        std::string iban = trim(x_.cIba);
        // ISIBAN plus a length of 15 to 34 alphanumerics.
        if (!iban.empty() && (!ISIBAN(iban) || iban.size() < 15 || iban.size() > 34 || !all(iban, isAlnum)))
            problem("IBAN non valido.", p);
    }

    void customer() {
        const MendIn f = MendIn::Invoice;
        std::string vat = trim(x_.cCesIva), code = trim(x_.cCesCdf);
        if (vat.empty() && code.empty()) problem("Il cliente non ha partita IVA né codice fiscale.", f);
        if (!vat.empty() && (vat.size() > 28 || !all(vat, isAlnum))) problem("Partita IVA del cliente non valida.", f);
        // With a VAT number the country must be two capitals; without one, the check at the end of
        // the method asks for it instead.
        if (!vat.empty()) twoCapitals(x_.cCesPae, "Nazione del cliente", f);
        if (!code.empty() && (code.size() < 11 || code.size() > 16 ||
                              !all(code, [](char c) { return isUpper(c) || isDigit(c); })))
            problem("Codice fiscale del cliente non valido (da 11 a 16 lettere maiuscole o cifre).", f);
        // No VAT number and a 16-character code make a natural person: name and surname are
        // required and are mended in the archive, not on the invoice.
        if (vat.empty() && code.size() == 16) {
            text(x_.cCesNom, 60, "Nome del cliente persona fisica", MendIn::Customer);
            text(x_.cCesCog, 60, "Cognome del cliente persona fisica", MendIn::Customer);
        } else {
            text(x_.cCesDen, 80, "Ragione sociale del cliente", f);
        }
        text(x_.cCesInd, 60, "Indirizzo del cliente", f);
        cap(x_.cCesCap, "del cliente", f);
        text(x_.cCesCom, 60, "Comune del cliente", f);
        if (!trim(x_.cCesPro).empty()) twoCapitals(x_.cCesPro, "Provincia del cliente", f);
        if (vat.empty()) twoCapitals(x_.cCesPae, "Nazione del cliente (ultime due lettere della località)", f);
    }

    void general() {
        const MendIn f = MendIn::Invoice;
        if (x_.dFatDat.empty()) problem("Data della fattura mancante.", f);
        std::string number = x_.numberText();
        // From 1 to 20 characters with at least one digit, so "A/1" passes and "A/B" fails.
        if (number.empty() || number.size() > 20 || std::none_of(number.begin(), number.end(), isDigit))
            problem("Numero della fattura non valido: deve contenere almeno una cifra.", f);
        if (!x_.cFatCau.empty()) text(x_.cFatCau, 200, "Causale", f);
        for (const auto& ddt : x_.aDdt)
            if (ddt.date.empty()) problem("Data del documento di trasporto mancante.", f);
        // A fund contribution with no VAT rate (absent or 0) needs one of the accepted natures.
        if (x_.lCas && x_.nCasIva.value_or(0) == 0 && !knownNature(trim(x_.cNat)))
            problem("Natura del contributo cassa senza IVA non valida.", f);
    }

    void rows() {
        const MendIn f = MendIn::Invoice;
        if (x_.aFatRig.empty()) problem("La fattura non ha righe.", f);
        int n = 0;
        for (const auto& row : x_.aFatRig) {
            // Rows are numbered from 1 in the messages.
            const std::string at = "Riga " + std::to_string(++n) + ": ";
            text(row.description, 1000, at + "descrizione", f);
            std::string nature = trim(row.nature.value_or(""));
            // Rate 0 requires a nature and a rate above 0 forbids one; a nature that is given must
            // also be an accepted one.
            if (row.rate == 0 && nature.empty()) problem(at + "senza IVA occorre la natura.", f);
            if (row.rate != 0 && !nature.empty()) problem(at + "natura indicata con aliquota IVA.", f);
            if (row.rate == 0 && !nature.empty() && !knownNature(nature))
                problem(at + "natura " + nature + " non ammessa.", f);
            if (row.rate < 0 || row.rate >= 100) problem(at + "aliquota IVA non valida.", f);
            // The price is rounded to the written decimals (nPreDec, 2 by default), then each
            // discount is taken from the already reduced price: 100 with 10 and 5 gives 90, then
            // 85.5. The written total must then equal the written quantity times that price, to
            // within 0.01.
            double price = std::strtod(N2FE(row.price, x_.nPreDec.value_or(2)).c_str(), nullptr);
            for (double d : row.discounts) price -= price * d / 100;
            if (!sameCents(written(PTOT(row)), price * written(row.quantity), 0.01))
                problem(at + "il prezzo totale non torna con quantità e prezzo (al centesimo).", f);
        }
    }

    void summary() {
        const MendIn f = MendIn::Invoice;
        // Every rate and nature of the rows and of the fund has its group
        // (by construction), and each group's figures must agree once written.
        for (const auto& g : a_.summary) {
            const std::string rate = N2FE(g.rate);
            double expectedBase = 0;
            for (const auto& row : x_.aFatRig)
                if (row.rate == g.rate && row.nature.value_or("") == g.nature) expectedBase += written(PTOT(row));
            // The contribution joins the group of its rate: with a rate above 0 the group that has
            // no nature, with rate 0 the group whose nature is cNat.
            if (x_.lCas && x_.nCasIva.value_or(0) == g.rate &&
                (g.rate > 0 ? g.nature.empty() : g.nature == x_.cNat))
                expectedBase += written(a_.contribution);
            // The base is allowed a whole unit of difference: 1000.00 against 1000.80 passes.
            if (!sameCents(written(g.base), expectedBase, 1.0))
                problem("Riepilogo al " + rate + "%: imponibile diverso dalla somma delle righe.", f);
            // The tax on the exact base must agree, to within 0.01, with the tax on the base as
            // written.
            double tax = written(g.base * g.rate / 100);
            if (!sameCents(tax, written(written(g.base) * g.rate / 100), 0.01))
                problem("Riepilogo al " + rate + "%: imposta diversa da aliquota per imponibile.", f);
            if (g.rate == 0 && trim(g.nature).empty()) problem("Riepilogo al 0.00%: manca la natura.", f);
        }
    }

    void payment() {
        if (x_.dScaPag.empty()) problem("Data di scadenza del pagamento mancante.", MendIn::Invoice);
    }

    TFattXml& x_;
    FatAmounts a_;
    std::vector<DocumentProblem> problems_;
};

} // namespace

std::string mendPlace(MendIn where) {
    switch (where) {
    case MendIn::Parameters: return "parametri fattura elettronica";
    case MendIn::Customer: return "archivio clienti";
    // Invoice, and any value not listed, falls through to "fattura".
    case MendIn::Invoice: break;
    }
    return "fattura";
}

// Gives for example "IBAN non valido. (parametri fattura elettronica)".
std::string describe(const DocumentProblem& problem) {
    return problem.text + " (" + mendPlace(problem.where) + ")";
}

std::vector<DocumentProblem> checkDocument(TFattXml& document) {
    // Must come first: Checker's constructor takes the amounts of the prepared document.
    document.prepare();
    return Checker(document).run();
}

} // namespace vardo
