#pragma once

// Exit codes, with the values of sysexits.h so scripts can tell the failures apart.
enum TExitCode : int {
    exOk = 0,
    exRefused = 1,      // a value the logger's settings do not allow; nothing was changed
    exUsage = 64,       // the command line itself is wrong
    exDataErr = 65,     // a file the program refuses, or a reply that failed its check twice
    exNoInput = 66,     // an input file does not exist or cannot be read
    exUnavailable = 69, // no logger
    exSoftware = 70,    // the program itself went wrong
    exCantCreate = 73,  // an output file exists already (it is never replaced)
    exIoErr = 74,       // reading or writing failed (a file, the port)
    exTempFail = 75,    // the logger did not answer
    exNoPerm = 77,      // no permission on the port, or a wrong access word
};
