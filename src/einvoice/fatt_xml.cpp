/*
 * Turns a TFattXml into the text of an electronic invoice file, together with the formatting
 * helpers that text uses. Export calls document(), which first fills defaults through prepare(),
 * then totals the rows through amounts(), then writes every element through a Lines builder. Free
 * text passes through textOf, so the output holds only ASCII and numeric references. Numbers go
 * through N2FE, dates through D2FE and attachments through FILEENCODE. Because document() calls
 * prepare(), writing a document changes the object's empty fields, and amounts() groups rows by
 * the natures that prepare() sets.
 */
#include "einvoice/fatt_xml.h"

#include "common/format.h"
#include "common/paths.h"
#include "platform/os.h"

#include <cmath>
#include <cstdio>

namespace vardo {

namespace {

// ASCII stand-ins for the Windows typographic bytes 0x80 to 0x9F, which the
// document's Latin-only text types refuse even as references. An empty entry
// is a byte the code page leaves undefined: written as a reference.
const char* const kLookAlikes[32] = {
    "EUR", "",  "'", "f", "\"", "...", "+", "+", "^", "%o", "S", "'", "OE", "",   "Z", "",
    "",    "'", "'", "\"", "\"", "-",  "-", "-", "~", "TM", "s", "'", "oe", "",   "z", "Y",
};

// A decimal numeric reference: byte 0xE8 gives "&#232;". From 0xA0 up, Windows-1252 bytes equal
// their Unicode code points, so the reference names the same character in the UTF-8 file.
std::string reference(unsigned char c) { return "&#" + std::to_string(c) + ";"; }

// Each CR LF pair becomes one blank, so "a\r\nb" gives "a b". A lone CR or LF passes through here,
// and HTMLENCODE later turns it into a blank like any other control byte.
std::string withoutLineBreaks(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A member's text as the document holds it.
std::string textOf(std::string_view text) { return trim(HTMLENCODE(trim(text))); }
// Used for free text that can span lines (row descriptions and the causal text), so a line break
// yields one blank rather than the two that encoding CR and LF separately would give.
std::string lineTextOf(std::string_view text) { return textOf(withoutLineBreaks(text)); }

// The document's lines, two blanks of indent per level.
class Lines {
public:
    // Lines are joined with CR LF, and the finished text has no break after its last line.
    void raw(std::string line) {
        if (!text_.empty()) text_ += "\r\n";
        text_ += line;
    }
    void open(int indent, const char* tag) { raw(std::string(indent, ' ') + "<" + tag + ">"); }
    void close(int indent, const char* tag) { raw(std::string(indent, ' ') + "</" + tag + ">"); }
    void leaf(int indent, const char* tag, const std::string& content) {
        raw(std::string(indent, ' ') + "<" + tag + ">" + content + "</" + tag + ">");
    }
    // Returned by reference so document() can move the finished text out instead of copying it.
    std::string& text() { return text_; }

private:
    std::string text_;
};

const char* const kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Padded Base64: each group of three input bytes gives four characters, and a short final group is
// padded with '='. Four bytes therefore give eight characters ending in "==", which matches the
// reserve of (4 + 2) / 3 * 4 = 8.
std::string base64(std::string_view data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    for (size_t i = 0; i < data.size(); i += 3) {
        uint32_t chunk = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size()) chunk |= static_cast<unsigned char>(data[i + 1]) << 8;
        if (i + 2 < data.size()) chunk |= static_cast<unsigned char>(data[i + 2]);
        out += kBase64[(chunk >> 18) & 63];
        out += kBase64[(chunk >> 12) & 63];
        out += i + 1 < data.size() ? kBase64[(chunk >> 6) & 63] : '=';
        out += i + 2 < data.size() ? kBase64[chunk & 63] : '=';
    }
    return out;
}

// The group of that rate and nature, appended when there is none.
FatSummary& groupOf(std::vector<FatSummary>& groups, double rate, const std::string& nature) {
    // Rates are compared exactly as doubles. The returned reference stays valid only until the
    // next push_back into the same vector, so each caller adds to it at once.
    for (auto& g : groups)
        if (g.rate == rate && g.nature == nature) return g;
    groups.push_back({rate, nature, 0});
    return groups.back();
}


} // namespace

// The output holds only printable ASCII. The three markup characters and every byte from 0xA0 up
// become references. Bytes 0x80 to 0x9F become look-alikes, or references where the table entry is
// empty. Control bytes and 0x7F become blanks. Quotes are left as they are, which is acceptable in
// element content.
std::string HTMLENCODE(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '&' || c == '<' || c == '>' || c >= 0xA0)
            out += reference(c);
        else if (c >= 0x80)
            out += *kLookAlikes[c - 0x80] ? kLookAlikes[c - 0x80] : reference(c);
        else if (c < 0x20 || c == 0x7F)
            out += ' ';
        else
            out += ch;
    }
    return out;
}

// Writes year, month and day zero-padded and joined by hyphens. An empty date gives blanks of the
// same ten-character width, keeping only the hyphens.
std::string D2FE(const Date& date) {
    if (date.empty()) return "    -  -  ";
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return text;
}

// Rounds half away from zero at the given decimals. For 1.25 with one decimal, t goes 125, then
// 130, then 13, giving "1.3"; -1.25 gives "-1.3". A zero value skips the arithmetic and prints as
// zeros.
std::string N2FE(double value, int decimals) {
    double rounded = 0;
    if (value != 0) {
        const double p = std::pow(10.0, decimals);
        double t = (value * p) * 10;
        t += value > 0 ? 5 : -5;
        t /= 10;
        // Raises the magnitude by a relative 2^-52, so a quotient that binary arithmetic leaves
        // just under a whole number is not truncated one unit down.
        t *= 1.0 + 0x1p-52;
        // For example, -0.001 at two decimals gives t = -0.6, which truncates to -0.0. Adding 0.0
        // makes it plain zero, printed as "0.00".
        rounded = std::trunc(t) / p + 0.0; // + 0.0: no "-0.00"
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, rounded);
    return text;
}

// Discounts compound in order, each taken from what the earlier ones left: quantity 2 at price 100
// with discounts 10 then 5 gives 200, then 180, then 171.
double PTOT(const FatRow& row) {
    double total = row.quantity * row.price;
    for (double d : row.discounts) total -= total * d / 100;
    return total;
}

std::string FILEENCODE(const std::string& path) {
    std::string data;
    // An unreadable file yields an empty string, which is written as an empty Attachment element.
    if (os::readFile(path, data) != os::Ok) return {};
    // One trailing 0x1A byte is dropped before encoding; everything else is encoded as read.
    if (!data.empty() && data.back() == '\x1A') data.pop_back();
    return base64(data);
}

void TFattXml::prepare() {
    // Fills only fields that are empty, so a second call (document() always makes one, even after
    // a check has prepared the object) changes nothing more. The default code has seven characters
    // when lPri is set and six otherwise.
    if (cDesCod.empty()) cDesCod = lPri ? "0000000" : "999999";
    // A buyer with neither a VAT number nor a tax code gets a placeholder VAT number, which also
    // makes document() write an IdFiscaleIVA block for that buyer.
    if (cCesIva.empty() && cCesCdf.empty()) cCesIva = "99999999999";
    // A row without a nature gets an empty one when its rate is positive and the document's cNat
    // otherwise. Rows that already have a nature keep it, and amounts() groups rows by this value.
    for (auto& row : aFatRig)
        if (!row.nature) row.nature = row.rate > 0 ? std::string() : cNat;
}

// Example: one row of 1000 at 22%, nCasAli 4 with lCas set, nCasIva 22, and lRit set with nRitAli
// 20. The contribution is 40, gross is 1220 + 40 × 1.22 = 1268.8, withholding is 20% of 1040 =
// 208, and the total is 1060.8.
FatAmounts TFattXml::amounts() const {
    FatAmounts a;
    for (const auto& row : aFatRig) {
        double r = PTOT(row);
        a.taxable += r;
        a.gross += r + r * row.rate / 100;
        groupOf(a.summary, row.rate, row.nature.value_or("")).base += r;
    }
    a.contribution = a.taxable * nCasAli / 100;
    if (lCas) {
        double rate = nCasIva.value_or(0);
        // The contribution's nature follows the same rule prepare() applies to rows, so it joins
        // the group of rows with the same rate instead of opening a second group.
        groupOf(a.summary, rate, rate > 0 ? std::string() : cNat).base += a.contribution;
        a.gross += a.contribution * (1 + rate / 100);
    }
    a.withholding = lRit ? (a.taxable + a.contribution) * nRitAli / 100 : 0;
    a.total = a.gross - a.withholding;
    return a;
}

std::string TFattXml::numberText() const {
    // A numeric invoice number is written as digits, a text one is trimmed and encoded like other
    // text, and anything else gives an empty element.
    if (auto* n = std::get_if<long>(&nFatNum)) return std::to_string(*n);
    if (auto* s = std::get_if<std::string>(&nFatNum)) return textOf(*s);
    return {};
}

std::string TFattXml::document() {
    // Defaults must be in place before amounts(), which groups rows by nature, and before any
    // element is written.
    prepare();
    const FatAmounts a = amounts();
    const std::string format = lPri ? "FPR12" : "FPA12";
    const std::string ns = "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2";
    Lines l;
    l.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    l.raw("<p:FatturaElettronica versione=\"" + format +
          "\" xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" xmlns:p=\"" + ns +
          "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" + ns +
          " http://www.fatturapa.gov.it/export/fatturazione/sdi/fatturapa/v1.2/"
          "Schema_del_file_xml_FatturaPA_versione_1.2.xsd\">");
    l.open(2, "FatturaElettronicaHeader");
    l.open(4, "DatiTrasmissione");
    l.open(6, "IdTrasmittente");
    l.leaf(8, "IdPaese", textOf(cPae));
    l.leaf(8, "IdCodice", textOf(cTraCdf));
    l.close(6, "IdTrasmittente");
    l.leaf(6, "ProgressivoInvio", textOf(cPrg));
    l.leaf(6, "FormatoTrasmissione", format);
    l.leaf(6, "CodiceDestinatario", textOf(cDesCod));
    if (!cDesPec.empty()) l.leaf(6, "PECDestinatario", textOf(cDesPec));
    l.close(4, "DatiTrasmissione");

    l.open(4, "CedentePrestatore");
    l.open(6, "DatiAnagrafici");
    l.open(8, "IdFiscaleIVA");
    l.leaf(10, "IdPaese", textOf(cPae));
    l.leaf(10, "IdCodice", textOf(cCedIva));
    l.close(8, "IdFiscaleIVA");
    l.open(8, "Anagrafica");
    if (!cCedDen.empty()) {
        l.leaf(10, "Denominazione", textOf(cCedDen));
    } else {
        l.leaf(10, "Nome", textOf(cCedNom));
        l.leaf(10, "Cognome", textOf(cCedCog));
    }
    l.close(8, "Anagrafica");
    l.leaf(8, "RegimeFiscale", textOf(cReg));
    l.close(6, "DatiAnagrafici");
    l.open(6, "Sede");
    l.leaf(8, "Indirizzo", textOf(cCedInd));
    l.leaf(8, "CAP", textOf(cCedCap));
    l.leaf(8, "Comune", textOf(cCedCom));
    // An empty province is left out: the element, when present, needs two letters.
    if (!textOf(cCedPro).empty()) l.leaf(8, "Provincia", textOf(cCedPro));
    l.leaf(8, "Nazione", textOf(cPae));
    l.close(6, "Sede");
    l.close(4, "CedentePrestatore");

    l.open(4, "CessionarioCommittente");
    l.open(6, "DatiAnagrafici");
    if (!cCesIva.empty()) {
        l.open(8, "IdFiscaleIVA");
        l.leaf(10, "IdPaese", textOf(cCesPae));
        l.leaf(10, "IdCodice", textOf(cCesIva));
        l.close(8, "IdFiscaleIVA");
    }
    if (!cCesCdf.empty()) l.leaf(8, "CodiceFiscale", textOf(cCesCdf));
    l.open(8, "Anagrafica");
    // A buyer with no VAT number and a 16-character tax code is written with first and last name;
    // every other buyer is written with a denomination.
    if (cCesIva.empty() && trim(cCesCdf).size() == 16) {
        l.leaf(10, "Nome", textOf(cCesNom));
        l.leaf(10, "Cognome", textOf(cCesCog));
    } else {
        l.leaf(10, "Denominazione", textOf(cCesDen));
    }
    l.close(8, "Anagrafica");
    l.close(6, "DatiAnagrafici");
    l.open(6, "Sede");
    l.leaf(8, "Indirizzo", textOf(cCesInd));
    l.leaf(8, "CAP", textOf(cCesCap));
    l.leaf(8, "Comune", textOf(cCesCom));
    if (!cCesPro.empty()) l.leaf(8, "Provincia", textOf(cCesPro));
    l.leaf(8, "Nazione", textOf(cCesPae));
    l.close(6, "Sede");
    l.close(4, "CessionarioCommittente");

    if (!cIntDen.empty()) {
        l.open(4, "TerzoIntermediarioOSoggettoEmittente");
        l.open(6, "DatiAnagrafici");
        l.open(8, "IdFiscaleIVA");
        l.leaf(10, "IdPaese", textOf(cIntPae));
        l.leaf(10, "IdCodice", textOf(cIntIva));
        l.close(8, "IdFiscaleIVA");
        l.open(8, "Anagrafica");
        l.leaf(10, "Denominazione", textOf(cIntDen));
        l.close(8, "Anagrafica");
        l.close(6, "DatiAnagrafici");
        l.close(4, "TerzoIntermediarioOSoggettoEmittente");
    }
    l.close(2, "FatturaElettronicaHeader");

    l.open(2, "FatturaElettronicaBody");
    l.open(4, "DatiGenerali");
    l.open(6, "DatiGeneraliDocumento");
    l.leaf(8, "TipoDocumento", textOf(cDoc));
    l.leaf(8, "Divisa", textOf(cDiv));
    l.leaf(8, "Data", D2FE(dFatDat));
    l.leaf(8, "Numero", numberText());
    if (lRit) {
        l.open(8, "DatiRitenuta");
        l.leaf(10, "TipoRitenuta", textOf(cRitTip));
        l.leaf(10, "ImportoRitenuta", N2FE(a.withholding));
        l.leaf(10, "AliquotaRitenuta", N2FE(nRitAli));
        l.leaf(10, "CausalePagamento", "A");
        l.close(8, "DatiRitenuta");
    }
    if (lCas) {
        l.open(8, "DatiCassaPrevidenziale");
        l.leaf(10, "TipoCassa", textOf(cCasTip));
        l.leaf(10, "AlCassa", N2FE(nCasAli));
        l.leaf(10, "ImportoContributoCassa", N2FE(a.contribution));
        l.leaf(10, "ImponibileCassa", N2FE(a.taxable));
        l.leaf(10, "AliquotaIVA", N2FE(nCasIva.value_or(0)));
        if (lRit) l.leaf(10, "Ritenuta", "SI");
        if (nCasIva.value_or(0) == 0) l.leaf(10, "Natura", textOf(cNat));
        l.close(8, "DatiCassaPrevidenziale");
    }
    // The document total is the amount after withholding, the same amount written as
    // ImportoPagamento below.
    l.leaf(8, "ImportoTotaleDocumento", N2FE(a.total));
    if (!cFatCau.empty()) l.leaf(8, "Causale", lineTextOf(cFatCau));
    l.close(6, "DatiGeneraliDocumento");
    for (const auto& ddt : aDdt) {
        l.open(6, "DatiDDT");
        l.leaf(8, "NumeroDDT", std::to_string(ddt.number));
        l.leaf(8, "DataDDT", D2FE(ddt.date));
        for (long row : ddt.rows) l.leaf(8, "RiferimentoNumeroLinea", std::to_string(row));
        l.close(6, "DatiDDT");
    }
    l.close(4, "DatiGenerali");

    l.open(4, "DatiBeniServizi");
    int number = 0;
    for (const auto& row : aFatRig) {
        l.open(6, "DettaglioLinee");
        // Line numbers start at 1 and follow the order of aFatRig.
        l.leaf(8, "NumeroLinea", std::to_string(++number));
        l.leaf(8, "Descrizione", lineTextOf(row.description));
        l.leaf(8, "Quantita", N2FE(row.quantity));
        l.leaf(8, "PrezzoUnitario", N2FE(row.price, nPreDec.value_or(2)));
        // Only positive discounts get an element, each written as a percentage discount.
        for (double d : row.discounts) {
            if (d <= 0) continue;
            l.open(8, "ScontoMaggiorazione");
            l.leaf(10, "Tipo", "SC");
            l.leaf(10, "Percentuale", N2FE(d));
            l.close(8, "ScontoMaggiorazione");
        }
        l.leaf(8, "PrezzoTotale", N2FE(PTOT(row)));
        l.leaf(8, "AliquotaIVA", N2FE(row.rate));
        // Natura is written only for zero-rate rows whose nature is non-empty.
        if (row.rate == 0 && !row.nature.value_or("").empty()) l.leaf(8, "Natura", textOf(*row.nature));
        l.close(6, "DettaglioLinee");
    }
    for (const auto& g : a.summary) {
        l.open(6, "DatiRiepilogo");
        l.leaf(8, "AliquotaIVA", N2FE(g.rate));
        if (g.rate == 0 && !g.nature.empty()) l.leaf(8, "Natura", textOf(g.nature));
        l.leaf(8, "ImponibileImporto", N2FE(g.base));
        // Tax is computed once per group from the group's summed base, not added up row by row.
        l.leaf(8, "Imposta", N2FE(g.base * g.rate / 100));
        l.leaf(8, "EsigibilitaIVA", textOf(cEsi));
        l.close(6, "DatiRiepilogo");
    }
    l.close(4, "DatiBeniServizi");

    l.open(4, "DatiPagamento");
    l.leaf(6, "CondizioniPagamento", textOf(cConPag));
    l.open(6, "DettaglioPagamento");
    l.leaf(8, "ModalitaPagamento", textOf(cModPag));
    l.leaf(8, "DataScadenzaPagamento", D2FE(dScaPag));
    l.leaf(8, "ImportoPagamento", N2FE(a.total));
    if (!cBan.empty()) l.leaf(8, "IstitutoFinanziario", textOf(cBan));
    if (!cIba.empty()) l.leaf(8, "IBAN", textOf(cIba));
    l.close(6, "DettaglioPagamento");
    l.close(4, "DatiPagamento");
    // Each attachment gets its own Allegati block, and its file is read and encoded at the moment
    // the document is written.
    for (const auto& path : aAttach) {
        l.open(4, "Allegati");
        l.leaf(6, "NomeAttachment", textOf(fileNameOf(path)));
        l.leaf(6, "Attachment", FILEENCODE(path));
        l.close(4, "Allegati");
    }
    l.close(2, "FatturaElettronicaBody");
    l.raw("</p:FatturaElettronica>");
    return std::move(l.text());
}

// Returns the writer's status unchanged; the export treats any non-zero value as a failure to
// create the file.
int TFattXml::Export(const std::string& path) { return os::writeFileAtomic(path, document()); }

} // namespace vardo
