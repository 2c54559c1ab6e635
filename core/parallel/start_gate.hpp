#pragma once

#include <atomic>
#include <cstdint>

namespace vossic::parallel {

// A one-message channel that a started helper waits on before it may touch the
// team: the calling thread either sends the one empty message (the team is
// ready) or closes the gate without one (the team will not form). Waiting
// blocks in the kernel on the gate's word; no condition variable is used.
class StartGate {
 public:
  StartGate() = default;
  StartGate(const StartGate&) = delete;
  StartGate& operator=(const StartGate&) = delete;

  // Delivers the message; false when the gate was closed before.
  bool send();
  // Closes the gate without a message; no effect once the message was sent.
  void close();
  // Blocks until the message arrives (true) or the gate is closed (false).
  bool receive();

 private:
  static constexpr std::uint32_t waiting = 0;
  static constexpr std::uint32_t sent = 1;
  static constexpr std::uint32_t closed = 2;
  std::atomic<std::uint32_t> state_{waiting};
};

}  // namespace vossic::parallel
