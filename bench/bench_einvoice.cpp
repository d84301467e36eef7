// The electronic invoice: building and checking the document of one invoice of
// ten lines with fund and withholding, and "vardo-cli verifica" (the real tool)
// over an invoice file of 10,000 invoices.

#include "cli/console.h"
#include "common/settings.h"
#include "common/ui.h"
#include "customers/archive.h"
#include "einvoice/check.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "store/utilities.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace vardo;
namespace fs = std::filesystem;

TFattXml tenLines() {
    TFattXml x;
    x.cPrg = "0000Z";
    x.cTraCdf = "RSSMRA85T10A562S";
    x.cCedIva = "01234567897";
    x.cCedNom = "Mario";
    x.cCedCog = "Rossi";
    x.cCedInd = "Via Roma 1";
    x.cCedCap = "00184";
    x.cCedCom = "Roma";
    x.cCedPro = "RM";
    x.cIba = "IT60X0542811101000000123456";
    x.cCesIva = x.cCesCdf = "09876543217";
    x.cCesPae = "IT";
    x.cCesDen = "Cliente S.r.l. Divisione Nord";
    x.cCesInd = "Corso Italia 10";
    x.cCesCap = "20122";
    x.cCesCom = "Milano";
    x.cCesPro = "MI";
    x.dFatDat = x.dScaPag = Date::ymd(2025, 3, 10);
    x.nFatNum = 123L;
    for (int i = 1; i <= 10; ++i)
        x.aFatRig.push_back({.description = "Consulenza tecnica, attivit\xE0 n. " + std::to_string(i),
                             .quantity = static_cast<double>(i),
                             .price = 33.33 * i,
                             .rate = 22});
    // The commas are the comma operator, so each assignment runs in turn: lCas with nCasAli 4 and
    // nCasIva 22, then lRit with nRitAli 20.
    x.lCas = true, x.nCasAli = 4, x.nCasIva = 22;
    x.lRit = true, x.nRitAli = 20;
    return x;
}

// Each pass rebuilds the invoice, so the time covers filling its fields, checkDocument and
// document() together; DoNotOptimize keeps both results from being discarded.
void BM_BuildAndCheckDocument(benchmark::State& state) {
    for (auto _ : state) {
        TFattXml x = tenLines();
        auto problems = checkDocument(x);
        std::string doc = x.document();
        benchmark::DoNotOptimize(problems);
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_BuildAndCheckDocument)->Unit(benchmark::kMicrosecond);

// A working folder with the parameters, an archive of 500 customers and an
// invoice file of 10,000 invoices to them, three lines each.
std::string workingFolder() {
    // A static local set by a lambda, so the folder and its files are made on the first call only,
    // before the timed loop; the process id in the name keeps parallel runs apart.
    static const std::string path = [] {
        std::string p = (fs::temp_directory_path() / ("vardo-bench-xml-" + std::to_string(getpid()))).string();
        fs::create_directories(p);
        // Later relative names such as "CLIENTI" resolve in this folder, and the command line tool
        // is run from it too.
        fs::current_path(p);
        setUserInterface(new ConsoleUserInterface);
        run().ACS_TEMP = p + "/";
        // Static, so this scope lasts until the program ends rather than ending with the lambda.
        static SettingsScope base;
        std::ofstream(p + "/VARDO!.INI", std::ios::binary)
            << "[Fattura elettronica]\r\nDenominazione=Studio Rossi\r\nIndirizzo=Via Roma 1\r\nLocalita=Roma\r\n"
               "Provincia=RM\r\nCap=00184\r\nPartitaIva=01234567897\r\nCodiceFiscale=RSSMRA85T10A562S\r\n";
        Engine::create("CLIENTI", customerSchema());
        DBOPEN(true, "CLIENTI", "CLIENTI", false, false);
        // Names run from "CLIENTE 0" to "CLIENTE 499", the same names the invoices below refer to
        // through i % 500.
        for (int c = 0; c < 500; ++c) {
            db().current().append();
            Customer customer;
            customer.RAGSOC = customer.DESCR[0] = "CLIENTE " + std::to_string(c);
            customer.PIVA = "09876543217";
            putCustomer(db().current(), customer);
        }
        CLOSEALL();
        DBGEN(p + "/FATTURE", invoiceSchema());
        DBOPEN(true, p + "/FATTURE", "MAKE", false, false);
        WorkArea& a = db().current();
        // For i = 1234: NUMERO 236 (1234 % 999 + 1), DATA 2019-11-03, customer "CLIENTE 234".
        // Numbers restart at 1 every 999 invoices.
        for (int i = 0; i < 10000; ++i) {
            DBAPP();
            a.put("NUMERO", static_cast<double>(i % 999 + 1));
            a.put("DATA", Date::ymd(2015 + i % 10, 1 + i % 12, 1 + i % 28));
            a.put("CLIENTE", "CLIENTE " + std::to_string(i % 500));
            a.put("DESCR1", "Cliente " + std::to_string(i % 500));
            a.put("INDIRIZZO", std::string("Corso Italia 10"));
            a.put("LOCALITA", std::string("Milano"));
            a.put("PROVINCIA", std::string("MI"));
            // When i % 100 is 0 (i = 0, 100, …), the CAP has three characters instead of five, so
            // 100 of the 10,000 invoices differ from the rest.
            a.put("CAP", std::string(i % 100 ? "20122" : "201"));
            a.put("PIVA", std::string("09876543217"));
            a.put("ALIQIVA", 22.0);
            for (int line = 1; line <= 3; ++line) {
                // Room for two digits and the terminator; "%02d" gives "01" to "03".
                char n2[3];
                std::snprintf(n2, sizeof n2, "%02d", line);
                a.put(std::string("QUANT") + n2, static_cast<double>(line));
                a.put(std::string("DESCR") + n2, std::string("Consulenza tecnica, riga ") + n2);
                // For i = 1234 the second line is 200 + 34 = 234.
                a.put(std::string("IMPOR") + n2, 100.0 * line + i % 100);
            }
        }
        CLOSEALL();
        SettingsScope s;
        s.set("CFG_0001", std::string("KOBA_Software_VARDO!"));
        s.set("CFG_9999", std::string());
        // Writes the settings whose names match CFG_* to FATTURE.CFG, beside the invoice file.
        SAVEINI("CFG_*", p + "/FATTURE.CFG");
        return p;
    }();
    return path;
}

void BM_VerificaTenThousandInvoices(benchmark::State& state) {
    const std::string folder = workingFolder();
    // VARDO_CLI joins the literals at compile time; the single quotes keep a folder name with
    // spaces in one shell word.
    const std::string command = "cd '" + folder + "' && " VARDO_CLI " verifica FATTURE > /dev/null";
    for (auto _ : state) {
        int status = std::system(command.c_str());
        // Exit status 1 is the expected result here; a run killed by a signal, or any other exit
        // code, marks the benchmark as skipped.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) state.SkipWithError("unexpected exit status");
    }
}
// Fixed at three iterations, because each one starts a process that reads all 10,000 invoices.
BENCHMARK(BM_VerificaTenThousandInvoices)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
