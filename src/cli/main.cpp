// vardo-cli: commands for scripts and accountants over the program's own core,
// without any window.

#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "cli/console.h"
#include "cli/einvoice_commands.h"
#include "cli/list_command.h"
#include "cli/pdf_command.h"
#include "cli/report_commands.h"
#include "platform/cp1252.h"
#include "common/error.h"
#include "common/messages.h"
#include "common/settings.h"

namespace {

// Printed to stdout for --help or -h. It is printed to stderr, with exit code 2, whenever the
// command or its arguments do not parse.
const char* const kHelp =
    "Uso: vardo-cli elenco FILE [PASSWORD]\n"
    "     vardo-cli pdf FILE NUMERO|tutte [PASSWORD] [--anno AAAA] -o USCITA.pdf\n"
    "     vardo-cli ricerca FILE [PASSWORD] [--dal GG/MM/AAAA] [--al GG/MM/AAAA]\n"
    "                       [--cliente NOME] [--descrizione TESTO] [--pagate si|no]\n"
    "     vardo-cli totali FILE [PASSWORD]\n"
    "     vardo-cli xml FILE NUMERO [PASSWORD] [--anno AAAA]\n"
    "     vardo-cli verifica FILE [PASSWORD]\n"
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
    "ricerca  Scrive il risultato della ricerca fatture, come lo mostra il\n"
    "         programma: le fatture numerate che rispondono a tutti i criteri\n"
    "         dati, in ordine di anno e numero, con imponibile, IVA, netto e\n"
    "         saldata (x), e i totali in fondo. Criteri, tutti facoltativi:\n"
    "           --dal, --al     date della fattura, estremi compresi;\n"
    "           --cliente       il nome del cliente, senza distinguere maiuscole\n"
    "                           e minuscole;\n"
    "           --descrizione   un testo contenuto nelle righe della fattura,\n"
    "                           senza distinguere maiuscole e minuscole;\n"
    "           --pagate        si: solo le fatture saldate; no: solo le altre.\n"
    "         I testi sono confrontati così come sono scritti.\n"
    "totali   Scrive i totali per cliente (ritenute e netto) e i totali generali\n"
    "         del file, come li mostra il programma; senza IVA se il file è in\n"
    "         regime forfettario (art. 1, comma 100).\n"
    "xml      Scrive la fattura elettronica della fattura NUMERO così come\n"
    "         l'esportazione la scriverebbe ora (parametri di VARDO!.INI e\n"
    "         clienti di CLIENTI.DBF della cartella di lavoro, progressivo di\n"
    "         invio attuale), senza segnarla come esportata né far avanzare il\n"
    "         progressivo. Con --anno la fattura di quell'anno. I problemi che lo\n"
    "         SDI rileverebbe vanno sull'errore standard ed esce con 3.\n"
    "verifica Controlla la fattura elettronica di ogni fattura numerata e scrive\n"
    "         un problema per riga: numero/anno, il problema e dove correggerlo.\n"
    "         Esce con 0 se non ce ne sono, altrimenti con 1.\n"
    "\n"
    "Il file è aperto in sola lettura e non viene scritto nulla accanto ad\n"
    "esso. Se il file è protetto da password va indicata, in lettere\n"
    "maiuscole. Esce con 0 se riesce; altrimenti scrive il motivo ed esce con 1,\n"
    "oppure con 2 se il comando o i suoi argomenti non sono quelli indicati qui.\n";

// The arguments of "pdf": positional ones, then the options in any order.
std::optional<vardo::PdfRequest> pdfRequest(int argc, char** argv) {
    using vardo::utf8ToCp1252;
    // Only the fields given on the command line are set; year stays 0, meaning any year, unless
    // --anno is given.
    vardo::PdfRequest request;
    std::vector<std::string> positional;
    // Reading starts at argv[2], after the command name; options may sit before, between or after
    // the positional arguments.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // An -o or --anno with no value after it is taken as a positional argument, so the
        // positional count check below usually refuses it.
        if ((arg == "-o" || arg == "--anno") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "-o") {
                // Converted to Windows-1252 like every other argument, since the core works in
                // that encoding.
                request.output = utf8ToCp1252(value);
            } else {
                // The year must be exactly four characters and atoi must give at least 1: "0042"
                // passes as year 42, "42" fails on length and "abcd" fails because atoi gives 0.
                request.year = std::atoi(value.c_str());
                if (request.year < 1 || value.size() != 4) return std::nullopt;
            }
        } else {
            positional.push_back(utf8ToCp1252(arg));
        }
    }
    // FILE and NUMERO or "tutte" are required, PASSWORD is optional, and -o must be present. A
    // fourth positional argument, or a missing output, is a usage error.
    if (positional.size() < 2 || positional.size() > 3 || request.output.empty()) return std::nullopt;
    request.file = positional[0];
    request.which = positional[1];
    if (positional.size() == 3) request.password = positional[2];
    return request;
}

// The tool draws without a display and keeps Qt's own diagnostics off its
// standard error, which carries the program's messages only.
int runPdf(const vardo::PdfRequest& request, int argc, char** argv) {
    // Set before the QGuiApplication is constructed, because Qt picks its platform plugin at
    // construction; offscreen draws with no display attached.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The handler discards every Qt message, whatever its type.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The application object must exist for as long as writeInvoicePdf draws, so it lives in this
    // function's frame around the call.
    QGuiApplication app(argc, argv);
    return vardo::writeInvoicePdf(request);
}

// FILE, an optional PASSWORD and the options a command takes.
struct Arguments {
    // password stays empty when none is given.
    std::string file, password;
    std::map<std::string, std::string> options;
};

// argv[2] is FILE, and argv[3] is PASSWORD unless it starts with "--". What follows must be pairs
// of an allowed option and its value, each option at most once. An unknown option, a missing value
// or a repeat returns nullopt, which main turns into the help and exit code 2.
std::optional<Arguments> parse(int argc, char** argv, std::initializer_list<const char*> allowed) {
    using vardo::utf8ToCp1252;
    // Without argv[2] there is no FILE.
    if (argc < 3) return std::nullopt;
    Arguments a;
    a.file = utf8ToCp1252(argv[2]);
    int i = 3;
    // A password that starts with "--" cannot be given, because it is read as an option.
    if (i < argc && std::strncmp(argv[i], "--", 2) != 0) a.password = utf8ToCp1252(argv[i++]);
    for (; i < argc; i += 2) {
        bool known = false;
        for (const char* name : allowed) known = known || std::strcmp(argv[i], name) == 0;
        // With an empty allowed list, anything after PASSWORD fails here.
        if (!known || i + 1 >= argc || a.options.contains(argv[i])) return std::nullopt;
        a.options[argv[i]] = utf8ToCp1252(argv[i + 1]);
    }
    return a;
}

std::optional<std::string> option(const Arguments& a, const char* name) {
    auto found = a.options.find(name);
    // A missing option yields nullopt, which the search reads as no condition and the xml command
    // as any year.
    return found == a.options.end() ? std::nullopt : std::optional<std::string>(found->second);
}

} // namespace

int main(int argc, char** argv) {
    using namespace vardo;
    // Help is recognized only as the first argument.
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    // Without a command the name is empty, matches nothing and falls through to the help with exit
    // code 2.
    const std::string command = argc >= 2 ? argv[1] : "";
    std::optional<Arguments> arguments;
    std::optional<PdfRequest> pdf;
    std::string xmlNumber;
    if (command == "elenco" || command == "totali" || command == "verifica")
        arguments = parse(argc, argv, {});
    else if (command == "ricerca")
        arguments = parse(argc, argv, {"--dal", "--al", "--cliente", "--descrizione", "--pagate"});
    else if (command == "xml" && argc >= 4) {
        // NUMERO follows FILE; the rest is as for the other commands.
        std::vector<char*> rest(argv, argv + argc);
        // Removing argv[3] hides NUMERO from parse, which then finds FILE, PASSWORD and --anno in
        // their usual places; argc is reduced by one to match. "xml F 7 PW" is parsed as "xml F
        // PW".
        rest.erase(rest.begin() + 3);
        arguments = parse(argc - 1, rest.data(), {"--anno"});
        // NUMERO is only converted here; it is validated inside the try below, so a bad number
        // exits with 1, not 2.
        xmlNumber = utf8ToCp1252(argv[3]);
    } else if (command == "pdf")
        pdf = pdfRequest(argc, argv);
    // Reached for an unknown command, for "xml" with fewer than four arguments, and for any failed
    // parse.
    if (!arguments && !pdf) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    // Installed before any core call can show a message, so messages go to the console.
    ConsoleUserInterface console;
    setUserInterface(&console);
    SettingsScope base;
    // Whatever goes wrong ends the tool with its message and exit code 1,
    // never with an abort.
    try {
        // Checked first because `arguments` is empty for pdf.
        if (pdf) return runPdf(*pdf, argc, argv);
        const Arguments& a = *arguments;
        if (command == "elenco") return listInvoices(a.file, a.password, stdout);
        if (command == "totali") return invoiceTotals(a.file, a.password, stdout);
        if (command == "verifica") return verifyEinvoices(a.file, a.password, stdout);
        // Only xml, among the commands that use parse, takes --anno.
        if (command == "xml") {
            const auto year = option(a, "--anno");
            const int y = year ? std::atoi(year->c_str()) : 0;
            // The same year rule as pdf: a bad --anno is a usage error (exit code 2), whereas a
            // bad NUMERO gives 1 after its message.
            if (year && (y < 1 || year->size() != 4)) {
                std::fputs(kHelp, stderr);
                return 2;
            }
            const int number = invoiceNumberArgument(xmlNumber);
            if (number == 0) return 1;
            return printEinvoice(a.file, a.password, number, y, stdout, stderr);
        }
        // Only "ricerca" reaches this point; the other commands have already returned.
        return searchInvoices(a.file, a.password,
                              {.from = option(a, "--dal"),
                               .to = option(a, "--al"),
                               .customer = option(a, "--cliente"),
                               .description = option(a, "--descrizione"),
                               .paid = option(a, "--pagate")},
                              stdout);
    } catch (const ProgramEnd& end) {
        // ProgramEnd carries the exit code chosen where the program was ended.
        return end.exitCode;
    } catch (const VardoError& e) {
        // After DEFERROR, control falls through to exit code 1.
        DEFERROR(e);
    } catch (const StepAbandoned&) {
        // The message is already out.
    } catch (const std::bad_alloc&) {
        // Caught before std::exception, which std::bad_alloc derives from; in the other order this
        // handler would never run.
        POPMSG("Memoria insufficiente.", MSG_INFO);
    } catch (const std::exception& e) {
        // The text of what() is read as UTF-8 and converted, since messages are built in
        // Windows-1252.
        POPMSG("Errore interno: " + utf8ToCp1252(e.what()), MSG_INFO);
    }
    // Every caught failure except ProgramEnd ends here with exit code 1.
    return 1;
}
