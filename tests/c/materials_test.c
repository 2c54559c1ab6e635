/* The material exports that need no scene: defaults and the preset table. */
#include <pthread.h>
#include <stdint.h>
#include <string.h>

#include "check.h"
#include "vossic.h"

/* Checks the material defaults and the preset table through the C calls, judging status, message
   and output together. Outputs of failing lookups are first filled with known values, so that a
   stray write shows up in the comparison. The thread test shares one table of name pointers
   between its workers and has to run before the others, since they also request preset names.
   PRESETS sizes the loops and arrays here and is itself compared with the count the library
   reports. */
#define PRESETS 43
#define THREADS 8

/* Fetches the status stored with the last error, so that a test can compare it with the one the
   failing call returned. The record is filled only by the call inside the CHECK, so the result
   means something only if that CHECK holds. */
static VossicStatus last_status(void) {
  VossicErrorDetails details;
  CHECK(vossic_last_error_details(&details) == VOSSIC_STATUS_OK);
  return details.status;
}

/* Compares raw bytes, so values must agree to the last bit: 0.0 and -0.0 count as different, and
   any padding counts too. */
static int same_parameters(const VossicMaterialParameters* a, const VossicMaterialParameters* b) {
  return memcmp(a, b, sizeof *a) == 0;
}

/* A recognisable value the calls must leave alone when they fail. */
static VossicMaterialParameters sentinel(void) {
  VossicMaterialParameters p;
  memset(&p, 0x5a, sizeof p);
  return p;
}

static void test_defaults(void) {
  /* Starting from the sentinel makes a field that the call forgets to set fail the comparison
     below. */
  VossicMaterialParameters p = sentinel();
  CHECK(vossic_material_parameters_default(&p) == VOSSIC_STATUS_OK);
  /* No call has been made to fail before this point, so the message must still be empty. Keep this
     ahead of the null-pointer checks. */
  CHECK_STR(vossic_last_error_message(), "");
  const VossicMaterialParameters expected = {800000, 0, 2500, 200000, 0, 0, 0, 0, 1.2, 0.6};
  CHECK(same_parameters(&p, &expected));

  /* Both bytes start at 7, which neither default uses, so reading back 1 and 0 proves that both
     were written. */
  VossicObjectOptions options = {7, 7};
  CHECK(vossic_object_options_default(&options) == VOSSIC_STATUS_OK);
  CHECK(options.self_collision == 1 && options.start_disabled == 0);

  CHECK(vossic_object_options_default(NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "options is null");
  CHECK(vossic_material_parameters_default(NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "parameters is null");

  /* A misaligned record is refused; options are bytes and need no alignment. */
  _Alignas(8) unsigned char buffer[2 * sizeof(VossicMaterialParameters)];
  /* The buffer is aligned to 8, so adding 4 gives an address that is a multiple of 4 but not of 8.
     Its doubled size keeps the shifted record inside the buffer. */
  CHECK(vossic_material_parameters_default((VossicMaterialParameters*)(buffer + 4)) ==
        VOSSIC_STATUS_INVALID_ARGUMENT);
  CHECK_STR(vossic_last_error_message(), "parameters is misaligned");
  CHECK(vossic_object_options_default((VossicObjectOptions*)(buffer + 1)) == VOSSIC_STATUS_OK);
}

static void test_preset_by_index(void) {
  CHECK(vossic_material_preset_count() == PRESETS);

  const char* name = NULL;
  VossicMaterialParameters p;
  CHECK(vossic_material_preset(0, &name, &p) == VOSSIC_STATUS_OK);
  CHECK_STR(name, "sponge");
  const VossicMaterialParameters sponge = {12000, 0.1, 40, 0, 0, 0, 0, 0, 1.2, 0.8};
  CHECK(same_parameters(&p, &sponge));
  /* 42 is PRESETS - 1, the last valid index; 43 below is the first one refused. */
  CHECK(vossic_material_preset(42, &name, &p) == VOSSIC_STATUS_OK);
  CHECK_STR(name, "iron");

  /* Past the end: status 4, and nothing is written. */
  const char* const untouched_name = "untouched";
  const VossicMaterialParameters untouched = sentinel();
  /* The two ends of the invalid range. SIZE_MAX is printed in full as 2^64 - 1, so the expected
     text holds only where size_t has 64 bits. */
  const struct {
    size_t index;
    const char* message;
  } past[] = {
      {43, "material preset 43 is past the last preset"},
      {SIZE_MAX, "material preset 18446744073709551615 is past the last preset"},
  };
  for (size_t i = 0; i < sizeof past / sizeof past[0]; ++i) {
    /* Both outputs are reset for each row, so a write made by one call cannot be blamed on the
       next. */
    name = untouched_name;
    p = untouched;
    CHECK(vossic_material_preset(past[i].index, &name, &p) == VOSSIC_STATUS_INDEX_OUT_OF_RANGE);
    CHECK_STR(vossic_last_error_message(), past[i].message);
    CHECK(last_status() == VOSSIC_STATUS_INDEX_OUT_OF_RANGE);
    /* Compares the pointer and not the text, which shows that the caller's slot itself was left
       alone. */
    CHECK(name == untouched_name);
    CHECK(same_parameters(&p, &untouched));
  }

  /* The count leaves the last error untouched. */
  CHECK(vossic_material_preset_count() == PRESETS);
  /* This is the text left by the last row of the table above, so a failing call added in between
     would change it. */
  CHECK_STR(vossic_last_error_message(), "material preset 18446744073709551615 is past the last preset");

  /* Pointer checks come first, name before parameters, then the index. */
  _Alignas(8) unsigned char buffer[2 * sizeof(VossicMaterialParameters)];
  /* The index is 43 in each row, an error of its own, so getting a pointer message proves that the
     index is looked at later. The first row has both pointers null and must name the first of
     them. */
  const struct {
    size_t index;
    const char** name;
    VossicMaterialParameters* parameters;
    VossicStatus status;
    const char* message;
  } bad[] = {
      {43, NULL, NULL, VOSSIC_STATUS_NULL_POINTER, "name is null"},
      {43, (const char**)(buffer + 4), &p, VOSSIC_STATUS_INVALID_ARGUMENT, "name is misaligned"},
      {43, &name, NULL, VOSSIC_STATUS_NULL_POINTER, "parameters is null"},
      {43, &name, (VossicMaterialParameters*)(buffer + 4), VOSSIC_STATUS_INVALID_ARGUMENT,
       "parameters is misaligned"},
  };
  for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
    CHECK(vossic_material_preset(bad[i].index, bad[i].name, bad[i].parameters) == bad[i].status);
    CHECK_STR(vossic_last_error_message(), bad[i].message);
  }
}

static void test_preset_by_name(void) {
  VossicMaterialParameters p;
  CHECK(vossic_material_preset_find("steel", &p) == VOSSIC_STATUS_OK);
  const VossicMaterialParameters steel = {120000000, 0.23, 3700, 0, 0, 0.033, 1, 1, 1.2, 0.63};
  CHECK(same_parameters(&p, &steel));

  /* Every name listed by index finds the same values. */
  for (size_t i = 0; i < PRESETS; ++i) {
    const char* name = NULL;
    VossicMaterialParameters by_index, by_name;
    CHECK(vossic_material_preset(i, &name, &by_index) == VOSSIC_STATUS_OK);
    CHECK(vossic_material_preset_find(name, &by_name) == VOSSIC_STATUS_OK);
    /* Two presets sharing a name but not their values would fail here, because a lookup by name
       can return just one of them. */
    CHECK(same_parameters(&by_index, &by_name));
  }

  /* Exact names only; the message shows the name quoted and escaped. */
  const struct {
    /* The literal "st\xc3\xa9" "el" is split because a hex escape takes in every hex digit that
       follows, and the e of "el" is one. */
    const char* name;
    /* The doubled backslashes stand for single ones in the message, so byte 0x01 is shown as the
       four characters \x01. Non-ASCII text is escaped byte by byte, while the printable ~ stays as
       it is. */
    const char* message;
  } unknown[] = {
      {"Steel", "no material preset is named \"Steel\""},
      {"steel ", "no material preset is named \"steel \""},
      {"", "no material preset is named \"\""},
      {"a\"'\\\t\r\n\x01\x7f~", "no material preset is named \"a\\\"\\'\\\\\\t\\r\\n\\x01\\x7f~\""},
      {"st\xc3\xa9" "el", "no material preset is named \"st\\xc3\\xa9el\""},
      {"\xff\xfe", "no material preset is named \"\\xff\\xfe\""}, /* not UTF-8 */
  };
  const VossicMaterialParameters untouched = sentinel();
  for (size_t i = 0; i < sizeof unknown / sizeof unknown[0]; ++i) {
    p = untouched;
    CHECK(vossic_material_preset_find(unknown[i].name, &p) == VOSSIC_STATUS_INVALID_ARGUMENT);
    CHECK_STR(vossic_last_error_message(), unknown[i].message);
    CHECK(same_parameters(&p, &untouched));
  }

  CHECK(vossic_material_preset_find(NULL, NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "name is null");
  /* The name is unknown as well, so this shows that the null output is reported before the lookup
     can fail. */
  CHECK(vossic_material_preset_find("nothing", NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "parameters is null");
}

/* One row per thread. Each worker writes only its own row, so no lock is needed. */
static const char* names_seen[THREADS][PRESETS];

/* Serves both as thread entry and as a plain call on the main thread. A failed lookup is stored as
   NULL and judged later by the main thread, so the workers run no CHECK. */
static void* read_names(void* slot) {
  const char** names = slot;
  for (size_t i = 0; i < PRESETS; ++i) {
    VossicMaterialParameters p;
    if (vossic_material_preset(i, &names[i], &p) != VOSSIC_STATUS_OK) names[i] = NULL;
  }
  return NULL;
}

/* The names are built once, even when the first requests race, and keep
 * their addresses. */
static void test_names_are_static(void) {
  pthread_t threads[THREADS];
  for (size_t t = 0; t < THREADS; ++t) CHECK(pthread_create(&threads[t], NULL, read_names, names_seen[t]) == 0);
  /* All threads must be joined before names_seen is read; the join is also what makes their writes
     visible here. */
  for (size_t t = 0; t < THREADS; ++t) CHECK(pthread_join(threads[t], NULL) == 0);

  const char* mine[PRESETS];
  read_names(mine);
  for (size_t i = 0; i < PRESETS; ++i) {
    /* Without this check, a lookup that failed everywhere would pass the next line as NULL equal
       to NULL. */
    CHECK(mine[i] != NULL);
    /* Equal addresses, not just equal text, show that all threads were given the same string. */
    for (size_t t = 0; t < THREADS; ++t) CHECK(names_seen[t][i] == mine[i]);
  }
}

int main(void) {
  test_names_are_static(); /* first, so the threads race to build the names */
  test_defaults();
  test_preset_by_index();
  test_preset_by_name();
  CHECK_DONE();
}
