/*
 * Tests the wrapper that runs a body and turns its result, or whatever it throws, into a status.
 * The outcome is also kept as the last error, which outlives the call and is read back here
 * through the C functions. Several tests therefore run a failure first, to leave a record that the
 * next call must replace or leave alone: run replaces it, run_value and run_release do not.
 */
#include "ffi/boundary/frame.hpp"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "core/error/internal_fault.hpp"

namespace vossic::ffi::boundary {
namespace {

struct Recorded {
  std::string message;
  VossicErrorDetails details;
};

// The details start at 99 so that a field the call fails to write shows up as a wrong value.
// Reading does not clear the record, so a test may call this repeatedly.
Recorded recorded() {
  VossicErrorDetails details{99, 99, 99};
  EXPECT_EQ(vossic_last_error_details(&details), VOSSIC_STATUS_OK);
  return {vossic_last_error_message(), details};
}

// The failure run first makes the empty message and zero details proof that success overwrote
// them.
TEST(Frame, SuccessRecordsAnEmptyOutcome) {
  run([]() -> Outcome { return failure::Failure::null_pointer("scene"); });
  EXPECT_EQ(run([]() -> Outcome { return success(); }), VOSSIC_STATUS_OK);
  const Recorded after = recorded();
  EXPECT_EQ(after.message, "");
  EXPECT_EQ(after.details.status, VOSSIC_STATUS_OK);
  EXPECT_EQ(after.details.first_detail, 0u);
  EXPECT_EQ(after.details.second_detail, 0u);
}

// A body that returns nothing counts as a success once it finishes, and it too clears the earlier
// failure.
TEST(Frame, VoidBodiesSucceed) {
  run([]() -> Outcome { return failure::Failure::null_pointer("scene"); });
  bool ran = false;
  EXPECT_EQ(run([&] { ran = true; }), VOSSIC_STATUS_OK);
  EXPECT_TRUE(ran);
  EXPECT_EQ(recorded().message, "");
}

// The details keep the argument order, region 2 then polygon 9, although the message names the
// polygon first.
TEST(Frame, FailureIsReturnedAndRecorded) {
  const VossicStatus status = run([]() -> Outcome {
    return failure::from(Error::degenerate_region(2, 9));
  });
  EXPECT_EQ(status, VOSSIC_STATUS_DEGENERATE_REGION);
  const Recorded after = recorded();
  EXPECT_EQ(after.message, "polygon 9 of material region 2 is degenerate");
  EXPECT_EQ(after.details.first_detail, 2u);
  EXPECT_EQ(after.details.second_detail, 9u);
  EXPECT_EQ(after.details.status, VOSSIC_STATUS_DEGENERATE_REGION);
}

// Every kind of exception a body can raise ends as status 3 with its text.
TEST(Frame, ExceptionsBecomeInternalPanics) {
  struct Case {
    const char* name;
    void (*raise)();
    const char* message;
  };
  // The lambdas capture nothing, so they convert to plain function pointers. 2^62 doubles exceed
  // the vector's maximum size, which throws std::length_error; it is reported as out of memory,
  // not with its own text.
  const Case cases[] = {
      {"internal fault", [] { error::fault("every item is claimed once"); },
       "internal panic: every item is claimed once"},
      {"ensure", [] { error::ensure(false, "no job panics"); }, "internal panic: no job panics"},
      {"out of memory", [] { throw std::bad_alloc(); }, "internal panic: out of memory"},
      {"container too large", [] { std::vector<double>(std::size_t{1} << 62); },
       "internal panic: out of memory"},
      {"standard exception", [] { throw std::runtime_error("disk on fire"); },
       "internal panic: disk on fire"},
      {"anything else", [] { throw 42; }, "internal panic: unknown panic"},
  };
  for (const Case& c : cases) {
    // Without this, the record of the previous row could satisfy the checks, since all rows share
    // one status.
    vossic_last_error_clear();
    EXPECT_EQ(run([&]() -> Outcome {
                c.raise();
                return success();
              }),
              VOSSIC_STATUS_PANICKED)
        << c.name;
    const Recorded after = recorded();
    EXPECT_EQ(after.message, c.message) << c.name;
    EXPECT_EQ(after.details.status, VOSSIC_STATUS_PANICKED) << c.name;
    EXPECT_EQ(after.details.first_detail, 0u) << c.name;
  }
}

// A C string would end at the NUL, so the message is dropped whole rather than cut to "bad".
// Status and details survive, as the 5 of the flat tetrahedron shows.
TEST(Frame, MessageWithNulIsRecordedEmpty) {
  // The length of 8 is needed: built from the literal alone, the string would stop at the NUL and
  // hold three characters.
  const std::string text("bad\0byte", 8);
  EXPECT_EQ(run([&]() -> Outcome {
              error::fault(text);
            }),
            VOSSIC_STATUS_PANICKED);
  EXPECT_EQ(recorded().message, "");
  EXPECT_EQ(recorded().details.status, VOSSIC_STATUS_PANICKED);

  failure::Failure with_details = failure::from(Error::degenerate_tetrahedron(5, error::DegenerateKind::Flat));
  with_details.message.push_back('\0');
  EXPECT_EQ(run([&]() -> Outcome { return with_details; }), VOSSIC_STATUS_TETRAHEDRON_FLAT);
  EXPECT_EQ(recorded().message, "");
  EXPECT_EQ(recorded().details.first_detail, 5u);
}

// The fallback 7 differs from the body's 3, so the two paths can be told apart. "mesh is null"
// must still be the last error after both the successes and the faults.
TEST(Frame, RunValueReturnsFallbackAndRecordsNothing) {
  run([]() -> Outcome { return failure::Failure::null_pointer("mesh"); });
  EXPECT_EQ(run_value(7, [] { return 3; }), 3);
  EXPECT_EQ(run_value(7, []() -> int { error::fault("broken"); }), 7);
  EXPECT_EQ(run_value(7, []() -> int { throw std::bad_alloc(); }), 7);
  EXPECT_EQ(recorded().message, "mesh is null");
  run_release([] { error::fault("while releasing"); });
  EXPECT_EQ(recorded().message, "mesh is null");
}

}  // namespace
}  // namespace vossic::ffi::boundary
