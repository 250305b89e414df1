#pragma once
// The X client library, loaded the first time a display is used: a run without a display (or
// one that never looks at windows) then starts without it. Only the calls the program makes are
// looked up; each keeps the library's own name and signature.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::x11 {

// The one list of the library's functions the program calls.
#define TASKLANE_XLIB_FUNCTIONS(F)                                                                 \
    F(XCloseDisplay)                                                                               \
    F(XFree)                                                                                       \
    F(XGetWMHints)                                                                                 \
    F(XGetWMProtocols)                                                                             \
    F(XGetWindowAttributes)                                                                        \
    F(XGetWindowProperty)                                                                          \
    F(XInternAtom)                                                                                 \
    F(XInternAtoms)                                                                                \
    F(XListProperties)                                                                             \
    F(XOpenDisplay)                                                                                \
    F(XQueryTree)                                                                                  \
    F(XSendEvent)                                                                                  \
    F(XSetErrorHandler)                                                                            \
    F(XSetIOErrorExitHandler)                                                                      \
    F(XSetIOErrorHandler)                                                                          \
    F(XSync)                                                                                       \
    F(XTranslateCoordinates)

struct Xlib {
#define TASKLANE_XLIB_MEMBER(name) decltype(&::name) name = nullptr;
    TASKLANE_XLIB_FUNCTIONS(TASKLANE_XLIB_MEMBER)
#undef TASKLANE_XLIB_MEMBER
};

// The library's functions, loaded once for the whole process; null when the library or one of
// the functions is missing, which reads as "no display".
const Xlib* xlib();

} // namespace platform::x11
