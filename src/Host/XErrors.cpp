/*
 * Turns Xlib's process-wide error callbacks into state the host can poll. Once install() has put
 * both handlers in place, a protocol error ends up in one shared ErrorState: as a kept message, or
 * as a mere flag while a trap is set. Errors arrive some time after the request that caused them,
 * so a trap syncs with the server at its edges to tie errors to the requests inside it.
 */
#include "Host/XErrors.hpp"

#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace glimmer {

namespace {

    struct ErrorState {
        std::string message;
        bool failed = false;
        int trapDepth = 0;
        bool trapped = false;
    };

    ErrorState& state()
    {
        static ErrorState s;
        return s;
    }

    int onError(Display* display, XErrorEvent* event)
    {
        ErrorState& s = state();
        if (s.trapDepth > 0) {
            s.trapped = true;
            return 0;
        }
        // Keeps the first error until clear(), since later ones are often only its consequences.
        if (s.failed)
            return 0;
        char text[160] = "";
        XGetErrorText(display, event->error_code, text, sizeof text);
        char request[64];
        std::snprintf(request, sizeof request, "%d", event->request_code);
        char requestName[96] = "";
        // The request number doubles as lookup key and default text, so a request the database
        // doesn't know is printed as its number.
        XGetErrorDatabaseText(display, "XRequest", request, request, requestName, sizeof requestName);
        char line[400];
        std::snprintf(line, sizeof line, "X error: %s (request %s, resource 0x%lx)", text, requestName,
            static_cast<unsigned long>(event->resourceid));
        s.message = line;
        s.failed = true;
        return 0;
    }

    int onIoError(Display*)
    {
        static constexpr char line[] = "glimmerdeck: lost the connection to the X server\n";
        [[maybe_unused]] auto n = write(STDERR_FILENO, line, sizeof line - 1);
        // Xlib cannot carry on after this; shared memory was already marked for
        // removal, so exiting leaves nothing behind.
        _exit(1);
    }

} // namespace

void XErrors::install()
{
    XSetErrorHandler(onError);
    XSetIOErrorHandler(onIoError);
}

bool XErrors::failed() { return state().failed; }

const std::string& XErrors::message() { return state().message; }

void XErrors::clear()
{
    state().failed = false;
    state().message.clear();
}

XErrors::Trap::Trap(Display* display)
    : m_display(display)
{
    // Errors of earlier requests must reach the handler before the depth rises, or they would
    // count as trapped.
    XSync(m_display, False);
    ++state().trapDepth;
    state().trapped = false;
}

XErrors::Trap::~Trap()
{
    XSync(m_display, False);
    --state().trapDepth;
}

bool XErrors::Trap::caughtError()
{
    XSync(m_display, False);
    return state().trapped;
}

} // namespace glimmer
