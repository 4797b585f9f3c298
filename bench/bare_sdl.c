/* bench_bare_sdl: the bare SDL2 program the game is measured against. It opens a window
 * (or, headless, a software renderer on a surface), and each frame clears and presents,
 * nothing else.
 *
 *   bench_bare_sdl frames N [--headless] [--size WxH]   CPU per frame, printed
 *   bench_bare_sdl idle S   [--size WxH]                S s at 60 frames a second, CPU printed
 *   bench_bare_sdl session S [--headless] [--size WxH]  S s of frames, peak RSS printed
 */
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <valgrind/callgrind.h>

/* User and system time of the whole process, so work done by threads that the driver starts in it
   counts too. With 1 s + 2 s and 600000 us + 700000 us it returns 4.3. */
static double cpu_seconds(void) {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return (double)(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           (double)(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

/* The counter's starting point is arbitrary, so only the difference between two calls means
   anything. */
static double wall_seconds(void) {
    return (double)SDL_GetPerformanceCounter() / (double)SDL_GetPerformanceFrequency();
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: bench_bare_sdl frames|idle|session N [--headless] [--size WxH]\n");
        return 2;
    }
    const char* mode = argv[1];
    double amount = atof(argv[2]);
    int headless = 0, w = 540, h = 960;
    for (int i = 3; i < argc; ++i) {
        /* Unknown options are skipped without a message. A size such as "800" sets only the width
           and leaves the height at 960. */
        if (!strcmp(argv[i], "--headless"))
            headless = 1;
        else if (!strcmp(argv[i], "--size") && i + 1 < argc)
            sscanf(argv[++i], "%dx%d", &w, &h);
    }
    /* Must run before SDL_Init, which picks the video driver; the 1 replaces a value already in
       the environment. */
    if (headless) SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "bench_bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = NULL;
    SDL_Surface* surface = NULL;
    SDL_Renderer* r = NULL;
    if (headless) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        r = surface ? SDL_CreateSoftwareRenderer(surface) : NULL;
    } else {
        window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        r = window ? SDL_CreateRenderer(window, -1,
                                        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
                   : NULL;
        /* The fallback asks for no vsync, so timed window runs then rely on the delay at the end
           of the loop for their pace. */
        if (window && !r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) {
        fprintf(stderr, "bench_bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    /* Zero marks a timed run (idle or session) from here on; a positive count selects the measured
       loop. */
    int frames = strcmp(mode, "frames") == 0 ? (int)amount : 0;
    double end = wall_seconds() + amount;
    int collect = frames > 0;
    double t0 = 0;
    for (int i = 0;; ++i) {
        if (frames > 0) {
            /* Frames 0 to 3 warm up unmeasured. With N = 100 the measured frames are 4 to 103, and
               the loop leaves at 104 before drawing, so the division by N is exact. */
            if (i == 4) {
                /* This flips Callgrind's state, so collection has to be off at start for it to
                   turn on here. Outside Valgrind it does nothing. */
                if (collect) CALLGRIND_TOGGLE_COLLECT;
                t0 = cpu_seconds();
            }
            if (i == frames + 4) break;
        } else if (wall_seconds() >= end && !headless) {
            break;
        } else if (headless && i >= (int)(amount * 60)) {
            /* Headless frames are not paced, so the length is a frame count: 2.5 s becomes 150
               frames. */
            break;
        }
        double start = wall_seconds();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
        }
        SDL_SetRenderDrawColor(r, 246, 246, 244, 255);
        SDL_RenderClear(r);
        /* SDL may batch the clear; the flush makes it reach the surface within this frame. */
        if (headless)
            SDL_RenderFlush(r);
        else
            SDL_RenderPresent(r);
        if (frames == 0 && !headless) {
            double spent = wall_seconds() - start;
            /* After 4 ms of work, 12.67 ms remain and the cast makes that a 12 ms delay. A frame
               that vsync already held past about 14.67 ms gets none. */
            if (spent < 1.0 / 60 - 0.002) SDL_Delay((Uint32)((1.0 / 60 - spent) * 1000.0));
        }
    }
    if (frames > 0) {
        /* Read before the toggle and the printing, so neither is counted. */
        double cpu = cpu_seconds() - t0;
        if (collect) CALLGRIND_TOGGLE_COLLECT;
        printf("frame_cpu_ms %.4f\n", cpu * 1000 / frames);
    } else if (!strcmp(mode, "idle")) {
        printf("idle_cpu_percent %.3f\n", 100 * cpu_seconds() / amount);
    } else {
        struct rusage ru;
        getrusage(RUSAGE_SELF, &ru);
        printf("peak_rss_kib %ld\n", ru.ru_maxrss);
    }
    /* The renderer goes first because it draws into the surface or window freed below. */
    SDL_DestroyRenderer(r);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
