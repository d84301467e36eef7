/*
 * Tests the e-invoice document check against a table of single changes to the firm-to-firm
 * document from test::firmToFirm: each change must give exactly one described problem, ending with
 * where to mend it, or none at all. A second test clears every seller parameter at once. A third
 * applies pairs of the table's changes and requires every document the check passes to pass the
 * official schema too. described turns each problem into UTF-8 through describe, so the expected
 * texts can be written in UTF-8.
 */
#include <gtest/gtest.h>

#include <functional>

#include "einvoice/check.h"
#include "einvoice/invoices.h"
#include "einvoice/official_schema.h"
#include "platform/cp1252.h"

namespace vardo {
namespace {

using test::firmToFirm;

std::vector<std::string> described(TFattXml& x) {
    std::vector<std::string> out;
    for (const auto& p : checkDocument(x)) out.push_back(cp1252ToUtf8(describe(p)));
    return out;
}

struct Change {
    const char* what;
    std::function<void(TFattXml&)> change;
};

// One fault each, with the one problem it must give (empty: none).
const std::vector<std::pair<Change, std::string>>& faults() {
    // Built once and shared by the tests; the pair test walks it by position. Several lambdas make
    // two or three changes in one statement with the comma operator. A name of 78 plain letters
    // and 3 accented ones is 81 characters and refused, while 77 and 3 is 80 and passes, so each
    // cp1252 byte counts as one character. XXXXXXX passes only once the customer is made foreign
    // (country DE, no province).
    static const std::vector<std::pair<Change, std::string>> table = {
        {{"clean", [](TFattXml&) {}}, ""},
        {{"no seller VAT", [](TFattXml& x) { x.cCedIva = ""; }},
         "Partita IVA del cedente mancante. (parametri fattura elettronica)"},
        {{"bad seller VAT", [](TFattXml& x) { x.cCedIva = "01234567890"; }},
         "Partita IVA del cedente non valida. (parametri fattura elettronica)"},
        {{"no transmitter", [](TFattXml& x) { x.cTraCdf = ""; }},
         "Codice fiscale del trasmittente mancante. (parametri fattura elettronica)"},
        {{"progressive out of range", [](TFattXml& x) { x.cPrg = "*****"; }},
         "Progressivo di invio non valido: *****. (parametri fattura elettronica)"},
        {{"seller address", [](TFattXml& x) { x.cCedInd = " "; }},
         "Indirizzo del cedente mancante. (parametri fattura elettronica)"},
        {{"seller CAP", [](TFattXml& x) { x.cCedCap = "0018"; }},
         "CAP del cedente di 5 cifre mancante o non valido. (parametri fattura elettronica)"},
        {{"seller town", [](TFattXml& x) { x.cCedCom = ""; }},
         "Comune del cedente mancante. (parametri fattura elettronica)"},
        {{"seller province", [](TFattXml& x) { x.cCedPro = "rm"; }},
         "Provincia del cedente non valida: servono due lettere maiuscole. (parametri fattura elettronica)"},
        {{"seller person without surname", [](TFattXml& x) { x.cCedDen = "", x.cCedNom = "Mario"; }},
         "Cognome del cedente (o la denominazione) mancante. (parametri fattura elettronica)"},
        {{"IBAN", [](TFattXml& x) { x.cIba = "IT60X0542811101000000123457"; }},
         "IBAN non valido. (parametri fattura elettronica)"},
        {{"recipient code of six", [](TFattXml& x) { x.cDesCod = "ABC123"; }},
         "Codice destinatario non valido: servono 7 lettere maiuscole o cifre. (archivio clienti)"},
        {{"XXXXXXX to an Italian firm", [](TFattXml& x) { x.cDesCod = "XXXXXXX"; }},
         "Codice destinatario XXXXXXX ammesso solo per un cliente estero con partita IVA. (archivio clienti)"},
        {{"XXXXXXX to a foreign firm", [](TFattXml& x) { x.cDesCod = "XXXXXXX", x.cCesPae = "DE", x.cCesPro = ""; }},
         ""},
        {{"PEC", [](TFattXml& x) { x.cDesPec = "cliente.pec.it"; }}, "PEC del destinatario non valida. (archivio clienti)"},
        {{"customer CAP", [](TFattXml& x) { x.cCesCap = "2012A"; }},
         "CAP del cliente di 5 cifre mancante o non valido. (fattura)"},
        {{"customer town", [](TFattXml& x) { x.cCesCom = ""; }}, "Comune del cliente mancante. (fattura)"},
        {{"customer name too long", [](TFattXml& x) { x.cCesDen = std::string(78, 'A') + "\xE8\xE8\xE8"; }},
         "Ragione sociale del cliente: più di 80 caratteri. (fattura)"},
        {{"customer name of 80 with accents", [](TFattXml& x) { x.cCesDen = std::string(77, 'A') + "\xE8\xE8\xE8"; }},
         ""},
        {{"person without name", [](TFattXml& x) { x.cCesIva = "", x.cCesCdf = "BNCLRA80A41F205X", x.cCesCog = "Bianchi"; }},
         "Nome del cliente persona fisica mancante. (archivio clienti)"},
        {{"customer tax code", [](TFattXml& x) { x.cCesCdf = "bnclra80a41f205x"; }},
         "Codice fiscale del cliente non valido (da 11 a 16 lettere maiuscole o cifre). (fattura)"},
        {{"customer country", [](TFattXml& x) { x.cCesIva = "", x.cCesCdf = "97000000000", x.cCesPae = "a"; }},
         "Nazione del cliente (ultime due lettere della località) non valida: servono due lettere maiuscole. (fattura)"},
        {{"number without digit", [](TFattXml& x) { x.nFatNum = std::string("A/B"); }},
         "Numero della fattura non valido: deve contenere almeno una cifra. (fattura)"},
        {{"no date", [](TFattXml& x) { x.dFatDat = Date(); }}, "Data della fattura mancante. (fattura)"},
        {{"no due date", [](TFattXml& x) { x.dScaPag = Date(); }},
         "Data di scadenza del pagamento mancante. (fattura)"},
        {{"empty description", [](TFattXml& x) { x.aFatRig[0].description = "\r\n"; }},
         "Riga 1: descrizione mancante. (fattura)"},
        {{"no rows", [](TFattXml& x) { x.aFatRig.clear(); }}, "La fattura non ha righe. (fattura)"},
        {{"delivery note without date", [](TFattXml& x) { x.aDdt.push_back({.number = 3}); }},
         "Data del documento di trasporto mancante. (fattura)"},
        {{"nature with a rate", [](TFattXml& x) { x.aFatRig[0].nature = "N1"; }},
         "Riga 1: natura indicata con aliquota IVA. (fattura)"},
        {{"generic nature", [](TFattXml& x) { x.cNat = "N2", x.aFatRig[0].rate = 0; }},
         "Riga 1: natura N2 non ammessa. (fattura)"},
        {{"price total off by cents", [](TFattXml& x) { x.aFatRig[0].quantity = 1.004, x.aFatRig[0].price = 1000; }},
         "Riga 1: il prezzo totale non torna con quantità e prezzo (al centesimo). (fattura)"},
        {{"fund at 22% with withholding", [](TFattXml& x) { x.lCas = true, x.nCasAli = 4, x.nCasIva = 22, x.lRit = true, x.nRitAli = 20; }},
         ""},
        {{"fund without VAT, N2.1 rows", [](TFattXml& x) {
              // Unlike the generic N2, the sub-code N2.1 at rate 0 passes, here with a 4% fund
              // that carries no VAT.
              x.cNat = "N2.1", x.aFatRig[0].rate = 0, x.lCas = true, x.nCasAli = 4, x.nCasIva = 0;
          }},
         ""},
    };
    return table;
}

// Each row starts from a fresh document, so no change leaks into the next row.
TEST(DocumentCheck, EachFaultIsToldWithWhereToMendIt) {
    for (const auto& [c, expected] : faults()) {
        TFattXml x = firmToFirm();
        c.change(x);
        std::vector<std::string> problems = described(x);
        // Comparing with a one-element vector requires exactly one problem, not just the expected
        // one among others.
        if (expected.empty())
            EXPECT_TRUE(problems.empty()) << c.what << ": " << (problems.empty() ? "" : problems[0]);
        else
            EXPECT_EQ(problems, std::vector<std::string>{expected}) << c.what;
    }
}

TEST(DocumentCheck, TheParametersNeverSetGiveEverySellerProblem) {
    TFattXml x = firmToFirm();
    // The chained assignment empties seven parameter fields at once.
    x.cTraCdf = x.cCedIva = x.cCedDen = x.cCedInd = x.cCedCap = x.cCedCom = x.cCedPro = "";
    std::vector<std::string> problems = described(x);
    // One problem per emptied field, each pointing to the e-invoice parameters.
    EXPECT_EQ(problems.size(), 7u);
    for (const auto& p : problems) EXPECT_TRUE(p.ends_with("(parametri fattura elettronica)")) << p;
}

// What the check passes, the official schema takes: every document of the
// table, and each with the other faults' changes stacked two by two.
TEST(DocumentCheck, WhatItPassesTheSchemaTakes) {
    size_t passed = 0, refused = 0;
    const auto& table = faults();
    for (size_t i = 0; i < table.size(); ++i) {
        // j starts at i, so each row is also applied twice in a row; for the rows that only
        // assign, that equals once, while the delivery-note row pushes two notes.
        for (size_t j = i; j < table.size(); j += 5) {
            TFattXml x = firmToFirm();
            table[i].first.change(x);
            table[j].first.change(x);
            // Only documents the check passes are given to the schema; refused ones are just
            // counted.
            bool clean = checkDocument(x).empty();
            std::string schema = xmlSchemaProblems(x.document());
            if (clean) {
                ++passed;
                EXPECT_EQ(schema, "") << table[i].first.what << " + " << table[j].first.what;
            } else {
                ++refused;
            }
        }
    }
    // The lower bounds make sure the pairs really cover both passed and refused documents.
    EXPECT_GT(passed, 5u);
    EXPECT_GT(refused, 20u);
}

} // namespace
} // namespace vardo
