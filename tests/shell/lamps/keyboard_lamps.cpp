// The message bar's keyboard lamps on a real X display, as a person finds
// them when the program starts: Num Lock is first locked ("on") or released
// ("off") on the display, as the person left it, then the bar is shown.
// Exits with 1 when the NUM lamp is lit, 0 when it is grey, 3 without a display.

#include "ui/keyboard_state.h"
#include "ui/message_bar.h"

#include <QApplication>
#include <QLabel>
#include <X11/XKBlib.h>
#include <cstring>

int main(int argc, char** argv) {
    const bool on = argc > 1 && std::strcmp(argv[1], "on") == 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 3;
    XkbLockModifiers(display, XkbUseCoreKbd, Mod2Mask, on ? Mod2Mask : 0);
    XSync(display, False); // kept open: the server forgets its state when its last client goes

    int lit = 3;
    {
        QApplication application(argc, argv);
        vardo::KeyboardState keys;
        vardo::MessageBar bar(nullptr);
        if (auto* num = bar.findChild<QLabel*>("num")) lit = num->isEnabled() ? 1 : 0;
    }
    XCloseDisplay(display);
    return lit;
}
