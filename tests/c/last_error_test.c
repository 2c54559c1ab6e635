/* The last-error record as a host reads it: per thread, replaced by every
 * recorded call, left alone by the getters and the version. */
#include <pthread.h>
#include <stdint.h>

#include "check.h"
#include "vossic.h"

/* The fields start at 77, a value no caller expects, so a getter that returns success without
   writing them is still caught. A mismatch is printed with the caller's line and counted as one
   failure. */
static void check_details(uint32_t first, uint32_t second, VossicStatus status, int line) {
  VossicErrorDetails details = {77, 77, 77};
  VossicStatus read = vossic_last_error_details(&details);
  if (read != VOSSIC_STATUS_OK || details.first_detail != first || details.second_detail != second ||
      details.status != status) {
    fprintf(stderr, "%s:%d: details (%u, %u, %d) returned %d, expected (%u, %u, %d)\n", __FILE__,
            line, details.first_detail, details.second_detail, (int)details.status, (int)read,
            first, second, (int)status);
    ++check_failures;
  }
}
/* A macro, so that __LINE__ is the line of the check and not one inside the function. */
#define CHECK_DETAILS(first, second, status) check_details(first, second, status, __LINE__)

/* ---- a fresh thread ------------------------------------------------------ */

static void* read_fresh_record(void* unused) {
  (void)unused;
  /* This thread has made no library call before, so the getters themselves must cope with a record
     that nothing has filled. */
  CHECK_STR(vossic_last_error_message(), "");
  CHECK_DETAILS(0, 0, 0);
  return NULL;
}

/* ---- failures and successes replace each other --------------------------- */

static void record_follows_the_last_call(void) {
  VossicCancelFlag* flag = NULL;

  /* The literal 1 is the value of the null pointer status, which the details check below reads
     back by name. */
  CHECK(vossic_cancel_flag_set(NULL, 1) == 1);
  CHECK_STR(vossic_last_error_message(), "flag is null");
  CHECK_DETAILS(0, 0, VOSSIC_STATUS_NULL_POINTER);

  /* A success must wipe both the text and the status of the failure just recorded, not merely
     leave them stale. */
  CHECK(vossic_cancel_flag_create(&flag) == VOSSIC_STATUS_OK);
  CHECK_STR(vossic_last_error_message(), "");
  CHECK_DETAILS(0, 0, 0);
  vossic_cancel_flag_destroy(flag);
}

/* ---- what records nothing -------------------------------------------------- */

static void getters_and_version_leave_the_record(void) {
  /* The 64-bit member aligns the storage, so the address 2 bytes in is certain to be off a 4-byte
     boundary. */
  union {
    uint64_t aligned;
    unsigned char bytes[24];
  } storage;
  VossicErrorDetails* misaligned = (VossicErrorDetails*)(void*)(storage.bytes + 2);
  VossicCancelFlag* flag = NULL;
  uint8_t cancelled = 0;

  CHECK(vossic_cancel_flag_create(&flag) == VOSSIC_STATUS_OK);
  /* Fails on purpose, so that the record holds something the calls below could disturb. */
  CHECK(vossic_cancel_flag_is_set(flag, NULL) == 1);
  CHECK_STR(vossic_version(), "0.2.0");
  CHECK_STR(vossic_last_error_message(), "cancelled is null");
  CHECK_DETAILS(0, 0, VOSSIC_STATUS_NULL_POINTER);

  /* The details getter's own failures are returned, not recorded. */
  CHECK(vossic_last_error_details(NULL) == VOSSIC_STATUS_NULL_POINTER);
  CHECK_STR(vossic_last_error_message(), "cancelled is null");
  CHECK(vossic_last_error_details(misaligned) == VOSSIC_STATUS_INVALID_ARGUMENT);
  CHECK_STR(vossic_last_error_message(), "cancelled is null");
  CHECK_DETAILS(0, 0, VOSSIC_STATUS_NULL_POINTER);

  /* Destroying records nothing either. */
  vossic_cancel_flag_destroy(NULL);
  vossic_cancel_flag_destroy(flag);
  CHECK_STR(vossic_last_error_message(), "cancelled is null");

  /* Any recorded success empties it. */
  CHECK(vossic_cancel_flag_create(&flag) == VOSSIC_STATUS_OK);
  CHECK(vossic_cancel_flag_is_set(flag, &cancelled) == VOSSIC_STATUS_OK);
  CHECK_STR(vossic_last_error_message(), "");
  vossic_cancel_flag_destroy(flag);
}

static void clear_records_a_success(void) {
  /* A failure first, so that the clear has a record to empty. */
  CHECK(vossic_cancel_flag_set(NULL, 0) == 1);
  CHECK(vossic_last_error_clear() == VOSSIC_STATUS_OK);
  CHECK_STR(vossic_last_error_message(), "");
  CHECK_DETAILS(0, 0, 0);
}

/* ---- one record per thread ------------------------------------------------- */

static pthread_barrier_t both_failed;

/* The text is copied into a buffer because the record belongs to the thread and is gone once the
   thread has ended, while the results are compared after the joins. */
struct ThreadResult {
  char message[64];
  VossicErrorDetails details;
};

static void keep(struct ThreadResult* result) {
  snprintf(result->message, sizeof result->message, "%s", vossic_last_error_message());
  vossic_last_error_details(&result->details);
}

static void* fail_on_flag(void* out) {
  vossic_cancel_flag_set(NULL, 1); /* "flag is null" */
  /* Neither thread reads until both have failed. With one shared record, the later failure would
     then show up in both results. */
  pthread_barrier_wait(&both_failed);
  keep(out);
  return NULL;
}

static void* fail_on_cancelled(void* out) {
  VossicCancelFlag* flag = NULL;
  vossic_cancel_flag_create(&flag);
  vossic_cancel_flag_is_set(flag, NULL); /* "cancelled is null" */
  /* Destroying the flag records nothing, so the failure is still there to read after the barrier. */
  vossic_cancel_flag_destroy(flag);
  pthread_barrier_wait(&both_failed);
  keep(out);
  return NULL;
}

static void records_are_per_thread(void) {
  pthread_t a, b;
  struct ThreadResult result_a, result_b;
  /* Starts this thread from an empty record, so that the last two checks would notice a failure
     leaking in from either thread. */
  CHECK(vossic_last_error_clear() == 0);
  /* The count is 2 because just the two failing threads wait here; this thread joins them instead. */
  pthread_barrier_init(&both_failed, NULL, 2);
  pthread_create(&a, NULL, fail_on_flag, &result_a);
  pthread_create(&b, NULL, fail_on_cancelled, &result_b);
  pthread_join(a, NULL);
  pthread_join(b, NULL);
  pthread_barrier_destroy(&both_failed);
  CHECK_STR(result_a.message, "flag is null");
  CHECK_STR(result_b.message, "cancelled is null");
  CHECK(result_a.details.status == VOSSIC_STATUS_NULL_POINTER);
  CHECK(result_b.details.status == VOSSIC_STATUS_NULL_POINTER);
  /* Neither touched this thread's record. */
  CHECK_STR(vossic_last_error_message(), "");
  CHECK_DETAILS(0, 0, 0);
}

/* ---- calls during thread teardown ---------------------------------------- */

/* A host's thread-exit handler may call into the library after the thread's
 * record has been released: the calls must answer without touching it. */
struct TeardownCalls {
  VossicStatus clear;
  VossicStatus details;
  VossicStatus failing_call;
  int message_empty;
};
/* Static, because the exiting thread fills it and the test reads it after the join. */
static struct TeardownCalls teardown;
static pthread_key_t teardown_key;

/* Runs as the key's destructor while the thread exits. It only stores the answers; the checks are
   made later by the joining thread. */
static void call_during_teardown(void* unused) {
  VossicErrorDetails details;
  (void)unused;
  teardown.clear = vossic_last_error_clear();
  teardown.details = vossic_last_error_details(&details);
  teardown.failing_call = vossic_cancel_flag_set(NULL, 1);
  /* Reads the first character, so the getter must still return a readable string at this point. */
  teardown.message_empty = vossic_last_error_message()[0] == '\0';
}

static void* fail_then_exit(void* unused) {
  (void)unused;
  /* Uses the record once, so that the thread has one to release when it exits. */
  vossic_cancel_flag_set(NULL, 1);
  /* A destructor runs only for a non-null value. The address serves as that value; the handler
     ignores its argument and writes to the global. */
  pthread_setspecific(teardown_key, &teardown);
  return NULL;
}

static void teardown_calls_are_answered(void) {
  pthread_t thread;
  CHECK(pthread_key_create(&teardown_key, call_during_teardown) == 0);
  pthread_create(&thread, NULL, fail_then_exit, NULL);
  /* The join returns after the key destructors have run, so the results are complete. The key must
     stay until then, since deleting it earlier would keep the handler from running. */
  pthread_join(thread, NULL);
  pthread_key_delete(teardown_key);
  CHECK(teardown.clear == VOSSIC_STATUS_PANICKED);
  CHECK(teardown.details == VOSSIC_STATUS_PANICKED);
  /* Outside teardown the same call returns the null pointer status; here the missing record
     decides the answer. */
  CHECK(teardown.failing_call == VOSSIC_STATUS_PANICKED);
  CHECK(teardown.message_empty);
}

int main(void) {
  pthread_t fresh;
  /* Before any call, this thread's record is empty too. */
  CHECK_STR(vossic_last_error_message(), "");
  CHECK_DETAILS(0, 0, 0);
  pthread_create(&fresh, NULL, read_fresh_record, NULL);
  pthread_join(fresh, NULL);

  record_follows_the_last_call();
  getters_and_version_leave_the_record();
  clear_records_a_success();
  records_are_per_thread();
  teardown_calls_are_answered();
  CHECK_DONE();
}
