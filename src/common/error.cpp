/*
 * Builds VardoError values for each kind of failure, turns them into message or report text, and
 * decides through DEFERROR how a failing step goes on. The handler first looks for a fixed message
 * and abandons the step. Otherwise it lets a default apply or reports the error, offers an email
 * report and ends the program. raiseWithDefault and guarded turn those outcomes into return values
 * or exceptions. The exit clean-up and the network-error flag live in the shared run state.
 */
#include "common/error.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/cp1252.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "common/ui.h"
#include "platform/os.h"

namespace vardo {

namespace {

// "bool vardo::Table::open(const string&)" -> "vardo::Table::open".
std::string routineName(const std::source_location& where) {
    std::string f = where.function_name();
    auto paren = f.find('(');
    // Without a parenthesis the whole name is kept; the last blank before it separates the return
    // type.
    if (paren != std::string::npos) f.resize(paren);
    auto blank = f.rfind(' ');
    if (blank != std::string::npos) f.erase(0, blank + 1);
    return f;
}

// The fixed message of the handler's table, or nothing when the error is not
// one of the message rows.
std::optional<std::string> fixedMessage(const VardoError& e) {
    const std::string file = withUpperName(e.fileName);
    // Order matters: disk-level problems come first, then a full disk, then access problems,
    // corruption and other I/O failures.
    switch (e.osCode) {
    case os::NotReady: return "Disco " + file + " non pronto.";
    case 27:
    case 31: return "Disco " + file + " non formattato.";
    case os::WriteProtected: return "Disco " + file + " protetto da scrittura.";
    case os::CannotMakeEntry: return "Directory " + file + " piena.";
    default: break;
    }
    // A write that found the disk full is the same case as a copy that could
    // not write all its data: the user must free space, nothing else is wrong.
    if (e.subCode == ES_COPY_INCOMPLETE || e.osCode == os::DiskFull)
        return "Spazio sul disco " + file + " insufficiente.";
    switch (e.osCode) {
    case os::AccessDenied: return "Impossibile accedere al file " + file + ".";
    case os::PathNotFound: return "Percorso " + file + " non trovato.";
    case os::FileNotFound: return "Impossibile aprire il file " + file + ".";
    default: break;
    }
    if (e.subCode == ES_CORRUPT_TABLE || e.genCode == EG_CORRUPTION)
        return "Il file " + file + " risulta corrotto.";
    // Any other failure of the disk under a file (an I/O error, a sync that
    // did not reach it) is the disk's, not the program's: the step gives up
    // and the file stays as it was before it.
    if (e.osCode != 0) {
        switch (e.genCode) {
        case EG_CREATE:
        case EG_WRITE:
        case EG_CLOSE: return "Impossibile scrivere il file " + file + ".";
        case EG_READ: return "Impossibile leggere il file " + file + ".";
        default: break;
        }
    }
    if (e.genCode == EG_OLE) return ERRORMESSAGE(e);
    // nullopt lets DEFERROR go on to defaults or the report.
    return std::nullopt;
}

// Percent-encodes a mailto header value as RFC 6068 requires; text is first
// taken to UTF-8, as the RFC asks of characters outside ASCII.
std::string mailtoEscape(const std::string& cpText) {
    static const std::string allowed =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$'()*+,:@";
    std::string out;
    // Each byte outside the allowed set becomes %XX; e.g. a blank becomes "%20" and "è", two bytes
    // in UTF-8, becomes "%C3%A8".
    for (unsigned char c : cp1252ToUtf8(cpText)) {
        if (allowed.find(static_cast<char>(c)) != std::string::npos) {
            out += static_cast<char>(c);
        } else {
            // Room for "%XX" and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

} // namespace

VardoError fileError(int genCode, int osCode, const std::string& fileName,
                     const std::string& operation, Where where) {
    VardoError e;
    e.genCode = genCode;
    e.osCode = osCode;
    e.subsystem = "DBF";
    e.fileName = fileName;
    e.operation = operation;
    // The description comes from the system error number.
    e.description = os::describe(osCode);
    e.where = where;
    return e;
}

namespace {

VardoError describedFileError(int genCode, const std::string& fileName, const char* description,
                              Where where) {
    // No system error number, so fixedMessage reaches only its corruption and OLE cases for these
    // errors.
    VardoError e = fileError(genCode, 0, fileName, {}, where);
    e.description = description;
    return e;
}

VardoError programError(int genCode, int subCode, const char* subsystem, const char* description,
                        const std::string& operation, Where where) {
    VardoError e;
    e.genCode = genCode;
    e.subCode = subCode;
    e.subsystem = subsystem;
    e.description = description;
    e.operation = operation;
    e.where = where;
    return e;
}

} // namespace

VardoError corruptFileError(const std::string& fileName, Where where) {
    VardoError e = describedFileError(EG_CORRUPTION, fileName, "Corruption detected", where);
    e.subCode = ES_CORRUPT_TABLE;
    return e;
}

VardoError readOnlyError(const std::string& fileName, Where where) {
    return describedFileError(EG_READONLY, fileName, "Table is read-only", where);
}

VardoError exclusiveRequiredError(const std::string& fileName, Where where) {
    return describedFileError(EG_SHARED, fileName, "Exclusive required", where);
}

VardoError badStructureError(const std::string& fileName, Where where) {
    return describedFileError(EG_ARG, fileName, "Invalid table structure", where);
}

VardoError engineError(int genCode, const std::string& description, const std::string& operation,
                       Where where) {
    VardoError e = programError(genCode, 0, "DBCMD", "", operation, where);
    e.description = description;
    return e;
}

VardoError dataTypeError(const std::string& fieldName, Where where) {
    return programError(EG_DATATYPE, ES_DATA_TYPE, "DBF", "Data type error", fieldName, where);
}

VardoError badExpressionError(const std::string& text, Where where) {
    return programError(EG_ARG, ES_BAD_INDEX_EXPRESSION, "DBFNTX", "Invalid index expression", text,
                        where);
}

VardoError noVariableError(const std::string& name, Where where) {
    return programError(EG_NOVAR, ES_NO_VARIABLE, "BASE", "Variable does not exist", name, where);
}

VardoError zeroDivisorError(Where where) {
    return programError(EG_ZERODIV, ES_ZERO_DIVISOR, "BASE", "Zero divisor", {}, where);
}

std::string ERRORMESSAGE(const VardoError& e) {
    // Severity 2 (the default) gives "Error "; 1 or less gives "Warning ".
    std::string out = e.severity > 1 ? "Error " : "Warning ";
    out += e.subsystem.empty() ? "???" : e.subsystem;
    out += e.subCode ? "/" + std::to_string(e.subCode) : "/???";
    if (!e.description.empty()) out += "  " + e.description;
    if (!e.fileName.empty())
        out += ": " + e.fileName;
    else if (!e.operation.empty())
        out += ": " + e.operation;
    // E.g. "Error DBF/1020  Data type error: NAME;Function: vardo::Table::open  Line: 42".
    out += ";Function: " + routineName(e.where) + "  Line: " + std::to_string(e.where.line());
    return out;
}

std::string errorReportAddress(const std::string& programPath, const std::string& description) {
    std::string body;
    size_t start = 0;
    // "&" and ";" keep their historical forms; the rest is escaped piece by piece.
    for (size_t i = 0; i <= description.size(); ++i) {
        if (i == description.size() || description[i] == '&' || description[i] == ';') {
            body += mailtoEscape(description.substr(start, i - start));
            if (i < description.size()) body += description[i] == '&' ? "%26" : "%0d%0a";
            start = i + 1;
        }
    }
    return "mailto:?subject=" + mailtoEscape("Rapporto di errore") +
           "&body=" + mailtoEscape("Applicazione: " + programPath) + "%0d%0a%0d%0a" + body;
}

ErrorOutcome DEFERROR(const VardoError& e) {
    if (auto message = fixedMessage(e)) {
        POPMSG(*message, MSG_INFO);
        return ErrorOutcome::Abandoned;
    }
    // A zero divisor defaults even when the raiser did not set canDefault.
    if (e.genCode == EG_ZERODIV) return ErrorOutcome::Defaulted;
    // A table held by another user defaults only when the raiser can carry on, and the step learns
    // of it through NETERR.
    if (e.canDefault && ((e.genCode == EG_OPEN && e.osCode == os::SharingViolation) ||
                         e.genCode == EG_APPENDLOCK)) {
        setNetErr(true);
        return ErrorOutcome::Defaulted;
    }
    std::string description = ERRORMESSAGE(e);
    if (POPMSG(description + ";;Inviare rapporto di errore via email?", MSG_OKCANCEL))
        ui().openWithDesktop(errorReportAddress(os::programPath(), description));
    return ErrorOutcome::ProgramEnds;
}

bool raiseWithDefault(VardoError error) {
    error.canDefault = true;
    switch (DEFERROR(error)) {
    case ErrorOutcome::Defaulted: return true;
    // The message was already shown, so guarded only has to give up.
    case ErrorOutcome::Abandoned: throw StepAbandoned{};
    case ErrorOutcome::ProgramEnds: throw ProgramEnd{};
    }
    return false;
}

void setExitCleanup(std::function<void()> cleanup) { runState().exitCleanup = std::move(cleanup); }

void runExitCleanup() {
    // The slot is emptied before the call, so a second call, or one made inside the clean-up,
    // finds nothing; a moved-from std::function is not guaranteed empty, hence the explicit reset.
    auto cleanup = std::move(runState().exitCleanup);
    runState().exitCleanup = nullptr;
    if (cleanup) cleanup();
}

void endProgram(int exitCode) {
    // std::exit does not unwind the stack, so the clean-up has to run first.
    runExitCleanup();
    std::exit(exitCode);
}

bool NETERR() { return runState().netErr; }
void setNetErr(bool value) { runState().netErr = value; }

double safeDivide(double dividend, double divisor, std::source_location where) {
    if (divisor != 0.0) return dividend / divisor;
    // When the handler lets the default apply, the result is 0; other outcomes leave by exception.
    raiseWithDefault(zeroDivisorError(where));
    return 0.0;
}

} // namespace vardo
