/*
 * Builds the baseline invoice for the tests: a seller and an Italian buyer identified by VAT
 * number, one row of 100.00 at 22%, and send number 00001.
 */
#include "einvoice/invoices.h"

namespace vardo::test {

// Sets no recipient code, mailbox, fund, withholding, delivery note or attachment, so each test
// adds only what it checks.
TFattXml firmToFirm() {
    TFattXml x;
    x.cPrg = "00001";
    x.cTraCdf = "RSSMRA85T10A562S";
    x.cCedIva = "01234567897";
    x.cCedDen = "Studio Rossi";
    x.cCedInd = "Via Roma 1";
    x.cCedCap = "00184";
    x.cCedCom = "Roma";
    x.cCedPro = "RM";
    x.cCesIva = "09876543217";
    x.cCesCdf = "09876543217";
    x.cCesPae = "IT";
    x.cCesDen = "Cliente S.r.l.";
    x.cCesInd = "Corso Italia 10";
    x.cCesCap = "20122";
    x.cCesCom = "Milano";
    x.cCesPro = "MI";
    x.dFatDat = Date::ymd(2025, 3, 10);
    x.nFatNum = 1L;
    x.aFatRig.push_back({.description = "Consulenza", .quantity = 1, .price = 100, .rate = 22});
    x.dScaPag = Date::ymd(2025, 3, 10);
    return x;
}

} // namespace vardo::test
