#pragma once

// The program's command line: `--export FILE` and `--import FILE` for backups and scripts,
// `--help` and `--version`. It runs on a QCoreApplication, needs no display and opens no
// window, and goes through the same code as the import/export screen, on the same database.
namespace CommandLine {

// True when the arguments are for the command line; false when they are empty or only the
// toolkit's own window options (such as -platform or -style), which start the window.
bool wanted(int argc, char** argv);

// On a desktop system without a display and without a platform chosen, says in one line on
// standard error that the window needs one and how to use the command line instead, and returns
// true: the program then exits with 1 rather than abort in the toolkit.
bool refuseWithoutDisplay(int argc, char** argv);

// Runs the command line and returns the process's exit status: 0 when every row was applied or
// the export written; 2 when the file was read but its content kept rows from being applied
// (a row without four fields, an unclosed quote, no song rows); 1 when a failure stopped it (a
// file that cannot be read or written or is not UTF-8, the database, a full disk, wrong
// arguments).
int run(int argc, char** argv);

} // namespace CommandLine
