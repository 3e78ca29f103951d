#pragma once

// The program's command line: `--export FILE` and `--import FILE` for backups and scripts,
// `--help` and `--version`. It runs on a QCoreApplication, needs no display and opens no
// window, and goes through the same code as the import/export screen, on the same database.
namespace CommandLine {

// True when the arguments are for the command line; false when they are empty or only the
// toolkit's own window options (such as -platform or -style), which start the window.
bool wanted(int argc, char** argv);

// Runs the command line and returns the process's exit status: 0 on success, 1 when a file
// cannot be read or written, is not UTF-8, the database fails, or the arguments are wrong.
int run(int argc, char** argv);

} // namespace CommandLine
