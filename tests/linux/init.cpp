// The test kernel's first program. Linux hands it the command line's name=value words as its
// environment.

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main() {
    const char* token = getenv("token");
    printf("init got the token %s\n", token != nullptr ? token : "(none)");
    fflush(stdout);
    for (;;) {
        pause();
    }
}
