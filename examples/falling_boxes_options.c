/*
 * Options of the falling-boxes example. Every refusal names the option and
 * the reason; the caller prints it and exits with status 2.
 */
#define _POSIX_C_SOURCE 200809L

#include "falling_boxes_options.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* The longest output folder name that still leaves room for "/frame_NNNN.obj"
 * in the example's 4096-byte path buffer. */
enum { OUTPUT_PATH_LIMIT = 4000 };

/* The four targets in Options have different types (size_t, long, uint32_t), so a table row names
   its field by tag and store_count does the matching cast. */
enum CountField { WORKERS, FRAMES, SUBSTEPS, EVERY };

/* A whole-number option: its name, its bounds and the field it sets. */
typedef struct CountOption {
  const char* name;
  /* Both bounds are inclusive. */
  long minimum;
  long maximum;
  enum CountField field;
} CountOption;

/* The minimum of 1 for --workers and --every keeps 0 free to mean "not given" in Options; --frames
   may be 0. */
static const CountOption count_options[] = {
    {"--workers", 1, 1024, WORKERS},
    {"--frames", 0, 1000000, FRAMES},
    {"--substeps", 1, 1000, SUBSTEPS},
    {"--every", 1, 1000000, EVERY},
};
/* Also serves in parse_options as the index that means no row matched. */
enum { COUNT_OPTION_COUNT = sizeof count_options / sizeof count_options[0] };

void print_usage(const char* program) {
  printf("usage: %s [--workers N] [--frames N] [--substeps N] [--output DIR [--every N]]\n"
         "  --workers N   threads a step may use, 1 to 1024 (default: the library's choice,\n"
         "                the processors this process may run on, at most 16)\n"
         "  --frames N    frames to simulate at 60 per second, 0 to 1000000 (default 180)\n"
         "  --substeps N  substeps per frame, 1 to 1000 (default 4)\n"
         "  --output DIR  write each object's boundary faces as DIR/frame_NNNN.obj for the\n"
         "                last frame; DIR is created if missing and must be writable\n"
         "  --every N     with --output, also write every Nth frame, 1 to 1000000\n"
         "  --help        print this text\n",
         program);
}

/* Returns 1 and sets `value` only when the whole text is a decimal number within the bounds;
   otherwise `value` is untouched. "12x" stops at the x and is refused, and so is empty text, where
   `end` stays at the start. */
static int parse_count(const char* text, long minimum, long maximum, long* value) {
  char* end = NULL;
  long parsed;
  /* strtol reports overflow through errno but never clears it, so a stale error would refuse a
     good number. */
  errno = 0;
  parsed = strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || parsed < minimum || parsed > maximum) return 0;
  *value = parsed;
  return 1;
}

/* Expects a value parse_count has already checked against the field's row, so the narrowing casts
   lose nothing. */
static void store_count(Options* options, enum CountField field, long value) {
  switch (field) {
    case WORKERS: options->workers = (size_t)value; break;
    case FRAMES: options->frames = value; break;
    case SUBSTEPS: options->substeps = (uint32_t)value; break;
    case EVERY: options->every = value; break;
  }
}

/* Creates the folder when it is missing (its parent must exist) and checks
 * that files can be made in it. */
static int check_output_folder(const char* folder, char* message, size_t capacity) {
  struct stat info;
  if (strlen(folder) == 0 || strlen(folder) > OUTPUT_PATH_LIMIT) {
    snprintf(message, capacity, "--output needs a folder name of 1 to %d bytes", OUTPUT_PATH_LIMIT);
    return 0;
  }
  /* An existing path is no failure yet: EEXIST is also set for a plain file, which the stat below
     sorts out. */
  if (mkdir(folder, 0777) != 0 && errno != EEXIST) {
    snprintf(message, capacity, "--output \"%s\": cannot create the folder: %s", folder, strerror(errno));
    return 0;
  }
  if (stat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) {
    snprintf(message, capacity, "--output \"%s\": exists and is not a folder", folder);
    return 0;
  }
  /* Creating a file in a folder takes search permission as well as write permission. */
  if (access(folder, W_OK | X_OK) != 0) {
    snprintf(message, capacity, "--output \"%s\": cannot write into the folder: %s", folder, strerror(errno));
    return 0;
  }
  return 1;
}

/* Arguments are taken left to right: the first error or --help ends the reading, and a repeated
   option keeps its last value. */
int parse_options(int argc, char** argv, Options* options, char* message, size_t capacity) {
  int i, which;
  options->workers = 0;
  options->frames = 180;
  options->substeps = 4;
  options->output = NULL;
  options->every = 0;
  for (i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0) return OPTIONS_HELP;
    for (which = 0; which < COUNT_OPTION_COUNT; ++which) {
      if (strcmp(argument, count_options[which].name) == 0) break;
    }
    /* --output is the one option outside the table, because its value is text. */
    if (which == COUNT_OPTION_COUNT && strcmp(argument, "--output") != 0) {
      snprintf(message, capacity, "unknown option \"%s\"", argument);
      return OPTIONS_ERROR;
    }
    if (i + 1 >= argc) {
      snprintf(message, capacity, "%s needs a value", argument);
      return OPTIONS_ERROR;
    }
    ++i;
    if (which == COUNT_OPTION_COUNT) {
      /* Borrowed from argv, not copied: the string must outlive `options`. */
      options->output = argv[i];
    } else {
      const CountOption* option = &count_options[which];
      long value = 0;
      if (!parse_count(argv[i], option->minimum, option->maximum, &value)) {
        snprintf(message, capacity, "%s needs a whole number from %ld to %ld, not \"%s\"", option->name,
                 option->minimum, option->maximum, argv[i]);
        return OPTIONS_ERROR;
      }
      store_count(options, option->field, value);
    }
  }
  /* Checked after the loop so that --every may come before --output. */
  if (options->every != 0 && options->output == NULL) {
    snprintf(message, capacity, "--every needs --output: it says how often to write into the output folder");
    return OPTIONS_ERROR;
  }
  /* Comes last because it may create the folder: a command line refused earlier leaves nothing on
     disk. */
  if (options->output != NULL && !check_output_folder(options->output, message, capacity)) return OPTIONS_ERROR;
  return OPTIONS_RUN;
}
