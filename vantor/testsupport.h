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

// True: the passes of the message pump before each reply stop at the first
// that finds nothing to dispatch (the program always runs all 1,000).
void SetPumpUntilIdle(bool on);
bool PumpUntilIdle();

// Seconds spent so far in the waits before replies (the sleep and the pump
// passes), so a benchmark can tell the client's own time from them.
double WaitedSeconds();

// Restores the defaults.
void ResetWaits();

} // namespace vantor::testsupport
