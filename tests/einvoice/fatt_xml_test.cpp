/*
 * Checks that TFattXml turns an invoice into FatturaPA XML text, and that the text matches byte
 * for byte. Each case starts from the firmToFirm baseline and applies one change. Most cases look
 * for expected fragments in the output with has, then pass the whole text to xmlSchemaProblems,
 * which returns an empty string when the official schema accepts it. Other tests cover the free
 * helpers for numbers, dates, row totals, escaping and Base64 file encoding, and the Export call
 * that writes the document to disk. Expected text uses CRLF line ends, two-space indentation and
 * no line break after the root closing tag.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "einvoice/fatt_xml.h"
#include "einvoice/invoices.h"
#include "einvoice/official_schema.h"
#include "platform/cp1252.h"
#include "support/work_folder.h"

namespace vardo {
namespace {

using test::firmToFirm;
using test::readFileBytes;
using test::WorkFolder;
using test::writeFileBytes;

// A plain substring search, so a fragment can span several lines and their CRLFs, which pins both
// the order and the indentation of the elements.
bool has(const std::string& doc, const std::string& fragment) { return doc.find(fragment) != std::string::npos; }

// Ends every part with CRLF, including the last, so the caller appends the closing root tag by
// itself to get a document with no final line break.
std::string lines(std::initializer_list<const char*> parts) {
    std::string out;
    for (const char* p : parts) out += std::string(p) + "\r\n";
    return out;
}

// Pins every byte of the baseline document, including namespace order, indentation and zero-padded
// fields such as the 0000000 recipient code.
TEST(FattXml, WholeDocumentByteForByte) {
    const std::string expected =
        lines({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
               "<p:FatturaElettronica versione=\"FPR12\" xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" "
               "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
               "xsi:schemaLocation=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2 "
               "http://www.fatturapa.gov.it/export/fatturazione/sdi/fatturapa/v1.2/"
               "Schema_del_file_xml_FatturaPA_versione_1.2.xsd\">",
               "  <FatturaElettronicaHeader>",
               "    <DatiTrasmissione>",
               "      <IdTrasmittente>",
               "        <IdPaese>IT</IdPaese>",
               "        <IdCodice>RSSMRA85T10A562S</IdCodice>",
               "      </IdTrasmittente>",
               "      <ProgressivoInvio>00001</ProgressivoInvio>",
               "      <FormatoTrasmissione>FPR12</FormatoTrasmissione>",
               "      <CodiceDestinatario>0000000</CodiceDestinatario>",
               "    </DatiTrasmissione>",
               "    <CedentePrestatore>",
               "      <DatiAnagrafici>",
               "        <IdFiscaleIVA>",
               "          <IdPaese>IT</IdPaese>",
               "          <IdCodice>01234567897</IdCodice>",
               "        </IdFiscaleIVA>",
               "        <Anagrafica>",
               "          <Denominazione>Studio Rossi</Denominazione>",
               "        </Anagrafica>",
               "        <RegimeFiscale>RF01</RegimeFiscale>",
               "      </DatiAnagrafici>",
               "      <Sede>",
               "        <Indirizzo>Via Roma 1</Indirizzo>",
               "        <CAP>00184</CAP>",
               "        <Comune>Roma</Comune>",
               "        <Provincia>RM</Provincia>",
               "        <Nazione>IT</Nazione>",
               "      </Sede>",
               "    </CedentePrestatore>",
               "    <CessionarioCommittente>",
               "      <DatiAnagrafici>",
               "        <IdFiscaleIVA>",
               "          <IdPaese>IT</IdPaese>",
               "          <IdCodice>09876543217</IdCodice>",
               "        </IdFiscaleIVA>",
               "        <CodiceFiscale>09876543217</CodiceFiscale>",
               "        <Anagrafica>",
               "          <Denominazione>Cliente S.r.l.</Denominazione>",
               "        </Anagrafica>",
               "      </DatiAnagrafici>",
               "      <Sede>",
               "        <Indirizzo>Corso Italia 10</Indirizzo>",
               "        <CAP>20122</CAP>",
               "        <Comune>Milano</Comune>",
               "        <Provincia>MI</Provincia>",
               "        <Nazione>IT</Nazione>",
               "      </Sede>",
               "    </CessionarioCommittente>",
               "  </FatturaElettronicaHeader>",
               "  <FatturaElettronicaBody>",
               "    <DatiGenerali>",
               "      <DatiGeneraliDocumento>",
               "        <TipoDocumento>TD01</TipoDocumento>",
               "        <Divisa>EUR</Divisa>",
               "        <Data>2025-03-10</Data>",
               "        <Numero>1</Numero>",
               "        <ImportoTotaleDocumento>122.00</ImportoTotaleDocumento>",
               "      </DatiGeneraliDocumento>",
               "    </DatiGenerali>",
               "    <DatiBeniServizi>",
               "      <DettaglioLinee>",
               "        <NumeroLinea>1</NumeroLinea>",
               "        <Descrizione>Consulenza</Descrizione>",
               "        <Quantita>1.00</Quantita>",
               "        <PrezzoUnitario>100.00</PrezzoUnitario>",
               "        <PrezzoTotale>100.00</PrezzoTotale>",
               "        <AliquotaIVA>22.00</AliquotaIVA>",
               "      </DettaglioLinee>",
               "      <DatiRiepilogo>",
               "        <AliquotaIVA>22.00</AliquotaIVA>",
               "        <ImponibileImporto>100.00</ImponibileImporto>",
               "        <Imposta>22.00</Imposta>",
               "        <EsigibilitaIVA>I</EsigibilitaIVA>",
               "      </DatiRiepilogo>",
               "    </DatiBeniServizi>",
               "    <DatiPagamento>",
               "      <CondizioniPagamento>TP02</CondizioniPagamento>",
               "      <DettaglioPagamento>",
               "        <ModalitaPagamento>MP05</ModalitaPagamento>",
               "        <DataScadenzaPagamento>2025-03-10</DataScadenzaPagamento>",
               "        <ImportoPagamento>122.00</ImportoPagamento>",
               "      </DettaglioPagamento>",
               "    </DatiPagamento>",
               "  </FatturaElettronicaBody>"}) +
        "</p:FatturaElettronica>";
    // The same text must be what document() produces and must pass the schema, so this expected
    // string cannot drift from either one.
    TFattXml x = firmToFirm();
    EXPECT_EQ(x.document(), expected);
    EXPECT_EQ(xmlSchemaProblems(expected), "");
    // The schema does look: an empty province is refused.
    std::string emptied = expected;
    // The length 13 covers "<Provincia>RM" (11 + 2 characters), which leaves
    // "<Provincia></Provincia>". This proves that xmlSchemaProblems really rejects content and
    // does not just return an empty string.
    emptied.replace(emptied.find("<Provincia>RM"), 13, "<Provincia>");
    EXPECT_NE(xmlSchemaProblems(emptied).find("Provincia"), std::string::npos);
}

TEST(FattXml, Parties) {
    // Each case has a label for failure messages, a change applied to the baseline, fragments that
    // must appear and fragments that must not.
    struct Case {
        const char* what;
        std::function<void(TFattXml&)> change;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"seller without company name",
         [](TFattXml& x) { x.cCedDen = "", x.cCedNom = "Mario", x.cCedCog = "Rossi"; },
         {"        <Anagrafica>\r\n          <Nome>Mario</Nome>\r\n          <Cognome>Rossi</Cognome>\r\n"
          "        </Anagrafica>\r\n        <RegimeFiscale>"},
         {"<Denominazione>Studio"}},
        {"empty seller province is left out",
         [](TFattXml& x) { x.cCedPro = ""; },
         {"<Comune>Roma</Comune>\r\n        <Nazione>IT</Nazione>"},
         {"<Provincia></Provincia>"}},
        {"person with a 16-character tax code",
         [](TFattXml& x) {
             // With the VAT number empty and a 16-character code, the buyer is written as a
             // person: CodiceFiscale with no IdFiscaleIVA, then Nome and Cognome.
             x.cCesIva = "", x.cCesCdf = "BNCLRA80A41F205X", x.cCesNom = "Laura", x.cCesCog = "Bianchi";
             // The buyer province is also cleared, so the case also checks that the Sede block
             // leaves out an empty Provincia.
             x.cCesPro = "";
         },
         {"      <DatiAnagrafici>\r\n        <CodiceFiscale>BNCLRA80A41F205X</CodiceFiscale>\r\n        "
          "<Anagrafica>\r\n          <Nome>Laura</Nome>\r\n          <Cognome>Bianchi</Cognome>\r\n"},
         {"<IdFiscaleIVA>\r\n          <IdPaese>IT</IdPaese>\r\n          <IdCodice>0987", "<Provincia>MI"}},
        {"association with an 11-character tax code",
         [](TFattXml& x) { x.cCesIva = "", x.cCesCdf = "97000000000"; },
         {"<CodiceFiscale>97000000000</CodiceFiscale>\r\n        <Anagrafica>\r\n          "
          "<Denominazione>Cliente S.r.l.</Denominazione>"},
         {"<Nome>"}},
        {"neither number: eleven nines",
         [](TFattXml& x) { x.cCesIva = "", x.cCesCdf = ""; },
         {"<IdCodice>99999999999</IdCodice>\r\n        </IdFiscaleIVA>\r\n        <Anagrafica>"},
         {"<CodiceFiscale>"}},
        {"recipient mailbox",
         [](TFattXml& x) { x.cDesPec = "cliente@pec.it"; },
         {"<CodiceDestinatario>0000000</CodiceDestinatario>\r\n      "
          "<PECDestinatario>cliente@pec.it</PECDestinatario>\r\n    </DatiTrasmissione>"},
         {}},
        {"recipient code kept",
         [](TFattXml& x) { x.cDesCod = "ABC1234"; },
         {"<CodiceDestinatario>ABC1234</CodiceDestinatario>"},
         {"<PECDestinatario>"}},
    };
    // Every case rebuilds the baseline, so changes from an earlier case never leak into a later
    // one.
    for (const auto& c : cases) {
        TFattXml x = firmToFirm();
        c.change(x);
        std::string doc = x.document();
        for (const auto& f : c.present) EXPECT_TRUE(has(doc, f)) << c.what << "\n" << f;
        for (const auto& f : c.absent) EXPECT_FALSE(has(doc, f)) << c.what << "\n" << f;
        // Every variant must still pass the schema, not only contain the right fragments.
        EXPECT_EQ(xmlSchemaProblems(doc), "") << c.what;
    }
}

// Each case's fragments trace a worked figure through the DettaglioLinee, DatiCassaPrevidenziale,
// DatiRiepilogo and total elements.
TEST(FattXml, Amounts) {
    struct Case {
        const char* what;
        std::function<void(TFattXml&)> change;
        std::vector<std::string> present;
    } cases[] = {
        {"fund and withholding on 100.00 at 22%",
         [](TFattXml& x) {
             // Fund 4% of 100.00 gives 4.00, so the taxable amount is 104.00 and VAT at 22% is
             // 22.88. Withholding is 20% of 104.00, which gives 20.80, because the fund is marked
             // Ritenuta SI. The total is 104.00 + 22.88 - 20.80 = 106.08.
             x.lCas = true, x.nCasAli = 4, x.nCasIva = 22;
             x.lRit = true, x.nRitAli = 20;
         },
         {"        <DatiRitenuta>\r\n          <TipoRitenuta>RT01</TipoRitenuta>\r\n          "
          "<ImportoRitenuta>20.80</ImportoRitenuta>\r\n          <AliquotaRitenuta>20.00</AliquotaRitenuta>\r\n"
          "          <CausalePagamento>A</CausalePagamento>\r\n        </DatiRitenuta>\r\n"
          "        <DatiCassaPrevidenziale>\r\n          <TipoCassa>TC22</TipoCassa>\r\n          "
          "<AlCassa>4.00</AlCassa>\r\n          <ImportoContributoCassa>4.00</ImportoContributoCassa>\r\n"
          "          <ImponibileCassa>100.00</ImponibileCassa>\r\n          <AliquotaIVA>22.00</AliquotaIVA>\r\n"
          "          <Ritenuta>SI</Ritenuta>\r\n        </DatiCassaPrevidenziale>\r\n"
          "        <ImportoTotaleDocumento>106.08</ImportoTotaleDocumento>",
          "<ImponibileImporto>104.00</ImponibileImporto>\r\n        <Imposta>22.88</Imposta>",
          "<ImportoPagamento>106.08</ImportoPagamento>"}},
        {"rows without VAT and a fund joining their group",
         [](TFattXml& x) {
             // A zero rate needs a Natura code. The expected text shows it written after
             // AliquotaIVA in the row, the fund and the summary alike.
             x.cNat = "N2.1";
             x.aFatRig[0].rate = 0;
             // This row sets no rate, yet the test expects it in the single 0.00 group: 100 + 2 ×
             // 25 = 150, plus a fund of 4% = 6, gives 156.00.
             x.aFatRig.push_back({.description = "Trasferta", .quantity = 2, .price = 25});
             // A fund VAT rate of zero puts the fund amount into the same N2.1 summary group as
             // the rows.
             x.lCas = true, x.nCasAli = 4, x.nCasIva = 0;
         },
         {"<AliquotaIVA>0.00</AliquotaIVA>\r\n        <Natura>N2.1</Natura>\r\n      </DettaglioLinee>",
          "<AliquotaIVA>0.00</AliquotaIVA>\r\n          <Natura>N2.1</Natura>\r\n        </DatiCassaPrevidenziale>",
          "      <DatiRiepilogo>\r\n        <AliquotaIVA>0.00</AliquotaIVA>\r\n        <Natura>N2.1</Natura>\r\n"
          "        <ImponibileImporto>156.00</ImponibileImporto>\r\n        <Imposta>0.00</Imposta>\r\n"
          "        <EsigibilitaIVA>I</EsigibilitaIVA>\r\n      </DatiRiepilogo>\r\n    </DatiBeniServizi>",
          "<ImportoTotaleDocumento>156.00</ImportoTotaleDocumento>"}},
        {"two rates in the order of their first row",
         [](TFattXml& x) {
             // The groups are 22% with 100 + 50 = 150 and VAT 33, and 10% with 30 and VAT 3. The
             // 22% group is written first because its first row comes first. The total is 183 + 33
             // = 216.00.
             x.aFatRig.push_back({.description = "Libri", .quantity = 3, .price = 10, .rate = 10});
             x.aFatRig.push_back({.description = "Altro", .quantity = 1, .price = 50, .rate = 22});
         },
         {"<AliquotaIVA>22.00</AliquotaIVA>\r\n        <ImponibileImporto>150.00</ImponibileImporto>\r\n"
          "        <Imposta>33.00</Imposta>\r\n        <EsigibilitaIVA>I</EsigibilitaIVA>\r\n      </DatiRiepilogo>\r\n"
          "      <DatiRiepilogo>\r\n        <AliquotaIVA>10.00</AliquotaIVA>\r\n        "
          "<ImponibileImporto>30.00</ImponibileImporto>\r\n        <Imposta>3.00</Imposta>",
          "<ImportoTotaleDocumento>216.00</ImportoTotaleDocumento>"}},
        {"discounts",
         [](TFattXml& x) { x.aFatRig[0].discounts = {10, 0, 5}; },
         {"<PrezzoUnitario>100.00</PrezzoUnitario>\r\n        <ScontoMaggiorazione>\r\n          <Tipo>SC</Tipo>\r\n"
          "          <Percentuale>10.00</Percentuale>\r\n        </ScontoMaggiorazione>\r\n        "
          "<ScontoMaggiorazione>\r\n          <Tipo>SC</Tipo>\r\n          <Percentuale>5.00</Percentuale>\r\n"
          "        </ScontoMaggiorazione>\r\n        <PrezzoTotale>85.50</PrezzoTotale>"}},
        {"delivery note and reason",
         [](TFattXml& x) {
             // The value in rows refers to NumeroLinea 1 and comes out as RiferimentoNumeroLinea.
             x.aDdt.push_back({.number = 7, .date = Date::ymd(2025, 3, 1), .rows = {1}});
             // The CRLF inside the reason becomes a single space, and Causale is written after the
             // total, within DatiGeneraliDocumento.
             x.cFatCau = "Saldo\r\nlavori";
         },
         {"<ImportoTotaleDocumento>122.00</ImportoTotaleDocumento>\r\n        <Causale>Saldo lavori</Causale>\r\n"
          "      </DatiGeneraliDocumento>\r\n      <DatiDDT>\r\n        <NumeroDDT>7</NumeroDDT>\r\n        "
          "<DataDDT>2025-03-01</DataDDT>\r\n        <RiferimentoNumeroLinea>1</RiferimentoNumeroLinea>\r\n"
          "      </DatiDDT>\r\n    </DatiGenerali>"}},
    };
    for (const auto& c : cases) {
        TFattXml x = firmToFirm();
        c.change(x);
        std::string doc = x.document();
        for (const auto& f : c.present) EXPECT_TRUE(has(doc, f)) << c.what << "\n" << f;
        EXPECT_EQ(xmlSchemaProblems(doc), "") << c.what;
    }
}

TEST(FattXml, TextsAreEscapedAndTheFileIsAscii) {
    TFattXml x = firmToFirm();
    // The expected result shows three things. Markup characters and non-ASCII bytes become decimal
    // references, some bytes are replaced by plain ASCII text, and a CRLF becomes one space.
    x.aFatRig[0].description = "Consulenza 20\xB0" "C & pi\xF9 <TOTALE> \x93l\x92ora\x94 \x80 10\r\nsu due righe\x85";
    x.cCesDen = "Caff\xE8 \x8A\x9E\x8D\x01tab\tfine";
    std::string doc = x.document();
    EXPECT_TRUE(has(doc, "<Descrizione>Consulenza 20&#176;C &#38; pi&#249; &#60;TOTALE&#62; \"l'ora\" EUR 10 "
                         "su due righe...</Descrizione>"));
    EXPECT_TRUE(has(doc, "<Denominazione>Caff&#232; Sz&#141; tab fine</Denominazione>"));
    // ASSERT stops at the first byte of 0x80 or above, instead of reporting every byte of the
    // document.
    for (unsigned char c : doc) ASSERT_LT(c, 0x80);
    // Only checks that the schema reports nothing about Descrizione; problems elsewhere do not
    // fail this test.
    EXPECT_EQ(xmlSchemaProblems(doc).find("Descrizione"), std::string::npos);
}

TEST(FattXml, LineEndsAndEmptyDate) {
    TFattXml x = firmToFirm();
    // A default Date renders as blanks in the year, month and day positions but keeps the dashes,
    // as the next check shows.
    x.dFatDat = Date();
    std::string doc = x.document();
    EXPECT_TRUE(has(doc, "<Data>    -  -  </Data>"));
    EXPECT_TRUE(doc.ends_with("  </FatturaElettronicaBody>\r\n</p:FatturaElettronica>"));
    size_t lone = 0;
    // Counts LF bytes not preceded by CR; the i == 0 check avoids reading before the first byte.
    for (size_t i = 0; i < doc.size(); ++i)
        if (doc[i] == '\n' && (i == 0 || doc[i - 1] != '\r')) ++lone;
    EXPECT_EQ(lone, 0u);
}

TEST(FattXml, Helpers) {
    struct N {
        double value;
        int decimals;
        const char* text;
    } numbers[] = {{0.5, 2, "0.50"},  {22, 2, "22.00"},   {-3.1, 2, "-3.10"}, {0, 2, "0.00"},
                   {2.675, 2, "2.68"}, {-2.675, 2, "-2.68"}, {1.005, 2, "1.01"}, {-0.001, 2, "0.00"},
                   {1234567.891, 2, "1234567.89"}, {12.3456, 3, "12.346"}, {0.125, 2, "0.13"}};
    // Rounding is half away from zero even for values that are not exact in binary, such as 2.675
    // and 1.005. A tiny negative such as -0.001 prints without a minus sign.
    for (const auto& n : numbers) EXPECT_EQ(N2FE(n.value, n.decimals), n.text) << n.value;
    // With no second argument, N2FE uses two decimals.
    EXPECT_EQ(N2FE(7), "7.00");
    EXPECT_EQ(D2FE(Date::ymd(2024, 2, 29)), "2024-02-29");
    EXPECT_EQ(D2FE(Date()), "    -  -  ");
    // Discounts compound: 3 × 10 = 30, then × 0.90 = 27, then × 0.50 = 13.5.
    EXPECT_DOUBLE_EQ(PTOT({.quantity = 3, .price = 10, .discounts = {10, 50}}), 13.5);
    // Each byte above 0x7F and the ampersand become a decimal reference whose number is the byte
    // value, e.g. 0xB0 gives &#176;.
    EXPECT_EQ(HTMLENCODE("&\xB0\xDF\xE0\xE8\xE9\xEC\xF2\xF9"),
              "&#38;&#176;&#223;&#224;&#232;&#233;&#236;&#242;&#249;");
}

TEST(FattXml, Attachments) {
    WorkFolder folder;
    struct Case {
        std::string bytes, base64;
    } cases[] = {{"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {"Man\x1A", "TWFu"},
                 {std::string("\0\xFF\x1A x", 5), "AP8aIHg="}};
    for (const auto& c : cases) {
        // Each case overwrites the same file, so after the loop it holds the last case's bytes.
        // Those are the bytes the attachment check below expects as AP8aIHg=.
        writeFileBytes(folder / "allegato.pdf", c.bytes);
        EXPECT_EQ(FILEENCODE(folder / "allegato.pdf"), c.base64);
    }
    // A file that does not exist encodes to an empty string rather than failing.
    EXPECT_EQ(FILEENCODE(folder / "manca.pdf"), "");
    TFattXml x = firmToFirm();
    x.aAttach.push_back(folder / "allegato.pdf");
    std::string doc = x.document();
    // Allegati comes after DatiPagamento, and NomeAttachment carries only the file name, not the
    // folder.
    EXPECT_TRUE(has(doc, "    </DatiPagamento>\r\n    <Allegati>\r\n      <NomeAttachment>allegato.pdf</NomeAttachment>\r\n"
                         "      <Attachment>AP8aIHg=</Attachment>\r\n    </Allegati>\r\n  </FatturaElettronicaBody>"));
    EXPECT_EQ(xmlSchemaProblems(doc), "");
}

TEST(FattXml, ExportWritesWholeOrNothing) {
    WorkFolder folder;
    TFattXml x = firmToFirm();
    // Export returns 0 on success. The file must equal a fresh baseline document, so exporting
    // adds or changes no bytes.
    EXPECT_EQ(x.Export(folder / "IT01234567897_00001.xml"), 0);
    EXPECT_EQ(readFileBytes(folder / "IT01234567897_00001.xml"), firmToFirm().document());
    // Where nothing can be created the caller is told, and nothing is left.
    writeFileBytes(folder / "un_file", "x");
    // The parent path is a regular file, so no folder can be created there. The next call uses a
    // parent that does not exist at all.
    EXPECT_NE(x.Export(folder / "un_file/fattura.xml"), 0);
    EXPECT_NE(x.Export(folder / "manca/fattura.xml"), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 3); // temp, the file, un_file
}

} // namespace
} // namespace vardo
