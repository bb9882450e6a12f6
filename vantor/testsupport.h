// Knobs for the test programs only: nothing a user of the program can set
// reaches them. The program always runs with the defaults.
#pragma once

namespace vantor::testsupport {

// Milliseconds slept before each reply is read (100 in the program).
void SetReplyWait(int milliseconds);
int ReplyWait();

// How long the call-back listener waits for the server (30 s in the program).
void SetCallbackWait(int milliseconds);
int CallbackWait();

// Restores both defaults.
void ResetWaits();

} // namespace vantor::testsupport
