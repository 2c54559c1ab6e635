/* A minimal assertion helper for the C tests of the public header. */
#ifndef VOSSIC_TESTS_C_CHECK_H
#define VOSSIC_TESTS_C_CHECK_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Static in a header, so each source file that includes it counts its own failures; a test may
   compare the count before and after a case to tell whether that case failed. */
static int check_failures = 0;

/* Evaluates the condition exactly once and carries on after a failure, so calls with side effects
   may stand inside it and later checks still run. The do/while (0) makes it one statement, usable
   as an unbraced loop body. */
#define CHECK(condition)                                                      \
  do {                                                                        \
    if (!(condition)) {                                                       \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__,        \
              #condition);                                                    \
      ++check_failures;                                                       \
    }                                                                         \
  } while (0)

/* Copies both arguments first so that each is evaluated once. A null actual string counts as a
   failure, but the expected one goes straight to strcmp and must not be null. */
#define CHECK_STR(actual, expected)                                           \
  do {                                                                        \
    const char* check_a = (actual);                                           \
    const char* check_e = (expected);                                         \
    if (check_a == NULL || strcmp(check_a, check_e) != 0) {                   \
      fprintf(stderr, "%s:%d: expected \"%s\", got \"%s\"\n", __FILE__,       \
              __LINE__, check_e, check_a ? check_a : "(null)");               \
      ++check_failures;                                                       \
    }                                                                         \
  } while (0)

/* Returns from the enclosing function on both paths, so it belongs last in main, after any
   cleanup. */
#define CHECK_DONE()                                                          \
  do {                                                                        \
    if (check_failures != 0) {                                                \
      fprintf(stderr, "%d check(s) failed\n", check_failures);                \
      return EXIT_FAILURE;                                                    \
    }                                                                         \
    return EXIT_SUCCESS;                                                      \
  } while (0)

#endif
