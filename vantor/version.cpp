extern "C" const char *vantor_version() { return "1.0.0"; }
