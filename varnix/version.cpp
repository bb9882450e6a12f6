namespace varnix { const char *version() { return "1.0.0"; } }
