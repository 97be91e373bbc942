#pragma once

// How far a raw spooler job got; the Qt-free spooler units report it and the printing layer
// turns a failed step into the user's message.

enum class SpoolStep {
    Done,
    OpenFailed,       // printer could not be opened
    StartDocFailed,   // document (job) not started
    StartPageFailed,  // page (document data) not started
    WriteFailed,      // bytes not taken in full
};
