/*
 * Prints the one-record invoice of a worked example through STAMPAFAT onto a RecordingPage wrapped
 * in a PageGrid, then checks the recorded drawing operations. The checks cover address and heading
 * rows, fonts and columns, item lines, totals with legal notes, the payment state and the logo.
 * SetUp creates and opens FATT, appends one record and fills it; print applies an optional change
 * to that record, commits and prints. A row is y divided by 10. A column is x divided by 10, with
 * the margin at column 7 (x 70).
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "common/format.h"
#include "common/settings.h"
#include "invoice/amounts.h"
#include "print/invoice_page.h"
#include "print/page_grid.h"
#include "print/recording_page.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "store/utilities.h"
#include "support/scripted_user.h"
#include "support/work_folder.h"

namespace vardo {
namespace {

using test::DrawOp;

// One-character value of the paid marker, used for the withholding flag RITACC and the paid flag
// SALDATO.
const std::string kPaid(1, kPaidMarker);

// The invoice of the worked example: one customer line, VAT number and tax code,
// one item of 1,000.00, INPS 4%, VAT 22%, withholding 20% not applied.
void workedExample(WorkArea& t) {
    // Cases restore these fields between prints, since every test shares the one record.
    t.put("NUMERO", 12.0);
    t.put("INTESTAZ", std::string("Spett.le"));
    t.put("DESCR1", std::string("ROSSI SRL"));
    t.put("INDIRIZZO", std::string("VIA ROMA 1"));
    t.put("CAP", std::string("00100"));
    t.put("LOCALITA", std::string("ROMA"));
    t.put("PROVINCIA", std::string("RM"));
    t.put("PIVA", std::string("01234567897"));
    t.put("CODFISC", std::string("RSSMRA80A01H501U"));
    t.put("DATA", Date::ymd(2024, 3, 5));
    t.put("PAGAMENTO", std::string("BONIFICO"));
    t.put("DESCR01", std::string("CONSULENZA"));
    t.put("IMPOR01", 1000.0);
    t.put("ALIQINPS", 4.0);
    t.put("ALIQIVA", 22.0);
    t.put("ALIQRA", 20.0);
}

class InvoicePage : public ::testing::Test {
protected:
    void SetUp() override {
        DBGEN(folder / "FATT", invoiceSchema());
        DBOPEN(true, folder / "FATT", "FATT", false, false);
        db().current().append();
        workedExample(db().current());
    }
    void TearDown() override { CLOSEALL(); }

    void print(const std::function<void(WorkArea&)>& change = {}, bool allInvoices = false) {
        // The change goes into the current record before the commit, so the print sees it.
        if (change) change(db().current());
        db().current().commit();
        PageGrid grid(page);
        STAMPAFAT(grid, allInvoices);
    }
    // The first text drawn whose text without outer blanks is `text`.
    const DrawOp* find(const std::string& text) const {
        for (const DrawOp& op : page.ops)
            if ((op.kind == DrawOp::Text || op.kind == DrawOp::Clipped) && trim(op.text) == text) return &op;
        return nullptr;
    }
    double rowOf(const std::string& text) const {
        const DrawOp* op = find(text);
        // Dividing y by 10 gives the grid row. The result is -1 when no such text was drawn.
        return op ? op->y / 10 : -1;
    }
    // The totals as drawn: each label at the margin with the amount that ends
    // on its row.
    std::vector<std::pair<std::string, std::string>> totals() const {
        std::vector<std::pair<std::string, std::string>> lines;
        // Totals start on the row of the first text reading "TOTALE". Only labels at the margin
        // count, which leaves out item rows above and centred notes. Each label is paired with
        // every right-aligned text on its y.
        const double first = find("TOTALE")->y;
        for (const DrawOp& label : page.ops) {
            if (label.kind != DrawOp::Text || label.y < first || label.x != 70) continue;
            for (const DrawOp& amount : page.ops)
                if (amount.kind == DrawOp::Text && amount.y == label.y && amount.align == TextAlign::Right)
                    lines.emplace_back(label.text, trim(amount.text));
        }
        return lines;
    }
    std::vector<std::string> notes() const {
        std::vector<std::string> found;
        for (const DrawOp& op : page.ops)
            if (op.kind == DrawOp::Text && op.align == TextAlign::Centre) found.push_back(op.text);
        return found;
    }

    test::WorkFolder folder;
    test::ScriptedUser user;
    SettingsScope settings;
    test::RecordingPage page;
};

TEST_F(InvoicePage, RowsOfTheAddressBlockAndHeadings) {
    struct Case {
        const char* name;
        std::function<void(WorkArea&)> change;
        std::vector<std::pair<std::string, double>> rows;
    };
    const std::vector<Case> cases = {
        {"one customer line, VAT number and tax code", {},
         {{"Spett.le", 12}, {"ROSSI SRL", 13}, {"VIA ROMA 1", 14}, {"00100 ROMA RM", 15},
          {"P.IVA: 01234567897", 16}, {"C.F.: RSSMRA80A01H501U", 17}, {"FATTURA N.", 22},
          {"PAGAMENTO:", 24}, {"DESCRIZIONE", 28}, {"CONSULENZA", 30}, {"TOTALE", 43}}},
        {"five customer lines push everything down by two",
         [](WorkArea& t) {
             for (int i = 2; i <= 5; ++i) t.put("DESCR" + std::to_string(i), "RIGA " + std::to_string(i));
         },
         {{"ROSSI SRL", 13}, {"RIGA 5", 17}, {"VIA ROMA 1", 18}, {"C.F.: RSSMRA80A01H501U", 21},
          {"FATTURA N.", 24}, {"CONSULENZA", 32}, {"TOTALE", 45}}},
        {"town and province in one field, no VAT number",
         [](WorkArea& t) {
             // Without a VAT number the town line drops the "RM" of LOCALITA "ROMA RM", and the
             // tax code moves up into row 16.
             t.put("PIVA", std::string());
             t.put("PROVINCIA", std::string());
             t.put("LOCALITA", std::string("ROMA RM"));
         },
         {{"00100 ROMA", 15}, {"C.F.: RSSMRA80A01H501U", 16}, {"FATTURA N.", 22}}},
        {"town and province in one field, VAT number",
         [](WorkArea& t) {
             t.put("PROVINCIA", std::string());
             t.put("LOCALITA", std::string("ROMA RM"));
         },
         {{"00100 ROMA RM", 15}}},
        {"no customer lines, no tax identifiers",
         [](WorkArea& t) {
             // With no customer lines the address takes row 13, where the name would be. The
             // invoice heading stays at row 22.
             t.put("DESCR1", std::string());
             t.put("PIVA", std::string());
             t.put("CODFISC", std::string());
         },
         {{"VIA ROMA 1", 13}, {"00100 ROMA", 14}, {"FATTURA N.", 22}, {"TOTALE", 43}}},
    };
    // In the base case the customer block runs from row 12 to 17. Five customer lines add four
    // rows, yet the heading moves only from 22 to 24, so the block has room for two extra lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.ops.clear();
        db().current().put("DESCR2", std::string());
        print(c.change);
        for (const auto& [text, row] : c.rows) EXPECT_EQ(rowOf(text), row) << text;
        // The record is set back after each case. workedExample restores its fields, and DESCR2 to
        // DESCR5, which it does not set, are emptied.
        db().current().goTop();
        workedExample(db().current());
        for (int i = 2; i <= 5; ++i) db().current().put("DESCR" + std::to_string(i), std::string());
    }
}

TEST_F(InvoicePage, FontsColumnsAndContinuedText) {
    print([](WorkArea& t) {
        t.put("NBOLLA", 7.0);
        t.put("DBOLLA", Date::ymd(2024, 3, 1));
    });
    // The page is framed by one StartPage and one EndPage.
    ASSERT_EQ(page.ops.front().kind, DrawOp::StartPage);
    ASSERT_EQ(page.ops.back().kind, DrawOp::EndPage);
    // The heading continues where each piece ends: 11 characters of 5 pixels
    // after the margin at column 7.
    struct Piece {
        const char* text;
        double x;
        PrintFont font;
    };
    const std::vector<Piece> pieces = {
        {"FATTURA N.", 70, PrintFont::Bold},  {"12", 125, PrintFont::Normal},
        {"DATA:", 135, PrintFont::Bold},      {"05/03/2024", 190, PrintFont::Normal},
        {"PAGAMENTO:", 70, PrintFont::Bold},  {"BONIFICO", 125, PrintFont::Normal},
        {"DDT N.", 420, PrintFont::Bold},     {"7", 455, PrintFont::Normal},
        {"01/03/2024", 515, PrintFont::Normal}, {"ROSSI SRL", 420, PrintFont::Bold},
        {"Spett.le", 420, PrintFont::Normal},
    };
    // Worked example: "12" starts at 70 + 11×5 = 125, "DATA:" at 125 + 2×5 = 135, and its date at
    // 135 + 11×5 = 190. On the right, "DDT N." sits at column 42 (x 420) and its number at 420 +
    // 7×5 = 455.
    for (const Piece& p : pieces) {
        const DrawOp* op = find(p.text);
        ASSERT_TRUE(op) << p.text;
        EXPECT_EQ(op->x, p.x) << p.text;
        EXPECT_EQ(op->font, p.font) << p.text;
        EXPECT_EQ(op->align, TextAlign::Left) << p.text;
    }
    EXPECT_EQ(rowOf("DDT N."), 24);

    // Column heading ends at column 63 from the margin, the rules run under the
    // headings' row and under the items.
    const DrawOp* heading = find("IMPONIBILE");
    // The heading is padded to 18 characters and right-aligned at x 700, the margin plus 63
    // columns.
    EXPECT_EQ(heading->text, "        IMPONIBILE");
    EXPECT_EQ(heading->x, 700);
    EXPECT_EQ(heading->align, TextAlign::Right);
    std::vector<DrawOp> rules;
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Line) rules.push_back(op);
    // Exactly two rules, each running from the margin to x 730. One sits at y 292 under the
    // heading row 28, the other at 412, just below the last item row at 390.
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].y, 292);
    EXPECT_EQ(rules[1].y, 412);
    EXPECT_EQ(rules[0].x, 70);
    EXPECT_EQ(rules[0].x2, 730);

    // Dots of a total line: normal, cut to 30 columns; euro sign at column 52.
    const DrawOp* dots = find(std::string(100, '.'));
    ASSERT_TRUE(dots);
    // The dots are drawn clipped to a box from x 267 to 572, so only part of the 100 dots shows.
    // The euro sign shares their y.
    EXPECT_EQ(dots->kind, DrawOp::Clipped);
    EXPECT_EQ(dots->x, 270);
    EXPECT_EQ(dots->box.left, 267);
    EXPECT_EQ(dots->box.right, 572);
    EXPECT_NEAR(dots->box.bottom - dots->box.top, 1.5 * 10 * (660 / 264.0 * 25.4) / 72, 1e-9);
    const DrawOp* euro = find("\x80");
    ASSERT_TRUE(euro);
    EXPECT_EQ(euro->x, 590);
    EXPECT_EQ(euro->y, dots->y);
    // Among the labels checked, only the invoice total is bold.
    EXPECT_EQ(find("TOTALE FATTURA")->font, PrintFont::Bold);
    EXPECT_EQ(find("TOTALE IMPONIBILE")->font, PrintFont::Normal);
}

TEST_F(InvoicePage, ItemLines) {
    print([](WorkArea& t) {
        t.put("QUANT01", 2.0);
        t.put("IMPOR01", 100.0);
        t.put("DESCR02", std::string("Spese anticipate \x85 a parte"));
        t.put("IMPOR02", 15.5);
    });
    std::vector<DrawOp> itemTexts;
    for (const DrawOp& op : page.ops)
        if (op.kind == DrawOp::Text && op.y >= 300 && op.y <= 390) itemTexts.push_back(op);
    // Ten rows of a description at the margin and an amount ending at column 63.
    ASSERT_EQ(itemTexts.size(), 20u);
    // The quantity is printed in three places before the description. The amount is quantity times
    // price: 2 × 100.00 = 200,00, padded to 18 and right-aligned at x 700.
    EXPECT_EQ(trimRight(itemTexts[0].text), "  2 CONSULENZA");
    EXPECT_EQ(itemTexts[1].text, "            200,00");
    EXPECT_EQ(itemTexts[1].x, 700);
    EXPECT_EQ(itemTexts[1].align, TextAlign::Right);
    // Legacy accented bytes are printed as the accented letter.
    EXPECT_EQ(trimRight(itemTexts[2].text), "Spese anticipate \xE0 a parte");
    EXPECT_EQ(trim(itemTexts[3].text), "15,50");
    // An empty item is an empty line without amount, the description keeping its width.
    EXPECT_EQ(trim(itemTexts[4].text), "");
    EXPECT_EQ(itemTexts[4].text.size(), 65u);
    EXPECT_EQ(trim(itemTexts[5].text), "");
    EXPECT_EQ(itemTexts[18].y, 390);
    EXPECT_EQ(itemTexts[19].text.size(), 18u);
}

TEST_F(InvoicePage, TotalsAndLegalNotes) {
    using Lines = std::vector<std::pair<std::string, std::string>>;
    const std::string art1 = "OPERAZIONE EFFETTUATA AI SENSI DELL'ART.1, COMMA 100, DELLA FINANZIARIA 2008";
    const std::string reverse = "OPERAZIONE SOGGETTA A REVERSE CHARGE - F.C. IVA ART. 7-TER D.P.R. 633/72";
    const std::string noVat = "OPERAZIONE NON SOGGETTA IVA ART. 7-TER D.P.R. 633/72";
    struct Case {
        const char* name;
        std::function<void(WorkArea&)> change;
        bool article1;
        Lines lines;
        std::vector<std::string> notes;
    };
    // Worked example: 1,000.00 plus INPS 4% (40.00) gives 1,040.00 taxable. VAT 22% of that is
    // 228.80, for a total of 1,268.80. The withholding of 20% is taken on the taxable, 208.00,
    // leaving 1,060.80. It appears only when RITACC holds the paid marker.
    const std::vector<Case> cases = {
        {"withholding", [](WorkArea& t) { t.put("RITACC", kPaid); }, false,
         {{"TOTALE", "1.000,00"}, {"RIVALSA INPS 4%", "40,00"}, {"TOTALE IMPONIBILE", "1.040,00"},
          {"IVA 22%", "228,80"}, {"TOTALE FATTURA", "1.268,80"}, {"R.A. 20%", "-208,00"},
          {"NETTO A PAGARE", "1.060,80"}},
         {}},
        {"without withholding", {}, false,
         {{"TOTALE", "1.000,00"}, {"RIVALSA INPS 4%", "40,00"}, {"TOTALE IMPONIBILE", "1.040,00"},
          {"IVA 22%", "228,80"}, {"TOTALE FATTURA", "1.268,80"}, {"NETTO A PAGARE", "1.268,80"}},
         {}},
        {"article 1 with a VAT number", {}, true,
         {{"TOTALE", "1.000,00"}, {"RIVALSA INPS 4%", "40,00"}, {"TOTALE IMPONIBILE", "1.040,00"},
          {"TOTALE FATTURA", "1.040,00"}, {"NETTO A PAGARE", "1.040,00"}},
         {art1}},
        {"article 1 with withholding, no INPS",
         [](WorkArea& t) {
             t.put("RITACC", kPaid);
             // With no INPS the withholding is 20% of 1,000.00, which is 200.00, leaving 800.00
             // net.
             t.put("ALIQINPS", 0.0);
         },
         true,
         {{"TOTALE", "1.000,00"}, {"TOTALE IMPONIBILE", "1.000,00"}, {"TOTALE FATTURA", "1.000,00"},
          {"R.A. 20%", "-200,00"}, {"NETTO A PAGARE", "800,00"}},
         {art1}},
        {"EU customer", [](WorkArea& t) { t.put("CEE", true); }, false,
         {{"TOTALE", "1.000,00"}, {"RIVALSA INPS 4%", "40,00"}, {"TOTALE IMPONIBILE", "1.040,00"},
          {"TOTALE FATTURA", "1.040,00"}, {"NETTO A PAGARE", "1.040,00"}},
         {reverse}},
        {"EU customer with withholding",
         [](WorkArea& t) {
             // For an EU customer the VAT line goes. The reverse-charge note shows only without
             // withholding; with it, the net is 1,040.00 - 208.00 = 832.00 and no note is drawn.
             t.put("CEE", true);
             t.put("RITACC", kPaid);
         },
         false,
         {{"TOTALE", "1.000,00"}, {"RIVALSA INPS 4%", "40,00"}, {"TOTALE IMPONIBILE", "1.040,00"},
          {"TOTALE FATTURA", "1.040,00"}, {"R.A. 20%", "-208,00"}, {"NETTO A PAGARE", "832,00"}},
         {}},
        {"no VAT number", [](WorkArea& t) { t.put("PIVA", std::string()); }, false,
         {{"TOTALE", "1.000,00"}, {"RIVALSA INPS 4%", "40,00"}, {"TOTALE IMPONIBILE", "1.040,00"},
          {"TOTALE FATTURA", "1.040,00"}, {"NETTO A PAGARE", "1.040,00"}},
         {noVat}},
        // Figures stay unrounded until written: the printed total is 12,85 where
        // the rounded lines would add up to 12,86.
        {"rounded only when written", [](WorkArea& t) { t.put("IMPOR01", 10.13); }, false,
         {{"TOTALE", "10,13"}, {"RIVALSA INPS 4%", "0,41"}, {"TOTALE IMPONIBILE", "10,54"},
          {"IVA 22%", "2,32"}, {"TOTALE FATTURA", "12,85"}, {"NETTO A PAGARE", "12,85"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.ops.clear();
        // With CFG_ART1 set there is no VAT line, the total equals the taxable, and the article
        // note is printed.
        settings.set("CFG_ART1", c.article1);
        // Every case starts from the worked example with withholding off and a domestic customer,
        // since the previous case's changes stay in the record.
        db().current().goTop();
        workedExample(db().current());
        db().current().put("RITACC", std::string(" "));
        db().current().put("CEE", false);
        print(c.change);
        EXPECT_EQ(totals(), c.lines);
        EXPECT_EQ(notes(), c.notes);
    }
}

TEST_F(InvoicePage, RowsOfTotalsAndNotes) {
    settings.set("CFG_ART1", true);
    print([](WorkArea& t) { t.put("RITACC", kPaid); });
    // Under article 1 with withholding, the withholding row follows the invoice total by two rows
    // and the net by two more plus a gap.
    EXPECT_EQ(rowOf("TOTALE"), 43);
    EXPECT_EQ(rowOf("RIVALSA INPS 4%"), 45);
    EXPECT_EQ(rowOf("TOTALE FATTURA"), 49);
    EXPECT_EQ(rowOf("R.A. 20%"), 51);
    EXPECT_EQ(rowOf("NETTO A PAGARE"), 54);
    const DrawOp* note = find("OPERAZIONE EFFETTUATA AI SENSI DELL'ART.1, COMMA 100, DELLA FINANZIARIA 2008");
    ASSERT_TRUE(note);
    // The note is centred at x 400 on row 58, in the Note font.
    EXPECT_EQ(note->y, 580);
    EXPECT_EQ(note->x, 400);
    EXPECT_EQ(note->font, PrintFont::Note);
}

TEST_F(InvoicePage, PaymentStateWhenEveryInvoiceIsPrinted) {
    struct Case {
        std::function<void(WorkArea&)> change;
        bool allInvoices;
        std::string state;
    };
    const std::vector<Case> cases = {
        {{}, false, ""},
        {{}, true, "NON ANCORA PAGATA"},
        {[](WorkArea& t) {
             t.put("SALDATO", kPaid);
             t.put("DATAPAG", Date::ymd(2024, 4, 1));
         },
         true, "PAGATA IL: 01/04/2024"},
        {[](WorkArea& t) { t.put("DATAPAG2", Date::ymd(2024, 5, 2)); }, true,
         "PAGATA IL: 01/04/2024 - 02/05/2024"},
    };
    // The record is not reset between cases. So the last case's second payment date is added to
    // the paid state and first date set by the case before.
    for (const Case& c : cases) {
        page.ops.clear();
        print(c.change, c.allInvoices);
        const DrawOp* state = nullptr;
        for (const DrawOp& op : page.ops)
            if (op.kind == DrawOp::Text && op.y == 190 && op.align == TextAlign::Right) state = &op;
        // Printing a single invoice (allInvoices false) draws no state at all.
        if (c.state.empty()) {
            EXPECT_FALSE(state);
            continue;
        }
        ASSERT_TRUE(state) << c.state;
        EXPECT_EQ(state->text, c.state);
        EXPECT_EQ(state->x, 730);
        EXPECT_EQ(state->font, PrintFont::Bold);
    }
}

TEST_F(InvoicePage, LogoInItsBoxWhenTheFileIsThere) {
    print();
    // With no logo file, no bitmap is drawn.
    for (const DrawOp& op : page.ops) EXPECT_NE(op.kind, DrawOp::Bitmap);

    // A two-byte file is enough for a bitmap op to be recorded, placed right after StartPage.
    test::writeFileBytes(folder / "logo.bmp", "BM");
    page.ops.clear();
    print();
    const DrawOp& logo = page.ops[1];
    ASSERT_EQ(logo.kind, DrawOp::Bitmap);
    EXPECT_EQ(logo.text, folder / "logo.bmp");
    // 4 pixels a millimetre across, 2.5 down, less the printable area's offsets.
    EXPECT_EQ(logo.box, (PageRect{40 - 40, 30 - 50, 120 - 40, 80 - 50}));
}

} // namespace
} // namespace vardo
