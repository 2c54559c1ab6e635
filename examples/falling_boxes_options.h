/*
 * The command line of the falling-boxes example: its options, their checks
 * and the messages that say which option is wrong and why.
 */
#ifndef FALLING_BOXES_OPTIONS_H
#define FALLING_BOXES_OPTIONS_H

#include <stddef.h>
#include <stdint.h>

typedef struct Options {
  size_t workers;     /* threads a step may use; 0 keeps the library's choice */
  long frames;        /* frames to simulate, 60 per second */
  uint32_t substeps;  /* substeps per frame */
  const char* output; /* folder for the OBJ files, or NULL */
  long every;         /* also write every Nth frame (0: only the last) */
} Options;

/* What the command line asks for. */
enum { OPTIONS_RUN = 0, OPTIONS_HELP = 1, OPTIONS_ERROR = 2 };

/* Reads argv into `options`. On OPTIONS_ERROR, `message` (of `capacity`
 * bytes) says which option is wrong and why; the output folder is created
 * and checked for writing here, so a bad one fails before the simulation. */
int parse_options(int argc, char** argv, Options* options, char* message, size_t capacity);

/* Prints the options and their defaults. */
void print_usage(const char* program);

#endif
