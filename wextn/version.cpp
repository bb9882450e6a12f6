// Gives C callers the control's version as a static string literal.
extern "C" const char *wextn_version() {
    return "1.0.0";
}
