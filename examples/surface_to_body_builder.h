/*
 * A surface being built: its arrays grow as positions, corners and polygon
 * sizes are added. Running out of memory ends the program.
 */
#ifndef SURFACE_TO_BODY_BUILDER_H
#define SURFACE_TO_BODY_BUILDER_H

#include <stddef.h>
#include <stdint.h>

#include "surface_to_body_surface.h"

typedef struct Builder {
  Surface surface;
  size_t position_capacity, size_capacity, corner_capacity;
} Builder;

void add_position(Builder* b, double x, double y, double z);
void add_corner(Builder* b, uint32_t vertex);
void add_size(Builder* b, uint32_t size);

#endif
