extern "C" const char *zorlib_version() { return "1.0.0"; }
