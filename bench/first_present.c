/* libbench_first_present.so: preloaded into the game and the bare program by bench/run.
 * At the first present (SDL_RenderPresent, or an update of a window's surface) it writes
 * the wall clock (CLOCK_REALTIME, ns) to the file named by BENCH_PRESENT_FILE and, with
 * BENCH_EXIT_ON_PRESENT=1, ends the process there: start-up to the first presented frame,
 * measured the same way for both programs. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Window SDL_Window;
typedef struct SDL_Rect SDL_Rect;

static void presented(void) {
    static int count = 0;
    if (count++) return;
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

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*) = NULL;
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    presented();
}

/* A frame composed in the window's surface is presented through these. */
int SDL_UpdateWindowSurface(SDL_Window* window) {
    static int (*real)(SDL_Window*) = NULL;
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    const int result = real(window);
    presented();
    return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    static int (*real)(SDL_Window*, const SDL_Rect*, int) = NULL;
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    const int result = real(window, rects, count);
    presented();
    return result;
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
