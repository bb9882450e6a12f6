// Zorvane (the start-up window comes with the start-up work).
#include <cstdio>
int main() { std::fprintf(stderr, "zorvane: the start-up window is not built yet\n"); return 1; }
