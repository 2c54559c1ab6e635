/* Cancellation flags as a host uses them, including from a second thread. */
#include <pthread.h>
#include <stdint.h>

#include "check.h"
#include "vossic.h"

/* The start value 77 is neither 0 nor 1, so a call that reports success without writing its answer
   fails the caller's comparison. */
static uint8_t is_set(const VossicCancelFlag* flag) {
  uint8_t cancelled = 77;
  CHECK(vossic_cancel_flag_is_set(flag, &cancelled) == VOSSIC_STATUS_OK);
  return cancelled;
}

static void set_and_clear(void) {
  VossicCancelFlag* flag = NULL;
  CHECK(vossic_cancel_flag_create(&flag) == VOSSIC_STATUS_OK);
  CHECK(flag != NULL);
  CHECK(is_set(flag) == 0);
  CHECK(vossic_cancel_flag_set(flag, 1) == VOSSIC_STATUS_OK);
  CHECK(is_set(flag) == 1);
  CHECK(is_set(flag) == 1); /* reading does not clear it */
  CHECK(vossic_cancel_flag_set(flag, 0) == VOSSIC_STATUS_OK);
  CHECK(is_set(flag) == 0);
  CHECK(vossic_cancel_flag_set(flag, 200) == VOSSIC_STATUS_OK); /* any non-zero byte is true */
  /* The flag reads back as 1, not as the 200 that was stored. */
  CHECK(is_set(flag) == 1);
  vossic_cancel_flag_destroy(flag);
  /* Destroying null must be harmless, so hosts needn't test for it. */
  vossic_cancel_flag_destroy(NULL);
}

/* One refused call with its expected outcome. The call takes no arguments, so each set of bad
   arguments gets its own small function below. */
struct FailureCase {
  const char* name;
  VossicStatus (*call)(void);
  VossicStatus status;
  const char* message;
};

/* The integer member aligns the storage to 8 bytes on common 64-bit platforms, so the address 4
   bytes in is misaligned for a pointer. A pointer written there would still stay within the 32
   bytes. */
static union {
  uint64_t aligned;
  unsigned char bytes[32];
} slot_storage;
/* Holds a live flag just while failures() runs; is_set_null_out reads it from here because table
   calls take no arguments. */
static VossicCancelFlag* shared_flag;

static VossicStatus create_into_null(void) { return vossic_cancel_flag_create(NULL); }
static VossicStatus create_into_misaligned(void) {
  return vossic_cancel_flag_create((VossicCancelFlag**)(void*)(slot_storage.bytes + 4));
}
static VossicStatus set_null(void) { return vossic_cancel_flag_set(NULL, 1); }
static VossicStatus is_set_null_flag(void) {
  uint8_t cancelled;
  return vossic_cancel_flag_is_set(NULL, &cancelled);
}
/* With both pointers null the message must name the flag, which fixes the order of the checks. */
static VossicStatus is_set_both_null(void) { return vossic_cancel_flag_is_set(NULL, NULL); }
static VossicStatus is_set_null_out(void) { return vossic_cancel_flag_is_set(shared_flag, NULL); }

static void failures(void) {
  static const struct FailureCase cases[] = {
      {"create into null", create_into_null, 1, "flag is null"},
      {"create into misaligned slot", create_into_misaligned, 2, "flag is misaligned"},
      {"set null", set_null, 1, "flag is null"},
      {"is_set null flag", is_set_null_flag, 1, "flag is null"},
      {"is_set flag checked first", is_set_both_null, 1, "flag is null"},
      {"is_set null out", is_set_null_out, 1, "cancelled is null"},
  };
  size_t i;
  /* The flag must exist and the slot must hold its pattern before the loop, since the table calls
     use both. */
  CHECK(vossic_cancel_flag_create(&shared_flag) == VOSSIC_STATUS_OK);
  memset(slot_storage.bytes, 0xAB, sizeof slot_storage.bytes);
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    VossicErrorDetails details;
    VossicStatus status = cases[i].call();
    /* Compared by hand instead of with CHECK so that the case's name can be printed, which means
       the failure has to be counted here as well. */
    if (status != cases[i].status) {
      fprintf(stderr, "%s: status %d\n", cases[i].name, (int)status);
      ++check_failures;
    }
    CHECK_STR(vossic_last_error_message(), cases[i].message);
    CHECK(vossic_last_error_details(&details) == 0 && details.status == cases[i].status &&
          details.first_detail == 0 && details.second_detail == 0);
  }
  /* A refused create wrote nothing into the slot. */
  for (i = 0; i < sizeof slot_storage.bytes; ++i) CHECK(slot_storage.bytes[i] == 0xAB);
  /* The flags' own byte pointers need no alignment. */
  {
    /* 9 is not a possible answer, so finding 0 in out[1] shows that the call wrote there. */
    unsigned char out[2] = {9, 9};
    CHECK(vossic_cancel_flag_is_set(shared_flag, out + 1) == VOSSIC_STATUS_OK);
    CHECK(out[1] == 0);
  }
  vossic_cancel_flag_destroy(shared_flag);
}

/* One thread raises the flag while another polls it. */
static void* raise_flag(void* flag) {
  CHECK(vossic_cancel_flag_set(flag, 1) == VOSSIC_STATUS_OK);
  return NULL;
}

static void set_from_another_thread(void) {
  VossicCancelFlag* flag = NULL;
  pthread_t setter;
  /* Starts at 0 so that the loop polls at least once. It ends when the other thread's write
     becomes visible here. */
  uint8_t cancelled = 0;
  CHECK(vossic_cancel_flag_create(&flag) == VOSSIC_STATUS_OK);
  pthread_create(&setter, NULL, raise_flag, flag);
  while (!cancelled) CHECK(vossic_cancel_flag_is_set(flag, &cancelled) == VOSSIC_STATUS_OK);
  /* The poll can see the flag while the setter is still inside its call, so the join has to come
     before the flag is destroyed. */
  pthread_join(setter, NULL);
  CHECK(is_set(flag) == 1);
  vossic_cancel_flag_destroy(flag);
}

int main(void) {
  set_and_clear();
  failures();
  set_from_another_thread();
  CHECK_DONE();
}
