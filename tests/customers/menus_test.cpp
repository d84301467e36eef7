// The archive window and the billing parameters reached from the menus of the
// frame and of an invoice-file window, as the program wires them.

#include "common/dialog.h"
#include "common/settings.h"
#include "customers/archive.h"
#include "store/engine.h"
#include "store/schemas.h"
#include "support/program.h"

#include <gtest/gtest.h>

namespace vardo::test {
namespace {

TEST(CustomerMenus, FromTheFrameAndAnInvoiceFileWindowTheFileStaysCurrent) {
    Program p;
    Engine::create("CLIENTI", customerSchema());
    p.createInvoiceFile(p.folder / "FATTURE");
    ASSERT_EQ(p.user.children.size(), 1u);
    Window& child = *p.user.children.back();
    const std::string alias = db().current().alias();

    for (Window* window : {&p.frame->window, &child}) {
        p.user.expectDialog("CLIENTI").press(202).expectDialog("CLIENTE").type(101, "Rossi").press(201).press(201);
        pickMenuItem(*window, "Gestione clienti...");
        EXPECT_EQ(db().current().alias(), alias);
        p.user.expectDialog("PARAMETRI").type(101, window == &child ? "22" : "10").press(201);
        pickMenuItem(*window, "Parametri...");
        EXPECT_EQ(db().current().alias(), alias);
    }
    EXPECT_EQ(GETPVPROFSTRING("Vars", "CFG_IVA", "", "FATTURE.CFG"), "N22");
    EXPECT_EQ(GETPVPROFSTRING("Vars", "CFG_IVA", "", "VARDO!.CFG"), "N10");
    EXPECT_EQ(customerNames(), (std::vector<std::string>{"Rossi", "Rossi"}));
}

} // namespace
} // namespace vardo::test
