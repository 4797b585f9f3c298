/* libbench_first_present.so: preloaded into the game and the bare program by bench/run.
 * At the first SDL_RenderPresent it writes the wall clock (CLOCK_REALTIME, ns) to the file
 * named by BENCH_PRESENT_FILE and, with BENCH_EXIT_ON_PRESENT=1, ends the process there:
 * start-up to the first presented frame, measured the same way for both programs. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*) = NULL;
    static int presented = 0;
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    if (presented++) return;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    const char* path = getenv("BENCH_PRESENT_FILE");
    if (path) {
        FILE* f = fopen(path, "w");
        if (f) {
            fprintf(f, "%lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
            fclose(f);
        }
    }
    const char* leave = getenv("BENCH_EXIT_ON_PRESENT");
    if (leave && leave[0] == '1') _exit(0);
}

/* With BENCH_RSS_FILE set, the process's peak resident set (VmHWM, kiB) is written there
 * when it ends. VmHWM belongs to this program's own address space, so unlike the parent's
 * rusage it never includes the memory of whatever forked it. */
__attribute__((destructor)) static void bench_write_peak_rss(void) {
    const char* path = getenv("BENCH_RSS_FILE");
    if (!path) return;
    FILE* in = fopen("/proc/self/status", "r");
    if (!in) return;
    char line[256];
    long kib = -1;
    while (fgets(line, sizeof line, in))
        if (sscanf(line, "VmHWM: %ld", &kib) == 1) break;
    fclose(in);
    FILE* out = fopen(path, "w");
    if (!out) return;
    fprintf(out, "%ld\n", kib);
    fclose(out);
}
