/*
 * Builds and tears down a whole running program for command tests. The constructor resets the run
 * state, runs the start-up steps in order, loads the first-start settings, and only then builds
 * the main frame with the program's commands. The destructor drops the frame before EXIT$ and then
 * resets the run state again.
 */
#include "support/program.h"

#include "app/startup.h"
#include "archive/files.h"
#include "commands.h"
#include "common/run_state.h"
#include "store/engine.h"

#include <gtest/gtest.h>

namespace vardo::test {

Program::Program() {
    runState().reset();
    INIT$();
    MKCFG();
    base.load(kGlobalSettings);
    USER();
    frame = std::make_unique<MainFrame>(programCommands());
}

Program::~Program() {
    frame.reset();
    EXIT$();
    runState().reset();
}

void Program::createInvoiceFile(const std::string& file) {
    user.expectSaveFile("Nuovo", file);
    NUOVO(*frame);
}

void Program::appendInvoice(double number, const std::string& customer, const std::string& date,
                            double amount) {
    WorkArea& t = db().current();
    t.append();
    t.put("NUMERO", number);
    t.put("CLIENTE", customer);
    t.put("DATA", Date::fromDmy(date));
    t.put("IMPOR01", amount);
    t.put("PIVA", std::string("01234567897"));
    t.put("ALIQIVA", 22.0);
    t.commit();
}

void pickMenuItem(const Window& window, const std::string& text) {
    for (const Menu& menu : window.menus)
        for (const MenuItem& item : menu.items)
            if (item.text == text) {
                // ASSERT_TRUE returns at once on failure, so an unavailable item is never run.
                ASSERT_TRUE(item.available()) << text;
                item.action();
                return;
            }
    ADD_FAILURE() << "no menu item " << text;
}

} // namespace vardo::test
