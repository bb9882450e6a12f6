// Version data of the platform layer.
extern "C" const char *zorplatform_version() { return "1.0.0"; }
