/*
 * The surface-to-body example's readers of Wavefront OBJ and OFF surfaces.
 */
#define _POSIX_C_SOURCE 200809L

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "surface_to_body_builder.h"

/* The length test keeps path + length - 4 inside the string for paths shorter than the suffix. */
static int ends_with_off(const char* path) {
  const size_t length = strlen(path);
  return length >= 4 && strcasecmp(path + length - 4, ".off") == 0;
}

/* Reads an OBJ face index ("7", "7/2", "-1//3"): 1-based, or negative from
 * the end. */
static int obj_index(const char* token, size_t vertex_count, uint32_t* index) {
  char* end = NULL;
  long value;
  errno = 0;
  value = strtol(token, &end, 10);
  /* Parsing stops at the first slash, so whatever follows it is ignored. errno catches numbers too
     large for a long. */
  if (errno != 0 || end == token || (*end != '\0' && *end != '/')) return 0;
  /* With 10 vertices read, "7" gives 6 and "-1" gives 9. Zero matches neither branch and is
     refused. */
  if (value > 0 && (size_t)value <= vertex_count) *index = (uint32_t)(value - 1);
  else if (value < 0 && (size_t)(-value) <= vertex_count) *index = (uint32_t)(vertex_count - (size_t)(-value));
  else return 0;
  return 1;
}

/* Lines that start with anything but "v" or "f" are skipped. On failure the builder stays partly
   filled, and surface_read frees it. */
static int read_obj(FILE* file, Builder* b, char* message, size_t capacity) {
  char* line = NULL;
  size_t line_capacity = 0;
  long number = 0;
  int ok = 1;
  while (ok && getline(&line, &line_capacity, file) != -1) {
    char* token = strtok(line, " \t\r\n");
    /* Counted before blank lines are skipped, so messages give the line's true place in the file. */
    ++number;
    if (token == NULL) continue;
    if (strcmp(token, "v") == 0) {
      double xyz[3];
      int k;
      for (k = 0; k < 3 && ok; ++k) {
        char* end = NULL;
        token = strtok(NULL, " \t\r\n");
        xyz[k] = token == NULL ? 0.0 : strtod(token, &end);
        /* A missing token must be tested first, because end is still NULL then. Values after the
           third are not read. */
        if (token == NULL || *end != '\0') ok = 0;
      }
      if (!ok) snprintf(message, capacity, "line %ld: a vertex needs three numbers", number);
      else add_position(b, xyz[0], xyz[1], xyz[2]);
    } else if (strcmp(token, "f") == 0) {
      uint32_t corners = 0, index = 0;
      while (ok && (token = strtok(NULL, " \t\r\n")) != NULL) {
        /* The count is that of the vertices read so far, so a face can't refer to a later vertex,
           and negative indices count back from this point. */
        if (!obj_index(token, b->surface.position_count, &index)) {
          snprintf(message, capacity, "line %ld: \"%s\" is no vertex read so far", number, token);
          ok = 0;
        } else {
          add_corner(b, index);
          ++corners;
        }
      }
      if (ok && corners < 3) {
        snprintf(message, capacity, "line %ld: a face needs at least three corners", number);
        ok = 0;
      }
      /* The size is added only once the whole face has been read. Corners of a refused face stay
         in the array, but the failure discards the entire surface. */
      if (ok) add_size(b, corners);
    }
  }
  free(line);
  return ok;
}

/* The next whitespace-separated word of an OFF file, skipping comments. */
static int off_word(FILE* file, char* word, size_t capacity) {
  int c;
  size_t length = 0;
  for (;;) {
    c = fgetc(file);
    /* A comment runs up to its newline, which then counts as whitespace, so the outer loop carries
       on to the next line. */
    if (c == '#') {
      while (c != EOF && c != '\n') c = fgetc(file);
    }
    if (c == EOF) return 0;
    if (!isspace(c)) break;
  }
  while (c != EOF && !isspace(c) && c != '#') {
    /* One byte is kept for the terminator. Characters beyond the buffer are still consumed, so the
       next call starts after the word. */
    if (length + 1 < capacity) word[length++] = (char)c;
    c = fgetc(file);
  }
  /* the end of a line ends a face's colour too: leave it to be read */
  if (c != EOF) ungetc(c, file);
  word[length] = '\0';
  return 1;
}

static int off_number(FILE* file, double* value) {
  char word[128];
  char* end = NULL;
  if (!off_word(file, word, sizeof word)) return 0;
  *value = strtod(word, &end);
  return end != word && *end == '\0';
}

static int read_off(FILE* file, Builder* b, char* message, size_t capacity) {
  char word[128];
  double counts[3], value;
  size_t i, k;
  if (!off_word(file, word, sizeof word) || strcmp(word, "OFF") != 0) {
    snprintf(message, capacity, "an OFF file starts with \"OFF\"");
    return 0;
  }
  for (k = 0; k < 3; ++k) {
    /* The floor comparison refuses fractions and also NaN, which passes both range tests. The
       upper bound keeps the later casts to size_t in range. */
    if (!off_number(file, &counts[k]) || counts[k] < 0 || counts[k] > 1e8 || counts[k] != floor(counts[k])) {
      snprintf(message, capacity, "the OFF header needs three counts (vertices, faces, edges)");
      return 0;
    }
  }
  for (i = 0; i < (size_t)counts[0]; ++i) {
    double xyz[3];
    for (k = 0; k < 3; ++k) {
      if (!off_number(file, &xyz[k])) {
        snprintf(message, capacity, "vertex %zu needs three numbers", i);
        return 0;
      }
    }
    add_position(b, xyz[0], xyz[1], xyz[2]);
  }
  for (i = 0; i < (size_t)counts[1]; ++i) {
    if (!off_number(file, &value) || value < 3 || value > 1e6 || value != floor(value)) {
      snprintf(message, capacity, "face %zu needs a corner count of at least 3", i);
      return 0;
    }
    add_size(b, (uint32_t)value);
    /* The corner count is read back from the builder because value is overwritten by each vertex
       index inside this loop. */
    for (k = 0; k < (size_t)b->surface.sizes[b->surface.polygon_count - 1]; ++k) {
      /* OFF lists all vertices before the faces, so the position count is already final here. */
      if (!off_number(file, &value) || value < 0 || value >= (double)b->surface.position_count ||
          value != floor(value)) {
        snprintf(message, capacity, "face %zu names a vertex that does not exist", i);
        return 0;
      }
      add_corner(b, (uint32_t)value);
    }
    /* an OFF face may carry a colour after its corners: skip the rest of the line */
    {
      int c;
      /* For "3 0 1 2 255 0 0" this drops the colour. Without one, the newline that off_word pushed
         back ends the loop at once, and the next face stays unread. */
      while ((c = fgetc(file)) != EOF && c != '\n') {
      }
    }
  }
  return 1;
}

/* On success the arrays pass to the caller. On failure the surface is left untouched and message
   holds the reason. */
int surface_read(const char* path, Surface* surface, char* message, size_t capacity) {
  Builder b;
  int ok;
  FILE* file = fopen(path, "r");
  if (file == NULL) {
    snprintf(message, capacity, "cannot open \"%s\": %s", path, strerror(errno));
    return 0;
  }
  /* The zeroed pointers and capacities are what grow needs for its first allocation, and they let
     surface_free run even if nothing was added. */
  memset(&b, 0, sizeof b);
  ok = ends_with_off(path) ? read_off(file, &b, message, capacity) : read_obj(file, &b, message, capacity);
  fclose(file);
  if (ok && b.surface.polygon_count == 0) {
    snprintf(message, capacity, "\"%s\" holds no faces", path);
    ok = 0;
  }
  if (!ok) {
    surface_free(&b.surface);
    return 0;
  }
  *surface = b.surface;
  return 1;
}
