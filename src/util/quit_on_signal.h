#pragma once

// Ends the event loop when the process is asked to stop (SIGTERM, SIGINT, SIGHUP), so that the
// code after QCoreApplication::exec() runs, closing the database, instead of the process dying
// where it stands. exec() then returns 128 plus the signal's number, as a shell reports it. A
// second signal while the program winds down ends it at once. Nothing happens outside Unix.
namespace QuitOnSignal {

// Call once, after the application object exists.
void install();

} // namespace QuitOnSignal
