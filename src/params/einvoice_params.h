#pragma once
// The electronic-invoice parameters: the seller's identity and bank account,
// the transmitter's tax code, the mailbox used for sending and the transmission
// progressive, kept in section "Fattura elettronica" of VARDO!.INI in the
// working folder. Nothing is cached: every use reads the file again.

#include <array>
#include <string>
#include <string_view>

namespace vardo {

inline constexpr const char* kEinvoiceIni = "VARDO!.INI";
inline constexpr const char* kEinvoiceSection = "Fattura elettronica";

// The fifteen keys the dialog edits, in the order they are written, with the
// width of their dialog field.
struct EinvoiceKey {
    const char* name;
    int width;
};
inline constexpr std::array<EinvoiceKey, 15> kEinvoiceKeys{{
    {"Denominazione", 35}, {"Cognome", 20},        {"Nome", 20},       {"Indirizzo", 35},
    {"Localita", 35},      {"Provincia", 2},       {"Cap", 5},         {"PartitaIva", 11},
    {"CodiceFiscale", 16}, {"IBAN", 27},           {"Server SMTP", 20}, {"Email mittente", 60},
    {"Email SDI", 60},     {"Userid", 60},         {"Password", 20},
}};
enum EinvoiceField {
    FE_DENOMINAZIONE, FE_COGNOME, FE_NOME, FE_INDIRIZZO, FE_LOCALITA, FE_PROVINCIA, FE_CAP,
    FE_PARTITAIVA, FE_CODICEFISCALE, FE_IBAN, FE_SERVER, FE_MITTENTE, FE_SDI, FE_USERID,
    FE_PASSWORD,
};

struct EinvoiceParams {
    // Values as read, indexed by EinvoiceField; the password deciphered.
    std::array<std::string, 15> values;
    // "ProgressivoInvio".
    long progressive = 1;

    const std::string& operator[](EinvoiceField f) const { return values[f]; }
};

// Reads every key; missing ones are empty ("1" for the progressive).
EinvoiceParams readEinvoiceParams();
// Writes the fifteen dialog keys in their order, trimmed, the password enciphered.
void writeEinvoiceParams(const EinvoiceParams& params);

// The number a stored progressive text stands for: its leading decimal
// integer, 0 when it has none.
long progressiveNumber(std::string_view text);
// Writes the progressive as a decimal number; false when the file refuses it.
bool writeProgressive(long n);
// The five base-36 characters of the progressive (1 gives "00001"); "*****"
// when it needs more than five.
std::string progressiveCode(long n);

// The form in which the enciphered password is written, and back. The cipher
// may give any byte; the profile file keeps blanks at the ends and quotes but
// not NUL, CR or LF, so a value holding one of those is written in hex.
std::string storedPassword(const std::string& cipher);
std::string cipherFromStored(const std::string& stored);

} // namespace vardo
