// vardo-cli: commands for scripts and accountants over the program's own core,
// without any window.

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "cli/console.h"
#include "cli/list_command.h"
#include "cli/pdf_command.h"
#include "platform/cp1252.h"
#include "common/error.h"
#include "common/settings.h"

namespace {

const char* const kHelp =
    "Uso: vardo-cli elenco FILE [PASSWORD]\n"
    "     vardo-cli pdf FILE NUMERO|tutte [PASSWORD] [--anno AAAA] -o USCITA.pdf\n"
    "\n"
    "elenco   Elenca le fatture del file di fatture FILE (percorso con o senza\n"
    "         l'estensione .DBF), una per riga, nell'ordine della finestra del\n"
    "         file: numero, cliente, data, totale, INPS, imponibile, IVA, R.A.,\n"
    "         netto, saldata (x), date di pagamento, esportata in XML (x),\n"
    "         separati da tabulazioni.\n"
    "pdf      Scrive in USCITA.pdf la fattura NUMERO, oppure tutte le fatture\n"
    "         numerate con il loro stato di pagamento, come le mostra\n"
    "         l'anteprima di stampa su un foglio A4. Con --anno solo le fatture\n"
    "         di quell'anno. Non servono schermo né stampante.\n"
    "\n"
    "Il file è aperto in sola lettura e non viene scritto nulla accanto ad\n"
    "esso. Se il file è protetto da password va indicata, in lettere\n"
    "maiuscole. Esce con 0 se riesce; altrimenti scrive il motivo ed esce con 1.\n";

// The arguments of "pdf": positional ones, then the options in any order.
std::optional<vardo::PdfRequest> pdfRequest(int argc, char** argv) {
    using vardo::utf8ToCp1252;
    vardo::PdfRequest request;
    std::vector<std::string> positional;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "-o" || arg == "--anno") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "-o") {
                request.output = utf8ToCp1252(value);
            } else {
                request.year = std::atoi(value.c_str());
                if (request.year < 1 || value.size() != 4) return std::nullopt;
            }
        } else {
            positional.push_back(utf8ToCp1252(arg));
        }
    }
    if (positional.size() < 2 || positional.size() > 3 || request.output.empty()) return std::nullopt;
    request.file = positional[0];
    request.which = positional[1];
    if (positional.size() == 3) request.password = positional[2];
    return request;
}

// The tool draws without a display and keeps Qt's own diagnostics off its
// standard error, which carries the program's messages only.
int runPdf(const vardo::PdfRequest& request, int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QGuiApplication app(argc, argv);
    return vardo::writeInvoicePdf(request);
}

} // namespace

int main(int argc, char** argv) {
    using namespace vardo;
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    const bool list = argc >= 3 && argc <= 4 && !std::strcmp(argv[1], "elenco");
    const std::optional<PdfRequest> pdf =
        argc >= 2 && !std::strcmp(argv[1], "pdf") ? pdfRequest(argc, argv) : std::nullopt;
    if (!list && !pdf) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    ConsoleUserInterface console;
    setUserInterface(&console);
    SettingsScope base;
    try {
        if (pdf) return runPdf(*pdf, argc, argv);
        return listInvoices(utf8ToCp1252(argv[2]), argc == 4 ? utf8ToCp1252(argv[3]) : std::string(), stdout);
    } catch (const ProgramEnd& end) {
        return end.exitCode;
    }
}
