#include "einvoice/export.h"

#include "common/error.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/ui.h"
#include "einvoice/check.h"
#include "einvoice/sendmail.h"
#include "invoice/reports.h"
#include "platform/cp1252.h"
#include "platform/os.h"
#include "store/engine.h"
#include "store/filenames.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace vardo {

namespace {

// The last `n` characters, or the whole text when shorter.
std::string lastChars(const std::string& s, size_t n) { return s.size() > n ? s.substr(s.size() - n) : s; }
std::string lessLastChars(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, s.size() - n) : std::string(); }

std::string slot(const char* field, int k) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%02d", field, k);
    return name;
}

// The two instances that export from the same working folder take turns on
// the progressive through a lock on the working folder's NET table, held only
// while the document is written and the progressive advanced: never across a
// dialog, so neither waits on the other's person.
class ProgressiveTurn {
public:
    ProgressiveTurn() {
        std::string net = os::findCaseless(os::absolutePath("NET"));
        if (file_.open(net, os::File::Access::ReadWrite, os::File::Share::None) != os::Ok) return;
        while (!file_.lockRegion(kOffset, 1)) {
            ui().pumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        held_ = true;
    }
    ~ProgressiveTurn() {
        if (held_) file_.unlockRegion(kOffset, 1);
    }
    ProgressiveTurn(const ProgressiveTurn&) = delete;
    ProgressiveTurn& operator=(const ProgressiveTurn&) = delete;

private:
    // Far from the offsets the table layer locks.
    static constexpr uint64_t kOffset = 3'000'000'000ull;
    os::File file_;
    bool held_ = false;
};

std::string withXmlExtension(const std::string& path) {
    return hasExtension(path) && path.back() != '.' ? path : path + ".xml";
}


// One message listing every problem; true when the person exports anyway.
bool exportDespite(const std::vector<DocumentProblem>& problems) {
    std::string text = "La fattura elettronica potrebbe essere scartata dallo SDI:"_cp;
    for (const auto& p : problems) text += ";- " + describe(p);
    text += ";;Esportare comunque?";
    return POPMSG(text, MSG_YESNO_NO) == 1;
}

// One message listing every problem; nothing is sent.
bool refuseToSend(const std::vector<DocumentProblem>& problems) {
    std::string text = "La fattura elettronica verrebbe scartata dallo SDI:";
    for (const auto& p : problems) text += ";- " + describe(p);
    POPMSG(text, MSG_INFO);
    return true;
}

} // namespace

std::string CODIPAG(std::string_view method) {
    static const std::pair<const char*, const char*> codes[] = {
        {"Contanti", "MP01"}, {"Assegno", "MP02"}, {"Bonifico", "MP05"}, {"Carta di credito", "MP08"}, {"RID", "MP09"},
    };
    for (const auto& [start, code] : codes)
        if (method.starts_with(start)) return code;
    return "MP05";
}

std::string einvoiceFileName(const EinvoiceParams& params, long progressive) {
    return "IT" + params[FE_CODICEFISCALE] + "_" + progressiveCode(progressive) + ".xml";
}

std::string missingCustomerMessage(const std::string& name) {
    return "Cliente " + trim(name) + " non presente in archivio.";
}

TFattXml einvoiceDocument(WorkArea& t, const Customer& customer, const EinvoiceParams& params, bool noVat,
                          const std::string& progressive) {
    TFattXml x;
    const std::string piva = trim(t.text("PIVA"));
    const std::string localita = trim(t.text("LOCALITA"));
    const std::string provincia = trim(t.text("PROVINCIA"));
    const bool eu = t.logical("CEE");
    const double rate = !noVat && !eu && !piva.empty() ? t.number("ALIQIVA") : 0;

    x.cPrg = progressive;
    x.cIba = params[FE_IBAN];
    if (eu || piva.empty()) x.cNat = "N2.1";
    x.cTraCdf = params[FE_CODICEFISCALE];
    x.cDesCod = !customer.CODICESDI.empty() ? customer.CODICESDI : !customer.PIVA.empty() ? "0000000" : "XXXXXXX";
    x.cDesPec = customer.PEC;
    x.cCedIva = params[FE_PARTITAIVA];
    x.cCedDen = params[FE_DENOMINAZIONE];
    x.cCedNom = params[FE_NOME];
    x.cCedCog = params[FE_COGNOME];
    x.cCedInd = params[FE_INDIRIZZO];
    x.cCedCap = params[FE_CAP];
    if (params[FE_PROVINCIA].empty()) {
        x.cCedCom = lessLastChars(params[FE_LOCALITA], 3);
        x.cCedPro = lastChars(params[FE_LOCALITA], 2);
    } else {
        x.cCedCom = params[FE_LOCALITA];
        x.cCedPro = params[FE_PROVINCIA];
    }
    x.cCesIva = piva;
    x.cCesCdf = trim(t.text("CODFISC"));
    x.cCesPae = !piva.empty() ? "IT" : lastChars(localita, 2);
    std::string name = trim(t.text("DESCR1"));
    if (!piva.empty() || trim(t.text("DESCR5")).empty())
        for (int i = 2; i <= 5; ++i) name += " " + trim(t.text("DESCR" + std::to_string(i)));
    x.cCesDen = trim(name);
    x.cCesNom = customer.NOMEPF;
    x.cCesCog = customer.COGNOMEPF;
    x.cCesInd = t.text("INDIRIZZO");
    x.cCesCap = t.text("CAP");
    x.cCesCom = provincia.empty() ? trim(lessLastChars(localita, 3)) : localita;
    if (!piva.empty()) x.cCesPro = !provincia.empty() ? provincia : lastChars(localita, 2);
    x.dFatDat = t.date("DATA");
    x.nFatNum = static_cast<long>(t.number("NUMERO"));
    x.lRit = !trim(t.text("RITACC")).empty();
    x.nRitAli = t.number("ALIQRA");
    x.nCasAli = t.number("ALIQINPS");
    x.lCas = x.nCasAli != 0;
    x.nCasIva = rate;
    if (t.number("NBOLLA") != 0) x.aDdt.push_back({static_cast<long>(t.number("NBOLLA")), t.date("DBOLLA"), {}});
    for (int k = 1; k <= 10; ++k) {
        double quantity = t.number(slot("QUANT", k));
        std::string description = t.text(slot("DESCR", k));
        double price = t.number(slot("IMPOR", k));
        if (quantity == 0 && trim(description).empty() && price == 0) continue;
        x.aFatRig.push_back({.description = description, .quantity = quantity == 0 ? 1 : quantity, .price = price, .rate = rate});
    }
    x.cModPag = CODIPAG(customer.MODPAG);
    x.dScaPag = x.dFatDat;
    return x;
}

void FATTXML(const std::string& file, bool send) {
    const EinvoiceParams params = readEinvoiceParams();
    WorkArea& invoice = db().current();
    if (invoice.logical("XML")) {
        POPMSG("La fattura elettronica selezionata risulta già esportata o inviata."_cp, MSG_INFO);
        return;
    }
    if (invoice.eof()) {
        shortBeep();
        return;
    }
    SettingsScope scope;
    if (!guarded([&] { scope.load(file + ".CFG"); })) return;
    const bool noVat = flatRateRegime();

    const std::string proposed = einvoiceFileName(params, params.progressive);
    auto chosen = ui().saveFileDialog({.title = "Salva con nome",
                                       .filters = {{"File XML (*.xml)", "*.xml"}},
                                       .folder = run().PATH,
                                       .fileName = proposed});
    if (!chosen) return;
    std::string path = withXmlExtension(*chosen);

    std::optional<Customer> customer;
    if (!guarded([&] { customer = customerNamed(invoice.text("CLIENTE")); })) return;
    if (!customer) {
        POPMSG(missingCustomerMessage(invoice.text("CLIENTE")), MSG_INFO);
        return;
    }

    // The check asks the person, so it runs before the turn on the progressive.
    {
        TFattXml draft = einvoiceDocument(invoice, *customer, params, noVat, progressiveCode(params.progressive));
        auto problems = checkDocument(draft);
        // A file may be mended by hand before it is sent; a message sent is
        // only rejected.
        if (!problems.empty() && (send ? refuseToSend(problems) : !exportDespite(problems))) return;
    }

    ProgressiveTurn turn;
    // Another instance may have exported meanwhile: the document takes the
    // progressive as it is now, and so does the name when it was the one proposed.
    const long n = readEinvoiceParams().progressive;
    if (n != params.progressive && fileNameOf(path) == proposed)
        path = path.substr(0, path.size() - proposed.size()) + einvoiceFileName(params, n);
    TFattXml document = einvoiceDocument(invoice, *customer, params, noVat, progressiveCode(n));
    if (!guarded([&] {
            if (int err = document.Export(path)) throw fileError(EG_CREATE, err, path, "Export");
        }))
        return;
    if (send && !SENDMAIL(params[FE_MITTENTE], params[FE_SERVER], params[FE_SDI], "Invio fattura elettronica", "",
                          {path}, "", params[FE_USERID], params[FE_PASSWORD], {}, std::nullopt, "465", false, true)) {
        POPMSG("Si è verificato un errore durante l'invio della fattura elettronica."_cp, MSG_INFO);
        return;
    }
    const bool saved = writeProgressive(n + 1);
    // The file is out (or sent): the invoice is marked even when the
    // progressive could not be saved, and the person learns what to set so
    // that the next file does not repeat this one's name.
    guarded([&] {
        invoice.put("XML", true);
        invoice.commit();
    });
    if (!saved)
        POPMSG((send ? "La fattura elettronica è stata inviata"_cp : "La fattura elettronica è stata esportata"_cp) +
                   ", ma non è stato possibile salvare il progressivo di invio.;Impostare ProgressivoInvio="_cp +
                   std::to_string(n + 1) + " nella sezione [Fattura elettronica] di VARDO!.INI.",
               MSG_INFO);
}

} // namespace vardo
