/*
 * Turns a stop signal into an ordinary exit of the event loop. The handler only writes the
 * signal's number into one end of a socket pair; a notifier on the other end wakes the loop, which
 * reads the number and exits from normal code. The pair is made before the handlers are set, so
 * they have somewhere to write.
 */
#include "util/quit_on_signal.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Written by the handler, read by the event loop: a handler may do little more than write().
int g_pipe[2] = {-1, -1};

void onSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    // The interrupted code may be about to read errno, which write() can change.
    const int saved = errno;
    [[maybe_unused]] const ssize_t ignored = ::write(g_pipe[0], &number, 1);
    errno = saved;
}

} // namespace

void QuitOnSignal::install() {
    if (g_pipe[0] >= 0 || !QCoreApplication::instance())
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    ::fcntl(g_pipe[0], F_SETFL, O_NONBLOCK);
    auto* notifier =
        new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        unsigned char number = 0;
        if (::read(g_pipe[1], &number, 1) != 1)
            return;
        notifier->setEnabled(false);
        // From here a second signal has its default effect, even if the code after exec() hangs.
        for (const int signal : kSignals)
            std::signal(signal, SIG_DFL);
        // SIGTERM is 15, so exec() returns 143.
        QCoreApplication::exit(128 + number);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

#else

void QuitOnSignal::install() {}

#endif
