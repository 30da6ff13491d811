// The settings page's files, built into the program.
#ifndef PAGEFILES_H
#define PAGEFILES_H

#include <stddef.h>

struct PageFile {
    const char* path;  // as requested, e.g. "/page.js"
    const char* type;  // Content-Type
    const unsigned char* data;
    size_t size;
};

extern const PageFile kPageFiles[];
extern const size_t kPageFileCount;

#endif
