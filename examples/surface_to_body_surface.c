/*
 * The example's render surface: the default two-lobed shape, the OBJ and OFF
 * readers, and the small geometry the example needs to place it.
 */
#define _POSIX_C_SOURCE 200809L

#include "surface_to_body_surface.h"

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

static void* grow(void* memory, size_t* capacity, size_t needed, size_t size) {
  void* grown;
  size_t wanted = *capacity == 0 ? 64 : *capacity;
  if (needed <= *capacity) return memory;
  while (wanted < needed) wanted *= 2;
  grown = realloc(memory, wanted * size);
  if (grown == NULL) {
    fprintf(stderr, "out of memory\n");
    exit(EXIT_FAILURE);
  }
  *capacity = wanted;
  return grown;
}

/* Growable arrays of a surface being read. */
typedef struct Builder {
  Surface surface;
  size_t position_capacity, size_capacity, corner_capacity;
} Builder;

static void add_position(Builder* b, double x, double y, double z) {
  VossicVector3 p;
  p.x = x;
  p.y = y;
  p.z = z;
  b->surface.positions = grow(b->surface.positions, &b->position_capacity, b->surface.position_count + 1, sizeof p);
  b->surface.positions[b->surface.position_count++] = p;
}

static void add_corner(Builder* b, uint32_t vertex) {
  b->surface.corners = grow(b->surface.corners, &b->corner_capacity, b->surface.corner_count + 1, sizeof vertex);
  b->surface.corners[b->surface.corner_count++] = vertex;
}

static void add_size(Builder* b, uint32_t size) {
  b->surface.sizes = grow(b->surface.sizes, &b->size_capacity, b->surface.polygon_count + 1, sizeof size);
  b->surface.sizes[b->surface.polygon_count++] = size;
}

static void add_triangle(Builder* b, uint32_t a, uint32_t c, uint32_t d) {
  add_size(b, 3);
  add_corner(b, a);
  add_corner(b, c);
  add_corner(b, d);
}

/* ---- The default shape ---------------------------------------------------- */

/* A surface of revolution about x: at angle t from the +x end it lies at
 * x = half_length * cos t with radius lobe * sin t, pinched near t = pi/2 by
 * a smooth dip, which makes the waist. z is squeezed a little so that the
 * body does not land on a line of symmetry. */
static const double pi = 3.14159265358979323846;
static const double half_length = 0.3, lobe = 0.19, pinch = 0.5, pinch_width = 0.35, squeeze = 0.85;

static VossicVector3 shape_point(double t, double around) {
  const double dip = (t - 0.5 * pi) / pinch_width;
  const double radius = lobe * (1.0 - pinch * exp(-dip * dip)) * sin(t);
  VossicVector3 p;
  p.x = half_length * cos(t);
  p.y = radius * cos(around);
  p.z = squeeze * radius * sin(around);
  return p;
}

Surface surface_default(int slices, int stacks) {
  Builder b;
  const uint32_t n = (uint32_t)slices;
  uint32_t last, i, j;
  memset(&b, 0, sizeof b);
  add_position(&b, half_length, 0.0, 0.0);
  for (i = 1; i < (uint32_t)stacks; ++i)
    for (j = 0; j < n; ++j) {
      const VossicVector3 p = shape_point(pi * i / stacks, 2.0 * pi * j / n);
      add_position(&b, p.x, p.y, p.z);
    }
  add_position(&b, -half_length, 0.0, 0.0);
  last = (uint32_t)b.surface.position_count - 1;
  /* Vertex (ring i, slice j) is 1 + (i - 1) * n + j. Walking up t, then
   * around, turns counter-clockwise seen from outside. */
  for (j = 0; j < n; ++j) add_triangle(&b, 0, 1 + j, 1 + (j + 1) % n);
  for (i = 1; i + 1 < (uint32_t)stacks; ++i)
    for (j = 0; j < n; ++j) {
      const uint32_t a = 1 + (i - 1) * n + j, a_next = 1 + (i - 1) * n + (j + 1) % n;
      add_triangle(&b, a, a + n, a_next + n);
      add_triangle(&b, a, a_next + n, a_next);
    }
  for (j = 0; j < n; ++j) {
    const uint32_t ring = 1 + ((uint32_t)stacks - 2) * n;
    add_triangle(&b, ring + j, last, ring + (j + 1) % n);
  }
  return b.surface;
}

/* ---- Files ---------------------------------------------------------------- */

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
  if (errno != 0 || end == token || (*end != '\0' && *end != '/')) return 0;
  if (value > 0 && (size_t)value <= vertex_count) *index = (uint32_t)(value - 1);
  else if (value < 0 && (size_t)(-value) <= vertex_count) *index = (uint32_t)(vertex_count - (size_t)(-value));
  else return 0;
  return 1;
}

static int read_obj(FILE* file, Builder* b, char* message, size_t capacity) {
  char* line = NULL;
  size_t line_capacity = 0;
  long number = 0;
  int ok = 1;
  while (ok && getline(&line, &line_capacity, file) != -1) {
    char* token = strtok(line, " \t\r\n");
    ++number;
    if (token == NULL) continue;
    if (strcmp(token, "v") == 0) {
      double xyz[3];
      int k;
      for (k = 0; k < 3 && ok; ++k) {
        char* end = NULL;
        token = strtok(NULL, " \t\r\n");
        xyz[k] = token == NULL ? 0.0 : strtod(token, &end);
        if (token == NULL || *end != '\0') ok = 0;
      }
      if (!ok) snprintf(message, capacity, "line %ld: a vertex needs three numbers", number);
      else add_position(b, xyz[0], xyz[1], xyz[2]);
    } else if (strcmp(token, "f") == 0) {
      uint32_t corners = 0, index = 0;
      while (ok && (token = strtok(NULL, " \t\r\n")) != NULL) {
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
    if (c == '#') {
      while (c != EOF && c != '\n') c = fgetc(file);
    }
    if (c == EOF) return 0;
    if (!isspace(c)) break;
  }
  while (c != EOF && !isspace(c) && c != '#') {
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
    for (k = 0; k < (size_t)b->surface.sizes[b->surface.polygon_count - 1]; ++k) {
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
      while ((c = fgetc(file)) != EOF && c != '\n') {
      }
    }
  }
  return 1;
}

int surface_read(const char* path, Surface* surface, char* message, size_t capacity) {
  Builder b;
  int ok;
  FILE* file = fopen(path, "r");
  if (file == NULL) {
    snprintf(message, capacity, "cannot open \"%s\": %s", path, strerror(errno));
    return 0;
  }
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

void surface_free(Surface* surface) {
  free(surface->positions);
  free(surface->sizes);
  free(surface->corners);
  memset(surface, 0, sizeof *surface);
}

/* ---- Views and placement -------------------------------------------------- */

VossicPolygonMeshView surface_polygons(const Surface* surface) {
  VossicPolygonMeshView view;
  view.positions = surface->positions;
  view.position_count = surface->position_count;
  view.polygon_sizes = surface->sizes;
  view.polygon_size_count = surface->polygon_count;
  view.polygon_vertices = surface->corners;
  view.polygon_vertex_count = surface->corner_count;
  return view;
}

VossicSurfaceMeshView surface_mesh(const Surface* surface) {
  VossicSurfaceMeshView view;
  memset(&view, 0, sizeof view);
  view.positions = surface->positions;
  view.position_count = surface->position_count;
  view.polygon_sizes = surface->sizes;
  view.polygon_size_count = surface->polygon_count;
  view.polygon_vertices = surface->corners;
  view.polygon_vertex_count = surface->corner_count;
  return view;
}

size_t surface_triangle_count(const Surface* surface) {
  size_t i, count = 0;
  for (i = 0; i < surface->polygon_count; ++i) count += surface->sizes[i] - 2;
  return count;
}

void surface_place(Surface* surface, VossicVector3 shift, double angle_z, double angle_x, double lift) {
  const double cz = cos(angle_z), sz = sin(angle_z), cx = cos(angle_x), sx = sin(angle_x);
  size_t i;
  for (i = 0; i < surface->position_count; ++i) {
    VossicVector3* p = &surface->positions[i];
    const double x = p->x + shift.x, y = p->y + shift.y, z = p->z + shift.z;
    const double x1 = cz * x - sz * y, y1 = sz * x + cz * y;
    p->x = x1;
    p->y = cx * y1 - sx * z + lift;
    p->z = sx * y1 + cx * z;
  }
}

void surface_bounds(const Surface* surface, VossicVector3* low, VossicVector3* high) {
  size_t i;
  *low = *high = surface->positions[0];
  for (i = 1; i < surface->position_count; ++i) {
    const VossicVector3 p = surface->positions[i];
    low->x = fmin(low->x, p.x), low->y = fmin(low->y, p.y), low->z = fmin(low->z, p.z);
    high->x = fmax(high->x, p.x), high->y = fmax(high->y, p.y), high->z = fmax(high->z, p.z);
  }
}
