/*
 * libvossic: soft solid bodies made of tetrahedra, and the meshing tools that
 * prepare them.
 *
 * Conventions of this interface:
 * - Every function returns a VossicStatus unless it is a destroy function or
 *   returns its value directly. On failure the calling thread's last error
 *   holds the status, a message and two detail values.
 * - Input arrays are (pointer, count) pairs; a count of 0 accepts any pointer.
 * - Booleans are one byte (uint8_t): any non-zero value is true.
 * - Results that own memory are opaque handles released by the matching
 *   _destroy function, which accepts NULL.
 */
#ifndef VOSSIC_H
#define VOSSIC_H

#include <stddef.h>
#include <stdint.h>

#if defined(VOSSIC_BUILDING_LIBRARY)
#define VOSSIC_API __attribute__((visibility("default")))
#else
#define VOSSIC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Library ------------------------------------------------------------ */

/* The library's version as static text ("0.2.0"). Never NULL; do not free.
 * Leaves the last error untouched. */
VOSSIC_API const char* vossic_version(void);

#ifdef __cplusplus
}
#endif

#endif /* VOSSIC_H */
