extern "C" const char *wexlib_version() { return "1.0.0"; }
