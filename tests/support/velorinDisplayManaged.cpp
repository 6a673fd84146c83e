#include "velorinDisplayManaged.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A window that is gone answers with an error, which only means "no".
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

// The window named by the window's check property, 0 when there is none.
Window checkWindowOf(Display *display, Window window, Atom check)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char *value = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &remaining,
                           &value)
            == Success
        && value && items == 1)
        named = *reinterpret_cast<Window *>(value);
    if (value)
        XFree(value);
    return named;
}

} // namespace

bool velorinDisplayManaged(const QString &name)
{
    Display *display = XOpenDisplay(name.isEmpty() ? nullptr : name.toLatin1().constData());
    if (!display)
        return false;
    const auto previous = XSetErrorHandler(ignoreError);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window named = checkWindowOf(display, DefaultRootWindow(display), check);
    const bool managed = named != 0 && checkWindowOf(display, named, check) == named;
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return managed;
}
