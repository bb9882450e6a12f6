namespace zorvane { const char *version() { return "1.0.0"; } }
