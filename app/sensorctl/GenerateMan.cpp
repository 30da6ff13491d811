// Writes sensorctl's man page, drawn from the same tables as --help.
#include <stdio.h>

#include "HelpText.h"

int main() {
    fputs(sensorctl::manPage().c_str(), stdout);
    return ferror(stdout) ? 1 : 0;
}
