/* Preloaded into a program a test starts (LD_PRELOAD), with EXIT_MARK naming
   a file: each process that runs its static teardown, as exit() and a return
   from main do and _exit() never does, adds its process id to the file. Its
   destructor runs after those of the program's own static objects. The
   processes the program starts from its own file inherit the preload. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

__attribute__((destructor)) static void MarkTheTeardown(void) {
    const char* path = getenv("EXIT_MARK");
    FILE* mark = path ? fopen(path, "a") : NULL;
    if (!mark) return;
    fprintf(mark, "%d\n", (int)getpid());
    fclose(mark);
}
