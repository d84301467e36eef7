#include "store/upgrade.h"

#include "common/error.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/round.h"
#include "common/ui.h"
#include "platform/cp1252.h"
#include "platform/os.h"
#include "store/engine.h"
#include "store/filenames.h"
#include "store/schemas.h"
#include "store/utilities.h"

#include <algorithm>
#include <cstdio>

namespace vardo {

namespace {

const char* const kUpgrading = "Aggiornamento archivi in corso...";

// A number written with `decimals` decimals, without leading blanks.
std::string decimalText(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, roundHalfAway(value, decimals));
    return buf;
}

// The number rounded to the field's decimals; 0 when it does not fit its width.
double fitted(double value, const FieldDesc& to) {
    double rounded = roundHalfAway(value, to.decimals);
    std::string stored(static_cast<size_t>(to.width), ' ');
    formatNumber(rounded, to.width, to.decimals, stored.data());
    return stored[0] == '*' ? 0.0 : rounded;
}

// Each schema field takes the first old field whose name begins with its
// name (1-based); 0 when none does.
std::vector<int> fieldSources(const Schema& old, const Schema& schema) {
    std::vector<int> source(schema.size(), 0);
    for (size_t i = 0; i < schema.size(); ++i) {
        for (size_t j = 0; j < old.size(); ++j) {
            if (old[j].name.starts_with(schema[i].name)) {
                source[i] = static_cast<int>(j + 1);
                break;
            }
        }
    }
    return source;
}

bool properName(const std::string& name) {
    if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Two names one damaged byte apart: one character changed, or one name cut
// short where a byte of it became zero.
bool namesAlike(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.starts_with(b) || b.starts_with(a);
    size_t differences = 0;
    for (size_t i = 0; i < a.size(); ++i) differences += a[i] != b[i];
    return differences == 1;
}

// How an older version of the program could have kept a schema field: with
// the same type and no more room (fields only ever grew), or as text, which
// the upgrade reads into any type, or as a memo that became text.
bool olderFormOf(const FieldDesc& old, const FieldDesc& field) {
    if (old.type != field.type) return old.type == 'C' || (old.type == 'M' && field.type == 'C');
    if (old.width > field.width) return false;
    return old.type != 'N' || (old.decimals <= field.decimals &&
                                old.width - old.decimals <= field.width - field.decimals);
}

// Whether a table that differs from its schema is one the program's history
// explains: an older schema, whose fields are missing or narrower or kept as
// text, with perhaps fields of its own besides. A name or type that is not
// what any version wrote, two fields of one name, or a field of its own that
// looks like a missing one a byte apart, is damage: rebuilding would carry
// that field's data into nothing.
bool explainedByHistory(const Schema& old, const Schema& schema) {
    for (size_t j = 0; j < old.size(); ++j) {
        if (!properName(old[j].name) ||
            std::string_view("CNDLMF").find(old[j].type) == std::string_view::npos)
            return false;
        for (size_t k = 0; k < j; ++k)
            if (old[k].name == old[j].name) return false;
    }
    const std::vector<int> source = fieldSources(old, schema);
    std::vector<bool> used(old.size(), false);
    for (int s : source)
        if (s) used[static_cast<size_t>(s - 1)] = true;
    for (size_t i = 0; i < schema.size(); ++i) {
        const FieldDesc& field = schema[i];
        auto same = std::find_if(old.begin(), old.end(),
                                 [&](const FieldDesc& f) { return f.name == field.name; });
        if (same != old.end()) {
            if (!olderFormOf(*same, field)) return false;
            continue;
        }
        for (size_t j = 0; j < old.size(); ++j)
            if (!used[j] && old[j].type == field.type && old[j].width == field.width &&
                namesAlike(old[j].name, field.name))
                return false;
    }
    return true;
}

// The first name beside the table that no file has yet: an earlier backup is
// never overwritten.
std::string backupFile(const std::string& path) {
    for (int n = 1;; ++n) {
        std::string candidate = tableFile(path + "." + std::to_string(n) + ".DBF");
        if (!os::exists(candidate)) return candidate;
    }
}

enum class TableCheck { Current, Upgrade, Refused, Unreadable };

// Compares the table with its schema; a difference the program's history
// does not explain is refused with the corrupt-file message. A table that
// cannot be opened is left as it is, after its message.
TableCheck checkTable(const std::string& path, const Schema& schema) {
    const int previous = db().currentNumber();
    const std::string alias = GETNEWALIAS();
    TableCheck check = TableCheck::Current;
    const bool read = guarded([&] {
        DBOPEN(true, path + ".DBF", alias, true, true);
        WorkArea& table = db().current();
        for (const auto& f : schema) {
            int pos = table.fieldPos(f.name);
            if (pos == 0 || table.field(pos).type != f.type || table.field(pos).width != f.width ||
                table.field(pos).decimals != f.decimals) {
                check = TableCheck::Upgrade;
                break;
            }
        }
        if (check == TableCheck::Upgrade && !explainedByHistory(table.structure(), schema)) {
            check = TableCheck::Refused;
            throw corruptFileError(table.path());
        }
    });
    guarded([&] { DBCLOSE(alias); });
    db().select(previous);
    return read || check == TableCheck::Refused ? check : TableCheck::Unreadable;
}

// Ready: every table is there in its schema. Unreadable: a table could not
// be opened to check it (after its message); the others were done.
// Refused: a table's structure was refused. Failed: a rebuild failed.
enum class UpgradeResult { Ready, Unreadable, Refused, Failed };

UpgradeResult upgradeTables(const std::vector<TableSchema>& tables) {
    POPMSG("Verifica archivi in corso...");
    bool refused = false, unreadable = false;
    bool ok = guarded([&] {
        for (const auto& t : tables) {
            if (t.path.empty()) continue;
            if (!os::exists(tableFile(t.path + ".DBF"))) {
                POPMSGREPLACE(kUpgrading);
                DBGEN(t.path + ".DBF", t.schema);
            }
            if (NETUSED(t.path + ".DBF") || t.schema.empty()) continue;
            switch (checkTable(t.path, t.schema)) {
            case TableCheck::Current: break;
            case TableCheck::Unreadable: unreadable = true; break;
            case TableCheck::Refused: refused = true; throw StepAbandoned{};
            case TableCheck::Upgrade:
                POPMSGREPLACE(kUpgrading);
                if (!MODITAB(t.path, t.schema)) throw StepAbandoned{};
                break;
            }
        }
    });
    POPMSG();
    if (!ok) return refused ? UpgradeResult::Refused : UpgradeResult::Failed;
    return unreadable ? UpgradeResult::Unreadable : UpgradeResult::Ready;
}

} // namespace

std::string ADJNUM(std::string_view text) {
    if (text.find(',') == std::string_view::npos) return std::string(text);
    std::string out;
    for (char c : text) {
        if (c == '.') continue;
        out += c == ',' ? '.' : c;
    }
    return out;
}

Value CONVDATO(const Value& value, const FieldDesc& from, const FieldDesc& to) {
    // Types this program never writes were read as text, and convert as text.
    const char o =
        std::string_view("CMDNL").find(from.type) != std::string_view::npos ? from.type : 'C';
    const char n = to.type;
    const bool textual = o == 'C' || o == 'M';
    if (textual && n == 'D') {
        const std::string& t = asText(value);
        Date d = Date::fromDmy(t);
        return d.empty() ? Date::fromStorage(trim(t).substr(0, 8)) : d;
    }
    if (textual && n == 'N') return fitted(numberOfText(ADJNUM(asText(value))), to);
    if (textual && n == 'L') {
        const std::string& t = asText(value);
        return !trim(t).empty() && !upper(t).starts_with(".F.");
    }
    if (o == 'D' && n == 'N') {
        Date d = asDate(value);
        return fitted(d.empty() ? 0.0 : numberOfText(d.storage()), to);
    }
    if (o == 'D' && n == 'L') return !asDate(value).empty();
    if (o == 'N' && n == 'L') return asNumber(value) != 0.0;
    if (o == 'N' && n == 'N') return fitted(asNumber(value), to);
    if (o == 'M' && n == 'C') {
        const std::string& t = asText(value);
        std::string out;
        for (size_t i = 0; i < t.size(); ++i) {
            bool pair = t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n';
            out += pair ? ' ' : t[i];
            if (pair) ++i;
        }
        return out;
    }
    if (o == 'D' && n == 'C') return asDate(value).listText();
    if (o == 'N' && n == 'C') {
        double v = asNumber(value);
        return v == 0.0 ? std::string() : decimalText(v, from.decimals);
    }
    if (o == 'L' && n == 'C') return std::string(asBool(value) ? ".T." : "");
    if (o == 'N' && n == 'D')
        return Date::fromStorage(decimalText(asNumber(value), from.decimals).substr(0, 8));
    if (o == 'L' && n == 'D') return Date();
    if (o == 'L' && n == 'N') return asBool(value) ? 1.0 : 0.0;
    return value;
}

bool NEEDUPD(const std::string& path, const Schema& schema) {
    switch (checkTable(path, schema)) {
    case TableCheck::Current:
    case TableCheck::Unreadable: return false;
    case TableCheck::Upgrade: return true;
    case TableCheck::Refused: break;
    }
    throw StepAbandoned{};
}

bool MODITAB(const std::string& path, const Schema& schema) {
    const std::string temp = path.substr(0, path.rfind('/') + 1) + "TEMPDBF_";
    const int previous = db().currentNumber();
    std::string backup;
    bool replaced = false;
    bool rebuilt = guarded([&] {
        DBGEN(temp + ".DBF", schema);
        DBOPEN(true, temp + ".DBF", "NEW", false, false);
        WorkArea& fresh = db().current();
        DBOPEN(true, path + ".DBF", "OLD", true, false);
        WorkArea& old = db().current();

        // The table as it was stays beside it, whatever the rebuild makes of it.
        // A copy that an earlier run could not finish is not a copy.
        os::removeStaleWrites(FULLPATH(old.path()));
        const std::string candidate = backupFile(path);
        if (int err = os::copyFile(old.path(), candidate))
            throw fileError(EG_WRITE, err, candidate, "MODITAB");
        backup = candidate;

        const std::vector<int> source = fieldSources(old.structure(), schema);
        db().select("NEW");
        for (old.goTop(); !old.eof(); old.skip(1)) {
            DBAPP();
            for (size_t i = 0; i < schema.size(); ++i) {
                if (!source[i]) continue;
                fresh.put(static_cast<int>(i + 1),
                          CONVDATO(old.get(source[i]), old.field(source[i]), schema[i]));
            }
        }
        fresh.commit();

        // The rebuilt table replaces the old one in one rename, while both are
        // still held: until then the old table is untouched, and no other
        // instance can get at either in between.
        const std::string oldFile = tableFile(path + ".DBF");
        if (os::replaceFile(fresh.path(), oldFile) != os::Ok) {
            POPMSG("Impossibile rinominare il file " + temp + ".DBF in " + path + ".DBF.",
                   MSG_INFO);
            throw StepAbandoned{};
        }
        replaced = true;
        DBCLOSE("NEW");
        DBCLOSE("OLD");
        for (const std::string& memo : {tableFile(path + ".DBT"), tableFile(temp + ".DBT")})
            if (os::exists(memo)) static_cast<void>(os::removeFile(memo)); // no field reads it now
    });
    guarded([] {
        DBCLOSE("NEW");
        DBCLOSE("OLD");
    });
    db().select(previous);
    // Until the rebuilt table is in place the original is the table itself.
    if (!replaced && !backup.empty()) static_cast<void>(os::removeFile(backup));
    if (replaced)
        POPMSG("Il file "_cp + withUpperName(path + ".DBF") + " è stato aggiornato.;L'originale è "
               "conservato in "_cp + FULLNAME(backup) + ".",
               MSG_INFO);
    return rebuilt;
}

bool CREATEDB(const std::vector<TableSchema>& tables) {
    const UpgradeResult result = upgradeTables(tables);
    return result == UpgradeResult::Ready || result == UpgradeResult::Unreadable;
}

void AGGIORNADATABASE() {
    // A customer archive that cannot be read is reported again by each use;
    // one whose structure was refused, or whose rebuild failed, the program
    // cannot go on with (its message has been shown).
    if (!CREATEDB({{"CLIENTI", customerSchema()}})) throw ProgramEnd{};
}

bool AGGIORNADATABASE(const std::string& invoiceFile) {
    switch (upgradeTables({{invoiceFile, invoiceSchema()}})) {
    case UpgradeResult::Ready: return true;
    case UpgradeResult::Unreadable:
    case UpgradeResult::Refused: return false;
    case UpgradeResult::Failed: break;
    }
    throw ProgramEnd{};
}

} // namespace vardo
