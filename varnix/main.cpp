// varnixd: the stand-in server (filled in with the transport work).
#include <cstdio>
int main() { std::fprintf(stderr, "varnixd: not built yet\n"); return 1; }
