/*
 * Growing a surface polygon by polygon, for the default shape and the file
 * readers.
 */
#include "surface_to_body_builder.h"

#include <stdio.h>
#include <stdlib.h>

/* Capacity counts elements, not bytes, and doubles from 64, so asking for 65 with room for 64
   gives 128. Memory that already suffices comes back unchanged. Failure exits here, so callers may
   assign the result straight over their old pointer. */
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

void add_position(Builder* b, double x, double y, double z) {
  VossicVector3 p;
  p.x = x;
  p.y = y;
  p.z = z;
  b->surface.positions = grow(b->surface.positions, &b->position_capacity, b->surface.position_count + 1, sizeof p);
  b->surface.positions[b->surface.position_count++] = p;
}

void add_corner(Builder* b, uint32_t vertex) {
  b->surface.corners = grow(b->surface.corners, &b->corner_capacity, b->surface.corner_count + 1, sizeof vertex);
  b->surface.corners[b->surface.corner_count++] = vertex;
}

/* The polygon count doubles as the length of the sizes array. Corners are stored separately, so
   sizes must be added in the same polygon order as their corners. */
void add_size(Builder* b, uint32_t size) {
  b->surface.sizes = grow(b->surface.sizes, &b->size_capacity, b->surface.polygon_count + 1, sizeof size);
  b->surface.sizes[b->surface.polygon_count++] = size;
}
